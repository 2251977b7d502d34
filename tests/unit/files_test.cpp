/*
 * Checks how a file name is cut out of an answer and how the questions for input and output files
 * behave on good, bad and missing answers. The question tests feed a whole list of answers through
 * with_console, then compare the returned status, unit and name, and the exact console output,
 * with a text put together by Dialogue. The library keeps state between calls: open units, the
 * escape flag, the message count and the files read so far. The fixture therefore clears what
 * would leak from one test into the next, and tests that ask several questions close units in
 * between.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console_capture.h"
#include "test_support.h"
#include "utility.h"

namespace {

using console_capture::programming_error;
using console_capture::with_console;

// Columns count from 1 and both ends are included. On success iend moves to the last column used,
// the closing quote included: in the first row data.csv fills columns 3 to 10, so 16 becomes 10.
// On failure iend keeps its value. A quote inside a plain name is part of it, but one at its end
// without a partner makes the answer unusable. The range 3 to 2 is empty and also fails.
TEST(GetFile, TakesOneNameOutOfTheColumns) {
    struct Row {
        std::string text;
        int ibeg, iend;
        std::size_t length;  // of the name field
        int ifail;
        std::string name;    // without trailing blanks, when found
        int iend_after;
    } rows[] = {
        {"  data.csv  more", 1, 16, 20, 0, "data.csv", 10},
        {"\"my data.csv\"", 1, 13, 20, 0, "my data.csv", 13},
        {"' x '", 1, 5, 20, 0, "x", 5},
        {"\"it's here\" next", 1, 16, 20, 0, "it's here", 11},
        {"ab\"c", 1, 4, 20, 0, "ab\"c", 4},
        {",data.csv", 1, 9, 20, 0, "data.csv", 9},
        {"a.dat b.dat", 1, 11, 20, 0, "a.dat", 5},
        {"x.txt\tmore", 1, 10, 20, 0, "x.txt", 5},
        {"abc def", 5, 7, 20, 0, "def", 7},
        {"abcdef", 1, 2, 20, 0, "ab", 2},
        {"abcdefgh", 1, 8, 4, 0, "abcd", 8},
        {"\"\"", 1, 2, 20, 1, "", 2},
        {"x ''", 3, 4, 20, 1, "", 4},
        {"'abc", 1, 4, 20, 1, "", 4},
        {"abc'", 1, 4, 20, 1, "", 4},
        {"abc\" def", 1, 8, 20, 1, "", 8},
        {",,,", 1, 3, 20, 1, "", 3},
        {"    ", 1, 4, 20, 1, "", 4},
        {"abc", 3, 2, 20, 1, "", 2},
    };
    for (const Row& row : rows) {
        // The length of the string is the width of the name field. Filling it with # shows up a
        // name that is stored without being padded with blanks.
        std::string name(row.length, '#');
        int ifail = 99;
        // getfile changes iend, so it works on a copy and the row keeps its starting value.
        int iend = row.iend;
        util::getfile(ifail, row.text, name, row.ibeg, iend);
        EXPECT_EQ(ifail, row.ifail) << row.text;
        EXPECT_EQ(iend, row.iend_after) << row.text;
        EXPECT_EQ(name.size(), row.length) << row.text;
        if (row.ifail == 0) {
            // The field is compared only on success, with its trailing blanks. A name wider than
            // the field is cut: abcdefgh in a field of 4 gives abcd, while iend still reports
            // column 8.
            EXPECT_EQ(name, util::field(row.name, row.length)) << row.text;
        }
    }
}

// The console output of a file question: prompts and retry message lines.
class Dialogue {
public:
    explicit Dialogue(std::string prompt) : prompt_(std::move(prompt)) {}
    // No line end follows a prompt, because the answers come from a file and are not echoed. Two
    // prompts in a row therefore stand on the same line of the captured output.
    Dialogue& ask(int times = 1) {
        for (int k = 0; k < times; ++k) text_ += prompt_;
        return *this;
    }
    Dialogue& message(const std::string& line) {
        text_ += line + "\n";
        return *this;
    }
    // Adds pairs of prompt and message. A question that gives up shows one more prompt than
    // messages, so its expected text is retry(line, 5).ask(): six prompts, five messages.
    Dialogue& retry(const std::string& line, int times) {
        for (int k = 0; k < times; ++k) ask().message(line);
        return *this;
    }
    // Takes text as it is, without a line end, as the form question needs.
    Dialogue& add(const std::string& text) {
        text_ += text;
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string prompt_;
    std::string text_;
};

// Tests of giving up pass more answers than the question should use. If it went on asking, the
// spare answer would show as an extra prompt instead of the run stopping at the end of the input.
std::string lines(const std::string& answer, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += answer + "\n";
    return out;
}

const std::string form_question = " Is this a formatted or unformatted file? [f/u]: ";

// A scratch folder, made the current one, with a text file a.txt, a second
// text file b.txt and a byte-stream file data.bin.
class FileQuestion : public testing::Test {
protected:
    // The base folder of the scratch area becomes the current one, so answers can be bare names
    // such as a.txt.
    FileQuestion() : here_(scratch_.file("")) {
        scratch_.write("a.txt", "text\n");
        scratch_.write("b.txt", "more text\n");
        // The length is given because the bytes contain NULs; without it the string would end
        // after the first byte. Read as little-endian 32-bit integers the content is 2 and 7.
        scratch_.write("data.bin", std::string("\x02\x00\x00\x00\x07\x00\x00\x00", 8));
        util::escape_flag = 0;
        // Each test is a run of its own: nothing read by an earlier one counts.
        util::forget_inputs();
    }
    // The body runs before the members are destroyed, so units are closed while the current folder
    // is still the scratch folder.
    ~FileQuestion() override {
        util::close_files();
        util::escape_flag = 0;
    }

    // The starting values differ from what a successful question returns, so a result that was
    // never set shows. The 256 characters of name are the width of the caller's field and set the
    // width of the name that comes back.
    struct Result {
        console_capture::Run run;
        int ifail = 99;
        int unit = -1;
        std::string name = std::string(256, '?');
    };

    // The prompt is passed without a trailing blank; the question adds it, which is why
    // input_prompt ends in one. When the answers run out, run.status is set and the other results
    // stay as far as the call had got.
    Result input(const std::string& answers, const util::InputFileOptions& options = {},
                 const std::string& prompt = " Enter the line data file:") {
        Result result;
        result.run = with_console(answers, [&] {
            util::open_input_file(result.ifail, prompt, result.name, result.unit, options);
        });
        return result;
    }

    Result output(const std::string& answers, const util::OutputFileOptions& options = {}) {
        Result result;
        result.run = with_console(answers, [&] {
            util::open_output_file(result.ifail, " Enter the VTK file:", result.name, result.unit, options);
        });
        return result;
    }

    // The order of these two members matters: here_ needs the folder that scratch_ makes, and it
    // is destroyed first, so the earlier current folder is back before scratch_ goes.
    test_support::ScratchDir scratch_;
    console_capture::CurrentDir here_;
};

const std::string input_prompt = " Enter the line data file: ";
const std::string output_prompt = " Enter the VTK file: ";

// Unit 10 is taken beforehand, so the search for a free unit has to move on to 11. Only the first
// word of the answer is the name; b.txt after it is ignored. Reading a record shows that the unit
// is ready at the start of the file.
TEST_F(FileQuestion, InputOpensTheNamedFileOnTheNextFreeUnit) {
    ASSERT_TRUE(util::open_unit(10, "b.txt", util::Access::read, util::Form::formatted));
    const Result r = input("  a.txt b.txt\n");
    EXPECT_FALSE(r.run.status);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.unit, 11);
    EXPECT_EQ(r.name, util::field("a.txt", 256));
    EXPECT_EQ(r.run.output, input_prompt);
    std::string_view record;
    ASSERT_EQ(util::read_record(11, record), util::ReadOutcome::done);
    EXPECT_EQ(record, "text");
}

TEST_F(FileQuestion, PromptsEndInExactlyOneBlank) {
    for (const std::string prompt : {" Name:", " Name:   "}) {
        const Result r = input("a.txt\n", {}, prompt);
        EXPECT_EQ(r.run.output, " Name: ");
        // Without this the second round would find a.txt already open and ask again.
        util::close_files();
    }
}

// Six answers yield no name: an empty line, blanks, an empty quoted name, commas alone, and a
// quote missing at either end. The seventh opens the file, hence seven prompts. These repeats
// leave the message count at 0, so they do not bring the question nearer to giving up.
TEST_F(FileQuestion, AnswersWithoutAUsableNameAskAgainWithoutAMessage) {
    const Result r = input("\n   \n\"\"\n,,,\n'a.txt\na.txt'\na.txt\n");
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.unit, 10);
    EXPECT_EQ(r.run.output, Dialogue(input_prompt).ask(7).text());
    EXPECT_EQ(util::message_count, 0);
}

// An escape answer counts as success: ifail is 0, the flag is 1 and no unit is opened. The name
// field receives the whole answer moved to the left, so three blanks and e come back as e. Case
// does not matter, and further words may follow the e.
TEST_F(FileQuestion, EscapeAnswersOpenNothing) {
    for (const std::string answer : {"   e", "E more", "~exit"}) {
        util::escape_flag = 0;
        const Result r = input(answer + "\n");
        EXPECT_EQ(r.ifail, 0) << answer;
        EXPECT_EQ(util::escape_flag, 1) << answer;
        EXPECT_EQ(r.name, util::left_adjusted(util::field(answer, 256))) << answer;
        EXPECT_FALSE(util::unit_is_open(10));
        EXPECT_EQ(r.run.output, input_prompt);
        // Cleared again so that the flag seen after the output question was set by that question.
        util::escape_flag = 0;
        const Result out = output(answer + "\n");
        EXPECT_EQ(out.ifail, 0) << answer;
        EXPECT_EQ(out.run.output, output_prompt);
        EXPECT_EQ(util::escape_flag, 1) << answer;
        EXPECT_FALSE(util::unit_is_open(10));
    }
    // A name that merely begins with e, such as e.txt, is an ordinary file name and leaves the
    // flag alone.
    util::escape_flag = 0;
    scratch_.write("e.txt", "x\n");
    const Result r = input("e.txt\n");
    EXPECT_EQ(util::escape_flag, 0);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_TRUE(util::unit_is_open(10));
}

// Five failures bring a message each; the sixth ends the question with ifail 1 and no message.
// That makes six prompts, and the seventh answer stays unread.
TEST_F(FileQuestion, InputGivesUpAtTheSixthFailedOpen) {
    const Result r = input(lines("nofile.txt", 7));
    EXPECT_FALSE(r.run.status);
    EXPECT_EQ(r.ifail, 1);
    EXPECT_EQ(util::message_count, 5);
    EXPECT_EQ(r.run.output,
              Dialogue(input_prompt).retry(" Cannot open file nofile.txt  - try again.", 5).ask().text());
    EXPECT_FALSE(util::unit_is_open(10));
}

// A file of the wrong form is allowed one message more than a file that cannot be opened: six
// messages, then the seventh failure gives up. The second question again ends with a count of 6,
// so counting starts anew with each question.
TEST_F(FileQuestion, InputOfTheWrongFormGivesUpAtTheSeventh) {
    const Result binary = input(lines("data.bin", 8));
    EXPECT_EQ(binary.ifail, 1);
    EXPECT_EQ(util::message_count, 6);
    EXPECT_EQ(binary.run.output,
              Dialogue(input_prompt).retry(" File data.bin is an unformatted file  - try again.", 6).ask().text());
    EXPECT_FALSE(util::unit_is_open(10));

    const Result text = input(lines("a.txt", 8), {.form = "unformatted"});
    EXPECT_EQ(text.ifail, 1);
    EXPECT_EQ(util::message_count, 6);
    EXPECT_EQ(text.run.output,
              Dialogue(input_prompt).retry(" File a.txt is a formatted file  - try again.", 6).ask().text());
    EXPECT_FALSE(util::unit_is_open(10));

    const Result right = input("data.bin\n", {.form = "unformatted"});
    EXPECT_EQ(right.ifail, 0);
    EXPECT_EQ(util::unit_form(right.unit), util::Form::unformatted);
    std::int32_t count = 0;
    // The first four bytes, 2 0 0 0, read as 2: the look at the content that decides the form has
    // not used up any bytes.
    EXPECT_EQ(util::read_int32(right.unit, count), util::ReadOutcome::done);
    EXPECT_EQ(count, 2);
}

// Seven refusals of an open file do not end the question, and b.txt is still accepted as the
// eighth answer. The refusals do raise the shared count, though, so they use up the patience left
// for failures of other kinds.
TEST_F(FileQuestion, AlreadyOpenNeverGivesUpButCounts) {
    ASSERT_TRUE(util::open_unit(10, scratch_.file("a.txt"), util::Access::read, util::Form::formatted));
    const std::string open_message = " File a.txt is already open  - try again.";
    const Result r = input(lines("a.txt", 7) + "b.txt\n");
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.unit, 11);
    EXPECT_EQ(util::message_count, 7);
    EXPECT_EQ(r.run.output, Dialogue(input_prompt).retry(open_message, 7).ask().text());
    // Frees b.txt and unit 11 for the next question; a.txt stays open on unit 10 throughout the
    // test.
    util::close_unit(11);

    // Another spelling of the same file is the same file.
    const Result spelled = input("./a.txt\nb.txt\n");
    EXPECT_EQ(spelled.run.output,
              Dialogue(input_prompt).retry(" File ./a.txt is already open  - try again.", 1).ask().text());
    util::close_unit(11);

    // After five of them a first failed open gives up at once.
    const Result limit = input(lines("a.txt", 5) + "nofile.txt\n");
    EXPECT_EQ(limit.ifail, 1);
    EXPECT_EQ(limit.run.output, Dialogue(input_prompt).retry(open_message, 5).ask().text());

    // The form messages allow one more.
    const Result form = input(lines("a.txt", 5) + lines("data.bin", 3));
    EXPECT_EQ(form.ifail, 1);
    EXPECT_EQ(form.run.output, Dialogue(input_prompt)
                                   .retry(open_message, 5)
                                   .retry(" File data.bin is an unformatted file  - try again.", 1)
                                   .ask()
                                   .text());

    // The output question uses the same message and the same count.
    const Result out = output(lines("a.txt", 3) + lines("nodir/x.txt", 5));
    EXPECT_EQ(out.ifail, 1);
    EXPECT_EQ(out.run.output, Dialogue(output_prompt)
                                  .retry(open_message, 3)
                                  .retry(" Unable to open file nodir/x.txt - try again.", 3)
                                  .ask()
                                  .text());
}

TEST_F(FileQuestion, FormQuestion) {
    std::string reply = "?";
    // The options hold a pointer to reply, so reply has to outlive each question asked with them.
    const util::InputFileOptions ask{.askform = "yes", .formreply = &reply};
    // The answers x, f after a blank, and an empty line each repeat the form question, which makes
    // four of them in a row. E goes back to the file name without setting the escape flag. The
    // second data.bin with U then succeeds, and the reply is stored as a small u.
    const Result u = input("data.bin\nx\n f\n\nE\ndata.bin\nU\n", ask);
    EXPECT_EQ(u.ifail, 0);
    EXPECT_EQ(reply, "u");
    EXPECT_EQ(util::unit_form(u.unit), util::Form::unformatted);
    EXPECT_EQ(util::escape_flag, 0);
    EXPECT_EQ(u.run.output, Dialogue(input_prompt).ask().add(form_question + form_question + form_question +
                                                              form_question).ask().add(form_question).text());
    util::close_files();

    // The first letter decides: the whole word formatted is stored as f.
    const Result f = input("a.txt\nformatted\n", ask);
    EXPECT_EQ(reply, "f");
    EXPECT_EQ(util::unit_form(f.unit), util::Form::formatted);
    util::close_files();

    // The answer to the form question decides which message a failure brings.
    const Result wrong = input("a.txt\nu\na.txt\nf\n", ask);
    EXPECT_EQ(wrong.ifail, 0);
    EXPECT_EQ(reply, "f");
    EXPECT_EQ(wrong.run.output, Dialogue(input_prompt)
                                    .ask()
                                    .add(form_question)
                                    .message(" File a.txt is a formatted file  - try again.")
                                    .ask()
                                    .add(form_question)
                                    .text());
    util::close_files();

    // askform other than "yes": formatted, and form is not looked at.
    const Result other = input("a.txt\n", {.form = "bogus", .askform = "no"});
    EXPECT_EQ(other.ifail, 0);
    EXPECT_EQ(other.run.output, input_prompt);
}

TEST_F(FileQuestion, ProgrammingErrors) {
    // In the input question only once a usable name that is not open is known.
    const Result no_reply = input("\ne\n", {.askform = "yes"});
    EXPECT_FALSE(no_reply.run.status);
    EXPECT_EQ(util::escape_flag, 1);
    util::escape_flag = 0;
    const Result late = input("\na.txt\n", {.askform = "yes"});
    EXPECT_EQ(late.run.status, util::status_reported);
    EXPECT_EQ(late.run.output, input_prompt + input_prompt + programming_error("OPEN_INPUT_FILE"));
    const Result form = input("a.txt\n", {.form = "binary"});
    EXPECT_EQ(form.run.output, input_prompt + programming_error("OPEN_INPUT_FILE"));
    // In the output question before the first prompt.
    const Result out = output("a.txt\n", {.form = "text"});
    EXPECT_EQ(out.run.status, util::status_reported);
    EXPECT_EQ(out.run.output, programming_error("OPEN_OUTPUT_FILE"));
}

// The output question has one limit: six messages, then the seventh failure gives up. The input
// question stops one earlier for a file that cannot be opened.
TEST_F(FileQuestion, OutputGivesUpAfterSixMessages) {
    const Result r = output(lines("nodir/x.txt", 8));
    EXPECT_EQ(r.ifail, 1);
    EXPECT_EQ(util::message_count, 6);
    EXPECT_EQ(r.run.output,
              Dialogue(output_prompt).retry(" Unable to open file nodir/x.txt - try again.", 6).ask().text());
    EXPECT_FALSE(util::unit_is_open(10));
}

// Opening alone empties the file: a.txt held text and is empty after a close with nothing written.
// The unformatted file holds exactly the four bytes of the integer, lowest byte first, with no
// record marks around them.
TEST_F(FileQuestion, OutputReplacesAnExistingFile) {
    const Result r = output("a.txt\n");
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.unit, 10);
    EXPECT_TRUE(util::close_unit(10));
    EXPECT_EQ(test_support::read_file(scratch_.file("a.txt")), "");

    const Result binary = output("out.bin\n", {.form = "unformatted"});
    EXPECT_EQ(util::unit_form(binary.unit), util::Form::unformatted);
    EXPECT_TRUE(util::write_int32(binary.unit, 1));
    EXPECT_TRUE(util::close_unit(binary.unit));
    EXPECT_EQ(test_support::read_file(scratch_.file("out.bin")), std::string("\x01\x00\x00\x00", 4));
}

// The input ends at three places: at the first name, at the form question, and at an output name
// after one blank answer. Each time the run ends with status_condition and a single line on
// standard error, and the prompts already written remain in the output.
TEST_F(FileQuestion, TheEndOfTheConsoleInputEndsTheRun) {
    std::string reply;
    const Result name = input("");
    const Result form = input("a.txt\n", {.askform = "yes", .formreply = &reply});
    const Result out = output("\n");
    for (const Result* r : {&name, &form, &out}) {
        EXPECT_EQ(r->run.status, util::status_condition);
        EXPECT_EQ(std::count(r->run.errors.begin(), r->run.errors.end(), '\n'), 1) << r->run.errors;
    }
    EXPECT_EQ(form.run.output, input_prompt + form_question);
    EXPECT_EQ(out.run.output, output_prompt + output_prompt);
}

// Each refused answer is followed by a.txt, which must then be accepted. The smaller limit counts:
// 30 letters pass the 120 of the input question but not a caller's field of 20. Blanks count in
// the length of an answer, so a.txt after 256 blanks is refused as too long rather than taken as
// an empty answer. The NUL rows give their lengths so that the strings do not end early.
TEST_F(FileQuestion, NamesLongerThanTheirFieldOrHoldingANulAreAskedAgain) {
    // The name fields that count: 120 characters for input, 200 for output,
    // the caller's field where it is shorter; a name past the answer's field.
    struct Row {
        std::string answer;
        std::size_t field;  // the caller's file name field
        std::string message;
    } rows[] = {
        {std::string(121, 'a'), 256, " File name is longer than 120 characters  - try again."},
        {std::string(30, 'a'), 20, " File name is longer than 20 characters  - try again."},
        {std::string(256, ' ') + "a.txt", 256, " Answer is longer than 256 characters  - try again."},
        {std::string("'").append(300, 'q').append("'"), 256, " File name is longer than 120 characters  - try again."},
        {std::string("a.t\0xt", 6), 256, " File name holds a NUL character  - try again."},
        {std::string("\"a.txt\0\"", 8), 256, " File name holds a NUL character  - try again."},
    };
    for (const Row& row : rows) {
        Result r;
        r.name = std::string(row.field, ' ');
        r.run = with_console(row.answer + "\na.txt\n", [&] {
            util::open_input_file(r.ifail, " Enter the line data file:", r.name, r.unit);
        });
        EXPECT_EQ(r.ifail, 0) << row.answer;
        EXPECT_EQ(r.name, util::field("a.txt", row.field)) << row.answer;
        EXPECT_EQ(r.run.output, input_prompt + row.message + "\n" + input_prompt) << row.answer;
        // Refusals do not count towards giving up.
        EXPECT_EQ(util::message_count, 0) << row.answer;
        util::close_files();
    }
    const Result out = output(std::string(201, 'o') + "\nout.txt\n");
    EXPECT_EQ(out.run.output,
              output_prompt + " File name is longer than 200 characters  - try again.\n" + output_prompt);
    // A name cut to 200 characters would have created this file; the long name must be refused,
    // not shortened.
    EXPECT_FALSE(std::filesystem::exists(scratch_.file(std::string(200, 'o'))));
}

// A file read during the run stays protected after its unit is closed, so the refusal does not
// come from its being open. The five spellings reach the same file by a relative path, a detour
// through a folder, a symbolic link and a hard link. b.txt was never read and is accepted.
TEST_F(FileQuestion, AnOutputThatIsAFileReadIsRefusedInEverySpelling) {
    std::filesystem::create_directory(scratch_.file("sub"));
    std::filesystem::create_symlink("a.txt", scratch_.file("soft"));
    std::filesystem::create_hard_link(scratch_.file("a.txt"), scratch_.file("hard"));
    const Result in = input("a.txt\n");
    ASSERT_EQ(in.ifail, 0);
    util::close_files();
    const std::string spellings[] = {"a.txt", "./a.txt", "sub/../a.txt", "soft", "hard"};
    for (const std::string& name : spellings) {
        const Result out = output(name + "\nb.txt\n");
        EXPECT_EQ(out.ifail, 0) << name;
        EXPECT_EQ(out.name, util::field("b.txt", 256)) << name;
        EXPECT_EQ(out.run.output, output_prompt + " Unable to open file " + name + " - try again.\n" + output_prompt)
            << name;
        // Closes b.txt, which the next round has to open again.
        util::close_files();
    }
    // The text is still there, so each refusal came before the file was emptied.
    EXPECT_EQ(test_support::read_file(scratch_.file("a.txt")), "text\n");
    // The unit table refuses it too, whoever asks.
    EXPECT_FALSE(util::open_unit(10, "hard", util::Access::write, util::Form::formatted));
    EXPECT_EQ(test_support::read_file(scratch_.file("a.txt")), "text\n");
}

// A pipe cannot be wound back or read a second time, so the bytes used to test the content must be
// kept and handed on to the reader. The 2000 lines come to 24890 bytes, and all of them must come
// back in order.
TEST_F(FileQuestion, AnInputFromANamedPipeLosesNothing) {
    const std::string pipe = scratch_.file("lines.pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // More than the bytes that the content test looks at.
    std::string text;
    for (int k = 0; k < 2000; ++k) text += std::to_string(k) + " segment\n";
    // The writer needs its own thread, because opening a pipe for writing waits until someone
    // opens it for reading.
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << text; });
    const Result r = input("lines.pipe\n");
    ASSERT_EQ(r.ifail, 0);
    std::string back;
    std::string_view record;
    while (util::read_record(r.unit, record) == util::ReadOutcome::done) back += std::string(record) + "\n";
    writer.join();
    EXPECT_EQ(back, text);
}

}  // namespace
