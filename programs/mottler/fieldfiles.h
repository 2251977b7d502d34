// The CSV and binary field files, and the closing sequence of a run.
#pragma once

#include "fieldcalc.h"
#include "setup.h"
#include "workers.h"

namespace mottler {

// The CSV file's header line, when a CSV file is named.
void write_csv_header(const MottlerSetup& setup);

// After the last block: the IID file closed and confirmed, then the CSV
// file's data lines (built on the pool's threads, written in order by the
// calling thread) and the binary file (written meanwhile on a thread of its
// own), each closed and confirmed in turn.
// A file that cannot be written ends the run (status 2) and is never
// confirmed; when it is the CSV file, the binary file is left empty.
void closing_sequence(MottlerSetup& setup, const WorkArrays& work, WorkerPool& pool);

}  // namespace mottler
