// The one file-name question of the suite: prompt, answer, name, the tests
// that keep a run from reading or writing a file the user did not mean, and
// the open with its retry messages.
#include <algorithm>
#include <optional>
#include <string>

#include "console.h"
#include "defn.h"
#include "files.h"
#include "freeread.h"
#include "keyread.h"
#include "num2char.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

// The give-up limits of the counted retry messages: a question gives up
// instead of writing a message once message_count has reached its limit.
constexpr int cannot_open_input_limit = 5;
constexpr int other_limit = 6;

enum class NameTaken { name, blank, escape, unusable, too_long, answer_too_long };

bool is_escape(const FileQuestion& question, std::string_view answer) {
    switch (question.escape) {
        case EscapeTest::none:
            return false;
        case EscapeTest::left_adjusted:
            return is_escape_answer(answer);
        case EscapeTest::letter_first:
            return is_letter_escape(answer);
    }
    return false;
}

// The answer line and getfile. The name is taken from the whole line, so
// that a name that runs past the answer's field is seen whole and refused,
// never cut; a name within the field is the one the field gives.
NameTaken take_from_line(const FileQuestion& question, std::string& name) {
    const std::optional<std::string> line = console_read_line();
    if (!line) end_of_console_input();
    const std::size_t last = last_nonblank(*line);
    if (last == 0) return NameTaken::blank;
    const std::string answer = field(*line, question.answer_length);
    if (!is_blank(answer) && is_escape(question, answer)) {
        name = std::string(trim_right(left_adjusted(answer)));
        return NameTaken::escape;
    }
    std::string whole(line->size(), ' ');
    int ifail = 0;
    int iend = static_cast<int>(last);
    getfile(ifail, *line, whole, 1, iend);
    if (ifail != 0) return NameTaken::unusable;
    name = std::string(trim_right(whole));
    if (name.size() > question.name_length) return NameTaken::too_long;
    if (static_cast<std::size_t>(iend) > question.answer_length) return NameTaken::answer_too_long;
    return NameTaken::name;
}

// The first value of the console input, read in free format as a name.
NameTaken take_free_value(const FileQuestion& question, std::string& name) {
    name.clear();
    switch (free_read_name(console_input_unit, name)) {
        case ReadOutcome::done:
            break;
        case ReadOutcome::end:
            end_of_console_input();
        case ReadOutcome::error:
            return NameTaken::unusable;
    }
    name = std::string(trim_right(name));
    return name.size() > question.name_length ? NameTaken::too_long : NameTaken::name;
}

// Writes a retry message as the question writes them: counted by
// write_message, or as a console line. False, with nothing written, when a
// counted message would pass its limit: the question gives up.
bool retry(const FileQuestion& question, const std::string& text, std::optional<int> limit) {
    if (question.counted && limit && message_count >= *limit) return false;
    if (text.empty()) return true;
    if (question.counted) {
        set_amessage(text);
        write_message({.increment = 1});
    } else {
        console_line(text);
    }
    return true;
}

// A refused answer: told as the retry messages are, but never counted, so
// that it leaves the limits of the open routines as they are.
void refuse(const FileQuestion& question, const std::string& what) {
    const std::string text = " " + what + std::string(question.retry_end);
    if (question.counted) {
        set_amessage(text);
        write_message({});
    } else {
        console_line(text);
    }
}

// "<what> is longer than <length> characters"
void refuse(const FileQuestion& question, std::string_view what, std::size_t length) {
    refuse(question, std::string(what) + " is longer than " +
                         number_text(length) + " characters");
}

std::string with_name(const NameMessage& message, const std::string& name) {
    if (message.empty()) return {};
    return std::string(message.before) + name + std::string(message.after);
}

void give_reply(std::string& reply, std::string_view letter) {
    reply = reply.empty() ? std::string(letter) : field(letter, reply.size());
}

// The form the question opens the named file in; nullopt when the form
// question was answered "e" (back to the name question).
std::optional<Form> chosen_form(const FileQuestion& question, std::string_view name) {
    switch (question.form) {
        case FormChoice::formatted:
            return Form::formatted;
        case FormChoice::unformatted:
            return Form::unformatted;
        case FormChoice::by_suffix: {
            if (name.size() < 4) return Form::formatted;
            std::string tail(name.substr(name.size() - 4));
            casetrans(tail, "lo");
            return tail == ".bin" ? Form::unformatted : Form::formatted;
        }
        case FormChoice::ask:
            if (question.formreply == nullptr) break;
            for (;;) {
                console_write(" Is this a formatted or unformatted file? [f/u]: ");
                std::string reply = read_answer(1);
                casetrans(reply, "lo");
                if (reply == "e") return std::nullopt;
                if (reply == "f" || reply == "u") {
                    give_reply(*question.formreply, reply);
                    return reply == "f" ? Form::formatted : Form::unformatted;
                }
            }
        case FormChoice::misuse:
            break;
    }
    sub_error(question.routine);
}

}  // namespace

