#include "deviates.h"

#include <span>

#include "ends.h"
#include "freeread.h"
#include "random.h"
#include "units.h"

namespace mottler {

namespace {

// One realisation of S values from the IID file.
void read_realisation(const MottlerSetup& setup, std::vector<double>& values) {
    util::ReadOutcome outcome;
    if (setup.iid_form == IidForm::binary) {
        outcome = util::read_float64s(setup.iid_unit, values.data(), values.size());
    } else {
        outcome = util::free_read(setup.iid_unit, {std::span<double>(values)});
    }
    if (outcome == util::ReadOutcome::end)
        fatal_end(" Premature end encountered to file " + setup.iid_name + ".");
    if (outcome == util::ReadOutcome::error)
        fatal_end(" Error encountered in reading file " + setup.iid_name + ".");
}

}  // namespace

void fill_block(const MottlerSetup& setup, std::vector<double>& iid, std::size_t stride, int nb) {
    const std::size_t sources = setup.source.size();
    if (setup.iid_unit == 0) {
        for (int k = 0; k < nb; ++k)
            for (std::size_t i = 0; i < sources; ++i) iid[i * stride + static_cast<std::size_t>(k)] = random_normal();
        return;
    }
    std::vector<double> values(sources);
    for (int k = 0; k < nb; ++k) {
        read_realisation(setup, values);
        for (std::size_t i = 0; i < sources; ++i) iid[i * stride + static_cast<std::size_t>(k)] = values[i];
    }
}

}  // namespace mottler
