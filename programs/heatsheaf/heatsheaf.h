// heatsheaf's whole run, in a library of its own so that the fuzz target
// drives the same code as the program.
#pragma once

namespace heatsheaf {

// The dialogue, the reading of the series and the CSV file; every end of the
// run is thrown as a run end (util::run_program catches it).
void program_body();

}  // namespace heatsheaf
