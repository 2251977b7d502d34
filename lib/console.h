// Console output is a byte stream on standard output; console input is read
// line by line from standard input. Pending output is flushed before every read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Writes the text without a line end (prompts, progress text).
void console_write(std::string_view text);

// Writes the text and a line end; with no text, an empty line.
void console_line(std::string_view text = {});

// Flushes pending console output; false when the console cannot be written.
bool console_flush();

// The next line of the console input without its line end (LF, and a CR
// just before it); nullopt at the end of the input. Flushes output first.
std::optional<std::string> console_read_line();

// Ends the run at the end of the console input (status 2, a line on
// standard error): a question that can get no answer.
[[noreturn]] void end_of_console_input();

// The next console line read in the form (A) into a field of `length`
// characters (cut, or padded with blanks). The end of the console input ends
// the run (status 2, a line on standard error).
std::string read_answer(std::size_t length);

}  // namespace util
