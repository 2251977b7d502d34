// rowsheaf's indexed CSV files: the bytes are cut at lines "%%" into up to
// three files of one series (an empty piece is a missing file); the first
// byte chooses how many of them the index range takes. The program's whole
// run, in-process, with its answers on the console input; the joined file
// goes to /dev/null.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "rowsheaf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int last_index = 1 + data[0] % 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string base = fuzz_support::input_path("row");
    for (int k = 0; k < 3; ++k) {
        const std::string tag = "row." + std::to_string(k + 1);
        const std::string_view text = fuzz_support::piece(bytes, "\n%%\n", k);
        std::remove(fuzz_support::input_path(tag).c_str());
        if (!text.empty()) fuzz_support::write_piece(tag, text);
    }
    const std::string answers = "'" + base + "'\n1\n" + std::to_string(last_index) + "\n'/dev/null'\n";
    const std::string console = fuzz_support::write_piece("answers", answers);
    if (!std::freopen(console.c_str(), "rb", stdin)) return 0;
    fuzz_support::run_guarded([] { rowsheaf::program_body(); });
    return 0;
}
