// The legacy ASCII VTK file (POLYDATA) that trackscribe writes.
#pragma once

#include <string>
#include <vector>

#include "linedata.h"

namespace trackscribe {

// Writes the whole VTK file to the formatted unit; false when a write failed.
bool write_vtk_file(int unit, const std::vector<Segment>& segments,
                    const std::vector<DataColumn>& columns);

}  // namespace trackscribe
