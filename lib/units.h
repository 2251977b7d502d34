// The unit table: unit numbers mapped to open files. Console input is unit 5,
// console output unit 6, files are opened on units 10 to 100. Each entry
// knows its file's name, its form and its direction.
//
// Threads. Each open file has one owner, the thread that uses its unit; the
// main thread owns every unit that it does not hand to a worker. A worker
// thread may call:
// - for a unit that it alone uses until it hands it back (no other thread
//   reads, writes, positions or closes the unit meanwhile): open_unit and
//   close_unit of that unit, its reads and writes, unit_is_unformatted,
//   position_unit, rewind_unit, truncate_unit and flush_unit (heatsheaf's
//   readers, each on a unit of its own; mottler's binary field writer);
// - for a unit open for reading whose records the main thread leaves to the
//   workers: read_part and regular_file_size from several threads at once,
//   read_records from one thread at a time (mottler's point reader);
// - take_record, and a RecordReader or RecordBlock of its own, at any time.
// Meanwhile the main thread may use its own units, the console included,
// but none of nextunit, file_is_open, close_files and close_all_units, which
// look at every unit. The record of files read and of the series to read is
// locked, so units may be opened on several threads at once. No other call
// is made from a worker thread.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace util {

inline constexpr int console_input_unit = 5;
inline constexpr int console_output_unit = 6;
inline constexpr int first_file_unit = 10;
inline constexpr int last_file_unit = 100;
// The fixed units of the programs that read a series of files (heatsheaf,
// rowsheaf, probesort): input files on 10, the output file on 20.
inline constexpr int fixed_input_unit = 10;
inline constexpr int fixed_output_unit = 20;

enum class Form { formatted, unformatted };
enum class Access { read, write };

// Outcome of every read: done, end of the file, or an error.
enum class ReadOutcome { done, end, error };

// How much of a record a reader uses: all of it, unless it says otherwise.
inline constexpr std::size_t whole_record = static_cast<std::size_t>(-1);

// A run of whole records of a text file read at once, line ends kept, for a
// reader that shares the records of one file out among threads.
class RecordBlock {
public:
    explicit RecordBlock(std::size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}
    std::string_view records() const { return {data_.get(), size_}; }
    // Sets every byte: the system then gives the block its memory at once.
    void clear() {
        std::memset(data_.get(), 0, capacity_);
        size_ = 0;
    }

private:
    friend class RecordReader;
    std::unique_ptr<char[]> data_;  // not set when made: only what is read into it is looked at
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// The first record of `records` (whole records, as a RecordBlock holds them),
// taken off their front: its line end (LF, and a CR just before it) is not
// part of it; a last record without LF is a record.
std::string_view take_record(std::string_view& records);

// The records of a text file as every reader of the suite takes them: each
// ended by a line feed, a carriage return before it dropped, a last record
// without a line feed still a record. A reader that uses only the first
// `keep` characters of a record gets those; the rest is passed over without
// being held, so that a record without a line end (an endless device) costs
// no more memory than what is used of it. The unit table reads its text files
// through one.
class RecordReader {
public:
    // The next record of `file` from where the reading stands; a record
    // stays valid until the next call.
    ReadOutcome next(std::FILE* file, std::string_view& record, std::size_t keep = whole_record);
    // The whole records from where the reading stands into `block`, as many
    // as fill it and at least one, to be taken with take_record. A record
    // that fits stays whole; one longer than the block is cut, keeping at
    // least its first `keep` characters (fewer than the block holds).
    ReadOutcome next_records(std::FILE* file, RecordBlock& block, std::size_t keep);
    // Forgets what was read ahead (after the file was repositioned).
    void reset();
    // Takes bytes already read from the file's start as the first bytes of
    // its records (before any record was read).
    void preload(std::string_view bytes);
    // The offset in the file of the next record (counted from the last reset).
    std::uint64_t position() const { return fetched_ - (end_ - begin_); }

private:
    friend bool read_part(int unit, RecordReader& reader, std::uint64_t begin, std::uint64_t end);
    // Up to `size` bytes of the file into `data`: from the stream, or from
    // the part read at its offsets. 0 at the end, or when the read failed
    // (failed_ then set).
    std::size_t fetch(std::FILE* file, char* data, std::size_t size);
    // Room for `size` bytes in the buffer, what it holds kept.
    void make_room(std::size_t size);

