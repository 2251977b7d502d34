// Words and numbers from text: linesplit on line_buffer, the conversions of
// its words and of whole texts, and case changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace util {

// Finds the first `nword` words of line_buffer (separators: blank, comma,
// tab) into word_begin and word_end. ifail 0: all found; 1: fewer; -1: a blank
// line. More than 100 words asked for: sub_error("LINESPLIT").
void linesplit(int& ifail, int nword);

// Word `iword` (1 to 100) of line_buffer, read in the form Iw or Fw.0.
std::int32_t char2int(int& ifail, int iword);
float char2real(int& ifail, int iword);
double char2double(int& ifail, int iword);

// The whole text (its full length, trailing blanks included) read in the
// form Iw or Fw.0. ifail 0: converted; 1: not a number of that kind.
void a2i(int& ifail, std::string_view text, std::int32_t& value);
void a2r(int& ifail, std::string_view text, float& value);
void a2d(int& ifail, std::string_view text, double& value);

// "lo": A-Z to a-z; "hi": a-z to A-Z, up to the last non-blank character;
// any other keyword: sub_error("CASETRANS").
void casetrans(std::string& text, std::string_view keyword);

}  // namespace util
