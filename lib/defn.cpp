/*
 * Holds the library's shared state; both text buffers start blank at full length, and set_amessage
 * keeps the length of amessage.
 */
#include "defn.h"

#include "textfield.h"

namespace util {

int message_count = 0;
std::string amessage(amessage_length, ' ');
int escape_flag = 0;
const std::string escape_chars = "E ~e ";
std::array<int, max_words> word_begin{};
std::array<int, max_words> word_end{};
std::string line_buffer(line_buffer_length, ' ');

void set_amessage(std::string_view text) { amessage = field(text, amessage_length); }

}  // namespace util
