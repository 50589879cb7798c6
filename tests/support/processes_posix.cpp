// Programs found on the search path through /usr/bin/env, and the unprivileged user
// "nobody" through setpriv.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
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

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment) {
    std::vector<std::string> storage(argv);
    std::vector<char*> args;
    for (std::string& arg : storage)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, storage[0].c_str(), &actions, nullptr, args.data(),
                                    envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + storage[0]);
    pid_ = pid;
}

BackgroundProgram::~BackgroundProgram() {
    if (!ended_) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        wait();
    }
}

void BackgroundProgram::interrupt(const std::string& signal_name) {
    ::kill(static_cast<pid_t>(pid_), signal_number(signal_name));
}

BackgroundProgram::Ending BackgroundProgram::wait() {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(pid_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    return WIFSIGNALED(status) ? Ending{true, WTERMSIG(status)}
                               : Ending{false, WEXITSTATUS(status)};
}

int signal_number(const std::string& name) {
    static const std::map<std::string, int> numbers = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGKILL", SIGKILL},
        {"SIGQUIT", SIGQUIT}, {"SIGTERM", SIGTERM}};
    return numbers.at(name);
}

namespace {

// The ids of the processes with `entry` in their environment, this one aside.
std::vector<pid_t> processes_holding(const std::string& entry) {
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid())
            continue;
        std::ifstream file(process.path() / "environ", std::ios::binary);
        if (!file)
            continue;
        const std::string environment{std::istreambuf_iterator<char>(file), {}};
        for (std::size_t start = 0; start < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', start), environment.size());
            if (environment.compare(start, end - start, entry) == 0) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    return found;
}

}  // namespace

std::size_t processes_with_environment(const std::string& entry) {
    return processes_holding(entry).size();
}

void kill_processes_with_environment(const std::string& entry) {
    for (const pid_t pid : processes_holding(entry))
        ::kill(pid, SIGKILL);
}

EnvironmentEntry::EnvironmentEntry(const std::string& entry)
    : name_(entry.substr(0, entry.find('='))) {
    ::setenv(name_.c_str(), entry.substr(name_.size() + 1).c_str(), 1);
}

EnvironmentEntry::~EnvironmentEntry() {
    ::unsetenv(name_.c_str());
}

std::vector<std::string> with_open_file_limit(std::vector<std::string> argv, int files) {
    const std::string limit = std::to_string(files);
    argv.insert(argv.begin(), {"prlimit", "--nofile=" + limit + ":" + limit, "--"});
    return argv;
}

void write_failing_program(const std::filesystem::path& path, const std::string& message,
                           int status) {
    std::string quoted = "'";
    for (const char c : message)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::ofstream(path) << "#!/bin/sh\necho " << quoted << " >&2\nexit " << status << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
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
