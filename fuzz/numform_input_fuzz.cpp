// The input forms Iw and Fw.d on arbitrary fields; the first byte is d.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int decimals = data[0] % 20;
    const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
    std::int32_t integer = 0;
    float single = 0;
    double real = 0;
    util::read_integer_field(field, integer);
    util::read_real_field(field, decimals, single);
    util::read_real_field(field, decimals, real);
    return 0;
}
