#include <optional>
#include <string>

#include "console.h"
#include "defn.h"
#include "files.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

enum class FormChoice { formatted, unformatted, back_to_name };

void give_reply(std::string& reply, std::string_view letter) {
    reply = reply.empty() ? std::string(letter) : field(letter, reply.size());
}

FormChoice choose_form(const InputFileOptions& options) {
    if (options.askform) {
        if (!same_text(*options.askform, "yes")) return FormChoice::formatted;
        if (options.formreply == nullptr) sub_error("OPEN_INPUT_FILE");
        for (;;) {
            console_write(" Is this a formatted or unformatted file? [f/u]: ");
            std::string reply = read_answer(1);
            casetrans(reply, "lo");
            if (reply == "e") return FormChoice::back_to_name;
            if (reply == "f") {
                give_reply(*options.formreply, "f");
                return FormChoice::formatted;
            }
            if (reply == "u") {
                give_reply(*options.formreply, "u");
                return FormChoice::unformatted;
            }
        }
    }
    if (options.form) {
        if (same_text(*options.form, "formatted")) return FormChoice::formatted;
        if (same_text(*options.form, "unformatted")) return FormChoice::unformatted;
        sub_error("OPEN_INPUT_FILE");
    }
    return FormChoice::formatted;
}

// Opens an existing file for reading. A file whose content is of the other
// form (by the same test that picks the retry message) does not open, so
// that the user is told and asked again instead of the program reading
// bytes as text or text as bytes.
bool open_existing(int unit, std::string_view name, Form form) {
    if (!open_unit(unit, name, Access::read, form)) return false;
    const std::optional<bool> unformatted = file_is_unformatted(name);
    if (unformatted && *unformatted != (form == Form::unformatted)) {
        close_unit(unit);
        return false;
    }
    return true;
}

}  // namespace

void open_input_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                     const InputFileOptions& options) {
    // A name field of no characters could never receive an answer.
    if (file_name.empty()) sub_error("OPEN_INPUT_FILE");
    message_count = 0;
    ifail = 0;
    for (;;) {
        if (!detail::ask_file_name(prompt, file_name, 120)) return;
        const FormChoice choice = choose_form(options);
        if (choice == FormChoice::back_to_name) continue;
        const Form form = choice == FormChoice::unformatted ? Form::unformatted : Form::formatted;

        unit = nextunit();
        const std::string name(trim_right(file_name));
        if (open_existing(unit, name, form)) return;

        const std::optional<bool> unformatted = file_is_unformatted(name);
        std::string message;
        bool give_up = false;
        if (form == Form::formatted && unformatted == true) {
            message = " File " + name + " is an unformatted file  - try again.";
            give_up = message_count > 5;
        } else if (form == Form::unformatted && unformatted == false) {
            message = " File " + name + " is a formatted file  - try again.";
            give_up = message_count > 5;
        } else {
            message = " Cannot open file " + name + "  - try again.";
            give_up = message_count >= 5;
        }
        if (give_up) {
            ifail = 1;
            return;
        }
        set_amessage(message);
        write_message({.increment = 1});
    }
}

}  // namespace util
