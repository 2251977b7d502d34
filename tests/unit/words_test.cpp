/*
 * Checks how util splits a line into words and turns words into numbers. The older path works on
 * shared state: a line goes into util::line_buffer, linesplit stores the bounds of its words in
 * word_begin and word_end, and char2int, char2real and char2double then read a word by its number,
 * so the split must come first. split_plain_numbers and read_number_words take the line directly
 * and are held to that path bit for bit. The last tests cover a2i, a2r, a2d and casetrans, which
 * work on the text passed to them. Calls that break a precondition run under with_console, which
 * gives back their status and output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "utility.h"

namespace {

using console_capture::programming_error;
using console_capture::with_console;

// The words that linesplit stored, as "begin-end" pairs.
std::string stored_words(int count) {
    std::string out;
    for (int k = 0; k < count; ++k) {
        if (k > 0) out += ' ';
        // Words are numbered from 1 but the arrays start at 0, so entry k belongs to word k + 1.
        // The bounds themselves are columns counted from 1, both included.
        out += std::to_string(util::word_begin[k]) + "-" + std::to_string(util::word_end[k]);
    }
    return out;
}

TEST(LineSplit, WordBoundsAndStatus) {
    const std::string long_word(1000, 'w');
    // In the first line the "1.5" fills columns 3 to 5 and two commas separate no more than one
    // does, so "2.0" is 8 to 10 and "x" is 13. Asking for 4 words gives status 1 but still stores
    // the three found; asking for 2 stops there. Quotes do not hold a word together. A blank line
    // gives -1 even when no word is wanted, while a line of separators only gives 1.
    struct Row {
        std::string line;
        int wanted;
        int ifail;
        std::string words;  // the entries written, as begin-end pairs
    } rows[] = {
        {"  1.5,,2.0\t x", 3, 0, "3-5 8-10 13-13"},
        {"  1.5,,2.0\t x", 4, 1, "3-5 8-10 13-13"},
        {"  1.5,,2.0\t x", 2, 0, "3-5 8-10"},
        {"a b ", 3, 1, "1-1 3-3"},
        {"word\t", 2, 1, "1-4"},
        {"'a b' \"c\"", 3, 0, "1-2 4-5 7-9"},
        {",,\t,\t", 1, 1, ""},
        {"abc", 0, 0, ""},
        {long_word, 1, 0, "1-1000"},
        {"", 1, -1, ""},
        {"      ", 0, -1, ""},
    };
    for (const Row& row : rows) {
        util::line_buffer = util::field(row.line, util::line_buffer_length);
        // No bound is ever -7, so an entry that linesplit did not write can be recognised.
        util::word_begin.fill(-7);
        util::word_end.fill(-7);
        int ifail = 99;
        util::linesplit(ifail, row.wanted);
        EXPECT_EQ(ifail, row.ifail) << row.line << " / " << row.wanted;
        // Pairs are parted by single blanks, so their number is the blanks plus one: "3-5 8-10"
        // has one blank and two words. Empty text is taken apart, as it would count as one.
        const int stored = row.words.empty() ? 0 : static_cast<int>(std::count(row.words.begin(), row.words.end(), ' ')) + 1;
        EXPECT_EQ(stored_words(stored), row.words) << row.line << " / " << row.wanted;
        // Entries after the words found keep what they held.
        EXPECT_EQ(util::word_begin[stored], -7) << row.line;
    }
}

TEST(LineSplit, RefusesWordCountsOutsideZeroToHundred) {
    // The refusal also holds for an empty line, so a wrong count is not hidden behind the status
    // -1 of a blank one.
    for (const std::string line : {"", "a b"}) {
        for (int wanted : {101, -1}) {
            util::line_buffer = util::field(line, util::line_buffer_length);
            int ifail = 0;
            const auto run = with_console("", [&] { util::linesplit(ifail, wanted); });
            EXPECT_EQ(run.status, util::status_reported);
            EXPECT_EQ(run.output, programming_error("LINESPLIT"));
        }
    }
}

TEST(WordConversion, ConvertsTheWordsOfTheLine) {
    util::line_buffer = util::field("2.5E3 7 abc 3.0 -42 1.0d-2 0.1 +5 1.5+3", util::line_buffer_length);
    int ifail = 0;
    util::linesplit(ifail, 9);
    ASSERT_EQ(ifail, 0);
    // One split serves all rows, as the conversions only read the stored bounds. The exponent
    // letter may be d or be missing before a sign: "1.5+3" is 1500. "3.0" is refused as an integer
    // although its value is whole.
    struct Row {
        int word;
        char kind;  // i char2int, r char2real, d char2double
        int ifail;
        double value;
    } rows[] = {
        {1, 'd', 0, 2500.0}, {2, 'd', 0, 7.0},  {3, 'd', 1, 0},      {4, 'i', 1, 0},      {5, 'i', 0, -42},
        {6, 'd', 0, 0.01},   {7, 'r', 0, 0.1f}, {7, 'd', 0, 0.1},    {8, 'i', 0, 5},      {9, 'd', 0, 1500},
        {1, 'i', 1, 0},      {3, 'r', 1, 0},    {2, 'i', 0, 7},      {9, 'r', 0, 1500},
    };
    for (const Row& row : rows) {
        int status = 99;
        double value = 0;
        switch (row.kind) {
            // All three results are widened to double for one comparison. Word 7 read as real must
            // equal 0.1f, which differs from the double 0.1, so the rows tell the two precisions
            // apart.
            case 'i': value = util::char2int(status, row.word); break;
            case 'r': value = util::char2real(status, row.word); break;
            default: value = util::char2double(status, row.word); break;
        }
        EXPECT_EQ(status, row.ifail) << "word " << row.word << " as " << row.kind;
        // After a failure the value is not compared; only the status is settled.
        if (row.ifail == 0) {
            EXPECT_EQ(value, row.value) << "word " << row.word << " as " << row.kind;
        }
    }
}

TEST(PlainNumberSplit, TakesOnlyLinesOfPlainNumbersAsLinesplitAndChar2doubleDo) {
    // A line not taken may still be made of valid numbers: the limits here are about exactness.
    // 9007199254740992 is 2^53 and taken, the next integer has no exact double and is not; 1e22 is
    // the last power of ten that a double holds exactly, so 1e23 is left. Only the words asked for
    // matter: "1 2 abc" is taken for two words but not for three.
    struct Row {
        std::string line;
        int words;
        bool taken;
    } rows[] = {
        {"  1.5,,-2.0e3\t+7 ,9", 3, true},
        {"1.5-3 2d2 .5 5. -0 007", 6, true},
        {"9007199254740992 1e22 1e-22 123456789012345e-7", 4, true},
        // Words that reach the last column, where no blank ends the line.
        {std::string(997, ' ') + "1.5", 1, true},
        {std::string(993, ' ') + "-1.5e+7", 1, true},
        {std::string(996, ' ') + "1.5e", 1, false},
        {std::string(998, ' ') + "1-", 1, false},
        {std::string(999, ' ') + ".", 1, false},
        // Beyond column 1000 nothing counts: "1.5" is read as "1.".
        {std::string(998, ' ') + "1.5", 1, true},
        {"1 2 abc", 2, true},
        {"1 2 3", 0, false},
        {"1 2", 3, false},
        {"", 1, false},
        {",\t,", 1, false},
        {"1 2 abc", 3, false},
        {"1.5x 2 3", 1, false},
        {"1e 2", 1, false},
        {"1- 2", 1, false},
        {"1e+ 2", 1, false},
        {"1..5 2", 1, false},
        {"9007199254740993", 1, false},
        {"12345678901234567890", 1, false},
        {"0.0000000000000000000001", 1, false},
        {"1e23", 1, false},
        {"inf", 1, false},
        {"1\r", 1, false},
        {"1;2", 1, false},
    };
    for (const Row& row : rows) {
        // One place more than the words asked for, so the vector is not empty even in the row with
        // 0 words.
        std::vector<double> values(static_cast<std::size_t>(row.words) + 1, -7.0);
        const bool taken = util::split_plain_numbers(row.line, row.words, values);
        EXPECT_EQ(taken, row.taken) << row.line;
        // A line that was not taken has no values to compare.
        if (!taken) continue;
        util::line_buffer = util::field(row.line, util::line_buffer_length);
        int ifail = 99;
        util::linesplit(ifail, row.words);
        ASSERT_EQ(ifail, 0) << row.line;
        for (int k = 1; k <= row.words; ++k) {
            const double expected = util::char2double(ifail, k);
            ASSERT_EQ(ifail, 0) << row.line << " word " << k;
            // Comparing the bytes also tells -0 from 0, which == would call equal; the second row
            // has a "-0" for this.
            EXPECT_EQ(std::memcmp(&values[static_cast<std::size_t>(k - 1)], &expected, sizeof expected), 0)
                << row.line << " word " << k << ": " << values[static_cast<std::size_t>(k - 1)];
        }
    }
}

// Lines read as their own text, by either path, as linesplit and char2double
// read them from line_buffer: the same words, values, and the first word
// that is no number.
TEST(NumberWords, ReadAsLinesplitAndChar2doubleReadTheLine) {
    using Outcome = util::NumberWords::Outcome;
    // The words are counted before they are converted: "abc 2" with three wanted is too_few, not
    // not_a_number. converted counts the values before the first word that is no number, so "1 2
    // abc" gives 2 and "1.5x 2 3" gives 0. A carriage return is no separator and spoils the word
    // it is in.
    struct Row {
        std::string line;
        int words;
        Outcome outcome;
        int converted;
    } rows[] = {
        {"1.5, 2.0e3\t-7", 3, Outcome::read, 3},
        {"9007199254740993.25 1 2", 3, Outcome::read, 3},  // beyond the fast path
        {"1 2 3 4", 3, Outcome::read, 3},
        {"nan inf 1e400", 3, Outcome::read, 3},  // the caller decides on values that are not finite
        {"1 2 abc", 3, Outcome::not_a_number, 2},
        {"1.5x 2 3", 3, Outcome::not_a_number, 0},
        {"1 2", 3, Outcome::too_few, 0},
        {"abc 2", 3, Outcome::too_few, 0},
        {",\t,", 1, Outcome::too_few, 0},
        {"", 1, Outcome::too_few, 0},
        {std::string(998, ' ') + "1.5 2", 1, Outcome::read, 1},  // "1." within the 1000 columns
        {std::string(999, ' ') + "1 2", 2, Outcome::too_few, 0},
        {"1\r 2", 2, Outcome::not_a_number, 0},
    };
    for (const Row& row : rows) {
        std::vector<double> values(static_cast<std::size_t>(row.words), -7.0);
        const util::NumberWords read = util::read_number_words(row.line, row.words, values);
        EXPECT_EQ(read.outcome, row.outcome) << row.line;
        EXPECT_EQ(read.converted, row.converted) << row.line;
        util::line_buffer = util::field(row.line, util::line_buffer_length);
        int ifail = 99;
        util::linesplit(ifail, row.words);
        // linesplit answers 1 for too few words and -1 for a blank line; both match too_few, so
        // only zero or not is compared.
        EXPECT_EQ(ifail != 0, row.outcome == Outcome::too_few) << row.line;
        for (int k = 1; k <= read.converted; ++k) {
            const double expected = util::char2double(ifail, k);
            ASSERT_EQ(ifail, 0) << row.line << " word " << k;
            // Bytes again, since the row with "nan" would fail under ==: a NaN is not equal even
            // to itself.
            EXPECT_EQ(std::memcmp(&values[static_cast<std::size_t>(k - 1)], &expected, sizeof expected), 0)
                << row.line << " word " << k << ": " << values[static_cast<std::size_t>(k - 1)];
        }
        if (row.outcome == Outcome::not_a_number) {
            // The word after the last one converted is the one that stopped the reading, and
            // char2double must refuse the same word.
            util::char2double(ifail, read.converted + 1);
            EXPECT_NE(ifail, 0) << row.line;
        }
    }
}

TEST(WordConversion, AWordOfAThousandCharactersIsReadWhole) {
    // These 1000 characters fill the buffer to its last column, so no blank ends the word. The
    // only digit that counts is the last: a conversion that dropped it would give 0.
    util::line_buffer = std::string(999, '0') + "7";
    int ifail = 0;
    util::linesplit(ifail, 1);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(util::char2int(ifail, 1), 7);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(util::char2double(ifail, 1), 7.0);
    EXPECT_EQ(ifail, 0);
}

TEST(WordConversion, RefusesWordsThatLinesplitCannotHaveFound) {
    // The first three rows have word numbers outside 1 to 100. The others use word 2 with bounds
    // that no split gives: an end before its beginning, a beginning at column 0, and an end past
    // column 1000.
    struct Row {
        int word, begin, end;
        char kind;
        std::string routine;
    } rows[] = {
        {101, 1, 1, 'i', "CHAR2INT"},   {0, 1, 1, 'r', "CHAR2REAL"},  {-3, 1, 1, 'd', "CHAR2DOUBLE"},
        {2, 5, 4, 'i', "CHAR2INT"},     {2, 0, 3, 'r', "CHAR2REAL"},  {2, 998, 1001, 'd', "CHAR2DOUBLE"},
    };
    for (const Row& row : rows) {
        util::line_buffer = util::field("1 2", util::line_buffer_length);
        // Bounds are planted only for numbers that have an entry; for 101, 0 or -3 the index would
        // lie outside the arrays.
        if (row.word >= 1 && row.word <= 100) {
            util::word_begin[row.word - 1] = row.begin;
            util::word_end[row.word - 1] = row.end;
        }
        int ifail = 0;
        const auto run = with_console("", [&] {
            if (row.kind == 'i') util::char2int(ifail, row.word);
            if (row.kind == 'r') util::char2real(ifail, row.word);
            if (row.kind == 'd') util::char2double(ifail, row.word);
        });
        EXPECT_EQ(run.status, util::status_reported) << row.routine << " word " << row.word;
        // The report has to name the routine that was called, not merely that some conversion
        // failed.
        EXPECT_EQ(run.output, programming_error(row.routine));
    }
}

TEST(TextConversion, ReadsTheWholeTextAsOneField) {
    // Unlike the words of a line, the text is one field in which blanks are skipped: "1 000" is
    // 1000, and blank or empty text is 0. 2147483648 is one more than a 32-bit integer holds and
    // fails. The rows with 10000 blanks show that the 1000 columns of a line are no limit here.
    struct Row {
        std::string text;
        char kind;  // i a2i, r a2r, d a2d
        int ifail;
        double value;
    } rows[] = {
        {"  12", 'i', 0, 12},
        {"12  ", 'i', 0, 12},
        {"1 2", 'i', 0, 12},
        {"1 000", 'i', 0, 1000},
        {std::string(30, ' '), 'i', 0, 0},
        {"", 'i', 0, 0},
        {"-7", 'i', 0, -7},
        {"3.0", 'i', 1, 0},
        {"12a", 'i', 1, 0},
        {"2147483648", 'i', 1, 0},
        {util::field("1.0d-2", 30), 'd', 0, 0.01},
        {"35", 'r', 0, 35},
        {"4.2E-3", 'r', 0, 4.2e-3f},
        {"1.5+3", 'd', 0, 1500},
        {" .5", 'd', 0, 0.5},
        {"-1.5d-3", 'd', 0, -0.0015},
        {"1,5", 'd', 1, 0},
        {"e3", 'd', 1, 0},
        {"exit", 'r', 1, 0},
        {std::string(10000, ' ') + "5", 'd', 0, 5},
        {std::string(10000, ' ') + "5", 'i', 0, 5},
    };
    for (const Row& row : rows) {
        int status = 99;
        double value = 0;
        if (row.kind == 'i') {
            // Starting at -1 shows that the 0 expected for blank text was really stored.
            std::int32_t v = -1;
            util::a2i(status, row.text, v);
            value = v;
        } else if (row.kind == 'r') {
            float v = -1;
            util::a2r(status, row.text, v);
            value = v;
        } else {
            util::a2d(status, row.text, value);
        }
        EXPECT_EQ(status, row.ifail) << "'" << row.text << "' as " << row.kind;
        if (row.ifail == 0) {
            EXPECT_EQ(value, row.value) << "'" << row.text << "' as " << row.kind;
        }
    }
}

TEST(CaseTrans, ChangesLettersUpToTheLastNonBlank) {
    // Blanks after the keyword are accepted, as in "lo  ". Bytes outside ASCII stay as they are:
    // of "\xC4\xE4z" only the z changes. The length of the text does not change either, so its
    // trailing blanks remain.
    struct Row {
        std::string text, keyword, expected;
    } rows[] = {
        {"Run.BIN  ", "lo", "run.bin  "},
        {"x9_y", "hi", "X9_Y"},
        {"Mixed Case", "lo  ", "mixed case"},
        {"\xC4\xE4z", "hi", "\xC4\xE4Z"},
        {"", "lo", ""},
    };
    for (const Row& row : rows) {
        std::string text = row.text;
        util::casetrans(text, row.keyword);
        EXPECT_EQ(text, row.expected) << row.text;
    }
}

TEST(CaseTrans, RefusesOtherKeywords) {
    // The keyword itself must be in small letters and start in the first column; an empty one is
    // refused too, not taken as a wish to change nothing.
    for (const std::string keyword : {"LO", " lo", "up", ""}) {
        std::string text = "abc";
        const auto run = with_console("", [&] { util::casetrans(text, keyword); });
        EXPECT_EQ(run.status, util::status_reported) << keyword;
        EXPECT_EQ(run.output, programming_error("CASETRANS"));
    }
}

}  // namespace
