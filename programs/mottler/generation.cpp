// Everything after the set-up dialogue: the generator seeded, the work
// arrays, the CSV header, the block loop and the closing sequence.
#include "generation.h"

#include "fieldcalc.h"
#include "fieldfiles.h"
#include "generation_options.h"
#include "random.h"
#include "workers.h"

namespace mottler {

void run_generation(MottlerSetup& setup, const GenerationOptions& options) {
    if (setup.iid_unit == 0) seed_random(setup.seed, setup.seed);
    WorkArrays work;
    allocate_work_arrays(setup, work);
    write_csv_header(setup);
    WorkerPool pool(options.threads == 0 ? all_cores() : options.threads);
    run_block_loop(setup, work, pool, options.use_index);
    closing_sequence(setup, work, pool);
}

void run_generation(MottlerSetup& setup) { run_generation(setup, GenerationOptions{}); }

}  // namespace mottler
