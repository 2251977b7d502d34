// Cell checks and repairs: centres inside their cells, clockwise windings
// (anticlockwise cells reversed), and the merge of coinciding top vertices.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "cellweave.h"
#include "utility.h"

namespace cellweave {

void locpt(double x0, double y0, const double* x, const double* y, int n, int& l, int& m) {
    l = -1;
    m = 0;
    if (n < 1) return;
    // A closing point that repeats the first is dropped.
    if (x[0] == x[n - 1] && y[0] == y[n - 1]) n = n - 1;
    const double pi = std::numbers::pi;
    const double tol = (4.0 * 1.0E-10) * pi;
    const double twopi = pi + pi;

    double u = x[0] - x0;
    double v = y[0] - y0;
    if (u == 0.0 && v == 0.0) {
        l = 0;
        return;
    }
    if (n < 2) return;
    const double theta1 = std::atan2(v, u);
    double thetap = theta1;
    double s = 0.0;
    for (int i = 1; i < n; ++i) {
        u = x[i] - x0;
        v = y[i] - y0;
        if (u == 0.0 && v == 0.0) {
            l = 0;
            return;
        }
        const double theta = std::atan2(v, u);
        double d = std::abs(theta - thetap);
        if (std::abs(d - pi) < tol) {  // on the edge between points i - 1 and i
            l = 0;
            return;
        }
        if (d > pi) d = d - twopi;
        if (thetap > theta) s = s - d; else s = s + d;
        thetap = theta;
    }
    double d = std::abs(theta1 - thetap);
    if (std::abs(d - pi) < tol) {
        l = 0;
        return;
    }
    if (d > pi) d = d - twopi;
    if (thetap > theta1) s = s - d; else s = s + d;

    // Whole turns; a sum that is no number (from coordinates that are none) is no turn.
    const double turns = std::abs(s) / twopi + 0.2;
    const int k = turns >= 1.0 ? static_cast<int>(turns) : 0;
    if (k == 0) return;
    l = 1;
    m = s < 0.0 ? -k : k;
}

namespace {

// The cell's polygon: its top vertices in list order and the first again.
struct Path {
    std::array<double, max_cell_vertices + 1> x, y;
    int n = 0;
};

void build_path(const Grid& grid, std::size_t cell, Path& path) {
    path.n = grid.cell_nvert[cell];
    for (int j = 0; j < path.n; ++j) {
        const std::int32_t v = grid.cell_vertex[cell][j] - 1;
        path.x[j] = grid.vert_x[v];
        path.y[j] = grid.vert_y[v];
    }
    path.x[path.n] = path.x[0];
    path.y[path.n] = path.y[0];
}

bool centre_inside(const Grid& grid, std::size_t cell, Path& path) {
    if (grid.cell_nvert[cell] == 0) return false;
    build_path(grid, cell, path);
    int l = 0, m = 0;
    locpt(grid.cell_x[cell], grid.cell_y[cell], path.x.data(), path.y.data(), path.n + 1, l, m);
    return l == 1;
}

// Which ways the cell's edges turn around its centre.
struct Winding {
    bool anticlockwise = false;
    bool clockwise = false;
};

Winding winding_of(const Grid& grid, std::size_t cell, Path& path) {
    Winding winding;
    if (grid.cell_nvert[cell] == 0) return winding;
    build_path(grid, cell, path);
    const double cx = grid.cell_x[cell], cy = grid.cell_y[cell];
    for (int j = 0; j < path.n; ++j) {
        const double ax = path.x[j] - cx, ay = path.y[j] - cy;
        const double bx = path.x[j + 1] - cx, by = path.y[j + 1] - cy;
        if (edge_is_anticlockwise(ax * by - ay * bx, ax * bx + ay * by)) winding.anticlockwise = true;
        else winding.clockwise = true;
    }
    return winding;
}

void end_after_failures(int failures) {
    if (failures > 0) util::end_run(util::status_reported);
}

// A cell that step 2 left as it was gives steps 3 and 4 the very results that
// steps 2 and 1 computed for it (the same arithmetic on the same list), so
// only the reversed cells are looked at again: `only` marks them.
void check_centres(const Grid& grid, const char* announcement, const std::vector<std::uint8_t>* only) {
    util::console_line();
    util::console_line(announcement);
    Path path;
    int failures = 0;
    for (std::size_t k = 0; k < grid.cell_nvert.size(); ++k) {
        if (only && (*only)[k] == 0) continue;
        if (centre_inside(grid, k, path)) continue;
        util::console_line(" - violated for node " + util::number_text(k + 1));
        ++failures;
    }
    end_after_failures(failures);
    util::console_line(" - all ok");
}

// Step 2; marks the reversed cells in `reversed`.
void check_windings(Grid& grid, std::vector<std::uint8_t>& reversed) {
    util::console_line();
    util::console_line(" - checking vertices are all clockwise...");
    Path path;
    std::int32_t rectified = 0;
    int failures = 0;
    reversed.assign(grid.cell_nvert.size(), 0);
    for (std::size_t k = 0; k < grid.cell_nvert.size(); ++k) {
        const Winding winding = winding_of(grid, k, path);
        if (!winding.anticlockwise) continue;
        ++rectified;
        if (winding.clockwise) {
            util::console_line(" - inconsistent vertex winding for node " +
                               util::number_text(k + 1));
            ++failures;
        }
        // The first vertex stays first, the others follow in reverse order.
        auto& list = grid.cell_vertex[k];
        std::reverse(list.begin() + 1, list.begin() + grid.cell_nvert[k]);
        reversed[k] = 1;
    }
    end_after_failures(failures);
    util::console_line(" - no vertex ordering inconsistencies");
    util::console_line(" - number of rectified anti-clockwise loops = " + util::number_text(rectified));
}

void check_corrections(const Grid& grid, const std::vector<std::uint8_t>& reversed) {
    util::console_line();
    util::console_line(" - checking completeness of corrections...");
    Path path;
    int failures = 0;
    for (std::size_t k = 0; k < grid.cell_nvert.size(); ++k) {
        if (reversed[k] == 0 || !winding_of(grid, k, path).anticlockwise) continue;
        util::console_line(" - anticlockwise vertex winding persists for node " +
                           util::number_text(k + 1));
        ++failures;
    }
    end_after_failures(failures);
    util::console_line(" - no anticlockwise windings");
}

// --- The merge.

constexpr double tolerance = 0.001;

bool within_tolerance(const Grid& grid, std::size_t i, std::size_t j) {
    return std::abs(grid.vert_x[i] - grid.vert_x[j]) < tolerance &&
           std::abs(grid.vert_y[i] - grid.vert_y[j]) < tolerance;
}

// The number that vertex i takes: that of the earliest earlier top vertex
// within the tolerance, or the next new one.
void number_vertex(Grid& grid, std::size_t i, std::ptrdiff_t earliest, std::int32_t& removed) {
    if (earliest >= 0) {
        grid.new_number[i] = grid.new_number[static_cast<std::size_t>(earliest)];
        ++removed;
        return;
    }
    const std::int32_t number = ++grid.remaining_count;
    grid.new_number[i] = number;
    grid.new_x[number - 1] = grid.vert_x[i];
    grid.new_y[number - 1] = grid.vert_y[i];
}

std::int32_t merge_by_scan(Grid& grid) {
    std::int32_t removed = 0;
    const std::size_t count = grid.vert_top.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (grid.vert_top[i] == 0) continue;
        std::ptrdiff_t earliest = -1;
        for (std::size_t j = 0; j < i; ++j) {
            if (grid.vert_top[j] != 0 && within_tolerance(grid, i, j)) {
                earliest = static_cast<std::ptrdiff_t>(j);
                break;
            }
        }
        number_vertex(grid, i, earliest, removed);
    }
    return removed;
}

// The index: square cells of 0.004 in the coordinates divided by the cell
// size. Two coordinates less than 0.001 apart are less than half a cell
// apart there, also after rounding (for magnitudes up to about 4.5e12), so
// the fraction of a vertex's cell coordinate tells which one neighbouring
// cell, on each axis, can hold a vertex within the tolerance: four cells to
// look at. Beyond 2^49 cells the coordinates are clamped into one border cell,
// which the comparison then sorts out; vertices with a coordinate that is no
// finite number never lie within the tolerance of anything and stay out.
constexpr double index_cell = 0.004;
constexpr double index_limit = 562949953421312.0;  // 2^49

double cell_coordinate(double c) { return std::clamp(c / index_cell, -index_limit, index_limit); }

class VertexIndex {
public:
    // Room for `entries` of the `vertices` vertices.
    VertexIndex(std::size_t vertices, std::size_t entries) : next_(vertices, -1) {
        std::size_t capacity = 64;
        while (capacity < 2 * entries) capacity *= 2;
        slots_.resize(capacity);
        mask_ = capacity - 1;
        occupied_.resize(capacity / 16);  // four bits a slot: 1 in 8 set at most
        filter_mask_ = capacity * 4 - 1;
    }

