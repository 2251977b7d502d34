// The input forms Iw and Fw.d. The free-format reader calls these for every
// value of large files, so they make one pass over the field and allocate
// nothing for fields of ordinary length.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "numform.h"
#include "chars.h"
#include "numform_plain.h"

namespace util {

namespace {


char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The field's characters from `pos` on, blanks passed over, compared with a
// lower-case word; true when they are exactly that word.
bool rest_is_word(std::string_view field, std::size_t pos, std::string_view word) {
    std::size_t k = 0;
    for (; pos < field.size(); ++pos) {
        const char c = field[pos];
        if (c == ' ') continue;
        if (k == word.size() || lower(c) != word[k]) return false;
        ++k;
    }
    return k == word.size();
}

// A buffer for the digits handed to from_chars: on the stack for fields of
// ordinary length, on the heap for longer ones.
class DigitBuffer {
public:
    explicit DigitBuffer(std::size_t size) {
        if (size > local_.size()) {
            heap_.resize(size);
            data_ = heap_.data();
        }
    }
    char* data() { return data_; }

private:
    std::array<char, 160> local_;
    std::string heap_;
    char* data_ = local_.data();
};

constexpr const double* powers = detail::exact_powers_of_ten;

// Kept out of line, so that the fast path does not pay for its frame.
template <typename T>
[[gnu::noinline]] bool read_real(std::string_view field, int decimals, T& value) {
    value = 0;
    std::size_t i = 0;
    const std::size_t n = field.size();
    auto skip = [&] {
        while (i < n && field[i] == ' ') ++i;
    };
    skip();
    if (i == n) return true;  // a blank field reads as 0

    bool negative = false;
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
        skip();
    }
    if (i < n && !is_decimal_digit(field[i]) && field[i] != '.') {
        T special;
        if (rest_is_word(field, i, "inf") || rest_is_word(field, i, "infinity"))
            special = std::numeric_limits<T>::infinity();
        else if (rest_is_word(field, i, "nan"))
            special = std::numeric_limits<T>::quiet_NaN();
        else
            return false;
        value = negative ? -special : special;
        return true;
    }

    // Significant digits (leading zeros dropped), then 'e' and the exponent.
    DigitBuffer buffer(n + 24);
    char* const digits = buffer.data();
    std::size_t count = 0;
    std::uint64_t mantissa = 0;  // the digits kept, while they are few
    bool any_digit = false;
    bool point = false;
    std::int64_t shift = 0;  // decimal places of the digits kept
    for (; i < n; ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (is_decimal_digit(c)) {
            any_digit = true;
            if (point) ++shift;
            if (count == 0 && c == '0') continue;
            if (count < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            digits[count++] = c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return false;

    std::int64_t exponent = 0;
    if (i < n) {
        const char c = field[i];
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
            ++i;
            skip();
        } else if (c != '+' && c != '-') {
            return false;
        }
        bool exponent_negative = false;
        if (i < n && (field[i] == '+' || field[i] == '-')) {
            exponent_negative = field[i] == '-';
            ++i;
        }
        bool exponent_digit = false;
        for (; i < n; ++i) {
            const char e = field[i];
            if (e == ' ') continue;
            if (!is_decimal_digit(e)) return false;
            exponent_digit = true;
            // Saturate: beyond this every value is infinite or zero anyway.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (e - '0');
        }
        if (!exponent_digit) return false;
        if (exponent_negative) exponent = -exponent;
    }

    if (count == 0) {
        value = negative ? -T(0) : T(0);
        return true;
    }
    if (!point) shift = decimals;
    std::int64_t scale = exponent - shift;
    if constexpr (std::is_same_v<T, double>) {
        // Up to 15 digits are an exact double, and so are the powers of ten
        // up to 10^22: one multiplication or division, rounded to nearest,
        // gives the nearest value of the decimal number.
        if (count <= 15 && scale >= -22 && scale <= 22) {
            const double m = static_cast<double>(mantissa);
            const double result = scale < 0 ? m / powers[-scale] : m * powers[scale];
            value = negative ? -result : result;
            return true;
        }
    }
    // Far beyond the range of any value: keep the text short.
    if (scale > 100'000) scale = 100'000;
    if (scale < -100'000) scale = -100'000;
    std::size_t len = count;
    digits[len++] = 'e';
    const auto r = std::to_chars(digits + len, digits + len + 12, scale);
    len = static_cast<std::size_t>(r.ptr - digits);

    T result;
    const auto parsed = std::from_chars(digits, digits + len, result, std::chars_format::scientific);
    if (parsed.ec == std::errc::result_out_of_range) {
        // The decimal value is 0.ddd times 10^(count + scale): beyond the
        // largest value it rounds to infinity, below the smallest to zero.
        result = static_cast<std::int64_t>(count) + scale > 0 ? std::numeric_limits<T>::infinity()
                                                               : T(0);
    } else if (parsed.ec != std::errc() || parsed.ptr != digits + len) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

}  // namespace

bool read_integer_field(std::string_view field, std::int32_t& value) {
    value = 0;
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && field[i] == ' ') ++i;
    if (i == n) return true;  // a blank field reads as 0
    bool negative = false;
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
    }
    // The magnitude may reach 2^31 for a negative value only.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    bool any_digit = false;
    for (; i < n; ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (!is_decimal_digit(c)) return false;
        any_digit = true;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return false;
    }
    if (!any_digit) return false;
    if (!negative && magnitude == limit) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool read_real_field(std::string_view field, int decimals, double& value) {
    return detail::read_plain_double(field, decimals, value) || read_real(field, decimals, value);
}

bool read_real_field(std::string_view field, int decimals, float& value) {
    return read_real(field, decimals, value);
}

}  // namespace util
