// The two ends that serve the whole of mottler.
#pragma once

#include <string_view>

namespace mottler {

// Fatal end: the message already composed in amessage (with its one leading
// blank) is written with an empty line before and after it, then the common
// end with status 1.
[[noreturn]] void fatal_end();

// The same with the text put into amessage first.
[[noreturn]] void fatal_end(std::string_view message);

// Common end: every file on units 10 to 100 is closed and kept, and the run
// ends with the status. The arrays go with the set-up as the run unwinds.
[[noreturn]] void common_end(int status);

}  // namespace mottler