    // The slot of the cell, or the empty slot where it would go.
    std::size_t find(std::int64_t kx, std::int64_t ky) const {
        std::size_t s = static_cast<std::size_t>(hash(kx, ky) >> 20) & mask_;
        while (slots_[s].head >= 0 && (slots_[s].kx != kx || slots_[s].ky != ky)) s = (s + 1) & mask_;
        return s;
    }

    // False when no vertex lies in the cell; true when one may.
    bool may_hold(std::int64_t kx, std::int64_t ky) const {
        const std::size_t bit = static_cast<std::size_t>(hash(kx, ky)) & filter_mask_;
        return (occupied_[bit / 64] >> (bit % 64)) & 1u;
    }

    // The earliest vertex in the slot's cell that lies within the tolerance of vertex i.
    std::ptrdiff_t earliest_at(std::size_t slot, const Grid& grid, std::size_t i) const {
        for (std::int32_t j = slots_[slot].head; j >= 0; j = next_[static_cast<std::size_t>(j)])
            if (within_tolerance(grid, i, static_cast<std::size_t>(j))) return j;
        return -1;
    }

    // Adds vertex i at the end of the list of its cell, whose slot `find` gave
    // (lists run in vertex order).
    void add_at(std::size_t slot, std::int64_t kx, std::int64_t ky, std::size_t i) {
        Slot& cell = slots_[slot];
        const auto vertex = static_cast<std::int32_t>(i);
        if (cell.head < 0) {
            cell.kx = kx;
            cell.ky = ky;
            cell.head = vertex;
            const std::size_t bit = static_cast<std::size_t>(hash(kx, ky)) & filter_mask_;
            occupied_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        } else {
            next_[static_cast<std::size_t>(cell.tail)] = vertex;
        }
        cell.tail = vertex;
    }

private:
    struct Slot {
        std::int64_t kx = 0, ky = 0;
        std::int32_t head = -1, tail = -1;
    };

