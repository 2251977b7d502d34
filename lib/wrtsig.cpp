// Reals to number text with the most significant digits that fit a width.
//
// wrtsig tries, in order: the full exponent form when the width allows it, a
// whole number without a point (no_point 1), a fixed-point form, and a
// compact exponent form whose exponent is squeezed (no plus sign, no leading
// zeros, a scale factor or a zero-point mantissa where that frees a column).
// Every form is written by the number-forms engine with a format text built
// at run time, and the finished text is read back as a number.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "num2char.h"
#include "numform.h"
#include "runtimeformat.h"
#include "textfield.h"
#include "writmess.h"

namespace util {

namespace {

constexpr std::size_t work_length = 29;   // work and kept texts of wrtsig
constexpr std::size_t call_length = 32;   // the text d2a and r2a give wrtsig
constexpr std::size_t d2a_max_width = 29;

constexpr int single_max_width = 15;
constexpr int double_max_width = 23;
constexpr int single_max_exponent = 38;
constexpr int double_max_exponent = 275;

// The number in the form (I2), as the format texts carry their numbers.
std::string i2(int number) {
    static const Format form("(I2)");
    std::string digits(2, ' ');
    write_internal(digits, form, {static_cast<std::int32_t>(number)});
    return digits;
}

// The text of the run-time form (<scale>pE<width>.<digits>E3), built by
// appending: g++ 12 warns falsely (-Wrestrict) on the same text built with +.
std::string exponent_format_text(int scale, int width, int digits) {
    std::string text = "(";
    text += i2(scale);
    text += "pE";
    text += i2(width);
    text += '.';
    text += i2(digits);
    text += "E3)";
    return text;
}

bool read_i4(std::string_view field, int& number) {
    static const Format form("(I4)");
    std::int32_t read = 0;
    if (read_internal(field, form, read) != ReadOutcome::done) return false;
    number = read;
    return true;
}

bool holds_asterisk(std::string_view text) { return text.find('*') != std::string_view::npos; }

// Column (from 1) of the character in the text; 0 when it is not there.
std::size_t column_of(std::string_view text, char c) {
    const std::size_t position = text.find(c);
    return position == std::string_view::npos ? 0 : position + 1;
}

enum class Next { exponent_form, integer_mantissa, final_check, end };

// One call of wrtsig; the members are the quantities the steps share.
class SignificantWriter {
public:
    SignificantWriter(int& ifail, double value, std::string& text, int precision_flag, int no_point)
        : ifail_(ifail), value_(value), text_(text), single_(precision_flag == 0),
          no_point_(no_point == 1) {}

    void run(int width_limit, double& value_written) {
        std::fill(text_.begin(), text_.end(), ' ');

        // Exponent analysis: the exponent of the value rounded to 16 digits.
        static const Format analysis("(1PE23.15E3)");
        std::string work(work_length, ' ');
        write_internal(work, analysis, {value_});
        if (!read_i4(columns(work, 20, 23), x_)) {
            ifail_ = -2;
            return;
        }
        s_ = value_ < 0 ? 0 : 1;

        ifail_ = 0;
        n_ = std::min(width_limit, single_ ? single_max_width : double_max_width);

        if (single_ && std::abs(x_) > single_max_exponent) {
            ifail_ = 1;
            return;
        }
        if (!single_ && std::abs(x_) > double_max_exponent) {
            ifail_ = 2;
            return;
        }

        const int full = single_ ? (s_ == 1 ? 13 : 14) : (s_ == 1 ? 22 : 23);
        Next next;
        if (n_ >= full) {
            static const Format full_forms[] = {Format("(1PE13.7)"), Format("(1PE14.7)"),
                                                Format("(1PE22.15E3)"), Format("(1PE23.15E3)")};
            write_internal(text_, full_forms[(single_ ? 0 : 2) + (s_ == 1 ? 0 : 1)], {value_});
            next = Next::final_check;
        } else if (no_point_ && n_ == full - 1) {
            next = Next::integer_mantissa;
        } else if (no_point_ && whole_number()) {
            next = Next::final_check;
        } else {
            next = fixed_point();
        }

        if (next == Next::exponent_form) {
            std::fill(text_.begin(), text_.end(), ' ');
            next = no_point_ ? Next::integer_mantissa : exponent_form();
        }
        if (next == Next::integer_mantissa) next = integer_mantissa();
        if (next == Next::final_check) final_check(value_written);
    }

private:
    // A whole number that fills exactly n columns with its sign, written as
    // F(n+1).0 and its point blanked out.
    bool whole_number() {
        if (x_ != n_ - 2 + s_ && x_ != n_ - 3 + s_) return false;
        write_internal(text_, run_time_format("(F" + i2(n_ + 1) + ".0)"), {value_});
        if (holds_asterisk(text_) || text_[0] == ' ') return false;
        text_[static_cast<std::size_t>(n_)] = ' ';
        return true;
    }

