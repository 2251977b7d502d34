// The number-forms engine: a format text is compiled once into a flat list of
// items, which the writer then works through for each write without looking
// at the text again.
#include "numform.h"
#include "chars.h"
#include "numform_plain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace util {

struct Format::Compiled {
    enum class Op : std::uint8_t {
        integer,    // Iw
        fixed,      // Fw.d
        exponent,   // Ew.d, Ew.dEe (e > 0)
        general,    // Gw.d
        general0,   // G0.d
        text,       // A
        literal,    // characters [w, w + d) of `literals`
        blanks,     // wX
        slash,
        scale,      // kP, k in w
        group_begin,
        group_end,  // w: index of the matching group_begin
    };
    struct Item {
        Op op;
        std::int32_t repeat = 1;
        std::int32_t w = 0;
        std::int32_t d = 0;
        std::int32_t e = 0;
    };
    std::vector<Item> items;
    std::string literals;
    // Where format control goes back to when the final parenthesis is reached
    // with values left: the group that closes last before it, or the start.
    std::size_t revert = 0;
    bool revert_has_data = false;
    int depth = 0;  // deepest group nesting
    // A format of scale factors and then one real descriptor taken once, such
    // as (1PG16.9): the index of that descriptor, which then takes each value
    // in a record of its own; none otherwise.
    std::size_t lone_real = static_cast<std::size_t>(-1);
    int lone_scale = 0;  // the scale factor in effect for it
    Overflow overflow = Overflow::asterisks;
};

namespace {

using Compiled = Format::Compiled;
using Op = Compiled::Op;

// Deep enough for any format of the suite; the writer keeps its group stack
// in a fixed array so that a write never allocates for it.
constexpr int max_depth = 16;
// Field widths, digit counts and scale factors beyond this are no format anyone means.
constexpr std::int32_t max_number = 100'000'000;
// A repeat count may reach the largest count of values a write can be meant
// for: a format stops where its values end, whatever the count.
constexpr std::int32_t max_repeat = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void bad_format(std::string_view text, std::string_view why) {
    throw std::logic_error("invalid format \"" + std::string(text) + "\": " + std::string(why));
}


char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class Parser {
public:
    Parser(std::string_view text, Compiled& out) : text_(text), out_(out) {}

    void parse() {
        if (peek() != '(') fail("it must begin with a left parenthesis");
        ++pos_;
        parse_list(0);
        if (peek() != '\0') fail("characters follow the final right parenthesis");
        // The group that closes last before the final parenthesis is the
        // last top-level group; its begin is found from its end.
        for (std::size_t k = out_.items.size(); k-- > 0;) {
            if (out_.items[k].op == Op::group_end) {
                out_.revert = static_cast<std::size_t>(out_.items[k].w);
                break;
            }
        }
        const std::size_t last = out_.items.size() - (out_.items.empty() ? 0 : 1);
        bool scales_before = true;
        for (std::size_t k = 0; k < last; ++k) scales_before = scales_before && out_.items[k].op == Op::scale;
        if (!out_.items.empty() && scales_before && out_.items[last].repeat == 1) {
            switch (out_.items[last].op) {
                case Op::fixed: case Op::exponent: case Op::general: case Op::general0:
                    out_.lone_real = last;
                    for (std::size_t k = 0; k < last; ++k) out_.lone_scale = out_.items[k].w;
                    break;
                default:
                    break;
            }
        }
        for (std::size_t k = out_.revert; k < out_.items.size(); ++k) {
            switch (out_.items[k].op) {
                case Op::integer: case Op::fixed: case Op::exponent: case Op::general:
                case Op::general0: case Op::text:
                    out_.revert_has_data = true;
                    break;
                default:
                    break;
            }
        }
    }

private:
    [[noreturn]] void fail(std::string_view why) { bad_format(text_, why); }

    // The next character that is not a blank, '\0' at the end; not consumed.
    char peek() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return pos_ < text_.size() ? upper(text_[pos_]) : '\0';
    }

    // An unsigned number up to `limit`; blanks between its digits are ignored.
    std::int32_t number(std::int32_t limit = max_number) {
        if (!is_decimal_digit(peek())) fail("a number is missing");
        std::int64_t n = 0;
        while (is_decimal_digit(peek())) {
            n = n * 10 + (text_[pos_++] - '0');
            if (n > limit) fail("a number is too large");
        }
        return static_cast<std::int32_t>(n);
    }

    void add(Op op, std::int32_t repeat = 1, std::int32_t w = 0, std::int32_t d = 0,
             std::int32_t e = 0) {
        out_.items.push_back({op, repeat, w, d, e});
    }

