#include <algorithm>
#include <string>

#include "defn.h"
#include "files.h"
#include "textfield.h"
#include "writmess.h"

namespace util {

void open_output_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                      const OutputFileOptions& options) {
    FormChoice form = FormChoice::formatted;
    if (options.form) {
        if (same_text(*options.form, "unformatted")) {
            form = FormChoice::unformatted;
        } else if (!same_text(*options.form, "formatted")) {
            sub_error("OPEN_OUTPUT_FILE");
        }
    }
    // A name field of no characters could never receive an answer.
    if (file_name.empty()) sub_error("OPEN_OUTPUT_FILE");
    ifail = 0;
    std::string name;
    const FileAnswer answer = ask_file({.prompt = prompt,
                                        .access = Access::write,
                                        .form = form,
                                        .routine = "OPEN_OUTPUT_FILE",
                                        .answer_length = file_name.size(),
                                        .name_length = std::min<std::size_t>(200, file_name.size()),
                                        .already_open_test = true,
                                        .counted = true,
                                        .retry_end = "  - try again.",
                                        .cannot_open = {" Unable to open file ", " - try again."}},
                                       name, unit);
    if (answer == FileAnswer::gave_up) ifail = 1;
    if (answer == FileAnswer::escape) escape_flag = 1;
    file_name = field(name, file_name.size());
}

}  // namespace util
