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

// The fast path of read_number_words, for lines of plain numbers: when each
// of the first `nword` (at least 1) words of the line's first
// line_buffer_length columns is an ordinary number (an optional sign, digits
// with or without a point, an optional exponent: the forms that char2double
// reads without its slow path), puts the values that char2double
// gives into values[0] to values[nword - 1] and returns true. Otherwise
// false, with `values` in any state.
bool split_plain_numbers(std::string_view line, int nword, std::span<double> values);

// How the first words of a line were read as numbers.
struct NumberWords {
    enum class Outcome { read, too_few, not_a_number } outcome;
    int converted;  // the words read, in order, before the one that is not a number
};

// linesplit(ifail, nword) followed by char2double of words 1 to nword, for a
// line given as its text (of which the first line_buffer_length columns
// count, as line_buffer would hold them): too_few when linesplit would not
// return 0; else the values of the words up to the first that char2double
// cannot convert. It touches no shared state, so that several threads may
// read lines at once. `nword` is 1 to 100.
NumberWords read_number_words(std::string_view line, int nword, std::span<double> values);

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
