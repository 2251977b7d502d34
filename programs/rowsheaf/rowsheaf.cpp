// The run of rowsheaf: its four questions, then the second line of every file
// of the series copied into the joined file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rowsheaf.h"
#include "utility.h"

namespace {

constexpr int input_unit = 10;
constexpr int output_unit = 20;
constexpr std::size_t name_length = 256;
constexpr std::size_t index_text_length = 10;

// The next line of the input file, of which `keep` characters are used; a
// file that ends before it is not a file of the series.
std::string_view next_line(const std::string& name, std::size_t keep) {
    std::string_view line;
    switch (util::read_record(input_unit, line, keep)) {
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
    std::string base_name(name_length, ' ');
    util::ask_free_value(" Enter name of CSV files (excluding index): ", base_name);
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
    std::string output_name(name_length, ' ');
    do {
        util::ask_free_value(" Enter name for output CSV file: ", output_name);
    } while (!util::open_unit(output_unit, output_name, util::Access::write, util::Form::formatted));
    const std::string output(util::trim_right(output_name));

    for (std::int64_t index = first_index; index <= last_index; ++index) {
        const std::string index_text = util::int_to_text(index_text_length, static_cast<std::int32_t>(index));
        const std::string name(util::trim_right(util::field(
            std::string(util::trim_right(base_name)) + "." + std::string(util::trim_right(index_text)),
            name_length)));
        if (!util::open_unit(input_unit, name, util::Access::read, util::Form::formatted)) {
            util::console_line();
            util::console_line(" File " + name + " not found.");
            util::end_run(util::status_reported);
        }
        next_line(name, 0);  // dropped
        // The whole line, however wide the row: cutting it would lose data.
        if (!util::write_record(output_unit, util::trim_right(next_line(name, util::whole_record))))
            util::end_run_condition("The output file " + output + " cannot be written.");
        util::close_unit(input_unit);
        util::console_line(" - file " + name + " read ok.");
    }

    if (!util::close_unit(output_unit)) util::end_run_condition("The output file " + output + " cannot be written.");
    util::console_line(" - file " + output + " written ok.");
}

}  // namespace rowsheaf
