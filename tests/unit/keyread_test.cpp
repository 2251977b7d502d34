/*
 * Feeds scripted console lines to the key reads and checks the return code, the value left behind,
 * the escape flag and the console output. with_console supplies the input and captures output,
 * errors and status, while the read itself runs in a lambda that writes to the test's locals. All
 * reads share the global util::escape_flag, so a test that may set it puts it back to 0. The
 * number-question test relies on this, as it does not clear the flag before its first row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "utility.h"

namespace {

using console_capture::with_console;

TEST(EscapeAnswer, IsOneOfThreePairsAfterLeadingBlanks) {
    // After leading blanks, e or E counts only when a blank or the end of the line follows, while
    // a lower-case ~e counts whatever comes next.
    for (const std::string& answer : std::vector<std::string>{"e", "E", "e ", "E back", "e 12", "~e", "~exit", "   e", "  ~equit",
                                     "E" + std::string(300, ' ')}) {
        EXPECT_TRUE(util::is_escape_answer(answer)) << "'" << answer << "'";
    }
    // A tab is not a blank here, neither before the letter nor after it.
    for (const std::string& answer : std::vector<std::string>{"Ex", "e5", "exit", "~E", "~", " ~ e", "", "    ", "\te", "E\t", "e.txt",
                                     " ~", "x e"}) {
        EXPECT_FALSE(util::is_escape_answer(answer)) << "'" << answer << "'";
    }
}

struct KeyRow {
    std::string line;  // the answer line, without its line end
    char kind;         // i int_key_read, r real_key_read, d double_key_read
    // -1 for a blank line, 1 for text that is not a number, 0 for a number or the escape; only
    // escape_flag tells those last two apart.
    int result;
    double value;      // the value afterwards (each read starts with -99)
    int escape;        // escape_flag afterwards (each read starts with 0)
};

// Blanks inside a number are dropped, so "4 2" reads as 42. The row with 7, 49 blanks and ten
// digits still gives 7, because those digits start in column 51 and must not count. Overflow
// (1e400) is refused but underflow (1e-400) reads as 0. The 4.2e-3f literal is a float because
// key_read widens a float result, which differs from the double 4.2e-3.
const KeyRow key_rows[] = {
    {"", 'i', -1, -99, 0},
    {"     ", 'd', -1, -99, 0},
    {"e", 'i', 0, -99, 1},
    {"E", 'r', 0, -99, 1},
    {"   e", 'd', 0, -99, 1},
    {"E 5", 'i', 0, -99, 1},
    {"~equit", 'd', 0, -99, 1},
    {"exit", 'i', 1, 0, 0},
    {"Ex", 'i', 1, 0, 0},
    {"e5", 'i', 1, 0, 0},
    {"e5", 'd', 1, 0, 0},
    {"  42", 'i', 0, 42, 0},
    {"-7", 'i', 0, -7, 0},
    {"4 2", 'i', 0, 42, 0},
    {"1 000", 'i', 0, 1000, 0},
    {"42.0", 'i', 1, 0, 0},
    {"42.0", 'r', 0, 42, 0},
    {"42.0", 'd', 0, 42, 0},
    {"35", 'r', 0, 35, 0},
    {"1e3", 'd', 0, 1000, 0},
    {"2.5", 'd', 0, 2.5, 0},
    {"4.2E-3", 'r', 0, 4.2e-3f, 0},
    {"12a", 'i', 1, 0, 0},
    // Reals that read as infinite or NaN are no numbers to compute with.
    {"inf", 'd', 1, 0, 0},
    {"-Infinity", 'r', 1, 0, 0},
    {"nan", 'd', 1, 0, 0},
    {"  NaN", 'r', 1, 0, 0},
    {"1e400", 'd', 1, 0, 0},
    {"1e39", 'r', 1, 0, 0},
    {"1e39", 'd', 0, 1e39, 0},
    {"1e-400", 'd', 0, 0, 0},
    {"7" + std::string(49, ' ') + "1234567890", 'i', 0, 7, 0},
    {"7\r", 'i', 0, 7, 0},
};

// Carries the value through a variable of the type being read, seeded from the caller, so a read
// that stores nothing leaves -99 visible.
int key_read(char kind, double& value) {
    if (kind == 'i') {
        std::int32_t v = static_cast<std::int32_t>(value);
        const int result = util::int_key_read(v);
        value = v;
        return result;
    }
    if (kind == 'r') {
        float v = static_cast<float>(value);
        const int result = util::real_key_read(v);
        value = v;
        return result;
    }
    return util::double_key_read(value);
}

TEST(KeyRead, BlankEscapeNumberAndNotANumber) {
    for (const KeyRow& row : key_rows) {
        util::escape_flag = 0;
        double value = -99;
        // No row expects 99, so a read that never delivers a result fails the comparison.
        int result = 99;
        // The added line end makes an empty row a blank line rather than the end of input.
        const auto run = with_console(row.line + "\nnext\n", [&] { result = key_read(row.kind, value); });
        EXPECT_FALSE(run.status);
        EXPECT_EQ(run.output, "");  // the caller writes the prompt
        EXPECT_EQ(result, row.result) << "'" << row.line << "' as " << row.kind;
        // The value after a failed read is left unchecked, so the 0 in those rows asserts nothing.
        if (row.result != 1) {
            EXPECT_EQ(value, row.value) << "'" << row.line << "' as " << row.kind;
        }
        EXPECT_EQ(util::escape_flag, row.escape) << "'" << row.line << "' as " << row.kind;
    }
    util::escape_flag = 0;
}

TEST(KeyRead, EachReadTakesOneLineAndTheFlagStaysSet) {
    util::escape_flag = 0;
    std::int32_t value = 0;
    std::vector<int> results;
    // Reading 5 does not clear the flag set by e, and the blank line leaves value at 5.
    const auto run = with_console("e\n5\n\n", [&] {
        results.push_back(util::int_key_read(value));
        results.push_back(util::int_key_read(value));
        results.push_back(util::int_key_read(value));
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(util::escape_flag, 1);
    util::escape_flag = 0;
}

TEST(KeyRead, TheEndOfTheConsoleInputEndsTheRun) {
    for (char kind : {'i', 'r', 'd'}) {
        double value = 0;
        const auto run = with_console("", [&] { key_read(kind, value); });
        EXPECT_EQ(run.status, util::status_condition);
        // Exactly one line of error text is expected.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

}  // namespace

namespace {

// A number question asks again after blank answers and answers that are not
// numbers, showing its line for the latter only, and stops at a number or
// the escape answer, which it leaves in escape_flag.
TEST(NumberQuestion, AsksAgainUntilANumberOrTheEscape) {
    // With "\nx\n12\n" and " Bad." the blank answer only repeats the prompt, x adds " Bad." and a
    // line end, and 12 stops the loop. An empty not_a_number text prints nothing, not even a line
    // end.
    const struct {
        std::string answers;
        std::string not_a_number;
        util::KeyAnswer outcome;
        std::int32_t value;
        std::string console;
    } rows[] = {
        {"7\n", "", util::KeyAnswer::number, 7, "? "},
        {"\nx\n  12\n", "", util::KeyAnswer::number, 12, "? ? ? "},
        {"\nx\n12\n", " Bad.", util::KeyAnswer::number, 12, "? ?  Bad.\n? "},
        {"1.5\ne\n", " Bad.", util::KeyAnswer::escape, -99, "?  Bad.\n? "},
        {"~e\n", "", util::KeyAnswer::escape, -99, "? "},
    };
    for (const auto& row : rows) {
        std::int32_t value = -99;
        util::KeyAnswer outcome = util::KeyAnswer::number;
        const auto run = with_console(row.answers, [&] { outcome = util::ask_int_key("? ", value, row.not_a_number); });
        EXPECT_FALSE(run.status) << row.answers;
        EXPECT_EQ(outcome, row.outcome) << row.answers;
        if (row.outcome == util::KeyAnswer::number) {
            EXPECT_EQ(value, row.value) << row.answers;
        }
        EXPECT_EQ(util::escape_flag, row.outcome == util::KeyAnswer::escape ? 1 : 0) << row.answers;
        util::escape_flag = 0;
        EXPECT_EQ(run.output, row.console) << row.answers;
    }
    double real = 0.0;
    const auto run = with_console("inf\n2.5\n", [&] { util::ask_double_key("? ", real, " Bad."); });
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(run.output, "?  Bad.\n? ");
}

}  // namespace
