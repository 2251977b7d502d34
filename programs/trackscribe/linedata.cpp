#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "linedata.h"
#include "utility.h"

namespace trackscribe {

namespace {

constexpr int coordinate_columns = 6;

// Two columns whose names coincide once cut would give two arrays of one name.
void check_column_names(const std::string& name, int ndata) {
    for (int i = 0; i < ndata; ++i) {
        const std::string cut = util::field(header_word(i), column_name_length);
        for (int j = i + 1; j < ndata; ++j) {
            if (util::field(header_word(j), column_name_length) != cut) continue;
            util::fatal_end(" Data columns \"" + std::string(header_word(i)) + "\" and \"" +
                                std::string(header_word(j)) + "\" of file " + name +
                                " would give two arrays of one name, \"" + std::string(util::trim_right(cut)) +
                                "\" (names are cut to 20 characters).",
                            fatal_spacing);
        }
    }
}

// An integer column's value rounded to the nearest integer, halves away
// from zero; false when that lies beyond the 32 bits of a VTK int array.
bool rounded_integer(double value, std::int32_t& rounded) {
    const double whole = std::round(value);
    if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
        return false;
    rounded = static_cast<std::int32_t>(whole);
    return true;
}

}  // namespace

// Reads the header line into line_buffer and, when there are data columns,
// finds the words that name them.
void read_header(int unit, const std::string& name, int ndata) {
    switch (util::read_field(unit, util::line_buffer)) {
        case util::ReadOutcome::done:
            break;
        case util::ReadOutcome::end:
            util::end_run_condition("File " + name + " holds no line: its header line cannot be read.");
        case util::ReadOutcome::error:
            util::end_run_condition("The header line of file " + name + " cannot be read.");
    }
    if (ndata == 0) return;
    int ifail = 0;
    util::linesplit(ifail, coordinate_columns + ndata);
    if (ifail != 0) util::fatal_end(" Insufficient column headers in file " + name + ".", fatal_spacing);
    check_column_names(name, ndata);
}

std::string_view header_word(int column) {
    const auto word = static_cast<std::size_t>(coordinate_columns + column);
    return util::columns(util::line_buffer, static_cast<std::size_t>(util::word_begin[word]),
                         static_cast<std::size_t>(util::word_end[word]));
}

// The segment records, read in free format up to the end of the file.
std::vector<Segment> read_segments(int unit, const std::string& name, const std::vector<DataColumn>& columns) {
    std::vector<Segment> segments;
    // One record's values: an integer column's read into the segment, a real
    // column's first into single precision, its nearest value of that kind.
    Segment segment;
    std::array<float, MAXDAT> reals{};
    std::vector<util::FreeItem> items = {segment.start[0], segment.start[1], segment.start[2],
                                         segment.end[0],   segment.end[1],   segment.end[2]};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kind == ColumnKind::integer)
            items.emplace_back(segment.data[i]);
        else
            items.emplace_back(reals[i]);
    }
    for (int k = 1;; ++k) {
        if (k > MAXLINE) {
            util::fatal_end(" Too many lines featured in file " + name + ". Increase MAXLINE " +
                            "and re-compile program.", fatal_spacing);
        }
        // Values that a record leaves out (null values) are 0.
        segment = Segment{};
        reals = {};
        switch (util::free_read(unit, items)) {
            case util::ReadOutcome::done:
                break;
            case util::ReadOutcome::end:
                // A last record cut short by the end of the file is not counted.
                return segments;
            case util::ReadOutcome::error:
                util::fatal_end(" Error reading data on or about line " + util::number_text(k + 1) + " of file " +
                                    name + ".",
                                fatal_spacing);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::int32_t rounded = 0;
            if (columns[i].kind == ColumnKind::real) {
                segment.data[i] = reals[i];
            } else if (rounded_integer(segment.data[i], rounded)) {
                segment.data[i] = rounded;
            } else {
                util::fatal_end(" Value in integer column \"" + std::string(util::trim_right(columns[i].name)) +
                                    "\" on or about line " + util::number_text(k + 1) + " of file " + name +
                                    " is beyond the range of a 32-bit integer.",
                                fatal_spacing);
            }
        }
        segments.push_back(segment);
    }
}

}  // namespace trackscribe
