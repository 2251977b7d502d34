// Differential test of the number forms: the engine's output for every form
// of the suite's files against a deliberately plain reference, on many values
// chosen with a fixed seed.
//
// The reference shares no code with the engine. It takes the exact decimal
// expansion of each double by big-integer arithmetic (a double is m * 2^x, and
// for x < 0 that is m * 5^-x / 10^-x: a finite decimal), rounds it by looking
// at the digits (nearest, ties to even) and lays the field out step by step
// from the rules of each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numform.h"

namespace {

// --- Exact decimal expansion.

using Limbs = std::vector<std::uint32_t>;  // base 10^9, least significant first
constexpr std::uint32_t base = 1'000'000'000;

void multiply_small(Limbs& a, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : a) {
        const std::uint64_t t = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(t % base);
        carry = t / base;
    }
    while (carry) {
        a.push_back(static_cast<std::uint32_t>(carry % base));
        carry /= base;
    }
}

// 5^k for k up to 1074 and 2^k for k up to 1023, the extremes of a double.
const std::vector<Limbs>& powers(int radix) {
    static const std::vector<Limbs> five = [] {
        std::vector<Limbs> t(1075);
        t[0] = {1};
        for (std::size_t k = 1; k < t.size(); ++k) {
            t[k] = t[k - 1];
            multiply_small(t[k], 5);
        }
        return t;
    }();
    static const std::vector<Limbs> two = [] {
        std::vector<Limbs> t(1024);
        t[0] = {1};
        for (std::size_t k = 1; k < t.size(); ++k) {
            t[k] = t[k - 1];
            multiply_small(t[k], 2);
        }
        return t;
    }();
    return radix == 5 ? five : two;
}

constexpr std::uint32_t pow10_table[10] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                           10000000, 100000000, 1000000000};

// |v| = N * 10^-scale with N a big integer; digits are indexed from the most
// significant one (index 0), whose place value is 10^lead.
class Exact {
public:
    explicit Exact(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        negative_ = bits >> 63;
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
        int x;
        if (biased == 0) {
            x = -1074;
        } else {
            m |= std::uint64_t{1} << 52;
            x = biased - 1075;
        }
        zero_ = m == 0;
        if (zero_) {
            limbs_ = {0};
            digits_ = 1;
            scale_ = 0;
            return;
        }
        while ((m & 1) == 0) {
            m >>= 1;
            ++x;
        }
        const Limbs& p = x >= 0 ? powers(2)[static_cast<std::size_t>(x)]
                                : powers(5)[static_cast<std::size_t>(-x)];
        scale_ = x >= 0 ? 0 : -x;
        // N = p * m, m split into two base-10^9 limbs.
        const std::uint64_t mm[2] = {m % base, m / base};
        limbs_.assign(p.size() + 3, 0);
        for (std::size_t j = 0; j < 2; ++j) {
            std::uint64_t carry = 0;
            for (std::size_t i = 0; i < p.size(); ++i) {
                const std::uint64_t t = limbs_[i + j] + p[i] * mm[j] + carry;
                limbs_[i + j] = static_cast<std::uint32_t>(t % base);
                carry = t / base;
            }
            for (std::size_t i = p.size() + j; carry; ++i) {
                const std::uint64_t t = limbs_[i] + carry;
                limbs_[i] = static_cast<std::uint32_t>(t % base);
                carry = t / base;
            }
        }
        while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
        int top = 1;
        while (top < 9 && limbs_.back() >= pow10_table[top]) ++top;
        digits_ = 9 * static_cast<int>(limbs_.size() - 1) + top;
    }

    bool negative() const { return negative_; }
    bool zero() const { return zero_; }
    int lead() const { return digits_ - 1 - scale_; }

    // The digit at index i; 0 beyond the expansion.
    int digit(int i) const {
        if (i < 0 || i >= digits_) return 0;
        const int pos = digits_ - 1 - i;
        return static_cast<int>(limbs_[static_cast<std::size_t>(pos / 9)] / pow10_table[pos % 9] % 10);
    }

    // Whether a digit at index i or later is not 0.
    bool nonzero_from(int i) const {
        if (i >= digits_) return false;
        if (i <= 0) return !zero_;
        const int top = digits_ - 1 - i;  // position of digit i from the least significant end
        const std::size_t limb = static_cast<std::size_t>(top / 9);
        if (limbs_[limb] % pow10_table[top % 9 + 1] != 0) return true;
        for (std::size_t k = 0; k < limb; ++k)
            if (limbs_[k] != 0) return true;
        return false;
    }

