#include "fieldfiles.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console.h"
#include "defn.h"
#include "numform.h"
#include "runend.h"
#include "units.h"
#include "writmess.h"

namespace mottler {

namespace {

// Plain decimal, as i2a writes a count or an index, trailing blanks removed.
void append_number(std::string& out, std::size_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// The data lines of targets `first` .. `last` - 1 appended to `out`: the
// target's number, then for each realisation a comma and its value in the
// form (1PG16.9), trailing blanks removed and leading blanks kept.
void append_lines(std::string& out, const WorkArrays& work, std::size_t targets, std::size_t realisations,
                  std::size_t first, std::size_t last, std::vector<double>& values, std::string& records) {
    static const util::Format value_form("(1PG16.9)", util::Overflow::widen);
    // The lines' values, realisation by realisation, read from the field in
    // runs; then each line's values side by side.
    const std::size_t lines = last - first;
    values.resize(lines * realisations + realisations);
    double* const tile = values.data();
    double* const line = tile + lines * realisations;
    for (std::size_t r = 0; r < realisations; ++r)
        std::copy_n(work.field.data() + r * targets + first, lines, tile + r * lines);
    for (std::size_t j = first; j < last; ++j) {
        for (std::size_t r = 0; r < realisations; ++r) line[r] = tile[r * lines + (j - first)];
        // One record a value, each ended by a line end.
        records.clear();
        util::format_append(records, value_form, {std::span<const double>(line, realisations)});
        append_number(out, j + 1);
        std::size_t begin = 0;
        while (begin < records.size()) {
            const std::size_t end = records.find('\n', begin);
            std::size_t stop = end;
            while (stop > begin && records[stop - 1] == ' ') --stop;
            out += ',';
            out.append(records, begin, stop - begin);
            begin = end + 1;
        }
        out += '\n';
    }
}

[[noreturn]] void csv_not_written(const MottlerSetup& setup) {
    util::set_amessage(" Cannot write to file " + setup.csv_name + ".");
    util::write_message({.leadspace = "yes", .endspace = "yes"});
    util::end_run_condition("mottler: the CSV file " + setup.csv_name + " could not be written completely.");
}

void write_csv_lines(MottlerSetup& setup, const WorkArrays& work, WorkerPool& pool) {
    const std::size_t targets = setup.target.size();
    const auto realisations = static_cast<std::size_t>(setup.realisations);
    // Chunks of lines of about 64 KiB, built in parallel and written in order.
    const std::size_t line_length = 16 + 17 * realisations;
    const std::size_t lines = std::clamp<std::size_t>(65536 / line_length, 1, 4096);
    const std::size_t chunks = (targets + lines - 1) / lines;
    const std::size_t window = std::min<std::size_t>(chunks, 4 * pool.size());
    std::vector<std::string> texts(window);
    std::vector<std::vector<double>> values(pool.size());
    std::vector<std::string> records(pool.size());
    bool failed = false;
    run_in_order(
        pool, chunks, window,
        [&](std::size_t c, unsigned worker) {
            std::string& text = texts[c % window];
            text.clear();
            append_lines(text, work, targets, realisations, c * lines, std::min(targets, (c + 1) * lines),
                         values[worker], records[worker]);
        },
        [&](std::size_t c) {
            failed = !util::write_text(setup.csv_unit, texts[c % window]);
            return !failed;
        },
        false);
    const int unit = setup.csv_unit;
    setup.csv_unit = 0;
    if (!util::close_unit(unit) || failed) csv_not_written(setup);
}

void write_binary_file(MottlerSetup& setup, const WorkArrays& work) {
    const int unit = setup.binary_unit;
    const bool written = util::write_int32(unit, setup.realisations) &&
                         util::write_int32(unit, static_cast<std::int32_t>(setup.target.size())) &&
                         util::write_float64s(unit, work.field.data(), work.field.size());
    setup.binary_unit = 0;
    if (!util::close_unit(unit) || !written)
        util::end_run_condition("mottler: the binary field file " + setup.binary_name + " could not be written.");
}

}  // namespace

void write_csv_header(const MottlerSetup& setup) {
    if (setup.csv_unit == 0) return;
    std::string header = "node";
    for (std::int32_t r = 1; r <= setup.realisations; ++r) {
        header += ",sim";
        append_number(header, static_cast<std::size_t>(r));
    }
    if (!util::write_record(setup.csv_unit, header))
        util::end_run_condition("mottler: the header line of the CSV file " + setup.csv_name + " could not be written.");
}

void closing_sequence(MottlerSetup& setup, const WorkArrays& work, WorkerPool& pool) {
    util::console_line();
    if (setup.iid_unit != 0) {
        util::close_unit(setup.iid_unit);
        setup.iid_unit = 0;
        util::console_line(" - file " + setup.iid_name + " read ok.");
    }
    util::console_line();
    if (setup.csv_unit != 0) {
        write_csv_lines(setup, work, pool);
        util::console_line();
        util::console_line(" - file " + setup.csv_name + " written ok.");
    }
    if (setup.binary_unit != 0) {
        write_binary_file(setup, work);
        util::console_line(" - file " + setup.binary_name + " written ok.");
    }
}

}  // namespace mottler
