#include <string>

#include "files.h"
#include "textfield.h"
#include "writmess.h"

namespace util {

namespace {

// The form the options ask for; a misuse is reported once the form is needed.
FormChoice form_choice(const InputFileOptions& options) {
    if (options.askform) return same_text(*options.askform, "yes") ? FormChoice::ask : FormChoice::formatted;
    if (!options.form || same_text(*options.form, "formatted")) return FormChoice::formatted;
    if (same_text(*options.form, "unformatted")) return FormChoice::unformatted;
    return FormChoice::misuse;
}

}  // namespace

void open_input_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                     const InputFileOptions& options) {
    // A name field of no characters could never receive an answer.
    if (file_name.empty()) sub_error("OPEN_INPUT_FILE");
    detail::open_routine_question(ifail,
                                  {.prompt = prompt,
                                   .access = Access::read,
                                   .form = form_choice(options),
                                   .formreply = options.formreply,
                                   .routine = "OPEN_INPUT_FILE",
                                   .form_test = true,
                                   .cannot_open = {" Cannot open file ", "  - try again."}},
                                  120, file_name, unit);
}

}  // namespace util