    // Items up to the right parenthesis that closes the list at `level`.
    void parse_list(int level) {
        if (peek() == ')') {
            ++pos_;
            return;
        }
        for (;;) {
            const Op kind = parse_item(level);
            const char c = peek();
            if (c == ')') {
                ++pos_;
                return;
            }
            if (c == ',') {
                ++pos_;
                if (peek() == ')' || peek() == ',') fail("an item is missing between commas");
                continue;
            }
            if (c == '\0') fail("a right parenthesis is missing");
            // A comma may be left out next to a slash or a literal, and after kP.
            const bool loose = kind == Op::slash || kind == Op::literal || kind == Op::scale ||
                               c == '/' || c == '\'';
            if (!loose) fail("a comma is missing between items");
        }
    }

    Op parse_item(int level) {
        char c = peek();
        if (c == '\'') {
            parse_literal();
            return Op::literal;
        }
        if (c == '/') {
            ++pos_;
            add(Op::slash);
            return Op::slash;
        }
        std::int32_t count = 1;
        bool counted = false;
        if (c == '+' || c == '-' || is_decimal_digit(c)) {
            bool negative = false;
            const bool sign = c == '+' || c == '-';
            if (sign) {
                negative = c == '-';
                ++pos_;
            }
            // A repeat count, or the k of kP or the w of wX.
            count = number(max_repeat);
            counted = true;
            c = peek();
            if ((c == 'P' || c == 'X') && count > max_number) fail("a number is too large");
            if (c == 'P') {
                ++pos_;
                add(Op::scale, 1, negative ? -count : count);
                return Op::scale;
            }
            if (sign) fail("a sign stands before something other than P");
            if (c == 'X') {
                ++pos_;
                if (count < 1) fail("wX needs w of at least 1");
                add(Op::blanks, 1, count);
                return Op::blanks;
            }
            if (count < 1) fail("a repeat count must be at least 1");
        }
        if (c == '(') {
            ++pos_;
            if (level + 1 > max_depth) fail("groups are nested too deeply");
            out_.depth = std::max(out_.depth, level + 1);
            const std::size_t begin = out_.items.size();
            add(Op::group_begin, count);
            parse_list(level + 1);
            add(Op::group_end, 1, static_cast<std::int32_t>(begin));
            return Op::group_begin;
        }
        ++pos_;
        switch (c) {
            case 'I': {
                const std::int32_t w = number();
                if (w < 1) fail("Iw needs w of at least 1");
                add(Op::integer, count, w);
                return Op::integer;
            }
            case 'F': {
                const std::int32_t w = number();
                if (w < 1) fail("Fw.d needs w of at least 1");
                expect_point();
                add(Op::fixed, count, w, number());
                return Op::fixed;
            }
            case 'E': {
                const std::int32_t w = number();
                if (w < 1) fail("Ew.d needs w of at least 1");
                expect_point();
                const std::int32_t d = number();
                std::int32_t e = 0;
                if (peek() == 'E') {
                    ++pos_;
                    e = number();
                    if (e < 1) fail("Ew.dEe needs e of at least 1");
                }
                add(Op::exponent, count, w, d, e);
                return Op::exponent;
            }
            case 'G': {
                const std::int32_t w = number();
                expect_point();
                const std::int32_t d = number();
                if (d < 1) fail("Gw.d needs d of at least 1");
                add(w == 0 ? Op::general0 : Op::general, count, w, d);
                return Op::general;
            }
            case 'A':
                add(Op::text, count);
                return Op::text;
            default:
                break;
        }
        if (c == '\0') fail("a right parenthesis is missing");
        if (counted) fail("a repeat count stands before something that cannot be repeated");
        fail(std::string("unknown item at '") + c + "'");
    }

    void expect_point() {
        if (peek() != '.') fail("a decimal point is missing in a descriptor");
        ++pos_;
    }

    void parse_literal() {
        ++pos_;  // the opening apostrophe; blanks inside are kept
        const std::size_t start = out_.literals.size();
        for (;;) {
            if (pos_ >= text_.size()) fail("a literal is not closed");
            const char c = text_[pos_++];
            if (c == '\'') {
                if (pos_ < text_.size() && text_[pos_] == '\'') {
                    out_.literals += '\'';
                    ++pos_;
                    continue;
                }
                break;
            }
            out_.literals += c;
        }
        add(Op::literal, 1, static_cast<std::int32_t>(start),
            static_cast<std::int32_t>(out_.literals.size() - start));
    }

    std::string_view text_;
    Compiled& out_;
    std::size_t pos_ = 0;
};

// --- Output editing.

// A scratch area for the characters of one number. Big enough for every
// field of a sensible format; a huge d (a fixed field of a huge value with
// many decimals) falls back to the heap.
class Scratch {
public:
    char* get(std::size_t size) {
        if (size <= local_.size()) return local_.data();
        heap_.resize(size);
        return heap_.data();
    }

private:
    std::array<char, 512> local_;
    std::string heap_;
};

