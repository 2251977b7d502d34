#include "runtimeformat.h"

#include <map>
#include <mutex>
#include <string>

namespace util {

const Format& run_time_format(std::string_view text) {
    static std::mutex lock;
    // A map's elements stay where they are as it grows, so a format handed
    // out stays valid.
    static std::map<std::string, Format, std::less<>> formats;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = formats.find(text);
    if (found == formats.end()) found = formats.emplace(std::string(text), Format(text)).first;
    return found->second;
}

}  // namespace util
