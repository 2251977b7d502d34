#include "fieldfiles.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <string>

#include "console.h"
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

// A data line that cannot be written has its fatal message.
[[noreturn]] void csv_not_written(const MottlerSetup& setup) {
    util::fatal_end(" Cannot write to file " + setup.csv_name + ".");
}

// The counts of realisations and of targets that begin the binary file.
bool write_counts(const MottlerSetup& setup) {
    const int unit = setup.binary_unit;
    return util::write_int32(unit, setup.realisations) &&
           util::write_int32(unit, static_cast<std::int32_t>(setup.target.size()));
}

bool write_binary_file(const MottlerSetup& setup, const WorkArrays& work) {
    return write_counts(setup) && util::write_float64s(setup.binary_unit, work.field.data(), work.field.size());
}

}  // namespace

CsvLines::CsvLines(const MottlerSetup& setup, const WorkArrays& work, unsigned workers)
    : setup_(setup), work_(work), scratch_(workers) {
    const auto realisations = static_cast<std::size_t>(setup.realisations);
    for (Scratch& s : scratch_) s.values.reserve(64 * realisations);
    std::string header = "node";
    for (std::int32_t r = 1; r <= setup.realisations; ++r) {
        header += ",sim";
        append_number(header, static_cast<std::size_t>(r));
    }
    if (!util::write_record(setup.csv_unit, header))
        util::end_run_condition("mottler: the header line of the CSV file " + setup.csv_name + " could not be written.");
    header_length_ = header.size() + 1;
}

// Each target's number, then for each realisation a comma and its value in
// the form (1PG16.9), trailing blanks removed and leading blanks kept.
void CsvLines::append(std::size_t first, std::size_t last, unsigned worker, std::string& out) {
    static const util::Format value_form("(1PG16.9)", util::Overflow::widen);
    Scratch& scratch = scratch_[worker];
    const std::size_t targets = setup_.target.size();
    const auto realisations = static_cast<std::size_t>(setup_.realisations);
    // The lines' values, realisation by realisation, read from the field in
    // runs; then each line's values side by side.
    const std::size_t lines = last - first;
    scratch.values.resize(lines * realisations);
    double* const tile = scratch.values.data();
    for (std::size_t r = 0; r < realisations; ++r)
        std::copy_n(work_.field.data() + r * targets + first, lines, tile + r * lines);
    for (std::size_t j = first; j < last; ++j) {
        append_number(out, j + 1);
        for (std::size_t r = 0; r < realisations; ++r) {
            out += ',';
            util::append_edited_value(out, value_form, tile[r * lines + (j - first)]);
        }
        out += '\n';
    }
}

// Lines are handed to the file in writes of about a MiB, which the system
// takes in far less time than many small ones; lines enough for a write of
// their own go at once, without being copied first.
constexpr std::size_t large_write = std::size_t{1} << 20;
constexpr std::size_t write_of_its_own = std::size_t{32} << 10;

void CsvLines::write(std::string_view lines) {
    if (!written_) return;
    if (pending_.empty() && lines.size() >= write_of_its_own) {
        written_ = util::write_text(setup_.csv_unit, lines);
        return;
    }
    if (pending_.capacity() < large_write + lines.size()) pending_.reserve(large_write + lines.size());
    pending_ += lines;
    if (pending_.size() >= large_write) finish();
}

bool CsvLines::finish() {
    // After a failed write nothing more is written; the closing sequence
    // reports the file, as it would after writing every line at its end.
    if (written_ && !pending_.empty()) written_ = util::write_text(setup_.csv_unit, pending_);
    pending_.clear();
    return written_;
}

void CsvLines::withdraw() {
    pending_.clear();
    // The file is left as when no line had been written: its header alone.
    if (setup_.csv_unit != 0) util::truncate_unit(setup_.csv_unit, header_length_);
}

