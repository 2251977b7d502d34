/*
 * Both fatal forms write their message before common_end closes the files, and common_end then
 * ends the run with the given status.
 */
#include "ends.h"

#include "defn.h"
#include "runend.h"
#include "units.h"
#include "writmess.h"

namespace mottler {

void fatal_end() {
    util::write_message({.leadspace = "yes", .endspace = "yes"});
    common_end(util::status_reported);
}

void fatal_end(std::string_view message) {
    util::set_amessage(message);
    fatal_end();
}

void common_end(int status) {
    util::close_files();
    util::end_run(status);
}

}  // namespace mottler
