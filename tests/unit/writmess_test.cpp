/*
 * Drives the message routines end to end and compares the exact bytes they write. Most
 * write_message tests go through one helper, which fills the shared util::amessage, writes it to a
 * scratch file on unit 10 and reads the file back. The routines that end the run throw
 * util::RunEnd, so those tests catch it and check its status. The message text and counter are
 * global and carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "utility.h"

namespace {

using util::MessageOptions;

// Writes amessage through write_message to a file unit and returns what was written.
std::string message_output(const std::string& text, const MessageOptions& base = {}) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("message.txt");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(util::open_unit(10, path, util::Access::write, util::Form::formatted));
    util::set_amessage(text);
    MessageOptions options = base;
    options.iunit = 10;
    util::write_message(options);
    // Closed before the file is read, so that no output is still held in a buffer.
    EXPECT_TRUE(util::close_unit(10));
    return test_support::read_file(path);
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(WriteMessage, WrapsAtTheLastBlankWithinSeventyEightColumns) {
    const std::string word100 = repeat('w', 100);
    const std::string at50 = std::string(" ").append(48, 'a').append(" ").append(29, 'b');  // 79 characters, blank at 50
    const std::string blanks40and90 =
        std::string(" ").append(38, 'a').append(" ").append(49, 'b').append(" ").append(10, 'c');
    // The blank at the break stays on the upper line. Continuation lines are indented two columns
    // past the text's own leading blanks: 0 gives 2, 1 gives 3. With 25 leading blanks the indent
    // is only 22, leaving 78 - 22 = 56 columns for the z's and 4 for the last line.
    struct Row {
        std::string text, expected;
    } rows[] = {
        {repeat('x', 78), repeat('x', 78) + "\n"},
        {at50, at50.substr(0, 50) + "\n   " + at50.substr(50) + "\n"},
        {blanks40and90, blanks40and90.substr(0, 40) + "\n   " + blanks40and90.substr(40) + "\n"},
        {" " + word100, " \n   " + word100.substr(0, 75) + "\n   " + word100.substr(75) + "\n"},
        {repeat('y', 80), repeat('y', 78) + "\n  yy\n"},
        {repeat(' ', 25) + repeat('z', 60), repeat(' ', 25) + "\n" + repeat(' ', 22) + repeat('z', 56) + "\n" +
                                                repeat(' ', 22) + "zzzz\n"},
        {"", "\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(message_output(row.text), row.expected) << row.text;
}

TEST(WriteMessage, EmptyLinesOnlyForAnExactYes) {
    EXPECT_EQ(message_output("", {.leadspace = "yes", .endspace = "yes"}), "\n\n\n");
    // Trailing blanks do not matter, but case and a leading blank do.
    EXPECT_EQ(message_output(" Hi", {.leadspace = "yes  "}), "\n Hi\n");
    EXPECT_EQ(message_output(" Hi", {.leadspace = "Yes"}), " Hi\n");
    EXPECT_EQ(message_output(" Hi", {.leadspace = " yes", .endspace = "yes"}), " Hi\n\n");
}

TEST(WriteMessage, ErrorFormWhenTheArgumentContainsYes) {
    EXPECT_EQ(message_output(" Cannot open file a.dat", {.error = "yes"}), " Error:  Cannot open file a.dat\n");
    EXPECT_EQ(message_output(" Cannot open file a.dat", {.error = "no, yes"}),
              " Error:  Cannot open file a.dat\n");
    // The prefix is also stored in amessage itself; this must be checked before the next call
    // replaces the text.
    EXPECT_EQ(util::trim_right(util::amessage), " Error:  Cannot open file a.dat");
    EXPECT_EQ(message_output(" Cannot open file a.dat", {.error = "YES"}), " Cannot open file a.dat\n");
}

TEST(WriteMessage, IncrementAddsToMessageCount) {
    // The counter is global, so it is reset here.
    util::message_count = 0;
    for (int k = 0; k < 3; ++k) message_output(" retry", {.increment = 1});
    message_output(" no count");
    EXPECT_EQ(util::message_count, 3);
}

TEST(WriteMessage, ALineThatCannotBeWrittenEndsWithStatus100) {
    // On Linux this device opens normally, but writing to it fails as if the disk were full.
    ASSERT_TRUE(util::open_unit(16, "/dev/full", util::Access::write, util::Form::formatted));
    util::set_amessage(" Cannot be written");
    int status = -1;
    try {
        util::write_message({.iunit = 16});
    } catch (const util::RunEnd& end) {
        status = end.status;
    }
    util::close_unit(16);
    EXPECT_EQ(status, 100);
}

TEST(WrapText, EmptyLineThenTheWrappedText) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.file("wrap.txt");
    ASSERT_TRUE(util::open_unit(11, path, util::Access::write, util::Form::formatted));
    // However long, the blank text adds just one empty line.
    util::wrap_text(11, std::string(1500, ' '));
    util::wrap_text(11, " Hello");
    ASSERT_TRUE(util::close_unit(11));
    EXPECT_EQ(test_support::read_file(path), "\n\n Hello\n");
}

TEST(SubError, WritesTheProgrammingErrorAndEndsWithStatusOne) {
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        util::sub_error("CASETRANS   ");
    } catch (const util::RunEnd& end) {
        status = end.status;
    }
    // Flushed before the capture is read, or buffered text could be missed.
    util::console_flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n *** PROGRAMMING ERROR CALLING SUBROUTINE CASETRANS ***\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