    std::unique_ptr<char[]> buffer_;  // not set when made: only what is read into it is looked at
    std::size_t buffer_size_ = 0;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // one past the last byte read
    bool at_eof_ = false;
    bool failed_ = false;  // a read failed: so does every later one
    std::uint64_t fetched_ = 0;  // bytes read from the file since the last reset
    // A part of a file read at its offsets (read_part): its descriptor, else -1.
    int part_file_ = -1;
    std::uint64_t part_end_ = 0;
};

// Makes `reader` read the bytes from `begin` to `end` of the regular file
// open for reading on the unit, at their place in the file: several threads
// may each read a part of one file so at once (the records then handed out by
// `reader`, with any FILE* argument, are those of the part). The unit's own
// reading does not move. False for a unit that is not a regular file.
bool read_part(int unit, RecordReader& reader, std::uint64_t begin, std::uint64_t end);

// The size of the regular file open on the unit; nullopt for any other file.
std::optional<std::uint64_t> regular_file_size(int unit);

// The offset in its file of the next record of a formatted unit.
std::uint64_t record_position(int unit);

// The form text that the open routines use for byte-stream files.
extern const std::string bin_unform;

// Opens the named file on the unit (10 to 100). For reading the file must
// exist, and the run keeps it in its record of files read; for writing it is
// created, or replaced (its old content is lost), but never when it is a file
// the run has read. Unformatted files are byte streams without record
// markers, little-endian. A file still open on the unit is closed first
// (check close_unit yourself where its writes matter). False when the file
// cannot be opened.
bool open_unit(int unit, std::string_view name, Access access, Form form);

bool unit_is_open(int unit);

// Whether the file that `name` leads to (any spelling, a symbolic or a hard
// link) is open on any unit.
bool file_is_open(std::string_view name);

// Whether the file that `name` leads to is one that the run reads or has
// read, or one of a series it will read (note_series_to_read); an output of
// that name would destroy an input.
bool file_is_input(std::string_view name);

// The run will read the files base.first to base.last (indexed_file_name)
// after it has opened its output: file_is_input counts them from now on,
// whether they exist yet or not.
void note_series_to_read(std::string_view base, std::int32_t first, std::int32_t last);

// Forgets the files read and the series noted: a new run in the same
// process (the unit tests).
void forget_inputs();

// Whether the file open for reading on the unit is unformatted: true when
// its first 4096 bytes hold a NUL byte or other bytes that text does not
// hold, false when they look like text; nullopt when it cannot be read. The
// bytes looked at stay for the unit's reads, so a pipe loses nothing.
std::optional<bool> unit_is_unformatted(int unit);

// The name, form and direction of the file open on the unit.
std::string_view unit_name(int unit);
Form unit_form(int unit);
Access unit_access(int unit);

// The lowest unit from 10 to 100 on which no file is open. When all are
// open: " *** No more unit numbers to open files ***" and the run ends (status 1).
int nextunit();

// Closes the file on the unit; with `delete_file`, removes it afterwards
// when it is a regular file that the run opened for writing, still under the
// name it was opened by (never a device, a pipe, a symbolic link or the file
// a link leads to: those are only closed).
// False when pending output could not be written or the file not closed.
// A unit with no open file is passed over (true).
bool close_unit(int unit, bool delete_file = false);

// Closes every file on units 10 to 100, keeping the files.
void close_files();

// Closes every unit, console included, flushing what is pending; false when
// something could not be written. Used by the end of a run.
bool close_all_units();

// Positions a file at its start again.
bool rewind_unit(int unit);

// Cuts the file open for writing on the unit back to its first `length`
// bytes, pending output included, and goes on writing from there; false when
// the file cannot be cut (a device, say).
bool truncate_unit(int unit, std::uint64_t length);

// Moves the place where the next write to the file open for writing on the
// unit (a regular file) goes to byte `offset`, after writing what is
// pending; the bytes before and after stay as they are. False when the file
// cannot be positioned or a write on it has failed.
bool position_unit(int unit, std::uint64_t offset);

// Writes what is pending on the unit; false once a write on it has failed.
bool flush_unit(int unit);

// --- Formatted (text) units. Unit 5 reads the console, unit 6 writes it.

// The next record of the file as a view without its line end (LF, and a CR
// just before it); the view is valid until the next read on the unit. The
// last line counts also without a line end.
ReadOutcome read_record(int unit, std::string_view& record);

// The same for a reader that uses only the first `keep` characters of the
// record: a longer record is handed out as those (console records whole).
ReadOutcome read_record(int unit, std::string_view& record, std::size_t keep);

// The next whole records of the file into `block` (RecordReader::next_records).
// Worker threads may call it, one call at a time (Threads, above).
ReadOutcome read_records(int unit, RecordBlock& block, std::size_t keep);

// The next record read in the form (A) into `text`, whose length is the
// field's length (cut, or padded with blanks); no more of the record is held.
ReadOutcome read_field(int unit, std::string& text);

// Writes the text and a line end; false once a write on the unit has failed.
bool write_record(int unit, std::string_view text);

// Writes the text without a line end (an open record).
bool write_text(int unit, std::string_view text);

// --- Unformatted (byte-stream) units.

// Reads exactly `size` bytes; end when the file ends before them.
ReadOutcome read_bytes(int unit, void* data, std::size_t size);

bool write_bytes(int unit, const void* data, std::size_t size);

// A value with its bytes in little-endian order, the order of every binary
// file of the suite (its own inverse).
template <typename T>
T to_little_endian(T value) {
    if constexpr (std::endian::native == std::endian::little) {
        return value;
    } else {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        std::reverse(bytes, bytes + sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
}

// Little-endian 32-bit integers and 64-bit reals on byte-stream units.
ReadOutcome read_int32(int unit, std::int32_t& value);
bool write_int32(int unit, std::int32_t value);
bool write_float64s(int unit, const double* values, std::size_t count);
ReadOutcome read_float64s(int unit, double* values, std::size_t count);

}  // namespace util
