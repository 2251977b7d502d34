// Shared by the fuzz targets: the fuzzer's bytes as a file on a unit, so that
// every target drives the real reading code through the unit table.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "utility.h"

namespace fuzz_support {

// A file under /dev/shm (or /tmp) that holds the bytes of one run.
inline const std::string& input_path() {
    static const std::string path = [] {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/suite-fuzz-" + std::to_string(getpid());
    }();
    return path;
}

inline const std::string& write_input(const std::uint8_t* data, std::size_t size) {
    const std::string& path = input_path();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

// Runs the body; an end of the run (a programming-error stop, a fatal message)
// is an outcome, not a finding. Every unit is closed afterwards.
template <typename Body>
void run_guarded(Body body) {
    try {
        body();
    } catch (const util::RunEnd&) {
    }
    util::close_files();
}

}  // namespace fuzz_support
