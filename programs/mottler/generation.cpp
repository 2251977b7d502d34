// Everything after the set-up dialogue: the generator seeded, the work
// arrays, the CSV header, the block loop (which writes the CSV file's lines
// as they are made) and the closing sequence.
#include "generation.h"

#include <optional>

#include "fieldcalc.h"
#include "fieldfiles.h"
#include "generation_options.h"
#include "random.h"
#include "workers.h"

namespace mottler {

namespace {

// The work arrays outlive the generation: the system takes their pages back
// when the program ends in a fraction of the time that giving them back at
// the end of the run takes (some milliseconds for large fields). A later
// generation in the same process replaces them.
WorkArrays& work_arrays() {
    static WorkArrays& work = *new WorkArrays;
    return work;
}

}  // namespace

void run_generation(MottlerSetup& setup, const GenerationOptions& options) {
    if (setup.iid_unit == 0) seed_random(setup.seed, setup.seed);
    WorkArrays& work = work_arrays();
    allocate_work_arrays(setup, work);
    FieldWriter field(setup, work);
    std::optional<WorkerPool> chosen_pool;
    WorkerPool& pool = options.threads == 0 ? program_pool() : chosen_pool.emplace(options.threads);
    std::optional<CsvLines> csv;
    if (setup.csv_unit != 0) csv.emplace(setup, work, pool.size());
    run_block_loop(setup, work, pool, options.use_index, csv ? &*csv : nullptr, &field);
    closing_sequence(setup, work, csv ? &*csv : nullptr, field);
}

void run_generation(MottlerSetup& setup) { run_generation(setup, GenerationOptions{}); }

}  // namespace mottler
