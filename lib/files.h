// File names taken from answers, and the prompted opening of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "units.h"

namespace util {

// Takes one file name out of columns ibeg to iend (counting from 1) of the
// text into `name` (a field whose length is kept: left-adjusted, blank-filled).
// ifail 0: found, iend set to the column where it ended; 1: no usable name.
void getfile(int& ifail, std::string_view text, std::string& name, int ibeg, int& iend);

// The name of file `index` of a series: the base name with trailing blanks
// removed, a full stop and the index in plain decimal, whole (run, 12: run.12).
std::string indexed_file_name(std::string_view base, std::int32_t index);

// The file-name question of every program, from the answer to the open unit;
// what differs between the programs' questions is passed in.
//
// How the question tells the escape answer.
enum class EscapeTest {
    none,           // it has none
    left_adjusted,  // the escape test on the left-adjusted answer
    letter_first,   // the answer's first two columns are "E " or "e ", not left-adjusted
};

// The form the file is opened in.
enum class FormChoice {
    formatted,
    unformatted,
    by_suffix,  // unformatted when the name ends in ".bin", in small or capital letters
    ask,        // the form question (" Is this a formatted or unformatted file? [f/u]: ")
    misuse,     // a programming error, reported once the form is needed
};

// A message about a named file: `before`, the name, `after`.
struct NameMessage {
    std::string_view before{};
    std::string_view after{};
    bool empty() const { return before.empty() && after.empty(); }
};

struct FileQuestion {
    std::string_view prompt{};     // written with trailing blanks removed, then one blank
    std::optional<Access> access{};// none: the name is not a file to open (a base name, a prefix)
    FormChoice form = FormChoice::formatted;
    std::string* formreply = nullptr;  // with FormChoice::ask: receives "f" or "u"
    std::string_view routine{};        // named by sub_error on a misuse
    std::size_t answer_length = 256;   // the field that receives the answer line
    std::size_t name_length = 256;     // the field of the name: a longer name is refused
    std::string_view name_kind = "File name";  // what the refusals of a name call it
    EscapeTest escape = EscapeTest::left_adjusted;
    bool blank_is_none = false;  // a blank answer means no such file; otherwise it is asked again
    // The answer is the first value of the console input, taken by the
    // free-format reader (blank lines passed over, quotes as there), a path
    // with slashes whole; otherwise the answer line and getfile.
    bool free_format = false;
    int unit = 0;                      // the unit to open the file on; 0: nextunit
    bool already_open_test = false;    // " File <name> is already open  - try again." before the open
    bool form_test = false;            // a file whose content is of the other form is refused
    // Retry messages are written by write_message and counted, with the give-up
    // limits of open_input_file and open_output_file; otherwise they are plain
    // console lines and the question is asked until it is answered.
    bool counted = false;
    std::string_view retry_end{}; // ends the refusals of a name: "  - try again.", ". Try again."
    NameMessage cannot_open{};    // the open failed; none: asked again without a message
    NameMessage input_refused{};  // an output that is an input of the run; none: cannot_open
};

// How a file-name question ended.
enum class FileAnswer {
    opened,   // `name` is open on `unit`
    named,    // `name` holds the name (a question without access)
    none,     // a blank answer, with blank_is_none
    escape,   // the escape answer; `name` holds it, left-adjusted
    gave_up,  // too many retry messages (counted)
};

// Asks until the answer is usable: a name no longer than its field, without
// a NUL byte; for an output, not a file the run reads or has read (nor, for
// the library's questions, one that is open). The end of the console input
// ends the run (status 2). `name` receives the name without trailing blanks.
FileAnswer ask_file(const FileQuestion& question, std::string& name, int& unit);

// The two name questions of a series program (heatsheaf, rowsheaf): the
// answer is the first value of the console input, read in free format; there
// is no escape answer, and a file that cannot be opened asks again without a
// message. The base name of the series (not a file itself):
std::string ask_series_base(std::string_view prompt);
// The output file, opened for writing on `unit`; a file of the series noted
// (note_series_to_read) is refused with a message. Returns its name.
std::string ask_series_output(std::string_view prompt, int unit);

// Optional arguments of open_input_file, passed by name.
struct InputFileOptions {
    std::optional<std::string> form{};     // "formatted" or "unformatted"
    std::optional<std::string> askform{};  // "yes": ask the user
    std::string* formreply = nullptr;      // receives "f" or "u"
};

// Optional argument of open_output_file.
struct OutputFileOptions {
    std::optional<std::string> form{};  // "formatted" or "unformatted"
};

// Whole file questions: prompt, answer, escape answer (escape_flag set, ifail
// 0), getfile, "already open", the open on a unit from nextunit, and the retry
// messages with their limits (ifail 1 when the routine gives up). `file_name`
// is a field of the caller's length; `unit` receives the unit. The end of the
// console input ends the run (status 2).
void open_input_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                     const InputFileOptions& options = {});
void open_output_file(int& ifail, std::string_view prompt, std::string& file_name, int& unit,
                      const OutputFileOptions& options = {});

namespace detail {

// What open_input_file and open_output_file share: the question with
// counted retry messages, "already open", an answer field of the caller's
// length and a name field of `name_field` characters (the caller's where it
// is shorter); ifail 1 after giving up, escape_flag set after the escape
// answer; `file_name` receives the name (or the escape answer).
void open_routine_question(int& ifail, FileQuestion question, std::size_t name_field, std::string& file_name,
                           int& unit);

}  // namespace detail

}  // namespace util
