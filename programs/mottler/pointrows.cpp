#include "pointscan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "defn.h"
#include "textfield.h"
#include "units.h"
#include "words.h"
#include "workers.h"

namespace mottler {

namespace {

// Below this a file is read the sequential way: starting threads would cost
// more than they save.
constexpr std::uintmax_t smallest_file = std::uintmax_t{256} << 10;
// About this much of the file for each thread.
constexpr std::uintmax_t part_size = std::uintmax_t{128} << 10;

// A file read from a given offset on, record by record as the unit table
// reads its text files.
class PartReader {
public:
    PartReader(const std::string& name, std::uint64_t offset) : file_(std::fopen(name.c_str(), "rb")), offset_(offset) {
        if (file_ && (offset > 0x7fffffffffffffffu || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    ~PartReader() {
        if (file_) std::fclose(file_);
    }
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    bool usable() const { return file_ != nullptr; }

    // The next record and the offset of its first byte.
    util::ReadOutcome next(std::string_view& record, std::uint64_t& start) {
        start = offset_ + records_.consumed();
        return records_.next(file_, record);
    }

private:
    std::FILE* file_;
    std::uint64_t offset_;
    util::RecordReader records_;
};

// The lines of the file whose first byte lies in [begin, end): line 1, the
// header, belongs to no part.
struct Part {
    std::uint64_t begin = 0, end = 0;
    int lines = 0;
    std::int32_t points = 0;
    bool failed = false;
    int first_line = 0;  // the number of the part's first line
    std::int32_t first_point = 0;
    int stop_line = 0;  // the first line not taken, or 0
    std::int32_t stop_point = 0;
};

// Runs f(record) for each line of the part, in order, while f returns true;
// false when the file could not be read.
template <typename F>
bool for_each_line(const std::string& name, const Part& part, F&& f) {
    // From the byte before the part on: the line that holds it belongs to the
    // part before (or is the header, for the first part).
    PartReader reader(name, part.begin == 0 ? 0 : part.begin - 1);
    if (!reader.usable()) return false;
    std::string_view record;
    std::uint64_t start = 0;
    util::ReadOutcome outcome = reader.next(record, start);
    while (outcome == util::ReadOutcome::done) {
        outcome = reader.next(record, start);
        if (outcome != util::ReadOutcome::done || start >= part.end) break;
        if (!f(record)) return true;
    }
    return outcome != util::ReadOutcome::error;
}

bool blank(std::string_view record) { return util::is_blank(record.substr(0, util::line_buffer_length)); }

}  // namespace

PointScan scan_point_lines(const std::string& name, const std::vector<std::vector<double>*>& arrays,
                           const std::function<bool(std::span<const double>)>& passes) {
    PointScan scan;
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error) || error) return scan;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (error || size < smallest_file) return scan;
    const auto items = static_cast<int>(arrays.size());
    if (items < 1 || items > 7) return scan;
    WorkerPool& pool = program_pool();
    const unsigned parts =
        static_cast<unsigned>(std::clamp<std::uintmax_t>(size / part_size, 1, std::min(pool.size(), 16u)));
    std::vector<Part> part(parts);
    for (unsigned k = 0; k < parts; ++k) {
        part[k].begin = size * k / parts;
        part[k].end = k + 1 == parts ? std::numeric_limits<std::uint64_t>::max() : size * (k + 1) / parts;
    }

    // Between the two passes, on one thread: where each part's lines and
    // points start.
    bool usable = true;
    auto between = [&]() noexcept {
        int line = 2;
        std::int32_t point = 0;
        for (Part& p : part) {
            usable = usable && !p.failed && p.lines <= std::numeric_limits<int>::max() - line &&
                     p.points <= std::numeric_limits<std::int32_t>::max() - point;
            if (!usable) return;
            p.first_line = line;
            p.first_point = point;
            line += p.lines;
            point += p.points;
        }
        scan.points = point;
    };
    std::barrier counted(static_cast<std::ptrdiff_t>(parts), between);
    // The arrays are made one on each thread: most of the time goes to the
    // system's fresh pages, which it gives several threads at once.
    std::atomic<bool> made{true};
    std::barrier sized(static_cast<std::ptrdiff_t>(parts), [&]() noexcept { usable = usable && made.load(); });

    auto work = [&](unsigned k) {
        Part& p = part[k];
        try {
            p.failed = !for_each_line(name, p, [&](std::string_view record) {
                ++p.lines;
                if (!blank(record)) ++p.points;
                return true;
            });
        } catch (...) {
            p.failed = true;
        }
        counted.arrive_and_wait();
        if (usable) {
            try {
                for (std::size_t a = k; a < arrays.size(); a += parts)
                    arrays[a]->assign(static_cast<std::size_t>(scan.points), 0.0);
            } catch (const std::bad_alloc&) {
                made.store(false);
            }
        }
        sized.arrive_and_wait();
        if (!usable) return;
        try {
            std::array<double, 7> values{};
            int line = p.first_line;
            std::int32_t point = p.first_point;
            const bool read = for_each_line(name, p, [&](std::string_view record) {
                if (blank(record)) {
                    ++line;
                    return true;
                }
                if (!util::split_plain_numbers(record, items, values) ||
                    !passes(std::span<const double>(values.data(), static_cast<std::size_t>(items)))) {
                    p.stop_line = line;
                    p.stop_point = point;
                    return false;
                }
                for (int i = 0; i < items; ++i)
                    (*arrays[static_cast<std::size_t>(i)])[static_cast<std::size_t>(point)] = values[static_cast<std::size_t>(i)];
                ++line;
                ++point;
                return true;
            });
            if (!read && p.stop_line == 0) {
                // The sequential reading takes over at the part's start.
                p.stop_line = p.first_line;
                p.stop_point = p.first_point;
            }
        } catch (...) {
            p.stop_line = p.first_line;
            p.stop_point = p.first_point;
        }
    };

    pool.run([&](unsigned worker) {
        if (worker < parts) work(worker);
    });
    if (!usable) return scan;

    scan.done = true;
    for (const Part& p : part) {
        if (p.stop_line != 0) {
            scan.stop_line = p.stop_line;
            scan.stop_point = p.stop_point;
            break;
        }
    }
    return scan;
}

}  // namespace mottler
