// The main program of cellweave: banner, the three questions, and the run
// order from reading the GSF file to writing the DISV file.
#include "cellweave.h"

#include <cstdint>
#include <string>

#include "utility.h"

namespace cellweave {

namespace {

constexpr std::size_t answer_length = 256;

const char* const banner_start =
    " Program CELLWEAVE reads a grid specification file (GSF file) for a one-layer model ";
const char* const banner_end =
    "with uniform top and bottom elevations. It writes a simple MODFLOW 6 DISV file.";

// Questions 1 and 3: an answer of 256 characters, a retry without a limit.
util::FileQuestion file_question(std::string_view prompt, util::Access access, std::string_view cannot) {
    return {.prompt = prompt,
            .access = access,
            .answer_length = answer_length,
            .name_length = answer_length,
            .retry_end = ". Try again.",
            .cannot_open = {cannot, ". Try again."}};
}

// Ends the run when the unit will not close; the name serves only the message, so callers pass it
// already trimmed.
void close_input(int unit, std::string_view name) {
    if (!util::close_unit(unit))
        util::end_run_condition("The GSF file " + std::string(name) + " could not be closed.");
}

}  // namespace

// Asks the questions as a small state machine in which escape steps back one question, then runs
// the stages in a fixed order on one Grid. The checks end the run themselves on failure, so
// reaching write_disv means that they all passed.
void run_cellweave(MergeMethod method) {
    util::set_amessage(std::string(banner_start) + banner_end);
    util::write_message({.leadspace = "yes", .endspace = "yes"});

    std::string gsf_file, disv_file;
    int gsf_unit = 0, disv_unit = 0;
    double mid_elevation = 0.0;

    // Each value names the question to ask next. Two escapes at the DISV question, for example, go
    // to the elevation, then to the GSF name, where a third ends the run with status_ok.
    enum class Question { gsf, elevation, disv, done };
    Question question = Question::gsf;
    while (question != Question::done) {
        switch (question) {
            case Question::gsf:
                if (util::ask_file(file_question(" Enter name of GSF file: ", util::Access::read, " Cannot open file "),
                                   gsf_file, gsf_unit) == util::FileAnswer::escape)
                    util::end_run(util::status_ok);
                question = Question::elevation;
                break;
            case Question::elevation: {
                if (util::ask_double_key(" Enter number between uniform cell top and bottom elevations: ",
                                         mid_elevation, " Illegal input  - try again.") == util::KeyAnswer::escape) {
                    // Clears the escape state, so that it is not still set when the GSF question
                    // is asked again.
                    util::escape_flag = 0;
                    util::console_line();
                    // The first question opened this unit and will open one again, so it has to be
                    // closed before going back.
                    close_input(gsf_unit, util::trim_right(gsf_file));
                    question = Question::gsf;
                    break;
                }
                util::console_line();
                question = Question::disv;
                break;
            }
            case Question::disv:
                // The GSF file itself is refused like any file that cannot be
                // written: the input would be destroyed before it is read.
                if (util::ask_file(file_question(" Enter name for MF6 DISV file: ", util::Access::write,
                                                 " Cannot write to file "),
                                   disv_file, disv_unit) == util::FileAnswer::escape) {
                    // The GSF file stays open here, because the elevation question does not need
                    // it reopened.
                    util::console_line();
                    question = Question::elevation;
                    break;
                }
                question = Question::done;
                break;
            case Question::done:
                break;
        }
    }

    // Trimmed only after the loop, since stepping back can replace either answer.
    const std::string gsf_name(util::trim_right(gsf_file));
    const std::string disv_name(util::trim_right(disv_file));
    util::console_line();
    util::console_line(" - reading file " + gsf_name + "...");

    Grid grid;
    read_gsf(gsf_unit, gsf_name, mid_elevation, grid);
    // Comes before the merge because it may reverse the vertex lists of cells and works on the
    // unmerged coordinates.
    check_cells(grid);
    eliminate_excess_vertices(grid, method);
    // Compares the new_number values that the merge has just filled in, so it cannot run earlier.
    check_merged_cells(grid);

    close_input(gsf_unit, gsf_name);
    util::console_line();
    util::console_line(" - processing of data in file " + gsf_name + " complete.");
    util::console_line();

    write_disv(disv_unit, disv_name, grid);
}

}  // namespace cellweave
