// The DISV writer: the grid as a reduced MODFLOW 6 DISV file of one layer
// with a uniform top of 100 and bottom of 0.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "cellweave.h"
#include "utility.h"

namespace cellweave {

namespace {

// Lines are gathered and handed to the unit in pieces of about this size.
constexpr std::size_t piece_size = 1 << 16;

// Gathers the file as text in memory. Records are appended through text() and followed by
// pass_on(), and close() must come last because it writes whatever is still held.
class DisvOutput {
public:
    // Twice the piece size leaves room for the record that carries the text past 65536 characters,
    // so the buffer need not grow before it is written out.
    DisvOutput(int unit, std::string_view name) : unit_(unit), name_(name) { text_.reserve(2 * piece_size); }

    std::string& text() { return text_; }

    void line(std::string_view text) {
        text_ += text;
        text_ += '\n';
    }

    void pass_on() {
        if (text_.size() >= piece_size) write_out();
    }

    // The remainder is usually shorter than a piece, so pass_on() has left it in the buffer. A
    // close that fails ends the run just as a failed write does.
    void close() {
        write_out();
        if (!util::close_unit(unit_)) failed();
    }

private:
    void write_out() {
        if (!util::write_text(unit_, text_)) failed();
        text_.clear();
    }

    [[noreturn]] void failed() {
        util::end_run_condition("The DISV file " + name_ + " could not be written completely.");
    }

    int unit_;
    std::string name_;
    std::string text_;
};

}  // namespace

void write_disv(int unit, std::string_view disv_file, const Grid& grid) {
    // Numbers that outgrow their fields are written whole and never run into
    // the number before them.
    static const util::Format vertex_line("(I8,2X,F12.3,2X,F12.3)", util::Overflow::widen);
    // With four vertices a line takes 8 + 14 + 14 + 4 + 4 * 6 = 64 characters, as long as every
    // number fits its field.
    static const util::Format cell_line("(I8,2X,F12.3,2X,F12.3,I4,1000I6)", util::Overflow::widen);

    util::console_line(" - writing abridged DISV file...");
    DisvOutput out(unit, disv_file);
    out.line("BEGIN OPTIONS");
    out.line("END OPTIONS");
    out.line("");
    out.line("BEGIN DIMENSIONS");
    out.line("  NLAY 1");
    out.line("  NCPL " + util::number_text(grid.node_count));
    // The count after the merge, not the GSF count; it must equal the number of lines in the
    // VERTICES block below.
    out.line("  NVERT " + util::number_text(grid.remaining_count));
    out.line("END DIMENSIONS");
    out.line("");
    out.line("BEGIN GRIDDATA");
    out.line("  TOP");
    out.line("  CONSTANT 100.0");
    out.line("  BOTM");
    out.line("  CONSTANT 0.0");
    out.line("END GRIDDATA");
    out.line("");
    out.line("BEGIN VERTICES");
    for (std::int32_t iv = 1; iv <= grid.remaining_count; ++iv) {
        util::format_append(out.text(), vertex_line, {iv, grid.new_x[iv - 1], grid.new_y[iv - 1]});
        out.pass_on();
    }
    out.line("END VERTICES");
    out.line("");
    out.line("BEGIN CELL2D");
    // Shared by all cells and not cleared between them, so places from n on may hold numbers of an
    // earlier cell; the span below ends at n for that reason.
    std::array<std::int32_t, max_cell_vertices> vertex_list{};
    for (std::int32_t k = 1; k <= grid.node_count; ++k) {
        const std::size_t cell = static_cast<std::size_t>(k - 1);
        const std::int32_t n = grid.cell_nvert[cell];
        // Translates GSF vertex numbers to DISV numbers: if the cell names vertex 7 and
        // new_number[6] is 3, then 3 is written. This needs the merge to have run.
        for (std::int32_t j = 0; j < n; ++j) vertex_list[j] = grid.new_number[grid.cell_vertex[cell][j] - 1];
        util::format_append(out.text(), cell_line,
                            {k, grid.cell_x[cell], grid.cell_y[cell], n,
                             std::span<const std::int32_t>(vertex_list.data(), static_cast<std::size_t>(n))});
        out.pass_on();
    }
    out.line("END CELL2D");
    // Closing comes before the message, so the console reports success only once all text is
    // written and the unit is closed.
    out.close();
    util::console_line(" - file " + std::string(disv_file) + " written ok.");
}

}  // namespace cellweave
