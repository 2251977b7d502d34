#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "defn.h"
#include "numform.h"
#include "runtimeformat.h"
#include "numform_plain.h"
#include "textfield.h"
#include "words.h"
#include "writmess.h"

namespace util {

namespace {

// The run-time format that reads a field of `width` characters: "(i   7)"
// for an integer, "(f   7.0)" for a real, the width right-justified in four
// columns, the text blank-filled to ten characters. A width too large for
// its columns is written in full ("(i10000)"), so that a text of any length
// is still read whole.
const Format& field_format(bool integer, int width) {
    static const Format width_form("(I4)", Overflow::widen);
    const std::string width_text = format_text(width_form, {width});
    std::string text = std::string(integer ? "(i" : "(f") + width_text + (integer ? ")" : ".0)");
    constexpr std::size_t field_length = 10;
    if (text.size() < field_length) text = field(text, field_length);
    return run_time_format(text);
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
    if (read_internal(text, field_format(integer, width), value) != ReadOutcome::done) ifail = 1;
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
