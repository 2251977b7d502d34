// The CSV and binary field files, and the closing sequence of a run.
#pragma once

#include <atomic>
#include <cstdint>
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

// Room for the binary field file, made on a thread of its own while the
// field is computed: the file's bytes written as zeros through a stream of
// its own, so that the system has their pages when the closing sequence
// writes the field over them (several times quicker than writing to pages
// the system must first find). Only for a regular file of moderate size; a
// device or a pipe is written once. Until the field is written the file's
// counts read as zero, no field; a run that ends before it is written leaves
// the file empty, as it would be without the room.
class BinaryRoom {
public:
    BinaryRoom(const MottlerSetup& setup, std::size_t values);
    ~BinaryRoom();
    BinaryRoom(const BinaryRoom&) = delete;
    BinaryRoom& operator=(const BinaryRoom&) = delete;

    // Waits until the room is made: the field may then be written.
    void wait();
    // The field is written and the file closed: it stays as it is.
    void keep() { kept_ = true; }

private:
    std::string name_;
    std::thread maker_;
    std::atomic<bool> stop_{false};  // the run ends early: no more room is made
    bool made_ = false;
    bool kept_ = false;
};

// After the last block: the IID file closed and confirmed, then the CSV file
// (its lines already written by `csv`, null when no CSV file is named) and
// the binary file (in its room, when one is made), each closed and confirmed
// in turn.
// A file that cannot be written ends the run (status 2) and is never
// confirmed; when it is the CSV file, the binary file is left empty.
void closing_sequence(MottlerSetup& setup, const WorkArrays& work, CsvLines* csv, BinaryRoom& room);

}  // namespace mottler
