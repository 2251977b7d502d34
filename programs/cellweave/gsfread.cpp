// The GSF reader: comment lines, the header line, the two counts, the vertex
// records and the cell records, each record checked as it is read.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "cellweave.h"
#include "utility.h"

namespace cellweave {

namespace {

// Only this many characters of a header or comment line are kept, enough to judge its start.
constexpr std::size_t header_length = 1000;

// The arrays grow as records arrive, so a count that the file does not back
// with records never takes memory for itself; this much is set aside at once.
constexpr std::int32_t first_reservation = 1 << 20;

// Holds the unit and the running line number that the messages quote. The methods must be called
// in file order: header, two counts, vertices, cells.
struct Reader {
    int unit;
    std::string gsf_file;
    // Counted wide: comment lines alone may outnumber a 32-bit count.
    std::int64_t line_count = 0;

    std::string line_text() const { return util::number_text(line_count); }

    // Where a record is: " at line <n> of file <name>".
    std::string at_line() const { return " at line " + line_text() + " of file " + gsf_file; }

    // Returns only when the read succeeded, so callers use the values they read without a further
    // test.
    void check(util::ReadOutcome outcome) const {
        if (outcome == util::ReadOutcome::end)
            util::fatal_end(" Premature end encountered to file " + gsf_file + ".");
        if (outcome == util::ReadOutcome::error)
            util::fatal_end(" Error reading data at or about line " + line_text() + " of file " + gsf_file + ".");
    }

    // Leading blanks are removed before the test, so an indented # still marks a comment. The
    // first line without one must start with the 12 letters of "unstructured" in either case; what
    // follows them is not looked at.
    void read_header() {
        std::string header(header_length, ' ');
        do {
            ++line_count;
            check(util::read_field(unit, header));
            util::left_adjust(header);
        } while (header[0] == '#');
        lowcase(header);
        if (header.compare(0, 12, "unstructured") != 0)
            util::fatal_end(" File " + gsf_file + " is not an unstructured GSF file.");
    }

    // The line number goes up before the read, so a message about a failure names the record being
    // read, not the one before.
    std::int32_t read_count() {
        std::int32_t count = 0;
        ++line_count;
        check(util::free_read(unit, {count}));
        return count;
    }

    // Needs a positive vertex_count, since the reservation is cast to an unsigned size. The three
    // arrays grow together, so one index serves them all.
    void read_vertices(double top_limit, Grid& grid) {
        const std::size_t reserve = static_cast<std::size_t>(std::min(grid.vertex_count, first_reservation));
        grid.vert_x.reserve(reserve);
        grid.vert_y.reserve(reserve);
        grid.vert_top.reserve(reserve);
        std::int32_t top_count = 0, bottom_count = 0;
        double top = 0.0;
        for (std::int32_t i = 1; i <= grid.vertex_count; ++i) {
            double x = 0.0, y = 0.0;
            ++line_count;
            check(util::free_read(unit, {x, y, top}));
            grid.vert_x.push_back(x);
            grid.vert_y.push_back(y);
            // Strictly above: a vertex exactly at the limit counts as bottom.
            const bool is_top = top > top_limit;
            grid.vert_top.push_back(is_top ? 1 : 0);
            if (is_top) ++top_count; else ++bottom_count;
        }
        if (top_count != bottom_count)
            util::fatal_end(" Overall number of top vertices does not equal overall number of bottom vertices in "
                            "file " + gsf_file + ".");
    }

