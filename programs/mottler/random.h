// The seeded generator of uniform numbers and the standard normal deviates
// built from them. The algorithm is fixed, so one seed always gives the same
// deviates, and so the same fields, on every platform whose logarithm and
// cosine agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mottler {

// The generator's two state words: 1 <= s1 <= 2147483562, 1 <= s2 <= 2147483398.
struct RandomState {
    std::int32_t s1, s2;
};

// The run's generator.

// Sets the generator state from two seed words (the program passes the seed
// as both words, 1 <= seed <= 2147483647).
void seed_random(std::int32_t p1, std::int32_t p2);

// Advances the generator one step and returns the next uniform number u,
// 0 < u < 1.
double uniform_random();

// One standard normal deviate from the next two uniform numbers.
double random_normal();

RandomState random_state();
void set_random_state(RandomState state);

// The same steps on a state of one's own, so that parts of the one stream
// can be drawn at once.
double uniform_random(RandomState& state);
double random_normal(RandomState& state);

// The state `steps` steps after `state`, without taking them: each word is
// multiplied by its multiplier's power modulo its modulus, which is what
// the steps do.
RandomState advance(RandomState state, std::uint64_t steps);

// Lanes of the one stream: lanes[k] becomes the state `first + k * gap`
// steps after `state`.
void advance_lanes(RandomState state, std::uint64_t first, std::uint64_t gap, std::span<RandomState> lanes);

// Draws `rows` deviates from every lane: out[r * out_stride + k] becomes the
// r-th deviate that calls of random_normal on a copy of lanes[k] would give,
// bit for bit; the work is only ordered so that it runs faster.
void random_normals(std::span<const RandomState> lanes, std::size_t rows, double* out, std::size_t out_stride);

}  // namespace mottler
