// The set-up dialogue: fourteen questions, the point files read as they are
// named, the IID file's header, the output files opened, the log transform
// and the cut-off value.
#pragma once

#include "setup.h"

namespace mottler {

// The banner, with an empty line before and after it.
void write_banner();

// Runs the dialogue from its first question; returns when it is complete,
// with `setup` ready for the generation. The escape answer at the first
// question ends the run (status 0); every fatal message ends it (status 1).
void run_dialogue(MottlerSetup& setup);

}  // namespace mottler
