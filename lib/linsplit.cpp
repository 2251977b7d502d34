#include <array>
#include <cstddef>
#include <string_view>

#include "chars.h"
#include "defn.h"
#include "numform.h"
#include "numform_plain.h"
#include "textfield.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

// linesplit on any text: the columns of its first `nword` words into `begin`
// and `end`; ifail as linesplit's.
int find_words(std::string_view line, int nword, int* begin, int* end) {
    // Columns beyond the last non-blank one are blanks, which are
    // separators: the words are found from the front, without first looking
    // for the line's end through its trailing blanks.
    const std::size_t size = line.size();
    std::size_t column = 1;
    for (int word = 0; word < nword; ++word) {
        while (column <= size && is_word_separator(line[column - 1])) ++column;
        if (column > size) {
            // A blank line is told apart from one of separators only.
            return word == 0 && last_nonblank(line) == 0 ? -1 : 1;
        }
        begin[word] = static_cast<int>(column);
        while (column <= size && !is_word_separator(line[column - 1])) ++column;
        end[word] = static_cast<int>(column - 1);
    }
    if (nword == 0 && last_nonblank(line) == 0) return -1;
    return 0;
}

}  // namespace

void linesplit(int& ifail, int nword) {
    // A negative count is refused like one above the limit: both are calls
    // that no caller can mean.
    if (nword > static_cast<int>(max_words) || nword < 0) sub_error("LINESPLIT");
    ifail = find_words(line_buffer, nword, word_begin.data(), word_end.data());
}

bool split_plain_numbers(std::string_view line, int nword, std::span<double> values) {
    if (nword < 1 || nword > static_cast<int>(max_words) || values.size() < static_cast<std::size_t>(nword))
        return false;
    line = line.substr(0, line_buffer_length);
    // Each word is read where it stands, in the one pass that finds it: a
    // number never holds a separator, so the word ends where the number does
    // when a separator or the line's end follows it.
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int word = 0; word < nword; ++word) {
        while (p < end && is_word_separator(*p)) ++p;
        if (p == end || !detail::read_plain_number(p, end, 0, values[static_cast<std::size_t>(word)])) return false;
        if (p < end && !is_word_separator(*p)) return false;
    }
    return true;
}

NumberWords read_number_words(std::string_view line, int nword, std::span<double> values) {
    if (split_plain_numbers(line, nword, values)) return {NumberWords::Outcome::read, nword};
    line = line.substr(0, line_buffer_length);
    std::array<int, max_words> begin{}, end{};
    if (nword < 1 || nword > static_cast<int>(max_words) || values.size() < static_cast<std::size_t>(nword) ||
        find_words(line, nword, begin.data(), end.data()) != 0)
        return {NumberWords::Outcome::too_few, 0};
    for (int word = 0; word < nword; ++word) {
        const auto k = static_cast<std::size_t>(word);
        const std::string_view text =
            columns(line, static_cast<std::size_t>(begin[k]), static_cast<std::size_t>(end[k]));
        if (!read_real_field(text, 0, values[k])) return {NumberWords::Outcome::not_a_number, word};
    }
    return {NumberWords::Outcome::read, nword};
}

}  // namespace util
