// The data lines of a point file, read once: its records are taken in
// blocks (a large regular file cut into parts, each read at its place by one
// thread), and each block's lines are parsed on the program's worker threads
// into rows of values, every value checked as it is read. When the whole file
// is read, the arrays are made at the count's length and the rows go into them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mottler {

// The check made on a value as soon as it is read. A value that is not a
// number (NaN) never passes a "greater than" or "within" check.
enum class Check { none, positive, bearing };

// What stops the reading of a data line, in the order in which a line is
// read: too few items; an item that is no number, or one that passes its
// check but is not finite; an item that its check refuses.
enum class LineFault { none, insufficient, unreadable, refused };

struct DataLines {
    // The line whose read failed (counting from 1, the header line being
    // line 1), or 0.
    std::int64_t failed_read = 0;
    // The data lines that are not blank.
    std::int64_t points = 0;
    // Whether the arrays were made (not looked at without points or after a
    // failed read).
    bool stored = false;
    // The first data line at fault, and the item (from 0) of a refused value.
    LineFault fault = LineFault::none;
    std::int64_t fault_line = 0;
    int fault_item = 0;
};

// Reads the data lines of the point file open on `unit`, whose reading
// stands past the header line, to the file's end. A line holds checks.size()
// items (1 to 7), item i checked by checks[i]. When no read failed and there
// are points, the arrays (one per item) are made with the count as length;
// when no line is at fault they then hold the points.
DataLines read_data_lines(int unit, std::span<const Check> checks, const std::vector<std::vector<double>*>& arrays);

}  // namespace mottler
