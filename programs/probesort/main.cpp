// probesort: observation CSV files of many model runs regrouped into one CSV
// file per observation.
#include "regroup.h"
#include "utility.h"

namespace {

void program_body() {
    util::set_amessage(
        std::string(" Program PROBESORT reads a set of CSV files produced by the OBS package of MODFLOW 6. ") +
        "These pertain to different parameter realizations. It produces another set of CSV files in " +
        "which each CSV file pertains to a single observation.");
    util::write_message({.leadspace = "yes", .endspace = "yes"});

    probesort::Answers answers;
    if (!probesort::ask(answers)) return;
    const probesort::Observations obs = probesort::read_series(answers);
    probesort::check_output_names(obs, answers.file_prefix);
    probesort::write_series(obs, answers.file_prefix);
}

}  // namespace

int main() { return util::run_program(program_body); }
