// L'Ecuyer's combined multiplicative congruential generator in Schrage's
// form, which keeps every product within signed 32 bits, and the cosine
// branch of the Box-Muller transform.
#include "random.h"

#include <cmath>

namespace mottler {

namespace {

RandomState state{1, 1};

// pi in single precision, widened; the deviates depend on this exact value.
constexpr double single_pi = static_cast<double>(3.14159265358979323846f);

}  // namespace

void seed_random(std::int32_t p1, std::int32_t p2) {
    state.s1 = p1 >= 2147483563 ? p1 - 2147483562 : p1;
    state.s2 = p2 >= 2147483399 ? p2 - 2147483398 : p2;
}

double uniform_random() {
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

double random_normal() {
    const double u1 = uniform_random();
    const double u2 = uniform_random();
    const double l = std::log(u1);
    const double r = std::sqrt(-(l + l));
    const double a = u2 * (single_pi + single_pi);
    return r * std::cos(a);
}

RandomState random_state() { return state; }

}  // namespace mottler
