// The reader of the three point files.
#pragma once

#include <string_view>

#include "setup.h"

namespace mottler {

enum class PointKind { source, target, conditioning };

// Reads the whole point file open on `unit` (its header, then its data
// lines, once) into the arrays of its kind in `setup`, closes it and confirms
// it on the console, followed by an empty line. Target bearings are turned
// into 90 minus the bearing read. Returns only on success: every fault in the
// file ends the run with its fatal message. `name` is the name as answered.
void read_point_file(PointKind kind, int unit, std::string_view name, MottlerSetup& setup);

}  // namespace mottler
