#include "console.h"
#include "runend.h"
#include "units.h"

namespace util {

int nextunit() {
    for (int unit = first_file_unit; unit <= last_file_unit; ++unit)
        if (!unit_is_open(unit)) return unit;
    console_line(" *** No more unit numbers to open files ***");
    if (!console_flush()) end_run_condition("The console cannot be written.");
    end_run(status_reported);
}

}  // namespace util
