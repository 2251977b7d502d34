#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "defn.h"
#include "numform.h"
#include "numform_plain.h"
#include "textfield.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

// The run-time format that reads a field of `width` characters: "(i  7)"
// for an integer, "(f  7.0)" for a real, the width right-justified in
// `digits` columns, the text blank-filled to its field's length. A width too
// large for its columns is written in full ("(i1000)"), so that a word or
// text of any length is still read whole.
const Format& run_time_format(bool integer, int digits, int width) {
    // One compiled format per kind and width, found by index: every word of
    // a point file is converted through this.
    static std::array<std::vector<std::unique_ptr<Format>>, 4> cache;
    auto& formats = cache[(integer ? 2 : 0) + (digits == 3 ? 0 : 1)];
    const auto slot = static_cast<std::size_t>(width);
    if (slot >= formats.size()) formats.resize(slot + 1);
    if (formats[slot]) return *formats[slot];

    static const Format width3("(I3)", Overflow::widen);
    static const Format width4("(I4)", Overflow::widen);
    const std::string width_text = format_text(digits == 3 ? width3 : width4, {width});
    std::string text = std::string(integer ? "(i" : "(f") + width_text + (integer ? ")" : ".0)");
    const std::size_t field_length = integer && digits == 3 ? 8 : 10;
    if (text.size() < field_length) text = field(text, field_length);
    formats[slot] = std::make_unique<Format>(text);
    return *formats[slot];
}

template <typename T>
T convert_word(int& ifail, int iword, bool integer, std::string_view routine) {
    // Word numbers below 1 are refused like those above 100; so are bounds
    // outside line_buffer, which linesplit cannot have produced either.
    if (iword < 1 || iword > static_cast<int>(max_words)) sub_error(routine);
    const int first = word_begin[iword - 1];
    const int last = word_end[iword - 1];
    if (last < first || first < 1 || static_cast<std::size_t>(last) > line_buffer.size()) {
        sub_error(routine);
    }
    T value{};
    const std::string_view word = columns(line_buffer, static_cast<std::size_t>(first),
                                          static_cast<std::size_t>(last));
    // The run-time format Iw or Fw.0 of the word's own width takes exactly
    // the word as its field, with no implied decimals: the field is read in
    // that form directly, every word of a point file being converted here.
    bool read = false;
    if constexpr (std::is_same_v<T, std::int32_t>) {
        read = integer && read_integer_field(word, value);
    } else if constexpr (std::is_same_v<T, double>) {
        read = !integer && (detail::read_plain_double(word, 0, value) || read_real_field(word, 0, value));
    } else {
        read = !integer && read_real_field(word, 0, value);
    }
    ifail = read ? 0 : 1;
    return value;
}

template <typename T>
void convert_text(int& ifail, std::string_view text, bool integer, T& value) {
    ifail = 0;
    // An empty text reads like a blank one.
    const int width = text.empty() ? 1 : static_cast<int>(text.size());
    if (read_internal(text, run_time_format(integer, 4, width), value) != ReadOutcome::done) ifail = 1;
}

}  // namespace

std::int32_t char2int(int& ifail, int iword) {
    return convert_word<std::int32_t>(ifail, iword, true, "CHAR2INT");
}

float char2real(int& ifail, int iword) { return convert_word<float>(ifail, iword, false, "CHAR2REAL"); }

double char2double(int& ifail, int iword) {
    return convert_word<double>(ifail, iword, false, "CHAR2DOUBLE");
}

void a2i(int& ifail, std::string_view text, std::int32_t& value) { convert_text(ifail, text, true, value); }

void a2r(int& ifail, std::string_view text, float& value) { convert_text(ifail, text, false, value); }

void a2d(int& ifail, std::string_view text, double& value) { convert_text(ifail, text, false, value); }

}  // namespace util
