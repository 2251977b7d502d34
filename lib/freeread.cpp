#include "freeread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "chars.h"
#include "console.h"
#include "numform.h"

namespace util {

namespace {

constexpr bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

// Characters that end an unquoted value (besides the end of the record).
constexpr bool ends_value(char c, bool slash_ends) {
    return c == ' ' || c == '\t' || c == ',' || (c == '/' && slash_ends);
}

// The records of one read. Each view is valid until the next record is taken.
class Scanner {
public:
    explicit Scanner(int unit) : unit_(unit) {}

    bool next_record() {
        pos_ = 0;
        const ReadOutcome outcome = read_record(unit_, record_);
        if (outcome != ReadOutcome::done) {
            record_ = {};
            failure_ = outcome;
            return false;
        }
        return true;
    }

    // Why the last next_record failed: the end of the source, or a failed read.
    ReadOutcome failure() const { return failure_; }

    // The scanning loops work on local copies: the record's characters could
    // alias the scanner, which would otherwise be stored at every step.
    void skip_blanks() {
        std::size_t p = pos_;
        const char* const data = record_.data();
        const std::size_t size = record_.size();
        while (p < size && is_blank_char(data[p])) ++p;
        pos_ = p;
    }

    // Passes over blanks and line ends up to the next character; false when
    // the source ends first.
    bool skip_to_character() {
        for (;;) {
            skip_blanks();
            if (pos_ < record_.size()) return true;
            if (!next_record()) return false;
        }
    }

    bool at_end_of_record() const { return pos_ >= record_.size(); }
    char peek() const { return record_[pos_]; }
    void advance(std::size_t n = 1) { pos_ += n; }

    // The unquoted value at the current position, up to the next separator.
    std::string_view take_plain_value(bool slash_ends) {
        const std::size_t start = pos_;
        std::size_t p = pos_;
        const char* const data = record_.data();
        const std::size_t size = record_.size();
        while (p < size && !ends_value(data[p], slash_ends)) ++p;
        pos_ = p;
        return record_.substr(start, p - start);
    }

    // A repeat count r* at the current position (digits followed by an
    // asterisk): r, with the position moved past the asterisk; 0 when there is none.
    // A count of zero is reported as -1. Counts beyond any list are capped.
    long long take_repeat_count() {
        // Most values have no asterisk: the count is worked out only when one follows.
        std::size_t p = pos_;
        const char* const data = record_.data();
        const std::size_t size = record_.size();
        while (p < size && is_decimal_digit(data[p])) ++p;
        if (p == pos_ || p >= size || data[p] != '*') return 0;
        long long count = 0;
        for (std::size_t q = pos_; q < p; ++q)
            count = std::min<long long>(count * 10 + (record_[q] - '0'), 1'000'000'000'000LL);
        pos_ = p + 1;
        return count == 0 ? -1 : count;
    }

    // A text between delimiters, the opening one at the current position:
    // a doubled delimiter stands for one, a line end adds nothing and the
    // text goes on in the next record. False when the source ends first.
    bool take_quoted_value(std::string& value) {
        const char delimiter = record_[pos_];
        ++pos_;
        value.clear();
        for (;;) {
            if (pos_ >= record_.size()) {
                if (!next_record()) return false;
                continue;
            }
            const char c = record_[pos_++];
            if (c != delimiter) {
                value.push_back(c);
            } else if (pos_ < record_.size() && record_[pos_] == delimiter) {
                value.push_back(c);
                ++pos_;
            } else {
                return true;
            }
        }
    }

private:
    int unit_;
    std::string_view record_;
    std::size_t pos_ = 0;
    ReadOutcome failure_ = ReadOutcome::end;
};

// Walks through the items one element at a time.
class Cursor {
public:
    explicit Cursor(std::span<const FreeItem> items) : items_(items) { settle(); }

    bool done() const { return item_ >= items_.size(); }
    FreeItem::Kind kind() const { return items_[item_].kind(); }
    bool finite_only() const { return items_[item_].finite_only(); }
    bool slash_ends_read() const { return items_[item_].slash_ends_read(); }

    template <typename T>
    T& target() const {
        return static_cast<T*>(items_[item_].target())[element_];
    }

    void advance() {
        ++element_;
        settle();
    }

