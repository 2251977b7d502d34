// Platform layer: the only POSIX calls of the suite's file identity.
#include "fileid.h"

#include <sys/stat.h>

namespace util {

namespace {

FileId id_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileId> file_id(const std::string& name) {
    struct stat status {};
    if (name.empty() || ::stat(name.c_str(), &status) != 0) return std::nullopt;
    return id_of(status);
}

std::optional<FileId> file_id(std::FILE* stream) {
    struct stat status {};
    if (stream == nullptr || ::fstat(::fileno(stream), &status) != 0) return std::nullopt;
    return id_of(status);
}

}  // namespace util
