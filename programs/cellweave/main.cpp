/*
 * Runs cellweave with the indexed merge under util::run_program, whose result becomes the exit
 * status.
 */
#include "cellweave.h"
#include "runend.h"

namespace {

void program_body() { cellweave::run_cellweave(cellweave::MergeMethod::indexed); }

}  // namespace

int main() { return util::run_program(program_body); }
