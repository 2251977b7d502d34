// The number-forms engine: format texts, output editing, records and
// reversion, overflow in data files, internal writes and the input forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "numform.h"
#include "test_support.h"
#include "units.h"

namespace {

using util::Format;
using util::FormatArg;
using util::Overflow;

// Builds the format anew from its text on each call, so an invalid text throws here too, before a
// value is edited. The result has a line feed between records and none after the last;
// format_append, used further down, ends the last record as well.
std::string out(const char* format, std::initializer_list<FormatArg> args,
                Overflow overflow = Overflow::asterisks) {
    return util::format_text(Format(format, overflow), args);
}

// The expected text of a number that does not fit its field: n asterisks, one per column. n must
// not be negative, as the cast would turn it into a huge length.
std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// One output case. The value is a double, so single precision has a test of its own below;
// expected is a std::string rather than a pointer so that stars() and joined texts can be used in
// the tables.
struct RealCase {
    const char* format;
    double value;
    std::string expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RealCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.format << " of " << c.value; }

// Empty fixture that carries the parameter; the Fixed, Exponent and General tables below all run
// through its one test.
class RealOutput : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealOutput, EditsTheValue) {
    const RealCase& c = GetParam();
    EXPECT_EQ(out(c.format, {c.value}), c.expected) << c.format << " of " << c.value;
}

// Fw.d rounds the exact binary value. 12.0625 is a true tie at three decimals and goes to the even
// 12.062, while at four decimals it is exact. The 0 before the point is optional and gives way
// when the field is tight: -0.5 is "-0.5000" in F7.4 but "-.5000" in F6.4. A value that needs more
// columns becomes asterisks: 1.0e8 in F13.4 would take nine digits, the point and four decimals,
// 14 in all.
INSTANTIATE_TEST_SUITE_P(
    Fixed, RealOutput,
    ::testing::Values(
        // Ties of the exact binary value round to the even digit.
        RealCase{"(F13.4)", 0.03125, "       0.0312"},
        RealCase{"(F13.4)", 12.0625, "      12.0625"},
        RealCase{"(F13.3)", 12.0625, "       12.062"},
        RealCase{"(F13.3)", 12.0635, "       12.063"},  // 12.0634999... in binary
        RealCase{"(F4.0)", 2.5, "  2."},
        RealCase{"(F4.0)", 3.5, "  4."},
        // No sign when every shown digit is zero.
        RealCase{"(F13.4)", -0.00004, "       0.0000"},
        RealCase{"(F13.4)", -0.0, "       0.0000"},
        RealCase{"(F13.4)", -0.00006, "      -0.0001"},
        RealCase{"(F13.4)", 0.5, "       0.5000"},
        RealCase{"(F12.3)", -0.0004, "       0.000"},
        RealCase{"(F5.4)", -0.00004, ".0000"},
        RealCase{"(F1.0)", 0.3, "."},
        RealCase{"(F2.0)", 0.3, "0."},
        RealCase{"(F5.4)", 0.5, ".5000"},
        RealCase{"(F6.4)", -0.5, "-.5000"},
        RealCase{"(F7.4)", -0.5, "-0.5000"},
        RealCase{"(F13.4)", 99999999.99994, "99999999.9999"},
        RealCase{"(F13.4)", 1.0e8, stars(13)},
        RealCase{"(F13.4)", -1.0e7, stars(13)},
        RealCase{"(F13.4)", -9999999.99994, "-9999999.9999"},
        RealCase{"(F12.3)", 1.0e300, stars(12)},
        RealCase{"(F8.3)", 5e-324, "   0.000"}));

// A scale factor k moves the point and corrects the exponent. With d = 5, 123.456 has two digits
// before the point and four after it under 2P (12.3456E+001), and two zeros and three digits after
// the point under -2P (0.00123E+05). k must lie above -d and not beyond d + 1, so 6P still works
// and 7P gives asterisks. Without an Ee part a three-digit exponent takes the place of the letter
// E (1.0000000-300); an explicit E2 leaves no such way out.
INSTANTIATE_TEST_SUITE_P(
    Exponent, RealOutput,
    ::testing::Values(
        RealCase{"(1PE13.7)", 1.0, "1.0000000E+00"},
        RealCase{"(1PE13.7)", -1.0, stars(13)},
        RealCase{"(1PE14.7)", -1.0, "-1.0000000E+00"},
        RealCase{"(1PE23.15E3)", -1.0, "-1.000000000000000E+000"},
        RealCase{"(1PE22.15E3)", 42.0, "4.200000000000000E+001"},
        RealCase{"(1PE14.7)", 1.0e-300, " 1.0000000-300"},
        RealCase{"(1PE14.7)", 1.0e100, " 1.0000000+100"},
        RealCase{"(1PE14.7)", 5e-324, " 4.9406565-324"},
        RealCase{"(E12.5E3)", 123.456, "0.12346E+003"},
        RealCase{"(2PE12.5E3)", 123.456, "12.3456E+001"},
        RealCase{"(E11.5E3)", 123.456, ".12346E+003"},
        RealCase{"(E10.5E3)", 123.456, stars(10)},
        RealCase{"(-2PE12.5)", 123.456, " 0.00123E+05"},
        RealCase{"(6PE12.5)", 123.456, " 123456.E-03"},
        RealCase{"(7PE12.5)", 123.456, stars(12)},   // k beyond d + 1
        RealCase{"(-5PE12.5)", 123.456, stars(12)},  // k not above -d
        RealCase{"(1PE13.7)", 9.99999996, "1.0000000E+01"},
        // Zero: every digit 0, the exponent part of 0, no sign.
        RealCase{"(1PE13.7)", 0.0, "0.0000000E+00"},
        RealCase{"(1PE13.7)", -0.0, "0.0000000E+00"},
        RealCase{"(E12.5E3)", 0.0, "0.00000E+000"},
        RealCase{"(2PE12.5)", 0.0, " 00.0000E+00"},
        // The exponent needs more digits than the form has.
        RealCase{"(1PE12.4E1)", 1.0e10, stars(12)},
        RealCase{"(1PE12.4E2)", 1.0e100, stars(12)},
        RealCase{"(1PE40.3E30)", -1.0e-5, "  -1.000E-" + std::string(29, '0') + "5"}));

