// The fast path of the input form Fw.d for double-precision values, for the
// library's own readers: inline, since the readers of large data files call
// it for every value. Not part of the interface that programs use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chars.h"

namespace util::detail {

// The powers of ten that are exact doubles.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// `Blank_ends`: the characters are known to end in a blank, which stops
// every loop below before the end, so that the end need not be watched.

// The digits from `p` on appended to `value`; returns the first character
// past them.
template <bool Blank_ends>
inline const char* add_digits(const char* p, const char* end, std::uint64_t& value) {
    for (; Blank_ends || p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    return p;
}

// An ordinary number at the front of the characters from `p` to `end`: an
// optional sign, up to 19 digits with or without a point whose value as an
// integer is at most 2^53, an optional exponent (E or D with an optional
// sign, or a sign alone, then digits), no blanks, and a value that a power
// of ten up to 22 reaches. Such a number is an exact double times or divided
// by an exact power of ten, and one rounded operation gives its nearest
// double. On success `p` is moved past the number (to the first character
// that cannot continue it); false, and nothing changed, for anything else.
template <bool Blank_ends = false>
[[gnu::always_inline]] inline bool read_plain_number(const char*& p, const char* end, int decimals, double& value) {
    const auto inside = [end](const char* at) { return Blank_ends || at < end; };
    const char* q = p;
    if (!inside(q)) return false;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    // The digits before and after the point make one integer; leading zeros
    // add nothing to it.
    std::uint64_t mantissa = 0;
    const char* const first = q;
    q = add_digits<Blank_ends>(q, end, mantissa);
    std::ptrdiff_t digits = q - first;
    std::ptrdiff_t shift = decimals;
    if (inside(q) && *q == '.') {
        const char* const fraction = ++q;
        q = add_digits<Blank_ends>(q, end, mantissa);
        shift = q - fraction;
        digits += shift;
    }
    // Up to 19 digits cannot overflow; up to 2^53 the integer is exact.
    if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return false;
    std::ptrdiff_t exponent = 0;
    if (inside(q)) {
        const char c = *q;
        const bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
        if (letter || c == '+' || c == '-') {
            if (letter) ++q;
            bool exponent_negative = false;
            if (inside(q) && (*q == '+' || *q == '-')) exponent_negative = *q++ == '-';
            if (!inside(q) || !is_decimal_digit(*q)) return false;
            for (; inside(q) && is_decimal_digit(*q); ++q) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            if (exponent_negative) exponent = -exponent;
        }
    }
    const std::ptrdiff_t scale = exponent - shift;
    if (scale < -22 || scale > 22) return false;
    const double m = static_cast<double>(mantissa);
    const double result = scale < 0 ? m / exact_powers_of_ten[-scale] : m * exact_powers_of_ten[scale];
    value = negative ? -result : result;
    p = q;
    return true;
}

// The whole field as such an ordinary number; false for anything else, which
// read_real_field reads on its slow path instead.
inline bool read_plain_double(std::string_view field, int decimals, double& value) {
    const char* p = field.data();
    const char* const end = p + field.size();
    double read = 0;
    if (!read_plain_number(p, end, decimals, read) || p != end) return false;
    value = read;
    return true;
}

}  // namespace util::detail