// What an edited number takes, known before its characters are written: an
// optional minus sign, then `size` characters of body. `optional_zero`: a 0
// may stand between the sign and the body (before the point of a magnitude
// below 1) when the field has room.
struct Shape {
    bool minus = false;
    bool optional_zero = false;
    std::size_t size = 0;   // body characters
    bool fits = true;       // false: the form cannot show the value at all (asterisks)
    std::size_t length() const { return size + (minus ? 1 : 0); }
};

// A number whose body is made before its field (I, F, and values that are
// not finite).
struct Number : Shape {
    const char* body = nullptr;
};

// The columns a number is placed in: `width` of them, right-justified, then
// `trailing` blanks; or, `fitted` (G0.d), just the number with its optional
// zero and no blanks.
struct Field {
    std::size_t width = 0;
    std::size_t trailing = 0;
    bool fitted = false;
};

// The digit writers below are inlined: they run for every value of a data
// file's columns, where their calls took about a tenth of the time.

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `count` decimal digits of n (n < 10^count), two at a time.
[[gnu::always_inline]] inline void write_small_digits(std::uint32_t n, int count, char* digits) {
    int i = count;
    for (; i >= 2; i -= 2, n /= 100) std::memcpy(digits + i - 2, digit_pairs + 2 * (n % 100), 2);
    if (i == 1) digits[0] = static_cast<char>('0' + n);
}

// The same for up to 12 digits: the last six and the rest are written
// separately, which halves the chain of divisions each waits for.
[[gnu::always_inline]] inline void write_digits(std::uint64_t n, int count, char* digits) {
    if (count <= 6) return write_small_digits(static_cast<std::uint32_t>(n), count, digits);
    write_small_digits(static_cast<std::uint32_t>(n / 1000000), count - 6, digits);
    write_small_digits(static_cast<std::uint32_t>(n % 1000000), 6, digits + count - 6);
}

constexpr const auto& exact_powers = detail::exact_powers_of_ten;

// The `count` digits of n with a point after the first `before` of them,
// each part written in its place (no copy of digits just stored).
[[gnu::always_inline]] inline void write_split_digits(std::uint64_t n, int count, int before, char* p) {
    const auto after = static_cast<std::uint64_t>(exact_powers[count - before]);
    if (n <= 0xffffffffu) {
        // Division of 32-bit numbers takes a fraction of the time.
        const auto small = static_cast<std::uint32_t>(n), unit = static_cast<std::uint32_t>(after);
        write_digits(small / unit, before, p);
        p[before] = '.';
        write_digits(small % unit, count - before, p + before + 1);
        return;
    }
    write_digits(n / after, before, p);
    p[before] = '.';
    write_digits(n % after, count - before, p + before + 1);
}

// The digits of a finite value rounded to `precision` significant digits,
// d1 d2 ... with value = d1.d2... * 10^x, come from one of two sources, which
// the layout routines below take alike:
//   round(magnitude, precision)  finds them; false when this source cannot be
//                                trusted for the value (nothing is written then)
//   takes_zero                   whether round() takes the value zero at all
//   exponent()                   x
//   write(p)                     all digits
//   write_with_point(p, before)  all digits, a point after the first `before`

// The fast path, for up to 12 digits of a value whose scaling to that many
// integer digits takes a power of ten up to 10^22: that power is exact, so
// the one rounded multiplication or division that scales the value is within
// a relative 2^-53 of the exact product, and rounding its fraction gives the
// rounded exact value unless the fraction lies within that error of one
// half; then it gives up. The digits are an integer, written straight into
// their place.
class ScaledDigits {
public:
    static constexpr bool takes_zero = false;

    [[gnu::always_inline]] bool round(double magnitude, int precision) {
        if (precision > 12 || !(magnitude >= std::numeric_limits<double>::min()) ||
            magnitude > std::numeric_limits<double>::max())
            return false;
        std::uint64_t bits;
        std::memcpy(&bits, &magnitude, sizeof bits);
        // 2^b <= magnitude < 2^(b+1); floor(b log10(2)) is the decimal exponent
        // or one less (78913 / 2^18 is just below log10(2)).
        const int b = static_cast<int>(bits >> 52) - 1023;
        const int estimate = (b * 78913) >> 18;  // an arithmetic shift: the floor for negative b too
        const double low = exact_powers[precision - 1], high = exact_powers[precision];
        // Decimal data makes the choices below unpredictable, so they are made
        // without branches: y is always scaled twice, the second time one power
        // lower when the first reached 10^precision.
        auto scaled = [&](int k) { return k >= 0 ? magnitude * exact_powers[k] : magnitude / exact_powers[-k]; };
        int k = precision - 1 - estimate;
        if (k > 22 || k <= -22) return false;
        k -= scaled(k) >= high ? 1 : 0;
        const double y = scaled(k);
        // The estimate is the exponent or one less, so this holds; it guards the path.
        if (!(y >= low && y < high)) return false;
        auto n = static_cast<std::uint64_t>(y);
        const double fraction = y - static_cast<double>(n);
        // The error of y is at most y * 2^-53; keep well clear of it.
        if (std::fabs(fraction - 0.5) <= y * 0x1p-48) return false;
        x_ = precision - 1 - k;
        n += fraction > 0.5 ? 1 : 0;
        if (n == static_cast<std::uint64_t>(high)) {
            n /= 10;
            ++x_;
        }
        n_ = n;
        precision_ = precision;
        return true;
    }
    int exponent() const { return x_; }
    [[gnu::always_inline]] void write(char* p) const { write_digits(n_, precision_, p); }
    [[gnu::always_inline]] void write_with_point(char* p, int before) const {
        write_split_digits(n_, precision_, before, p);
    }

private:
    std::uint64_t n_ = 0;
    int precision_ = 0;
    int x_ = 0;
};

