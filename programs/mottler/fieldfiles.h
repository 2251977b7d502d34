// The CSV and binary field files, and the closing sequence of a run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fieldcalc.h"
#include "setup.h"

namespace mottler {

// The CSV file's data lines, each made as soon as its target's values are
// all computed and written in target order, after the header line.
class CsvLines : public TargetLines {
public:
    // Writes the header line; `workers` is the number of threads that make
    // lines at once.
    CsvLines(const MottlerSetup& setup, const WorkArrays& work, unsigned workers);

    void append(std::size_t first, std::size_t last, unsigned worker, std::string& out) override;
    void write(std::string_view lines) override;
    void withdraw() override;

    // Writes what is still pending; false once a write has failed.
    bool finish();

private:
    struct alignas(64) Scratch {
        std::vector<double> values;
    };

    const MottlerSetup& setup_;
    const WorkArrays& work_;
    std::vector<Scratch> scratch_;
    std::string pending_;  // lines gathered for one large write
    std::uint64_t header_length_ = 0;
    bool written_ = true;
};

// The binary field file's values, written on a thread of its own while the
// block loop runs, as they become final: each realisation's run of values in
// its place in the file. The closing sequence then has only the counts left
// to write. Only for a regular file that is empty at the start; a device or
// a pipe is written in one go at the end. Until the counts are written they
// read as zero; a run that ends before that leaves the file empty, as it
// would be if nothing were written before the end.
// The file has one handle, the unit's: while the block loop runs, the
// writer's thread alone uses the unit, and the main thread takes it back in
// finish() (or as the writer goes).
class FieldWriter : public FinalValues {
public:
    FieldWriter(const MottlerSetup& setup, const WorkArrays& work);
    ~FieldWriter() override;
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;

    void reached(std::size_t r0, std::size_t nb, std::size_t targets) override;
    bool has_thread() const override { return writes_values(); }

    // Whether this writes the field's values (else the closing sequence does).
    bool writes_values() const { return unit_ != 0; }
    // Waits until every final value is written and places the unit at the
    // file's start, for the counts; false when a write failed.
    bool finish();
    // The closing sequence has written the file, or failed to: it is left
    // as it is.
    void keep() { kept_ = true; }

private:
    // How far a block's values are final, and how far they are written.
    struct Progress {
        std::size_t r0, nb, final, written;
    };
    void write_values();
    bool write_run(std::size_t r, std::size_t from, std::size_t to);

    const WorkArrays& work_;
    std::size_t targets_ = 0;
    std::size_t step_ = 1;  // targets gathered before they are written
    int unit_ = 0;          // the binary file's unit while this writes its values
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<Progress> blocks_;  // in the order of the blocks
    bool closing_ = false;  // no more values: write what is left, then end
    bool stop_ = false;     // the run ends early: no more writing
    bool written_ = true;   // every write so far succeeded
    bool kept_ = false;
};

// After the last block: the IID file closed and confirmed, then the CSV file
// (its lines already written by `csv`, null when no CSV file is named) and
// the binary file (its values already written by `field`, when it writes
// them), each closed and confirmed in turn.
// A file that cannot be written ends the run and is never confirmed: the
// CSV file with its fatal message (status 1), leaving the binary file empty;
// the binary file with a line on standard error (status 2).
void closing_sequence(MottlerSetup& setup, const WorkArrays& work, CsvLines* csv, FieldWriter& field);

}  // namespace mottler