    static std::uint64_t hash(std::int64_t kx, std::int64_t ky) {
        std::uint64_t h = static_cast<std::uint64_t>(kx) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(ky) * 0xC2B2AE3D27D4EB4Full;
        return h ^ (h >> 29);
    }

    std::vector<Slot> slots_;
    std::vector<std::int32_t> next_;
    std::vector<std::uint64_t> occupied_;
    std::size_t mask_ = 0;
    std::size_t filter_mask_ = 0;
};

std::int32_t merge_by_index(Grid& grid) {
    std::int32_t removed = 0;
    const std::size_t count = grid.vert_top.size();
    std::size_t tops = 0;
    for (std::size_t i = 0; i < count; ++i) tops += grid.vert_top[i];
    VertexIndex cells(count, tops);
    for (std::size_t i = 0; i < count; ++i) {
        if (grid.vert_top[i] == 0) continue;
        const double x = grid.vert_x[i], y = grid.vert_y[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            number_vertex(grid, i, -1, removed);
            continue;
        }
        const double qx = cell_coordinate(x), qy = cell_coordinate(y);
        const double fx = std::floor(qx), fy = std::floor(qy);
        const auto kx = static_cast<std::int64_t>(fx), ky = static_cast<std::int64_t>(fy);
        const std::int64_t nx = qx - fx >= 0.5 ? kx + 1 : kx - 1;
        const std::int64_t ny = qy - fy >= 0.5 ? ky + 1 : ky - 1;
        const std::size_t own = cells.find(kx, ky);
        std::ptrdiff_t earliest = cells.earliest_at(own, grid, i);
        for (const auto& [cx, cy] : {std::pair{nx, ky}, std::pair{kx, ny}, std::pair{nx, ny}}) {
            if (!cells.may_hold(cx, cy)) continue;
            const std::ptrdiff_t j = cells.earliest_at(cells.find(cx, cy), grid, i);
            if (j >= 0 && (earliest < 0 || j < earliest)) earliest = j;
        }
        number_vertex(grid, i, earliest, removed);
        cells.add_at(own, kx, ky, i);
    }
    return removed;
}

// Two of the cell's top vertices, after the merge, are one DISV vertex: two
// that merged, or one listed twice.
bool names_a_vertex_twice(const Grid& grid, std::size_t cell) {
    const auto& list = grid.cell_vertex[cell];
    const std::int32_t n = grid.cell_nvert[cell];
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = 0; j < i; ++j)
            if (grid.new_number[static_cast<std::size_t>(list[i] - 1)] ==
                grid.new_number[static_cast<std::size_t>(list[j] - 1)])
                return true;
    return false;
}

}  // namespace