// Gw.d picks its form after rounding to d digits: from 0.1 up to below 10**d it is fixed with four
// blanks in place of the exponent, otherwise it is the E form. In G14.7, 123.456 has three digits
// before the point, so it is edited as F10.4 and then the four blanks. 9999999.5 would round to
// 10000000, eight digits, and so takes the exponent; 9999999.4 rounds to 9999999 and stays fixed.
// Zero is edited as if it had one digit before the point.
INSTANTIATE_TEST_SUITE_P(
    General, RealOutput,
    ::testing::Values(
        RealCase{"(1PG14.7)", 0.0, "  0.000000    "},
        RealCase{"(1PG14.7)", -0.0, "  0.000000    "},
        RealCase{"(1PG14.7)", 1.0, "  1.000000    "},
        RealCase{"(1PG14.7)", 1.23456789e10, " 1.2345679E+10"},
        RealCase{"(1PG14.7)", 9999999.5, " 9.9999995E+06"},
        RealCase{"(1PG14.7)", 9999999.4, "  9999999.    "},
        RealCase{"(1PG14.7)", 0.1, " 0.1000000    "},
        RealCase{"(1PG14.7)", 0.09999999, " 9.9999990E-02"},
        RealCase{"(1PG14.7)", 0.099999999, " 0.1000000    "},  // rounds up to 0.1
        RealCase{"(1PG14.7)", -2.5e-5, "-2.5000000E-05"},
        RealCase{"(1PG14.7)", 1.0e-300, " 1.0000000-300"},
        RealCase{"(1PG14.7)", 123.456, "  123.4560    "},
        RealCase{"(1PG14.7)", -123.456, " -123.4560    "},
        RealCase{"(1PG14.7)", 9999.9995, "  9999.999    "},
        RealCase{"(1PG14.7)", 20.0, "  20.00000    "},
        RealCase{"(G14.7)", 1.23456789e10, " 0.1234568E+11"},
        RealCase{"(1PG16.9)", 1.0, "  1.00000000    "},
        RealCase{"(1PG16.9)", 1.23456789e10, " 1.234567890E+10"},
        RealCase{"(1PG16.9)", -1.0e-300, "-1.000000000-300"},
        RealCase{"(G6.2)", 12.0, "**    "},  // the fixed form's F2.0 overflows
        // G0.d: no blanks, every leading 0 present.
        RealCase{"(G0.11)", 1.0, "1.0000000000"},
        RealCase{"(G0.11)", 0.5, "0.50000000000"},
        RealCase{"(G0.11)", 123.456, "123.45600000"},
        RealCase{"(G0.11)", 1.0e10, "10000000000."},
        RealCase{"(G0.11)", 1.0e-5, "0.10000000000E-04"},
        RealCase{"(G0.11)", 1.0e-300, "0.10000000000-299"},
        RealCase{"(G0.11)", 0.0, "0.0000000000"},
        RealCase{"(G0.11)", -0.0, "0.0000000000"},
        RealCase{"(G0.11)", -2.5e-5, "-0.25000000000E-04"},
        RealCase{"(G0.11)", 1.0e11, "0.10000000000E+12"},
        RealCase{"(G0.11)", -1.0e300, "-0.10000000000+301"},
        RealCase{"(G0.11)", -0.25, "-0.25000000000"}));

TEST(NumberForms, SinglePrecisionValuesAreEditedFromTheirExactValue) {
    // 0.1f is 0.100000001490116119384765625.
    EXPECT_EQ(out("(1PG14.7)", {0.1f}), " 0.1000000    ");
    // The digits after 1.0000000 belong to the float itself. Editing the double 0.1 instead would
    // show 1.000000000000000E-001.
    EXPECT_EQ(out("(1PE23.15E3)", {0.1f}), " 1.000000014901161E-001");
    EXPECT_EQ(out("(G0.11)", {0.1f}), "0.10000000149");
    // A span of floats is taken element by element like separate arguments. The float nearest to
    // -2.5e-5 is slightly smaller in magnitude, so seven decimals show -2.4999999E-05 and not
    // -2.5000000E-05.
    const std::vector<float> maxima{1.5f, 0.1f, -2.5e-5f};
    EXPECT_EQ(util::format_text(Format("(I3,20000(',',1P,G14.7))"), {7, std::span<const float>(maxima)}),
              "  7,  1.500000    , 0.1000000    ,-2.4999999E-05,");
}

// The integer counterpart of RealCase. The type of value decides which descriptors accept it: an
// int32 goes with I, and an F descriptor throws on it.
struct IntCase {
    const char* format;
    std::int32_t value;
    std::string expected;
};
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.format << " of " << c.value; }

class IntegerOutput : public ::testing::TestWithParam<IntCase> {};

// c.value becomes the single FormatArg of the write, so each case is one record with one field.
TEST_P(IntegerOutput, EditsTheValue) {
    const IntCase& c = GetParam();
    EXPECT_EQ(out(c.format, {c.value}), c.expected) << c.format << " of " << c.value;
}

