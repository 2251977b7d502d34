// Placeholder until the field generation is built: the dialogue runs to its
// end, then the run stops without leaving an empty field file behind.
#include "generation.h"

#include "runend.h"
#include "units.h"

namespace mottler {

void run_generation(MottlerSetup& setup) {
    util::close_unit(setup.iid_unit);
    if (setup.csv_unit != 0) util::close_unit(setup.csv_unit, true);
    if (setup.binary_unit != 0) util::close_unit(setup.binary_unit, true);
    setup.iid_unit = setup.csv_unit = setup.binary_unit = 0;
    util::end_run_condition("mottler: the field generation is not built yet; no field file was written.");
}

}  // namespace mottler
