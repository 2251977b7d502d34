/*
 * Writes a blank line and a message naming the routine to the console, then ends the run with
 * status 1.
 */
#include <string>

#include "runend.h"
#include "textfield.h"
#include "units.h"
#include "writmess.h"

namespace util {

void sub_error(std::string_view routine_name) {
    const std::string line =
        " *** PROGRAMMING ERROR CALLING SUBROUTINE " + std::string(trim_right(routine_name)) + " ***";
    // Flushing here brings out a failed write while standard error can still tell of it.
    if (!write_record(console_output_unit, "") || !write_record(console_output_unit, line) ||
        !flush_unit(console_output_unit))
        end_run_condition("A programming-error message cannot be written to the console.");
    end_run(status_reported);
}

}  // namespace util