// Digits of up to 15 significant from the shortest text that reads back as
// the value: it lies within half a unit in the last place (about 1.1E-16
// relative) of the exact value, far closer than the spacing of 15-digit
// decimals. So when that text has no more digits than wanted it is the
// rounded value, and when it has more, rounding it gives the rounded exact
// value unless its dropped digits lie so near one half that the exact value
// could be on the other side of the tie; then it gives up (false).
bool rounded_shortest_digits(double magnitude, int precision, char* digits, int& x) {
    if (precision > 15 || !(magnitude >= std::numeric_limits<double>::min()) ||
        magnitude > std::numeric_limits<double>::max())
        return false;
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    char shortest[20];
    int count = 0;
    const char* p = text;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') shortest[count++] = *p;
    const bool negative_exponent = p[1] == '-';
    int exponent = 0;
    for (p += 2; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    x = negative_exponent ? -exponent : exponent;
    const auto wanted = static_cast<std::size_t>(precision);
    if (count <= precision) {
        std::memcpy(digits, shortest, static_cast<std::size_t>(count));
        std::memset(digits + count, '0', wanted - static_cast<std::size_t>(count));
        return true;
    }
    // The first three dropped digits, as a number of thousandths of a unit.
    int dropped = 0;
    for (int k = precision; k < precision + 3; ++k) dropped = dropped * 10 + (k < count ? shortest[k] - '0' : 0);
    const bool near_half = precision <= 12 ? (dropped == 499 || dropped == 500) : (dropped >= 250 && dropped <= 750);
    if (near_half) return false;
    std::memcpy(digits, shortest, wanted);
    if (dropped >= 500) {
        int k = precision - 1;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            ++x;
        }
    }
    return true;
}

// The slow path, for every finite value, zero included (all digits 0, x = 0),
// and any number of digits: rounded_shortest_digits where it can be trusted,
// else std::to_chars with the precision. The digits are text in `scratch`.
class TextDigits {
public:
    static constexpr bool takes_zero = true;

    explicit TextDigits(Scratch& scratch) : scratch_(scratch) {}

    bool round(double magnitude, int precision) {
        // d.ddd...e-xxx: precision digits, point, 'e', sign, up to 3 digits.
        const std::size_t need = static_cast<std::size_t>(precision) + 8;
        char* buf = scratch_.get(need);
        precision_ = precision;
        digits_ = buf;
        if (magnitude == 0) {
            std::memset(buf, '0', static_cast<std::size_t>(precision));
            x_ = 0;
            return true;
        }
        if (rounded_shortest_digits(magnitude, precision, buf, x_)) return true;
        const auto r = std::to_chars(buf, buf + need, magnitude, std::chars_format::scientific, precision - 1);
        const char* p;
        if (precision > 1) {
            // Move the first digit over the point so that the digits stand together.
            buf[1] = buf[0];
            digits_ = buf + 1;
            p = buf + precision + 2;
        } else {
            p = buf + 2;
        }
        const bool negative = *p == '-';
        int x = 0;
        for (++p; p < r.ptr; ++p) x = x * 10 + (*p - '0');
        x_ = negative ? -x : x;
        return true;
    }
    int exponent() const { return x_; }
    void write(char* p) const { std::memcpy(p, digits_, static_cast<std::size_t>(precision_)); }
    void write_with_point(char* p, int before) const {
        std::memcpy(p, digits_, static_cast<std::size_t>(before));
        p[before] = '.';
        std::memcpy(p + before + 1, digits_ + before, static_cast<std::size_t>(precision_ - before));
    }

private:
    Scratch& scratch_;
    const char* digits_ = nullptr;
    int precision_ = 0;
    int x_ = 0;
};

// Where edited numbers go: the text written so far, where its current record
// began, and what a number that does not fit its field becomes.
struct RecordEnd {
    std::string& out;
    std::size_t record_start;
    Overflow overflow;

    bool ends_in_digit_or_point() const {
        if (out.size() == record_start) return false;
        const char c = out.back();
        return is_decimal_digit(c) || c == '.';
    }

    // `count` blanks appended; returns the first of them.
    char* append_blanks(std::size_t count) {
        const std::size_t start = out.size();
        out.append(count, ' ');
        return out.data() + start;
    }
};

