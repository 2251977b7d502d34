// How the generation shares out its work. The program always uses every
// core and the index; tests choose, to show that the results do not depend
// on either.
#pragma once

#include "setup.h"

namespace mottler {

struct GenerationOptions {
    unsigned threads = 0;    // 0: every core of the machine
    bool use_index = true;   // false: every source point is visited for every target
};

// run_generation with the given sharing of the work.
void run_generation(MottlerSetup& setup, const GenerationOptions& options);

}  // namespace mottler
