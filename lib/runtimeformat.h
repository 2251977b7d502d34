// Formats whose text is made while the program runs ("(i  12)", "(F10.3)"),
// each compiled once, the first time its text is asked for.
#pragma once

#include <string_view>

#include "numform.h"

namespace util {

// The compiled format of the text, valid for the rest of the run. Any
// thread may ask.
const Format& run_time_format(std::string_view text);

}  // namespace util