// The sign and the zero at p, where the body follows: written without
// branches, which the signs of data would mislead; a character not wanted is
// written over by the next one or by the body.
inline char* put_sign_and_zero(char* p, bool minus, bool zero) {
    *p = '-';
    p += minus ? 1 : 0;
    *p = '0';
    p += zero ? 1 : 0;
    return p;
}

// Opens the field of a number of this shape at the end of the record:
// right-justified in its width or, when it does not fit, asterisks or the
// narrowest wider field. In a data file a number that would fill its field
// right behind a digit or a point would run into that number: it takes one
// column more, a blank. Returns where the body goes, its sign and zero
// written, or nullptr when the field is asterisks.
[[gnu::always_inline]] inline char* open_field(RecordEnd& end, const Shape& n, const Field& field) {
    const std::size_t len = n.length();
    if (field.fitted) {
        if (!n.fits) return nullptr;
        return put_sign_and_zero(end.append_blanks(len + (n.optional_zero ? 1 : 0)), n.minus, n.optional_zero);
    }
    const std::size_t w = field.width;
    const bool widen = end.overflow == Overflow::widen;
    if (n.fits && len <= w) [[likely]] {
        const bool zero = n.optional_zero && len + 1 <= w;
        // Whether the field fills turns on the sign, which data makes
        // unpredictable: it is tested last, without a branch.
        const bool after_number = widen && end.ends_in_digit_or_point();
        const std::size_t gap = after_number ? (len + (zero ? 1 : 0) == w ? 1 : 0) : 0;
        // The whole field in one step: blanks, then sign, zero and body over their end.
        char* p = end.append_blanks(gap + w + field.trailing) + gap + (w - len - (zero ? 1 : 0));
        return put_sign_and_zero(p, n.minus, zero);
    }
    if (n.fits && widen) {
        const std::size_t gap = end.ends_in_digit_or_point() ? 1 : 0;
        return put_sign_and_zero(end.append_blanks(gap + len + field.trailing) + gap, n.minus, false);
    }
    end.out.append(w, '*');
    end.out.append(field.trailing, ' ');
    return nullptr;
}

void place(RecordEnd& end, const Number& n, const Field& field) {
    if (char* p = open_field(end, n, field)) std::memcpy(p, n.body, n.size);
}

// Infinity, -Infinity ("Inf" where the field is narrower) and NaN.
void place_special(RecordEnd& end, double v, const Field& field) {
    static constexpr char inf[] = "Infinity";
    static constexpr char nan[] = "NaN";
    Number n;
    if (std::isnan(v)) {
        n.body = nan;
        n.size = 3;
    } else {
        n.minus = v < 0;
        n.body = inf;
        n.size = 8;
        if (!field.fitted && n.length() > field.width) n.size = 3;
    }
    place(end, n, field);
}

// Fw.d: the value rounded to d decimals, made in `scratch`.
Number fixed_number(double v, std::int32_t d, Scratch& scratch) {
    Number n;
    const double a = std::fabs(v);
    // Integer digits (at most 309), point, d decimals.
    const std::size_t need = static_cast<std::size_t>(d) + 320;
    char* buf = scratch.get(need);
    const auto r = std::to_chars(buf, buf + need, a, std::chars_format::fixed, d);
    char* end = r.ptr;
    if (d == 0) *end++ = '.';
    char* body = buf;
    if (body[0] == '0' && body[1] == '.') {
        ++body;
        n.optional_zero = true;
    }
    bool nonzero = false;
    for (char* p = body; p < end; ++p) {
        if (*p != '0' && *p != '.') {
            nonzero = true;
            break;
        }
    }
    n.minus = std::signbit(v) && nonzero;
    n.body = body;
    n.size = static_cast<std::size_t>(end - body);
    return n;
}

// kPEw.d and kPEw.dEe (e = 0: Ew.d), the scale factor k in effect.
struct ExponentForm {
    Field field;
    std::int32_t d = 0;
    std::int32_t e = 0;
    int k = 0;
};