// The sign needs a column of its own: I3 holds 999 and -99 but neither 1000 nor -100. INT32_MIN is
// the special case, since its magnitude does not fit in an int32; it needs 11 columns, so I11
// shows it and I10 gives asterisks.
INSTANTIATE_TEST_SUITE_P(
    Iw, IntegerOutput,
    ::testing::Values(IntCase{"(I3)", 1000, "***"}, IntCase{"(I3)", 999, "999"},
                      IntCase{"(I3)", -99, "-99"}, IntCase{"(I3)", -100, "***"},
                      IntCase{"(I8)", -9999999, "-9999999"}, IntCase{"(I4)", 0, "   0"},
                      IntCase{"(I1)", 0, "0"}, IntCase{"(I11)", INT32_MIN, "-2147483648"},
                      IntCase{"(I10)", INT32_MIN, stars(10)},
                      IntCase{"(I12)", INT32_MAX, "  2147483647"}));

// The long word is used where it fits with its sign, then the short one, then asterisks. -Infinity
// takes nine columns and fits F13.4, -Inf takes exactly the four of F4.1, and F3.1 is too narrow
// for either. The words are right-justified, and G0.d adds no blanks around them.
TEST(NumberForms, NonFiniteValuesHaveAText) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(out("(F13.4)", {inf}), "     Infinity");
    EXPECT_EQ(out("(F13.4)", {-inf}), "    -Infinity");
    EXPECT_EQ(out("(F4.1)", {-inf}), "-Inf");
    EXPECT_EQ(out("(F3.1)", {-inf}), "***");
    EXPECT_EQ(out("(1PG14.7)", {std::nan("")}), "           NaN");
    EXPECT_EQ(out("(G0.11)", {-inf}), "-Infinity");
}

// --- Format texts.

TEST(NumberForms, RunTimeFormatTexts) {
    // Outside quotes, blanks in a format text have no meaning, not even inside a number or after
    // the closing parenthesis, and letters may be of either case. "(i  12)     " is therefore I12.
    EXPECT_EQ(out("(i  12)     ", {42}), "          42");
    EXPECT_EQ(out("(F 8. 5)", {3.14159265}), " 3.14159");
    EXPECT_EQ(out("( 2pE14. 6E3)", {123.456}), " 12.34560E+001");
    EXPECT_EQ(out("(-1pE14. 6E3)", {123.456}), " 0.012346E+004");
    EXPECT_EQ(out("( 0pE14. 6E3)", {123.456}), " 0.123456E+003");
    EXPECT_EQ(out("(f  50.0)", {2.5}), std::string(48, ' ') + "2.");
    // F8.0 still writes the point. -1234.5 is an exact tie and goes to the even -1234.
    EXPECT_EQ(out("(F 8. 0)", {-1234.5}), "  -1234.");
    EXPECT_EQ(out("(1p,g14.7)", {1.0}), "  1.000000    ");
    // The blank inside "1 0" is dropped as well, so this is 10X followed by I1: ten blanks and the
    // digit.
    EXPECT_EQ(out("(1 0 X, I 1)", {3}), "          3");
}

TEST(NumberForms, LiteralsSlashesAndBlanks) {
    // Inside quotes each character counts, blanks included, and a doubled quote stands for one
    // quote.
    EXPECT_EQ(out("('It''s',I2,' ''q''')", {5}), "It's 5 'q'");
    EXPECT_EQ(out("('a  b',2X,'c')", {}), "a  b  c");
    // A slash ends the current record even if it is empty. The leading one gives an empty first
    // record and the trailing one an empty last record, hence a line feed at both ends.
    EXPECT_EQ(out("(/' Second index must not be less than first index.'/)", {}),
              "\n Second index must not be less than first index.\n");
    EXPECT_EQ(out("(/' File ',A,' not found.')", {"x.dat"}), "\n File x.dat not found.");
    EXPECT_EQ(out("(A,A)", {"ab  ", "c"}), "ab  c");  // trailing blanks of a text stay
    EXPECT_EQ(out("()", {}), "");
    EXPECT_EQ(out("(I2/I2)", {1, 2}), " 1\n 2");
    // Commas may be left out next to a literal or a slash, but not between two data descriptors:
    // (I3 I4) is among the invalid texts below.
    EXPECT_EQ(out("(I2,'x'I2'y'/I2)", {1, 2, 3}), " 1x 2y\n 3");
}

TEST(NumberForms, ScaleFactorHoldsForTheRestOfTheWrite) {
    // The scale factor is state of the running write, not of one descriptor. 1P acts on the second
    // and third field, and an explicit 0P is needed to get 0.10000E+01 back in the fourth.
    EXPECT_EQ(out("(E12.5,1P,E12.5,E12.5,0P,E12.5)", {1.0, 1.0, 1.0, 1.0}),
              " 0.10000E+01 1.00000E+00 1.00000E+00 0.10000E+01");
    // ... across a record break and reversion.
    EXPECT_EQ(out("(1PE10.3/E10.3,(E10.3))", {1.0, 2.0, 3.0, 4.0}),
              " 1.000E+00\n 2.000E+00 3.000E+00\n 4.000E+00");
    // The fixed form of G ignores it; the exponent form uses it.
    EXPECT_EQ(out("(2PG14.7,G14.7)", {5.0, 5.0e10}), "  5.000000     50.000000E+09");
}

