/*
 * Passes console text through the two console units; a read error ends the run at once, while the
 * end of the input is left to the caller, except in read_answer.
 */
#include "console.h"

#include "runend.h"
#include "textfield.h"
#include "units.h"

namespace util {

void console_write(std::string_view text) { write_text(console_output_unit, text); }

void console_line(std::string_view text) { write_record(console_output_unit, text); }

std::optional<std::string> console_read_line() {
    std::string_view record;
    switch (read_record(console_input_unit, record)) {
        case ReadOutcome::done:
            // The record is only a view, so the caller gets a copy of its own.
            return std::string(record);
        case ReadOutcome::end:
            return std::nullopt;
        case ReadOutcome::error:
            break;
    }
    end_run_condition("The console input cannot be read.");
}

void end_of_console_input() { end_run_condition("End of console input: the question has no answer."); }

std::string read_answer(std::size_t length) {
    std::optional<std::string> line = console_read_line();
    if (!line) end_of_console_input();
    // With length 1, "yes" gives "y" and an empty line gives one blank.
    return field(*line, length);
}

}  // namespace util

namespace util {

bool console_flush() { return flush_unit(console_output_unit); }

}  // namespace util
