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

// Columns from `from` on of row i: the sums run over whole groups of
// realisations, and the ones beyond the block's must add nothing harmful.
void clear_rest(Values& iid, std::size_t i, std::size_t stride, std::size_t from) {
    for (std::size_t k = from; k < stride; ++k) iid[i * stride + k] = 0.0;
}

}  // namespace

void fill_block(const MottlerSetup& setup, Values& iid, std::size_t stride, int nb, WorkerPool& pool) {
    const std::size_t sources = setup.source.size();
    if (setup.iid_unit == 0) {
        // Deviate n of the block (realisation n / S, source n % S) takes the
        // uniform numbers 2n and 2n + 1 after the block's first state.
        const auto last = static_cast<std::size_t>(nb);
        const std::size_t count = sources * last;
        const RandomState first = random_state();
        const std::size_t parts = count < 1024 ? 1 : pool.size();
        auto draw = [&](unsigned part) {
            if (part >= parts) return;
            const std::size_t begin = count * part / parts, end = count * (part + 1) / parts;
            RandomState state = advance(first, 2 * static_cast<std::uint64_t>(begin));
            std::size_t k = begin / sources, i = begin % sources;
            for (std::size_t n = begin; n < end; ++n) {
                iid[i * stride + k] = random_normal(state);
                if (k + 1 == last) clear_rest(iid, i, stride, last);
                if (++i == sources) {
                    i = 0;
                    ++k;
                }
            }
        };
        if (parts == 1) {
            draw(0);
        } else {
            pool.run(draw);
        }
        set_random_state(advance(first, 2 * static_cast<std::uint64_t>(count)));
        return;
    }
    std::vector<double> values(sources);
    for (int k = 0; k < nb; ++k) {
        read_realisation(setup, values);
        for (std::size_t i = 0; i < sources; ++i) iid[i * stride + static_cast<std::size_t>(k)] = values[i];
    }
    for (std::size_t i = 0; i < sources; ++i) clear_rest(iid, i, stride, static_cast<std::size_t>(nb));
}

}  // namespace mottler
