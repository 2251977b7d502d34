#include "deviates.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>

#include "freeread.h"
#include "random.h"
#include "units.h"
#include "writmess.h"

namespace mottler {

namespace {

// One realisation of S values from the IID file.
void read_realisation(const MottlerSetup& setup, std::vector<double>& values) {
    util::ReadOutcome outcome;
    if (setup.iid_form == IidForm::binary) {
        outcome = util::read_float64s(setup.iid_unit, values.data(), values.size());
        // A deviate that is not a finite number is as unreadable as one of the
        // text form that the free-format reader refuses.
        const auto finite = [](double value) { return std::isfinite(value); };
        if (outcome == util::ReadOutcome::done && !std::all_of(values.begin(), values.end(), finite))
            outcome = util::ReadOutcome::error;
    } else {
        outcome = util::free_read(setup.iid_unit, {std::span<double>(values)});
    }
    if (outcome == util::ReadOutcome::end)
        util::fatal_end(" Premature end encountered to file " + setup.iid_name + ".");
    if (outcome == util::ReadOutcome::error)
        util::fatal_end(" Error encountered in reading file " + setup.iid_name + ".");
}

// Columns from `from` on of row i: the sums run over whole groups of
// realisations, and the ones beyond the block's must add nothing harmful.
void clear_rest(Values& iid, std::size_t i, std::size_t stride, std::size_t from) {
    for (std::size_t k = from; k < stride; ++k) iid[i * stride + k] = 0.0;
}

// Realisations drawn side by side in one part, at most.
constexpr std::size_t max_lanes = 256;
// Deviates in a part, about: small enough to share the work out evenly.
constexpr std::size_t part_size = 2048;
// Below this many deviates one thread draws them all: waking the pool would
// cost more than it saves.
constexpr std::size_t parallel_from = 12288;

}  // namespace

void fill_block(const MottlerSetup& setup, Values& iid, std::size_t stride, int nb, WorkerPool& pool) {
    const std::size_t sources = setup.source.size();
    if (setup.iid_unit == 0) {
        // Deviate n of the block (realisation n / S, source n % S) takes the
        // uniform numbers 2n and 2n + 1 after the block's first state. A part
        // of the work is a run of rows and a run of realisations, drawn row
        // by row, one lane of the stream per realisation: so each thread
        // writes rows of its own from their start, and takes the pages of
        // `iid` one after the other, not in bursts.
        const auto last = static_cast<std::size_t>(nb);
        const std::size_t count = sources * last;
        const RandomState first = random_state();
        const std::size_t width = std::clamp<std::size_t>(last, 1, max_lanes);
        const std::size_t groups = (last + width - 1) / width;
        const std::size_t rows = std::max<std::size_t>(1, part_size / width);
        const std::size_t runs = (sources + rows - 1) / rows;
        const std::size_t parts = count < parallel_from || pool.size() == 1 ? 1 : groups * runs;
        // The runs in the order in which they are taken: the first of every
        // page table's span of `iid` (2 MiB), then the second of each, and so
        // on, so that the threads' first touches of pages are spread over as
        // many page tables as there are, not queued at one table's lock.
        std::vector<std::size_t> order(runs), rank(runs, 0);
        const auto table = [&](std::size_t run) {
            return reinterpret_cast<std::uintptr_t>(iid.data() + run * rows * stride) >> 21;
        };
        for (std::size_t run = 1; run < runs; ++run) rank[run] = table(run) == table(run - 1) ? rank[run - 1] + 1 : 0;
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
        auto draw = [&](std::size_t part) {
            const std::size_t group = part % groups, run = order[part / groups];
            const std::size_t k0 = group * width, k1 = std::min(last, k0 + width);
            const std::size_t i0 = run * rows, i1 = std::min(sources, i0 + rows);
            RandomState lanes[max_lanes];
            const std::span<RandomState> lane_span(lanes, k1 - k0);
            advance_lanes(first, 2 * static_cast<std::uint64_t>(k0 * sources + i0), 2 * static_cast<std::uint64_t>(sources),
                          lane_span);
            random_normals(lane_span, i1 - i0, iid.data() + i0 * stride + k0, stride);
            if (k1 == last)
                for (std::size_t i = i0; i < i1; ++i) clear_rest(iid, i, stride, last);
        };
        if (parts == 1) {
            for (std::size_t part = 0; part < groups * runs; ++part) draw(part);
        } else {
            // Parts are taken as the threads come free: a thread that is held
            // up by other work on the machine holds up no others.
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