// kPEw.d and kPEw.dEe of a finite value. False, and nothing written, when
// `digits` cannot give the digits.
template <typename Digits>
[[gnu::always_inline]] inline bool edit_exponent(RecordEnd& end, Digits& digits, double v, const ExponentForm& form) {
    const std::int32_t d = form.d, e = form.e;
    const int k = form.k;
    if (k <= -d || k >= d + 2) [[unlikely]] {
        // The scale factor leaves no digit to show.
        Shape unshown;
        unshown.fits = false;
        open_field(end, unshown, form.field);
        return true;
    }
    const int precision = k > 0 ? d + 1 : d + k;
    if (!digits.round(std::fabs(v), precision)) return false;
    const bool zero = Digits::takes_zero && v == 0;
    const int x = zero ? 0 : digits.exponent() + 1 - k;
    const int ax = x < 0 ? -x : x;
    // The letter E, the sign and two digits, as nearly every value has it.
    bool letter = true;
    int exponent_digits = 2;
    Shape n;
    if (e != 0 || ax > 99) [[unlikely]] {
        const bool widen = end.overflow == Overflow::widen;
        exponent_digits = 1;
        for (int t = ax; t >= 10; t /= 10) ++exponent_digits;
        if (e == 0) {
            // From 100 on the sign and three digits, which a data file keeps
            // behind the E: without it the readers people use take the field
            // for text or stop before the exponent.
            letter = widen;
            if (ax > 999 && !widen) n.fits = false;
        } else {
            if (exponent_digits > e && !widen) n.fits = false;
            exponent_digits = std::max(exponent_digits, static_cast<int>(e));
        }
    }
    // k digits, the point and the rest; or the point, -k zeros and all digits.
    const int mantissa = precision + 1 + (k > 0 ? 0 : -k);
    n.minus = v < 0;  // no sign for zero, negative zero too
    n.optional_zero = k <= 0;
    n.size = static_cast<std::size_t>(mantissa + (letter ? 1 : 0) + 1 + exponent_digits);
    char* p = open_field(end, n, form.field);
    if (!p) return true;
    if (k > 0) {
        digits.write_with_point(p, k);
    } else {
        *p = '.';
        std::memset(p + 1, '0', static_cast<std::size_t>(-k));
        digits.write(p + 1 - k);
    }
    p += mantissa;
    if (letter) *p++ = 'E';
    *p++ = x < 0 ? '-' : '+';
    // Nearly always two digits, copied whole.
    if (exponent_digits == 2)
        std::memcpy(p, digit_pairs + 2 * ax, 2);
    else
        write_small_digits(static_cast<std::uint32_t>(ax), exponent_digits, p);
    return true;
}

// Gw.d, the scale factor k in effect, its fixed form followed by
// `blanks_after_fixed` blanks; G0.d when `fitted`.
struct GeneralForm {
    std::int32_t w = 0;
    std::int32_t d = 0;
    int k = 0;
    std::size_t blanks_after_fixed = 0;
    bool fitted = false;
};

// Gw.d and G0.d of a finite value, the one layout of both their forms:
// rounded to d significant digits, the value takes the fixed form when its
// decimal exponent e (value = 0.ddd * 10^e) lies in 0 .. d, in w - 4 columns
// followed by the blanks, the scale factor having no effect; else kPEw.d.
// Zero takes F(w-4).(d-1) of 0, "0." and d - 1 zeros, without a sign. False,
// and nothing written, when `digits` cannot give the digits.
template <typename Digits>
[[gnu::always_inline]] inline bool edit_general(RecordEnd& end, Digits& digits, double v, const GeneralForm& form) {
    const std::int32_t w = form.w, d = form.d;
    const bool zero = Digits::takes_zero && v == 0;
    const int shown = zero ? d - 1 : d;
    if (!digits.round(std::fabs(v), shown)) return false;
    // The digits before the point: none for zero, whose 0 is optional.
    const int before = zero ? 0 : digits.exponent() + 1;
    if (before < 0 || before > d) {
        const Field field{form.fitted ? 0 : static_cast<std::size_t>(w), 0, form.fitted};
        return edit_exponent(end, digits, v, {field, d, 0, form.k});
    }
    if (!form.fitted && w <= 4) [[unlikely]] {
        end.out.append(static_cast<std::size_t>(w), '*');
        return true;
    }
    Shape n;
    n.minus = v < 0;  // no sign for zero, negative zero too
    n.optional_zero = before == 0;
    n.size = static_cast<std::size_t>(shown + 1);
    const Field field{form.fitted ? 0 : static_cast<std::size_t>(w - 4), form.blanks_after_fixed, form.fitted};
    if (char* p = open_field(end, n, field)) digits.write_with_point(p, before);
    return true;
}

// The slow path of both, kept out of their callers.
[[gnu::noinline]] void edit_exponent_slowly(RecordEnd& end, double v, const ExponentForm& form) {
    Scratch scratch;
    TextDigits digits(scratch);
    edit_exponent(end, digits, v, form);
}

[[gnu::noinline]] void edit_general_slowly(RecordEnd& end, double v, const GeneralForm& form) {
    Scratch scratch;
    TextDigits digits(scratch);
    edit_general(end, digits, v, form);
}

// Each by the fast path to the digits, or by the slow path where the fast
// path cannot be trusted for the value; a value that is not finite is
// written as its text.
[[gnu::always_inline]] inline void write_exponent(RecordEnd& end, double v, const ExponentForm& form) {
    if (!std::isfinite(v)) [[unlikely]] return place_special(end, v, form.field);
    ScaledDigits digits;
    if (edit_exponent(end, digits, v, form)) [[likely]] return;
    edit_exponent_slowly(end, v, form);
}

