#include "units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "fileid.h"
#include "files.h"
#include "runend.h"
#include "textfield.h"

namespace util {

const std::string bin_unform = field("binary", 20);

namespace {

// Text files are read in chunks and split into records in place. The
// record buffer starts this large and grows only for longer records: fresh
// pages of memory cost more than a few more reads.
constexpr std::size_t read_chunk_size = 1 << 16;
// Written and byte-stream files are buffered in blocks of this size.
constexpr std::size_t stream_buffer_size = 1 << 18;

}  // namespace

std::string_view take_record(std::string_view& records) {
    const void* const newline = std::memchr(records.data(), '\n', records.size());
    if (!newline) {
        const std::string_view last = records;
        records = {};
        return last;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - records.data());
    std::string_view record = records.substr(0, length);
    records.remove_prefix(length + 1);
    if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
    return record;
}

void RecordReader::make_room(std::size_t size) {
    if (buffer_size_ >= size) return;
    const std::size_t larger_size = std::max({size, buffer_size_ * 2, read_chunk_size});
    std::unique_ptr<char[]> larger(new char[larger_size]);
    if (end_ > begin_) std::memcpy(larger.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_ = std::move(larger);
    buffer_size_ = larger_size;
}

ReadOutcome RecordReader::next(std::FILE* file, std::string_view& record, std::size_t keep) {
    std::size_t scanned = 0;  // bytes of the record looked at: no line end among them
    bool cut = false;         // the record is longer than `keep`: only those are held
    for (;;) {
        const char* start = buffer_.get() + begin_;
        std::size_t available = end_ - begin_;
        const void* newline = available > scanned ? std::memchr(start + scanned, '\n', available - scanned) : nullptr;
        if (newline) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
            begin_ += length + 1;
            if (!cut && length > 0 && start[length - 1] == '\r') --length;
            record = std::string_view(start, std::min(length, keep));
            return ReadOutcome::done;
        }
        if (at_eof_) {
            if (available == 0 && !cut) return ReadOutcome::end;
            begin_ = end_;
            record = std::string_view(start, std::min(available, keep));
            return ReadOutcome::done;
        }
        if (failed_) return ReadOutcome::error;
        if (available > keep) {
            // What the reader does not use is passed over.
            end_ = begin_ + keep;
            available = keep;
            cut = true;
        }
        scanned = available;
        // Keep the unfinished record and read the next chunk behind it.
        if (begin_ > 0) {
            if (available > 0) std::memmove(buffer_.get(), start, available);
            begin_ = 0;
            end_ = available;
        }
        if (buffer_size_ - end_ < read_chunk_size / 2) make_room(std::max(buffer_size_ * 2, read_chunk_size));
        const std::size_t got = fetch(file, buffer_.get() + end_, buffer_size_ - end_);
        end_ += got;
        if (got == 0) {
            if (failed_) return ReadOutcome::error;
            at_eof_ = true;
        }
    }
}

ReadOutcome RecordReader::next_records(std::FILE* file, RecordBlock& block, std::size_t keep) {
    // What was read ahead comes first: the front of a record, or whole
    // records after those handed out.
    const std::size_t held = end_ - begin_;
    if (block.capacity_ < held + read_chunk_size) block = RecordBlock(held + read_chunk_size);
    char* const out = block.data_.get();
    const std::size_t capacity = block.capacity_;
    if (held > 0) std::memcpy(out, buffer_.get() + begin_, held);
    begin_ = end_ = 0;
    std::size_t size = held;
    // A record longer than the block keeps one character more than is used,
    // so that a carriage return there is not taken for the one before its
    // line end.
    const std::size_t kept = keep + 1;
    bool cut = false;  // the last record is longer than the block: only `kept` are held
    for (;;) {
        std::size_t got = 0;
        if (!at_eof_ && !failed_) {
            got = fetch(file, out + size, capacity - size);
            if (got == 0 && !failed_) at_eof_ = true;
        }
        if (cut) {
            // The rest of the cut record is passed over, up to its line end.
            const void* newline = std::memchr(out + size, '\n', got);
            if (!newline && got > 0) continue;
            if (newline) {
                const auto from = static_cast<std::size_t>(static_cast<const char*>(newline) - out);
                std::memmove(out + kept, out + from, size + got - from);
                size = kept + (size + got - from);
                cut = false;
            }
        } else {
            size += got;
        }
        std::size_t whole = size;  // one past the last line end
        while (whole > 0 && out[whole - 1] != '\n') --whole;
        if (whole > 0) {
            // The unfinished record waits for the next call.
            make_room(size - whole);
            std::memcpy(buffer_.get(), out + whole, size - whole);
            end_ = size - whole;
            block.size_ = whole;
            return ReadOutcome::done;
        }
        if (failed_) return ReadOutcome::error;
        if (at_eof_) {
            // The last record, without a line end.
            block.size_ = size;
            return size == 0 ? ReadOutcome::end : ReadOutcome::done;
        }
        if (!cut && size == capacity) {
            size = kept;
            cut = true;
        }
    }
}

void RecordReader::reset() {
    begin_ = end_ = 0;
    at_eof_ = false;
    failed_ = false;
    fetched_ = 0;
    part_file_ = -1;
}

std::size_t RecordReader::fetch(std::FILE* file, char* data, std::size_t size) {
    if (part_file_ < 0) {
        const std::size_t got = std::fread(data, 1, size, file);
        if (got == 0 && std::ferror(file)) failed_ = true;
        fetched_ += got;
        return got;
    }
    const std::uint64_t left = part_end_ - fetched_;
    if (left < size) size = static_cast<std::size_t>(left);
    for (;;) {
        if (size == 0) return 0;
        const ssize_t got = ::pread(part_file_, data, size, static_cast<off_t>(fetched_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        if (got <= 0) return 0;
        fetched_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

void RecordReader::preload(std::string_view bytes) {
    begin_ = end_ = 0;
    make_room(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    end_ = bytes.size();
    fetched_ = bytes.size();
}

namespace {

struct UnitEntry {
    std::string name;
    Form form = Form::formatted;
    Access access = Access::read;
    std::FILE* file = nullptr;
    std::optional<FileId> id;  // the file the stream is open on
    // Bytes of a byte-stream file already read (by the content test) and not
    // yet handed out.
    std::string lookahead;
    std::size_t lookahead_used = 0;
    bool owns_file = true;  // false for the console streams
    // The stream buffer of written and byte-stream files; it must outlive
    // the stream, so the entry owns it.
    std::unique_ptr<char[]> stream_buffer;
    bool failed = false;    // a write has failed
    RecordReader records;  // record reading of text files
    std::string console_line;  // the console's current record
};

std::array<std::unique_ptr<UnitEntry>, last_file_unit + 1> table;

// A series the run will read, noted before its files are opened.
struct Series {
    std::string base;
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// Every file the run has opened for reading, and the series it will read.
// Worker threads open files too (units.h, Threads), hence the lock.
struct Inputs {
    std::mutex lock;
    std::unordered_set<FileId, FileIdHash> files_read;
    std::vector<Series> series;
};

Inputs& inputs() {
    static Inputs record;
    return record;
}

bool file_was_read(const std::string& name) {
    const std::optional<FileId> id = file_id(name);
    if (!id) return false;
    Inputs& record = inputs();
    const std::lock_guard<std::mutex> guard(record.lock);
    return record.files_read.count(*id) != 0;
}

// The console's entries are made when first used.
[[gnu::noinline]] UnitEntry* console_entry(int unit) {
    auto console = std::make_unique<UnitEntry>();
    console->name = unit == console_input_unit ? "standard input" : "standard output";
    console->access = unit == console_input_unit ? Access::read : Access::write;
    console->file = unit == console_input_unit ? stdin : stdout;
    console->owns_file = false;
    table[unit] = std::move(console);
    return table[unit].get();
}

// Small enough to be inlined: every record read passes through it.
UnitEntry* entry_of(int unit) {
    if (unit < 0 || unit > last_file_unit) return nullptr;
    if (!table[unit] && (unit == console_input_unit || unit == console_output_unit)) return console_entry(unit);
    return table[unit].get();
}

bool is_console(int unit) { return unit == console_input_unit || unit == console_output_unit; }

// Console lines are read byte by byte, so that a read never waits for more
// than the one line the program asks for.
ReadOutcome read_console_record(UnitEntry& entry, std::string_view& record) {
    flush_unit(console_output_unit);
    entry.console_line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::getc(entry.file)) != EOF) {
        any = true;
        if (c == '\n') break;
        entry.console_line.push_back(static_cast<char>(c));
    }
    // A console that cannot be read stays so: a caller that asks again on an
    // error (a bad answer) would ask for ever.
    if (c == EOF && std::ferror(entry.file)) end_run_condition("The console input cannot be read.");
    if (!any) return ReadOutcome::end;
    if (!entry.console_line.empty() && entry.console_line.back() == '\r' && c == '\n')
        entry.console_line.pop_back();
    record = entry.console_line;
    return ReadOutcome::done;
}

// The path a name leads to once its symbolic links are followed (a link to a
// file that does not exist yet leads to where the file will be made).
std::filesystem::path resolved_path(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    if (error) return fs::path(name);
    // A bound on the links followed, as the platform has one for a loop.
    for (int links = 0; links < 40 && fs::is_symlink(path, error); ++links) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

// Whether `file_name` is the name of a file of the series: the series' base
// name (its last component), a full stop and an index of the range as
// indexed_file_name writes it.
bool is_series_name(std::string_view file_name, std::string_view stem, const Series& series) {
    if (file_name.size() <= stem.size() + 1 || file_name.substr(0, stem.size()) != stem ||
        file_name[stem.size()] != '.')
        return false;
    const std::string_view index_text = file_name.substr(stem.size() + 1);
    std::int64_t index = 0;
    const auto [end, error] = std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    if (error != std::errc() || end != index_text.data() + index_text.size()) return false;
    if (index < series.first || index > series.last) return false;
    return std::to_string(index) == index_text;
}

// Whether a file of the series is, or will be, the file that `name` leads to:
// by its path, so that a file still to be made counts, or as the same file
// that one of the series' names leads to (links of any kind).
bool is_series_file(const std::string& name, const Series& series) {
    namespace fs = std::filesystem;
    std::error_code error;
    // "./" for an empty base: the series .1, .2, ... of the working folder.
    const fs::path base = fs::absolute(fs::path(series.base.empty() ? "./" : series.base), error);
    if (error) return false;
    const std::string stem = base.filename().string();
    const fs::path folder = fs::weakly_canonical(base.parent_path(), error);
    const fs::path path = resolved_path(name);
    if (!error && path.parent_path() == folder && is_series_name(path.filename().string(), stem, series))
        return true;

    // A file that exists may have other names: its links.
    const std::optional<FileId> id = file_id(name);
    if (!id || !fs::is_directory(base.parent_path(), error)) return false;
    fs::directory_iterator entry(base.parent_path(), error);
    if (!error) {
        for (; !error && entry != fs::directory_iterator(); entry.increment(error))
            if (is_series_name(entry->path().filename().string(), stem, series) &&
                file_id(entry->path().string()) == id)
                return true;
        if (!error) return false;
    }
    // A folder that cannot be listed can still be read by name.
    for (std::int64_t index = series.first; index <= series.last; ++index)
        if (file_id(indexed_file_name(series.base, static_cast<std::int32_t>(index))) == id) return true;
    return false;
}

// Whether closing the entry with `delete_file` may remove its file: only a
// regular file that the run opened for writing, still under its name. A
// device, a pipe, a link and whatever a link leads to stay.
bool may_remove(const UnitEntry& entry) {
    if (!entry.owns_file || entry.access != Access::write || !entry.id) return false;
    std::error_code error;
    if (std::filesystem::symlink_status(entry.name, error).type() != std::filesystem::file_type::regular)
        return false;
    return file_id(entry.name) == entry.id;
}

bool write_raw(UnitEntry* entry, const void* data, std::size_t size) {
    if (!entry || !entry->file || entry->access != Access::write) return false;
    if (entry->failed) return false;
    if (size > 0 && std::fwrite(data, 1, size, entry->file) != size) entry->failed = true;
    return !entry->failed;
}

}  // namespace

bool open_unit(int unit, std::string_view name, Access access, Form form) {
    if (unit < first_file_unit || unit > last_file_unit) return false;
    if (table[unit]) close_unit(unit);
    const std::string path(trim_right(name));
    if (path.empty()) return false;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    if (access == Access::write && file_was_read(path)) return false;
    std::FILE* file = std::fopen(path.c_str(), access == Access::read ? "rb" : "wb");
    if (!file) return false;
    auto entry = std::make_unique<UnitEntry>();
    entry->name = path;
    entry->form = form;
    entry->access = access;
    entry->file = file;
    entry->id = file_id(file);
    if (access == Access::read && entry->id) {
        Inputs& record = inputs();
        const std::lock_guard<std::mutex> guard(record.lock);
        record.files_read.insert(*entry->id);
    }
    if (access == Access::write || form == Form::unformatted) {
        entry->stream_buffer = std::make_unique<char[]>(stream_buffer_size);
        std::setvbuf(file, entry->stream_buffer.get(), _IOFBF, stream_buffer_size);
    }
    table[unit] = std::move(entry);
    return true;
}

bool unit_is_open(int unit) {
    if (is_console(unit)) return true;
    return unit >= 0 && unit <= last_file_unit && table[unit] != nullptr;
}

bool file_is_open(std::string_view name) {
    const std::optional<FileId> id = file_id(std::string(trim_right(name)));
    if (!id) return false;
    for (int unit = 0; unit <= last_file_unit; ++unit) {
        if (is_console(unit) || !table[unit]) continue;
        if (table[unit]->id == id) return true;
    }
    return false;
}

bool file_is_input(std::string_view name) {
    const std::string path(trim_right(name));
    if (file_was_read(path)) return true;
    std::vector<Series> series;
    {
        Inputs& record = inputs();
        const std::lock_guard<std::mutex> guard(record.lock);
        series = record.series;
    }
    return std::any_of(series.begin(), series.end(), [&](const Series& one) { return is_series_file(path, one); });
}

void note_series_to_read(std::string_view base, std::int32_t first, std::int32_t last) {
    Inputs& record = inputs();
    const std::lock_guard<std::mutex> guard(record.lock);
    record.series.push_back({std::string(base), first, last});
}

void forget_inputs() {
    Inputs& record = inputs();
    const std::lock_guard<std::mutex> guard(record.lock);
    record.files_read.clear();
    record.series.clear();
}

std::optional<bool> unit_is_unformatted(int unit) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || is_console(unit) || entry->access != Access::read) return std::nullopt;
    char bytes[4096];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, entry->file);
    if (std::ferror(entry->file)) return std::nullopt;
    const std::string_view looked_at(bytes, got);
    if (entry->form == Form::formatted) {
        entry->records.preload(looked_at);
    } else {
        entry->lookahead.assign(looked_at);
        entry->lookahead_used = 0;
    }
    // Text holds printable characters, tabs, line ends and form feeds; any
    // other control byte, NUL above all, marks a binary file.
    for (const char byte : looked_at) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return true;
    }
    return false;
}

std::string_view unit_name(int unit) {
    const UnitEntry* entry = entry_of(unit);
    return entry ? std::string_view(entry->name) : std::string_view();
}

Form unit_form(int unit) {
    const UnitEntry* entry = entry_of(unit);
    return entry ? entry->form : Form::formatted;
}

Access unit_access(int unit) {
    const UnitEntry* entry = entry_of(unit);
    return entry ? entry->access : Access::read;
}

bool close_unit(int unit, bool delete_file) {
    if (unit < 0 || unit > last_file_unit || !table[unit]) return true;
    std::unique_ptr<UnitEntry> entry = std::move(table[unit]);
    bool ok = !entry->failed;
    if (entry->owns_file) {
        const bool remove = delete_file && may_remove(*entry);
        if (std::fclose(entry->file) != 0) ok = false;
        if (remove) std::remove(entry->name.c_str());
    } else if (entry->access == Access::write && std::fflush(entry->file) != 0) {
        ok = false;
    }
    return ok;
}

bool close_all_units() {
    bool ok = true;
    for (int unit = 0; unit <= last_file_unit; ++unit) {
        if (is_console(unit)) continue;
        if (!close_unit(unit)) ok = false;
    }
    if (!flush_unit(console_output_unit)) ok = false;
    return ok;
}

bool rewind_unit(int unit) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || is_console(unit)) return false;
    if (entry->access == Access::write && std::fflush(entry->file) != 0) entry->failed = true;
    if (std::fseek(entry->file, 0, SEEK_SET) != 0) return false;
    std::clearerr(entry->file);
    entry->records.reset();
    entry->lookahead.clear();
    entry->lookahead_used = 0;
    return true;
}

