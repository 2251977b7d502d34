// Character classes that several readers of answers and lines share.
#pragma once

namespace util {

// A decimal digit, 0 to 9, whatever the locale says.
constexpr bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// What parts the words of a line and of a file-name answer: a blank, a comma
// or a tab.
constexpr bool is_word_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// A quote that may enclose a text: the apostrophe or the double quote.
constexpr bool is_quote_char(char c) { return c == '\'' || c == '"'; }

}  // namespace util