[[gnu::always_inline]] inline void write_general(RecordEnd& end, double v, const GeneralForm& form) {
    ScaledDigits digits;
    if (edit_general(end, digits, v, form)) [[likely]] return;
    // The fast path takes finite values only, so the test waits for its failure.
    if (!std::isfinite(v)) {
        const Field field{form.fitted ? 0 : static_cast<std::size_t>(form.w), 0, form.fitted};
        return place_special(end, v, field);
    }
    edit_general_slowly(end, v, form);
}

// One value through a real descriptor under scale factor k; the fixed form
// of Gw.d is followed by `blanks_after_fixed` blanks.
void edit_real(RecordEnd& end, const Compiled::Item& it, double v, int k,
               std::size_t blanks_after_fixed) {
    const Field field{static_cast<std::size_t>(it.w)};
    switch (it.op) {
        case Op::fixed: {
            if (!std::isfinite(v)) return place_special(end, v, field);
            Scratch scratch;
            return place(end, fixed_number(v, it.d, scratch), field);
        }
        case Op::exponent: return write_exponent(end, v, {field, it.d, it.e, k});
        case Op::general: return write_general(end, v, {it.w, it.d, k, blanks_after_fixed, false});
        case Op::general0: return write_general(end, v, {0, it.d, k, 0, true});
        default: return;
    }
}

// The fixed form of Gw.d is followed by four blanks, in a record.
constexpr std::size_t blanks_after_fixed_general = 4;

class Writer {
public:
    Writer(const Compiled& format, std::string& out, std::size_t max_records)
        : f_(format), end_{out, out.size(), format.overflow}, max_records_(max_records) {}

    // Works the values through the format. Returns with the last record open
    // (not yet followed by "\n").
    void run(std::span<const FormatArg> args);

private:
    // run() for a format of scale factors and one real descriptor: each value
    // takes the scale factors and the descriptor and ends its record, which
    // is what working through the items would do, without the look-ups.
    void run_lone_real(std::span<const FormatArg> args) {
        const Compiled::Item& it = f_.items[f_.lone_real];
        scale_ = f_.lone_scale;
        bool first = true;
        for (const FormatArg& a : args) {
            for (std::size_t k = 0; k < a.count(); ++k) {
                if (!first) {
                    end_record();
                    if (records_ >= max_records_) return;
                }
                first = false;
                write_data(it, a, k);
            }
        }
    }

    void end_record() {
        end_.out += '\n';
        end_.record_start = end_.out.size();
        ++records_;
    }

    void write_integer(std::int32_t v, std::int32_t w) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        Number n;
        n.minus = v < 0;
        n.body = buf + (n.minus ? 1 : 0);
        n.size = static_cast<std::size_t>(r.ptr - n.body);
        place(end_, n, {static_cast<std::size_t>(w)});
    }

    double real_value(const FormatArg& a, std::size_t k) const {
        switch (a.kind()) {
            case FormatArg::Kind::real64: return a.real64_at(k);
            case FormatArg::Kind::real32: return static_cast<double>(a.real32_at(k));
            default: throw std::logic_error("formatted write: a real descriptor met a value that is no real");
        }
    }

    void write_data(const Compiled::Item& it, const FormatArg& a, std::size_t k) {
        switch (it.op) {
            case Op::integer:
                if (a.kind() != FormatArg::Kind::int32)
                    throw std::logic_error("formatted write: I met a value that is no integer");
                write_integer(a.int_at(k), it.w);
                break;
            case Op::text:
                if (a.kind() != FormatArg::Kind::text)
                    throw std::logic_error("formatted write: A met a value that is no text");
                end_.out.append(a.text());
                break;
            default:
                edit_real(end_, it, real_value(a, k), scale_, blanks_after_fixed_general);
                break;
        }
    }

    const Compiled& f_;
    RecordEnd end_;
    std::size_t records_ = 0;
    std::size_t max_records_;
    int scale_ = 0;
};

