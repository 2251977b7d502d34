/*
 * Shifts the letters A to Z or a to z of a text to the other case in place, the keyword choosing
 * the range and the signed distance.
 */
#include <cstddef>

#include "textfield.h"
#include "words.h"
#include "writmess.h"

namespace util {

void casetrans(std::string& text, std::string_view keyword) {
    char from_first = 0;
    char from_last = 0;
    int shift = 0;
    if (same_text(keyword, "lo")) {
        from_first = 'A';
        from_last = 'Z';
        shift = 'a' - 'A';
    } else if (same_text(keyword, "hi")) {
        from_first = 'a';
        from_last = 'z';
        // This is -32 in ASCII: 'q' (113) becomes 'Q' (81).
        shift = 'A' - 'a';
    } else {
        sub_error("CASETRANS");
    }
    const std::size_t last = last_nonblank(text);
    for (std::size_t k = 0; k < last; ++k) {
        const char c = text[k];
        if (c >= from_first && c <= from_last) text[k] = static_cast<char>(c + shift);
    }
}

}  // namespace util