    // The fixed-point form with as many decimals as fill n columns; a value
    // below 1 whose first three decimals are zero goes to the exponent form.
    Next fixed_point() {
        for (int d = std::min(n_ - 2 + s_, n_ - x_ - 3 + s_); d >= 0; --d) {
            write_internal(text_, run_time_format("(F" + i2(n_) + "." + i2(d) + ")"), {value_});
            if (holds_asterisk(text_)) continue;  // rounding made it one column longer
            const std::size_t p = column_of(text_, '.');
            if (p == 0) {
                ifail_ = -1;
                return Next::end;
            }
            if (p == 1 || (s_ == 0 && p == 2)) {
                for (std::size_t column = p + 1; column <= p + 3; ++column) {
                    if (column > static_cast<std::size_t>(n_)) {
                        ifail_ = 3;
                        return Next::end;
                    }
                    const char c = text_[column - 1];
                    if (c >= '1' && c <= '9') return Next::final_check;
                }
                return Next::exponent_form;
            }
            return Next::final_check;
        }
        return Next::exponent_form;
    }

    // Exponent form with a point: m significant digits, k of them before the
    // point; a scale factor shows a two- or three-digit exponent as 9 or 99.
    Next exponent_form() {
        enum class Shown { as_is, nine, ninety_nine, zero_point } shown = Shown::as_is;
        const int magnitude = std::abs(x_);
        int m = n_ - 7 + s_ + (x_ >= 0 ? 1 : 0) + (magnitude < 100 ? 1 : 0) + (magnitude < 10 ? 1 : 0);
        int k = 1;
        if (x_ >= 100 && x_ - (m - 1) < 100) {
            k = x_ - 98;
            ++m;
            shown = Shown::ninety_nine;
        } else if (x_ >= 10 && x_ - (m - 1) < 10) {
            k = x_ - 8;
            ++m;
            shown = Shown::nine;
        } else if (x_ == -10 || x_ == -100) {
            ++m;
            shown = Shown::zero_point;
        }

        std::string work(work_length, ' ');
        for (bool first_pass = true;; first_pass = false) {
            if (m <= 0) {
                ifail_ = 3;
                return Next::end;
            }
            const std::string format = shown == Shown::zero_point ? exponent_format_text(0, m + 8, m)
                                                                  : exponent_format_text(k, m + 7, m - 1);
            write_internal(work, run_time_format(format), {value_});
            if (shown == Shown::zero_point) break;

            int written = 0;
            if (!read_i4(columns(work, static_cast<std::size_t>(m + 4), static_cast<std::size_t>(m + 7)),
                         written)) {
                ifail_ = -2;
                return Next::end;
            }
            // Rounding to m digits carried into the next power of ten and
            // made the exponent one digit longer: retry once.
            const bool longer = (written == 10 && (x_ == 9 || shown == Shown::nine)) ||
                                (written == 100 && (x_ == 99 || shown == Shown::ninety_nine));
            if (!first_pass || !longer) break;
            if (k == 1) {
                if (m == 1)
                    m = 0;
                else
                    ++k;
            } else if (shown == Shown::nine) {
                if (x_ + 2 - m < 10)
                    ++k;
                else
                    --m;
            } else if (shown == Shown::ninety_nine) {
                if (x_ + 2 - m < 100)
                    ++k;
                else
                    --m;
            }
        }
        const std::size_t reference = column_of(work, 'E');
        if (reference == 0) {
            ifail_ = -2;
            return Next::end;
        }
        return assemble(work, reference, shown == Shown::zero_point);
    }