bool edge_is_anticlockwise(double cross, double dot) {
    // The sign of atan2 (cross, dot): negative or -0 for every cross below
    // zero, positive for every cross above zero unless the quotient
    // underflows (or dot is infinite or no number); those, and a cross of
    // zero or no number, are left to atan2 itself.
    if (cross < 0.0) return false;
    if (cross > 0.0 && cross >= std::abs(dot) * 1.0E-280) return true;
    return std::atan2(cross, dot) > 0.0;
}

void check_cells(Grid& grid) {
    std::vector<std::uint8_t> reversed;
    try {
        reversed.reserve(grid.cell_nvert.size());
    } catch (const std::bad_alloc&) {
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }
    check_centres(grid, " - checking nodes are within vertices...", nullptr);
    check_windings(grid, reversed);
    check_corrections(grid, reversed);
    check_centres(grid, " - checking all nodes are still within vertices...", &reversed);
}

std::int32_t merge_top_vertices(Grid& grid, MergeMethod method) {
    const std::size_t count = grid.vert_top.size();
    std::size_t tops = 0;
    for (std::size_t i = 0; i < count; ++i) tops += grid.vert_top[i];
    // Only top vertices take DISV numbers: new_x and new_y need no more room.
    grid.new_number.assign(count, 0);
    grid.new_x.assign(tops, 0.0);
    grid.new_y.assign(tops, 0.0);
    grid.remaining_count = 0;
    return method == MergeMethod::scan ? merge_by_scan(grid) : merge_by_index(grid);
}

void eliminate_excess_vertices(Grid& grid, MergeMethod method) {
    util::console_line();
    util::console_line(" - eliminating excess vertices...");
    std::int32_t removed = 0;
    try {
        removed = merge_top_vertices(grid, method);
    } catch (const std::bad_alloc&) {
        grid.new_number = {};
        grid.new_x = {};
        grid.new_y = {};
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }
    util::console_line(" - " + util::number_text(removed) + " vertices removed");
    util::console_line(" - " + util::number_text(grid.remaining_count) + " vertices remaining");
}

void check_merged_cells(const Grid& grid) {
    int failures = 0;
    for (std::size_t k = 0; k < grid.cell_nvert.size(); ++k) {
        if (!names_a_vertex_twice(grid, k)) continue;
        util::console_line(" - repeated vertex for node " + util::number_text(k + 1));
        ++failures;
    }
    end_after_failures(failures);
}

}  // namespace cellweave
