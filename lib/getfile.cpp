#include <algorithm>
#include <cstddef>
#include <string>

#include "chars.h"
#include "files.h"
#include "textfield.h"

namespace util {

void getfile(int& ifail, std::string_view text, std::string& name, int ibeg, int& iend) {
    ifail = 0;
    // Columns outside the text hold nothing to search.
    const int first = std::max(ibeg, 1);
    const int last = std::min(iend, static_cast<int>(text.size()));
    auto at = [&](int column) { return text[static_cast<std::size_t>(column - 1)]; };

    int start = first;
    while (start <= last && is_word_separator(at(start))) ++start;
    if (start > last) {
        ifail = 1;
        return;
    }
    const auto span = [&](int from, int to) {
        return columns(text, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    };

    if (!is_quote_char(at(start))) {
        int stop = start;
        while (stop < last && !is_word_separator(at(stop + 1))) ++stop;
        name = field(span(start, stop), name.size());
        if (is_quote_char(at(stop))) {
            ifail = 1;
            return;
        }
        iend = stop;
        return;
    }

    const char quote = at(start);
    int closing = start + 1;
    while (closing <= last && at(closing) != quote) ++closing;
    if (closing > last) {
        ifail = 1;
        return;
    }
    iend = closing;
    if (closing == start + 1) {
        ifail = 1;
        return;
    }
    name = left_adjusted(field(span(start + 1, closing - 1), name.size()));
}

std::string indexed_file_name(std::string_view base, std::int32_t index) {
    return std::string(trim_right(base)) + "." + std::to_string(index);
}

}  // namespace util
