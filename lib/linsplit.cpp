#include <cstddef>
#include <string_view>

#include "defn.h"
#include "numform_plain.h"
#include "textfield.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

constexpr bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

}  // namespace

void linesplit(int& ifail, int nword) {
    ifail = 0;
    // A negative count is refused like one above the limit: both are calls
    // that no caller can mean.
    if (nword > static_cast<int>(max_words) || nword < 0) sub_error("LINESPLIT");
    const std::string_view line = line_buffer;
    // Columns beyond the last non-blank one are blanks, which are
    // separators: the words are found from the front, without first looking
    // for the line's end through its trailing blanks.
    const std::size_t size = line.size();
    std::size_t column = 1;
    for (int word = 0; word < nword; ++word) {
        while (column <= size && is_separator(line[column - 1])) ++column;
        if (column > size) {
            // A blank line is told apart from one of separators only.
            ifail = word == 0 && last_nonblank(line) == 0 ? -1 : 1;
            return;
        }
        word_begin[word] = static_cast<int>(column);
        while (column <= size && !is_separator(line[column - 1])) ++column;
        word_end[word] = static_cast<int>(column - 1);
    }
    if (nword == 0 && last_nonblank(line) == 0) ifail = -1;
}

namespace {

// `Bounds`: the words' columns are set in word_begin and word_end.
template <bool Blank_ends, bool Bounds>
bool split_plain(std::string_view line, int nword, std::span<double> values) {
    // Each word is read where it stands, in the one pass that finds it: a
    // number never holds a separator, so the word ends where the number does
    // when a separator or the line's end follows it.
    const char* const text = line.data();
    const char* const end = text + line.size();
    const char* p = text;
    for (int word = 0; word < nword; ++word) {
        while (p < end && is_separator(*p)) ++p;
        const char* const first = p;
        if (p == end || !detail::read_plain_number<Blank_ends>(p, end, 0, values[static_cast<std::size_t>(word)]))
            return false;
        if (p < end && !is_separator(*p)) return false;
        if constexpr (Bounds) {
            word_begin[word] = static_cast<int>(first - text) + 1;
            word_end[word] = static_cast<int>(p - text);
        }
    }
    return true;
}

bool words_wanted(int nword, std::span<double> values) {
    return nword >= 1 && nword <= static_cast<int>(max_words) && values.size() >= static_cast<std::size_t>(nword);
}

}  // namespace

bool split_plain_numbers(int nword, std::span<double> values) {
    if (!words_wanted(nword, values)) return false;
    // A line shorter than line_buffer ends in blanks: the numbers are then
    // read without watching for the end.
    if (!line_buffer.empty() && line_buffer.back() == ' ') return split_plain<true, true>(line_buffer, nword, values);
    return split_plain<false, true>(line_buffer, nword, values);
}

bool split_plain_numbers(std::string_view line, int nword, std::span<double> values) {
    if (!words_wanted(nword, values)) return false;
    return split_plain<false, false>(line.substr(0, line_buffer_length), nword, values);
}

}  // namespace util
