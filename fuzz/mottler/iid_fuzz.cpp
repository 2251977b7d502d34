// mottler's IID files, text and binary: the program's own dialogue and
// generation, in-process, on fixed point files and answers, with the fuzzer's
// bytes as the IID file. The first byte chooses the form (bit 0: binary), the
// number of realisations (1 to 4) and the block size; the dialogue reads the
// file's two counts, the block loop its values. The field goes to /dev/null.
#include <cstdint>
#include <cstdio>
#include <string>

#include "dialogue.h"
#include "fuzz_support.h"
#include "generation_options.h"
#include "setup.h"

namespace {

std::string write_text(std::string_view tag, std::string_view text) { return fuzz_support::write_piece(tag, text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string sources = write_text("s.dat", "x y area\n0 0 1\n10 0 2\n0 10 1.5\n10 10 0.5\n");
    static const std::string targets =
        write_text("t.dat", "x y mean var aa anis bearing\n5 5 10 1 20 1 30\n2 3 100 2 15 2 -90\n");
    const bool binary = data[0] & 1;
    const int realisations = 1 + (data[0] >> 1) % 4;
    const int block_size = 1 + (data[0] >> 3) % realisations;
    const std::string iid = fuzz_support::write_file(binary ? "iid.bin" : "iid.txt", data + 1, size - 1);
    const std::string answers = sources + "\n" + targets + "\n\n" + iid + "\nn\nx\n\n\n" +
                                std::to_string(realisations) + "\n/dev/null\n\n\n" + std::to_string(block_size) +
                                "\n";
    const std::string console = write_text("answers", answers);
    if (!std::freopen(console.c_str(), "rb", stdin)) return 0;
    fuzz_support::run_guarded([&] {
        mottler::MottlerSetup setup;
        mottler::run_dialogue(setup);
        mottler::run_generation(setup, {.threads = 1});
    });
    return 0;
}
