// Reads a large grid specification file through the free-format reader, the
// way cellweave reads it, and compares the time with `wc -w` on the same file.
//
//   freeread_bench [cells]      (default 1000000 cells)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "utility.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A square grid of side n: (n+1)^2 top and as many bottom vertices, n^2 cells
// of eight vertices each.
void write_grid(const std::string& path, int side) {
    std::ofstream out(path);
    const int corners = (side + 1) * (side + 1);
    out << "# generated grid\nUNSTRUCTURED GWF\n" << side * side << "\n" << 2 * corners << "\n";
    char line[160];
    for (int layer = 0; layer < 2; ++layer) {
        const double z = layer == 0 ? 10.0 : 0.0;
        for (int k = 0; k < corners; ++k) {
            std::snprintf(line, sizeof line, "%.6f %.6f %.1f\n", 100.0 * (k % (side + 1)), 100.0 * (k / (side + 1)), z);
            out << line;
        }
    }
    int node = 0;
    for (int row = 0; row < side; ++row) {
        for (int col = 0; col < side; ++col) {
            const int v = row * (side + 1) + col + 1;
            const int w = v + side + 1;
            std::snprintf(line, sizeof line, "%d %.6f %.6f 5.0 1 8 %d %d %d %d %d %d %d %d\n", ++node,
                          100.0 * col + 50.0, 100.0 * row + 50.0, v, v + 1, w + 1, w, v + corners, v + 1 + corners,
                          w + 1 + corners, w + corners);
            out << line;
        }
    }
}

// The reading pass of cellweave: comments and header passed over, counts,
// vertex records, cell records. Returns a checksum so nothing is optimised away.
double read_grid(const std::string& path) {
    const int unit = 10;
    if (!util::open_unit(unit, path, util::Access::read, util::Form::formatted)) std::exit(1);
    util::free_read(unit, {});
    util::free_read(unit, {});
    std::int32_t nodes = 0, vertices = 0;
    util::free_read(unit, {nodes});
    util::free_read(unit, {vertices});
    double sum = 0, x = 0, y = 0, z = 0;
    for (std::int32_t k = 0; k < vertices; ++k) {
        if (util::free_read(unit, {x, y, z}) != util::ReadOutcome::done) std::exit(1);
        sum += x + y + z;
    }
    std::int32_t node = 0, layer = 0, count = 0;
    std::vector<std::int32_t> list(20);
    for (std::int32_t k = 0; k < nodes; ++k) {
        if (util::free_read(unit, {node, x, y, z, layer, count, {std::span<std::int32_t>(list), count}}) !=
            util::ReadOutcome::done)
            std::exit(1);
        sum += x + list[0];
    }
    util::close_unit(unit);
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const long cells = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    int side = 1;
    while (static_cast<long>(side) * side < cells) ++side;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "freeread-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "grid.gsf").string();
    write_grid(path, side);
    const auto bytes = std::filesystem::file_size(path);

    // Warm the file cache, then take the best of three of each.
    std::system(("wc -w " + path + " > /dev/null").c_str());
    double wc = 1e30, reader = 1e30, checksum = 0;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        std::system(("wc -w " + path + " > /dev/null").c_str());
        wc = std::min(wc, seconds_since(start));
        start = Clock::now();
        checksum += read_grid(path);
        reader = std::min(reader, seconds_since(start));
    }
    std::printf("grid of %d x %d cells, %.1f MB\n", side, side, bytes / 1e6);
    std::printf("wc -w (whole process):        %.3f s\n", wc);
    std::printf("free_read pass of cellweave:  %.3f s\n", reader);
    std::printf("ratio reader / wc -w:         %.2f   (checksum %.0f)\n", reader / wc, checksum);
    std::filesystem::remove_all(folder);
    return 0;
}