TEST(NumberForms, WriteEndsAtTheNextDataDescriptorWhenValuesRunOut) {
    const Format csv("(I3,20000(',',1P,G14.7))");
    // Editing goes on after the last value until a descriptor asks for another one. The third
    // round of the group therefore writes its comma and stops at G14.7, which is where the
    // trailing comma comes from.
    EXPECT_EQ(util::format_text(csv, {7, 1.0, 0.0}), "  7,  1.000000    ,  0.000000    ,");
    EXPECT_EQ(util::format_text(csv, {7}), "  7,");
    const std::vector<double> maxima{1.5, 20.0, -2.5};
    EXPECT_EQ(util::format_text(csv, {7, std::span<const double>(maxima)}),
              "  7,  1.500000    ,  20.00000    , -2.500000    ,");
    // With no values at all the first descriptor, I3, ends the write at once, so not even a comma
    // appears.
    EXPECT_EQ(util::format_text(csv, {}), "");
    EXPECT_EQ(out("(I8,2X,F12.3,2X,F12.3,I4,1000I6)", {1, 100.5, 200.25, 2, 5, 6}),
              "       1       100.500       200.250   2     5     6");
    EXPECT_EQ(out("(I8,2X,F12.3,2X,F12.3)", {1, 100.5, 200.25}),
              "       1       100.500       200.250");
    // Here the closing parenthesis comes before another data descriptor, so the literal behind the
    // last value is written in full.
    EXPECT_EQ(out("(I2,' end')", {1}), " 1 end");
    // A repeat count as large as a count of values can be costs nothing.
    EXPECT_EQ(out("(I3,2147483647(',',1P,G14.7),',')", {7, 1.0}), "  7,  1.000000    ,");
    // 2147483647 is the largest repeat count the tests accept; 2147483648 is refused among the
    // invalid formats. The repetitions have to be stepped through as values arrive, not expanded
    // beforehand.
    EXPECT_EQ(out("(2147483647I3)", {1, 2}), "  1  2");
}

TEST(NumberForms, ReversionGoesBackToTheLastGroupWithItsRepeatCount) {
    // Five values for a group that takes two per record. Reversion starts a new record at the
    // group, so I3 is not used again, and the last record ends with the comma of the repetition
    // that found no value.
    const std::vector<double> v{1, 2, 3, 4, 5};
    EXPECT_EQ(util::format_text(Format("(I3,2(',',1P,G14.7))"), {1, std::span<const double>(v)}),
              "  1,  1.000000    ,  2.000000    \n"
              ",  3.000000    ,  4.000000    \n"
              ",  5.000000    ,");
    // Values that fill the group's repetitions exactly end there.
    EXPECT_EQ(util::format_text(Format("(I3,2(',',1P,G14.7))"),
                                {1, std::span<const double>(v).first(4)}),
              "  1,  1.000000    ,  2.000000    \n,  3.000000    ,  4.000000    ");
    // Without an inner group, reversion goes back to the start of the whole format.
    EXPECT_EQ(out("(I2,I2)", {1, 2, 3, 4, 5}), " 1 2\n 3 4\n 5");
    // The first record takes 1 to 4. Reversion then resumes at 2(I2) and runs on to the end of the
    // format, so 5 and 6 go to I2 and 7 to I3.
    EXPECT_EQ(out("(I1,2(I2),I3)", {1, 2, 3, 4, 5, 6, 7}), "1 2 3  4\n 5 6  7");
    // The group that closes last, not the outer one of nested groups.
    EXPECT_EQ(out("(I1,(I2,(I3)),I1)", {1, 2, 3, 4, 5, 6}), "1 2  34\n 5  6");
    // Repeating a group does not start a new record: 1 2 3 and 4 5 6 share one line. The seventh
    // value below exhausts the format and opens a new record at the outer 2(...), beginning with
    // I1.
    EXPECT_EQ(out("(2(I1,2(I2)))", {1, 2, 3, 4, 5, 6}), "1 2 34 5 6");
    EXPECT_EQ(out("(2(I1,2(I2)))", {1, 2, 3, 4, 5, 6, 7}), "1 2 34 5 6\n7");
    // 2500 values at 1000 per record make three records, so two line feeds separate them. At two
    // columns a value the size is 2 * 2000 + 2 + 2 * 500 = 5002.
    std::vector<std::int32_t> many(2500);
    for (std::size_t k = 0; k < many.size(); ++k) many[k] = static_cast<std::int32_t>(k % 10);
    const std::string cell = util::format_text(Format("(1000I2)"), {std::span<const std::int32_t>(many)});
    EXPECT_EQ(std::count(cell.begin(), cell.end(), '\n'), 2);
    EXPECT_EQ(cell.size(), 2 * 2000 + 2 + 2 * 500);
}

TEST(NumberForms, ScaleFactorsAndOneRealDescriptorTakeEachValueInARecordOfItsOwn) {
    // A format of this shape has no group to go back to, so each further value repeats the whole
    // format in a new record. The results have to be the same as under the general reversion
    // rules.
    const std::vector<double> v{1.0, -0.5, 1.0e10};
    EXPECT_EQ(util::format_text(Format("(1PG16.9)"), {std::span<const double>(v)}),
              "  1.00000000    \n-0.500000000    \n 1.000000000E+10");
    // The scale factor is taken again for every record, the last one holding.
    EXPECT_EQ(out("(2P,1P,E12.5)", {1.0, 2.0}), " 1.00000E+00\n 2.00000E+00");
    // Doubles and floats may be mixed in one list; each is edited from its own exact value.
    EXPECT_EQ(out("(F6.2)", {1.0, 2.5f, -3.0}), "  1.00\n  2.50\n -3.00");
    EXPECT_EQ(out("(G0.3)", {1.0, 0.25}), "1.00\n0.250");
    // An empty span supplies no values, so G16.9 ends the write before anything is put out.
    EXPECT_EQ(util::format_text(Format("(1PG16.9)"), {std::span<const double>()}), "");
    std::string text(20, '#');
    util::write_internal(text, Format("(F6.2)"), {1.0, 2.0});  // the first record only
    EXPECT_EQ(text, "  1.00" + std::string(14, ' '));
    // The first value is fine and the second is an integer, so the kind has to be checked for each
    // value and not just for the first.
    EXPECT_THROW(util::format_text(Format("(F6.2)"), {1.0, 2}), std::logic_error);
}

