/*
 * Tries every file unit before reporting, so that one failed close does not leave later units
 * open.
 */
#include "runend.h"
#include "units.h"

namespace util {

void close_files() {
    bool ok = true;
    for (int unit = first_file_unit; unit <= last_file_unit; ++unit)
        if (!close_unit(unit)) ok = false;
    if (!ok) end_run_condition("A file could not be closed: what was written to it may be incomplete.");
}

}  // namespace util
