/*
 * Ends a run by throwing RunEnd up to run_program, so that destructors on the way run and the
 * units are closed before the status is returned.
 */
#include "runend.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "units.h"

namespace util {

void end_run(int status) { throw RunEnd{status}; }

void end_run_condition(std::string_view condition) {
    std::string line(condition);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    throw RunEnd{status_condition};
}

namespace {

void report(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int run_program(void (*body)()) {
    int status = status_ok;
    try {
        body();
    } catch (const RunEnd& run_end) {
        status = run_end.status;
    } catch (const std::bad_alloc&) {
        // The handler for bad_alloc must stand before the one for std::exception, its base class,
        // which would otherwise take it.
        report("Cannot allocate sufficient memory to continue execution.");
        status = status_condition;
    } catch (const std::exception& error) {
        report((std::string("Internal error: ") + error.what()).c_str());
        status = status_condition;
    }
    // The closing comes first in the condition so that it happens whatever the status. Its failure
    // replaces only status_ok: a run ended with 1 still returns 1.
    if (!close_all_units() && status == status_ok) {
        report("Output could not be written completely: a write or close failed.");
        status = status_condition;
    }
    return status;
}

}  // namespace util
