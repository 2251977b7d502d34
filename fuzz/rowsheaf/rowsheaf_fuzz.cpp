// rowsheaf's indexed CSV files, through the program's whole run in-process.
#include <cstdint>

#include "fuzz_support.h"
#include "rowsheaf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::run_indexed_series(data, size, "row", rowsheaf::program_body);
    return 0;
}
