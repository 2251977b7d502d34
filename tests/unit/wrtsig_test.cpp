#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "utility.h"

namespace {

struct Result {
    int ifail = -99;
    std::string text;  // without trailing blanks
    double value_written = 0;
};

Result significant(double value, int width, int precision_flag = 1, int no_point = 0) {
    Result result;
    std::string text(32, '?');
    result.value_written = std::numeric_limits<double>::quiet_NaN();
    util::wrtsig(result.ifail, value, text, width, precision_flag, result.value_written, no_point);
    result.text = std::string(util::trim_right(text));
    return result;
}

// An independent reading of the text: every form wrtsig writes is also a
// C floating-point literal.
double c_read(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return value;
}

// The text is the expected one, value_written is what it reads back to.
void expect_written(double value, int width, int precision_flag, int no_point, const std::string& expected) {
    const Result result = significant(value, width, precision_flag, no_point);
    SCOPED_TRACE("value " + std::to_string(value) + ", width " + std::to_string(width) + ", no_point " +
                 std::to_string(no_point));
    ASSERT_EQ(result.ifail, 0) << result.text;
    EXPECT_EQ(result.text, expected);
    EXPECT_EQ(result.value_written, c_read(expected));
}

TEST(Wrtsig, DoublePrecisionWidthTable) {
    const int widths[] = {5, 6, 8, 10, 12};
    struct Row {
        double value;
        const char* texts[5];  // nullptr: ifail 3
    } rows[] = {
        {3.14159265358979, {"3.142", "3.1416", "3.141593", "3.14159265", "3.1415926536"}},
        {123456.789, {"1.2E5", "1.23E5", "123456.8", "123456.789", "123456.78900"}},
        {0.5, {".5000", ".50000", ".5000000", ".500000000", ".50000000000"}},
        {-0.000123456789, {nullptr, "-1.E-4", "-1.23E-4", "-1.2346E-4", "-1.234568E-4"}},
        {6.02214076E+23, {"6.E23", "6.0E23", "6.022E23", "6.02214E23", "6.0221408E23"}},
        {1.2345678E-10, {".1E-9", ".12E-9", ".1235E-9", ".123457E-9", ".12345678E-9"}},
        {2.0E+100, {nullptr, "2.E100", "20.00E99", "20.0000E99", "20.000000E99"}},
        {9.9999E+9, {"10.E9", "10.0E9", "9.9999E9", "9.999900E9", "9999900000.0"}},
    };
    for (const Row& row : rows) {
        for (int column = 0; column < 5; ++column) {
            if (row.texts[column]) {
                expect_written(row.value, widths[column], 1, 0, row.texts[column]);
            } else {
                EXPECT_EQ(significant(row.value, widths[column]).ifail, 3)
                    << row.value << " in width " << widths[column];
            }
        }
    }
}

TEST(Wrtsig, FormsWithoutAPoint) {
    struct Row {
        double value;
        int width;
        const char* text;
    } rows[] = {
        {123456.789, 4, "12E4"},      {123456.789, 5, "123E3"},      {123456.789, 6, "123457"},
        {99999.6, 6, "100000"},       {12345.4, 5, "12345"},         {12345.4, 6, "12345."},
        {-1234.56, 5, "-1235"},       {6.02214076E+23, 8, "60221E19"}, {1.2345678E-10, 8, "1235E-13"},
        // One below the full width always takes the integer-mantissa form.
        {1.0, 21, "10000000000000000E-16"},
        // The full form keeps its point.
        {42.0, 22, "4.200000000000000E+001"},
    };
    for (const Row& row : rows) expect_written(row.value, row.width, 1, 1, row.text);
}

TEST(Wrtsig, EdgeCases) {
    expect_written(0.0, 22, 1, 0, "0.000000000000000E+000");
    expect_written(0.0, 23, 1, 0, "0.000000000000000E+000");
    expect_written(-1.0, 23, 1, 0, "-1.000000000000000E+000");
    expect_written(42.0, 4, 1, 0, "42.0");
    expect_written(9.9999E+9, 5, 1, 0, "10.E9");
    EXPECT_EQ(significant(9.9999E+9, 5).value_written, 1.0E+10);
    // The zero-point form also for x = -100, and with a sign.
    expect_written(1.2345678E-100, 10, 1, 0, ".12346E-99");
    expect_written(-1.2345678E-10, 8, 1, 0, "-.123E-9");
    // A negative zero is not below zero: no sign.
    expect_written(-0.0, 5, 1, 0, "0.000");

    struct Failure {
        double value;
        int width, precision_flag, ifail;
    } failures[] = {
        {1.2345678E-10, 4, 1, 3},  // the zero-point form needs 5 columns
        {5.0E-40, 15, 0, 1},       {-3.0E+39, 15, 0, 1},   {1.0E+300, 23, 1, 2},
        {-1.0E-280, 23, 1, 2},     {5.0E-324, 23, 1, 2},   {123.0, 1, 1, 3},
        {0.0, 1, 1, 3},            {0.0001, 4, 1, 3},      {0.0001, 3, 1, 3},
    };
    for (const Failure& row : failures) {
        EXPECT_EQ(significant(row.value, row.width, row.precision_flag).ifail, row.ifail)
            << row.value << " in width " << row.width;
    }
}

// Rounding to m digits carries into the next power of ten and lengthens the
// exponent: one retry with one more digit before the point.
TEST(Wrtsig, CarryIntoALongerExponent) {
    struct Row {
        double value;
        int width;
        const char* text;
    } rows[] = {
        {9.96E+99, 6, "10.E99"},               // exponent 99 would become 100
        {9.9999999999E+12, 12, "10000.0000E9"},   // scale factor showing 9
        {9.99999999E+14, 10, "1000000.E9"},       // ... with no decimal left
        {9.99999999E+104, 12, "1000000.0E99"},    // scale factor showing 99
        {9.99999999E+105, 12, "10000000.E99"},    // ... with no decimal left
        {9.4E+9, 4, "9.E9"},
    };
    for (const Row& row : rows) expect_written(row.value, row.width, 1, 0, row.text);
    EXPECT_EQ(significant(9.99999999E+14, 10).value_written, 1.0E+15);
    EXPECT_EQ(significant(9.6E+9, 4).ifail, 3);  // one digit only, and it carried
}

TEST(Wrtsig, SinglePrecision) {
    // The full form from width 13 (14 for a negative value); the working
    // width is at most 15.
    for (int width : {13, 14, 15, 20}) expect_written(3.1415927f, width, 0, 0, "3.1415927E+00");
    expect_written(-3.1415927f, 14, 0, 0, "-3.1415927E+00");
    expect_written(2.0e-38f, 13, 0, 0, "2.0000000E-38");
    expect_written(-1.0e38f, 14, 0, 0, "-9.9999997E+37");
    expect_written(3.1415927f, 12, 0, 0, "3.1415927410");  // the exact binary value, fixed form
    expect_written(3.1415927f, 12, 0, 1, "314159274E-8");  // one below the full width
}

TEST(D2a, LeftAdjustedOrAFieldOfHashes) {
    EXPECT_EQ(util::d2a(42.0, 22), "4.200000000000000E+001");
    EXPECT_EQ(util::d2a(42.0, 30), "4.200000000000000E+001        ");
    EXPECT_EQ(util::d2a(-42.0, 40), util::field("-4.200000000000000E+001", 40));
    EXPECT_EQ(util::d2a(42.0, 10, 4), "42.0      ");
    EXPECT_EQ(util::d2a(3.14159265358979, 8), "3.141593");
    EXPECT_EQ(util::d2a(9.9999E+9, 6, 5), "10.E9 ");
    // The hash field is w = min(length, 29, limit) wide; the rest stays blank.
    EXPECT_EQ(util::d2a(1.0E+300, 20), std::string(20, '#'));
    EXPECT_EQ(util::d2a(1.0E+300, 40), std::string(29, '#') + std::string(11, ' '));
    EXPECT_EQ(util::d2a(-0.000123456789, 20, 5), "#####" + std::string(15, ' '));
    EXPECT_EQ(util::d2a(1.0, 0), "");
}

TEST(R2a, SinglePrecisionThroughWrtsig) {
    EXPECT_EQ(util::r2a(3.1415927f, 13), "3.1415927E+00");
    EXPECT_EQ(util::r2a(3.1415927f, 20), util::field("3.1415927E+00", 20));
    EXPECT_EQ(util::r2a(0.5f, 5), ".5000");
    EXPECT_EQ(util::r2a(5.0E-40f, 10), std::string(10, '#'));
    EXPECT_EQ(util::r2a(5.0E-40f, 40), std::string(29, '#') + std::string(11, ' '));
}

// Runs the call, which must stop the run through sub_error naming the routine.
void expect_programming_error(const std::function<void()>& call, const std::string& routine) {
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        call();
    } catch (const util::RunEnd& end) {
        status = end.status;
    }
    util::console_flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n *** PROGRAMMING ERROR CALLING SUBROUTINE " + routine + " ***\n");
    EXPECT_EQ(status, util::status_reported);
}

TEST(RealToText, CallsOutsideTheContractAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expect_programming_error([&] { util::d2a(nan, 20); }, "D2A");
    expect_programming_error([&] { util::d2a(-inf, 20); }, "D2A");
    expect_programming_error([] { util::d2a(1.0, 20, 0); }, "D2A");
    expect_programming_error([] { util::r2a(std::numeric_limits<float>::infinity(), 20); }, "R2A");
    expect_programming_error([] { util::r2a(1.0f, 20, -3); }, "R2A");
    int ifail = 0;
    double value_written = 0;
    std::string text(32, ' ');
    expect_programming_error([&] { util::wrtsig(ifail, nan, text, 10, 1, value_written, 0); }, "WRTSIG");
    expect_programming_error([&] { util::wrtsig(ifail, 1.0, text, 0, 1, value_written, 0); }, "WRTSIG");
    std::string short_text(20, ' ');
    expect_programming_error([&] { util::wrtsig(ifail, 1.0, short_text, 10, 1, value_written, 0); }, "WRTSIG");
}

// --- Property test over random values and widths.

// Significant digits of the mantissa: from its first non-zero digit to its end.
int significant_digits(const std::string& text) {
    const std::string mantissa = text.substr(0, text.find('E'));
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return 0;
    return static_cast<int>(std::count_if(mantissa.begin() + static_cast<std::ptrdiff_t>(first), mantissa.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }));
}

