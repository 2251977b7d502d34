// The number of processors this process may run on. Part of the platform
// layer: the rest of the suite stays standard C++.
#pragma once

namespace util {

// The processors of the process's affinity mask, fewer where a CPU quota of
// its control group (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us) allows less
// time than they have: the quota rounded up to whole processors. At least 1;
// the machine's processors where the system tells neither.
unsigned usable_processors();

}  // namespace util