TEST(NumberForms, RecordsAreSeparatedOnOutput) {
    // format_append keeps what the text already holds and ends each record, the last one too, with
    // a line feed. Successive calls therefore build up whole lines.
    std::string text = "head\n";
    util::format_append(text, Format("(I2/I2)"), {1, 2});
    util::format_append(text, Format("(I2)"), {3});
    EXPECT_EQ(text, "head\n 1\n 2\n 3\n");
    const std::vector<FormatArg> args{1, 2, 3};
    text.clear();
    // The same call with a span, for argument lists built at run time; reversion splits the three
    // values into two records as usual.
    util::format_append(text, Format("(I2,I2)"), std::span<const FormatArg>(args));
    EXPECT_EQ(text, " 1 2\n 3\n");
}

TEST(NumberForms, InternalWriteCutsAndFillsTheText) {
    // Filled with '#' so that a column the write failed to blank would show up. write_internal
    // keeps the length of the text: a shorter record is filled with blanks on the right.
    std::string text(10, '#');
    util::write_internal(text, Format("(I3)"), {42});
    EXPECT_EQ(text, " 42       ");
    // The record is the 16 columns " 1.234567890E+10". Ten of them fit, and the rest, the exponent
    // included, is cut without an error or asterisks.
    util::write_internal(text, Format("(1PG16.9)"), {1.23456789e10});
    EXPECT_EQ(text, " 1.2345678");
    std::string wide(30, 'x');
    util::write_internal(wide, Format("(1PG16.9)"), {1.0});
    EXPECT_EQ(wide, "  1.00000000" + std::string(18, ' '));
    util::write_internal(wide, Format("(I2/I2)"), {1, 2});  // the first record only
    EXPECT_EQ(wide, " 1" + std::string(28, ' '));
    // A text of length zero stays empty; it is not enlarged to hold the field.
    std::string empty;
    util::write_internal(empty, Format("(I5)"), {1});
    EXPECT_EQ(empty, "");
}

TEST(NumberForms, InvalidFormatsAreProgrammingErrors) {
    // Among the refused texts are unbalanced parentheses, missing or zero widths, zero repeat
    // counts, stray commas, unknown letters, very deep nesting and oversized numbers. 2147483648
    // is one more than the repeat count accepted above. As blanks do not count, (I3 I4) reads as
    // I3I4 and lacks its comma.
    for (const char* bad :
         {"I3", "(I3", "(I3))", "(I0)", "(I)", "(F5)", "(F5.)", "(E10.3E0)", "(G10.0)", "(Q3)",
          "(I3 I4)", "(3)", "(+2X)", "(0X)", "('abc)", "(I3,,I4)", "(I3,)", "(,I3)", "(I3),",
          "(i    )", "(0I3)", "(A5)", "(X)", "(2/)", "(\"x\")", "(I999999999)", "((((((((((((((((((((I1))))))))))))))))))))",
          "(2147483648I3)", "(999999999X,I3)", "(999999999P,E10.3)"}) {
        // The constructor alone must throw, before any value is given. The braces matter:
        // Format(bad); as a statement would declare a new variable named bad instead of parsing
        // the text.
        EXPECT_THROW(Format{bad}, std::logic_error) << bad;
    }
}

TEST(NumberForms, ValuesOfTheWrongKindAreProgrammingErrors) {
    EXPECT_THROW(out("(I3)", {1.0}), std::logic_error);
    EXPECT_THROW(out("(F5.1)", {1}), std::logic_error);
    EXPECT_THROW(out("(A)", {1}), std::logic_error);
    EXPECT_THROW(out("(' x')", {1}), std::logic_error);     // no descriptor takes it
    // The first value goes to I2, and reversion then returns to a group that takes no value.
    // Without the check the write would put out records without end, never using up the 2.
    EXPECT_THROW(out("(I2,(' x'))", {1, 2}), std::logic_error);
}

TEST(NumberForms, FormattedWritesToAUnitEndTheirRecords) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("out.txt");
    // The unit stays open across the writes that follow, and the file is compared as a whole at
    // the end, so their order matters.
    ASSERT_TRUE(util::open_unit(31, path, util::Access::write, util::Form::formatted));
    EXPECT_TRUE(util::write_formatted(31, Format("(/' File ',A,' not found.')"), {"a.dat"}));
    // A non-advancing write leaves its record open for the next write.
    EXPECT_TRUE(util::write_formatted_open(31, Format("(I2/' Enter: ')"), {4}));
    // Continues the open record: " Enter: " is followed directly by the three columns of I3, which
    // gives " Enter:  12". This write then ends the line.
    EXPECT_TRUE(util::write_formatted(31, Format("(I3)"), {12}));
    // An empty format still writes a record, which is the blank line at the end of the file.
    EXPECT_TRUE(util::write_formatted(31, Format("()"), {}));
    // Closed before the file is read back, as written text may still be waiting in a buffer until
    // then.
    ASSERT_TRUE(util::close_unit(31));
    EXPECT_EQ(test_support::read_file(path), "\n File a.dat not found.\n 4\n Enter:  12\n\n");
}

// --- Overflow::widen, the form of the data files.

