// The free-format reader: values read without a format from the records of a
// formatted unit (a file, or the console on unit 5), separated by blanks,
// tabs, commas, slashes or line ends, with null values, repeat counts r*c and
// r*, and quoted texts.
//
//   std::int32_t node = 0; double x = 0, y = 0;
//   ReadOutcome outcome = util::free_read(unit, {node, x, y});
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "units.h"

namespace util {

// One receiving item, or a run of them (each element of a span is one item).
// A text item receives its value cut or padded to the string's length. A real
// item takes finite values only: one that reads as infinite or NaN (Inf, NaN,
// or beyond the range of its kind, such as 1e400) cannot be converted, unless
// the item is made with_non_finite. An unquoted text ends at a slash, which
// also ends the read, unless the item is made with_slashes.
class FreeItem {
public:
    enum class Kind { int32, real32, real64, text, name };

    FreeItem(std::int32_t& v) : kind_(Kind::int32), count_(1), target_(&v) {}
    FreeItem(float& v) : kind_(Kind::real32), count_(1), target_(&v) {}
    FreeItem(double& v) : kind_(Kind::real64), count_(1), target_(&v) {}
    FreeItem(std::string& text) : kind_(Kind::text), count_(1), target_(&text) {}
    FreeItem(std::span<std::int32_t> v) : kind_(Kind::int32), count_(v.size()), target_(v.data()) {}
    FreeItem(std::span<float> v) : kind_(Kind::real32), count_(v.size()), target_(v.data()) {}
    FreeItem(std::span<double> v) : kind_(Kind::real64), count_(v.size()), target_(v.data()) {}
    FreeItem(std::span<std::string> v) : kind_(Kind::text), count_(v.size()), target_(v.data()) {}

    // A run whose length is a value read earlier in the same read ("n, then
    // n values"): the first `length` elements of the span, at most all of
    // them, none when `length` is not positive. `length` is looked at when
    // the read reaches the run.
    //   util::free_read(unit, {node, x, y, z, layer, nvert, {std::span<std::int32_t>(vertices), nvert}});
    FreeItem(std::span<std::int32_t> v, const std::int32_t& length) : FreeItem(v) { length_ = &length; }
    FreeItem(std::span<float> v, const std::int32_t& length) : FreeItem(v) { length_ = &length; }
    FreeItem(std::span<double> v, const std::int32_t& length) : FreeItem(v) { length_ = &length; }
    FreeItem(std::span<std::string> v, const std::int32_t& length) : FreeItem(v) { length_ = &length; }

    // The same item, taking also values that read as infinite or NaN: for
    // values that are markers in their file, or are dropped, and that nothing
    // computes with.
    //   util::free_read(unit, {time, util::FreeItem::with_non_finite(std::span<double>(values))});
    static FreeItem with_non_finite(FreeItem item) {
        item.finite_only_ = false;
        return item;
    }

    // The same text item, taking a slash as a character of its value like
    // any other: for names that may be paths or become parts of them, so
    // that such a name is seen whole. A slash where the value of such an
    // item begins is its first character, not the end of the read.
    //   util::free_read(unit, {util::FreeItem::with_slashes(std::span<std::string>(names))});
    static FreeItem with_slashes(FreeItem item) {
        item.slash_ends_read_ = false;
        return item;
    }

    // A file name: a text taken whole (the string takes the value's
    // length), with its slashes (with_slashes).
    static FreeItem name(std::string& text) {
        FreeItem item = with_slashes(FreeItem(text));
        item.kind_ = Kind::name;
        return item;
    }

    Kind kind() const { return kind_; }
    bool finite_only() const { return finite_only_; }
    bool slash_ends_read() const { return slash_ends_read_; }
    std::size_t count() const {
        if (length_ == nullptr) return count_;
        return *length_ <= 0 ? 0 : std::min(count_, static_cast<std::size_t>(*length_));
    }
    void* target() const { return target_; }

private:
    Kind kind_;
    std::size_t count_;
    void* target_;
    const std::int32_t* length_ = nullptr;
    bool finite_only_ = true;
    bool slash_ends_read_ = true;
};

// One read: starts at the next record, takes as many records as the items
// need (blank records passed over) and passes over the rest of the last record
// used. Items that receive no value (null values, items after a slash) keep
// what they held. A read with no items passes over one record.
// Outcomes: done; end when the source ends before the items are satisfied
// (also on the console: the caller decides what that means); error when a
// value cannot be converted to its item (the item's content is then open),
// a non-finite value is given to an item that takes finite values only, or
// the unit cannot be read.
ReadOutcome free_read(int unit, std::initializer_list<FreeItem> items);
ReadOutcome free_read(int unit, std::span<const FreeItem> items);

// A question answered in free format: writes the prompt and reads the first
// value of the console input into the item, blank lines passed over; an
// answer that cannot be read brings the prompt again. The end of the console
// input ends the run (status 2).
void ask_free_value(std::string_view prompt, FreeItem item);

// The first value of the next records as a file name (FreeItem::name): a
// path with slashes is taken whole, a quoted name as any quoted text.
ReadOutcome free_read_name(int unit, std::string& name);

}  // namespace util
