// Resource limits a test sets on itself with setrlimit, restored when they go.
#include "support/process_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "support/pdf_fixtures.h"

#include "conversion/platform/build_features.h"

namespace quillmere::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limited{};
    // On failure active_ stays false, and the destructor then changes nothing.
    if (::getrlimit(RLIMIT_FSIZE, &limited) != 0)
        return;
    saved_current_ = limited.rlim_cur;
    // By default SIGXFSZ ends the process. It is ignored before the limit drops, so no write can
    // meet the limit with the old handler in place.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves, and not above the hard one, which setrlimit would refuse. Leaving
    // the hard limit alone lets the destructor raise the soft one again without privileges.
    limited.rlim_cur = std::min<rlim_t>(limited.rlim_max, static_cast<rlim_t>(bytes));
    active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active_)
        std::signal(SIGXFSZ, previous_handler_);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_)
        return;
    rlimit restored{};
    ::getrlimit(RLIMIT_FSIZE, &restored);
    // The limits were read again just above, so the hard limit stays as it is now and only the
    // soft one goes back. The handler follows last, once the low limit is gone.
    restored.rlim_cur = static_cast<rlim_t>(saved_current_);
    ::setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, previous_handler_);
}

AddressSpaceCap::AddressSpaceCap(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    rlimit capped{};
    if (::getrlimit(RLIMIT_AS, &capped) == 0) {
        saved_current_ = capped.rlim_cur;
        // Clamped to the hard limit for the same reason as the file size.
        capped.rlim_cur = std::min<rlim_t>(capped.rlim_max, static_cast<rlim_t>(bytes));
        active_ = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }
#else
    // Marks the parameter as used. active_ stays false here, so the destructor does nothing.
    static_cast<void>(bytes);
#endif
}

AddressSpaceCap::~AddressSpaceCap() {
    if (!active_)
        return;
    rlimit restored{};
    ::getrlimit(RLIMIT_AS, &restored);
    restored.rlim_cur = static_cast<rlim_t>(saved_current_);
    ::setrlimit(RLIMIT_AS, &restored);
}

std::optional<std::uint64_t> children_peak_resident_bytes() {
    rusage usage{};
    if (::getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return std::nullopt;
    // Linux reports ru_maxrss in kibibytes, so 2048 becomes 2097152 bytes. Only children that have
    // been waited for are counted.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

namespace {

// Where the cgroup hierarchy of `controller` is mounted: v1's own, or v2's when it offers
// the controller (its file `file` shows in a new group).
struct Hierarchy {
    std::filesystem::path mount_point;
    bool version_2 = false;
};

std::optional<Hierarchy> hierarchy_of(const std::string& controller) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::optional<Hierarchy> version_2;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        // The number of optional fields before the lone "-" varies, so the file system type,
        // source and options are found by counting from it; the mount point is always the fifth
        // field.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        // The commas at both ends make the search match whole names: "cpu" is found in
        // "rw,cpu,cpuacct" but not in "rw,cpuset".
        const std::string options = "," + *(dash + 3) + ",";
        if (*(dash + 1) == "cgroup" && options.find("," + controller + ",") != std::string::npos)
            return Hierarchy{fields[4], false};
        // Kept only as a fallback, since a v1 mount of the controller may still follow. Whether v2
        // offers the controller shows later, when make_group() writes the settings.
        if (*(dash + 1) == "cgroup2")
            version_2 = Hierarchy{fields[4], true};
    }
    return version_2;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // Flushing makes the kernel's refusal of a value show in the stream's state before the check;
    // left to the destructor, it would go unnoticed.
    file.flush();
    if (!file)
        throw Unavailable("cannot write " + path.string() + " for a control group of the tests");
}

// A new group in the hierarchy of `controller`, with `settings` (file name, value) written.
std::filesystem::path make_group(const std::string& controller,
                                 const std::vector<std::pair<std::string, std::string>>& v1,
                                 const std::vector<std::pair<std::string, std::string>>& v2) {
    if (::geteuid() != 0)
        throw Unavailable("only root can make control groups here");
    const auto hierarchy = hierarchy_of(controller);
    if (!hierarchy)
        throw Unavailable("no cgroup hierarchy offers the " + controller + " controller here");
    // The process id and the clock keep groups of parallel and successive tests apart.
    const std::filesystem::path folder =
        hierarchy->mount_point / ("quillmere-test-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(std::chrono::steady_clock::now()
                                                     .time_since_epoch()
                                                     .count()));
    std::error_code error;
    if (hierarchy->version_2) {
        // In v2 a group has a controller's files only if its parent enables it. A failure here is
        // not checked, but write_file() then throws for the missing file.
        std::ofstream(hierarchy->mount_point / "cgroup.subtree_control") << "+" << controller;
    }
    // This is also false when the folder already exists, so an existing group is never taken over.
    if (!std::filesystem::create_directory(folder, error))
        throw Unavailable("cannot make a control group in " + hierarchy->mount_point.string());
    try {
        for (const auto& [name, value] : hierarchy->version_2 ? v2 : v1)
            write_file(folder / name, value);
    } catch (...) {
        // No ControlGroup owns the folder yet, so it is removed here before the error goes on.
        std::filesystem::remove(folder, error);
        throw;
    }
    return folder;
}

}  // namespace

ControlGroup ControlGroup::with_processor_quota(double processors) {
    const long period = 100'000;
    // Quota and period are in microseconds: 1.5 processors give 150000 in each 100000.
    const std::string quota = std::to_string(std::lround(processors * static_cast<double>(period)));
    return ControlGroup(make_group("cpu",
                                   {{"cpu.cfs_period_us", std::to_string(period)},
                                    {"cpu.cfs_quota_us", quota}},
                                   {{"cpu.max", quota + " " + std::to_string(period)}}));
}

ControlGroup ControlGroup::with_memory_limit(std::uint64_t bytes) {
    const std::string limit = std::to_string(bytes);
    // In v2 swap is set to 0 so that the group can't get past its limit by swapping.
    return ControlGroup(make_group("memory", {{"memory.limit_in_bytes", limit}},
                                   {{"memory.max", limit}, {"memory.swap.max", "0"}}));
}

// The source is left with an empty path, which its destructor takes as nothing to remove.
ControlGroup::ControlGroup(ControlGroup&& other) noexcept
    : folder_(std::exchange(other.folder_, {})) {}

ControlGroup::~ControlGroup() {
    if (folder_.empty())
        return;
    // The programs run in it have ended; a group is removed once it holds no process, which
    // the system may see a moment later.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code error;
        // Success or a folder already gone ends the wait; otherwise it tries for about two seconds
        // and then leaves the group behind.
        if (std::filesystem::remove(folder_, error) || !std::filesystem::exists(folder_))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> ControlGroup::run_inside(std::vector<std::string> argv) const {
    // The procs path becomes the script's $0 and the original arguments "$@", so spaces in them
    // survive. exec keeps the process id that was just written, and && keeps the program from
    // running outside the group if joining fails.
    argv.insert(argv.begin(), {"/bin/sh", "-c", "echo $$ > \"$0\" && exec \"$@\"",
                               (folder_ / "cgroup.procs").string()});
    return argv;
}

}  // namespace quillmere::testing
