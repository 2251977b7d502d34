#include "processors.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace util {
namespace {

std::optional<unsigned> affinity_processors() {
    // Larger sets than the default cpu_set_t, for machines of many processors.
    for (int size = 1024; size <= 1 << 16; size *= 4) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const int status = sched_getaffinity(0, bytes, set);
        const int count = status == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (status == 0) return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
    }
    return std::nullopt;
}

// Processors' worth of time in `period` for `quota` (both in microseconds),
// rounded up.
std::optional<unsigned> quota_processors(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    const long long whole = (quota + period - 1) / period;
    return static_cast<unsigned>(std::min<long long>(whole, std::numeric_limits<unsigned>::max()));
}

std::optional<unsigned> fewer(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// cgroup v2: "max 100000" (no quota) or "<quota> <period>".
std::optional<unsigned> read_cpu_max(const std::string& folder) {
    std::ifstream file(folder + "/cpu.max");
    std::string quota;
    long long period = 0;
    if (!(file >> quota >> period) || quota == "max") return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(quota.c_str(), &end, 10);
    if (end == quota.c_str() || *end != '\0') return std::nullopt;
    return quota_processors(value, period);
}

// cgroup v1: cpu.cfs_quota_us (-1: no quota) over cpu.cfs_period_us.
std::optional<unsigned> read_cfs_quota(const std::string& folder) {
    std::ifstream quota_file(folder + "/cpu.cfs_quota_us");
    std::ifstream period_file(folder + "/cpu.cfs_period_us");
    long long quota = 0;
    long long period = 0;
    if (!(quota_file >> quota) || !(period_file >> period)) return std::nullopt;
    return quota_processors(quota, period);
}

// The tightest quota of the group `path` under `root` and of the groups
// above it. Inside a container the group's path may not exist under the
// mount, whose root is then the container's own group: it is read too.
template <typename Reader>
std::optional<unsigned> tightest_quota(const std::string& root, std::string path, Reader read) {
    std::optional<unsigned> tightest = read(root);
    while (!path.empty() && path != "/") {
        tightest = fewer(tightest, read(root + path));
        path.erase(path.find_last_of('/'));
    }
    return tightest;
}

std::optional<unsigned> cgroup_quota_processors() {
    std::ifstream groups("/proc/self/cgroup");
    std::optional<unsigned> tightest;
    std::string line;
    // Lines "<id>:<controllers>:<path>"; "0::<path>" is the cgroup v2 group.
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            tightest = fewer(tightest, tightest_quota("/sys/fs/cgroup", path, read_cpu_max));
            continue;
        }
        std::stringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name != "cpu") continue;
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
                tightest = fewer(tightest, tightest_quota(mount, path, read_cfs_quota));
        }
    }
    return tightest;
}

}  // namespace

unsigned usable_processors() {
    const unsigned allowed = affinity_processors().value_or(std::thread::hardware_concurrency());
    return std::max(1u, fewer(allowed, cgroup_quota_processors()).value_or(allowed));
}

}  // namespace util
