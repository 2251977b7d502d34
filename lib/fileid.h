// The identity of files, as the platform tells it: two names, or a name and
// an open stream, are the same file when the platform gives them one device
// and one file number (symbolic links followed, hard links alike).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace util {

struct FileId {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<std::uint64_t>()(id.number * 0x9E3779B97F4A7C15u ^ id.device);
    }
};

// The file that the name leads to; nullopt when there is none (yet).
std::optional<FileId> file_id(const std::string& name);

// The file open on the stream.
std::optional<FileId> file_id(std::FILE* stream);

}  // namespace util