bool truncate_unit(int unit, std::uint64_t length) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || entry->access != Access::write || is_console(unit)) return false;
    if (std::fflush(entry->file) != 0) return false;
    std::error_code error;
    std::filesystem::resize_file(entry->name, length, error);
    if (error || length > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
    return std::fseek(entry->file, static_cast<long>(length), SEEK_SET) == 0;
}

bool position_unit(int unit, std::uint64_t offset) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || is_console(unit) || entry->access != Access::write || entry->failed) return false;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
    // The write of what is pending comes first; when it fails, so does
    // every later write.
    if (std::fseek(entry->file, static_cast<long>(offset), SEEK_SET) != 0) entry->failed = true;
    return !entry->failed;
}

bool flush_unit(int unit) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || entry->access != Access::write) return false;
    if (!entry->failed && std::fflush(entry->file) != 0) entry->failed = true;
    return !entry->failed;
}

ReadOutcome read_record(int unit, std::string_view& record) { return read_record(unit, record, whole_record); }

ReadOutcome read_record(int unit, std::string_view& record, std::size_t keep) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || entry->access != Access::read) return ReadOutcome::error;
    if (unit == console_input_unit) return read_console_record(*entry, record);
    return entry->records.next(entry->file, record, keep);
}

ReadOutcome read_records(int unit, RecordBlock& block, std::size_t keep) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || entry->access != Access::read || is_console(unit) || !entry->file) return ReadOutcome::error;
    return entry->records.next_records(entry->file, block, keep);
}

