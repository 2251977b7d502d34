// The free-format reader on a file: the first byte chooses the receiving list,
// the rest is the file; reads go on until the end of the file.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string& path = fuzz_support::write_input(data + 1, size - 1);
    fuzz_support::run_guarded([&] {
        if (!util::open_unit(10, path, util::Access::read, util::Form::formatted)) return;
        std::int32_t integer = 0;
        float single = 0;
        double real = 0;
        std::string text(choice % 7 + 1, ' ');
        std::array<double, 5> reals{};
        std::array<std::int32_t, 3> integers{};
        for (int reads = 0; reads < 10000; ++reads) {
            util::ReadOutcome outcome = util::ReadOutcome::done;
            switch (choice % 6) {
                case 0: outcome = util::free_read(10, {integer, real, text}); break;
                case 1: outcome = util::free_read(10, {std::span<double>(reals)}); break;
                case 2: outcome = util::free_read(10, {text, std::span<std::int32_t>(integers)}); break;
                case 3: outcome = util::free_read(10, {single, integer}); break;
                case 4: outcome = util::free_read(10, {}); break;
                default: outcome = util::free_read(10, {text, text, real}); break;
            }
            if (outcome == util::ReadOutcome::end) break;
        }
    });
    return 0;
}
