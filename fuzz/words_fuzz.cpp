// linesplit and the word conversions on line_buffer, and the whole-text
// conversions: the first byte is the number of words asked for.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int words = data[0] % 102;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz_support::run_guarded([&] {
        util::line_buffer = util::field(text, util::line_buffer_length);
        int ifail = 0;
        util::linesplit(ifail, words);
        const int found = ifail == 0 ? words : 0;
        for (int k = 1; k <= found; ++k) {
            util::char2int(ifail, k);
            util::char2real(ifail, k);
            util::char2double(ifail, k);
        }
        std::int32_t integer = 0;
        float single = 0;
        double real = 0;
        const std::string_view whole = text.substr(0, 9999);
        util::a2i(ifail, whole, integer);
        util::a2r(ifail, whole, single);
        util::a2d(ifail, whole, real);
        std::string copy(whole);
        util::casetrans(copy, words % 2 ? "lo" : "hi");
    });
    return 0;
}
