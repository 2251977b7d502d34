// Helpers shared by the library's unit tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// A scratch folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        // The process id keeps apart test programs running at once, and the counter keeps apart
        // the folders within one program, so two tests do not share files.
        path_ = std::filesystem::temp_directory_path() /
                ("suite-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // With the error code a failed removal is ignored; without it remove_all could throw out
        // of a destructor and end the program.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }

private:
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace test_support
