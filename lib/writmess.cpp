/*
 * Breaks message text into lines of at most 78 columns and writes them to a text unit, flushing
 * each one. Both writers share wrap_lines: write_message passes it the shared amessage, wrap_text
 * its own argument, and fatal_end goes through one of them before it ends the run. A message line
 * that fails in write_message ends the run with status_message_write; any other failed line goes
 * to end_run_condition.
 */
#include "writmess.h"

#include <algorithm>

#include "defn.h"
#include "runend.h"
#include "textfield.h"
#include "units.h"

namespace util {

namespace {

constexpr std::size_t console_width = 78;
// Holds the continuation margin to 20 + 2 = 22 columns, which leaves at least 56 for text on each
// line.
constexpr std::size_t max_counted_indent = 20;

// Leading blanks of the text, counted over its first 20 positions at most.
std::size_t leading_blanks(std::string_view text) {
    const std::string_view head = text.substr(0, max_counted_indent);
    const std::size_t first = head.find_first_not_of(' ');
    return first == std::string_view::npos ? head.size() : first;
}

// Each line is flushed at once, so that a line that cannot be written is
// noticed at that line.
bool write_line_to(int unit, std::string_view line) { return write_record(unit, line) && flush_unit(unit); }

void write_unwatched_line(int unit, std::string_view line) {
    if (!write_line_to(unit, line)) end_run_condition("A message line cannot be written to the console.");
}

}  // namespace

std::vector<std::string> wrap_lines(std::string_view text) {
    const std::size_t last = last_nonblank(text);
    const std::size_t indent = leading_blanks(text) + 2;
    std::vector<std::string> lines;
    std::size_t written = 0;  // characters of the text already written
    std::size_t margin = 0;   // indent of the line about to be written
    for (;;) {
        const std::size_t limit = written + console_width - margin;
        std::string line(margin, ' ');
        // A blank text also ends here, giving one empty line rather than none.
        if (limit >= last) {
            line.append(text.substr(written, last - written));
            lines.push_back(std::move(line));
            return lines;
        }
        std::size_t cut = limit;  // break after this position
        const std::string_view span = text.substr(written, limit - written);
        const std::size_t blank = span.find_last_of(' ');
        // The blank stays on the line it ends, so cut always moves past written; without a blank,
        // a long word is split at the limit. With written 71 and margin 3 the limit is 146, and a
        // last blank at offset 60 gives cut 132.
        if (blank != std::string_view::npos) cut = written + blank + 1;
        line.append(text.substr(written, cut - written));
        lines.push_back(std::move(line));
        written = cut;
        margin = indent;
    }
}

void write_message(const MessageOptions& options) {
    if (options.increment) message_count += *options.increment;
    const int unit = options.iunit.value_or(console_output_unit);
    // The open test must come first: access and form are asked only of a unit that has a file.
    if (unit != console_output_unit && (!unit_is_open(unit) || unit_access(unit) != Access::write ||
                                        unit_form(unit) != Form::formatted))
        sub_error("WRITE_MESSAGE");
    if (options.leadspace && same_text(*options.leadspace, "yes")) write_unwatched_line(unit, "");
    if (options.error && options.error->find("yes") != std::string::npos) {
        const std::size_t last = last_nonblank(amessage);
        // Replaces amessage itself, so the prefix remains after the call; its single leading blank
        // makes the continuation indent 3.
        set_amessage(std::string(" Error: ") + std::string(amessage.substr(0, last)));
    }
    for (const std::string& line : wrap_lines(amessage))
        if (!write_line_to(unit, line)) end_run(status_message_write);
    if (options.endspace && same_text(*options.endspace, "yes")) write_unwatched_line(unit, "");
}

void fatal_end(std::string_view text, MessageSpacing spacing, int status, MessageWriter writer) {
    if (writer == MessageWriter::wrap_text) {
        if (spacing != MessageSpacing::before) sub_error("FATAL_END");
        wrap_text(console_output_unit, text);
    } else {
        set_amessage(text);
        if (spacing == MessageSpacing::before_and_after) write_message({.leadspace = "yes", .endspace = "yes"});
        else write_message({.leadspace = "yes"});
    }
    end_run(status);
}

void wrap_text(int unit, std::string_view text) {
    write_unwatched_line(unit, "");
    // Without this return, wrap_lines would add a second empty line.
    if (is_blank(text)) return;
    for (const std::string& line : wrap_lines(text)) write_unwatched_line(unit, line);
}

}  // namespace util
