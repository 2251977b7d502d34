// The generation: everything after the set-up dialogue up to the common end.
#pragma once

#include "setup.h"

namespace mottler {

// Seeds the generator (without an IID file), allocates the work arrays,
// writes the CSV header, runs the block loop and the closing sequence. It
// returns after the closing sequence; every failure ends the run through
// its fatal end or a condition end.
void run_generation(MottlerSetup& setup);

}  // namespace mottler
