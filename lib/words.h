// Words and numbers from text: linesplit on line_buffer, the conversions of
// its words and of whole texts, and case changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace util {

// Finds the first `nword` words of line_buffer (separators: blank, comma,
// tab) into word_begin and word_end. ifail 0: all found; 1: fewer; -1: a blank
// line. More than 100 words asked for: sub_error("LINESPLIT").
void linesplit(int& ifail, int nword);

// A quicker road for linesplit(ifail, nword) followed by char2double of
// words 1 to nword, for readers of large data files: when each of the first
// `nword` (at least 1) words of line_buffer is an ordinary number (an optional sign,
// digits with or without a point, an optional exponent: the forms that
// char2double reads without its slower general road), sets word_begin and
// word_end as linesplit does, puts the values that char2double gives into
// values[0] to values[nword - 1] and returns true. Otherwise false, with
// word_begin, word_end and `values` in any state: the caller then takes the
// whole way, which also finds the fault to report.
bool split_plain_numbers(int nword, std::span<double> values);

// The same for a line given as its text, of which the columns that
// line_buffer would hold (the first line_buffer_length) count, with no word
// bounds set: it touches no shared state, so that several threads may read
// lines at once.
bool split_plain_numbers(std::string_view line, int nword, std::span<double> values);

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
