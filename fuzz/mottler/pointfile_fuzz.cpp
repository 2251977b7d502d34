// mottler's point files: the first byte chooses the kind (source, target,
// conditioning), the rest is the file, read by the program's own reader.
#include <cstdint>

#include "fuzz_support.h"
#include "pointfile.h"
#include "setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<mottler::PointKind>(data[0] % 3);
    const std::string& path = fuzz_support::write_input(data + 1, size - 1);
    fuzz_support::run_guarded([&] {
        if (!util::open_unit(10, path, util::Access::read, util::Form::formatted)) return;
        mottler::MottlerSetup setup;
        mottler::read_point_file(kind, 10, "points.dat", setup);
    });
    return 0;
}
