// Console answers and the escape answer.
#pragma once

#include <cstdint>
#include <string_view>

namespace util {

// The escape test of most questions: the answer, left-adjusted, is
// the escape answer when its first two characters occur as a contiguous pair
// of escape_chars ("E ", "e ", "~e"). A blank answer is never the escape answer.
bool is_escape_answer(std::string_view answer);

// The narrower test of a few of mottler's questions: the answer as typed (not
// left-adjusted) begins with "E " or "e "; the letter alone counts too in a
// blank-filled field.
bool is_letter_escape(std::string_view answer);

// Keyboard reads of one console line (cut to 50 characters): -1 blank answer;
// 0 a number read, or the escape answer (escape_flag set, value unchanged);
// 1 not a number of the wanted kind, a real answer that reads as infinite or
// NaN ('inf', 'nan', '1e400') among them. The end of the console input ends
// the run (status 2).
int int_key_read(std::int32_t& value);
int real_key_read(float& value);
int double_key_read(double& value);

// How a console question of one number was answered.
enum class KeyAnswer { number, escape };

// A question of one number: the prompt, then keyboard reads, again and again
// until the answer is a number (the value set) or the escape answer
// (escape_flag set, for the main program to set back to 0; the value
// unchanged). A blank answer asks again; so does one that is not a number,
// after the line `not_a_number` where one is given.
KeyAnswer ask_int_key(std::string_view prompt, std::int32_t& value, std::string_view not_a_number = {});
KeyAnswer ask_double_key(std::string_view prompt, double& value, std::string_view not_a_number = {});

}  // namespace util
