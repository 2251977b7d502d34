// File names taken from answers, and the prompted opening of files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Takes one file name out of columns ibeg to iend (counting from 1) of the
// text into `name` (a field whose length is kept: left-adjusted, blank-filled).
// ifail 0: found, iend set to the column where it ended; 1: no usable name.
void getfile(int& ifail, std::string_view text, std::string& name, int ibeg, int& iend);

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

// The file name question that both open routines begin with: writes the
// prompt (trailing blanks removed, then one blank), reads the answer into
// `file_name` and asks again after a blank answer, an answer without a usable
// name (getfile into a field of `name_length`) and a file that is already
// open (" File <name> is already open  - try again.", counted in
// message_count). False after the escape answer (escape_flag set); true when
// `file_name` holds a name to open.
bool ask_file_name(std::string_view prompt, std::string& file_name, std::size_t name_length);

}  // namespace detail

}  // namespace util
