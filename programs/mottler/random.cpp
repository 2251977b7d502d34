// L'Ecuyer's combined multiplicative congruential generator in Schrage's
// form, which keeps every product within signed 32 bits, and the cosine
// branch of the Box-Muller transform.
#include "random.h"

#include <cmath>

namespace mottler {

namespace {

RandomState run_state{1, 1};

// pi in single precision, widened; the deviates depend on this exact value.
constexpr double single_pi = static_cast<double>(3.14159265358979323846f);

constexpr std::int64_t m1 = 2147483563, a1 = 40014;
constexpr std::int64_t m2 = 2147483399, a2 = 40692;

std::int32_t power_times(std::int64_t word, std::int64_t multiplier, std::int64_t modulus, std::uint64_t steps) {
    std::int64_t factor = 1;
    for (std::int64_t base = multiplier; steps != 0; steps >>= 1, base = base * base % modulus)
        if (steps & 1) factor = factor * base % modulus;
    return static_cast<std::int32_t>(word * factor % modulus);
}

}  // namespace

void seed_random(std::int32_t p1, std::int32_t p2) {
    run_state.s1 = p1 >= 2147483563 ? p1 - 2147483562 : p1;
    run_state.s2 = p2 >= 2147483399 ? p2 - 2147483398 : p2;
}

double uniform_random(RandomState& state) {
    std::int32_t k = state.s1 / 53668;
    state.s1 = 40014 * (state.s1 - 53668 * k) - 12211 * k;
    if (state.s1 < 0) state.s1 += 2147483563;
    k = state.s2 / 52774;
    state.s2 = 40692 * (state.s2 - 52774 * k) - 3791 * k;
    if (state.s2 < 0) state.s2 += 2147483399;
    std::int32_t z = state.s1 - state.s2;
    if (z < 1) z += 2147483562;
    return static_cast<double>(z) * 4.65661305739176E-10;
}

double random_normal(RandomState& state) {
    const double u1 = uniform_random(state);
    const double u2 = uniform_random(state);
    const double l = std::log(u1);
    const double r = std::sqrt(-(l + l));
    const double a = u2 * (single_pi + single_pi);
    return r * std::cos(a);
}

double uniform_random() { return uniform_random(run_state); }

double random_normal() { return random_normal(run_state); }

RandomState random_state() { return run_state; }

void set_random_state(RandomState state) { run_state = state; }

RandomState advance(RandomState state, std::uint64_t steps) {
    return {power_times(state.s1, a1, m1, steps), power_times(state.s2, a2, m2, steps)};
}

}  // namespace mottler