void Writer::run(std::span<const FormatArg> args) {
    if (f_.lone_real < f_.items.size()) return run_lone_real(args);
    // The next value: args[arg], element elem.
    std::size_t arg = 0;
    std::size_t elem = 0;
    auto skip_empty = [&] {
        while (arg < args.size() && elem >= args[arg].count()) {
            ++arg;
            elem = 0;
        }
    };
    skip_empty();

    struct Frame {
        std::size_t begin;
        std::int32_t left;
    };
    std::array<Frame, max_depth + 1> stack;
    int top = 0;

    const auto& items = f_.items;
    std::size_t pc = 0;
    for (;;) {
        if (pc == items.size()) {
            // The final right parenthesis.
            if (arg >= args.size()) return;
            if (!f_.revert_has_data)
                throw std::logic_error("formatted write: values are left that the format cannot take");
            end_record();
            if (records_ >= max_records_) return;
            pc = f_.revert;
            continue;
        }
        const auto& it = items[pc];
        switch (it.op) {
            case Op::integer: case Op::fixed: case Op::exponent: case Op::general:
            case Op::general0: case Op::text:
                for (std::int32_t r = 0; r < it.repeat; ++r) {
                    if (arg >= args.size()) return;
                    write_data(it, args[arg], elem);
                    ++elem;
                    skip_empty();
                }
                ++pc;
                break;
            case Op::literal:
                end_.out.append(f_.literals, static_cast<std::size_t>(it.w), static_cast<std::size_t>(it.d));
                ++pc;
                break;
            case Op::blanks:
                end_.out.append(static_cast<std::size_t>(it.w), ' ');
                ++pc;
                break;
            case Op::slash:
                end_record();
                if (records_ >= max_records_) return;
                ++pc;
                break;
            case Op::scale:
                scale_ = it.w;
                ++pc;
                break;
            case Op::group_begin:
                stack[static_cast<std::size_t>(top++)] = {pc, it.repeat};
                ++pc;
                break;
            case Op::group_end: {
                Frame& fr = stack[static_cast<std::size_t>(top - 1)];
                if (--fr.left > 0) {
                    pc = fr.begin + 1;
                } else {
                    --top;
                    ++pc;
                }
                break;
            }
        }
    }
}

constexpr std::size_t all_records = std::numeric_limits<std::size_t>::max();

}  // namespace

Format::Format(std::string_view text, Overflow overflow) {
    auto c = std::make_shared<Compiled>();
    c->overflow = overflow;
    Parser(text, *c).parse();
    compiled_ = std::move(c);
}

Format::~Format() = default;
Format::Format(const Format&) = default;
Format& Format::operator=(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

void format_append(std::string& out, const Format& format, std::span<const FormatArg> args) {
    Writer(format.compiled(), out, all_records).run(args);
    out += '\n';
}

void format_append(std::string& out, const Format& format, std::initializer_list<FormatArg> args) {
    format_append(out, format, std::span<const FormatArg>(args.begin(), args.size()));
}

void append_edited_value(std::string& out, const Format& format, double value) {
    const Compiled& c = format.compiled();
    if (c.lone_real >= c.items.size())
        throw std::logic_error("append_edited_value: the format is not one of scale factors and one real descriptor");
    // A record of its own: no blank before the number, none after it.
    RecordEnd end{out, out.size(), c.overflow};
    const Compiled::Item& it = c.items[c.lone_real];
    // Gw.d, the form of the columns that data files write most, inlined here.
    if (it.op == Op::general) return write_general(end, value, {it.w, it.d, c.lone_scale, 0, false});
    edit_real(end, it, value, c.lone_scale, 0);
}

std::string format_text(const Format& format, std::initializer_list<FormatArg> args) {
    std::string out;
    Writer(format.compiled(), out, all_records).run(std::span<const FormatArg>(args.begin(), args.size()));
    return out;
}

void write_internal(std::string& text, const Format& format, std::initializer_list<FormatArg> args) {
    thread_local std::string record;
    record.clear();
    Writer(format.compiled(), record, 1).run(std::span<const FormatArg>(args.begin(), args.size()));
    std::size_t len = record.size();
    if (len > 0 && record[len - 1] == '\n') --len;  // a record ended by a slash or reversion
    const std::size_t n = std::min(len, text.size());
    std::memcpy(text.data(), record.data(), n);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(n), text.end(), ' ');
}

namespace {

// The field of an internal read: the first w characters of the record,
// padded with blanks when it is shorter.
template <typename T, typename Read>
ReadOutcome read_one(std::string_view record, const Format& format, T& value, Op want, Read read) {
    for (const auto& it : format.compiled().items) {
        if (it.op == Op::literal || it.op == Op::blanks || it.op == Op::slash ||
            it.op == Op::scale || it.op == Op::group_begin || it.op == Op::group_end)
            continue;
        if (it.op != want) break;
        const std::size_t w = static_cast<std::size_t>(it.w);
        std::string_view field = record.substr(0, std::min(w, record.size()));
        // Blanks are ignored by both input forms, so padding changes nothing.
        return read(field, it.d, value) ? ReadOutcome::done : ReadOutcome::error;
    }
    throw std::logic_error("internal read: the format must hold one I or F descriptor of the variable's kind");
}

}  // namespace

ReadOutcome read_internal(std::string_view record, const Format& format, std::int32_t& value) {
    return read_one(record, format, value, Op::integer,
                    [](std::string_view f, int, std::int32_t& v) { return read_integer_field(f, v); });
}

ReadOutcome read_internal(std::string_view record, const Format& format, float& value) {
    return read_one(record, format, value, Op::fixed,
                    [](std::string_view f, int d, float& v) { return read_real_field(f, d, v); });
}

ReadOutcome read_internal(std::string_view record, const Format& format, double& value) {
    return read_one(record, format, value, Op::fixed,
                    [](std::string_view f, int d, double& v) { return read_real_field(f, d, v); });
}

}  // namespace util
