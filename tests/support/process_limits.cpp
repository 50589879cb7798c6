// Resource limits a test sets on itself with setrlimit, restored when they go.
#include "support/process_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "conversion/platform/build_features.h"

namespace quillmere::testing {

// Lowers a soft resource limit in the constructor and puts the saved value back in the destructor,
// leaving the hard limit alone so that no privilege is needed to raise the soft one again. active_
// tells whether the limit was set; if not, the destructor does nothing. The limits belong to the
// whole process, so overlapping objects of one class must go in reverse order of creation.
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limited{};
    if (::getrlimit(RLIMIT_FSIZE, &limited) != 0)
        return;
    saved_current_ = limited.rlim_cur;
    // Ignored before the limit is lowered, so that no write can meet the new limit while the
    // signal still ends the process.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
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
    // The limit goes up before the old handler returns, for the same reason.
    restored.rlim_cur = static_cast<rlim_t>(saved_current_);
    ::setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, previous_handler_);
}

AddressSpaceCap::AddressSpaceCap(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    rlimit capped{};
    if (::getrlimit(RLIMIT_AS, &capped) == 0) {
        saved_current_ = capped.rlim_cur;
        capped.rlim_cur = std::min<rlim_t>(capped.rlim_max, static_cast<rlim_t>(bytes));
        active_ = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }
#else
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
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace quillmere::testing