    // Must follow read_vertices, because a cell's top vertices are picked out by vert_top. A cell
    // is stored only after its record has passed every check, so the cell arrays keep equal
    // lengths.
    void read_cells(Grid& grid) {
        const std::size_t reserve = static_cast<std::size_t>(std::min(grid.node_count, first_reservation));
        grid.cell_x.reserve(reserve);
        grid.cell_y.reserve(reserve);
        grid.cell_nvert.reserve(reserve);
        grid.cell_vertex.reserve(reserve);
        std::int32_t node = 0, layer = 0;
        double centre_z = 0.0;
        std::array<std::int32_t, max_listed_vertices> vertex_list{};
        for (std::int32_t k = 1; k <= grid.node_count; ++k) {
            double x = 0.0, y = 0.0;
            std::int32_t listed = 0;
            ++line_count;
            // The vertex numbers run as far as the listed count of the same
            // record says, at most 20 of them. The centre's z is not used.
            check(util::free_read(unit, {node, x, y, util::FreeItem::with_non_finite(centre_z), layer, listed,
                                         util::FreeItem(std::span<std::int32_t>(vertex_list), listed)}));
            // Records must come as 1, 2, 3 and so on, which is what lets cell k be stored at index
            // k - 1 by appending.
            if (node != k)
                util::fatal_end(" Data supplied for node " + util::number_text(k) + at_line() + " is out of order.");
            if (layer != 1)
                util::fatal_end(" The GSF file is assumed to pertain to a model with one layer. This is violated "
                                "for node " + util::number_text(k) + at_line() + ".");
            // Has to precede the loops below, which would otherwise run past the 20 places of
            // vertex_list.
            if (listed > max_listed_vertices)
                util::fatal_end(" Too many vertices for node " + util::number_text(k) + at_line() +
                                ". Increase MAXCON and re-compile this program.");
            // Division drops the remainder, so 7 gives 3 and 2 * 3 differs from 7. A count of -1
            // gives 0 and fails here too, while -2 gives -1 and passes on to the comparison with
            // top_count.
            const std::int32_t half = listed / 2;
            if (2 * half != listed)
                util::fatal_end(" Uneven number of vertices for node " + util::number_text(k) + at_line() + ".");
            // A negative count becomes zero turns of the loops.
            const std::int32_t read = std::max(listed, 0);
            for (std::int32_t j = 0; j < read; ++j)
                if (vertex_list[j] < 1 || vertex_list[j] > grid.vertex_count)
                    util::fatal_end(" Vertex number out of range for node " + util::number_text(k) + at_line() + ".");

            // Starts at zero for each cell, so the places after its last top vertex hold 0, which
            // is no vertex number.
            std::array<std::int32_t, max_cell_vertices> tops{};
            std::int32_t top_count = 0;
            for (std::int32_t j = 0; j < read; ++j) {
                const std::int32_t v = vertex_list[j];
                if (grid.vert_top[v - 1] == 0) continue;
                // Up to 20 listed vertices may be top ones but only 10 fit, so storing stops while
                // counting goes on. With 12 top vertices among 20, the count of 12 differs from
                // the half of 10 and the record is refused.
                if (top_count < max_cell_vertices) tops[top_count] = v;
                ++top_count;
            }
            // Eight listed vertices need exactly four top ones. A count of 0 passes with no
            // vertices, and -2 ends here because 0 is not -1.
            if (top_count != half)
                util::fatal_end(" Top vertices are not half of bottom vertices for node " + util::number_text(k) +
                                at_line() + ".");
            grid.cell_x.push_back(x);
            grid.cell_y.push_back(y);
            grid.cell_nvert.push_back(top_count);
            grid.cell_vertex.push_back(tops);
        }
    }
};

}  // namespace

void lowcase(std::string& text) { util::casetrans(text, "lo"); }

// The counts are tested before any array is sized or indexed by them, and the vertices are read
// before the cells that refer to them.
void read_gsf(int unit, std::string_view gsf_file, double top_limit, Grid& grid) {
    Reader reader{unit, std::string(gsf_file)};
    reader.read_header();
    grid.node_count = reader.read_count();
    grid.vertex_count = reader.read_count();
    if (grid.node_count <= 0 || grid.vertex_count <= 0)
        util::fatal_end(" Number of nodes and vertices must be positive.");
    try {
        reader.read_vertices(top_limit, grid);
        reader.read_cells(grid);
    } catch (const std::bad_alloc&) {
        // Releases the arrays first, so that memory is free again for building and printing the
        // message.
        grid = Grid{};
        util::fatal_end(" Cannot allocate sufficient memory to continue execution.");
    }
}

}  // namespace cellweave
