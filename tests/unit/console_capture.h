// Runs library code against a console of given answers, in-process: standard
// input is reopened on a file of the answers, standard output and standard
// error are captured, and an end of the run is caught with its status.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "test_support.h"
#include "utility.h"

namespace console_capture {

struct Run {
    std::string output;         // the bytes written to standard output
    std::string errors;         // the bytes written to standard error
    std::optional<int> status;  // set when the code ended the run
};

inline Run with_console(const std::string& answers, const std::function<void()>& body) {
    test_support::ScratchDir scratch;
    const std::string path = scratch.write("answers", answers);
    util::console_flush();
    EXPECT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Run run;
    try {
        body();
    } catch (const util::RunEnd& end) {
        run.status = end.status;
    }
    util::console_flush();
    std::fflush(stderr);
    run.errors = testing::internal::GetCapturedStderr();
    run.output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    return run;
}

// Makes a folder the current one for the guard's lifetime.
class CurrentDir {
public:
    explicit CurrentDir(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDir() { std::filesystem::current_path(saved_); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::filesystem::path saved_;
};

// The two lines that a programming-error stop writes.
inline std::string programming_error(const std::string& routine) {
    return "\n *** PROGRAMMING ERROR CALLING SUBROUTINE " + routine + " ***\n";
}

}  // namespace console_capture
