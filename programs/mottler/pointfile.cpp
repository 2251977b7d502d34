/*
 * Reads one point file, of source, target or conditioning points, from a unit already open into
 * the vectors of the set-up. A table per kind gives the number of items, the header words and the
 * checks on values, and one routine serves all three kinds by it. The header is split into words,
 * lower-cased and matched; the data lines then go through read_data_lines, whose result is turned
 * into at most one fatal message. The header steps share util::line_buffer and the word positions,
 * so their order matters.
 */
#include "pointfile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "console.h"
#include "defn.h"
#include "num2char.h"
#include "pointrows.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "writmess.h"

namespace mottler {

namespace {

// How one header item is tested.
enum class Match { is, begins };

// The words are written in lower case, as the header is lower-cased before it is matched.
struct HeaderRule {
    Match match;
    std::string_view first;
    std::string_view second = {};  // an alternative word, or empty
};

// An item without a check keeps the defaults; `what` stays empty for a bearing, whose message has
// its own fixed text.
struct ItemCheck {
    Check check = Check::none;
    std::string_view what = {};  // the item's name in the message of a positive check
};

// Both arrays have room for the longest layout, the seven target items; only the first `items`
// entries count. Entry i of `rules` and of `checks` describes the same column, which must also be
// entry i of arrays_of.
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
    // Short words need a whole match here: if "a" were tested with `begins`, a column headed
    // "anis" or "area" would pass as the fifth item. The fourth item takes either word as a
    // beginning, so "variance" and "sill" both pass.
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
    // No item is checked, so conditioning values may be zero or negative.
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
    // An item shorter than the word gives a shorter substr and so fails; "xcoord" passes for "x",
    // while "val" fails for "value".
    return item.substr(0, word.size()) == word;
}

// Header item `index` (from 0) of line_buffer, as a 30-character field.
std::string header_item(int index) {
    const auto first = static_cast<std::size_t>(util::word_begin[index]);
    const auto last = static_cast<std::size_t>(util::word_end[index]);
    return util::field(util::columns(util::line_buffer, first, last), 30);
}

// Needs a line_buffer already split by linesplit and lower-cased; the first item that fails
// decides.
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

[[noreturn]] void reading_error(std::int64_t line, std::string_view name) {
    util::fatal_end(" Error encountered in reading line " + util::number_text(line) + " of file " + std::string(name) +
                    ".");
}

[[noreturn]] void must_be_positive(std::string_view what, std::int64_t line, std::string_view name) {
    util::fatal_end(" " + std::string(what) + " must be greater than zero at line " + util::number_text(line) +
                    " of file " + std::string(name) + ".");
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
    // The conditioning points' fourth array, d, is not listed, since the file has no column for
    // it; read_point_file sizes it afterwards.
    ConditioningPoints& c = setup.conditioning;
    return {&c.xc, &c.yc, &c.c};
}

// The message of the item's check, which refused its value at the line.
[[noreturn]] void refused(const ItemCheck& item, std::int64_t line, std::string_view name) {
    // The layouts use only two checks, so whatever is not `positive` is a bearing. A further kind
    // of check needs its own branch here, or it would be reported as a bearing.
    if (item.check == Check::positive) must_be_positive(item.what, line, name);
    util::fatal_end(" Bearing must not be less than -360 degrees or greater than 360 degrees at line " +
                    util::number_text(line) + " of file " + std::string(name) + ".");
}

}  // namespace

// Returns only when the whole file was accepted; every fault ends the run through a fatal message,
// so callers have no result to test.
void read_point_file(PointKind kind, int unit, std::string_view name, MottlerSetup& setup) {
    const KindLayout& layout = layout_of(kind);
    const int n = layout.items;
    util::line_buffer = util::field("", util::line_buffer_length);

    // Header.
    if (util::read_field(unit, util::line_buffer) != util::ReadOutcome::done) reading_error(1, name);
    int ifail = 0;
    // A blank line is refused before it is split; it gets the same message as a header with wrong
    // words.
    bool header_ok = !util::is_blank(util::line_buffer);
    if (header_ok) {
        util::linesplit(ifail, n);
        header_ok = ifail == 0;
    }
    if (header_ok) {
        // Changing the case moves no characters, so the word positions found by linesplit still
        // hold.
        util::casetrans(util::line_buffer, "lo");
        header_ok = header_passes(layout);
    }
    if (!header_ok)
        util::fatal_end(" Header on first line of file " + std::string(name) + " expected to be \"" +
                        std::string(layout.expected_header) + "\".");

    // These point into `setup` itself, so the values read land in their final place without a
    // copy.
    std::vector<std::vector<double>*> arrays = arrays_of(kind, setup);
    std::array<Check, 7> checks{};
    // The reader needs just the checks, not the names for messages, so they are copied out; the
    // span passed on covers the first n entries.
    for (int i = 0; i < n; ++i) checks[static_cast<std::size_t>(i)] = layout.checks[static_cast<std::size_t>(i)].check;
    const DataLines lines =
        read_data_lines(unit, std::span<const Check>(checks.data(), static_cast<std::size_t>(n)), arrays);

    // The faults in the order in which a counting pass, the arrays' creation
    // and a data pass would meet them.
    if (lines.failed_read != 0) reading_error(lines.failed_read, name);
    // A file with a valid header but no data points ends here, before its zero count can reach the
    // later steps.
    if (lines.points == 0) util::fatal_end(" File " + std::string(name) + " appears to be empty.");
    bool stored = lines.stored;
    // One zero per point, so that d has the length of the arrays read. Running out of memory here
    // is reported in the same way as in the reader.
    if (stored && kind == PointKind::conditioning) {
        try {
            setup.conditioning.d.assign(static_cast<std::size_t>(lines.points), 0.0);
        } catch (const std::bad_alloc&) {
            stored = false;
        }
    }
    if (!stored) util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    // Only `none` leaves this switch: the other cases end the run, which is why they have no
    // break.
    switch (lines.fault) {
        case LineFault::none: break;
        case LineFault::insufficient:
            util::fatal_end(" Insufficient items on line " + util::number_text(lines.fault_line) + " of file " +
                            std::string(name) + ".");
        case LineFault::unreadable: reading_error(lines.fault_line, name);
        case LineFault::refused:
            // The item's index finds its check again: in a target file fault_item 3 is the fourth
            // column, reported as "Variance".
            refused(layout.checks[static_cast<std::size_t>(lines.fault_item)], lines.fault_line, name);
    }
    const auto count = static_cast<std::int32_t>(lines.points);

    util::close_unit(unit);
    util::console_line(" - data for " + util::number_text(count) +
                       " points read from file " + std::string(name) + ".");
    // Turns a bearing, clockwise from north, into an angle anticlockwise from the x axis: 0
    // becomes 90, 90 becomes 0 and 360 becomes -270. It comes after the range check, which applies
    // to the value as written in the file, and must be done once only, as a second pass would
    // restore the bearing.
    if (kind == PointKind::target)
        for (double& bearing : setup.target.bearing) bearing = 90.0 - bearing;
    util::console_line();
}

}  // namespace mottler