    // Passes over up to n elements (null values).
    void skip(long long n) {
        while (n > 0 && !done()) {
            const std::size_t left = items_[item_].count() - element_;
            const std::size_t step = static_cast<std::size_t>(std::min<long long>(n, static_cast<long long>(left)));
            element_ += step;
            n -= static_cast<long long>(step);
            settle();
        }
    }

private:
    void settle() {
        while (item_ < items_.size() && element_ >= items_[item_].count()) {
            ++item_;
            element_ = 0;
        }
    }

    std::span<const FreeItem> items_;
    std::size_t item_ = 0;
    std::size_t element_ = 0;
};

void store_text(std::string& field, std::string_view value) {
    const std::size_t kept = std::min(field.size(), value.size());
    std::copy_n(value.data(), kept, field.data());
    std::fill(field.data() + kept, field.data() + field.size(), ' ');
}

template <typename T>
bool store_real(const Cursor& cursor, std::string_view value) {
    T& target = cursor.target<T>();
    return read_real_field(value, 0, target) && (std::isfinite(target) || !cursor.finite_only());
}

// Gives the value to the cursor's current element; false: it cannot be converted.
bool store_value(const Cursor& cursor, std::string_view value, bool quoted) {
    switch (cursor.kind()) {
        case FreeItem::Kind::text:
            store_text(cursor.target<std::string>(), value);
            return true;
        case FreeItem::Kind::name:
            cursor.target<std::string>().assign(value);
            return true;
        case FreeItem::Kind::int32:
            return !quoted && read_integer_field(value, cursor.target<std::int32_t>());
        case FreeItem::Kind::real32:
            return !quoted && store_real<float>(cursor, value);
        case FreeItem::Kind::real64:
            return !quoted && store_real<double>(cursor, value);
    }
    return false;
}

}  // namespace

ReadOutcome free_read(int unit, std::span<const FreeItem> items) {
    Scanner scanner(unit);
    if (!scanner.next_record()) return scanner.failure();
    Cursor cursor(items);
    // Quoted texts are gathered here; kept between reads so that reading
    // many of them costs no allocation each.
    static thread_local std::string quoted_value;

    while (!cursor.done()) {
        if (!scanner.skip_to_character()) return scanner.failure();
        const char first = scanner.peek();
        if (first == ',') {  // a comma where a value should begin: a null value
            scanner.advance();
            cursor.skip(1);
            continue;
        }
        const bool slash_ends = cursor.slash_ends_read();
        if (first == '/' && slash_ends) return ReadOutcome::done;

        long long repeat = scanner.take_repeat_count();
        if (repeat < 0) return ReadOutcome::error;
        const bool repeated = repeat > 0;
        if (!repeated) repeat = 1;

        if (repeated && (scanner.at_end_of_record() || ends_value(scanner.peek(), slash_ends))) {
            cursor.skip(repeat);  // r* alone: r null values
        } else {
            std::string_view value;
            const bool quoted = is_quote_char(scanner.peek());
            if (quoted) {
                if (!scanner.take_quoted_value(quoted_value)) return scanner.failure();
                value = quoted_value;
            } else {
                value = scanner.take_plain_value(slash_ends);
            }
            for (; repeat > 0 && !cursor.done(); --repeat) {
                if (!store_value(cursor, value, quoted)) return ReadOutcome::error;
                cursor.advance();
            }
        }
        if (cursor.done()) break;

        // The separator after a value: blanks and line ends, then one comma
        // or a slash, then blanks. A slash before an item that takes slashes
        // begins that item's value instead.
        if (!scanner.skip_to_character()) return scanner.failure();
        if (scanner.peek() == ',') {
            scanner.advance();
            scanner.skip_blanks();
        } else if (scanner.peek() == '/' && cursor.slash_ends_read()) {
            return ReadOutcome::done;
        }
    }
    return ReadOutcome::done;
}

ReadOutcome free_read_name(int unit, std::string& name) { return free_read(unit, {FreeItem::name(name)}); }

ReadOutcome free_read(int unit, std::initializer_list<FreeItem> items) {
    return free_read(unit, std::span<const FreeItem>(items.begin(), items.size()));
}

void ask_free_value(std::string_view prompt, FreeItem item) {
    for (;;) {
        console_write(prompt);
        switch (free_read(console_input_unit, {item})) {
            case ReadOutcome::done:
                return;
            case ReadOutcome::end:
                end_of_console_input();
            case ReadOutcome::error:
                break;
        }
    }
}

}  // namespace util
