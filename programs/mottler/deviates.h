// The deviates of one block of realisations: from the seeded generator, or
// read from the IID file that the dialogue opened.
#pragma once

#include <cstddef>
#include <vector>

#include "fieldcalc.h"
#include "setup.h"
#include "workers.h"

namespace mottler {

// Fills columns 0 .. nb - 1 of `iid`, whose row i (of `stride` values, for
// source point i) holds the block's deviates of that point, and sets the
// rest of each row to 0. Realisations are
// taken in order across the run: the generator's stream, or the IID file's
// next nb realisations. A failing read of the IID file ends the run with its
// message. The generator's deviates are drawn on the pool's threads, each
// from its own part of the one stream.
void fill_block(const MottlerSetup& setup, Values& iid, std::size_t stride, int nb, WorkerPool& pool);

}  // namespace mottler
