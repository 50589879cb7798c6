// Running programs through ChildProcess, and as the user nobody through setpriv.
#include "support/processes.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <chrono>
#include <stdexcept>

#include "conversion/platform/child_process.h"

namespace quillmere::testing {
namespace {

#ifdef _WIN32

std::filesystem::path program_path(const std::string& name) {
    return std::filesystem::path(name);
}

std::vector<std::string> arguments_after(const std::vector<std::string>& argv) {
    return {argv.begin() + 1, argv.end()};
}

#else

// "/usr/bin/env NAME" finds NAME on the search path the way a shell would.
std::filesystem::path program_path(const std::string& name) {
    return std::filesystem::path(name.find('/') == std::string::npos ? "/usr/bin/env" : name);
}

std::vector<std::string> arguments_after(const std::vector<std::string>& argv) {
    std::vector<std::string> arguments(argv.begin() + 1, argv.end());
    if (argv[0].find('/') == std::string::npos)
        arguments.insert(arguments.begin(), argv[0]);
    return arguments;
}

const passwd* unprivileged_user() {
    return ::getpwnam("nobody");
}

#endif

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv, const RunOptions& options) {
    if (argv.empty())
        throw std::invalid_argument("run_command needs a program");
    ChildOptions child_options;
    child_options.working_directory = options.working_directory;
    child_options.standard_output_closed = options.standard_output_closed;
    child_options.environment = options.environment;
    ChildProcess child(program_path(argv[0]), arguments_after(argv), child_options);
    if (options.standard_output_unread)
        child.close_output();
    const auto no_deadline = ChildProcess::Clock::now() + std::chrono::hours(1);
    while (child.wait_for_output(no_deadline) == ChildProcess::Wait::output) {
    }
    const ChildProcess::Ending ending = child.wait();
    return {ending.by_signal ? -1 : ending.code, std::move(child.output()),
            std::move(child.error_output())};
}

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::filesystem::path& working_dir) {
    RunOptions options;
    options.working_directory = working_dir;
    return run_command(argv, options);
}

#ifdef _WIN32

bool can_switch_to_unprivileged_user() {
    return false;
}

std::vector<std::string> as_unprivileged_user(std::vector<std::string> argv) {
    return argv;
}

void give_to_unprivileged_user(const std::filesystem::path& /*path*/) {}

#else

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

#endif

}  // namespace quillmere::testing
