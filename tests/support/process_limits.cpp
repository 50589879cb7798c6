// Resource limits a test sets on itself with setrlimit, restored when they go.
#include "support/process_limits.h"

#include <algorithm>
#include <csignal>

#include "conversion/platform/build_features.h"

namespace quillmere::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        return;
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = std::min(saved_.rlim_max, bytes);
    active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active_)
        std::signal(SIGXFSZ, previous_handler_);
}

FileSizeLimit::~FileSizeLimit() {
    if (!active_)
        return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
}

AddressSpaceCap::AddressSpaceCap(std::uint64_t bytes) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    if (::getrlimit(RLIMIT_AS, &saved_) == 0) {
        rlimit capped = saved_;
        capped.rlim_cur = std::min<rlim_t>(saved_.rlim_max, static_cast<rlim_t>(bytes));
        active_ = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }
#else
    static_cast<void>(bytes);
#endif
}

AddressSpaceCap::~AddressSpaceCap() {
    if (active_)
        ::setrlimit(RLIMIT_AS, &saved_);
}

}  // namespace quillmere::testing
