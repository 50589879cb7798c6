// Limits that a test puts on its own process for a while, restored when they go. They are
// POSIX resource limits: on Windows none is set, and active() says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

// Files this process writes may not grow beyond `bytes`: a write past that fails with
// EFBIG rather than ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

  private:
    std::uint64_t saved_current_ = 0;
    void (*previous_handler_)(int) = nullptr;
    bool active_ = false;
};

// Holds this process, and the processes it starts, to an address space of `bytes` while it
// lives: should a budget ever be missing, runaway input then ends in a failed allocation
// instead of taking the machine's memory. Not under AddressSanitizer, which needs a vast
// address space of its own.
class AddressSpaceCap {
  public:
    explicit AddressSpaceCap(std::uint64_t bytes);
    ~AddressSpaceCap();
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  private:
    std::uint64_t saved_current_ = 0;
    bool active_ = false;
};

// The largest resident size that any finished child process of this one (or their own
// children) reached; nullopt where the system does not keep it (Windows).
std::optional<std::uint64_t> children_peak_resident_bytes();

// A control group of the test's own, made when this is made and removed when it goes, that
// holds the programs started in it to a processor quota or a memory limit, as a container
// does (Linux, as root, where a cgroup file system can be written: the v1 `cpu` and
// `memory` hierarchies, or v2's cpu.max and memory.max; elsewhere the constructors throw
// Unavailable).
class ControlGroup {
  public:
    // At most `processors` processors' worth of time (1.5: one and a half).
    static ControlGroup with_processor_quota(double processors);
    // At most `bytes` of memory; past that the system's out-of-memory killer kills.
    static ControlGroup with_memory_limit(std::uint64_t bytes);
    ~ControlGroup();
    ControlGroup(ControlGroup&& other) noexcept;
    ControlGroup& operator=(ControlGroup&&) = delete;
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    // `argv` run inside the group: a shell moves itself in, then becomes the program.
    std::vector<std::string> run_inside(std::vector<std::string> argv) const;

  private:
    explicit ControlGroup(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;  // empty once moved from
};

}  // namespace quillmere::testing
