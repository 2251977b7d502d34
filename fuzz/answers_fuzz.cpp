// The console answers: the bytes are the console input (unit 5), read by the
// library's answer readers in turn, as the programs' questions read them:
// the file-name question up to the name, the keyboard number reads, and the
// free-format reads of heatsheaf's and rowsheaf's questions. The
// first byte chooses the order; the end of the input ends the run.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string& path = fuzz_support::write_input(data + 1, size - 1);
    if (!std::freopen(path.c_str(), "rb", stdin)) return 0;
    fuzz_support::run_guarded([&] {
        for (int question = 0; question < 1000; ++question) {
            switch ((choice + question) % 6) {
                case 0: {
                    // The file-name question, up to the name (nothing is opened).
                    std::string name;
                    int unit = 0;
                    util::ask_file({.prompt = " ?",
                                    .name_length = choice % 2 == 0 ? 256u : 20u,
                                    .escape = choice % 3 == 0 ? util::EscapeTest::letter_first
                                                              : util::EscapeTest::left_adjusted,
                                    .blank_is_none = true},
                                   name, unit);
                    break;
                }
                case 1: {
                    std::int32_t value = 0;
                    util::int_key_read(value);
                    break;
                }
                case 2: {
                    double value = 0;
                    util::double_key_read(value);
                    break;
                }
                case 3: {
                    float value = 0;
                    util::real_key_read(value);
                    break;
                }
                case 4: {
                    std::string name;
                    if (util::free_read_name(util::console_input_unit, name) == util::ReadOutcome::end) return;
                    util::ask_series_base(" ?");
                    break;
                }
                default: {
                    std::int32_t index = 0;
                    if (util::free_read(util::console_input_unit, {index}) == util::ReadOutcome::end) return;
                    break;
                }
            }
            util::escape_flag = 0;
        }
    });
    return 0;
}
