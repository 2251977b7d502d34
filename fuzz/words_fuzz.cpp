// linesplit and the word conversions on line_buffer, the quick road for
// lines of plain numbers against them, and the whole-text conversions: the
// first byte is the number of words asked for.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int words = data[0] % 102;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz_support::run_guarded([&] {
        util::line_buffer = util::field(text, util::line_buffer_length);
        // The quick road for lines of plain numbers, when it takes the line,
        // must find the words and the values that the whole way finds.
        std::array<double, util::max_words> quick{};
        const bool taken = util::split_plain_numbers(words, quick);
        const std::array<int, util::max_words> quick_begin = util::word_begin, quick_end = util::word_end;
        // The same line read as its own text: the same decision and values.
        std::array<double, util::max_words> from_text{};
        if (util::split_plain_numbers(text, words, from_text) != taken ||
            (taken && std::memcmp(from_text.data(), quick.data(), sizeof(double) * static_cast<std::size_t>(words)) != 0))
            std::abort();
        int ifail = 0;
        util::linesplit(ifail, words);
        if (taken && ifail != 0) std::abort();
        const int found = ifail == 0 ? words : 0;
        for (int k = 1; k <= found; ++k) {
            util::char2int(ifail, k);
            util::char2real(ifail, k);
            const double value = util::char2double(ifail, k);
            const auto i = static_cast<std::size_t>(k - 1);
            if (taken && (ifail != 0 || std::memcmp(&value, &quick[i], sizeof value) != 0 ||
                          quick_begin[i] != util::word_begin[i] || quick_end[i] != util::word_end[i]))
                std::abort();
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
