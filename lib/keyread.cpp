#include "keyread.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "console.h"
#include "defn.h"
#include "textfield.h"
#include "words.h"

namespace util {

namespace {

constexpr std::size_t answer_length = 50;

// One keyboard read: the answer line, its blank and escape tests, then the
// conversion of the whole left-adjusted field. An answer that reads as
// infinite or NaN is no number to compute with.
template <typename T>
int key_read(T& value, void (*convert)(int&, std::string_view, T&)) {
    std::string answer = read_answer(answer_length);
    if (is_blank(answer)) return -1;
    left_adjust(answer);
    if (is_escape_answer(answer)) {
        escape_flag = 1;
        return 0;
    }
    int status = 0;
    convert(status, answer, value);
    if constexpr (std::is_floating_point_v<T>) {
        if (status == 0 && !std::isfinite(value)) return 1;
    }
    return status == 0 ? 0 : 1;
}

template <typename T>
KeyAnswer ask_key(std::string_view prompt, T& value, std::string_view not_a_number, int (*read)(T&)) {
    for (;;) {
        console_write(prompt);
        const int result = read(value);
        if (escape_flag != 0) return KeyAnswer::escape;
        if (result == 0) return KeyAnswer::number;
        if (result == 1 && !not_a_number.empty()) console_line(not_a_number);
    }
}

}  // namespace

bool is_escape_answer(std::string_view answer) {
    const std::string_view adjusted = trim_left(answer);
    if (adjusted.empty()) return false;
    const char pair[2] = {adjusted[0], adjusted.size() > 1 ? adjusted[1] : ' '};
    return std::string_view(escape_chars).find(std::string_view(pair, 2)) != std::string_view::npos;
}

bool is_letter_escape(std::string_view answer) {
    return answer.size() >= 2 && (answer[0] == 'e' || answer[0] == 'E') && answer[1] == ' ';
}

int int_key_read(std::int32_t& value) { return key_read<std::int32_t>(value, a2i); }

int real_key_read(float& value) { return key_read<float>(value, a2r); }

int double_key_read(double& value) { return key_read<double>(value, a2d); }

KeyAnswer ask_int_key(std::string_view prompt, std::int32_t& value, std::string_view not_a_number) {
    return ask_key<std::int32_t>(prompt, value, not_a_number, int_key_read);
}

KeyAnswer ask_double_key(std::string_view prompt, double& value, std::string_view not_a_number) {
    return ask_key<double>(prompt, value, not_a_number, double_key_read);
}

}  // namespace util