    // Exponent form whose mantissa is a whole number of k digits, the point
    // dropped (no_point 1). k is moved up or down until the text fills n.
    Next integer_mantissa() {
        const int q = x_ - (n_ - 3);
        int k = q >= 100 ? n_ - 4
                : q >= 10 ? n_ - 3
                : q >= 0 ? n_ - 2
                : q >= -9 ? n_ - 3
                : q >= -99 ? n_ - 4
                : n_ - 5;
        if (s_ == 0) --k;

        bool raised_below_one = false, raised = false, lowered = false;
        std::string work(work_length, ' '), kept(work_length, ' ');
        for (;;) {
            if (k < 1) {
                if (raised_below_one) {
                    ifail_ = 3;
                    return Next::end;
                }
                raised_below_one = true;
                ++k;
                continue;
            }
            write_internal(work, run_time_format(exponent_format_text(k, k + 7, k - 1)), {value_});
            const std::size_t e = column_of(work, 'E');
            if (e < 2 || work[e - 2] != '.') {
                ifail_ = -1;
                return Next::end;
            }
            int exponent = 0;
            if (!read_i4(columns(work, e + 1, e + 4), exponent)) {
                ifail_ = -2;
                return Next::end;
            }
            const int magnitude = std::abs(exponent);
            const int length = k + (s_ == 0 ? 1 : 0) + 1 + (exponent < 0 ? 1 : 0) +
                               (magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1);
            if (length < n_) {
                if (lowered) break;
                kept = work;
                raised = true;
                ++k;
            } else if (length == n_) {
                break;
            } else if (raised) {
                work = kept;
                break;
            } else if (raised_below_one) {
                ifail_ = 3;
                return Next::end;
            } else {
                lowered = true;
                --k;
            }
        }
        return assemble(work, column_of(work, '.'), false);
    }

    // The finished exponent form from the work text: the mantissa up to the
    // reference column, "E", the exponent's sign when negative and its digits
    // without leading zeros; the zero-point form loses the 0 before its point.
    Next assemble(const std::string& work, std::size_t reference, bool zero_point) {
        const std::size_t mantissa_first = s_ == 1 ? 2 : 1;
        std::string number(columns(work, mantissa_first, reference - 1));
        number += 'E';
        const std::size_t e = column_of(work, 'E');
        if (work[e] == '-') number += '-';
        std::string_view digits = columns(work, e + 2, e + 4);
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        number += digits;
        if (zero_point) number.erase(s_ == 1 ? 0 : 1, 1);
        text_ = field(number, text_.size());
        return Next::final_check;
    }

    void final_check(double& value_written) {
        if (last_nonblank(text_) > static_cast<std::size_t>(n_)) {
            ifail_ = -2;
            return;
        }
        double read = 0;
        if (read_internal(columns(text_, 1, static_cast<std::size_t>(n_)),
                          run_time_format("(F" + i2(n_) + "." + i2(0) + ")"), read) != ReadOutcome::done) {
            ifail_ = -3;
            return;
        }
        value_written = read;
    }

    int& ifail_;
    const double value_;
    std::string& text_;
    const bool single_;
    const bool no_point_;
    int n_ = 0;  // working width
    int s_ = 1;  // 1: not negative, 0: negative
    int x_ = 0;  // decimal exponent
};

// d2a and r2a: the number left-adjusted in a text of `length`, or w "#".
std::string real_text(double value, std::size_t length, std::optional<int> width_limit,
                      int precision_flag, std::string_view routine) {
    if (!std::isfinite(value) || (width_limit && *width_limit < 1)) sub_error(routine);
    std::string text(length, ' ');
    std::size_t w = std::min(length, d2a_max_width);
    if (width_limit) w = std::min(w, static_cast<std::size_t>(*width_limit));
    if (w == 0) return text;

    std::string number(call_length, ' ');
    int ifail = 0;
    double value_written = 0;
    wrtsig(ifail, value, number, static_cast<int>(w), precision_flag, value_written, 0);
    if (ifail < 0) sub_error(routine);
    if (ifail > 0) {
        text.replace(0, w, std::string(w, '#'));
        return text;
    }
    return field(trim_left(number), length);
}

}  // namespace

std::string d2a(double value, std::size_t length, std::optional<int> width_limit) {
    return real_text(value, length, width_limit, 1, "D2A");
}

std::string r2a(float value, std::size_t length, std::optional<int> width_limit) {
    return real_text(static_cast<double>(value), length, width_limit, 0, "R2A");
}

void wrtsig(int& ifail, double value, std::string& text, int width_limit, int precision_flag,
            double& value_written, int no_point) {
    // Outside the contract: nothing to analyse in an infinity or a NaN, no
    // form fits fewer than one column, and the forms need the whole text.
    if (!std::isfinite(value) || width_limit < 1 || text.size() < work_length) sub_error("WRTSIG");
    SignificantWriter(ifail, value, text, precision_flag, no_point).run(width_limit, value_written);
}

}  // namespace util
