// The one way a run ends: from anywhere in the library or a program, a run
// end is thrown, and the shared main wrapper closes and flushes every unit
// before the process exits with the status. Nothing calls std::exit itself,
// so no buffered line is lost.
#pragma once

#include <string_view>

namespace util {

// Exit statuses of the suite.
inline constexpr int status_ok = 0;          // normal end, escape at the first question
inline constexpr int status_reported = 1;    // an end after a reported error
inline constexpr int status_condition = 2;   // a condition without a message of its own
inline constexpr int status_message_write = 100;  // write_message could not write a line

struct RunEnd {
    int status;
};

// Ends the run with the status.
[[noreturn]] void end_run(int status);

// Ends the run with status 2 after one line on standard error that names the
// condition (and the file, where there is one).
[[noreturn]] void end_run_condition(std::string_view condition);

// The shared main: runs the program body, then closes every unit, flushes
// the console and returns the exit status. A failed allocation that nothing
// else caught ends with status 2 and a line on standard error.
int run_program(void (*body)());

}  // namespace util
