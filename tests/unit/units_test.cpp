/*
 * Drives the numbered file units of util through real files in scratch folders: each test opens a
 * unit on a path, reads, writes or positions it by number, and compares the outcome with small
 * tables worked out by hand. The open units and the noted inputs live in util and outlast a test,
 * so the tests end by closing their units, and those that touch inputs call forget_inputs. Two
 * helpers gather a whole file as records, one record at a time or in blocks, so that the same
 * table can check both ways of reading. The TextField tests need no unit and check the
 * blank-padded text functions alone.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "utility.h"

namespace {

// Opens, reads to the end and closes within one call, so a test can call it again and again on the
// same unit number. Each view is copied into a string of its own, so the result does not depend on
// the unit's storage after the next read or the close.
std::vector<std::string> records_of(const std::string& content, std::size_t keep = util::whole_record) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("in.txt", content);
    EXPECT_TRUE(util::open_unit(12, path, util::Access::read, util::Form::formatted));
    std::vector<std::string> records;
    std::string_view record;
    util::ReadOutcome outcome;
    while ((outcome = util::read_record(12, record, keep)) == util::ReadOutcome::done) records.emplace_back(record);
    // The loop leaves on whatever is not done; this tells a true end of file from a failed read,
    // which would otherwise look like a shorter file.
    EXPECT_EQ(outcome, util::ReadOutcome::end);
    util::close_unit(12);
    return records;
}

TEST(Units, RecordsAreLinesWithoutTheirLineEnds) {
    using V = std::vector<std::string>;
    EXPECT_EQ(records_of("a\nb\n"), (V{"a", "b"}));
    // The carriage return goes only as part of a line end, and a last line without one still
    // counts as a record.
    EXPECT_EQ(records_of("a\r\nb"), (V{"a", "b"}));
    // An empty line is an empty record, and a carriage return at the end of the file with no
    // newline after it stays in the text.
    EXPECT_EQ(records_of("\n\nx\r"), (V{"", "", "x\r"}));
    // An empty file has no record at all, not one empty record.
    EXPECT_EQ(records_of(""), V{});
    const std::string wide(3'000'000, 'w');
    EXPECT_EQ(records_of(wide + "\nend\n"), (V{wide, "end"}));
}

// The same records taken in blocks: each cut to `keep` by its reader.
std::vector<std::string> records_in_blocks(const std::string& content, std::size_t keep) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("in.txt", content);
    EXPECT_TRUE(util::open_unit(12, path, util::Access::read, util::Form::formatted));
    std::vector<std::string> records;
    // The block size is far below the 3,000,000 characters of the widest records in the table, so
    // those cannot pass through a block whole.
    util::RecordBlock block(100'000);
    util::ReadOutcome outcome;
    while ((outcome = util::read_records(12, block, keep)) == util::ReadOutcome::done) {
        // A block reported as done has to bring something: an empty one would add no record and
        // could keep the outer loop going for ever.
        EXPECT_FALSE(block.records().empty());
        // take_record removes the record and its line end from the front of rest, so the loop ends
        // when the block is used up. The block may hold slightly more of a record than keep, hence
        // the cut here.
        for (std::string_view rest = block.records(); !rest.empty();)
            records.emplace_back(util::take_record(rest).substr(0, keep));
    }
    EXPECT_EQ(outcome, util::ReadOutcome::end);
    util::close_unit(12);
    return records;
}

TEST(Units, ARecordIsHeldOnlyAsFarAsItsReaderUsesIt) {
    using V = std::vector<std::string>;
    const std::string wide(3'000'000, 'w');
    // The short rows put the line end right at the cut. With keep 3, "abc\r\n" gives "abc"; with
    // keep 4, "abc\r\r\n" gives "abc\r", because only the second carriage return belongs to the
    // line end. With keep 0 the records are empty but still counted. In the last row 999
    // characters and a carriage return fill the 1000 kept, and the carriage return must still be
    // dropped.
    const struct {
        std::string content;
        std::size_t keep;
        V records;
    } rows[] = {
        {"abcdef\nxy\r\nz", 3, {"abc", "xy", "z"}},
        {"abcdef\nxy\r\nz", 0, {"", "", ""}},
        {"abc\r\nab\r\nabcd", 3, {"abc", "ab", "abc"}},
        {"abc\r\r\n\n\nx\r", 4, {"abc\r", "", "", "x\r"}},
        // Longer than the reader's chunks and than the blocks: passed over
        // up to its line end, whether one follows or not.
        {wide + "\r\nend\n" + wide, 5, {"wwwww", "end", "wwwww"}},
        {"a\n" + wide + "\n" + std::string(999, 'v') + "\r\n", 1000,
         {"a", wide.substr(0, 1000), std::string(999, 'v')}},
    };
    // Both readers must agree on every row; the message shows only the first 20 characters, as
    // some contents run to millions.
    for (const auto& row : rows) {
        EXPECT_EQ(records_of(row.content, row.keep), row.records) << row.content.substr(0, 20);
        EXPECT_EQ(records_in_blocks(row.content, row.keep), row.records) << row.content.substr(0, 20);
    }
}

// Parts of a file read at their places: the records of the bytes from begin
// to end, the unit's own reading left where it stands.
TEST(Units, APartOfAFileIsReadAtItsPlace) {
    test_support::ScratchDir scratch;
    // Byte places: "head\n" takes 0 to 4, "ab\r\n" 5 to 8, "cd\n" 9 to 11 and "efg" 12 to 14,
    // which makes 15 bytes.
    const std::string path = scratch.write("in.txt", "head\nab\r\ncd\nefg");
    ASSERT_TRUE(util::open_unit(12, path, util::Access::read, util::Form::formatted));
    std::string_view record;
    ASSERT_EQ(util::read_record(12, record), util::ReadOutcome::done);
    // After the first record the unit stands behind its line end, at byte 5, not at the end of the
    // text at byte 4.
    EXPECT_EQ(util::record_position(12), 5u);
    EXPECT_EQ(util::regular_file_size(12), 15u);
    using V = std::vector<std::string>;
    // The end is exclusive: 5 to 9 covers "ab\r\n" exactly. A part need not start or stop at a
    // record: 10 to 14 begins inside "cd" and ends inside "efg", giving "d" and "ef". An empty
    // part gives no record, and its position is where it began.
    const struct {
        std::uint64_t begin, end;
        V records;
        std::uint64_t position;
    } rows[] = {{5, 9, {"ab"}, 9},
                {5, 15, {"ab", "cd", "efg"}, 15},
                {9, 12, {"cd"}, 12},
                {10, 14, {"d", "ef"}, 14},
                {15, 15, {}, 15}};
    for (const auto& row : rows) {
        util::RecordReader part;
        ASSERT_TRUE(util::read_part(12, part, row.begin, row.end));
        V records;
        while (part.next(nullptr, record) == util::ReadOutcome::done) records.emplace_back(record);
        EXPECT_EQ(records, row.records) << row.begin << " to " << row.end;
        EXPECT_EQ(part.position(), row.position) << row.begin << " to " << row.end;
    }
    // The parts above went as far as byte 15, yet the unit goes on with the record at byte 5.
    ASSERT_EQ(util::read_record(12, record), util::ReadOutcome::done);
    EXPECT_EQ(record, "ab");
    util::close_unit(12);
    // No file was opened on unit 5 here, so there is no size to give.
    EXPECT_FALSE(util::regular_file_size(5));
}

// A record without a line end (a device that never ends one) is gathered no
// further than it is used.
TEST(Units, ARecordWithoutALineEndCostsNoMoreMemoryThanItsReaderUses) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("zeros");
    std::ofstream(path, std::ios::binary).close();
    // Growing the file this way needs no buffer in the test itself, which would raise the very
    // peak being measured. With no newline in it, the whole file is one record.
    std::filesystem::resize_file(path, std::uintmax_t{256} << 20);  // 256 MiB of NUL bytes
    // Linux gives ru_maxrss in KiB. It is the highest value the process has reached and does not
    // fall when memory is freed, so the difference taken at the end also catches a buffer that
    // lived only briefly.
    const auto peak_kib = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peak_kib();
    ASSERT_TRUE(util::open_unit(12, path, util::Access::read, util::Form::formatted));
    // Filled with blanks first, so that the NUL bytes expected below can only have come from the
    // file.
    std::string field(1000, ' ');
    ASSERT_EQ(util::read_field(12, field), util::ReadOutcome::done);
    EXPECT_EQ(field, std::string(1000, '\0'));
    // The first read used up the whole record, including the part beyond the field, so nothing is
    // left for a second one.
    EXPECT_EQ(util::read_field(12, field), util::ReadOutcome::end);
    ASSERT_TRUE(util::rewind_unit(12));
    util::RecordBlock block(1 << 20);
    ASSERT_EQ(util::read_records(12, block, 1000), util::ReadOutcome::done);
    // All 1000 bytes asked for must be there, with at most one byte more, although the block has
    // room for a mebibyte.
    EXPECT_GE(block.records().size(), 1000u);
    EXPECT_LE(block.records().size(), 1001u);
    EXPECT_EQ(util::read_records(12, block, 1000), util::ReadOutcome::end);
    util::close_unit(12);
    // The limit is 32 MiB, an eighth of the file, so a reader that gathered the record whole would
    // exceed it.
    EXPECT_LT(peak_kib() - before, 32 * 1024) << "KiB more at the peak";
}

TEST(Units, FieldReadsCutAndPad) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("in.txt", "abcdefgh\nab\n");
    ASSERT_TRUE(util::open_unit(12, path, util::Access::read, util::Form::formatted));
    std::string text(5, ' ');
    ASSERT_EQ(util::read_field(12, text), util::ReadOutcome::done);
    // The rest of the long record, "fgh", is passed over; the next read starts at the next line.
    EXPECT_EQ(text, "abcde");
    ASSERT_EQ(util::read_field(12, text), util::ReadOutcome::done);
    // The field still held "abcde", so the three blanks show that the padding overwrites old
    // content.
    EXPECT_EQ(text, "ab   ");
    EXPECT_EQ(util::read_field(12, text), util::ReadOutcome::end);
    // Rewinding works after the end was met: the unit then reads from its first record again.
    ASSERT_TRUE(util::rewind_unit(12));
    ASSERT_EQ(util::read_field(12, text), util::ReadOutcome::done);
    EXPECT_EQ(text, "abcde");
    util::close_unit(12);
}

TEST(Units, NextUnitIsTheLowestFreeOne) {
    test_support::ScratchDir scratch;
    const std::string a = scratch.write("a", "x"), b = scratch.write("b", "y");
    ASSERT_TRUE(util::open_unit(10, a, util::Access::read, util::Form::formatted));
    ASSERT_TRUE(util::open_unit(11, b, util::Access::read, util::Form::formatted));
    // Units 10 and 11 are taken, so 12 comes next. This holds only while earlier tests have closed
    // unit 12, since all tests in the process share the units.
    EXPECT_EQ(util::nextunit(), 12);
    util::close_unit(10);
    // A closed unit is free again at once, and the lower number wins over 12.
    EXPECT_EQ(util::nextunit(), 10);
    EXPECT_TRUE(util::file_is_open(b));
    // Another spelling of the path leads to the same file and must be recognised as open.
    EXPECT_TRUE(util::file_is_open(scratch.file("./b")));
    EXPECT_FALSE(util::file_is_open(a));
    // Unit 11 was left open until here, so this shows that close_files takes units that were not
    // closed one by one.
    util::close_files();
    EXPECT_FALSE(util::unit_is_open(11));
}

TEST(Units, ByteStreamsAreLittleEndianWithoutMarkers) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("data.bin");
    ASSERT_TRUE(util::open_unit(13, path, util::Access::write, util::Form::unformatted));
    const double values[] = {1.5, -2.0};
    ASSERT_TRUE(util::write_int32(13, 2));
    ASSERT_TRUE(util::write_float64s(13, values, 2));
    ASSERT_TRUE(util::close_unit(13));
    // Four bytes for the count and two times eight for the values make 20; any record marker would
    // make the file longer.
    EXPECT_EQ(test_support::read_file(path).size(), 20u);
    ASSERT_TRUE(util::open_unit(13, path, util::Access::read, util::Form::unformatted));
    std::int32_t count = 0;
    double back[3] = {};
    ASSERT_EQ(util::read_int32(13, count), util::ReadOutcome::done);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(util::read_float64s(13, back, 2), util::ReadOutcome::done);
    EXPECT_EQ(back[1], -2.0);
    // Both values are used up, so one more is the end of the file, not a failure.
    EXPECT_EQ(util::read_float64s(13, back, 1), util::ReadOutcome::end);
    util::close_unit(13);
}

// Writes placed anywhere in a regular file leave the bytes around them, and
// a place never written reads as zero; a pipe or a device cannot be placed.
TEST(Units, WritesArePlacedWhereTheUnitIsPositioned) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("placed.bin");
    ASSERT_TRUE(util::open_unit(16, path, util::Access::write, util::Form::unformatted));
    // Starts beyond the end of the empty file: "xy" goes to bytes 4 and 5, "ab" then to 0 and 1,
    // and "Z" replaces the "y" at 5. Bytes 2 and 3 are never written.
    EXPECT_TRUE(util::position_unit(16, 4));
    EXPECT_TRUE(util::write_bytes(16, "xy", 2));
    EXPECT_TRUE(util::position_unit(16, 0));
    EXPECT_TRUE(util::write_bytes(16, "ab", 2));
    EXPECT_TRUE(util::position_unit(16, 5));
    EXPECT_TRUE(util::write_bytes(16, "Z", 1));
    EXPECT_TRUE(util::close_unit(16));
    // The length 6 is needed, because a string made from the literal alone would stop at the first
    // NUL.
    EXPECT_EQ(test_support::read_file(path), std::string("ab\0\0xZ", 6));
    EXPECT_FALSE(util::position_unit(16, 0)) << "a unit with no file";
    EXPECT_FALSE(util::position_unit(util::console_output_unit, 0));
}

TEST(Units, FormIsToldFromTheContentThatTheReadsThenGet) {
    test_support::ScratchDir scratch;
    // Longer than the bytes looked at, so that the reads run past them.
    std::string text;
    // Tabs and carriage returns are in each line on purpose: they must not make the file count as
    // unformatted.
    for (int k = 0; k < 1000; ++k) text += "line " + std::to_string(k) + "\t\r\n";
    ASSERT_TRUE(util::open_unit(10, scratch.write("t", text), util::Access::read, util::Form::formatted));
    EXPECT_EQ(util::unit_is_unformatted(10), false);
    std::string_view record;
    // Reading from the very first line shows that the look at the content took no bytes away from
    // the reads.
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(util::read_record(10, record), util::ReadOutcome::done);
        ASSERT_EQ(record, "line " + std::to_string(k) + "\t");
    }
    EXPECT_EQ(util::read_record(10, record), util::ReadOutcome::end);

    // The length keeps the NUL in the string; that byte is what sets this content apart from the
    // text above.
    std::string bytes("ab\0c", 4);
    bytes += std::string(5000, 'z');
    ASSERT_TRUE(util::open_unit(11, scratch.write("b", bytes), util::Access::read, util::Form::unformatted));
    EXPECT_EQ(util::unit_is_unformatted(11), true);
    std::string back(bytes.size(), ' ');
    ASSERT_EQ(util::read_bytes(11, back.data(), 3), util::ReadOutcome::done);
    // The two reads split the 5004 bytes into 3 and 5001, so the second begins among the first
    // bytes of the file and runs far past them.
    ASSERT_EQ(util::read_bytes(11, back.data() + 3, back.size() - 3), util::ReadOutcome::done);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(util::read_bytes(11, back.data(), 1), util::ReadOutcome::end);
    util::close_files();
}

TEST(Units, AFailedWriteIsReportedAtTheClose) {
    // On Linux this device accepts the open but refuses every write as if the disk were full.
    ASSERT_TRUE(util::open_unit(14, "/dev/full", util::Access::write, util::Form::formatted));
    // The result is left unused: what the test asks for is that the close still tells of the
    // failure.
    util::write_record(14, "line");
    EXPECT_FALSE(util::close_unit(14));
}

TEST(Units, OutputFileIsDeletedOnRequest) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("gone.csv");
    ASSERT_TRUE(util::open_unit(15, path, util::Access::write, util::Form::formatted));
    // The second argument asks for the deletion; the close must succeed as well as remove the
    // file.
    ASSERT_TRUE(util::close_unit(15, true));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A deletion removes only the regular file the run opened for writing under
// that name: a link stays, and so do the file or device it leads to, a file
// that was only read, and a file put in the place of the one opened.
TEST(Units, DeletionSparesWhatTheRunDidNotWrite) {
    namespace fs = std::filesystem;
    // Each row prepares a folder and returns the name to open; after_open, where there is one,
    // changes the folder while the unit is open.
    const struct {
        const char* what;
        util::Access access;
        std::function<std::string(const test_support::ScratchDir&)> make;  // the name opened
        std::function<void(const test_support::ScratchDir&)> after_open;
    } rows[] = {
        {"a link to a file", util::Access::write,
         [](const test_support::ScratchDir& dir) {
             dir.write("target", "held\n");
             fs::create_symlink(dir.file("target"), dir.file("name"));
             return dir.file("name");
         },
         nullptr},
        {"a link to a device", util::Access::write,
         [](const test_support::ScratchDir& dir) {
             fs::create_symlink("/dev/null", dir.file("name"));
             return dir.file("name");
         },
         nullptr},
        {"a file read", util::Access::read, [](const test_support::ScratchDir& dir) { return dir.write("name", "held\n"); },
         nullptr},
        {"a file put in the place of the one opened", util::Access::write,
         [](const test_support::ScratchDir& dir) { return dir.file("name"); },
         [](const test_support::ScratchDir& dir) {
             // The name is the same as the one opened but the file is another, so a deletion going
             // by name alone would remove the wrong one.
             fs::remove(dir.file("name"));
             dir.write("name", "new\n");
         }},
    };
    for (const auto& row : rows) {
        // A new folder for each row, since all rows use "name".
        test_support::ScratchDir scratch;
        const std::string name = row.make(scratch);
        ASSERT_TRUE(util::open_unit(15, name, row.access, util::Form::formatted)) << row.what;
        if (row.after_open) row.after_open(scratch);
        util::close_unit(15, true);
        // symlink_status looks at the link itself; plain exists would follow it and could not tell
        // a removed link from a lost target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << row.what;
        if (fs::is_symlink(name)) {
            EXPECT_TRUE(fs::exists(name)) << row.what << ": what the link leads to";
        }
    }
    util::forget_inputs();
}

TEST(TextField, CutPadTrimAndAdjust) {
    EXPECT_EQ(util::field("abc", 5), "abc  ");
    EXPECT_EQ(util::field("abcdef", 3), "abc");
    EXPECT_EQ(util::left_adjusted("  ab "), "ab   ");
    // Positions count from 1, so 0 is free to mean that the text is all blank.
    EXPECT_EQ(util::last_nonblank("  ab  "), 4u);
    EXPECT_EQ(util::first_nonblank("  ab  "), 3u);
    EXPECT_EQ(util::last_nonblank("    "), 0u);
    EXPECT_EQ(util::trim_right(" a b  "), " a b");
    // Blanks at the end do not count in the comparison, but those at the front do.
    EXPECT_TRUE(util::same_text("yes  ", "yes"));
    EXPECT_FALSE(util::same_text(" yes", "yes"));
    // Both bounds are counted from 1 and included: columns 2 to 4 are three characters.
    EXPECT_EQ(util::columns("abcdef", 2, 4), "bcd");
}

TEST(TextField, RefillBlanksWhatThePreviousTextUsed) {
    // Starts from a field whose content is not known to be blank.
    std::string text = "qqqqqq";
    // filled tells how many leading characters may be other than blank. Nothing is known about
    // this field, so it starts at the full length.
    std::size_t filled = text.size();
    const struct {
        std::string in, field;
        std::size_t filled;
    } steps[] = {{"abcdefgh", "abcdef", 6}, {"ab", "ab    ", 2}, {"", "      ", 0}, {"xyz", "xyz   ", 3}};
    // The steps build on each other: "ab" follows six used characters, so columns 3 to 6 must be
    // blanked, and the empty text then has only two left to blank.
    for (const auto& step : steps) {
        util::refill_field(text, step.in, filled);
        EXPECT_EQ(text, step.field) << step.in;
        EXPECT_EQ(filled, step.filled) << step.in;
    }
    // A part of the field itself, moved to its front.
    text = "abcdef";
    // The last step left 3 here, which would no longer cover the six characters just assigned.
    filled = 6;
    // Source and target overlap: "cde" lies at columns 3 to 5 and moves to 1 to 3, so the copy
    // must not spoil what it has yet to read.
    util::refill_field(text, std::string_view(text).substr(2, 3), filled);
    EXPECT_EQ(text, "cde   ");
}

TEST(Units, TheFilesOfASeriesToBeReadAreInputsByNameAndByLink) {
    test_support::ScratchDir scratch;
    util::forget_inputs();
    namespace fs = std::filesystem;
    fs::create_directory(scratch.file("runs"));
    scratch.write("runs/temp.2", "x");
    scratch.write("runs/temp.20", "y");
    scratch.write("other", "z");
    // A hard link shares no part of its name with the series, so it can be matched only by the
    // file it stands for.
    fs::create_hard_link(scratch.file("runs/temp.2"), scratch.file("hard2"));
    fs::create_hard_link(scratch.file("runs/temp.20"), scratch.file("hard20"));
    // The target is relative to the link's own folder and does not exist, so this link has to be
    // followed by name.
    fs::create_symlink("runs/temp.3", scratch.file("soft3"));
    // The indices -1 to 3 stand for the names temp.-1 to temp.3, whether or not such files exist;
    // of these only temp.2 does.
    util::note_series_to_read(scratch.file("runs/temp"), -1, 3);
    util::note_series_to_read(scratch.file("runs/"), 7, 7);
    struct Row {
        std::string name;
        bool input;
    } rows[] = {
        {"runs/temp.2", true},       // a file of the series
        {"runs/./temp.-1", true},    // one not made yet
        {"runs/x/../temp.0", true},  // through a folder that does not exist
        {"hard2", true},             // a hard link to one
        {"soft3", true},             // a symbolic link to one not made yet
        {"runs/.7", true},           // of the series with an empty last component
        {"runs/temp.4", false},      // beyond the range
        {"runs/temp.02", false},     // not as the index is written
        {"runs/temp.20", false},
        {"hard20", false},
        {"other", false},
        {"temp.2", false},           // in another folder
    };
    for (const Row& row : rows) EXPECT_EQ(util::file_is_input(scratch.file(row.name)), row.input) << row.name;
    util::forget_inputs();
    // Once the inputs are forgotten, the hard link is an ordinary file again.
    EXPECT_FALSE(util::file_is_input(scratch.file("hard2")));
}

}  // namespace
