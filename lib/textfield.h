// Fixed-length, blank-padded text fields: the only place that cuts, pads,
// trims and left-adjusts them, so that no program does its own arithmetic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// The text cut to `length` characters or padded with blanks to it.
std::string field(std::string_view text, std::size_t length);

// Column (counting from 1) of the last character that is not a blank; 0 for a blank text.
std::size_t last_nonblank(std::string_view text);

// Column (counting from 1) of the first character that is not a blank; 0 for a blank text.
std::size_t first_nonblank(std::string_view text);

// Inline: readers of data files test every record with it, and most
// records are told at their first character.
inline bool is_blank(std::string_view text) {
    for (const char c : text)
        if (c != ' ') return false;
    return true;
}

// Puts the text into the field, cut to the field's length or padded with
// blanks, where only the field's first `filled` characters may be non-blank
// (the field's length when that is not known): a reader that puts short
// records into a long field one after another blanks only what the previous
// one used. `filled` becomes the length of the text taken.
void refill_field(std::string& field, std::string_view text, std::size_t& filled);

// The text without its trailing blanks.
std::string_view trim_right(std::string_view text);

// The text without its leading blanks.
std::string_view trim_left(std::string_view text);

// Leading blanks removed, blanks added at the end: the length stays.
void left_adjust(std::string& text);
std::string left_adjusted(std::string_view text);

// Columns `first` to `last` (counting from 1, both included) of the text.
// Inline: the word conversions take every word of a data file through it.
inline std::string_view columns(std::string_view text, std::size_t first, std::size_t last) {
    if (first < 1 || last < first || first > text.size()) return {};
    return text.substr(first - 1, last - first + 1);
}

// Equality that ignores trailing blanks on both sides (case and leading blanks count).
bool same_text(std::string_view a, std::string_view b);

}  // namespace util
