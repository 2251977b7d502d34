// The console answers: the bytes are the console input (unit 5), read by the
// library's answer readers in turn, as the programs' questions read them:
// whole answers with the escape test and getfile, the keyboard number reads,
// and the free-format reads of heatsheaf's and rowsheaf's questions. The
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
                    std::string answer = util::read_answer(256);
                    util::left_adjust(answer);
                    if (util::is_escape_answer(answer)) break;
                    std::string name(256, ' ');
                    int ifail = 0;
                    int iend = static_cast<int>(util::last_nonblank(answer));
                    util::getfile(ifail, answer, name, 1, iend);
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
                    std::string name(256, ' ');
                    if (util::free_read(util::console_input_unit, {name}) == util::ReadOutcome::end) return;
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