bool read_part(int unit, RecordReader& reader, std::uint64_t begin, std::uint64_t end) {
    if (!regular_file_size(unit)) return false;
    reader.reset();
    reader.part_file_ = ::fileno(entry_of(unit)->file);
    reader.fetched_ = begin;
    reader.part_end_ = std::max(begin, end);
    return true;
}

std::optional<std::uint64_t> regular_file_size(int unit) {
    const UnitEntry* entry = entry_of(unit);
    if (!entry || !entry->file || is_console(unit)) return std::nullopt;
    struct stat status {};
    if (::fstat(::fileno(entry->file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t record_position(int unit) {
    const UnitEntry* entry = entry_of(unit);
    return entry ? entry->records.position() : 0;
}

ReadOutcome read_field(int unit, std::string& text) {
    std::string_view record;
    const ReadOutcome outcome = read_record(unit, record, text.size());
    if (outcome == ReadOutcome::done) {
        // In place: the field keeps its length and its storage.
        const std::size_t length = text.size();
        const std::size_t taken = std::min(record.size(), length);
        text.replace(0, taken, record.data(), taken);
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(taken), text.end(), ' ');
    }
    return outcome;
}

bool write_record(int unit, std::string_view text) {
    UnitEntry* entry = entry_of(unit);
    return write_raw(entry, text.data(), text.size()) && write_raw(entry, "\n", 1);
}

bool write_text(int unit, std::string_view text) { return write_raw(entry_of(unit), text.data(), text.size()); }

ReadOutcome read_bytes(int unit, void* data, std::size_t size) {
    UnitEntry* entry = entry_of(unit);
    if (!entry || entry->access != Access::read || !entry->file) return ReadOutcome::error;
    std::size_t got = 0;
    if (entry->lookahead_used < entry->lookahead.size()) {
        got = std::min(size, entry->lookahead.size() - entry->lookahead_used);
        std::memcpy(data, entry->lookahead.data() + entry->lookahead_used, got);
        entry->lookahead_used += got;
    }
    if (got < size) got += std::fread(static_cast<char*>(data) + got, 1, size - got, entry->file);
    if (got == size) return ReadOutcome::done;
    return std::ferror(entry->file) ? ReadOutcome::error : ReadOutcome::end;
}

bool write_bytes(int unit, const void* data, std::size_t size) { return write_raw(entry_of(unit), data, size); }

ReadOutcome read_int32(int unit, std::int32_t& value) {
    const ReadOutcome outcome = read_bytes(unit, &value, sizeof value);
    if (outcome == ReadOutcome::done) value = to_little_endian(value);
    return outcome;
}

bool write_int32(int unit, std::int32_t value) {
    value = to_little_endian(value);
    return write_bytes(unit, &value, sizeof value);
}

ReadOutcome read_float64s(int unit, double* values, std::size_t count) {
    const ReadOutcome outcome = read_bytes(unit, values, count * sizeof(double));
    if constexpr (std::endian::native != std::endian::little) {
        if (outcome == ReadOutcome::done)
            for (std::size_t k = 0; k < count; ++k) values[k] = to_little_endian(values[k]);
    }
    return outcome;
}

bool write_float64s(int unit, const double* values, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        return write_bytes(unit, values, count * sizeof(double));
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            const double value = to_little_endian(values[k]);
            if (!write_bytes(unit, &value, sizeof value)) return false;
        }
        return true;
    }
}

}  // namespace util
