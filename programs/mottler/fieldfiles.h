// The CSV and binary field files, and the closing sequence of a run.
#pragma once

#include "fieldcalc.h"
#include "setup.h"
#include "workers.h"

namespace mottler {

// The CSV file's header line, when a CSV file is named.
void write_csv_header(const MottlerSetup& setup);

// After the last block: the IID file closed and confirmed, then the CSV
// file's data lines (built on the pool's threads, written in order) and the
// binary file, each closed and confirmed. A file that cannot be written ends
// the run (status 2) and is never confirmed.
void closing_sequence(MottlerSetup& setup, const WorkArrays& work, WorkerPool& pool);

}  // namespace mottler
