// probesort's observation CSV files: the bytes are cut at lines "%%" into
// up to three files of one series (an empty piece is a missing file), read
// by the program's own reader; the per-observation files are then written
// into a scratch folder, so that every value read also goes through G0.11.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "regroup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string base = fuzz_support::input_path("obs");
    for (int k = 0; k < 3; ++k) {
        const std::string name = base + "." + std::to_string(k + 1);
        const std::string_view text = fuzz_support::piece(bytes, "\n%%\n", k);
        std::remove(name.c_str());
        if (!text.empty()) fuzz_support::write_piece("obs." + std::to_string(k + 1), text);
    }
    static const std::string out_folder = [] {
        std::string folder = fuzz_support::input_path("out");
        std::filesystem::create_directories(folder);
        fuzz_support::made_files().insert(folder);  // emptied after every run
        return folder + "/";
    }();
    fuzz_support::run_guarded([&] {
        probesort::Answers answers;
        answers.file_base = util::field(base, probesort::answer_length);
        answers.first_index = 1;
        answers.second_index = 3;
        answers.file_prefix = util::field("o", probesort::prefix_length);
        answers.time_factor = 86400.0;
        const probesort::Observations obs = probesort::read_series(answers);
        // The check refuses every name that would lead outside the scratch folder.
        probesort::check_output_names(obs, answers.file_prefix);
        const std::string previous = std::filesystem::current_path();
        std::filesystem::current_path(out_folder);
        try {
            probesort::write_series(obs, answers.file_prefix);
        } catch (...) {
            std::filesystem::current_path(previous);
            throw;
        }
        std::filesystem::current_path(previous);
    });
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out_folder, error))
        std::filesystem::remove(entry.path(), error);
    return 0;
}
