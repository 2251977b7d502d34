// The seeded generator of uniform numbers and the standard normal deviates
// built from them. The algorithm is fixed, so one seed always gives the same
// deviates, and so the same fields, on every platform whose logarithm and
// cosine agree.
#pragma once

#include <cstdint>

namespace mottler {

// Sets the generator state from two seed words (the program passes the seed
// as both words, 1 <= seed <= 2147483647).
void seed_random(std::int32_t p1, std::int32_t p2);

// Advances the generator one step and returns the next uniform number u,
// 0 < u < 1.
double uniform_random();

// One standard normal deviate from the next two uniform numbers.
double random_normal();

// The two state words, for tests.
struct RandomState {
    std::int32_t s1, s2;
};
RandomState random_state();

}  // namespace mottler
