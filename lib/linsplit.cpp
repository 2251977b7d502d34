#include <cstddef>
#include <string_view>

#include "defn.h"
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
    const std::size_t last = last_nonblank(line);  // columns from 1; a trailing tab counts
    if (last == 0) {
        ifail = -1;
        return;
    }
    std::size_t column = 1;
    for (int word = 0; word < nword; ++word) {
        while (column <= last && is_separator(line[column - 1])) ++column;
        if (column > last) {
            ifail = 1;
            return;
        }
        word_begin[word] = static_cast<int>(column);
        while (column <= last && !is_separator(line[column - 1])) ++column;
        word_end[word] = static_cast<int>(column - 1);
        if (column > last) {
            // The word runs to the end of the line: nothing follows it.
            if (word + 1 < nword) ifail = 1;
            return;
        }
    }
}

}  // namespace util
