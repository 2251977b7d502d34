#include "fieldfiles.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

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
// takes in far less time than many small ones.
constexpr std::size_t large_write = std::size_t{1} << 20;

void CsvLines::write(std::string_view lines) {
    if (!written_) return;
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

BinaryRoom::BinaryRoom(const MottlerSetup& setup, std::size_t values) : name_(setup.binary_name) {
    if (setup.binary_unit == 0) return;
    // Beyond this the room would take memory that the system may need more.
    constexpr std::uint64_t largest = std::uint64_t{256} << 20;
    const std::uint64_t size = 8 + 8 * static_cast<std::uint64_t>(values);
    std::error_code error;
    if (values > largest / 8 || size > largest || !std::filesystem::is_regular_file(name_, error) ||
        std::filesystem::file_size(name_, error) != 0 || error)
        return;
    try {
        maker_ = std::thread([this, size] {
            static const char zeros[1 << 16] = {};
            std::FILE* file = std::fopen(name_.c_str(), "r+b");
            if (!file) return;
            bool written = true;
            for (std::uint64_t left = size; left > 0 && written && !stop_.load(std::memory_order_relaxed);) {
                const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof zeros));
                written = std::fwrite(zeros, 1, part, file) == part;
                left -= part;
            }
            // Made, or partly: either way the file is to be emptied again
            // unless the field is written over it.
            made_ = true;
            std::fclose(file);
        });
    } catch (const std::system_error&) {
        // no room made: the field is written as it comes
    }
}

BinaryRoom::~BinaryRoom() {
    stop_.store(true, std::memory_order_relaxed);
    wait();
    if (made_ && !kept_) {
        std::error_code error;
        std::filesystem::resize_file(name_, 0, error);
    }
}

void BinaryRoom::wait() {
    if (maker_.joinable()) maker_.join();
}

void closing_sequence(MottlerSetup& setup, const WorkArrays& work, CsvLines* csv, BinaryRoom& room) {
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
        room.wait();
        const bool written = write_binary_data(setup, work);
        const int unit = setup.binary_unit;
        setup.binary_unit = 0;
        if (!util::close_unit(unit) || !written)
            util::end_run_condition("mottler: the binary field file " + setup.binary_name + " could not be written.");
        room.keep();
        util::console_line(" - file " + setup.binary_name + " written ok.");
    }
}

}  // namespace mottler