    // round(|v| / 10^q) to nearest, ties to even, as a decimal string.
    std::string round_at(int q) const {
        const int kept = lead() - q + 1;  // digits with place value >= 10^q
        if (kept < 0) return "0";
        std::string r;
        for (int i = 0; i < kept; ++i) r += static_cast<char>('0' + digit(i));
        const int next = digit(kept);
        const int last = kept > 0 ? digit(kept - 1) : 0;
        const bool up = next > 5 || (next == 5 && (nonzero_from(kept + 1) || last % 2 == 1));
        if (r.empty()) r = "0";
        if (up) {
            int k = static_cast<int>(r.size()) - 1;
            while (k >= 0 && r[static_cast<std::size_t>(k)] == '9') r[static_cast<std::size_t>(k--)] = '0';
            if (k < 0)
                r.insert(r.begin(), '1');
            else
                ++r[static_cast<std::size_t>(k)];
        }
        const std::size_t nz = r.find_first_not_of('0');
        return nz == std::string::npos ? "0" : r.substr(nz);
    }

private:
    bool negative_ = false;
    bool zero_ = false;
    Limbs limbs_;
    int digits_ = 0;
    int scale_ = 0;
};

// --- The reference forms.

std::string right(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string ref_I(std::int32_t v, int w) {
    std::int64_t a = v;
    const bool negative = a < 0;
    if (negative) a = -a;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + a % 10));
        a /= 10;
    } while (a);
    return right((negative ? "-" : "") + digits, w);
}

std::string ref_F(const Exact& v, int w, int d) {
    std::string r = v.round_at(-d);
    const bool shown_nonzero = r != "0";
    if (static_cast<int>(r.size()) < d + 1) r.insert(0, static_cast<std::size_t>(d + 1) - r.size(), '0');
    const std::string whole = r.substr(0, r.size() - static_cast<std::size_t>(d));
    const std::string decimals = r.substr(r.size() - static_cast<std::size_t>(d));
    const std::string sign = v.negative() && shown_nonzero ? "-" : "";
    if (whole == "0") {
        const std::string with_zero = sign + "0." + decimals;
        if (static_cast<int>(with_zero.size()) <= w) return right(with_zero, w);
        return right(sign + "." + decimals, w);
    }
    return right(sign + whole + "." + decimals, w);
}

