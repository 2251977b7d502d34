// State shared by the library and the main programs.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace util {

inline constexpr std::size_t amessage_length = 500;
inline constexpr std::size_t line_buffer_length = 1000;
inline constexpr std::size_t max_words = 100;

// Retry messages written by the file-opening routine in progress.
extern int message_count;
// The text of the next message (500 characters, blank-padded).
extern std::string amessage;
// 1 after a library routine received the escape answer; programs clear it.
extern int escape_flag;
// The character pairs that make an answer the escape answer.
extern const std::string escape_chars;
// First and last column in line_buffer of each word linesplit found (index 0 is word 1).
extern std::array<int, max_words> word_begin;
extern std::array<int, max_words> word_end;
// A line read from an input file (1000 characters, blank-padded).
extern std::string line_buffer;

// amessage = the text cut or padded to 500 characters.
void set_amessage(std::string_view text);

}  // namespace util
