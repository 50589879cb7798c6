// The processor cores this process may use: its affinity, and the quota a container or a
// job holds it to.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conversion/platform/this_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace quillmere {
namespace {

#ifdef _WIN32

std::size_t bits_set(DWORD_PTR mask) {
    std::size_t count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// The processors of the process's affinity mask; with a mask that spans the whole group,
// every processor the system has (a process may run in several groups on large machines).
std::size_t processors_allowed() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return std::max<std::size_t>(1, std::thread::hardware_concurrency());
    if (process == system)
        return std::max<std::size_t>(1, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    return bits_set(process);
}

// The share of all the system's processors that the job this process runs in may use, as
// a number of processors; none when no job limits the rate.
std::optional<double> processors_of_quota() {
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate,
                                   sizeof rate, nullptr) ||
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0)
        return std::nullopt;
    // A rate between a least and a most: the most is the high word of the rate (MinGW's
    // headers name neither the flag nor the words).
    constexpr DWORD min_max_rate = 0x10;
    DWORD hundredths_of_a_percent = 0;
    if ((rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0) {
        hundredths_of_a_percent = rate.CpuRate;
    } else if ((rate.ControlFlags & min_max_rate) != 0) {
        hundredths_of_a_percent = HIWORD(rate.CpuRate);
    } else {
        return std::nullopt;  // a weight shares the processors, it does not cap them
    }
    const double all = std::max<DWORD>(1, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    return all * hundredths_of_a_percent / 10000.0;
}

#else

std::size_t processors_allowed() {
    // The mask is as large as the system's processors need; a fixed cpu_set_t holds 1,024.
    for (std::size_t processors = CPU_SETSIZE; processors <= 1 << 20; processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const int got = ::sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0)
            return static_cast<std::size_t>(std::max(1, count));
        if (errno != EINVAL)
            break;
    }
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool lists(const std::string& comma_separated, const std::string& item) {
    std::istringstream in(comma_separated);
    for (std::string each; std::getline(in, each, ',');) {
        if (each == item)
            return true;
    }
    return false;
}

// A mounted cgroup hierarchy: where it is mounted and which cgroup its root is.
struct Hierarchy {
    std::string mount_point;
    std::string root;
};

// The cgroup v2 hierarchy, or the v1 hierarchy that holds the cpu controller.
std::optional<Hierarchy> mounted_hierarchy(bool version_2) {
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source
        // super-options
        const std::vector<std::string> words = words_of(line);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 4)
            continue;
        const std::string& type = *(dash + 1);
        if (version_2 ? type == "cgroup2" : type == "cgroup" && lists(*(dash + 3), "cpu"))
            return Hierarchy{words[4], words[3]};
    }
    return std::nullopt;
}

// This process's cgroup in the v2 hierarchy, or in the v1 hierarchy of the cpu controller.
std::optional<std::string> own_cgroup(bool version_2) {
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // hierarchy-id:controllers:path
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (version_2 ? id == "0" && controllers.empty() : lists(controllers, "cpu"))
            return line.substr(second + 1);
    }
    return std::nullopt;
}

std::optional<std::string> first_line(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    return line;
}

// The quota of one cgroup folder, as processors; none when it sets none.
std::optional<double> quota_in(const std::string& folder, bool version_2) {
    if (version_2) {
        // "max 100000", or "50000 100000" for half a processor.
        const auto line = first_line(folder + "/cpu.max");
        if (!line)
            return std::nullopt;
        const std::vector<std::string> words = words_of(*line);
        if (words.size() != 2 || words[0] == "max")
            return std::nullopt;
        const double quota = std::strtod(words[0].c_str(), nullptr);
        const double period = std::strtod(words[1].c_str(), nullptr);
        return quota > 0 && period > 0 ? std::optional(quota / period) : std::nullopt;
    }
    const auto quota_line = first_line(folder + "/cpu.cfs_quota_us");
    const auto period_line = first_line(folder + "/cpu.cfs_period_us");
    if (!quota_line || !period_line)
        return std::nullopt;
    const double quota = std::strtod(quota_line->c_str(), nullptr);  // -1: none
    const double period = std::strtod(period_line->c_str(), nullptr);
    return quota > 0 && period > 0 ? std::optional(quota / period) : std::nullopt;
}

// The tightest quota of this process's cgroup and those above it, in one hierarchy.
std::optional<double> quota_of_hierarchy(bool version_2) {
    const auto hierarchy = mounted_hierarchy(version_2);
    const auto group = own_cgroup(version_2);
    if (!hierarchy || !group)
        return std::nullopt;
    // The cgroup as seen from the mount's root: inside a container the mount's root is
    // often the container's own cgroup, and /proc/self/cgroup may name it in full.
    std::string relative = *group;
    if (hierarchy->root != "/" && relative.starts_with(hierarchy->root))
        relative = relative.substr(hierarchy->root.size());
    std::optional<double> tightest;
    for (;;) {
        const auto quota = quota_in(hierarchy->mount_point + relative, version_2);
        if (quota && (!tightest || *quota < *tightest))
            tightest = quota;
        if (relative.empty() || relative == "/")
            break;
        relative = relative.substr(0, relative.rfind('/'));
    }
    return tightest;
}

std::optional<double> processors_of_quota() {
    const auto version_2 = quota_of_hierarchy(true);
    const auto version_1 = quota_of_hierarchy(false);
    if (version_2 && version_1)
        return std::min(*version_2, *version_1);
    return version_2 ? version_2 : version_1;
}

#endif

}  // namespace

std::size_t usable_processor_cores() {
    std::size_t cores = processors_allowed();
    // A quota is set on the cgroup from outside, once, where the affinity may change with
    // the process's own threads: the cgroup files are read once for the process.
    static const std::optional<double> process_quota = processors_of_quota();
    if (const auto& quota = process_quota)
        cores = std::min(cores, static_cast<std::size_t>(std::ceil(*quota - 1e-9)));
    return std::max<std::size_t>(1, cores);
}

}  // namespace quillmere
