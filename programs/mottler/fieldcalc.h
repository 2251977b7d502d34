// The computing heart of the generation: every realisation of the field at
// every target point, as a moving average of the source points' deviates,
// conditioned, taken back from the log domain and bounded by the limits.
#pragma once

#include <cstddef>
#include <vector>

#include "setup.h"
#include "workers.h"

namespace mottler {

// The work arrays of the generation.
struct WorkArrays {
    // Row length of `iid`: the block size rounded up, so that the loop over
    // the realisations of a block runs over whole groups of values.
    std::size_t stride = 0;
    // Row i: the deviates of source point i, one per realisation of the block.
    std::vector<double> iid;
    // The field, realisation after realisation: field[r * T + j] for target j.
    std::vector<double> field;
};

// Allocates the work arrays for the set-up; a failure ends the run with the
// fatal message for memory.
void allocate_work_arrays(const MottlerSetup& setup, WorkArrays& work);

// The block loop: for each block its console line, its deviates, then every
// target point, computed on the pool's threads, with the progress counts on
// the console exactly as one thread would write them. A target with no
// source point within reach ends the run with its fatal message.
// `use_index` false visits every source point for every target (the plain
// computation, which gives the same values).
void run_block_loop(const MottlerSetup& setup, WorkArrays& work, WorkerPool& pool, bool use_index = true);

}  // namespace mottler
