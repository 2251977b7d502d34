// trackscribe: line segments from a line data file to a legacy ASCII VTK file.
#include <string>
#include <vector>

#include "linedata.h"
#include "utility.h"
#include "vtkfile.h"

namespace {

using namespace trackscribe;

// Both file name fields start as this many blanks, so a name is passed through trimmed before it
// goes into a message.
constexpr std::size_t file_name_length = 256;

std::string trimmed(std::string_view text) { return std::string(util::trim_right(text)); }

// The number of data columns after the coordinates. False after the escape
// answer, once the line data file is closed.
bool ask_column_count(int unit, int& ndata) {
    // The question is put again after a negative number. Zero is accepted and means a file of
    // coordinates alone; 20 still passes and 21 ends the run.
    for (;;) {
        std::int32_t answer = 0;
        if (util::ask_int_key(" How many data columns does this file contain (after coord cols)? ", answer) ==
            util::KeyAnswer::escape) {
            // The flag is shared with program_body, which tests it after each file name question.
            // This escape has been dealt with here, so it is cleared before the caller goes back
            // to that question.
            util::escape_flag = 0;
            util::close_unit(unit);
            util::console_line();
            return false;
        }
        // The test comes before the count is used anywhere: read_segments indexes Segment::data,
        // an array of MAXDAT values, by column number.
        if (answer > MAXDAT) util::fatal_end(" Increase MAXDAT and re-compile program.", fatal_spacing);
        if (answer < 0) continue;
        ndata = answer;
        return true;
    }
}

// The kind of each data column. False after the escape answer at the first
// column, once the line data file is rewound.
bool ask_column_kinds(int unit, const std::string& name, int ndata, std::vector<DataColumn>& columns) {
    // After a step back the count may differ from the one before: going from 5 columns to 3 drops
    // the last two entries. Those kept get their name and kind anew below.
    columns.resize(static_cast<std::size_t>(ndata));
    int i = 0;
    // The answers move i both ways: r at column 0 goes on to column 1, and e there returns to
    // column 0, whose kind is asked again. With no columns the loop is passed over, so header_word
    // is not called for words that read_header did not look for.
    while (i < ndata) {
        const std::string_view word = header_word(i);
        DataColumn& column = columns[static_cast<std::size_t>(i)];
        column.name = util::field(word, column_name_length);
        util::console_write("   Is data in column \"" + std::string(word) +
                            "\" integer or real? [i/r]: ");
        // Only the first character of the answer counts; any answer that
        // begins with e or E steps back.
        const char answer = util::read_answer(1)[0];
        switch (answer) {
            case 'e':
            case 'E':
                if (i == 0) {
                    util::console_line();
                    // The caller asks for the count again and then calls read_header on the same
                    // open unit. Without the rewind that call would take the first data record for
                    // the header.
                    if (!util::rewind_unit(unit)) util::end_run_condition("File " + name + " cannot be rewound.");
                    return false;
                }
                --i;
                break;
            case 'i':
            case 'I':
                column.kind = ColumnKind::integer;
                ++i;
                break;
            case 'r':
            case 'R':
                column.kind = ColumnKind::real;
                ++i;
                break;
            // Any other answer leaves i as it is, so the same column is asked again.
            default:
                break;
        }
    }
    return true;
}

void program_body() {
    util::set_amessage(" Program TRACKSCRIBE writes a VTK file containing line data.");
    util::write_message({.leadspace = "yes", .endspace = "yes"});

    std::string input_file(file_name_length, ' ');
    int input_unit = 0;
    int ndata = 0;
    std::vector<DataColumn> columns;
    // Each escape goes back one question. From the first column's kind it leads to the column
    // count, with the file still open; from the count to the file name, with the file closed; from
    // the file name out of the program.
    for (bool dialogue_done = false; !dialogue_done;) {
        int ifail = 0;
        util::open_input_file(ifail, " Enter name of line data file: ", input_file, input_unit);
        if (ifail != 0) util::end_run(util::status_reported);
        if (util::escape_flag != 0) {
            util::escape_flag = 0;
            return;
        }
        const std::string name = trimmed(input_file);
        // When this condition turns false, dialogue_done is still false, so the outer loop asks
        // for a file again.
        while (ask_column_count(input_unit, ndata)) {
            read_header(input_unit, name, ndata);
            if (ask_column_kinds(input_unit, name, ndata, columns)) {
                dialogue_done = true;
                break;
            }
        }
    }

    const std::string input_name = trimmed(input_file);
    // The unit stands just after the header line, where read_header left it, so the first record
    // read here is the first data line.
    const std::vector<Segment> segments = read_segments(input_unit, input_name, columns);
    util::close_unit(input_unit);
    // This comes before the output question, so a file without data leaves no output file opened.
    if (segments.empty()) util::fatal_end(" No data found in file " + input_name + ".", fatal_spacing);
    util::console_line(" - data for " + util::number_text(segments.size()) +
                       " lines read from file " + input_name + ".");
    util::console_line();

    std::string vtk_file(file_name_length, ' ');
    int vtk_unit = 0;
    for (;;) {
        int ifail = 0;
        util::open_output_file(ifail, " Enter name for VTK output file: ", vtk_file, vtk_unit);
        if (ifail != 0) util::end_run(util::status_reported);
        if (util::escape_flag == 0) break;
        util::escape_flag = 0;
        util::console_line(" Sorry: no backtracking from this point.");
    }

    const std::string vtk_name = trimmed(vtk_file);
    // The result is kept rather than tested at once, so that the unit is closed after a failed
    // write too.
    const bool written = write_vtk_file(vtk_unit, segments, columns);
    // The close flushes the last lines: a full disk shows only there.
    const bool closed = util::close_unit(vtk_unit);
    if (!written || !closed) {
        util::end_run_condition("File " + vtk_name + " cannot be written completely: a write or its close failed.");
    }
    util::console_line(" - file " + vtk_name + " written ok.");
}

}  // namespace

int main() { return util::run_program(program_body); }
