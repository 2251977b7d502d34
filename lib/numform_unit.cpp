// Formatted writes to units: the records of the engine handed to the unit
// layer one by one.
#include <string>
#include <string_view>

#include "numform.h"
#include "units.h"

namespace util {

namespace {

bool write_records(int unit, const Format& format, std::initializer_list<FormatArg> args, bool open) {
    thread_local std::string text;
    text.clear();
    format_append(text, format, args);
    std::string_view rest(text);
    rest.remove_suffix(1);  // the line end after the last record
    bool ok = true;
    for (;;) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;
        ok = write_record(unit, rest.substr(0, end)) && ok;
        rest.remove_prefix(end + 1);
    }
    return (open ? write_text(unit, rest) : write_record(unit, rest)) && ok;
}

}  // namespace

bool write_formatted(int unit, const Format& format, std::initializer_list<FormatArg> args) {
    return write_records(unit, format, args, false);
}

bool write_formatted_open(int unit, const Format& format, std::initializer_list<FormatArg> args) {
    return write_records(unit, format, args, true);
}

}  // namespace util
