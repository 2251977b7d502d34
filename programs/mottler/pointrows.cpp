#include "pointrows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <string>
#include <string_view>

#include "defn.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "workers.h"

namespace mottler {

namespace {

// The columns of a record that count, those that line_buffer would hold.
constexpr std::size_t used_columns = util::line_buffer_length;
// The records are read in blocks of about this size, each one piece of work.
constexpr std::size_t block_size = std::size_t{256} << 10;

bool passes(Check check, double value) {
    switch (check) {
        case Check::none: return true;
        case Check::positive: return value > 0.0;
        case Check::bearing: return value >= -360.0 && value <= 360.0;
    }
    return true;
}

// The records of a block: its line ends, and a last record without one.
std::size_t count_records(std::string_view records) {
    std::size_t count = 0;
    const char* p = records.data();
    const char* const end = p + records.size();
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(newline) + 1;
    }
    return count + (p < end ? 1 : 0);
}

// The lines of one block and what became of them.
struct Block {
    std::int64_t lines = 0;
    std::int64_t points = 0;
    // The points' values, item after item: item i of point p at
    // rows[i * room + p], room being the block's count of records.
    double* rows = nullptr;
    std::size_t room = 0;
    LineFault fault = LineFault::none;
    std::int64_t fault_line = 0;  // from the block's first line, 0 on
    int fault_item = 0;
    std::int64_t first_line = 0;  // set once every block is read
    std::int64_t first_point = 0;
};

// Room for the rows of one thread's blocks, taken from large pieces: an
// allocation for each block would ask the system for fresh memory each time,
// and the threads would wait on each other for it.
class RowSpace {
public:
    // Room for `count` values, or null when there is none to be had.
    double* take(std::size_t count) {
        if (count > left_) {
            const std::size_t size = std::max(count, piece_values);
            try {
                pieces_.emplace_back(new double[size]);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            next_ = pieces_.back().get();
            left_ = size;
        }
        double* const taken = next_;
        next_ += count;
        left_ -= count;
        return taken;
    }

private:
    static constexpr std::size_t piece_values = std::size_t{1} << 20;
    std::vector<std::unique_ptr<double[]>> pieces_;
    double* next_ = nullptr;
    std::size_t left_ = 0;
};

// Runs job(w) for w = 0 .. workers - 1, on the calling thread alone when
// there is one.
void run_on(unsigned workers, const std::function<void(unsigned)>& job) {
    if (workers == 1) {
        job(0);
        return;
    }
    program_pool().run([&](unsigned worker) {
        if (worker < workers) job(worker);
    });
}

// A file that one block holds is read on the calling thread: starting
// threads would cost more than they save.
unsigned workers_for(int unit) {
    const std::optional<std::uint64_t> size = util::regular_file_size(unit);
    if (size && *size < block_size) return 1;
    return program_pool().size();
}

// The blocks of a part of the file, in order.
struct Part {
    std::uint64_t begin = 0, end = 0;  // the bytes of its records, when the file is read in parts
    std::deque<Block> blocks;
    bool read_failed = false;  // a read failed after its blocks
};

// Where block `index` of part `part` stands in the file's order.
std::uint64_t order_of(std::size_t part, std::size_t index) {
    return (static_cast<std::uint64_t>(part) << 32) | static_cast<std::uint64_t>(index);
}

class DataLineReader {
public:
    // A regular file read on several threads is cut into parts at line
    // starts, a few for each thread, each part read at its place in the file
    // by one thread; any other file is read in turn by the threads, block by
    // block, as one part.
    DataLineReader(int unit, std::span<const Check> checks, unsigned workers)
        : unit_(unit), checks_(checks), spaces_(workers) {
        const std::uint64_t size = workers > 1 ? util::regular_file_size(unit).value_or(0) : 0;
        const std::uint64_t start = util::record_position(unit);
        if (size <= start) {
            parts_.resize(1);
            return;
        }
        in_parts_ = true;
        const std::uint64_t bytes = size - start;
        const auto count = static_cast<std::size_t>(std::clamp<std::uint64_t>(bytes / block_size, 1, 4 * workers));
        parts_.resize(count);
        // From the end: the line start sought for each part is the first
        // before the next part's start, so that no byte is looked at twice,
        // however long the lines.
        std::uint64_t end = size;
        for (std::size_t k = count; k-- > 0;) {
            parts_[k].end = end;
            parts_[k].begin = k == 0 ? start : line_start(start + bytes * k / count, end);
            end = parts_[k].begin;
        }
    }

