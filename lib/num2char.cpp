#include "num2char.h"

#include <algorithm>
#include <optional>

#include "numform.h"
#include "runtimeformat.h"
#include "textfield.h"
#include "writmess.h"

namespace util {

namespace {

constexpr std::size_t i2a_max_width = 30;
constexpr std::size_t int_to_text_max_length = 999;

// The run-time integer format of `width` columns: "(i" + the width in the
// form (I<digits>) + ")".
const Format& integer_format(std::size_t width, std::size_t width_digits) {
    static const Format width_forms[] = {Format("(I3)"), Format("(I4)")};
    return run_time_format("(i" + format_text(width_forms[width_digits == 3 ? 0 : 1],
                                              {static_cast<std::int32_t>(width)}) + ")");
}

}  // namespace

std::string i2a(std::int32_t value, std::size_t length, std::optional<int> width_limit) {
    std::string text(length, ' ');
    std::size_t width = std::min(length, i2a_max_width);
    if (width_limit) {
        if (*width_limit < 1) sub_error("I2A");
        width = std::min(width, static_cast<std::size_t>(*width_limit));
    }
    if (width == 0) return text;
    std::string digits(width, ' ');
    write_internal(digits, integer_format(width, 4), {value});
    text.replace(0, width, digits);
    left_adjust(text);
    if (text[0] == '*') text.replace(0, width, std::string(width, '#'));
    return text;
}

std::string number_text(std::int64_t value) { return std::to_string(value); }

std::string int_to_text(std::size_t length, std::int32_t value) {
    if (length > int_to_text_max_length) sub_error("INT_TO_TEXT");
    std::string text(length, ' ');
    if (length == 0) return text;
    write_internal(text, integer_format(length, 3), {value});
    left_adjust(text);
    return text;
}

}  // namespace util
