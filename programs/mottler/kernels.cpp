#include "kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace mottler {

namespace {

// One group of realisations as a value of the compiler's vector extension:
// the operations on it are those on each element, each rounded on its own
// (products and sums are never fused: the build forbids contraction).
typedef double Group __attribute__((vector_size(group * sizeof(double))));

// The sums of `Tile` adjacent groups, all held in registers while the
// weights are run through once: independent sums keep the arithmetic units
// busy where one group alone would wait for each addition. The first tile
// also sums the weights' squares, whose additions, each waiting for the one
// before, take no time of their own beside the rows' loads.
template <std::size_t Tile, bool Squares>
inline __attribute__((always_inline)) void tile_sums(double* sums, const double* iid, std::size_t stride,
                                                     const Weight* weights, std::size_t count, double& squares) {
    Group s[Tile] = {};
    double w2 = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        const double* const row = iid + weights[n].i * stride;
        const double w = weights[n].w;
        if constexpr (Squares) w2 = w2 + w * w;
#pragma GCC unroll 8
        for (std::size_t t = 0; t < Tile; ++t) {
            Group v;
            std::memcpy(&v, row + t * group, sizeof v);
            s[t] = s[t] + v * w;
        }
    }
    std::memcpy(sums, s, sizeof s);
    if constexpr (Squares) squares = w2;
}

// The sums of a tile of `tile` groups, 1 <= tile <= sizeof...(Tiles).
template <bool Squares, std::size_t... Tiles>
inline __attribute__((always_inline)) void sums_of_tile(std::size_t tile, double* sums, const double* iid,
                                                        std::size_t stride, const Weight* weights, std::size_t count,
                                                        double& squares, std::index_sequence<Tiles...>) {
    (void)((tile == Tiles + 1 ? (tile_sums<Tiles + 1, Squares>(sums, iid, stride, weights, count, squares), true)
                              : false) ||
           ...);
}

// Tiles of at most `Largest` groups; the largest tile that the machine's
// registers hold depends on the instructions compiled for.
template <std::size_t Largest>
inline __attribute__((always_inline)) double tiled_sums(double* sums, const double* iid, std::size_t stride,
                                                        const Weight* weights, std::size_t count, std::size_t groups) {
    double squares = 0.0;
    for (std::size_t g = 0; g < groups; g += Largest) {
        const std::size_t tile = std::min(Largest, groups - g);
        if (g == 0)
            sums_of_tile<true>(tile, sums, iid, stride, weights, count, squares, std::make_index_sequence<Largest>{});
        else
            sums_of_tile<false>(tile, sums + g * group, iid + g * group, stride, weights, count, squares,
                                std::make_index_sequence<Largest>{});
    }
    return squares;
}

// The reach tests and values of every candidate (see reach_values). The
// tests are taken together with & rather than one after another, so that
// the loop has no branches and runs over several candidates at once; a
// value that is not a number fails every "greater than" and "less than"
// test, as it does in the plain loop.
template <char F, bool Indexed>
inline __attribute__((always_inline)) void reach_loop(const Shape& s, double xt, double yt, const Candidates& c,
                                                      double* __restrict out, std::uint8_t* __restrict within) {
    const double* __restrict const xs = c.xs;
    const double* __restrict const ys = c.ys;
    const std::uint32_t* __restrict const candidates = c.candidates;
    const double cs = s.cs, sn = s.sn, ia = s.ia, ib = s.ib, ia2 = s.ia2, ib2 = s.ib2, cutoff = s.cutoff;
    const std::size_t count = c.count;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = Indexed ? candidates[n] : n;
        const double dx = xs[i] - xt, dy = ys[i] - yt;
        const double u = cs * dx + sn * dy;
        const double v = dy * cs - dx * sn;
        if constexpr (F == 'x') {
            const double a = (u * ia2) * u;
            const double q = (v * ib2) * v;
            const double sum = a + q;
            out[n] = sum;
            within[n] = !(a > cutoff) & !(q > cutoff) & !(sum > cutoff);
        } else {
            // |u / a| > 1 is u / a > 1 or u / a < -1, and |u / a|^2 is (u / a)^2.
            const double su = u * ia, sv = v * ib;
            const double d2 = su * su + sv * sv;
            const double h = std::sqrt(d2);
            const bool box = !(su > 1.0) & !(su < -1.0) & !(sv > 1.0) & !(sv < -1.0);
            if constexpr (F == 's') {
                const double dtemp = (1.0 - 1.5 * h) + (d2 * h) * 0.5;
                out[n] = dtemp;
                within[n] = box & !(h > 1.0) & !(dtemp < 0.0);
            } else {
                out[n] = h;
                within[n] = box;
            }
        }
    }
}

