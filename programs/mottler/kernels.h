// The innermost loops of the generation, compiled for the widest registers
// the processor has: the tests and weights of the candidate source points of
// a target, and the weighted sums of their deviates. Every operation is the
// one a plain loop does, each rounded on its own, so the results do not
// depend on the registers used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mottler {

// The rotation and scaling of one target point, and what reaches it.
struct Shape {
    double cs, sn, ia, ib, ia2, ib2;
    double cutoff, power;
};

// A source point within reach and its weight.
struct Weight {
    std::size_t i;
    double w;
};

// Realisations are summed in groups of this many, a whole group at a time.
inline constexpr std::size_t group = 8;

// The source points to look at for a target: candidates[0 .. count), or
// when `candidates` is null the points 0 .. count - 1.
struct Candidates {
    const double* xs;
    const double* ys;
    const std::uint32_t* candidates;
    std::size_t count;
};

// For each candidate n at offset (dx, dy) from the target (xt, yt), whether
// the reach tests of the function pass (within[n]), and a value that its
// weight follows from:
//  - 's' spherical: h, the scaled distance, with the tests h <= 1 and a
//    weight factor of at least 0; out[n] = 1 - 1.5 h + h^3 / 2 as the weight
//    factor itself;
//  - 'x', 'g' exponential and gaussian: out[n] = (u/a)^2 + (v/b)^2 after the
//    cut-off tests;
//  - 'p' power: out[n] = h after the tests |u| <= a and |v| <= b.
void reach_values(char function, const Shape& s, double xt, double yt, const Candidates& c, double* out,
                  std::uint8_t* within);

// sums[k] = sum over the weights, in their order, of iid[i * stride + k] * w,
// for the realisations k of the first `groups` groups (at least one); returns
// the sum of the weights' squares, in their order.
double weighted_sums(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                     std::size_t groups);

// The instructions the loops are compiled for: the program takes the widest
// that the processor has. Tests choose, to show that no result depends on it.
enum class Instructions { plain, avx2, avx512 };

// Takes the loops compiled for `instructions` from now on; false, and
// nothing changed, when the processor does not have them.
bool use_instructions(Instructions instructions);

// The widest instructions that the processor has.
Instructions widest_instructions();

}  // namespace mottler