    // Reads parts of the file, or takes its blocks in turn with the other
    // workers, and parses them, until the file ends.
    void read_blocks(unsigned worker) {
        RowSpace& space = spaces_[worker];
        util::RecordBlock buffer(block_size);
        // The block's pages are first touched here, not inside the reading,
        // where every other worker would wait for them.
        buffer.clear();
        if (!in_parts_) {
            read_in_turn(buffer, space);
            return;
        }
        for (std::size_t p = next_part_++; p < parts_.size(); p = next_part_++) read_part(p, buffer, space);
    }

    // The blocks in the file's order, once every worker is done, with their
    // first lines and points set, up to a failed read; the count of points.
    std::int64_t number_blocks() {
        std::int64_t line = 2, points = 0;
        for (Part& part : parts_) {
            for (Block& block : part.blocks) {
                block.first_line = line;
                block.first_point = points;
                line += block.lines;
                points += block.points;
            }
            if (part.read_failed) {
                failed_line_ = line;
                break;
            }
        }
        return points;
    }

    // The line whose read failed, or 0.
    std::int64_t failed_line() const { return failed_line_; }
    bool rows_refused() const { return rows_refused_.load(); }
    std::deque<Part>& parts() { return parts_; }

private:
    // What stops the line, if anything; the values of its items into `values`.
    LineFault read_line(std::string_view record, std::array<double, 7>& values, int& item) const {
        const int items = static_cast<int>(checks_.size());
        const util::NumberWords words = util::read_number_words(record, items, values);
        if (words.outcome == util::NumberWords::Outcome::too_few) return LineFault::insufficient;
        // The one check of every value read, in the items' order, whichever
        // way the line was read.
        for (int i = 0; i < words.converted; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!passes(checks_[k], values[k])) {
                item = i;
                return LineFault::refused;
            }
            if (!std::isfinite(values[k])) return LineFault::unreadable;
        }
        return words.outcome == util::NumberWords::Outcome::read ? LineFault::none : LineFault::unreadable;
    }

    // The block at `order` holds a line at fault: the blocks behind it keep
    // no rows.
    void note_fault(std::uint64_t order) {
        std::uint64_t seen = first_fault_.load();
        while (order < seen && !first_fault_.compare_exchange_weak(seen, order)) {
        }
    }

    void parse(std::string_view records, std::uint64_t order, Block& block, RowSpace& space) {
        const std::size_t items = checks_.size();
        // Behind a line at fault, lines are only counted.
        const bool after_fault = order > first_fault_.load(std::memory_order_relaxed);
        bool keep_rows = !after_fault && !rows_refused_.load(std::memory_order_relaxed);
        if (keep_rows) {
            // Room for every record, made once: a growing array would cost
            // fresh pages again and again.
            block.room = count_records(records);
            block.rows = space.take(block.room * items);
            if (!block.rows) {
                rows_refused_.store(true);
                keep_rows = false;
            }
        }
        std::array<double, 7> values{};
        while (!records.empty()) {
            const std::string_view record = util::take_record(records).substr(0, used_columns);
            const std::int64_t line = block.lines++;
            if (util::is_blank(record)) continue;
            ++block.points;
            if (after_fault || block.fault != LineFault::none) continue;
            const LineFault fault = read_line(record, values, block.fault_item);
            if (fault != LineFault::none) {
                block.fault = fault;
                block.fault_line = line;
                note_fault(order);
                block.rows = nullptr;
                keep_rows = false;
                continue;
            }
            if (!keep_rows) continue;
            const auto point = static_cast<std::size_t>(block.points - 1);
            for (std::size_t i = 0; i < items; ++i) block.rows[i * block.room + point] = values[i];
        }
    }

    // The offset of the first line that starts at `offset` or after it, or
    // `limit` when none starts before it.
    std::uint64_t line_start(std::uint64_t offset, std::uint64_t limit) const {
        util::RecordReader records;
        std::string_view record;
        // The line that holds the byte before, none of it kept.
        if (offset >= limit || !util::read_part(unit_, records, offset - 1, limit) ||
            records.next(nullptr, record, 0) != util::ReadOutcome::done)
            return limit;
        return records.position();
    }