TEST(NumberForms, WidenWritesANumberThatDoesNotFitInTheNarrowestWiderField) {
    // With widen, a number too wide for its field is written in full rather than as asterisks, and
    // a blank goes before it if another number would otherwise touch it. The cases below vary what
    // stands before the number: nothing, a number, a text, a literal or blanks from X.
    const Overflow w = Overflow::widen;
    EXPECT_EQ(out("(I8,2X,F12.3,2X,F12.3,I4,1000I6)", {1, 100.5, 200.25, 2, 99999, 1234567}, w),
              "       1       100.500       200.250   2 99999 1234567");
    // 1000000000.0000 takes 15 columns instead of 13. The 3X already keeps the numbers apart, so
    // no further blank is added, and the rest of the record simply moves to the right.
    EXPECT_EQ(out("(F13.4,3X,F13.4,3X,F13.4)", {1.0e9, 1.0e9, -1.0}, w),
              "1000000000.0000   1000000000.0000         -1.0000");
    EXPECT_EQ(out("(I3)", {1001}, w), "1001");
    // The first number starts the record and needs no blank. The second stands directly behind a
    // digit, and without one the two would read as 10011002.
    EXPECT_EQ(out("(I3,I3)", {1001, 1002}, w), "1001 1002");
    EXPECT_EQ(out("(I2,I2)", {5, -10}, w), " 5 -10");
    EXPECT_EQ(out("(F5.0,I2)", {1.0, 123}, w), "   1. 123");  // after a decimal point
    EXPECT_EQ(out("(A,I2)", {"x", 123}, w), "x123");
    EXPECT_EQ(out("(I2,',',I2)", {5, 123}, w), " 5,123");
    EXPECT_EQ(out("(1PE13.7)", {-1.0}, w), "-1.0000000E+00");
    EXPECT_EQ(out("(I8,2X,F12.3)", {12345678, -1.0e9}, w), "12345678  -1000000000.000");
    EXPECT_EQ(out("(I8,F12.3)", {12345678, -1.0e9}, w), "12345678 -1000000000.000");
    EXPECT_EQ(out("(F3.3)", {0.5}, w), ".500");  // narrowest: no leading 0
    // Just the exponent outgrows its form here. With two exponent digits the number takes ten
    // columns, so the field keeps its width of 12 and its two leading blanks.
    EXPECT_EQ(out("(1PE12.4E1)", {1.0e10}, w), "  1.0000E+10");
    // The fixed part of G6.2 has two columns and 12. needs three. The four blanks that stand for
    // the exponent are kept, so the field becomes seven wide.
    EXPECT_EQ(out("(G6.2)", {12.0}, w), "12.    ");
    EXPECT_EQ(out("(I2,G6.2)", {1, 12.0}, w), " 1 12.    ");
    EXPECT_EQ(out("(I3,1PE8.2)", {1, -1.5e100}, w), "  1 -1.50E+100");
    // A number that fills its field right behind another one is moved apart from it.
    EXPECT_EQ(out("(I4,1000I6)", {4, 99999, 100000, 100002, 12}, w), "   4 99999 100000 100002    12");
    // -99999 fits I6 exactly, yet it is moved by one column because it would touch the 7. The
    // blank thus depends on the neighbour and not on an overflow alone.
    EXPECT_EQ(out("(I2,I6)", {7, -99999}, w), " 7 -99999");
    EXPECT_EQ(out("(F5.3,F5.3)", {0.5, 0.25}, w), "0.500 0.250");
    // Behind a text no blank is added, even where the number fills its field.
    EXPECT_EQ(out("(A,I3)", {"x", 123}, w), "x123");
}

TEST(NumberForms, WidenLeavesEveryRecordWhoseNumbersFitAsItIs) {
    // Paired by index with args below, so both arrays must keep the same length and order.
    const char* formats[] = {"(I8,2X,F12.3,2X,F12.3,I4,1000I6)", "(F13.4,3X,F13.4,3X,F13.4)",
                             "(I3,20000(',',1P,G14.7))", "(1PE14.7,1PE23.15E3)"};
    // Several values are the widest their fields hold: 12345678 fills I8, 99999999.9999 fills
    // F13.4 and -1.0e-99 fills G14.7 with its sign. None of the fields filled this way stands
    // directly behind another number, where a blank would be due.
    const std::vector<FormatArg> args[] = {
        {12345678, -999999.999, 99999999.9994, 12, 12345, 0, 99999},
        {-0.00004, 99999999.9999, -9999999.9999},
        {999, 1.0, -1.0e-99, 9999999.5},
        {9.99999994e98, 1.0e-300}};
    for (std::size_t k = 0; k < std::size(formats); ++k) {
        std::string a, b;
        util::format_append(a, Format(formats[k]), std::span<const FormatArg>(args[k]));
        util::format_append(b, Format(formats[k], Overflow::widen), std::span<const FormatArg>(args[k]));
        EXPECT_EQ(a, b) << formats[k];
        // Equal texts alone would also pass if both held asterisks, so this makes sure that the
        // values really fit.
        EXPECT_EQ(a.find('*'), std::string::npos) << a;
    }
}

