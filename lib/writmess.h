// Wrapped console messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runend.h"

namespace util {

// The optional arguments of write_message, passed by name:
//   write_message({.leadspace = "yes", .endspace = "yes"});
struct MessageOptions {
    std::optional<int> increment{};       // added to message_count
    std::optional<int> iunit{};         // unit to write to; default 6
    std::optional<std::string> error{}; // containing "yes": the error form
    std::optional<std::string> leadspace{};// equal to "yes": an empty line before
    std::optional<std::string> endspace{}; // equal to "yes": an empty line after
};

// Writes amessage wrapped at 78 columns. A line of the message that cannot be
// written ends the run with status 100.
void write_message(const MessageOptions& options = {});

// The older writer: an empty line, then the text wrapped as write_message does.
void wrap_text(int unit, std::string_view text);

// The wrapping rule shared by both writers: the lines (without line ends)
// that positions 1 to last_nonblank(text) of the text are written as, the
// continuation indent following from the text's leading blanks (up to 20).
std::vector<std::string> wrap_lines(std::string_view text);

// Whether a fatal message has an empty line after it as well as before it.
enum class MessageSpacing { before, before_and_after };

// Which writer shows a fatal message: write_message through amessage, or the
// older wrap_text, which leaves module defn alone and whose failed line is a
// condition without a message of its own (it writes one empty line before
// the message and none after, so it goes with MessageSpacing::before).
enum class MessageWriter { write_message, wrap_text };

// The fatal end of every program: the text (its leading blank included)
// written by `writer`, set off by empty lines as `spacing` says; then the run
// ends with the program's status (1, an end after a reported error, where it
// is not given). The files still open are closed as the run ends.
[[noreturn]] void fatal_end(std::string_view text, MessageSpacing spacing = MessageSpacing::before_and_after,
                            int status = status_reported, MessageWriter writer = MessageWriter::write_message);

// The stop of a routine called against its contract: an empty line and
// " *** PROGRAMMING ERROR CALLING SUBROUTINE <name> ***", then the run ends (status 1).
[[noreturn]] void sub_error(std::string_view routine_name);

}  // namespace util
