// The input forms Iw and Fw.d on arbitrary fields; the first byte is d.
// Where the field is an ordinary number, the values read must be the ones
// that the C library's correctly rounded conversions give for it.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without its blanks, when it is an ordinary number: sign, digits
// with at most one point, an optional exponent (E or D, or a sign alone).
// `text` receives it in the C library's notation, the last d digits made
// decimals where there is no point; false for anything else.
bool ordinary_number(std::string_view field, int decimals, std::string& text, bool& integer) {
    std::string compact;
    for (char c : field)
        if (c != ' ') compact += c;
    std::size_t i = 0;
    std::string mantissa;
    if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) mantissa += compact[i++];
    bool point = false, digit = false;
    for (; i < compact.size(); ++i) {
        if (is_digit(compact[i])) {
            digit = true;
        } else if (compact[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        mantissa += compact[i];
    }
    if (!digit) return false;
    long exponent = 0;
    bool has_exponent = false;
    if (i < compact.size()) {
        const char c = compact[i];
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') ++i;
        else if (c != '+' && c != '-') return false;
        bool negative = false;
        if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) negative = compact[i++] == '-';
        const std::size_t first = i;
        for (; i < compact.size(); ++i) {
            if (!is_digit(compact[i]) || i - first > 8) return false;
            exponent = exponent * 10 + (compact[i] - '0');
        }
        if (i == first) return false;
        if (negative) exponent = -exponent;
        has_exponent = true;
    }
    integer = !point && !has_exponent;
    if (!point) exponent -= decimals;
    text = mantissa + "e" + std::to_string(exponent);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int decimals = data[0] % 20;
    const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
    std::int32_t integer = 0;
    float single = 0;
    double real = 0;
    const bool integer_read = util::read_integer_field(field, integer);
    const bool single_read = util::read_real_field(field, decimals, single);
    const bool real_read = util::read_real_field(field, decimals, real);

    std::string text;
    bool plain_integer = false;
    if (field.find('\0') != std::string_view::npos || !ordinary_number(field, decimals, text, plain_integer)) return 0;
    errno = 0;
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::isfinite(expected) && (!real_read || real != expected)) std::abort();
    const float expected_single = std::strtof(text.c_str(), nullptr);
    if (std::isfinite(expected_single) && (!single_read || single != expected_single)) std::abort();
    if (plain_integer) {
        std::string digits;
        for (char c : field)
            if (c != ' ') digits += c;
        errno = 0;
        const long long whole = std::strtoll(digits.c_str(), nullptr, 10);
        const bool fits = errno == 0 && whole >= INT32_MIN && whole <= INT32_MAX;
        if (fits != integer_read || (fits && integer != whole)) std::abort();
    }
    return 0;
}
