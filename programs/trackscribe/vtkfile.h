// The legacy ASCII VTK file (POLYDATA) that trackscribe writes.
#pragma once

#include <string>
#include <vector>

#include "linedata.h"

namespace trackscribe {

// Writes the whole VTK file to the formatted unit; false when a write failed.
bool write_vtk_file(int unit, const std::vector<Segment>& segments,
                    const std::vector<DataColumn>& columns);

// The value line of an integer column: the value rounded to the nearest
// integer, halves away from zero, right-justified in ten columns (wider when
// it needs more). The value is one that the reader accepted.
std::string integer_scalar_line(double value);

}  // namespace trackscribe
