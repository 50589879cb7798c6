// Programs found on the search path through /usr/bin/env, and the unprivileged user
// "nobody" through setpriv.
#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

#include "support/processes.h"

namespace quillmere::testing {
namespace {

const passwd* unprivileged_user() {
    return ::getpwnam("nobody");
}

}  // namespace

// "/usr/bin/env NAME" finds NAME on the search path the way a shell would.
ProgramCall program_call(const std::vector<std::string>& argv) {
    ProgramCall call{argv[0], {argv.begin() + 1, argv.end()}};
    if (argv[0].find('/') == std::string::npos) {
        call.program = "/usr/bin/env";
        call.arguments.insert(call.arguments.begin(), argv[0]);
    }
    return call;
}

bool running_as_root() {
    return ::geteuid() == 0;
}

bool can_switch_to_unprivileged_user() {
    // The user must exist, and must be able to run programs at all: a system whose root
    // folder is closed to other users (some chroots) cannot.
    static const bool can_switch = [] {
        if (::geteuid() != 0 || unprivileged_user() == nullptr)
            return false;
        const passwd* user = unprivileged_user();
        return run_command({"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                            "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--",
                            "true"})
                   .exit_code == 0;
    }();
    return can_switch;
}

std::vector<std::string> as_unprivileged_user(std::vector<std::string> argv) {
    if (!can_switch_to_unprivileged_user())
        return argv;
    const passwd* user = unprivileged_user();
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                               "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--"});
    return argv;
}

void give_to_unprivileged_user(const std::filesystem::path& path) {
    if (!can_switch_to_unprivileged_user())
        return;  // the test's own user is the one that runs the programs
    const passwd* user = unprivileged_user();
    const auto give = [user](const std::filesystem::path& item) {
        if (::lchown(item.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot give " + item.string() + " to nobody");
    };
    give(path);
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            give(entry.path());
    }
}

}  // namespace quillmere::testing
