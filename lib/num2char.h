// Numbers to number text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace util {

// The integer as left-adjusted decimal text in a field of `length` characters;
// w "#" characters when it needs more than w = min(length, 30, width_limit).
std::string i2a(std::int32_t value, std::size_t length, std::optional<int> width_limit = {});

// The integer as number text: its decimal digits, a minus sign before them
// when negative, no blank; the text i2a writes into a field wide enough for
// any value, trailing blanks removed.
std::string number_text(std::int64_t value);

// The older form: the integer left-adjusted over the whole text of `length`
// characters (at most 999); asterisks over the whole text when it does not fit.
std::string int_to_text(std::size_t length, std::int32_t value);

// A real with the most significant digits that fit; w "#" characters when it
// cannot be shown. An infinity, a NaN or a width limit below 1 stops the run
// through sub_error ("D2A", "R2A").
std::string d2a(double value, std::size_t length, std::optional<int> width_limit = {});
std::string r2a(float value, std::size_t length, std::optional<int> width_limit = {});

// The working routine of d2a and r2a. `text` must hold at least 29
// characters; it is filled with blanks and receives the number from column 1.
// precision_flag 0: single precision, otherwise double. no_point 1 allows
// forms without a decimal point. value_written is set only when ifail is 0.
// An infinity, a NaN, a width limit below 1 or a shorter text stops the run
// through sub_error ("WRTSIG").
void wrtsig(int& ifail, double value, std::string& text, int width_limit, int precision_flag,
            double& value_written, int no_point);

}  // namespace util
