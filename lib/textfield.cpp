/*
 * Trimming and comparing rest on the two column searches, and left adjustment on trimming and
 * padding. Only the space counts as a blank; a tab is text. Trimmed views point into the caller's
 * characters and last no longer than they do.
 */
#include "textfield.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace util {

std::string field(std::string_view text, std::size_t length) {
    std::string result(text.substr(0, length));
    result.resize(length, ' ');
    return result;
}

std::size_t last_nonblank(std::string_view text) {
    // Fields are mostly trailing blanks (a 1000-character line holding a few
    // numbers): pass over them eight at a time.
    std::size_t end = text.size();
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    while (end >= 8) {
        std::uint64_t word;
        // Copying allows any alignment, and eight equal bytes make byte order irrelevant. For "12"
        // and 18 blanks, end goes 20, 12, 4, and the single steps below reach 2.
        std::memcpy(&word, text.data() + end - 8, 8);
        if (word != blanks) break;
        end -= 8;
    }
    while (end > 0 && text[end - 1] == ' ') --end;
    return end;
}

std::size_t first_nonblank(std::string_view text) {
    const std::size_t position = text.find_first_not_of(' ');
    return position == std::string_view::npos ? 0 : position + 1;
}

void refill_field(std::string& field, std::string_view text, std::size_t& filled) {
    const std::size_t taken = std::min(text.size(), field.size());
    const std::size_t dirty = std::min(filled, field.size());
    // A move, not a copy: the text may be a part of the field itself.
    std::char_traits<char>::move(field.data(), text.data(), taken);
    // With 6 characters filled and "abc" coming in, only positions 3 to 5 are blanked. A `filled`
    // that is too small would leave old characters behind.
    if (dirty > taken) std::fill(field.begin() + static_cast<std::ptrdiff_t>(taken),
                                 field.begin() + static_cast<std::ptrdiff_t>(dirty), ' ');
    filled = taken;
}

std::string_view trim_right(std::string_view text) { return text.substr(0, last_nonblank(text)); }

std::string_view trim_left(std::string_view text) {
    const std::size_t first = first_nonblank(text);
    return first == 0 ? std::string_view() : text.substr(first - 1);
}

// The result is a new string, complete before the assignment overwrites the text it was read from.
void left_adjust(std::string& text) { text = left_adjusted(text); }

std::string left_adjusted(std::string_view text) { return field(trim_left(text), text.size()); }

bool same_text(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

}  // namespace util
