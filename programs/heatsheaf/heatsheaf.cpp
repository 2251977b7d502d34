// The run of heatsheaf: its four questions, then the series of result files
// read block by block and the CSV file of their maxima.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "heatsheaf.h"
#include "utility.h"

namespace {

constexpr std::size_t header_bytes = 52;
constexpr double initial_maximum = -2.0E300;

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
        const unsigned processors = util::usable_processors();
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
        if (!util::close_unit(util::fixed_output_unit)) fail();
    }

    [[noreturn]] void fail() const { util::end_run_condition("The CSV file " + name_ + " cannot be written."); }

    // Ends the run with a fatal message, after the lines of the files before.
    [[noreturn]] void fatal(std::string_view text) {
        write_lines();
        std::string line = " ";
        line += text;
        util::fatal_end(line, util::MessageSpacing::before, util::status_reported, util::MessageWriter::wrap_text);
    }

    // Ends the run when no file of the series could be opened. Nothing was
    // written to the CSV file, so it is removed rather than left empty as if
    // it were a result (a device, a pipe or a link is only closed).
    [[noreturn]] void no_files_found() {
        util::close_unit(util::fixed_output_unit, true);
        fatal("No UCN files found, so no CSV file is written. Execution ceases.");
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
        if (!util::write_text(util::fixed_output_unit, line->text.get())) fail();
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

// How the reading of one file ended.
enum class FileEnd {
    finished,             // read to its end
    unreadable,           // a read failed
    layer,                // a block of another layer than 1
    disparity,            // a block of another value count than the one assumed
    too_short_for_count,  // its first block's count needs more bytes than the file holds
    cut_short,            // the file ends within a block's values
    no_memory,            // the arrays for its first block's count could not be made
};

// What a reader found in one file. The files of the series are read several
// at a time, but what they mean depends on the files before them: the run's
// value count is that of its first block, which a reader of a later file may
// not know yet. Such a reader takes its own file's first count instead, and
// the ordered pass holds that against the run's count when the file's turn
// comes (a file that differs ends the run at its first block, so nothing
// else it holds matters).
struct FileRead {
    bool opened = false;
    bool has_block = false;  // the header of the first block was read whole
    std::int32_t first_count = 0;
    bool first_layer_ok = false;
    FileEnd end = FileEnd::finished;
    std::exception_ptr failure;  // with FileEnd::no_memory
    std::vector<double> maxima;  // the file's maxima, with FileEnd::finished and a block
    std::vector<double> temps;   // the values of a block; kept for the next file
};

// Reads one file of the series on `unit`, taking the blocks' value count to
// be `run_count` where the run's count is known, or else its first block's.
FileRead read_file(int unit, const std::string& name, std::optional<std::int32_t> run_count,
                   std::vector<double> maxima, std::vector<double> temps, const std::atomic<bool>& stop) {
    FileRead read;
    read.maxima = std::move(maxima);
    read.temps = std::move(temps);
    if (!util::open_unit(unit, name, util::Access::read, util::Form::unformatted)) return read;
    read.opened = true;
    const struct Closer {
        int unit;
        ~Closer() { util::close_unit(unit); }
    } closer{unit};

    std::int32_t value_count = 0;
    std::size_t cells = 0;
    std::int64_t offset = 0;
    while (!stop.load(std::memory_order_relaxed)) {
        unsigned char header[header_bytes];
        const util::ReadOutcome outcome = util::read_bytes(unit, header, header_bytes);
        if (outcome == util::ReadOutcome::end) return read;
        if (outcome == util::ReadOutcome::error) {
            read.end = FileEnd::unreadable;
            return read;
        }
        offset += header_bytes;
        const std::int32_t count = int32_at(header + 40);
        const bool layer_ok = int32_at(header + 48) == 1;
        const bool first = !read.has_block;
        if (first) {
            read.has_block = true;
            read.first_count = count;
            read.first_layer_ok = layer_ok;
        }
        if (!layer_ok) {
            read.end = FileEnd::layer;
            return read;
        }
        if (first) {
            cells = count > 0 ? static_cast<std::size_t>(count) : 0;
            if (run_count) {
                if (count != *run_count) {
                    read.end = FileEnd::disparity;
                    return read;
                }
            } else {
                // A cell count that the file cannot hold is a damaged file,
                // not a reason to make arrays of that size.
                const std::int64_t left = bytes_left(name, offset);
                if (left >= 0 && static_cast<std::int64_t>(cells * sizeof(double)) > left) {
                    read.end = FileEnd::too_short_for_count;
                    return read;
                }
            }
            value_count = count;
            try {
                read.temps.resize(cells);
                read.maxima.assign(cells, initial_maximum);
            } catch (const std::bad_alloc&) {
                read.end = FileEnd::no_memory;
                read.failure = std::current_exception();
                return read;
            }
        } else if (count != value_count) {
            read.end = FileEnd::disparity;
            return read;
        }
        if (cells > 0) {
            const util::ReadOutcome values = util::read_float64s(unit, read.temps.data(), cells);
            if (values != util::ReadOutcome::done) {
                read.end = values == util::ReadOutcome::end ? FileEnd::cut_short : FileEnd::unreadable;
                return read;
            }
            offset += static_cast<std::int64_t>(cells * sizeof(double));
        }
        raise_maxima(read.temps.data(), read.maxima.data(), cells);
    }
    return read;
}

// The files being read ahead of the ordered pass, oldest first, each on a
// unit of its own: the reader of a file owns its unit from the open to the
// close, and a unit is handed to the next reader only once the file before
// on it has been read and closed (at most `files` readers at once, one a
// unit). Leaving the scope (the end of a run included) stops the
// readers and waits for them, so no unit is read while the run closes them.
class ReadAhead {
public:
    explicit ReadAhead(std::size_t files) : files_(std::max<std::size_t>(files, 1)) {}
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { stop_.store(true, std::memory_order_relaxed); }

    bool full() const { return pending_.size() >= files_; }

    void start(std::int64_t index, std::string name, std::optional<std::int32_t> run_count) {
        std::vector<double> maxima;
        std::vector<double> temps;
        if (!spare_.empty()) {
            maxima = std::move(spare_.back().first);
            temps = std::move(spare_.back().second);
            spare_.pop_back();
        }
        const int unit = util::fixed_input_unit + static_cast<int>(next_unit_++ % files_);
        Pending pending{index, std::move(name), {}};
        // Either policy: where no thread can be had, the file is read when
        // its turn comes.
        pending.read = std::async(std::launch::async | std::launch::deferred,
                                  [unit, name = pending.name, run_count, maxima = std::move(maxima),
                                   temps = std::move(temps), &stop = stop_]() mutable {
                                      return read_file(unit, name, run_count, std::move(maxima),
                                                       std::move(temps), stop);
                                  });
        pending_.push_back(std::move(pending));
    }

    struct Pending {
        std::int64_t index;
        std::string name;
        std::future<FileRead> read;
    };

    // The oldest file's reading, when it is done.
    std::pair<Pending, FileRead> next() {
        Pending pending = std::move(pending_.front());
        pending_.pop_front();
        FileRead read = pending.read.get();
        return {std::move(pending), std::move(read)};
    }

    // A file's arrays, for a later file.
    void recycle(FileRead& read) { spare_.emplace_back(std::move(read.maxima), std::move(read.temps)); }

private:
    std::size_t files_;
    std::size_t next_unit_ = 0;
    std::atomic<bool> stop_{false};
    // Destroyed first: each waits for its reader, which reads `stop_`.
    std::deque<Pending> pending_;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> spare_;
};

std::size_t files_in_flight() {
    const unsigned processors = util::usable_processors();
    return std::clamp<std::size_t>(processors, 1, 4);
}

}  // namespace

