#include "deviates.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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
        // uniform numbers 2n and 2n + 1 after the block's first state. Each
        // part takes a run of source points for every realisation, so that
        // each row of `iid`, and each of its pages, is written by one thread.
        const auto last = static_cast<std::size_t>(nb);
        const std::size_t count = sources * last;
        const RandomState first = random_state();
        // Parts are taken as the threads come free: a thread that is held
        // up by other work on the machine holds up no others.
        const std::size_t parts = count < 1024 ? 1 : std::min<std::size_t>(4 * pool.size(), sources);
        auto draw = [&](std::size_t part) {
            const std::size_t begin = sources * part / parts, end = sources * (part + 1) / parts;
            for (std::size_t k = 0; k < last; ++k) {
                RandomState state = advance(first, 2 * static_cast<std::uint64_t>(k * sources + begin));
                for (std::size_t i = begin; i < end; ++i) iid[i * stride + k] = random_normal(state);
            }
            for (std::size_t i = begin; i < end; ++i) clear_rest(iid, i, stride, last);
        };
        if (parts == 1) {
            draw(0);
        } else {
            std::atomic<std::size_t> next{0};
            pool.run([&](unsigned) {
                for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) draw(part);
            });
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
