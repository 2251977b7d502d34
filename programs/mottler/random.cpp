// L'Ecuyer's combined multiplicative congruential generator in Schrage's
// form, which keeps every product within signed 32 bits, and the cosine
// branch of the Box-Muller transform.
#include "random.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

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

// --- Many lanes of the stream at once.
//
// The steps in double precision: a state times its multiplier is below
// 2^47, so exact; its quotient by the modulus, rounded to the nearest
// integer by adding and taking away 1.5 * 2^52, leaves an exact remainder
// within half a modulus of 0, made good when negative. So the states are
// exactly those of the integer steps, and so are the uniform numbers; and
// the loops have no branches and become vector instructions. This needs
// double arithmetic rounded to nearest, without excess precision and
// without reassociation.
static_assert(FLT_EVAL_METHOD == 0, "the steps in double precision need arithmetic without excess precision");
constexpr double round_shift = 6755399441055744.0;
constexpr double multiplier1 = a1, modulus1 = m1, multiplier2 = a2, modulus2 = m2;

inline double times_mod(double s, double multiplier, double modulus) {
    const double p = s * multiplier;
    const double q = (p * (1.0 / modulus) + round_shift) - round_shift;
    const double r = p - q * modulus;
    return r + (r < 0.0 ? modulus : 0.0);
}

inline double uniform_of(double s1, double s2) {
    const double z = s1 - s2;
    return (z + (z < 1.0 ? 2147483562.0 : 0.0)) * 4.65661305739176E-10;
}

// Lanes are stepped side by side in groups of this many.
constexpr std::size_t group = 8;
// Lanes in one set, at most.
constexpr std::size_t most_lanes = 256;
// Deviates worked out at once, at most: their arrays stay in the first-level
// cache.
constexpr std::size_t batch = 512;
// The cosines of a batch are taken sector by sector of the circle: the
// library's cosine takes a different path in each part of the circle, and
// calls that keep to one path run much faster than calls whose path cannot
// be foreseen.
constexpr int sectors = 16;

// Lanes, each with the place of its next deviate; the set is filled up to a
// whole number of groups with lanes whose deviates are not used.
struct LaneSet {
    std::size_t count = 0;
    double s1[most_lanes + group], s2[most_lanes + group];
    double* out[most_lanes];
};

// `steps` deviates from each lane of the set, lane l's t-th at
// set.out[l] + t * out_stride.
void draw(LaneSet& set, std::size_t steps, std::size_t out_stride) {
    const std::size_t lanes = set.count;
    const std::size_t padded = (lanes + group - 1) / group * group;
    for (std::size_t l = lanes; l < padded; ++l) set.s1[l] = set.s2[l] = 1.0;
    const std::size_t per = batch / padded;
    double logs[batch], angles[batch], cosines[batch];
    std::uint16_t taken[batch];
    std::uint8_t sector[batch];
    for (std::size_t t0 = 0; t0 < steps; t0 += per) {
        const std::size_t rows = std::min(per, steps - t0);
        for (std::size_t t = 0; t < rows; ++t) {
            double* const u1 = logs + t * padded;
            double* const a = angles + t * padded;
            for (std::size_t g = 0; g < padded; g += group) {
                for (std::size_t j = 0; j < group; ++j) {
                    const std::size_t l = g + j;
                    double s1 = times_mod(set.s1[l], multiplier1, modulus1);
                    double s2 = times_mod(set.s2[l], multiplier2, modulus2);
                    u1[l] = uniform_of(s1, s2);
                    s1 = times_mod(s1, multiplier1, modulus1);
                    s2 = times_mod(s2, multiplier2, modulus2);
                    a[l] = uniform_of(s1, s2) * two_pi;
                    set.s1[l] = s1;
                    set.s2[l] = s2;
                }
            }
        }
        std::size_t next[sectors + 1] = {};
        for (std::size_t t = 0; t < rows; ++t) {
            for (std::size_t l = 0, j = t * padded; l < lanes; ++l, ++j) {
                const int s = std::min(static_cast<int>(angles[j] * (sectors / two_pi)), sectors - 1);
                sector[j] = static_cast<std::uint8_t>(s);
                ++next[s + 1];
            }
        }
        for (std::size_t t = 0; t < rows; ++t)
            for (std::size_t l = 0, j = t * padded; l < lanes; ++l, ++j) logs[j] = std::log(logs[j]);
        for (int s = 0; s < sectors; ++s) next[s + 1] += next[s];
        for (std::size_t t = 0; t < rows; ++t) {
            for (std::size_t l = 0, j = t * padded; l < lanes; ++l, ++j) {
                const std::size_t p = next[sector[j]]++;
                taken[p] = static_cast<std::uint16_t>(j);
                cosines[p] = angles[j];
            }
        }
        const std::size_t n = rows * lanes;
        for (std::size_t p = 0; p < n; ++p) cosines[p] = std::cos(cosines[p]);
        for (std::size_t p = 0; p < n; ++p) angles[taken[p]] = cosines[p];
        for (std::size_t t = 0; t < rows; ++t) {
            const std::size_t offset = (t0 + t) * out_stride;
            // The operations of `normal`, in its order.
            for (std::size_t l = 0, j = t * padded; l < lanes; ++l, ++j)
                set.out[l][offset] = std::sqrt(-(logs[j] + logs[j])) * angles[j];
        }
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

void random_normals(std::span<const RandomState> lanes, std::size_t rows, double* out, std::size_t out_stride) {
    for (std::size_t k0 = 0; k0 < lanes.size(); k0 += most_lanes) {
        const std::size_t width = std::min(most_lanes, lanes.size() - k0);
        LaneSet set;
        // Unless the columns fill whole groups of lanes, each column's rows
        // are split into runs that do, drawn side by side; the rows left over
        // after the runs follow, a lane a column.
        std::size_t split = group / std::gcd(width, group);
        if (width * split > most_lanes) split = 1;
        const std::size_t run = rows / split;
        std::size_t done = 0;
        double rest1[most_lanes], rest2[most_lanes];
        for (std::size_t k = 0; k < width; ++k) {
            rest1[k] = lanes[k0 + k].s1;
            rest2[k] = lanes[k0 + k].s2;
        }
        if (split > 1 && run > 0) {
            const std::int64_t jump1 = power(a1, m1, 2 * static_cast<std::uint64_t>(run));
            const std::int64_t jump2 = power(a2, m2, 2 * static_cast<std::uint64_t>(run));
            set.count = width * split;
            for (std::size_t k = 0; k < width; ++k) {
                std::int64_t w1 = lanes[k0 + k].s1, w2 = lanes[k0 + k].s2;
                for (std::size_t h = 0; h < split; ++h) {
                    const std::size_t l = h * width + k;
                    set.s1[l] = static_cast<double>(w1);
                    set.s2[l] = static_cast<double>(w2);
                    set.out[l] = out + h * run * out_stride + k0 + k;
                    w1 = w1 * jump1 % m1;
                    w2 = w2 * jump2 % m2;
                }
                rest1[k] = static_cast<double>(w1);
                rest2[k] = static_cast<double>(w2);
            }
            draw(set, run, out_stride);
            done = split * run;
        }
        if (done < rows) {
            set.count = width;
            for (std::size_t k = 0; k < width; ++k) {
                set.s1[k] = rest1[k];
                set.s2[k] = rest2[k];
                set.out[k] = out + done * out_stride + k0 + k;
            }
            draw(set, rows - done, out_stride);
        }
    }
}

}  // namespace mottler
