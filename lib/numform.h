// The number forms: one engine that compiles a format text in edit-descriptor
// notation once, and writes values with it (records, reversion, scale factor
// and all), plus the input forms Iw, Fw.d and A.
//
//   static const util::Format point("(F13.4,3X,F13.4,3X,F13.4)", util::Overflow::widen);
//   std::string line = util::format_text(point, {x, y, z});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "units.h"

namespace util {

// What a number that does not fit its field becomes. `asterisks`: the field
// is filled with asterisks. `widen` (data files): the number is written in the
// narrowest wider field that holds it, with one blank before it when the
// record so far ends in a digit or a decimal point, so two numbers never touch;
// and an exponent of three digits keeps its letter E (-2.0000000E+300).
enum class Overflow { asterisks, widen };

class Format {
public:
    // Compiles the format text; blanks are ignored and letters may be in
    // either case. A text that is no valid format is a programming error.
    explicit Format(std::string_view text, Overflow overflow = Overflow::asterisks);
    ~Format();
    Format(const Format&);
    Format& operator=(const Format&);
    Format(Format&&) noexcept;
    Format& operator=(Format&&) noexcept;

    struct Compiled;
    const Compiled& compiled() const { return *compiled_; }

private:
    std::shared_ptr<const Compiled> compiled_;
};

// One value, or a run of values, of a formatted write. Text values are taken
// whole, trailing blanks included.
class FormatArg {
public:
    enum class Kind { int32, real32, real64, text };

    FormatArg(std::int32_t value) : kind_(Kind::int32), count_(1) { single_.i = value; }
    FormatArg(float value) : kind_(Kind::real32), count_(1) { single_.f = value; }
    FormatArg(double value) : kind_(Kind::real64), count_(1) { single_.d = value; }
    FormatArg(std::string_view text) : kind_(Kind::text), count_(1), text_(text) {}
    FormatArg(const char* text) : FormatArg(std::string_view(text)) {}
    FormatArg(const std::string& text) : FormatArg(std::string_view(text)) {}
    FormatArg(std::span<const std::int32_t> values)
        : kind_(Kind::int32), count_(values.size()), many_(values.data()) {}
    FormatArg(std::span<const float> values)
        : kind_(Kind::real32), count_(values.size()), many_(values.data()) {}
    FormatArg(std::span<const double> values)
        : kind_(Kind::real64), count_(values.size()), many_(values.data()) {}

    Kind kind() const { return kind_; }
    std::size_t count() const { return count_; }
    std::int32_t int_at(std::size_t k) const {
        return many_ ? static_cast<const std::int32_t*>(many_)[k] : single_.i;
    }
    float real32_at(std::size_t k) const {
        return many_ ? static_cast<const float*>(many_)[k] : single_.f;
    }
    double real64_at(std::size_t k) const {
        return many_ ? static_cast<const double*>(many_)[k] : single_.d;
    }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    std::size_t count_;
    union {
        std::int32_t i;
        float f;
        double d;
    } single_{};
    const void* many_ = nullptr;
    std::string_view text_;
};

// A value of a kind that its descriptor does not take (a real for I, an
// integer for F), or values left that the format has no descriptor for, are
// programming errors (std::logic_error). An infinite value is written as
// Infinity or -Infinity (Inf, -Inf where the field is narrower), not-a-number
// as NaN.

// Advancing write: every record that the format writes for the values, each
// followed by "\n", appended to `out`.
void format_append(std::string& out, const Format& format, std::span<const FormatArg> args);
void format_append(std::string& out, const Format& format, std::initializer_list<FormatArg> args);

// One value in a record of its own, for a format of scale factors and one
// real descriptor such as (1PG16.9): appended to `out` without the blanks
// that end the record (its leading blanks are kept). A data file's columns
// are made this way one value after another.
void append_edited_value(std::string& out, const Format& format, double value);

// The records joined by "\n", without a line end after the last one.
std::string format_text(const Format& format, std::initializer_list<FormatArg> args);

// Writes the records to a formatted unit (6 is the console); false when a
// write failed.
bool write_formatted(int unit, const Format& format, std::initializer_list<FormatArg> args);

// Non-advancing write: the records, the last one left open (no line end).
bool write_formatted_open(int unit, const Format& format, std::initializer_list<FormatArg> args);

// Internal write: the first record into `text`, which is filled with blanks
// first; output beyond its length is cut.
void write_internal(std::string& text, const Format& format, std::initializer_list<FormatArg> args);

// --- Input forms.

// Iw input of a whole field: blanks ignored anywhere, a blank field is 0; an
// optional sign and at least one digit, within the 32-bit range. False is the
// error condition.
bool read_integer_field(std::string_view field, std::int32_t& value);

// Fw.d input of a whole field: blanks ignored, a blank field is 0; sign,
// digits with at most one point, an optional exponent (E or D in either case,
// or a sign alone); Inf, Infinity, NaN. Without a point the last d digits are
// decimals. The nearest representable value. False is the error condition.
bool read_real_field(std::string_view field, int decimals, double& value);
bool read_real_field(std::string_view field, int decimals, float& value);

// Internal read of one value through a format of one I or F descriptor (the
// library's run-time formats, such as "(i  50)" or "(f  50.0)"): the field is
// the first w characters of the record, padded with blanks when it is shorter.
ReadOutcome read_internal(std::string_view record, const Format& format, std::int32_t& value);
ReadOutcome read_internal(std::string_view record, const Format& format, float& value);
ReadOutcome read_internal(std::string_view record, const Format& format, double& value);

}  // namespace util
