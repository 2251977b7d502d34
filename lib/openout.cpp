#include <string>

#include "defn.h"
#include "files.h"
#include "textfield.h"
#include "units.h"
#include "writmess.h"

namespace util {

void open_output_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                      const OutputFileOptions& options) {
    Form form = Form::formatted;
    if (options.form) {
        if (same_text(*options.form, "unformatted")) {
            form = Form::unformatted;
        } else if (!same_text(*options.form, "formatted")) {
            sub_error("OPEN_OUTPUT_FILE");
        }
    }
    // A name field of no characters could never receive an answer.
    if (file_name.empty()) sub_error("OPEN_OUTPUT_FILE");
    message_count = 0;
    ifail = 0;
    for (;;) {
        if (!detail::ask_file_name(prompt, file_name, 200)) return;
        unit = nextunit();
        const std::string name(trim_right(file_name));
        // Opening for writing creates the file or replaces an existing one.
        if (open_unit(unit, name, Access::write, form)) return;
        if (message_count > 5) {
            ifail = 1;
            return;
        }
        set_amessage(" Unable to open file " + name + " - try again.");
        write_message({.increment = 1});
    }
}

}  // namespace util
