// Shared by the fuzz targets: the fuzzer's bytes as a file on a unit, so that
// every target drives the real reading code through the unit table.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "utility.h"

namespace fuzz_support {

// Console output (messages, confirmations) goes to /dev/null: the writes
// still happen and succeed, as they would on a terminal, but the fuzzer's own
// report on standard error stays readable and the runs stay fast.
inline const bool console_silenced = [] {
    return std::freopen("/dev/null", "w", stdout) != nullptr;
}();

// A file under /dev/shm (or /tmp) that holds the bytes of one run; `tag`
// tells apart several files of one run.
inline std::string input_path(std::string_view tag = "in") {
    static const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/suite-fuzz-" + std::to_string(getpid()) + "-" + std::string(tag);
}

// The files a run made, removed when the fuzzer ends.
inline std::set<std::string>& made_files() {
    static std::set<std::string> paths;
    static const bool cleared_at_exit = [] {
        return std::atexit([] {
            for (const std::string& path : made_files()) std::remove(path.c_str());
        }) == 0;
    }();
    (void)cleared_at_exit;
    return paths;
}

inline std::string write_file(std::string_view tag, const std::uint8_t* data, std::size_t size) {
    const std::string path = input_path(tag);
    made_files().insert(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

inline const std::string& write_input(const std::uint8_t* data, std::size_t size) {
    static std::string path;
    path = write_file("in", data, size);
    return path;
}

// The bytes of a run cut into pieces at a separator line, for targets that
// read several files (or a file and the console answers): piece k is the
// text between the k-th and the (k+1)-th occurrence of `separator`.
inline std::string_view piece(std::string_view bytes, std::string_view separator, int k) {
    std::size_t begin = 0;
    for (int i = 0; i < k; ++i) {
        const std::size_t at = bytes.find(separator, begin);
        if (at == std::string_view::npos) return {};
        begin = at + separator.size();
    }
    const std::size_t end = bytes.find(separator, begin);
    return bytes.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

inline std::string write_piece(std::string_view tag, std::string_view bytes) {
    return write_file(tag, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Runs the body; an end of the run (a fatal message, a condition end) is an
// outcome, not a finding, and so is a refused allocation that the program's
// shared main would report. Any other exception (an internal error that the
// shared main would turn into status 2) escapes and is a finding. Every unit
// is closed afterwards and the shared state is cleared for the next run.
template <typename Body>
void run_guarded(Body body) {
    try {
        body();
    } catch (const util::RunEnd&) {
    } catch (const std::bad_alloc&) {
    }
    util::close_files();
    util::forget_inputs();
    util::escape_flag = 0;
    util::message_count = 0;
}

// A whole run of a program that joins an indexed series (rowsheaf,
// heatsheaf): the bytes after the first are cut at lines "%%" into up to
// three files <tag>.1 to <tag>.3 of one series (an empty piece is a missing
// file); the first byte chooses how many of them the index range takes. The
// answers go in on the console input and the output file is /dev/null.
inline void run_indexed_series(const std::uint8_t* data, std::size_t size, const std::string& tag,
                               void (*program_body)()) {
    if (size == 0) return;
    const int last_index = 1 + data[0] % 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string base = input_path(tag);
    for (int k = 0; k < 3; ++k) {
        const std::string file_tag = tag + "." + std::to_string(k + 1);
        const std::string_view text = piece(bytes, "\n%%\n", k);
        std::remove(input_path(file_tag).c_str());
        if (!text.empty()) write_piece(file_tag, text);
    }
    const std::string answers = "'" + base + "'\n1\n" + std::to_string(last_index) + "\n'/dev/null'\n";
    const std::string console = write_piece("answers", answers);
    if (!std::freopen(console.c_str(), "rb", stdin)) return;
    run_guarded(program_body);
}

}  // namespace fuzz_support