template <bool Indexed>
inline __attribute__((always_inline)) void reach_of_function(char function, const Shape& s, double xt, double yt,
                                                             const Candidates& c, double* out, std::uint8_t* within) {
    switch (function) {
        case 'x':
        case 'g': return reach_loop<'x', Indexed>(s, xt, yt, c, out, within);
        case 'p': return reach_loop<'p', Indexed>(s, xt, yt, c, out, within);
        default: return reach_loop<'s', Indexed>(s, xt, yt, c, out, within);
    }
}

inline __attribute__((always_inline)) void reach_any(char function, const Shape& s, double xt, double yt,
                                                     const Candidates& c, double* out, std::uint8_t* within) {
    if (c.candidates)
        reach_of_function<true>(function, s, xt, yt, c, out, within);
    else
        reach_of_function<false>(function, s, xt, yt, c, out, within);
}

using ReachFunction = void (*)(char, const Shape&, double, double, const Candidates&, double*, std::uint8_t*);
using SumsFunction = double (*)(double*, const double*, std::size_t, const Weight*, std::size_t, std::size_t);

double sums_plain(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                  std::size_t groups) {
    return tiled_sums<2>(sums, iid, stride, weights, count, groups);
}

struct Kernels {
    SumsFunction sums;
    ReachFunction reach;
};

void reach_plain(char function, const Shape& s, double xt, double yt, const Candidates& c, double* out,
                 std::uint8_t* within) {
    reach_any(function, s, xt, yt, c, out, within);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Wider registers where the processor has them, chosen when the program
// starts; the results are the same whichever is taken.
__attribute__((target("avx2"))) double sums_avx2(double* sums, const double* iid, std::size_t stride,
                                                 const Weight* weights, std::size_t count, std::size_t groups) {
    return tiled_sums<4>(sums, iid, stride, weights, count, groups);
}

__attribute__((target("avx512f"))) double sums_avx512(double* sums, const double* iid, std::size_t stride,
                                                      const Weight* weights, std::size_t count, std::size_t groups) {
    return tiled_sums<8>(sums, iid, stride, weights, count, groups);
}

__attribute__((target("avx2"))) void reach_avx2(char function, const Shape& s, double xt, double yt,
                                                const Candidates& c, double* out, std::uint8_t* within) {
    reach_any(function, s, xt, yt, c, out, within);
}

__attribute__((target("avx512f"))) void reach_avx512(char function, const Shape& s, double xt, double yt,
                                                     const Candidates& c, double* out, std::uint8_t* within) {
    reach_any(function, s, xt, yt, c, out, within);
}

bool processor_has(Instructions instructions) {
    __builtin_cpu_init();
    switch (instructions) {
        case Instructions::avx512: return __builtin_cpu_supports("avx512f");
        case Instructions::avx2: return __builtin_cpu_supports("avx2");
        case Instructions::plain: break;
    }
    return true;
}

Kernels kernels_for(Instructions instructions) {
    switch (instructions) {
        case Instructions::avx512: return {sums_avx512, reach_avx512};
        case Instructions::avx2: return {sums_avx2, reach_avx2};
        case Instructions::plain: break;
    }
    return {sums_plain, reach_plain};
}
#else
bool processor_has(Instructions instructions) { return instructions == Instructions::plain; }

Kernels kernels_for(Instructions) { return {sums_plain, reach_plain}; }
#endif

Instructions widest() {
    for (const Instructions instructions : {Instructions::avx512, Instructions::avx2})
        if (processor_has(instructions)) return instructions;
    return Instructions::plain;
}

Kernels chosen = kernels_for(widest());

}  // namespace

double weighted_sums(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                     std::size_t groups) {
    return chosen.sums(sums, iid, stride, weights, count, groups);
}

bool use_instructions(Instructions instructions) {
    if (!processor_has(instructions)) return false;
    chosen = kernels_for(instructions);
    return true;
}

Instructions widest_instructions() { return widest(); }

void reach_values(char function, const Shape& s, double xt, double yt, const Candidates& c, double* out,
                  std::uint8_t* within) {
    chosen.reach(function, s, xt, yt, c, out, within);
}

}  // namespace mottler
