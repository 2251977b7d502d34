#include "pointfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "console.h"
#include "defn.h"
#include "ends.h"
#include "freeread.h"
#include "num2char.h"
#include "pointscan.h"
#include "textfield.h"
#include "units.h"
#include "words.h"

namespace mottler {

namespace {

// How one header item is tested.
enum class Match { is, begins };

struct HeaderRule {
    Match match;
    std::string_view first;
    std::string_view second = {};  // an alternative word, or empty
};

// The check made on a value as soon as it is read. A value that is not a
// number (NaN) never passes a "greater than" or "within" check.
enum class Check { none, positive, bearing };

struct ItemCheck {
    Check check = Check::none;
    std::string_view what = {};  // the item's name in the message of a positive check
};

struct KindLayout {
    int items;
    std::array<HeaderRule, 7> rules;
    std::string_view expected_header;
    std::array<ItemCheck, 7> checks;
};

const KindLayout& layout_of(PointKind kind) {
    static const KindLayout source{3,
                                   {{{Match::begins, "x"}, {Match::begins, "y"}, {Match::begins, "area"}}},
                                   "x, y, area",
                                   {{{}, {}, {Check::positive, "Area"}}}};
    static const KindLayout target{7,
                                   {{{Match::is, "x"},
                                     {Match::is, "y"},
                                     {Match::is, "mean"},
                                     {Match::begins, "sill", "var"},
                                     {Match::is, "a", "aa"},
                                     {Match::begins, "anis"},
                                     {Match::is, "bearing"}}},
                                   "x, y, mean, var (or sill), aa, anis, bearing",
                                   {{{},
                                     {},
                                     {},
                                     {Check::positive, "Variance"},
                                     {Check::positive, "\"A\""},
                                     {Check::positive, "Anisotropy ratio"},
                                     {Check::bearing}}}};
    static const KindLayout conditioning{3,
                                         {{{Match::begins, "x"}, {Match::begins, "y"}, {Match::begins, "value"}}},
                                         "x, y, value",
                                         {}};
    switch (kind) {
        case PointKind::source: return source;
        case PointKind::target: return target;
        case PointKind::conditioning: break;
    }
    return conditioning;
}

bool word_matches(Match match, std::string_view item, std::string_view word) {
    if (match == Match::is) return util::same_text(item, word);
    return item.substr(0, word.size()) == word;
}

// Header item `index` (from 0) of line_buffer, as a 30-character field.
std::string header_item(int index) {
    const auto first = static_cast<std::size_t>(util::word_begin[index]);
    const auto last = static_cast<std::size_t>(util::word_end[index]);
    return util::field(util::columns(util::line_buffer, first, last), 30);
}

bool header_passes(const KindLayout& layout) {
    for (int i = 0; i < layout.items; ++i) {
        const HeaderRule& rule = layout.rules[i];
        const std::string item = header_item(i);
        const bool passes = word_matches(rule.match, item, rule.first) ||
                            (!rule.second.empty() && word_matches(rule.match, item, rule.second));
        if (!passes) return false;
    }
    return true;
}

std::string line_text(int line) { return std::string(util::trim_right(util::i2a(line, 10))); }

[[noreturn]] void reading_error(int line, std::string_view name) {
    fatal_end(" Error encountered in reading line " + line_text(line) + " of file " + std::string(name) + ".");
}

[[noreturn]] void must_be_positive(std::string_view what, int line, std::string_view name) {
    fatal_end(" " + std::string(what) + " must be greater than zero at line " + line_text(line) + " of file " +
              std::string(name) + ".");
}

// The arrays of the kind, in the order of the file's items.
std::vector<std::vector<double>*> arrays_of(PointKind kind, MottlerSetup& setup) {
    switch (kind) {
        case PointKind::source: return {&setup.source.xs, &setup.source.ys, &setup.source.area};
        case PointKind::target: {
            TargetPoints& t = setup.target;
            return {&t.xt, &t.yt, &t.m, &t.var, &t.aa, &t.anis, &t.bearing};
        }
        case PointKind::conditioning: break;
    }
    ConditioningPoints& c = setup.conditioning;
    return {&c.xc, &c.yc, &c.c};
}

bool passes(Check check, double value) {
    switch (check) {
        case Check::none: return true;
        case Check::positive: return value > 0.0;
        case Check::bearing: return value >= -360.0 && value <= 360.0;
    }
    return true;
}

// Ends the run with the check's message when the value is refused.
void check_value(const ItemCheck& item, double value, int line, std::string_view name) {
    if (passes(item.check, value)) return;
    if (item.check == Check::positive) must_be_positive(item.what, line, name);
    fatal_end(" Bearing must not be less than -360 degrees or greater than 360 degrees at line " + line_text(line) +
              " of file " + std::string(name) + ".");
}

}  // namespace

void read_point_file(PointKind kind, int unit, std::string_view name, MottlerSetup& setup) {
    const KindLayout& layout = layout_of(kind);
    const int n = layout.items;
    util::line_buffer = util::field("", util::line_buffer_length);

    // Header.
    int line = 1;
    if (util::read_field(unit, util::line_buffer) != util::ReadOutcome::done) reading_error(line, name);
    int ifail = 0;
    bool header_ok = !util::is_blank(util::line_buffer);
    if (header_ok) {
        util::linesplit(ifail, n);
        header_ok = ifail == 0;
    }
    if (header_ok) {
        util::casetrans(util::line_buffer, "lo");
        header_ok = header_passes(layout);
    }
    if (!header_ok)
        fatal_end(" Header on first line of file " + std::string(name) + " expected to be \"" +
                  std::string(layout.expected_header) + "\".");

    std::vector<std::vector<double>*> arrays = arrays_of(kind, setup);
    const auto items = static_cast<std::size_t>(n);
    auto line_passes = [&](std::span<const double> values) {
        for (std::size_t i = 0; i < items; ++i)
            if (!passes(layout.checks[i].check, values[i])) return false;
        return true;
    };
    // A large file is counted and read on several threads first; the reading
    // below takes over from the first line that road does not take.
    const PointScan scan = scan_point_lines(std::string(name), arrays, line_passes);

    // Counting pass. A record is blank when its first 1000 characters, those
    // that line_buffer would hold, are blanks; it is tested where it lies.
    std::int32_t count = scan.points;
    std::string_view record;
    if (!scan.done) {
        for (;;) {
            ++line;
            const util::ReadOutcome outcome = util::read_record(unit, record);
            if (outcome == util::ReadOutcome::end) break;
            if (outcome == util::ReadOutcome::error) reading_error(line, name);
            if (!util::is_blank(record.substr(0, util::line_buffer_length))) ++count;
        }
    }
    if (count == 0) fatal_end(" File " + std::string(name) + " appears to be empty.");

    if (!util::rewind_unit(unit)) reading_error(1, name);
    try {
        if (!scan.done)
            for (std::vector<double>* array : arrays) array->assign(static_cast<std::size_t>(count), 0.0);
        if (kind == PointKind::conditioning) setup.conditioning.d.assign(static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
        fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }

    // Past the header line, and the lines already read, then the data pass.
    if (util::free_read(unit, {}) != util::ReadOutcome::done) reading_error(1, name);
    line = 1;
    std::int32_t p = 0;
    if (scan.done) {
        p = scan.stop_line == 0 ? count : scan.stop_point;
        for (const int last = scan.stop_line - 1; line < last;) {
            ++line;
            if (util::read_record(unit, record) != util::ReadOutcome::done) reading_error(line, name);
        }
    }
    // Each record goes into line_buffer as the form (A) puts it there; of the
    // columns past its end, only those the previous record used need blanks.
    std::size_t filled = util::line_buffer.size();
    std::array<double, 7> values{};
    std::array<double*, 7> columns{};
    for (std::size_t i = 0; i < items; ++i) columns[i] = arrays[i]->data();
    while (p < count) {
        ++line;
        if (util::read_record(unit, record) != util::ReadOutcome::done) reading_error(line, name);
        util::refill_field(util::line_buffer, record, filled);
        if (util::is_blank(record.substr(0, util::line_buffer_length))) continue;
        const auto index = static_cast<std::size_t>(p);
        ++p;
        // A line of plain numbers is split and read in one pass; any other
        // line, every faulty one among them, takes the whole way below.
        if (util::split_plain_numbers(n, values)) {
            for (std::size_t i = 0; i < items; ++i) columns[i][index] = values[i];
            // The checks are made in the items' order only when one fails:
            // the first to fail is the one to report.
            if (!line_passes(values))
                for (std::size_t i = 0; i < items; ++i) check_value(layout.checks[i], values[i], line, name);
            continue;
        }
        util::linesplit(ifail, n);
        if (ifail != 0)
            fatal_end(" Insufficient items on line " + line_text(line) + " of file " + std::string(name) + ".");
        for (int item = 1; item <= n; ++item) {
            const double value = util::char2double(ifail, item);
            if (ifail != 0) reading_error(line, name);
            const auto i = static_cast<std::size_t>(item - 1);
            columns[i][index] = value;
            check_value(layout.checks[i], value, line, name);
        }
    }

    util::close_unit(unit);
    util::console_line(" - data for " + std::string(util::trim_right(util::i2a(count, 15))) +
                       " points read from file " + std::string(name) + ".");
    if (kind == PointKind::target)
        for (double& bearing : setup.target.bearing) bearing = 90.0 - bearing;
    util::console_line();
}

}  // namespace mottler