TEST(NumberForms, WidenKeepsTheLetterEOfAThreeDigitExponent) {
    const Overflow w = Overflow::widen;
    // One value list with its expected text under each overflow mode. The two differ where an
    // exponent has three digits.
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* widened;
        const char* plain;
    };
    // Getting the E back costs one column. 2.0000000E+300 has 14 characters, so G14.7 holds it by
    // giving up the leading blank; with a minus sign it has 15 and the field grows by one.
    const Case cases[] = {
        // One wider than the field, where the sign takes the column the E needs.
        {"(1PG14.7)", {-2.0e300}, "-2.0000000E+300", "-2.0000000+300"},
        {"(1PG14.7)", {2.0e300}, "2.0000000E+300", " 2.0000000+300"},
        {"(1PG14.7)", {1.0e-120}, "1.0000000E-120", " 1.0000000-120"},
        {"(1PG16.9)", {-1.0e300}, "-1.000000000E+300", "-1.000000000+300"},
        {"(1PE13.7)", {1.0e-120}, "1.0000000E-120", "1.0000000-120"},
        {"(G0.11)", {1.0e-300}, "0.10000000000E-299", "0.10000000000-299"},
        {"(G0.11)", {-1.0e300}, "-0.10000000000E+301", "-0.10000000000+301"},
        // A blank before it only where a number stands directly before it.
        {"(I3,',',1P,G14.7)", {7, -2.0e300}, "  7,-2.0000000E+300", "  7,-2.0000000+300"},
        {"(I3,1P,G14.7)", {7, -2.0e300}, "  7 -2.0000000E+300", "  7-2.0000000+300"},
        {"(I3,1P,G14.7)", {7, 2.0e300}, "  7 2.0000000E+300", "  7 2.0000000+300"},
        // Two digits stay as they are.
        {"(1PG14.7)", {-2.0e99}, "-2.0000000E+99", "-2.0000000E+99"},
    };
    for (const Case& c : cases) {
        // Both modes run on the same arguments. The two pairs must have the same type, here
        // Overflow and const char*, or the braced list would not compile.
        for (const auto& [overflow, expected] : {std::pair{w, c.widened}, std::pair{Overflow::asterisks, c.plain}}) {
            std::string got;
            util::format_append(got, Format(c.format, overflow), std::span<const FormatArg>(c.args));
            // The line feed is added here because format_append ends its record and the table
            // lists just the fields.
            EXPECT_EQ(got, std::string(expected) + "\n") << c.format;
        }
    }
}

// --- Input forms.

