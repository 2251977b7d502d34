#include "weightedsums.h"

#include <algorithm>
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
// busy where one group alone would wait for each addition.
template <std::size_t Tile>
inline __attribute__((always_inline)) void tile_sums(double* sums, const double* iid, std::size_t stride,
                                                     const Weight* weights, std::size_t count) {
    Group s[Tile] = {};
    for (std::size_t n = 0; n < count; ++n) {
        const double* const row = iid + weights[n].i * stride;
        const double w = weights[n].w;
#pragma GCC unroll 8
        for (std::size_t t = 0; t < Tile; ++t) {
            Group v;
            std::memcpy(&v, row + t * group, sizeof v);
            s[t] = s[t] + v * w;
        }
    }
    std::memcpy(sums, s, sizeof s);
}

// The sums of a tile of `tile` groups, 1 <= tile <= sizeof...(Tiles).
template <std::size_t... Tiles>
inline __attribute__((always_inline)) void sums_of_tile(std::size_t tile, double* sums, const double* iid,
                                                        std::size_t stride, const Weight* weights, std::size_t count,
                                                        std::index_sequence<Tiles...>) {
    (void)((tile == Tiles + 1 ? (tile_sums<Tiles + 1>(sums, iid, stride, weights, count), true) : false) || ...);
}

// Tiles of at most `Largest` groups; the largest tile that the machine's
// registers hold depends on the instructions compiled for.
template <std::size_t Largest>
inline __attribute__((always_inline)) void tiled_sums(double* sums, const double* iid, std::size_t stride,
                                                      const Weight* weights, std::size_t count, std::size_t groups) {
    for (std::size_t g = 0; g < groups; g += Largest) {
        const std::size_t tile = std::min(Largest, groups - g);
        sums_of_tile(tile, sums + g * group, iid + g * group, stride, weights, count,
                     std::make_index_sequence<Largest>{});
    }
}

using SumsFunction = void (*)(double*, const double*, std::size_t, const Weight*, std::size_t, std::size_t);

void sums_plain(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                std::size_t groups) {
    tiled_sums<2>(sums, iid, stride, weights, count, groups);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Wider registers where the processor has them, chosen when the program
// starts; the results are the same whichever is taken.
__attribute__((target("avx2"))) void sums_avx2(double* sums, const double* iid, std::size_t stride,
                                               const Weight* weights, std::size_t count, std::size_t groups) {
    tiled_sums<4>(sums, iid, stride, weights, count, groups);
}

__attribute__((target("avx512f"))) void sums_avx512(double* sums, const double* iid, std::size_t stride,
                                                    const Weight* weights, std::size_t count, std::size_t groups) {
    tiled_sums<8>(sums, iid, stride, weights, count, groups);
}

SumsFunction best_sums() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return sums_avx512;
    if (__builtin_cpu_supports("avx2")) return sums_avx2;
    return sums_plain;
}
#else
SumsFunction best_sums() { return sums_plain; }
#endif

const SumsFunction chosen_sums = best_sums();

}  // namespace

void weighted_sums(double* sums, const double* iid, std::size_t stride, const Weight* weights, std::size_t count,
                   std::size_t groups) {
    chosen_sums(sums, iid, stride, weights, count, groups);
}

}  // namespace mottler
