// L'Ecuyer's combined multiplicative congruential generator in Schrage's
// form, which keeps every product within signed 32 bits, and the cosine
// branch of the Box-Muller transform.
#include "random.h"

#include <algorithm>
#include <cmath>

namespace mottler {

namespace {

RandomState run_state{1, 1};

// pi in single precision, widened; the deviates depend on this exact value.
constexpr double single_pi = static_cast<double>(3.14159265358979323846f);
constexpr double two_pi = single_pi + single_pi;

constexpr std::int64_t m1 = 2147483563, a1 = 40014;
constexpr std::int64_t m2 = 2147483399, a2 = 40692;

// multiplier^steps modulo modulus.
std::int64_t power(std::int64_t multiplier, std::int64_t modulus, std::uint64_t steps) {
    std::int64_t factor = 1;
    for (std::int64_t base = multiplier; steps != 0; steps >>= 1, base = base * base % modulus)
        if (steps & 1) factor = factor * base % modulus;
    return factor;
}

inline double step(RandomState& state) {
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

inline double normal(double u1, double u2) {
    const double l = std::log(u1);
    const double r = std::sqrt(-(l + l));
    const double a = u2 * two_pi;
    return r * std::cos(a);
}

// Deviates are worked out in batches of this many, whose arrays stay in the
// first-level cache.
constexpr std::size_t batch = 512;

// The cosines of a batch are taken sector by sector of the circle: the
// library's cosine takes a different path in each part of the circle, and
// calls that keep to one path run much faster than calls whose path cannot
// be foreseen.
constexpr int sectors = 16;

// random_normals for at most `batch` deviates, lanes.size() * rows of them.
void normals_batch(std::span<RandomState> lanes, std::size_t rows, double* out, std::size_t out_stride) {
    const std::size_t width = lanes.size();
    const std::size_t n = width * rows;
    double logs[batch], angles[batch], cosines[batch];
    std::uint16_t taken[batch];
    std::uint8_t sector[batch];
    std::size_t next[sectors + 1] = {};
    for (std::size_t r = 0, j = 0; r < rows; ++r) {
        for (std::size_t k = 0; k < width; ++k, ++j) {
            logs[j] = step(lanes[k]);
            const double u2 = step(lanes[k]);
            angles[j] = u2 * two_pi;
            sector[j] = static_cast<std::uint8_t>(u2 * sectors);  // u2 < 1
            ++next[sector[j] + 1];
        }
    }
    for (std::size_t j = 0; j < n; ++j) logs[j] = std::log(logs[j]);
    for (int s = 0; s < sectors; ++s) next[s + 1] += next[s];
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t p = next[sector[j]]++;
        taken[p] = static_cast<std::uint16_t>(j);
        cosines[p] = angles[j];
    }
    for (std::size_t p = 0; p < n; ++p) cosines[p] = std::cos(cosines[p]);
    for (std::size_t p = 0; p < n; ++p) angles[taken[p]] = cosines[p];
    for (std::size_t r = 0, j = 0; r < rows; ++r) {
        double* row = out + r * out_stride;
        for (std::size_t k = 0; k < width; ++k, ++j) row[k] = std::sqrt(-(logs[j] + logs[j])) * angles[j];
    }
}

}  // namespace

void seed_random(std::int32_t p1, std::int32_t p2) {
    run_state.s1 = p1 >= 2147483563 ? p1 - 2147483562 : p1;
    run_state.s2 = p2 >= 2147483399 ? p2 - 2147483398 : p2;
}

double uniform_random(RandomState& state) { return step(state); }

double random_normal(RandomState& state) {
    const double u1 = step(state);
    const double u2 = step(state);
    return normal(u1, u2);
}

double uniform_random() { return step(run_state); }

double random_normal() { return random_normal(run_state); }

RandomState random_state() { return run_state; }

void set_random_state(RandomState state) { run_state = state; }

RandomState advance(RandomState state, std::uint64_t steps) {
    return {static_cast<std::int32_t>(state.s1 * power(a1, m1, steps) % m1),
            static_cast<std::int32_t>(state.s2 * power(a2, m2, steps) % m2)};
}

void advance_lanes(RandomState state, std::uint64_t first, std::uint64_t gap, std::span<RandomState> lanes) {
    const std::int64_t g1 = power(a1, m1, gap), g2 = power(a2, m2, gap);
    std::int64_t w1 = state.s1 * power(a1, m1, first) % m1, w2 = state.s2 * power(a2, m2, first) % m2;
    for (RandomState& lane : lanes) {
        lane = {static_cast<std::int32_t>(w1), static_cast<std::int32_t>(w2)};
        w1 = w1 * g1 % m1;
        w2 = w2 * g2 % m2;
    }
}

void random_normals(std::span<RandomState> lanes, std::size_t rows, double* out, std::size_t out_stride) {
    for (std::size_t k0 = 0; k0 < lanes.size(); k0 += batch) {
        const std::span<RandomState> group = lanes.subspan(k0, std::min(batch, lanes.size() - k0));
        const std::size_t per = batch / group.size();
        for (std::size_t r0 = 0; r0 < rows; r0 += per)
            normals_batch(group, std::min(per, rows - r0), out + r0 * out_stride + k0, out_stride);
    }
}

}  // namespace mottler