struct IntInput {
    const char* field;
    bool ok;
    std::int32_t value;
};
void PrintTo(const IntInput& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class IntegerInput : public ::testing::TestWithParam<IntInput> {};

TEST_P(IntegerInput, ReadsTheField) {
    const IntInput& c = GetParam();
    // Starts at -1, which no accepted case expects, so a read that reports success without storing
    // a value is noticed. After a refusal the variable is not checked.
    std::int32_t v = -1;
    EXPECT_EQ(util::read_integer_field(c.field, v), c.ok) << '"' << c.field << '"';
    if (c.ok) {
        EXPECT_EQ(v, c.value) << '"' << c.field << '"';
    }
}

// Blanks are dropped wherever they stand, so " - 1 2 " is -12, and a field with nothing else is 0.
// A sign without digits is refused, and so is a tab, which does not count as a blank. The range is
// that of int32 and is judged by value, not by length: 23 digits that are mostly leading zeros
// still give 42.
INSTANTIATE_TEST_SUITE_P(
    Iw, IntegerInput,
    ::testing::Values(IntInput{"  12  ", true, 12}, IntInput{"+7", true, 7},
                      IntInput{"    ", true, 0}, IntInput{"", true, 0},
                      IntInput{"1 2", true, 12}, IntInput{" - 1 2 ", true, -12},
                      IntInput{"-0", true, 0}, IntInput{"2147483647", true, INT32_MAX},
                      IntInput{"-2147483648", true, INT32_MIN},
                      IntInput{"00000000000000000000042", true, 42},
                      IntInput{"2147483648", false, 0}, IntInput{"-2147483649", false, 0},
                      IntInput{"99999999999999999999999", false, 0},
                      IntInput{"1.0", false, 0}, IntInput{"12a", false, 0},
                      IntInput{"1e3", false, 0}, IntInput{"--1", false, 0},
                      IntInput{"+-1", false, 0}, IntInput{"1-", false, 0},
                      IntInput{"+", false, 0}, IntInput{" - ", false, 0},
                      IntInput{"\t1", false, 0}, IntInput{"1,2", false, 0}));

// decimals is the d of Fw.d, which places the point in a field that has none of its own.
struct RealInput {
    const char* field;
    int decimals;
    bool ok;
    double value;
};
void PrintTo(const RealInput& c, std::ostream* os) { *os << '"' << c.field << "\" d=" << c.decimals; }

class RealFieldInput : public ::testing::TestWithParam<RealInput> {};

TEST_P(RealFieldInput, ReadsTheField) {
    const RealInput& c = GetParam();
    double v = -1;
    EXPECT_EQ(util::read_real_field(c.field, c.decimals, v), c.ok) << '"' << c.field << '"';
    if (c.ok) {
        // NaN is unequal to itself, so EXPECT_EQ would fail on a correct result. The other values
        // are compared exactly, without a tolerance.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.field;
        else
            EXPECT_EQ(v, c.value) << '"' << c.field << '"';
    }
}

// Shared by the table below, where overflowing numbers are expected to read as infinity.
constexpr double inf = std::numeric_limits<double>::infinity();

// d applies only without a point in the field: 1234 with d = 2 is 12.34, but 12.34 with d = 3
// stays 12.34. An exponent is applied on top, so 1234e1 with d = 2 is 123.4. The exponent letter
// may be E or D, or be left out before a sign: 1.5+3 is 1500. Too large or too small a number is
// no error and gives an infinity or 0, whereas a field without mantissa digits, such as "." or
// "e3", is refused unless it is blank.
INSTANTIATE_TEST_SUITE_P(
    Fw, RealFieldInput,
    ::testing::Values(
        RealInput{"15", 0, true, 15}, RealInput{".5", 0, true, 0.5},
        RealInput{"-1.5d-3", 0, true, -0.0015}, RealInput{"1.5+3", 0, true, 1500},
        RealInput{"1.5e3", 0, true, 1500}, RealInput{"1.5D3", 0, true, 1500},
        RealInput{"1.5E+3", 0, true, 1500}, RealInput{"1.5-3", 0, true, 0.0015},
        RealInput{" 1 . 5 e 3 ", 0, true, 1500}, RealInput{"    ", 0, true, 0},
        RealInput{"", 0, true, 0}, RealInput{"5.", 0, true, 5}, RealInput{"+.5e1", 0, true, 5},
        RealInput{"2.5E3", 0, true, 2500}, RealInput{"1.0d-2", 0, true, 0.01},
        RealInput{"1234", 2, true, 12.34}, RealInput{"12.34", 3, true, 12.34},
        RealInput{"1234e1", 2, true, 123.4}, RealInput{"0.1", 0, true, 0.1},
        RealInput{"000000000000000000000000000000000000000000000001.5", 0, true, 1.5},
        RealInput{"1e400", 0, true, inf}, RealInput{"-1e400", 0, true, -inf},
        RealInput{"1e-400", 0, true, 0}, RealInput{"4.9406564584124654e-324", 0, true, 5e-324},
        RealInput{"1.7976931348623157e308", 0, true, 1.7976931348623157e308},
        RealInput{"1e999999999999999999", 0, true, inf},
        RealInput{"Inf", 0, true, inf}, RealInput{"-inf", 0, true, -inf},
        RealInput{"+Infinity", 0, true, inf}, RealInput{"INFINITY", 0, true, inf},
        RealInput{"nan", 0, true, std::nan("")}, RealInput{"NaN", 0, true, std::nan("")},
        RealInput{"1,5", 0, false, 0}, RealInput{"e3", 0, false, 0},
        RealInput{".", 0, false, 0}, RealInput{"+", 0, false, 0}, RealInput{"-", 0, false, 0},
        RealInput{"1.5e", 0, false, 0}, RealInput{"1.5+", 0, false, 0}, RealInput{"1e+", 0, false, 0},
        RealInput{"-.5-1", 0, true, -0.05}, RealInput{"123", 5, true, 0.00123},
        RealInput{"1.5q3", 0, false, 0}, RealInput{"1..5", 0, false, 0},
        RealInput{"1.5.", 0, false, 0}, RealInput{"nan(1)", 0, false, 0},
        RealInput{"infin", 0, false, 0}, RealInput{"--1", 0, false, 0},
        RealInput{"1e3.5", 0, false, 0}, RealInput{"1e++3", 0, false, 0},
        RealInput{"1\t", 0, false, 0}, RealInput{"0x10", 0, false, 0},
        RealInput{"1;2", 0, false, 0}));

TEST(NumberForms, RealInputGivesTheNearestValue) {
    // Every digit counts, also far beyond seventeen of them.
    std::string digits = "0.1" + std::string(400, '0') + "1";
    double v = 0;
    // The last digit stands 402 places behind the point and is far too small to move the result
    // away from 0.1, but the reader has to get through the whole field without refusing it.
    ASSERT_TRUE(util::read_real_field(digits, 0, v));
    EXPECT_EQ(v, 0.1);
    // Just above the midpoint between 1 and the next float: rounding through a
    // double would land on the midpoint and then round to 1.
    float f = 0;
    ASSERT_TRUE(util::read_real_field("1.0000000596046447753906251", 0, f));
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    ASSERT_TRUE(util::read_real_field("1.000000059604644775390625", 0, f));
    EXPECT_EQ(f, 1.0f);  // the exact midpoint goes to the even value
    // Beyond the range of a float though not of a double, so the limit that counts is that of the
    // variable read into.
    ASSERT_TRUE(util::read_real_field("1e39", 0, f));
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(util::read_real_field("-1e-50", 0, f));
    EXPECT_EQ(f, 0.0f);
    // 0.0f and -0.0f compare equal, so the sign that must survive the underflow needs a check of
    // its own.
    EXPECT_TRUE(std::signbit(f));
    // Slightly above the largest float, yet nearer to it than to the next step, so it rounds down
    // to the maximum and not to infinity.
    ASSERT_TRUE(util::read_real_field(" 3.4028235e38", 0, f));
    EXPECT_EQ(f, std::numeric_limits<float>::max());
}

TEST(NumberForms, InternalReadTakesTheFieldOfItsFormat) {
    std::int32_t i = 0;
    double d = 0;
    float f = 0;
    // The text has four characters and the field twelve: a text that ends early is read as far as
    // it goes.
    EXPECT_EQ(util::read_internal("  42", Format("(i  12)"), i), util::ReadOutcome::done);
    EXPECT_EQ(i, 42);
    // The opposite case: I2 takes the first two characters, and the 345 behind them is neither
    // read nor an error.
    EXPECT_EQ(util::read_internal("12345", Format("(i2)"), i), util::ReadOutcome::done);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(util::read_internal("1.0", Format("(i 5)"), i), util::ReadOutcome::error);
    EXPECT_EQ(util::read_internal("2.5E3", Format("(f  50.0)"), d), util::ReadOutcome::done);
    EXPECT_EQ(d, 2500.0);
    // The d of the format reaches the field reader: 15 has no point, so F8.1 makes it 1.5.
    EXPECT_EQ(util::read_internal("15", Format("(F 8. 1)"), d), util::ReadOutcome::done);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(util::read_internal("0.1", Format("(f 10.0)"), f), util::ReadOutcome::done);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(util::read_internal("abc", Format("(f 10.0)"), f), util::ReadOutcome::error);
    // Bad data is reported through ReadOutcome, since it can come with any input. A descriptor
    // that does not match the type of the variable is a mistake in the program and throws,
    // although the text "1" would be valid for either type.
    EXPECT_THROW(util::read_internal("1", Format("(i 5)"), d), std::logic_error);
    EXPECT_THROW(util::read_internal("1", Format("(f 5.0)"), i), std::logic_error);
}

}  // namespace
