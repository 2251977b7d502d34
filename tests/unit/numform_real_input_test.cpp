// Fw.0 input of ordinary decimal numbers against std::from_chars, which
// rounds to nearest: short mantissas take a fast path, which must end at
// the same double.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "numform.h"

namespace {

TEST(RealInput, DecimalNumbersReadAsTheNearestDouble) {
    std::mt19937_64 random(31337);
    std::uniform_int_distribution<int> digit_count(1, 18), digit(0, 9), exponent(-30, 30), coin(0, 1);
    for (int n = 0; n < 300000; ++n) {
        std::string digits;
        const int count = digit_count(random);
        for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + digit(random));
        std::string text = coin(random) ? "-" : "";
        const int point = std::uniform_int_distribution<int>(0, count)(random);
        text += digits.substr(0, point) + "." + digits.substr(point);
        if (text.back() == '.' && text.size() == 1) text += '0';
        if (coin(random)) {
            text += 'e';
            text += std::to_string(exponent(random));
        }
        double expected = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(r.ec, std::errc()) << text;
        double value = 1;
        ASSERT_TRUE(util::read_real_field(text, 0, value)) << text;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " against " << expected;
    }
}

TEST(RealInput, TheLimitsOfTheFastPath) {
    const char* texts[] = {"999999999999999", "9999999999999999", "9007199254740993", "123456789012345e22",
                           "123456789012345e23", "1e-22", "1e-23", "4.9406564584124654e-324", "0.1",
                           "612000.0004", "5120009.9997", "-0.000", "1.7976931348623157e308",
                           // 2^53 and just below it take the fast path at any scale; 19 and 20
                           // digits, leading zeros among them, and values above 2^53 do not.
                           "9007199254740992", "9007199254740991e-22", "-0.9999999999999999", "4.503599627370497e15",
                           "1234567890123456789", "12345678901234567890", "0.00000000000000000001234",
                           "0000000000000000000000001.5", "1.5e-22", "-7.25e21", "2.5e+0"};
    for (const char* text : texts) {
        double expected = 0, value = 1;
        std::from_chars(text, text + std::strlen(text), expected);
        ASSERT_TRUE(util::read_real_field(text, 0, value)) << text;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
}

}  // namespace
