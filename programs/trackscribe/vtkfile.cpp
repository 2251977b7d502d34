/*
 * Turns the segments and their column values into the text of a legacy VTK file, one record at a
 * time. The sections follow in a fixed order: header, points, cells that refer to the points by
 * position, then one block of values per column in the order of the cells. A single success flag
 * runs through all of them, so the first failed write stops the rest and is reported to the
 * caller, which closes the unit. The small helpers each format one record.
 */
#include "vtkfile.h"

#include <cstdint>

#include "utility.h"

namespace trackscribe {

namespace {

std::string point_line(const std::array<double, 3>& point) {
    // A coordinate too large for its field is written whole: the viewer then
    // reads the file instead of failing on asterisks.
    static const util::Format form("(F13.4,3X,F13.4,3X,F13.4)", util::Overflow::widen);
    return util::format_text(form, {point[0], point[1], point[2]});
}

// The leading 2 is the number of points in the cell, and the two indices count from 0. Segment 3
// has its points at 6 and 7, so its line holds 2, 6 and 7.
std::string cell_line(std::int32_t first_point) {
    static const util::Format form("('2   ',I10,2X,I10)", util::Overflow::widen);
    return util::format_text(form, {first_point, first_point + 1});
}

// read_segments read the value in single precision and stored it in a double, so the caller's cast
// back to float loses nothing.
std::string real_scalar_line(float value) {
    static const util::Format form("(1PG14.7)", util::Overflow::widen);
    return util::format_text(form, {value});
}

// Ten characters are one too few for -2147483648, which is widened to eleven instead of being
// lost.
std::string integer_scalar_line(std::int32_t value) {
    static const util::Format form("(I10)", util::Overflow::widen);
    return util::format_text(form, {value});
}

}  // namespace

bool write_vtk_file(int unit, const std::vector<Segment>& segments,
                    const std::vector<DataColumn>& columns) {
    const std::size_t n = segments.size();
    bool ok = util::write_record(unit, "# vtk DataFile Version 1.0") &&
              util::write_record(unit, " File written by TRACKSCRIBE") &&
              util::write_record(unit, "ASCII") &&
              // A record without values is a line of one blank in this file.
              util::write_record(unit, " ") &&
              util::write_record(unit, "DATASET POLYDATA") &&
              util::write_record(unit, "POINTS " + util::number_text(2 * n) + " DOUBLE");
    // Start and end are written in turn, which puts segment k at points 2k and 2k + 1. cell_line
    // relies on this order.
    for (std::size_t k = 0; ok && k < n; ++k) {
        ok = util::write_record(unit, point_line(segments[k].start)) &&
             util::write_record(unit, point_line(segments[k].end));
    }
    ok = ok && util::write_record(unit, "LINES " + util::number_text(n) + " " + util::number_text(3 * n));
    for (std::size_t k = 0; ok && k < n; ++k) {
        // read_segments returns fewer than MAXLINE segments, so the index stays below 10000 and
        // fits the cast.
        ok = util::write_record(unit, cell_line(static_cast<std::int32_t>(2 * k)));
    }
    // Without data columns the file ends after the cells, with no CELL_DATA section.
    if (columns.empty()) return ok;

    ok = ok && util::write_record(unit, "CELL_DATA " + util::number_text(n));
    for (std::size_t i = 0; ok && i < columns.size(); ++i) {
        const DataColumn& column = columns[i];
        const bool integer = column.kind == ColumnKind::integer;
        ok = util::write_record(unit, "SCALARS " + std::string(util::trim_right(column.name)) +
                                          (integer ? " int  1" : " float 1")) &&
             util::write_record(unit, "LOOKUP_TABLE default");
        for (std::size_t k = 0; ok && k < n; ++k) {
            const double value = segments[k].data[i];
            // An integer column's value was rounded and checked against the 32-bit range when
            // read, so this cast neither cuts a fraction nor overflows.
            ok = util::write_record(unit, integer ? integer_scalar_line(static_cast<std::int32_t>(value))
                                                  : real_scalar_line(static_cast<float>(value)));
        }
    }
    return ok;
}

}  // namespace trackscribe
