// heatsheaf: for every file of a numbered series of binary result files of a
// one-layer model, the largest value of every cell over all the blocks of that
// file, written as one CSV line per file index.
#include "heatsheaf.h"
#include "runend.h"

int main() { return util::run_program(heatsheaf::program_body); }
