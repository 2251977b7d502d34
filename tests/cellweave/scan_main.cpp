// cellweave with the vertex merge done by the plain scan.
#include "cellweave.h"
#include "runend.h"

namespace {

void program_body() { cellweave::run_cellweave(cellweave::MergeMethod::scan); }

}  // namespace

int main() { return util::run_program(program_body); }
