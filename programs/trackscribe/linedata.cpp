#include <array>
#include <span>
#include <string>
#include <vector>

#include "linedata.h"
#include "utility.h"

namespace trackscribe {

namespace {

constexpr int coordinate_columns = 6;

std::string number_text(int value) { return std::string(util::trim_right(util::i2a(value, 10))); }

}  // namespace

// A fatal data message: an empty line before it, none after; the run ends.
[[noreturn]] void fatal(std::string_view text) {
    util::set_amessage(text);
    util::write_message({.leadspace = "yes"});
    util::end_run(util::status_reported);
}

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
    if (ifail != 0) fatal(" Insufficient column headers in file " + name + ".");
}

// The segment records, read in free format up to the end of the file.
std::vector<Segment> read_segments(int unit, const std::string& name, int ndata) {
    std::vector<Segment> segments;
    for (int k = 1;; ++k) {
        if (k > MAXLINE) {
            fatal(" Too many lines featured in file " + name + ". Increase MAXLINE " +
                  "and re-compile program.");
        }
        Segment segment;
        const std::array<util::FreeItem, 7> items = {
            segment.start[0], segment.start[1], segment.start[2],
            segment.end[0],   segment.end[1],   segment.end[2],
            std::span<float>(segment.data.data(), static_cast<std::size_t>(ndata))};
        const std::size_t item_count = ndata > 0 ? items.size() : items.size() - 1;
        switch (util::free_read(unit, std::span<const util::FreeItem>(items.data(), item_count))) {
            case util::ReadOutcome::done:
                segments.push_back(segment);
                break;
            case util::ReadOutcome::end:
                // A last record cut short by the end of the file is not counted.
                return segments;
            case util::ReadOutcome::error:
                fatal(" Error reading data on or about line " + number_text(k + 1) + " of file " + name + ".");
        }
    }
}

}  // namespace trackscribe
