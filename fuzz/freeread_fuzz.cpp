// The free-format reader on a file: the first byte chooses the receiving list,
// the rest is the file; reads go on until the end of the file. Where the file
// begins with a line of plain values separated by blanks, the first read of
// five reals must give what the input form F reads from each value, and is
// refused when one of them reads as infinite or NaN.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

// The words of the first line when it holds nothing but values separated by
// blanks (no commas, slashes, quotes, repeat counts or tabs).
bool plain_first_line(std::string_view bytes, std::vector<std::string_view>& words) {
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_of(",/'\"*\t\r\0") != std::string_view::npos) return false;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return true;
}

}  // namespace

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
        const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        std::vector<std::string_view> words;
        const bool check = choice % 6 == 1 && plain_first_line(bytes, words) && words.size() >= reals.size();
        for (int reads = 0; reads < 10000; ++reads) {
            util::ReadOutcome outcome = util::ReadOutcome::done;
            switch (choice % 6) {
                case 0: outcome = util::free_read(10, {integer, real, text}); break;
                case 1:
                    outcome = util::free_read(10, {std::span<double>(reals)});
                    if (check && reads == 0) {
                        bool all_read = true;
                        for (std::size_t k = 0; k < reals.size() && all_read; ++k) {
                            double expected = 0;
                            all_read = util::read_real_field(words[k], 0, expected) && std::isfinite(expected);
                            if (all_read && outcome == util::ReadOutcome::done && reals[k] != expected)
                                std::abort();  // another value than the form F gives
                        }
                        if ((outcome == util::ReadOutcome::done) != all_read) std::abort();
                    }
                    break;
                case 2: outcome = util::free_read(10, {text, std::span<std::int32_t>(integers)}); break;
                case 3: outcome = util::free_read(10, {single, integer}); break;
                case 4: outcome = util::free_read(10, {}); break;
                default: outcome = util::free_read(10, {util::FreeItem::with_slashes(text), text, real}); break;
            }
            if (outcome == util::ReadOutcome::end) break;
        }
    });
    return 0;
}
