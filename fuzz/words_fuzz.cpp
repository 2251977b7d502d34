// linesplit and the word conversions on line_buffer, the reading of a line's
// numbers from its own text (and its fast path) against them, and the
// whole-text conversions: the first byte is the number of words asked for.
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
        // The line read as its own text, by the fast path or either way,
        // must give the words and values that the slow path finds.
        std::array<double, util::max_words> fast{}, read{};
        const bool taken = util::split_plain_numbers(text, words, fast);
        const util::NumberWords number_words =
            words >= 1 && words <= 100 ? util::read_number_words(text, words, read)
                                       : util::NumberWords{util::NumberWords::Outcome::too_few, 0};
        int ifail = 0;
        util::linesplit(ifail, words);
        if (taken && ifail != 0) std::abort();
        if (words >= 1 && words <= 100 && (ifail != 0) != (number_words.outcome == util::NumberWords::Outcome::too_few))
            std::abort();
        const int found = ifail == 0 ? words : 0;
        for (int k = 1; k <= found; ++k) {
            util::char2int(ifail, k);
            util::char2real(ifail, k);
            const double value = util::char2double(ifail, k);
            const auto i = static_cast<std::size_t>(k - 1);
            if (taken && (ifail != 0 || std::memcmp(&value, &fast[i], sizeof value) != 0)) std::abort();
            if (k <= number_words.converted && (ifail != 0 || std::memcmp(&value, &read[i], sizeof value) != 0))
                std::abort();
            if (k == number_words.converted + 1 && number_words.outcome == util::NumberWords::Outcome::not_a_number &&
                ifail == 0)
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
