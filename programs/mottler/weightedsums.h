// The innermost sums of the generation: for each realisation of a block, the
// weighted sum of the source points' deviates over the points within reach.
#pragma once

#include <cstddef>

namespace mottler {

// A source point within reach and its weight.
struct Weight {
    std::size_t i;
    double w;
};

// Realisations are summed in groups of this many, a whole group at a time.
inline constexpr std::size_t group = 8;

// sums[k] = sum over the weights, in their order, of iid[i * stride + k] * w,
// for the realisations k of the first `groups` groups. Each sum takes its
// terms one at a time in the weights' order, every product and sum rounded
// on its own, so the results do not depend on how the sums are laid out in
// the machine's registers.
void weighted_sums(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                   std::size_t groups);

}  // namespace mottler
