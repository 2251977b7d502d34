// cellweave: a one-layer unstructured grid specification file (GSF) to a
// checked and repaired MODFLOW 6 DISV file. The data that the reader fills,
// the checks repair and the writer writes, and the routines that pass it on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellweave {

// A cell record may list at most this many vertices (MAXCON in its message),
// so a cell keeps at most half as many top vertices.
inline constexpr int max_listed_vertices = 20;
inline constexpr int max_cell_vertices = max_listed_vertices / 2;

// Vertices and cells are numbered from 1 as in the files; the arrays hold
// number i at index i - 1.
struct Grid {
    std::int32_t node_count = 0;
    std::int32_t vertex_count = 0;

    std::vector<double> cell_x, cell_y;
    // The number of the cell's top vertices (0 to 10) once its record passed.
    std::vector<std::int32_t> cell_nvert;
    // The numbers of each cell's top vertices, max_cell_vertices places per cell.
    std::vector<std::array<std::int32_t, max_cell_vertices>> cell_vertex;

    std::vector<double> vert_x, vert_y;
    std::vector<std::uint8_t> vert_top;  // 1 for a top vertex, 0 for a bottom vertex

    // Filled by the merge: each top vertex's number in the DISV file, and
    // the coordinates of the DISV vertices 1 to remaining_count.
    std::vector<std::int32_t> new_number;
    std::vector<double> new_x, new_y;
    std::int32_t remaining_count = 0;
};

// --- Main program (cellweave.cpp).

enum class MergeMethod { indexed, scan };

// The whole run: banner, dialogue, reading, checks, merge and DISV file. The
// shipped program merges through the index; `scan` is the plain comparison
// with every earlier vertex, kept to measure and test the index against.
void run_cellweave(MergeMethod method);

// --- GSF reader (gsfread.cpp).

// Turns the letters A to Z of the text, up to its last non-blank character,
// into a to z (the library's casetrans).
void lowcase(std::string& text);

// Reads the open GSF file on `unit` into the grid, checking every record;
// `top_limit` sorts the vertices into top (above it) and bottom vertices.
// A data error ends the run with its message.
void read_gsf(int unit, std::string_view gsf_file, double top_limit, Grid& grid);

// --- Cell checks and repairs (cellcheck.cpp).

// Where the point lies with respect to the closed path through the n points:
// l = 1 inside, 0 on the path, -1 outside; m the winding number when inside
// (positive counterclockwise), else 0.
void locpt(double x0, double y0, const double* x, const double* y, int n, int& l, int& m);

// Whether an edge turns anticlockwise around the cell centre: whether
// atan2 (cross, dot) of the vectors from the centre to its ends is above 0.
bool edge_is_anticlockwise(double cross, double dot);

// The four checks in order, each announced on the console; the cells at
// fault are listed and the run ends after the first check that found any.
// Anticlockwise cells are reversed on the way.
void check_cells(Grid& grid);

// Step 5: merges the top vertices that lie within the tolerance of an
// earlier one and drops the bottom vertices, announced on the console.
void eliminate_excess_vertices(Grid& grid, MergeMethod method);

// After the merge: every cell whose top vertices name one DISV vertex more
// than once is listed, and the run ends after the last of them, as after the
// four checks. Silent when there is none.
void check_merged_cells(const Grid& grid);

// The merge itself, on the vertex arrays: fills new_number, new_x, new_y and
// remaining_count and returns the number of vertices removed. Both methods
// give the same result: each top vertex takes the number of the earliest
// top vertex within 0.001 in x and in y (strict), or a new number.
std::int32_t merge_top_vertices(Grid& grid, MergeMethod method);

// --- DISV writer (disvwrite.cpp).

// Writes the grid to the open DISV file on `unit`, closes it and confirms it.
void write_disv(int unit, std::string_view disv_file, const Grid& grid);

}  // namespace cellweave
