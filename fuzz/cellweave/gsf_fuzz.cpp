// A fuzzed GSF file taken through a whole cellweave run after the dialogue:
// reading with every record check, the cell checks, the merge (which must
// give the scan's result) and the DISV file. Console output goes nowhere.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cellweave.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::write_input(data, size);
    const std::string disv = path + ".disv";
    fuzz_support::run_guarded([&] {
        if (!util::open_unit(10, path, util::Access::read, util::Form::formatted)) return;
        if (!util::open_unit(11, disv, util::Access::write, util::Form::formatted)) return;
        cellweave::Grid grid;
        cellweave::read_gsf(10, "fuzz.gsf", 5.0, grid);
        cellweave::check_cells(grid);
        cellweave::Grid scanned = grid;
        const std::int32_t removed = cellweave::merge_top_vertices(grid, cellweave::MergeMethod::indexed);
        if (removed != cellweave::merge_top_vertices(scanned, cellweave::MergeMethod::scan) ||
            grid.new_number != scanned.new_number || grid.remaining_count != scanned.remaining_count ||
            std::memcmp(grid.new_x.data(), scanned.new_x.data(), grid.new_x.size() * sizeof(double)) != 0 ||
            std::memcmp(grid.new_y.data(), scanned.new_y.data(), grid.new_y.size() * sizeof(double)) != 0)
            std::abort();  // the index must give what the scan gives
        cellweave::write_disv(11, disv, grid);
    });
    std::remove(disv.c_str());
    return 0;
}