// `keep_letter`: an exponent of three digits keeps its letter E, as the data
// files write it (the widen mode).
std::string ref_E(const Exact& v, int w, int d, int e, int k, bool keep_letter = false) {
    const std::string stars(static_cast<std::size_t>(w), '*');
    if (!(k > -d && k < d + 2)) return stars;
    const int p = k > 0 ? d + 1 : d + k;
    std::string digits;
    int exponent = 0;
    if (v.zero()) {
        digits.assign(static_cast<std::size_t>(p), '0');
    } else {
        int lead = v.lead();
        digits = v.round_at(lead - p + 1);
        if (static_cast<int>(digits.size()) > p) {  // rounding carried into the next power of ten
            ++lead;
            digits.resize(static_cast<std::size_t>(p));
        }
        exponent = lead + 1 - k;
    }
    std::string mantissa;
    bool optional_zero = false;
    if (k > 0) {
        mantissa = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
    } else {
        mantissa = "." + std::string(static_cast<std::size_t>(-k), '0') + digits;
        optional_zero = true;
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    std::string expdigits = std::to_string(magnitude);
    std::string part;
    const std::string esign = exponent < 0 ? "-" : "+";
    if (e == 0) {
        if (magnitude <= 99)
            part = "E" + esign + std::string(2 - expdigits.size(), '0') + expdigits;
        else if (magnitude <= 999)
            part = (keep_letter ? "E" : "") + esign + expdigits;
        else
            return stars;
    } else {
        if (static_cast<int>(expdigits.size()) > e) return stars;
        part = "E" + esign + std::string(static_cast<std::size_t>(e) - expdigits.size(), '0') + expdigits;
    }
    const std::string sign = v.negative() && !v.zero() ? "-" : "";
    const std::string with_zero = sign + "0" + mantissa + part;
    if (optional_zero && static_cast<int>(with_zero.size()) <= w) return right(with_zero, w);
    return right(sign + mantissa + part, w);
}

std::string ref_G(const Exact& v, int w, int d, int k, bool keep_letter = false) {
    if (v.zero()) return ref_F(Exact(0.0), w - 4, d - 1) + "    ";
    int lead = v.lead();
    if (static_cast<int>(v.round_at(lead - d + 1).size()) > d) ++lead;
    const int e = lead + 1;
    if (e >= 0 && e <= d) return ref_F(v, w - 4, d - e) + "    ";
    return ref_E(v, w, d, 0, k, keep_letter);
}

std::string ref_G0(const Exact& v, int d, bool keep_letter = false) {
    const std::string s = ref_G(v, 64, d, 0, keep_letter);
    const std::size_t first = s.find_first_not_of(' ');
    const std::size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// --- The forms under test.

struct Form {
    const char* text;
    char kind;  // I, F, E, G, 0 (G0.d)
    int w, d, e, k;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.text; }

// The field of the widen mode: an exponent of three digits keeps its E, and
// a number that does not fit takes the narrowest wider field that holds it.
std::string ref_widened(const Exact& v, const Form& f) {
    auto at = [&](int w) {
        switch (f.kind) {
            case 'F': return ref_F(v, w, f.d);
            case 'E': return ref_E(v, w, f.d, f.e, f.k, true);
            case 'G': return ref_G(v, w, f.d, f.k, true);
            default: return ref_G0(v, f.d, true);
        }
    };
    const std::string narrow = at(f.w);
    if (narrow.find('*') == std::string::npos) return narrow;
    // No field narrower than the number's characters less an optional 0 holds it.
    const std::string whole = at(2000);
    const int least = static_cast<int>(whole.size() - whole.find_first_not_of(' ')) - 1;
    for (int w = std::max(f.w + 1, least);; ++w) {
        const std::string s = at(w);
        if (s.find('*') == std::string::npos) return s;
        if (w > 2000) return narrow;
    }
}

// --- Values, from a fixed seed.

class Values {
public:
    explicit Values(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    // Uniform integer in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool coin() { return rng_() & 1; }

    double from_bits(std::uint64_t b) {
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }
    // A random finite double of any magnitude.
    double any_finite() {
        for (;;) {
            const double v = from_bits(bits());
            if (std::isfinite(v)) return v;
        }
    }
    // Random mantissa, binary exponent in [lo, hi].
    double binary_range(int lo, int hi) {
        const std::uint64_t mantissa = bits() & ((std::uint64_t{1} << 52) - 1);
        const std::uint64_t exponent = static_cast<std::uint64_t>(between(lo, hi) + 1023);
        return signed_(from_bits((exponent << 52) | mantissa));
    }
    double signed_(double v) { return coin() ? -v : v; }

    // The double nearest a decimal text.
    static double decimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

    // A random integer of exactly n digits, as text.
    std::string digits(int n) {
        std::string s(1, static_cast<char>('1' + between(0, 8)));
        for (int i = 1; i < n; ++i) s += static_cast<char>('0' + between(0, 9));
        return s;
    }

private:
    std::mt19937_64 rng_;
};

void with_neighbours(std::vector<double>& out, double v, int n) {
    out.push_back(v);
    double up = v, down = v;
    for (int i = 0; i < n; ++i) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        out.push_back(up);
        out.push_back(down);
    }
}

// Values for a real form: the rounding positions that matter to it are its
// decimals (F) or its significant digits (E, G: d and d + 1).
std::vector<double> real_values(const Form& f, std::uint64_t seed) {
    Values r(seed);
    std::vector<double> v;
    const bool fixed = f.kind == 'F';
    const int shown = f.kind == 'E' ? (f.k > 0 ? f.d + 1 : f.d + f.k) : f.d;

    // Both zeros, the extremes and subnormals.
    for (int i = 0; i < 4; ++i) {
        v.push_back(0.0);
        v.push_back(-0.0);
    }
    for (double x : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min()}) {
        with_neighbours(v, x, 3);
        with_neighbours(v, -x, 3);
    }
    for (int i = 0; i < 2000; ++i) v.push_back(r.signed_(r.from_bits(r.bits() & ((std::uint64_t{1} << 52) - 1))));

    // Powers of ten and their neighbours.
    for (int t = -324; t <= 308; ++t) with_neighbours(v, r.signed_(Values::decimal("1e" + std::to_string(t))), 3);

    // Rounding carries into the next power of ten (the G switch points among
    // them): n nines and a 5, at every decade, for the digit counts that matter.
    for (int n : {shown - 1, shown, shown + 1}) {
        if (n < 1) continue;
        for (int t = -330; t <= 310; ++t)
            with_neighbours(v, r.signed_(Values::decimal(std::string(static_cast<std::size_t>(n), '9') + "5e" + std::to_string(t))), 2);
    }
    if (fixed) {
        for (int t = -f.d - 2; t <= f.w; ++t)
            for (int n = 1; n <= 9; ++n)
                with_neighbours(v, r.signed_(Values::decimal(std::string(static_cast<std::size_t>(n), '9') + "5e" + std::to_string(t))), 3);
    }

    // Next to decimal rounding boundaries: (n + 1/2) units of the last digit shown.
    for (int i = 0; i < 12000; ++i) {
        std::string text;
        if (fixed) {
            text = r.digits(static_cast<int>(r.between(1, f.w - f.d))) + "5e" + std::to_string(-f.d - 1);
        } else {
            const int n = static_cast<int>(r.between(std::max(1, shown - 1), shown + 1));
            text = r.digits(n) + "5e" + std::to_string(r.between(-330, 300));
        }
        with_neighbours(v, r.signed_(Values::decimal(text)), 1);
    }

    // Exact ties: the digit after the last one shown is a 5 and nothing follows.
    for (int i = 0; i < 12000; ++i) {
        if (fixed) {
            // odd / 2^(d+1) has exactly d + 1 decimals, the last a 5.
            std::int64_t top = 1;
            for (int k = 0; k < f.w - f.d - 1; ++k) top *= 10;
            const std::int64_t odd = 2 * r.between(0, (top << (f.d + 1)) / 2) + 1;
            v.push_back(r.signed_(std::ldexp(static_cast<double>(odd), -(f.d + 1))));
            continue;
        }
        const int p = static_cast<int>(r.between(std::max(1, shown - 1), shown + 1));
        std::int64_t ten_p = 1;
        for (int k = 0; k < p; ++k) ten_p *= 10;
        constexpr std::int64_t exact_limit = std::int64_t{1} << 53;
        if (r.coin()) {
            // M / 2^j (j >= 1, M odd) is M * 5^j / 10^j: p + 1 digits when
            // 10^p <= M * 5^j < 10^(p+1), the last one a 5.
            const int j = static_cast<int>(r.between(1, p * 14 / 10));
            std::int64_t five_j = 1;
            for (int k = 0; k < j; ++k) five_j *= 5;
            const std::int64_t lo = (ten_p + five_j - 1) / five_j;
            const std::int64_t hi = std::min(ten_p * 10 / five_j, exact_limit);
            if (lo >= hi) continue;
            const std::int64_t m = (r.between(lo, hi - 1)) | 1;
            if (m >= hi) continue;
            v.push_back(r.signed_(std::ldexp(static_cast<double>(m), -j)));
        } else {
            // (10A + 5) * 10^t = (2A + 1) * 5^(t+1) * 2^t with A of p digits.
            const int t = static_cast<int>(r.between(0, 12));
            std::int64_t five = 1;
            for (int k = 0; k <= t; ++k) five *= 5;
            const std::int64_t a_hi = std::min(ten_p, (exact_limit / five - 1) / 2);
            if (a_hi <= ten_p / 10) continue;
            const std::int64_t a = r.between(ten_p / 10, a_hi - 1);
            v.push_back(r.signed_(std::ldexp(static_cast<double>((2 * a + 1) * five), t)));
        }
    }

    // Random doubles: any bit pattern, and magnitudes where the form shows digits.
    for (int i = 0; i < 15000; ++i) v.push_back(r.any_finite());
    const int lo = fixed ? -20 : -1074 + 52;
    const int hi = fixed ? 30 : 1023;
    // Neighbours of the largest values and decimals beyond it are infinite.
    std::erase_if(v, [](double x) { return !std::isfinite(x); });
    while (v.size() < 100'000) {
        if (r.coin())
            v.push_back(r.binary_range(lo, hi));
        else
            v.push_back(r.binary_range(-12, 40));
    }
    return v;
}

std::vector<std::int32_t> integer_values(std::uint64_t seed) {
    Values r(seed);
    std::vector<std::int32_t> v{0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    std::int64_t p = 1;
    for (int k = 0; k <= 10; ++k, p *= 10) {
        for (std::int64_t delta = -3; delta <= 3; ++delta) {
            for (std::int64_t x : {p + delta, -p + delta}) {
                if (x >= INT32_MIN && x <= INT32_MAX) v.push_back(static_cast<std::int32_t>(x));
            }
        }
    }
    while (v.size() < 100'000) {
        if (r.coin()) {
            v.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.bits())));
        } else {
            const std::int64_t digits = r.between(1, 9);
            std::int64_t limit = 1;
            for (std::int64_t i = 0; i < digits; ++i) limit *= 10;
            v.push_back(static_cast<std::int32_t>(r.between(-limit + 1, limit - 1)));
        }
    }
    return v;
}

