// A first road through the data lines of a large point file, on several
// threads: the file is cut into parts at line starts, the lines of each part
// are counted, and then its lines of plain numbers are read into the arrays.
// The sequential reading takes over at the first line that this road does
// not take, and finds there what is to be reported.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mottler {

struct PointScan {
    // False: the file is to be read the sequential way from its start (it is
    // small, no regular file, or could not be read this way).
    bool done = false;
    // The points of the file: its lines after the header that are not blank.
    std::int32_t points = 0;
    // The first line not taken (from 1; 0 when every line was taken) and the
    // count of points before it.
    int stop_line = 0;
    std::int32_t stop_point = 0;
};

// Reads the file `name` with `items` numbers a line into `arrays` (one per
// item, sized here to the count of points); `passes(values)` tells whether
// the values of a line pass their checks.
PointScan scan_point_lines(const std::string& name, const std::vector<std::vector<double>*>& arrays,
                           const std::function<bool(std::span<const double>)>& passes);

}  // namespace mottler
