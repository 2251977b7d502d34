// The run of heatsheaf: its four questions, then the series of result files
// read block by block and the CSV file of their maxima.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "heatsheaf.h"
#include "utility.h"

namespace {

constexpr int input_unit = 10;
constexpr int csv_unit = 20;
constexpr std::size_t name_length = 256;
constexpr std::size_t index_text_length = 10;
constexpr std::size_t header_bytes = 52;
constexpr double initial_maximum = -2.0E300;

// The answer to a question: the first value of the console input, blank lines
// passed over; an answer that cannot be read brings the question again.
template <typename T>
void ask(std::string_view prompt, T& value) {
    for (;;) {
        util::console_write(prompt);
        switch (util::free_read(util::console_input_unit, {value})) {
            case util::ReadOutcome::done:
                return;
            case util::ReadOutcome::end:
                util::end_run_condition("End of console input: the question has no answer.");
            case util::ReadOutcome::error:
                break;
        }
    }
}

std::int32_t int32_at(const unsigned char* bytes) {
    const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return static_cast<std::int32_t>(value);
}

// Strictly greater: a value that is not a number never wins. Four cells a
// step, so that compilers use their vector instructions for the loop.
void raise_maxima(const double* values, double* maxima, std::size_t cells) {
    std::size_t i = 0;
    for (; i + 4 <= cells; i += 4) {
        const double m0 = values[i] > maxima[i] ? values[i] : maxima[i];
        const double m1 = values[i + 1] > maxima[i + 1] ? values[i + 1] : maxima[i + 1];
        const double m2 = values[i + 2] > maxima[i + 2] ? values[i + 2] : maxima[i + 2];
        const double m3 = values[i + 3] > maxima[i + 3] ? values[i + 3] : maxima[i + 3];
        maxima[i] = m0;
        maxima[i + 1] = m1;
        maxima[i + 2] = m2;
        maxima[i + 3] = m3;
    }
    for (; i < cells; ++i) maxima[i] = values[i] > maxima[i] ? values[i] : maxima[i];
}

// The CSV file. Formatting a line of many cells takes longer than reading
// its file from the page cache, so the lines of the last few files are
// formatted on threads of their own while the next files are read. They are
// written in index order, and every line of a file read is written before
// anything ends the run.
class CsvFile {
public:
    CsvFile(const util::Format& line_form, std::string name) : line_form_(line_form), name_(std::move(name)) {
        const unsigned processors = std::thread::hardware_concurrency();
        lines_in_flight_ = std::clamp<std::size_t>(processors > 1 ? processors - 1 : 1, 1, 3);
    }

    const std::string& name() const { return name_; }

    void add_line(std::int64_t index, std::span<const double> maxima) {
        while (pending_.size() >= lines_in_flight_) write_oldest_line();
        auto line = std::make_unique<Line>();
        line->values.assign(maxima.begin(), maxima.end());
        // Either policy: where no thread can be had, the line is formatted
        // when it is written.
        line->text = std::async(std::launch::async | std::launch::deferred,
                                [&form = line_form_, values = std::span<const double>(line->values), index] {
                                    std::string text;
                                    util::format_append(text, form, {static_cast<std::int32_t>(index), values});
                                    return text;
                                });
        pending_.push_back(std::move(line));
    }

    // Writes every line handed over so far.
    void write_lines() {
        while (!pending_.empty()) write_oldest_line();
    }

    void close() {
        write_lines();
        if (!util::close_unit(csv_unit)) fail();
    }

    [[noreturn]] void fail() const { util::end_run_condition("The CSV file " + name_ + " cannot be written."); }

    // Ends the run with a fatal message, after the lines of the files before.
    [[noreturn]] void fatal(std::string_view text) {
        write_lines();
        util::wrap_text(util::console_output_unit, " " + std::string(text));
        util::end_run(util::status_reported);
    }

    // Ends the run for a condition without a message of its own, likewise.
    [[noreturn]] void condition(const std::string& text) {
        write_lines();
        util::end_run_condition(text);
    }

private:
    struct Line {
        std::vector<double> values;
        // Destroyed first: it waits for its thread, which reads `values`.
        std::future<std::string> text;
    };

    void write_oldest_line() {
        const std::unique_ptr<Line> line = std::move(pending_.front());
        pending_.pop_front();
        if (!util::write_text(csv_unit, line->text.get())) fail();
    }