// Power of ten of the text's last mantissa digit.
int last_digit_place(const std::string& text) {
    const std::size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    return exponent - decimals;
}

class Random {
public:
    std::uint64_t next() {
        state_ += 0x9e3779b97f4a7c15ULL;  // splitmix64: the same sequence everywhere
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t state_ = 20240604;
};

// Values of every magnitude, with many just below a power of ten (rounding
// carries), whole numbers and short decimals.
double random_value(Random& random, int min_exponent, int max_exponent) {
    const int exponent = min_exponent + random.below(max_exponent - min_exponent + 1);
    double value = 0;
    switch (random.below(4)) {
    case 0: value = (1 + 9 * random.unit()) * std::pow(10.0, exponent); break;
    case 1: value = (1 - std::pow(10.0, -1 - random.below(17))) * std::pow(10.0, exponent); break;
    case 2: value = std::round(random.unit() * std::pow(10.0, random.below(12))); break;
    default: value = std::round(random.unit() * 1e6) / std::pow(10.0, random.below(10)); break;
    }
    return random.below(2) ? -value : value;
}

TEST(Wrtsig, RandomValuesAndWidths) {
    Random random;
    struct Mode {
        int precision_flag, no_point, min_exponent, max_exponent, digits;  // digits: of the full form
    } modes[] = {{1, 0, -310, 300, 16}, {1, 1, -310, 300, 16}, {0, 0, -46, 37, 8}, {0, 1, -46, 37, 8}};
    constexpr int widths = 25;
    int shown = 0;
    for (int sample = 0; sample < 4000; ++sample) {
        for (const Mode& mode : modes) {
            double value = random_value(random, mode.min_exponent, mode.max_exponent);
            if (mode.precision_flag == 0) value = static_cast<float>(value);
            int best = -1;  // most significant digits shown at a narrower width
            for (int width = 1; width <= widths; ++width) {
                const Result result = significant(value, width, mode.precision_flag, mode.no_point);
                SCOPED_TRACE(testing::Message() << value << " in width " << width << " precision "
                                                << mode.precision_flag << " no_point " << mode.no_point
                                                << ": '" << result.text << "'");
                ASSERT_GE(result.ifail, 0);
                ASSERT_LE(result.ifail, 3);
                if (mode.precision_flag == 1 && mode.no_point == 0) {
                    const std::string d2a = util::d2a(value, 32, width);
                    EXPECT_EQ(util::trim_right(d2a),
                              result.ifail == 0 ? result.text : std::string(std::min(width, 29), '#'));
                }
                if (result.ifail != 0) continue;
                ++shown;
                ASSERT_LE(static_cast<int>(result.text.size()), width);
                ASSERT_FALSE(result.text.empty());
                ASSERT_EQ(result.text.find(' '), std::string::npos);
                double read_back = 0;
                ASSERT_TRUE(util::read_real_field(result.text, 0, read_back));
                ASSERT_EQ(read_back, result.value_written);
                ASSERT_EQ(c_read(result.text), result.value_written);
                // The text is the value rounded at its last digit.
                // (Reading the decimal back adds at most half a unit in the last binary place.)
                const double half_place = 0.5 * std::pow(10.0, last_digit_place(result.text));
                ASSERT_LE(std::abs(result.value_written - value),
                          half_place * (1 + 1e-9) + std::abs(value) * 0x1.0p-53);
                // More digits than the full form carries are not counted: it
                // is wider than the fixed forms below it, with fewer digits.
                if (value != 0) {
                    const int digits = std::min(significant_digits(result.text), mode.digits);
                    ASSERT_GE(digits, best);
                    best = digits;
                }
            }
        }
    }
    EXPECT_GT(shown, 4000 * 4 * widths / 2);
}

}  // namespace
