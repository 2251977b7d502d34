/*
 * Checks the caller's options, then leaves the prompting and opening to open_routine_question. A
 * wrong form or an empty name field ends the run through sub_error, which does not return, before
 * any question is asked.
 */
#include <string>

#include "files.h"
#include "textfield.h"
#include "writmess.h"

namespace util {

void open_output_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                      const OutputFileOptions& options) {
    FormChoice form = FormChoice::formatted;
    if (options.form) {
        // Trailing blanks are ignored but case counts: a padded "unformatted  " matches, while
        // "UNFORMATTED" ends the run.
        if (same_text(*options.form, "unformatted")) {
            form = FormChoice::unformatted;
        } else if (!same_text(*options.form, "formatted")) {
            sub_error("OPEN_OUTPUT_FILE");
        }
    }
    // A name field of no characters could never receive an answer.
    if (file_name.empty()) sub_error("OPEN_OUTPUT_FILE");
    detail::open_routine_question(ifail,
                                  {.prompt = prompt,
                                   .access = Access::write,
                                   .form = form,
                                   .routine = "OPEN_OUTPUT_FILE",
                                   .cannot_open = {" Unable to open file ", " - try again."}},
                                  200, file_name, unit);
}

}  // namespace util
