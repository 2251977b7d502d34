// mottler: stochastic 2D fields as spatially varying moving averages of
// standard normal deviates at source points, generated at target points.
#include "dialogue.h"
#include "generation.h"
#include "runend.h"
#include "setup.h"

namespace {

void program_body() {
    mottler::write_banner();
    mottler::MottlerSetup setup;
    mottler::run_dialogue(setup);
    mottler::run_generation(setup);
}

}  // namespace

int main() { return util::run_program(program_body); }
