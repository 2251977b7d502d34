// The merge through the index against the plain scan, on vertex sets built
// to have many vertices near the tolerance of one another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cellweave.h"

namespace {

using cellweave::Grid;
using cellweave::MergeMethod;

struct Merged {
    std::int32_t removed;
    Grid grid;
};

Merged merge(const Grid& input, MergeMethod method) {
    Merged result{0, input};
    result.removed = cellweave::merge_top_vertices(result.grid, method);
    return result;
}

void add_vertex(Grid& grid, double x, double y, bool top) {
    grid.vert_x.push_back(x);
    grid.vert_y.push_back(y);
    grid.vert_top.push_back(top ? 1 : 0);
}

void expect_same_merge(const Grid& input, const std::string& label) {
    const Merged scan = merge(input, MergeMethod::scan);
    const Merged indexed = merge(input, MergeMethod::indexed);
    ASSERT_EQ(indexed.removed, scan.removed) << label;
    ASSERT_EQ(indexed.grid.remaining_count, scan.grid.remaining_count) << label;
    for (std::size_t i = 0; i < input.vert_top.size(); ++i) {
        if (input.vert_top[i] == 0) continue;
        ASSERT_EQ(indexed.grid.new_number[i], scan.grid.new_number[i]) << label << ", vertex " << i + 1;
    }
    for (std::int32_t v = 0; v < scan.grid.remaining_count; ++v) {
        // Bit for bit: a DISV vertex takes the coordinates of its group's first vertex.
        ASSERT_EQ(std::memcmp(&indexed.grid.new_x[v], &scan.grid.new_x[v], sizeof(double)), 0) << label;
        ASSERT_EQ(std::memcmp(&indexed.grid.new_y[v], &scan.grid.new_y[v], sizeof(double)), 0) << label;
    }
}

// Sites on a lattice whose spacing is close to the tolerance, each taken by
// several vertices jittered about it, in random order; chains of vertices
// 0.0009 apart; vertices on and next to the cells of the index; now and then a
// bottom vertex or a coordinate that is no number.
Grid jittered_set(std::mt19937_64& random, double origin_x, double origin_y, double spacing, int count) {
    std::uniform_int_distribution<int> site(0, 40);
    std::uniform_real_distribution<double> jitter(-0.0007, 0.0007);
    std::uniform_int_distribution<int> kind(0, 99);
    Grid grid;
    while (static_cast<int>(grid.vert_x.size()) < count) {
        const double sx = origin_x + site(random) * spacing, sy = origin_y + site(random) * spacing;
        const int k = kind(random);
        if (k < 55) {
            add_vertex(grid, sx + jitter(random), sy + jitter(random), true);
        } else if (k < 65) {
            add_vertex(grid, sx, sy, true);  // exactly on the site
        } else if (k < 72) {
            // A chain: each vertex within the tolerance of the one before only.
            const double step = 0.0009;
            const int length = 2 + kind(random) % 8;
            for (int n = 0; n < length; ++n) add_vertex(grid, sx + n * step, sy + (n % 2) * 0.0002, true);
        } else if (k < 80) {
            // Exactly 0.001 apart on one axis, and a hair less.
            add_vertex(grid, sx + 0.001, sy, true);
            add_vertex(grid, std::nextafter(sx + 0.001, sx), sy + 0.0009, true);
        } else if (k < 88) {
            // On the edges of the index cells and just beside them.
            const double edge = std::floor(sx / 0.004) * 0.004;
            add_vertex(grid, edge, sy, true);
            add_vertex(grid, std::nextafter(edge, -1e300), sy + jitter(random), true);
            add_vertex(grid, edge + 0.002, sy, true);
            add_vertex(grid, std::nextafter(edge + 0.002, -1e300) + jitter(random) * 1e-3, sy, true);
        } else if (k < 97) {
            add_vertex(grid, sx + jitter(random), sy + jitter(random), false);
        } else if (k < 98) {
            add_vertex(grid, std::numeric_limits<double>::quiet_NaN(), sy, true);
        } else {
            add_vertex(grid, sx, k == 98 ? std::numeric_limits<double>::infinity() : -1e308, true);
        }
    }
    grid.vertex_count = static_cast<std::int32_t>(grid.vert_x.size());
    return grid;
}

TEST(Merge, IndexGivesTheScanResultOnJitteredSets) {
    std::mt19937_64 random(20240611);
    // Origins from zero to far beyond any model (where the index cells run
    // out and neighbouring doubles are more than 0.001 apart).
    const double origins[][2] = {{0, 0},       {-0.0019, 0.0021}, {612345.678, 5123456.789},
                                 {-3.5e7, 2e6}, {1e12, -1e12},     {2.25e12, 4.4e12},
                                 {5e12, -7e12}, {1e15, 3e17}};
    const double spacings[] = {0.0004, 0.0011, 0.002, 0.0037};
    for (const auto& origin : origins)
        for (double spacing : spacings)
            expect_same_merge(jittered_set(random, origin[0], origin[1], spacing, 3000),
                              "origin " + std::to_string(origin[0]) + ", spacing " + std::to_string(spacing));
}

TEST(Merge, ChainsAndTheEarliestVertex) {
    Grid grid;
    add_vertex(grid, 0.0, 0.0, true);        // 1: new, number 1
    add_vertex(grid, 0.0015, 0.0, true);     // 2: 0.0015 from 1: new, number 2
    add_vertex(grid, 0.0008, 0.0002, true);  // 3: within reach of 1 and 2: the earlier, 1, decides
    add_vertex(grid, 0.0, 0.0, false);       // a bottom vertex: no number, never a match
    add_vertex(grid, 0.0022, 0.0, true);     // 5: within reach of 2 only: number 2
    add_vertex(grid, 0.0031, 0.0, true);     // 6: chain through 5: number 2
    add_vertex(grid, 0.001, 5.0, true);      // 7: new
    add_vertex(grid, 0.0, 5.0, true);        // 8: exactly 0.001 from 7: new
    grid.vertex_count = 8;
    for (MergeMethod method : {MergeMethod::scan, MergeMethod::indexed}) {
        Merged m = merge(grid, method);
        EXPECT_EQ(m.removed, 3);
        EXPECT_EQ(m.grid.remaining_count, 4);
        const std::vector<std::int32_t> numbers(m.grid.new_number.begin(), m.grid.new_number.end());
        EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 1, 0, 2, 2, 3, 4}));
        EXPECT_EQ(m.grid.new_x[1], 0.0015);
        EXPECT_EQ(m.grid.new_x[3], 0.0);
    }
}

}  // namespace
