#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "utility.h"

namespace {

// Number texts name lines, points and counts in messages and files: whole,
// with no blank, and for 32-bit values the very text of i2a.
TEST(NumberText, WholeDecimalWithoutBlanks) {
    const struct {
        std::int64_t value;
        const char* text;
    } rows[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1234567890, "1234567890"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {std::int64_t{1} << 40, "1099511627776"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(util::number_text(row.value), row.text) << row.value;
        const bool in_32_bits = row.value >= std::numeric_limits<std::int32_t>::min() &&
                                row.value <= std::numeric_limits<std::int32_t>::max();
        if (in_32_bits) {
            const std::string i2a_text = util::i2a(static_cast<std::int32_t>(row.value), 30);
            EXPECT_EQ(util::number_text(row.value), util::trim_right(i2a_text)) << row.value;
        }
    }
}

}  // namespace