    const util::Format& line_form_;
    std::string name_;
    std::size_t lines_in_flight_ = 1;
    std::deque<std::unique_ptr<Line>> pending_;
};

// What is left of the file after `offset` bytes; -1 when its size cannot be had.
std::int64_t bytes_left(const std::string& name, std::int64_t offset) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (error) return -1;
    return static_cast<std::int64_t>(size) - offset;
}

std::string cut_short(const std::string& name) {
    return "File " + name + " ends within a block of values: the file is incomplete.";
}

std::string unreadable(const std::string& name) { return "File " + name + " cannot be read."; }

}  // namespace

namespace heatsheaf {

void program_body() {
    // The index is written whole where it needs more than three columns: it is
    // the only link from a line back to its file.
    const util::Format line_form("(I3,20000(',',1P,G14.7))", util::Overflow::widen);

    std::string base_name(name_length, ' ');
    ask(" Enter UCN filenames (without index): ", base_name);
    std::int32_t first_index = 0;
    std::int32_t final_index = 0;
    do {
        ask(" Enter first index: ", first_index);
        ask(" Enter final index: ", final_index);
    } while (final_index < first_index);
    util::console_line();
    std::string csv_name(name_length, ' ');
    do {
        ask(" Enter name for CSV output file: ", csv_name);
    } while (!util::open_unit(csv_unit, csv_name, util::Access::write, util::Form::formatted));
    CsvFile csv(line_form, std::string(util::trim_right(csv_name)));

    // Taken from the first block of the run; every later block must match it.
    bool have_count = false;
    std::int32_t value_count = 0;
    std::vector<double> temps;
    std::vector<double> maxima;
    // Files read to their end before the first block of the run: their lines
    // (every value at the initial maximum) wait until the cell count is known.
    std::vector<std::int64_t> waiting;

    for (std::int64_t index = first_index; index <= final_index; ++index) {
        const std::string index_text = util::int_to_text(index_text_length, static_cast<std::int32_t>(index));
        const std::string name(util::trim_right(util::field(
            std::string(util::trim_right(base_name)) + "." + std::string(util::trim_right(index_text)),
            name_length)));
        if (!util::open_unit(input_unit, name, util::Access::read, util::Form::unformatted)) {
            util::console_line("*** file " + name + " missing ***");
            continue;
        }
        std::fill(maxima.begin(), maxima.end(), initial_maximum);
        std::int64_t offset = 0;
        for (;;) {
            unsigned char header[header_bytes];
            const util::ReadOutcome outcome = util::read_bytes(input_unit, header, header_bytes);
            if (outcome == util::ReadOutcome::end) break;
            if (outcome == util::ReadOutcome::error) csv.condition(unreadable(name));
            offset += header_bytes;
            const std::int32_t count = int32_at(header + 40);
            if (int32_at(header + 48) != 1) csv.fatal("This program assumes that the model has only one layer.");
            const std::size_t cells = count > 0 ? static_cast<std::size_t>(count) : 0;
            if (!have_count) {
                // A cell count that the file cannot hold is a damaged file,
                // not a reason to make arrays of that size.
                const std::int64_t left = bytes_left(name, offset);
                if (left >= 0 && static_cast<std::int64_t>(cells * sizeof(double)) > left)
                    csv.condition(cut_short(name));
                have_count = true;
                value_count = count;
                temps.resize(cells);
                maxima.assign(cells, initial_maximum);
                for (const std::int64_t earlier : waiting) csv.add_line(earlier, maxima);
                waiting.clear();
            } else if (count != value_count) {
                csv.fatal("Disparity between temperature arrays.");
            }
            if (cells > 0) {
                const util::ReadOutcome values = util::read_float64s(input_unit, temps.data(), cells);
                if (values == util::ReadOutcome::end) csv.condition(cut_short(name));
                if (values == util::ReadOutcome::error) csv.condition(unreadable(name));
                offset += static_cast<std::int64_t>(cells * sizeof(double));
            }
            raise_maxima(temps.data(), maxima.data(), cells);
        }
        util::close_unit(input_unit);
        util::console_line(" - file " + name + " read ok.");
        if (have_count) {
            csv.add_line(index, maxima);
        } else {
            waiting.push_back(index);
        }
    }
    // No file of the run held a block: the lines hold no value.
    for (const std::int64_t earlier : waiting) csv.add_line(earlier, {});

    csv.close();
    util::console_line(" - file " + csv.name() + " written ok.");
}

}  // namespace heatsheaf
