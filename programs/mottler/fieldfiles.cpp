#include "fieldfiles.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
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

// What one worker keeps for the lines it builds, on cache lines of its own:
// the workers write to these all the time.
struct alignas(64) LineScratch {
    std::vector<double> values;
    std::string records;
};

// A chunk of lines, built by one worker and written by the calling thread.
struct alignas(64) LineText {
    std::string text;
};

// The data lines of targets `first` .. `last` - 1 appended to `out`: the
// target's number, then for each realisation a comma and its value in the
// form (1PG16.9), trailing blanks removed and leading blanks kept.
void append_lines(std::string& out, const WorkArrays& work, std::size_t targets, std::size_t realisations,
                  std::size_t first, std::size_t last, LineScratch& scratch) {
    static const util::Format value_form("(1PG16.9)", util::Overflow::widen);
    // The lines' values, realisation by realisation, read from the field in
    // runs; then each line's values side by side.
    const std::size_t lines = last - first;
    scratch.values.resize(lines * realisations + realisations);
    double* const tile = scratch.values.data();
    double* const line = tile + lines * realisations;
    for (std::size_t r = 0; r < realisations; ++r)
        std::copy_n(work.field.data() + r * targets + first, lines, tile + r * lines);
    std::string& records = scratch.records;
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

// The CSV file's data lines, built in chunks of about 64 KiB on the workers
// and written in order by the calling thread as they come, then the file
// closed; false when a write or the close failed.
bool write_csv_lines(MottlerSetup& setup, const WorkArrays& work, WorkerPool& pool) {
    const std::size_t targets = setup.target.size();
    const auto realisations = static_cast<std::size_t>(setup.realisations);
    // A line: the target's number, then for each value a comma and at most
    // 16 characters, then the line end.
    const std::size_t line_length = 24 + 17 * realisations;
    const std::size_t lines = std::clamp<std::size_t>(65536 / line_length, 1, 4096);
    const std::size_t chunks = (targets + lines - 1) / lines;
    // Few chunks wait at a time: their texts are used again and again, and
    // fresh pages of memory are costly.
    const std::size_t window = std::min<std::size_t>(chunks, 2 * pool.size());
    // Everything the workers write to is made here, large enough, so that
    // they need not allocate.
    std::vector<LineText> texts(window);
    for (LineText& t : texts) t.text.reserve(lines * line_length);
    std::vector<LineScratch> scratch(pool.size());
    for (LineScratch& s : scratch) {
        s.values.reserve(lines * realisations + realisations);
        s.records.reserve(17 * realisations + 64);
    }
    bool failed = false;
    run_in_order(
        pool, chunks, window,
        [&](std::size_t c, unsigned worker) {
            std::string& text = texts[c % window].text;
            text.clear();
            append_lines(text, work, targets, realisations, c * lines, std::min(targets, (c + 1) * lines),
                         scratch[worker]);
        },
        [&](std::size_t c) {
            failed = !util::write_text(setup.csv_unit, texts[c % window].text);
            return !failed;
        },
        false);
    const int unit = setup.csv_unit;
    setup.csv_unit = 0;
    return util::close_unit(unit) && !failed;
}

[[noreturn]] void csv_not_written(const MottlerSetup& setup) {
    util::set_amessage(" Cannot write to file " + setup.csv_name + ".");
    util::write_message({.leadspace = "yes", .endspace = "yes"});
    util::end_run_condition("mottler: the CSV file " + setup.csv_name + " could not be written completely.");
}

bool write_binary_data(const MottlerSetup& setup, const WorkArrays& work) {
    const int unit = setup.binary_unit;
    return util::write_int32(unit, setup.realisations) &&
           util::write_int32(unit, static_cast<std::int32_t>(setup.target.size())) &&
           util::write_float64s(unit, work.field.data(), work.field.size());
}

// The binary file's data, written on a thread of its own while the CSV file
// is written (the two files do not wait for each other), or else when it is
// its turn. Either way the file is closed and confirmed after the CSV file,
// as one thread would do it.
class BinaryData {
public:
    BinaryData(const MottlerSetup& setup, const WorkArrays& work, bool at_once) : setup_(setup), work_(work) {
        if (!at_once) return;
        try {
            writer_.emplace([this] { written_ = write_binary_data(setup_, work_); });
        } catch (const std::system_error&) {
            // written when its turn comes
        }
    }

    // The data written; false when a write failed.
    bool finish() {
        if (!writer_) return write_binary_data(setup_, work_);
        writer_->join();
        writer_.reset();
        return written_;
    }

    // The run ends before the binary file's turn: it is left as one thread
    // would have left it, open and empty.
    void undo() {
        if (!writer_) return;
        writer_->join();
        writer_.reset();
        util::open_unit(setup_.binary_unit, setup_.binary_name, util::Access::write, util::Form::unformatted);
    }

private:
    const MottlerSetup& setup_;
    const WorkArrays& work_;
    std::optional<std::jthread> writer_;
    bool written_ = false;
};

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
    BinaryData binary(setup, work, setup.binary_unit != 0 && setup.csv_unit != 0 && pool.size() > 1);
    if (setup.csv_unit != 0) {
        bool written = false;
        try {
            written = write_csv_lines(setup, work, pool);
        } catch (...) {
            binary.undo();
            throw;
        }
        if (!written) {
            binary.undo();
            csv_not_written(setup);
        }
        util::console_line();
        util::console_line(" - file " + setup.csv_name + " written ok.");
    }
    if (setup.binary_unit != 0) {
        const bool written = binary.finish();
        const int unit = setup.binary_unit;
        setup.binary_unit = 0;
        if (!util::close_unit(unit) || !written)
            util::end_run_condition("mottler: the binary field file " + setup.binary_name + " could not be written.");
        util::console_line(" - file " + setup.binary_name + " written ok.");
    }
}

}  // namespace mottler