namespace heatsheaf {

void program_body() {
    // The index is written whole where it needs more than three columns: it is
    // the only link from a line back to its file. The group repeats as often
    // as a block can hold values, so that each index has one whole line,
    // which every reader takes for one row; the comma after the group closes
    // a line that fills it.
    const util::Format line_form("(I3,2147483647(',',1P,G14.7),',')", util::Overflow::widen);

    const std::string base = util::ask_series_base(" Enter UCN filenames (without index): ");
    std::int32_t first_index = 0;
    std::int32_t final_index = 0;
    do {
        util::ask_free_value(" Enter first index: ", first_index);
        util::ask_free_value(" Enter final index: ", final_index);
    } while (final_index < first_index);
    util::console_line();
    util::note_series_to_read(base, first_index, final_index);
    CsvFile csv(line_form, util::ask_series_output(" Enter name for CSV output file: ", util::fixed_output_unit));

    // Taken from the first block of the run; every later block must match it.
    bool have_count = false;
    std::int32_t value_count = 0;
    // The line of a file without a block once the count is known.
    std::vector<double> no_block;
    // Files read to their end before the first block of the run: their lines
    // (every value at the initial maximum) wait until the cell count is known.
    std::vector<std::int64_t> waiting;

    auto input_name = [&base](std::int64_t index) {
        return util::indexed_file_name(base, static_cast<std::int32_t>(index));
    };

    // Everything the user sees happens here, file by file in index order, as
    // if each file were read only now; the readers' findings are acted on
    // only when their file's turn comes, and a run that ends drops the rest.
    ReadAhead ahead(files_in_flight());
    bool any_found = false;
    std::int64_t next_start = first_index;
    for (std::int64_t index = first_index; index <= final_index; ++index) {
        while (next_start <= final_index && !ahead.full()) {
            ahead.start(next_start, input_name(next_start),
                        have_count ? std::optional<std::int32_t>(value_count) : std::nullopt);
            ++next_start;
        }
        auto [file, read] = ahead.next();
        const std::string& name = file.name;
        if (!read.opened) {
            util::console_line("*** file " + name + " missing ***");
            ahead.recycle(read);
            continue;
        }
        any_found = true;
        if (read.has_block) {
            if (!read.first_layer_ok) csv.fatal("This program assumes that the model has only one layer.");
            if (!have_count) {
                // The first block of the run: its reader took its count.
                if (read.end == FileEnd::too_short_for_count) csv.condition(cut_short(name));
                if (read.end == FileEnd::no_memory) std::rethrow_exception(read.failure);
                have_count = true;
                value_count = read.first_count;
                no_block.assign(value_count > 0 ? static_cast<std::size_t>(value_count) : 0, initial_maximum);
                for (const std::int64_t earlier : waiting) csv.add_line(earlier, no_block);
                waiting.clear();
            } else if (read.first_count != value_count) {
                csv.fatal("Disparity between temperature arrays.");
            }
        }
        // From here on the reader's count was the run's.
        switch (read.end) {
            case FileEnd::finished:
                break;
            case FileEnd::unreadable:
                csv.condition(unreadable(name));
            case FileEnd::layer:
                csv.fatal("This program assumes that the model has only one layer.");
            case FileEnd::disparity:
                csv.fatal("Disparity between temperature arrays.");
            case FileEnd::too_short_for_count:
            case FileEnd::cut_short:
                csv.condition(cut_short(name));
            case FileEnd::no_memory:
                std::rethrow_exception(read.failure);
        }
        util::console_line(" - file " + name + " read ok.");
        if (have_count) {
            csv.add_line(index, read.has_block ? std::span<const double>(read.maxima) : no_block);
        } else {
            waiting.push_back(index);
        }
        ahead.recycle(read);
    }
    if (!any_found) csv.no_files_found();
    // No file of the run held a block: the lines hold no value.
    for (const std::int64_t earlier : waiting) csv.add_line(earlier, {});

    csv.close();
    util::console_line(" - file " + csv.name() + " written ok.");
}

}  // namespace heatsheaf
