/*
 * Checks list-directed reading: how values, separators, repeat counts, slashes and quoted texts in
 * a record fill a list of typed items. One table of cases is run twice, from a file and from the
 * console, and both must give the same outcome, the same values and the same place for the next
 * read. Items supplies the variables and the list that refers to them, and turns the result into
 * one text for comparison. The tests after the table cover what a single row cannot show: several
 * reads in a row, arrays, lengths taken from the data, very long records and file names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "console_capture.h"
#include "test_support.h"
#include "utility.h"

namespace {

using util::FreeItem;
using util::ReadOutcome;

// The tests that read from a file share this unit, so each must close it before it is opened
// again.
constexpr int file_unit = 12;

// The receiving list of a read, given as letters: i 32-bit integer, f 32-bit
// real, d 64-bit real, F and D the same taking non-finite values too, t text
// of 8 characters, p the same taking slashes, s text of 3 characters. Every
// item starts with a value that no row reads (99, or tildes), so that an item
// left alone shows.
struct Items {
    // Two loops are needed because the list refers to the elements of the vectors. Adding values
    // and list entries in one loop could move a vector as it grows and leave earlier entries
    // pointing at freed memory. For the same reason the vectors must not grow afterwards, and a
    // copy of an Items would have a list that still refers to the original.
    explicit Items(const std::string& letters) : kinds(letters) {
        for (char kind : letters) {
            // Every vector gets an element for every letter, whatever its kind, so that one index
            // k serves all of them.
            ints.push_back(99);
            floats.push_back(99);
            doubles.push_back(99);
            // The length of the string is the width of the text item: longer values are cut to it
            // and shorter ones padded with blanks.
            texts.emplace_back(kind == 's' ? 3 : 8, '~');
        }
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            switch (kinds[k]) {
                case 'i': list.emplace_back(ints[k]); break;
                case 'f': list.emplace_back(floats[k]); break;
                case 'd': list.emplace_back(doubles[k]); break;
                case 'F': list.push_back(FreeItem::with_non_finite(floats[k])); break;
                case 'D': list.push_back(FreeItem::with_non_finite(doubles[k])); break;
                case 'p': list.push_back(FreeItem::with_slashes(texts[k])); break;
                default: list.emplace_back(texts[k]); break;
            }
        }
    }

    // The values joined by '|'; reals in their shortest exact form.
    std::string shown() const {
        std::string out;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (k > 0) out += '|';
            char digits[64];
            switch (kinds[k]) {
                case 'i': out += std::to_string(ints[k]); break;
                case 'f':
                // A float is converted as a float, so 0.1 shows as 0.1 and not with the extra
                // digits it would have as a double. to_chars writes no closing NUL, so the end
                // pointer it returns marks where the digits stop.
                case 'F': out.append(digits, std::to_chars(digits, digits + 64, floats[k]).ptr); break;
                case 'd':
                case 'D': out.append(digits, std::to_chars(digits, digits + 64, doubles[k]).ptr); break;
                default: out += texts[k]; break;
            }
        }
        return out;
    }

    std::string kinds;
    std::vector<std::int32_t> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<std::string> texts;
    std::vector<FreeItem> list;
};

// One case: the input, the items and the three things to check afterwards. The next record is
// checked after errors too, since a failed read must also leave the source at the start of the
// following record.
struct Row {
    std::string input;    // the file, or the console input
    std::string kinds;    // the receiving list (see Items)
    ReadOutcome outcome;
    std::string values;   // the items after the read; "?" for an item in error, whose content is open
    std::string next;     // the record that a following read starts with
};

// Stands for the end of the source, so that it differs from an empty record.
const std::string no_record = "<no record>";

// Some pairs of rows differ by little. In 1, line end, comma, 2 the line end and the comma form
// one separator, so 2 is the second value; in 1, comma, line end, comma, 3 there are two commas
// and the second item is null and keeps 99. 2*7 gives 7 twice, but 2* followed by a blank gives
// two nulls, and the 7 after it goes to the third item. A slash ends the read with outcome done
// and leaves the remaining items alone, while running out of input gives end.
const Row rows[] = {
    // Separators: blanks, commas with blanks around them, line ends, blank lines, tabs.
    {"1 2 3\n", "iii", ReadOutcome::done, "1|2|3", no_record},
    {"1,2,3", "iii", ReadOutcome::done, "1|2|3", no_record},
    {"1 , 2 ,3\nnext", "iii", ReadOutcome::done, "1|2|3", "next"},
    {"1\n2\n3\nnext\n", "iii", ReadOutcome::done, "1|2|3", "next"},
    {"\n1\n\n   \n2\n\t\n3", "iii", ReadOutcome::done, "1|2|3", no_record},
    {"1\t2 \t 3", "iii", ReadOutcome::done, "1|2|3", no_record},
    {"1\r\n2\r\n3\r\nnext\r\n", "iii", ReadOutcome::done, "1|2|3", "next"},
    // Values on further lines; the rest of the last line used is passed over.
    {"1.5 2 3 4\n5 6 7\nnext", "ddddd", ReadOutcome::done, "1.5|2|3|4|5", "next"},
    {"1 2 3 4\nnext", "ii", ReadOutcome::done, "1|2", "next"},
    {"1,2,\n3", "iii", ReadOutcome::done, "1|2|3", no_record},
    // Null values.
    {"1,,3", "iii", ReadOutcome::done, "1|99|3", no_record},
    {"1 ,, 3", "iii", ReadOutcome::done, "1|99|3", no_record},
    {",2,3", "iii", ReadOutcome::done, "99|2|3", no_record},
    {" ,  ,5", "iii", ReadOutcome::done, "99|99|5", no_record},
    {"1,\n,3", "iii", ReadOutcome::done, "1|99|3", no_record},
    {"1\n,2,3", "iii", ReadOutcome::done, "1|2|3", no_record},
    {"1,,\n,4", "iiii", ReadOutcome::done, "1|99|99|4", no_record},
    // Repeat counts.
    {"3*0", "iii", ReadOutcome::done, "0|0|0", no_record},
    {"2*7 1", "iii", ReadOutcome::done, "7|7|1", no_record},
    {"2* 7", "iii", ReadOutcome::done, "99|99|7", no_record},
    {"2*,7", "iii", ReadOutcome::done, "99|99|7", no_record},
    {"3*", "iii", ReadOutcome::done, "99|99|99", no_record},
    {"4*1 9\nnext", "ii", ReadOutcome::done, "1|1", "next"},
    {"2*5 1.5", "ifd", ReadOutcome::done, "5|5|1.5", no_record},
    {"3*'ab'", "ttt", ReadOutcome::done, "ab      |ab      |ab      ", no_record},
    {"12*ab", "tt", ReadOutcome::done, "ab      |ab      ", no_record},
    {"0*5", "i", ReadOutcome::error, "?", no_record},
    {"0*5\nnext", "i", ReadOutcome::error, "?", "next"},
    // The slash.
    {"1 2 / 3 4\nnext", "iiii", ReadOutcome::done, "1|2|99|99", "next"},
    {"1 2/3 4", "iiii", ReadOutcome::done, "1|2|99|99", no_record},
    {"1 2,/", "iiii", ReadOutcome::done, "1|2|99|99", no_record},
    {"1 2\n/\nnext", "iiii", ReadOutcome::done, "1|2|99|99", "next"},
    {"/ 1 2", "ii", ReadOutcome::done, "99|99", no_record},
    {"1,/", "ii", ReadOutcome::done, "1|99", no_record},
    // Texts: plain, quoted, doubled delimiters, over line ends, cut and padded.
    {"OBS1,OBS2", "tt", ReadOutcome::done, "OBS1    |OBS2    ", no_record},
    {"'a b,c/d' \"x'y\"", "tt", ReadOutcome::done, "a b,c/d |x'y     ", no_record},
    {"'it''s' b", "tt", ReadOutcome::done, "it's    |b       ", no_record},
    {"\"say \"\"hi\"\"\"", "t", ReadOutcome::done, "say \"hi\"", no_record},
    {"'a''' b", "tt", ReadOutcome::done, "a'      |b       ", no_record},
    {"'abc\ndef' next\nafter", "tt", ReadOutcome::done, "abcdef  |next    ", "after"},
    {"'ab'\n'cd'", "tt", ReadOutcome::done, "ab      |cd      ", no_record},
    {"toolongvalue x", "st", ReadOutcome::done, "too|x       ", no_record},
    {"'\tq'", "t", ReadOutcome::done, "\tq      ", no_record},
    {"c:/runs/out more", "tt", ReadOutcome::done, "c:      |~~~~~~~~", no_record},
    {"a'b x", "tt", ReadOutcome::done, "a'b     |x       ", no_record},
    {"'abc", "t", ReadOutcome::end, "~~~~~~~~", no_record},
    {"'abc\ndef", "t", ReadOutcome::end, "~~~~~~~~", no_record},
    // Texts that take slashes: whole names with slashes, a slash beginning
    // such a value; a slash still ends the read before an item that does not.
    {"HEAD/1,B/2\nnext", "pp", ReadOutcome::done, "HEAD/1  |B/2     ", "next"},
    {"c:/runs/out more", "pt", ReadOutcome::done, "c:/runs/|more    ", no_record},
    {"a / b", "pp", ReadOutcome::done, "a       |/       ", no_record},
    {"a /b", "tp", ReadOutcome::done, "a       |/b      ", no_record},
    {"a/b c/d e", "ptt", ReadOutcome::done, "a/b     |c       |~~~~~~~~", no_record},
    {"x/y / 5", "pi", ReadOutcome::done, "x/y     |99", no_record},
    {"2*a/b 'c/d'", "ppp", ReadOutcome::done, "a/b     |a/b     |c/d     ", no_record},
    {"../up,\n/abs", "pp", ReadOutcome::done, "../up   |/abs    ", no_record},
    // Integer and real items.
    {"12 -3 +4", "iii", ReadOutcome::done, "12|-3|4", no_record},
    {"-2147483648 2147483647", "ii", ReadOutcome::done, "-2147483648|2147483647", no_record},
    {"2147483648", "i", ReadOutcome::error, "?", no_record},
    {"1.5 2\nnext", "ii", ReadOutcome::error, "?|99", "next"},
    {"7 1.0", "ii", ReadOutcome::error, "7|?", no_record},
    {"1e3", "i", ReadOutcome::error, "?", no_record},
    {"12a", "i", ReadOutcome::error, "?", no_record},
    {"'5'", "i", ReadOutcome::error, "?", no_record},
    {"5 1.5D3 1.5+3 -2.5e-1 .5", "fdddd", ReadOutcome::done, "5|1500|1500|-0.25|0.5", no_record},
    {"0.1 0.1", "fd", ReadOutcome::done, "0.1|0.1", no_record},
    // Values that read as infinite or NaN: refused like values that cannot be
    // converted, unless the item takes them.
    {"Inf -infinity NaN", "DDD", ReadOutcome::done, "inf|-inf|nan", no_record},
    {"1e400 -1e400 1e39 nan", "DDFF", ReadOutcome::done, "inf|-inf|inf|nan", no_record},
    {"Inf", "d", ReadOutcome::error, "?", no_record},
    {"-infinity", "d", ReadOutcome::error, "?", no_record},
    {"NaN", "f", ReadOutcome::error, "?", no_record},
    {"1e400", "d", ReadOutcome::error, "?", no_record},
    {"-1.8e308", "d", ReadOutcome::error, "?", no_record},
    {"1e39 1\nnext", "fi", ReadOutcome::error, "?|99", "next"},
    {"1e39 1e-400 -1e-50", "dDf", ReadOutcome::done, "1e+39|0|-0", no_record},
    {"2 nan 3\nnext", "ddd", ReadOutcome::error, "2|?|99", "next"},
    {"2*inf", "Dd", ReadOutcome::error, "inf|?", no_record},
    {"1,5 x", "ddd", ReadOutcome::error, "1|5|?", no_record},
    {"x", "d", ReadOutcome::error, "?", no_record},
    {"e3", "d", ReadOutcome::error, "?", no_record},
    // The end of the source.
    {"", "i", ReadOutcome::end, "99", no_record},
    {"\n  \n", "i", ReadOutcome::end, "99", no_record},
    {"1 2", "iii", ReadOutcome::end, "1|2|99", no_record},
    {"1,", "ii", ReadOutcome::end, "1|99", no_record},
    // A read with no items passes over one record.
    {"a b c\nnext", "", ReadOutcome::done, "", "next"},
    {"\nnext", "", ReadOutcome::done, "", "next"},
    {"", "", ReadOutcome::end, "", no_record},
};

std::string next_record(int unit) {
    std::string_view record;
    return util::read_record(unit, record) == ReadOutcome::done ? std::string(record) : no_record;
}

// The values match, item by item, "?" matching anything.
bool same_values(const std::string& expected, const std::string& actual) {
    std::size_t e = 0, a = 0;
    for (;;) {
        // find returns the largest possible value when no bar is left, so the minimum turns the
        // last field's end into the end of the text.
        const std::size_t e_end = std::min(expected.find('|', e), expected.size());
        const std::size_t a_end = std::min(actual.find('|', a), actual.size());
        const std::string_view want(expected.data() + e, e_end - e);
        if (want != "?" && want != std::string_view(actual.data() + a, a_end - a)) return false;
        // One text ending before the other means that the number of items differs, which is a
        // mismatch even after a ? field.
        if ((e_end == expected.size()) != (a_end == actual.size())) return false;
        if (e_end == expected.size()) return true;
        e = e_end + 1;
        a = a_end + 1;
    }
}

std::string describe(const Row& row) { return "input \"" + row.input + "\", items \"" + row.kinds + "\""; }

// Each row gets a new file and a new Items, so nothing carries over between rows. The record after
// the read is fetched last, because fetching it moves the unit on.
TEST(FreeRead, FileRecords) {
    for (const Row& row : rows) {
        test_support::ScratchDir scratch;
        const std::string path = scratch.write("in.txt", row.input);
        ASSERT_TRUE(util::open_unit(file_unit, path, util::Access::read, util::Form::formatted));
        Items items(row.kinds);
        EXPECT_EQ(util::free_read(file_unit, items.list), row.outcome) << describe(row);
        EXPECT_PRED2(same_values, row.values, items.shown()) << describe(row);
        EXPECT_EQ(next_record(file_unit), row.next) << describe(row);
        util::close_unit(file_unit);
    }
}

// Runs the same table from standard input, so a rule that holds for files but not for the console
// shows here.
TEST(FreeRead, ConsoleInput) {
    for (const Row& row : rows) {
        Items items(row.kinds);
        ReadOutcome outcome{};
        std::string next;
        // The following record has to be read inside the body as well: once with_console returns,
        // standard input is no longer the row's text.
        const auto run = console_capture::with_console(row.input, [&] {
            outcome = util::free_read(util::console_input_unit, items.list);
            next = next_record(util::console_input_unit);
        });
        EXPECT_FALSE(run.status) << describe(row);  // the caller decides what an end means
        EXPECT_EQ(outcome, row.outcome) << describe(row);
        EXPECT_PRED2(same_values, row.values, items.shown()) << describe(row);
        EXPECT_EQ(next, row.next) << describe(row);
    }
}

// A read takes as many lines as its items need and then drops the rest of the last one. The title
// takes header and drops line; the 9 after 0.5 is dropped too. The last group ends its first line
// with a comma, so y comes from the next line as 1.5, and extra is passed over. The read after
// that finds the end.
TEST(FreeRead, ConsecutiveReadsEachStartOnANewRecord) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("gsf.txt", "header line\n3 2\n1 0.0 0.5 9\n2,1.0,\n 1.5 extra\n");
    ASSERT_TRUE(util::open_unit(file_unit, path, util::Access::read, util::Form::formatted));
    // Six blanks make this a text item of width 6.
    std::string title(6, ' ');
    std::int32_t a = 0, b = 0, node = 0;
    double x = 0, y = 0;
    EXPECT_EQ(util::free_read(file_unit, {title}), ReadOutcome::done);
    EXPECT_EQ(title, "header");
    EXPECT_EQ(util::free_read(file_unit, {a, b}), ReadOutcome::done);
    EXPECT_EQ(util::free_read(file_unit, {node, x, y}), ReadOutcome::done);
    EXPECT_EQ(node, 1);
    EXPECT_EQ(y, 0.5);
    EXPECT_EQ(util::free_read(file_unit, {node, x, y}), ReadOutcome::done);
    EXPECT_EQ(node, 2);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.5);
    EXPECT_EQ(util::free_read(file_unit, {node}), ReadOutcome::end);
    util::close_unit(file_unit);
}

// The items of an array are filled as if they were listed one by one. 7 goes to count, the empty
// array takes nothing, and 1 2 3 4 and the first 9 fill values. The second copy from 2*9 goes on
// to last, so a repeat count may run across the border between two items. The next read starts at
// 8 x.
TEST(FreeRead, ArraysAreRunsOfItems) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("in.txt", "7 1 2\n3, 4 2*9\n8 x\n");
    ASSERT_TRUE(util::open_unit(file_unit, path, util::Access::read, util::Form::formatted));
    std::int32_t count = 0, last = 0;
    std::vector<std::int32_t> values(5, -1);
    std::vector<double> none;
    EXPECT_EQ(util::free_read(file_unit, {count, std::span<double>(none), std::span<std::int32_t>(values), last}),
              ReadOutcome::done);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 4, 9}));
    EXPECT_EQ(last, 9);
    std::vector<std::string> names(2, std::string(4, ' '));
    EXPECT_EQ(util::free_read(file_unit, {std::span<std::string>(names)}), ReadOutcome::done);
    EXPECT_EQ(names, (std::vector<std::string>{"8   ", "x   "}));
    util::close_unit(file_unit);
}

// The run holds at most four values, and the value of count limits it further: 6 is cut to 4, and
// 0 or a negative count takes nothing. Copies left over from a repeat count feed the run. In 3*2 9
// the count is 2 and the two remaining copies fill the run, so 9 is not used; in 3*3 9 the count
// is 3, and 9 becomes the third vertex.
TEST(FreeRead, ARunCanTakeItsLengthFromAnEarlierValue) {
    struct RunRow {
        std::string record;
        std::vector<std::int32_t> vertices;  // a run of at most 4
    } run_rows[] = {
        {"2 10 20 30", {10, 20, -1, -1}},
        {"6 1 2 3 4 5 6", {1, 2, 3, 4}},
        {"0 7 8", {-1, -1, -1, -1}},
        {"-3 7 8", {-1, -1, -1, -1}},
        {"3*2 9", {2, 2, -1, -1}},
        {"3*3 9", {3, 3, 9, -1}},
    };
    for (const RunRow& row : run_rows) {
        test_support::ScratchDir scratch;
        const std::string path = scratch.write("cells.txt", row.record + "\nnext\n");
        ASSERT_TRUE(util::open_unit(file_unit, path, util::Access::read, util::Form::formatted));
        std::int32_t count = 0;
        std::vector<std::int32_t> vertices(4, -1);
        // count is still 0 when this list is built, so the length must be looked up during the
        // read, after count has received its value. That makes the order of the two items
        // essential.
        EXPECT_EQ(util::free_read(file_unit, {count, {std::span<std::int32_t>(vertices), count}}), ReadOutcome::done)
            << row.record;
        EXPECT_EQ(vertices, row.vertices) << row.record;
        EXPECT_EQ(next_record(file_unit), "next") << row.record;
        util::close_unit(file_unit);
    }
}

// The record has 108894 characters, with a comma after each multiple of 7 and a blank after the
// other numbers. The first and the last value together show that nothing was cut off or shifted: a
// lost or doubled value would move 20000 from the last place.
TEST(FreeRead, LongRecordsHaveNoLimit) {
    std::string line;
    for (int k = 1; k <= 20000; ++k) line += std::to_string(k) + (k % 7 == 0 ? "," : " ");
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("wide.txt", line + "\n");
    ASSERT_TRUE(util::open_unit(file_unit, path, util::Access::read, util::Form::formatted));
    std::vector<double> values(20000);
    EXPECT_EQ(util::free_read(file_unit, {std::span<double>(values)}), ReadOutcome::done);
    EXPECT_EQ(values.front(), 1.0);
    EXPECT_EQ(values.back(), 20000.0);
    util::close_unit(file_unit);
}

}  // namespace

// In a name a slash is an ordinary character, even alone or in front, whereas blanks, tabs and
// commas end it. Quotes allow any text: a doubled quote becomes one only if it is the kind that
// encloses the name, so two apostrophes stay two inside double quotes, and a line end inside
// quotes is dropped. A leading comma is a null value and counts as done with an empty name; a
// repeat count is removed, so 2*a/b gives a/b.
TEST(FreeRead, ANameTakesPathsWholeAndQuotedNamesAsAnyText) {
    struct NameRow {
        std::string input;
        ReadOutcome outcome;
        std::string name;
    } name_rows[] = {
        {"sub/temp\n", ReadOutcome::done, "sub/temp"},
        {"/data/maxima.csv more\n", ReadOutcome::done, "/data/maxima.csv"},
        {"  a/b,c\n", ReadOutcome::done, "a/b"},
        {"\n   \nruns/x\tz\n", ReadOutcome::done, "runs/x"},
        {"'my runs/a b'\n", ReadOutcome::done, "my runs/a b"},
        {"\"it''s/x\"\n", ReadOutcome::done, "it''s/x"},
        {"'it''s'\n", ReadOutcome::done, "it's"},
        {"'two\nlines'\n", ReadOutcome::done, "twolines"},
        {"/\n", ReadOutcome::done, "/"},
        {",x\n", ReadOutcome::done, ""},
        {"2*a/b\n", ReadOutcome::done, "a/b"},
        {std::string(300, 'n') + "\n", ReadOutcome::done, std::string(300, 'n')},
        {"", ReadOutcome::end, ""},
    };
    for (const NameRow& row : name_rows) {
        // The name starts empty rather than with a fixed width, and comes back in its full length
        // without padding: 300 letters in, 300 letters out.
        std::string name;
        ReadOutcome outcome{};
        console_capture::with_console(row.input,
                                      [&] { outcome = util::free_read_name(util::console_input_unit, name); });
        EXPECT_EQ(outcome, row.outcome) << row.input;
        EXPECT_EQ(name, row.name) << row.input;
    }
}
