#include "pointscan.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "defn.h"
#include "textfield.h"
#include "words.h"

namespace mottler {

namespace {

// Below this a file is read the sequential way: starting threads would cost
// more than they save.
constexpr std::uintmax_t smallest_file = std::uintmax_t{256} << 10;
// About this much of the file for each thread.
constexpr std::uintmax_t part_size = std::uintmax_t{128} << 10;

// The records of a file from a given offset on, as the unit table reads them:
// ended by a line feed, a carriage return before it dropped, a last record
// without a line feed still a record.
class RecordReader {
public:
    RecordReader(const std::string& name, std::uint64_t offset) : file_(std::fopen(name.c_str(), "rb")) {
        if (!file_) return;
        if (offset > 0x7fffffffffffffffu || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
            failed_ = true;
            return;
        }
        position_ = offset;
        buffer_.resize(64 << 10);
    }
    ~RecordReader() {
        if (file_) std::fclose(file_);
    }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool usable() const { return file_ && !failed_; }

    // The next record and the offset of its first byte; false at the end of
    // the file or after a failed read (then failed()).
    bool next(std::string_view& record, std::uint64_t& start) {
        for (;;) {
            const char* const first = buffer_.data() + begin_;
            const std::size_t available = end_ - begin_;
            const void* const newline = available > 0 ? std::memchr(first, '\n', available) : nullptr;
            if (newline) {
                std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - first);
                start = position_;
                begin_ += length + 1;
                position_ += length + 1;
                if (length > 0 && first[length - 1] == '\r') --length;
                record = std::string_view(first, length);
                return true;
            }
            if (at_end_) {
                if (available == 0) return false;
                start = position_;
                begin_ = end_;
                position_ += available;
                record = std::string_view(first, available);
                return true;
            }
            // Keep the unfinished record and read the next piece behind it.
            if (begin_ > 0) {
                std::memmove(buffer_.data(), first, available);
                begin_ = 0;
                end_ = available;
            }
            if (buffer_.size() - end_ < buffer_.size() / 2) buffer_.resize(buffer_.size() * 2);
            const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
            end_ += got;
            if (got == 0) {
                if (std::ferror(file_)) {
                    failed_ = true;
                    return false;
                }
                at_end_ = true;
            }
        }
    }

    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t position_ = 0;  // the offset of buffer_[begin_]
    bool at_end_ = false;
    bool failed_ = false;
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
    RecordReader reader(name, part.begin == 0 ? 0 : part.begin - 1);
    if (!reader.usable()) return false;
    std::string_view record;
    std::uint64_t start = 0;
    if (!reader.next(record, start)) return !reader.failed();
    while (reader.next(record, start) && start < part.end)
        if (!f(record)) return true;
    return !reader.failed();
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
    const unsigned parts = static_cast<unsigned>(
        std::clamp<std::uintmax_t>(size / part_size, 1, std::clamp(std::thread::hardware_concurrency(), 1u, 16u)));
    std::vector<Part> part(parts);
    for (unsigned k = 0; k < parts; ++k) {
        part[k].begin = size * k / parts;
        part[k].end = k + 1 == parts ? std::numeric_limits<std::uint64_t>::max() : size * (k + 1) / parts;
    }

    // Between the two passes, on one thread: where each part's lines and
    // points start, and the arrays made.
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
        try {
            for (std::vector<double>* array : arrays) array->assign(static_cast<std::size_t>(point), 0.0);
        } catch (const std::bad_alloc&) {
            usable = false;
        }
    };
    std::barrier counted(static_cast<std::ptrdiff_t>(parts), between);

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

    std::vector<std::thread> threads;
    unsigned started = 1;
    try {
        for (; started < parts; ++started) threads.emplace_back(work, started);
    } catch (const std::system_error&) {
        // The parts without a thread are not read this way: so neither is the file.
        for (unsigned k = started; k < parts; ++k) {
            part[k].failed = true;
            counted.arrive_and_drop();
        }
    }
    work(0);
    for (std::thread& thread : threads) thread.join();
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