    void read_part(std::size_t p, util::RecordBlock& buffer, RowSpace& space) {
        Part& part = parts_[p];
        util::RecordReader records;
        if (!util::read_part(unit_, records, part.begin, part.end)) {
            part.read_failed = true;
            return;
        }
        for (;;) {
            const util::ReadOutcome outcome = records.next_records(nullptr, buffer, used_columns);
            if (outcome == util::ReadOutcome::end) return;
            if (outcome == util::ReadOutcome::error) {
                part.read_failed = true;
                return;
            }
            const std::size_t index = part.blocks.size();
            parse(buffer.records(), order_of(p, index), part.blocks.emplace_back(), space);
        }
    }

    void read_in_turn(util::RecordBlock& buffer, RowSpace& space) {
        Part& part = parts_[0];
        for (;;) {
            Block* block = nullptr;
            std::size_t index = 0;
            {
                std::lock_guard<std::mutex> lock(reading_);
                if (finished_) return;
                const util::ReadOutcome outcome = util::read_records(unit_, buffer, used_columns);
                if (outcome != util::ReadOutcome::done) {
                    finished_ = true;
                    part.read_failed = outcome == util::ReadOutcome::error;
                    return;
                }
                index = part.blocks.size();
                block = &part.blocks.emplace_back();
            }
            parse(buffer.records(), order_of(0, index), *block, space);
        }
    }

    const int unit_;
    const std::span<const Check> checks_;
    std::deque<Part> parts_;
    std::vector<RowSpace> spaces_;  // one for each worker
    bool in_parts_ = false;
    std::atomic<std::size_t> next_part_{0};
    std::mutex reading_;  // the file's reading in turn, and the list of its blocks
    bool finished_ = false;
    std::int64_t failed_line_ = 0;
    std::atomic<std::uint64_t> first_fault_{std::numeric_limits<std::uint64_t>::max()};
    std::atomic<bool> rows_refused_{false};
};

}  // namespace

DataLines read_data_lines(int unit, std::span<const Check> checks, const std::vector<std::vector<double>*>& arrays) {
    const unsigned workers = workers_for(unit);
    DataLineReader reader(unit, checks, workers);
    run_on(workers, [&](unsigned worker) { reader.read_blocks(worker); });

    DataLines lines;
    lines.points = reader.number_blocks();
    if (reader.failed_line() != 0) {
        lines.failed_read = reader.failed_line();
        return lines;
    }
    if (lines.points == 0) return lines;
    for (const Part& part : reader.parts()) {
        for (const Block& block : part.blocks) {
            if (block.fault == LineFault::none || lines.fault != LineFault::none) continue;
            lines.fault = block.fault;
            lines.fault_line = block.first_line + block.fault_line;
            lines.fault_item = block.fault_item;
        }
    }
    if (lines.points > std::numeric_limits<std::int32_t>::max() || reader.rows_refused()) return lines;

    // The arrays are made one on each thread: most of the time goes to the
    // system's fresh pages, which it gives several threads at once.
    const auto count = static_cast<std::size_t>(lines.points);
    std::atomic<bool> made{true};
    const unsigned makers = std::min(workers, static_cast<unsigned>(arrays.size()));
    run_on(makers, [&](unsigned worker) {
        try {
            for (std::size_t a = worker; a < arrays.size(); a += makers) arrays[a]->assign(count, 0.0);
        } catch (const std::bad_alloc&) {
            made.store(false);
        }
    });
    lines.stored = made.load();
    if (!lines.stored || lines.fault != LineFault::none) return lines;

    // Then every block's rows go into them, the blocks shared out.
    std::vector<const Block*> blocks;
    for (const Part& part : reader.parts())
        for (const Block& block : part.blocks) blocks.push_back(&block);
    run_on(workers, [&](unsigned worker) {
        for (std::size_t b = worker; b < blocks.size(); b += workers) {
            const Block& block = *blocks[b];
            for (std::size_t i = 0; i < arrays.size(); ++i) {
                const double* const values = block.rows + i * block.room;
                std::copy(values, values + block.points, arrays[i]->begin() + block.first_point);
            }
        }
    });
    return lines;
}

}  // namespace mottler