// A few hundred thousand comparisons; stop reporting after a handful.
class Mismatches {
public:
    void check(const std::string& form, const std::string& what, const std::string& got,
               const std::string& want) {
        if (got == want) return;
        if (++count_ <= 10)
            ADD_FAILURE() << form << " of " << what << ": engine \"" << got << "\", expected \"" << want << "\"";
    }
    int count() const { return count_; }

private:
    int count_ = 0;
};

std::string describe(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

class DifferentialTest : public ::testing::TestWithParam<Form> {};

TEST_P(DifferentialTest, EngineMatchesTheExactReference) {
    const Form& f = GetParam();
    const util::Format plain(f.text);
    const util::Format widen(f.text, util::Overflow::widen);
    std::string got;
    Mismatches bad;
    std::size_t checked = 0;
    const std::uint64_t seed = 0x5eed'0000'0000ULL + static_cast<std::uint64_t>(f.w * 100 + f.d);

    if (f.kind == 'I') {
        for (std::int32_t x : integer_values(seed)) {
            const std::string want = ref_I(x, f.w);
            bad.check(f.text, std::to_string(x), util::format_text(plain, {x}), want);
            // Widened: the number alone, in as many columns as it needs.
            std::string wide = want;
            if (want[0] == '*') wide = ref_I(x, 11).substr(ref_I(x, 11).find_first_not_of(' '));
            bad.check(std::string(f.text) + " widen", std::to_string(x), util::format_text(widen, {x}), wide);
            ++checked;
        }
    } else {
        std::vector<double> values = real_values(f, seed);
        std::vector<float> singles;
        if (f.kind == 'G' || f.kind == '0') {
            // heatsheaf and probesort also write single-precision values.
            Values r(seed + 1);
            for (int i = 0; i < 20000; ++i) {
                float s;
                const std::uint32_t b = static_cast<std::uint32_t>(r.bits());
                std::memcpy(&s, &b, sizeof s);
                if (std::isfinite(s)) singles.push_back(s);
            }
        }
        auto one = [&](double x, const util::FormatArg& arg) {
            const Exact exact(x);
            std::string want;
            switch (f.kind) {
                case 'F': want = ref_F(exact, f.w, f.d); break;
                case 'E': want = ref_E(exact, f.w, f.d, f.e, f.k); break;
                case 'G': want = ref_G(exact, f.w, f.d, f.k); break;
                default: want = ref_G0(exact, f.d); break;
            }
            got.clear();
            util::format_append(got, plain, {arg});
            got.pop_back();
            bad.check(f.text, describe(x), got, want);
            got.clear();
            util::format_append(got, widen, {arg});
            got.pop_back();
            const std::string widened = ref_widened(exact, f);
            bad.check(std::string(f.text) + " widen", describe(x), got, widened);
            // The value alone, as a data file's column takes it: the record
            // without its trailing blanks.
            for (const auto& [format, record] : {std::pair{&plain, want}, std::pair{&widen, widened}}) {
                got.clear();
                util::append_edited_value(got, *format, x);
                bad.check(std::string(f.text) + " one value", describe(x), got,
                          record.substr(0, record.find_last_not_of(' ') + 1));
            }
            ++checked;
        };
        for (double x : values) one(x, x);
        for (float s : singles) one(static_cast<double>(s), s);
    }
    EXPECT_EQ(bad.count(), 0) << "mismatches in " << checked << " values";
    EXPECT_GE(checked, 100'000u);
}

INSTANTIATE_TEST_SUITE_P(
    SuiteForms, DifferentialTest,
    ::testing::Values(Form{"(I3)", 'I', 3, 0, 0, 0}, Form{"(I4)", 'I', 4, 0, 0, 0},
                      Form{"(I6)", 'I', 6, 0, 0, 0}, Form{"(I8)", 'I', 8, 0, 0, 0},
                      Form{"(I10)", 'I', 10, 0, 0, 0}, Form{"(F12.3)", 'F', 12, 3, 0, 0},
                      Form{"(F13.4)", 'F', 13, 4, 0, 0}, Form{"(1PG14.7)", 'G', 14, 7, 0, 1},
                      Form{"(1PG16.9)", 'G', 16, 9, 0, 1}, Form{"(G0.11)", '0', 0, 11, 0, 0},
                      Form{"(1PE13.7)", 'E', 13, 7, 0, 1}, Form{"(1PE14.7)", 'E', 14, 7, 0, 1},
                      Form{"(1PE22.15E3)", 'E', 22, 15, 3, 1},
                      Form{"(1PE23.15E3)", 'E', 23, 15, 3, 1},
                      Form{"(E12.5E3)", 'E', 12, 5, 3, 0}),
    [](const ::testing::TestParamInfo<Form>& param) {
        std::string name;
        for (const char* p = param.param.text; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
