// The run of rowsheaf: its four questions, then the second line of every file
// of the series copied into the joined file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rowsheaf.h"
#include "utility.h"

namespace {


// The next line of the input file, of which `keep` characters are used; a
// file that ends before it is not a file of the series.
std::string_view next_line(const std::string& name, std::size_t keep) {
    std::string_view line;
    switch (util::read_record(util::fixed_input_unit, line, keep)) {
        case util::ReadOutcome::done:
            return line;
        case util::ReadOutcome::end:
            util::end_run_condition("File " + name + " has fewer than two lines: it holds no line to copy.");
        case util::ReadOutcome::error:
            break;
    }
    util::end_run_condition("File " + name + " cannot be read.");
}

}  // namespace

namespace rowsheaf {

void program_body() {
    const std::string base = util::ask_series_base(" Enter name of CSV files (excluding index): ");
    std::int32_t first_index = 0;
    std::int32_t last_index = 0;
    for (;;) {
        util::ask_free_value(" Enter first index: ", first_index);
        util::ask_free_value(" Enter last index: ", last_index);
        if (last_index >= first_index) break;
        util::console_line();
        util::console_line(" Second index must not be less than first index.");
        util::console_line();
    }
    util::console_line();
    util::note_series_to_read(base, first_index, last_index);
    const std::string output = util::ask_series_output(" Enter name for output CSV file: ", util::fixed_output_unit);

    for (std::int64_t index = first_index; index <= last_index; ++index) {
        const std::string name = util::indexed_file_name(base, static_cast<std::int32_t>(index));
        if (!util::open_unit(util::fixed_input_unit, name, util::Access::read, util::Form::formatted)) {
            util::console_line();
            util::console_line(" File " + name + " not found.");
            util::end_run(util::status_reported);
        }
        next_line(name, 0);  // dropped
        // The whole line, however wide the row: cutting it would lose data.
        if (!util::write_record(util::fixed_output_unit, util::trim_right(next_line(name, util::whole_record))))
            util::end_run_condition("The output file " + output + " cannot be written.");
        util::close_unit(util::fixed_input_unit);
        util::console_line(" - file " + name + " read ok.");
    }

    if (!util::close_unit(util::fixed_output_unit))
        util::end_run_condition("The output file " + output + " cannot be written.");
    util::console_line(" - file " + output + " written ok.");
}

}  // namespace rowsheaf