FieldWriter::FieldWriter(const MottlerSetup& setup, const WorkArrays& work)
    : work_(work), targets_(setup.target.size()) {
    if (setup.binary_unit == 0 || targets_ == 0 || util::regular_file_size(setup.binary_unit) != 0) return;
    // Each realisation's run is written in pieces of at least a sixty-fourth
    // of it, which leaves little to write when the last block ends.
    step_ = std::max<std::size_t>(targets_ / 64, 1);
    unit_ = setup.binary_unit;
    try {
        writer_ = std::thread([this] { write_values(); });
    } catch (const std::system_error&) {
        unit_ = 0;  // the closing sequence writes the values
    }
}

FieldWriter::~FieldWriter() {
    if (!writes_values()) return;
    if (writer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        more_.notify_one();
        writer_.join();
    }
    // The unit is still open: the run ends before the closing sequence
    // wrote the file.
    if (!kept_) util::truncate_unit(unit_, 0);
}

void FieldWriter::reached(std::size_t r0, std::size_t nb, std::size_t targets) {
    if (!writes_values()) return;
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks_.empty() || blocks_.back().r0 != r0) blocks_.push_back({r0, nb, 0, 0});
        Progress& block = blocks_.back();
        block.final = targets;
        wake = targets == targets_ || targets - block.written >= step_;
    }
    if (wake) more_.notify_one();
}

bool FieldWriter::finish() {
    if (!writes_values()) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    more_.notify_one();
    writer_.join();
    return written_ && util::position_unit(unit_, 0);
}

void FieldWriter::write_values() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t b = 0;  // the first block not wholly written
    for (;;) {
        more_.wait(lock, [&] {
            if (stop_ || closing_) return true;
            if (b >= blocks_.size()) return false;
            const Progress& block = blocks_[b];
            return block.final == targets_ || block.final - block.written >= step_;
        });
        if (stop_ || !written_) return;
        if (b >= blocks_.size() || blocks_[b].final == blocks_[b].written) {
            if (closing_) return;
            continue;
        }
        const Progress block = blocks_[b];
        lock.unlock();
        for (std::size_t r = block.r0; r < block.r0 + block.nb && written_; ++r)
            written_ = write_run(r, block.written, block.final);
        lock.lock();
        blocks_[b].written = block.final;
        if (block.final == targets_) ++b;
    }
}

// Values from .. to - 1 of realisation r, after the counts.
bool FieldWriter::write_run(std::size_t r, std::size_t from, std::size_t to) {
    const std::size_t first = r * targets_ + from;
    return util::position_unit(unit_, 8 + 8 * static_cast<std::uint64_t>(first)) &&
           util::write_float64s(unit_, work_.field.data() + first, to - from);
}

void closing_sequence(MottlerSetup& setup, const WorkArrays& work, CsvLines* csv, FieldWriter& field) {
    util::console_line();
    if (setup.iid_unit != 0) {
        util::close_unit(setup.iid_unit);
        setup.iid_unit = 0;
        util::console_line(" - file " + setup.iid_name + " read ok.");
    }
    util::console_line();
    if (setup.csv_unit != 0) {
        const bool written = csv && csv->finish();
        const int unit = setup.csv_unit;
        setup.csv_unit = 0;
        if (!util::close_unit(unit) || !written) csv_not_written(setup);
        util::console_line();
        util::console_line(" - file " + setup.csv_name + " written ok.");
    }
    if (setup.binary_unit != 0) {
        const int unit = setup.binary_unit;
        const std::string not_written = "mottler: the binary field file " + setup.binary_name + " could not be written.";
        const bool written =
            (field.writes_values() ? field.finish() && write_counts(setup) : write_binary_file(setup, work)) &&
            util::flush_unit(unit);
        // Ended while the unit is open, the field writer empties the file.
        if (!written) util::end_run_condition(not_written);
        field.keep();
        setup.binary_unit = 0;
        if (!util::close_unit(unit)) util::end_run_condition(not_written);
        util::console_line(" - file " + setup.binary_name + " written ok.");
    }
}

}  // namespace mottler
