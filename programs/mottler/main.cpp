// mottler: stochastic 2D fields as spatially varying moving averages of
// standard normal deviates at source points, generated at target points.
#include "defn.h"
#include "dialogue.h"
#include "ends.h"
#include "generation.h"
#include "runend.h"
#include "setup.h"
#include "writmess.h"

namespace {

void program_body() {
    util::set_amessage(
        " Program MOTTLER generates stochastic fields for an arbitrary "
        "2D model using an averaging function whose specifications can vary throughout "
        "the model domain. Source points and target points can be different.");
    util::write_message({.leadspace = "yes", .endspace = "yes"});

    mottler::MottlerSetup setup;
    mottler::run_dialogue(setup);
    mottler::run_generation(setup);
    mottler::common_end(util::status_ok);
}

}  // namespace

int main() { return util::run_program(program_body); }