FileAnswer ask_file(const FileQuestion& question, std::string& name, int& unit) {
    if (question.counted) message_count = 0;
    const std::string prompt = std::string(trim_right(question.prompt)) + " ";
    for (;;) {
        console_write(prompt);
        switch (question.free_format ? take_free_value(question, name) : take_from_line(question, name)) {
            case NameTaken::name:
                break;
            case NameTaken::blank:
                if (!question.blank_is_none) continue;
                name.clear();
                return FileAnswer::none;
            case NameTaken::escape:
                return FileAnswer::escape;
            case NameTaken::unusable:
                continue;
            case NameTaken::too_long:
                refuse(question, question.name_kind, question.name_length);
                continue;
            case NameTaken::answer_too_long:
                refuse(question, "Answer", question.answer_length);
                continue;
        }
        // The platform would end the name at the NUL byte: another file.
        if (name.find('\0') != std::string::npos) {
            refuse(question, std::string(question.name_kind) + " holds a NUL character");
            continue;
        }
        if (!question.access) return FileAnswer::named;
        if (question.already_open_test && file_is_open(name)) {
            // Never a reason to give up, though counted.
            retry(question, " File " + name + " is already open  - try again.", std::nullopt);
            continue;
        }
        const std::optional<Form> form = chosen_form(question, name);
        if (!form) continue;
        const bool reading = *question.access == Access::read;
        const int cannot_open_limit = reading ? cannot_open_input_limit : other_limit;

        // An output that the run reads, has read or holds open would destroy it.
        if (!reading && (file_is_open(name) || file_is_input(name))) {
            const NameMessage& message = question.input_refused.empty() ? question.cannot_open : question.input_refused;
            if (!retry(question, with_name(message, name), cannot_open_limit)) return FileAnswer::gave_up;
            continue;
        }
        unit = question.unit != 0 ? question.unit : nextunit();
        if (!open_unit(unit, name, *question.access, *form)) {
            if (!retry(question, with_name(question.cannot_open, name), cannot_open_limit)) return FileAnswer::gave_up;
            continue;
        }
        if (question.form_test) {
            // Tested on the stream the program then reads: a pipe loses nothing.
            const std::optional<bool> unformatted = unit_is_unformatted(unit);
            if (unformatted && *unformatted != (*form == Form::unformatted)) {
                close_unit(unit);
                const std::string text = " File " + name +
                                         (*unformatted ? " is an unformatted file" : " is a formatted file") +
                                         "  - try again.";
                if (!retry(question, text, other_limit)) return FileAnswer::gave_up;
                continue;
            }
        }
        return FileAnswer::opened;
    }
}

namespace {

FileQuestion series_question(std::string_view prompt, std::optional<Access> access, int unit) {
    return {.prompt = prompt,
            .access = access,
            .escape = EscapeTest::none,
            .free_format = true,
            .unit = unit,
            .retry_end = "  - try again.",
            .input_refused = {" File ", " is an input file of this run  - try again."}};
}

}  // namespace

std::string ask_series_base(std::string_view prompt) {
    std::string name;
    int unit = 0;
    ask_file(series_question(prompt, std::nullopt, 0), name, unit);
    return name;
}

std::string ask_series_output(std::string_view prompt, int unit) {
    std::string name;
    int opened_unit = 0;
    ask_file(series_question(prompt, Access::write, unit), name, opened_unit);
    return name;
}

void detail::open_routine_question(int& ifail, FileQuestion question, std::size_t name_field,
                                   std::string& file_name, int& unit) {
    question.answer_length = file_name.size();
    question.name_length = std::min(name_field, file_name.size());
    question.already_open_test = true;
    question.counted = true;
    question.retry_end = "  - try again.";
    ifail = 0;
    std::string name;
    const FileAnswer answer = ask_file(question, name, unit);
    if (answer == FileAnswer::gave_up) ifail = 1;
    if (answer == FileAnswer::escape) escape_flag = 1;
    file_name = field(name, file_name.size());
}

}  // namespace util
