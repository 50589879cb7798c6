// Programs found on the search path through /usr/bin/env, and the unprivileged user
// "nobody" through setpriv.
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "conversion/platform/child_process.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"

namespace quillmere::testing {
namespace {

// The record lies in storage of the C library that a later getpwnam call may overwrite, so callers
// look it up afresh and use it at once. It is null where the system has no such user.
const passwd* unprivileged_user() {
    return ::getpwnam("nobody");
}

}  // namespace

// "/usr/bin/env NAME" finds NAME on the search path the way a shell would.
ProgramCall program_call(const std::vector<std::string>& argv) {
    // argv must hold at least the program: argv[0] is read without a check, and run_command
    // refuses an empty list before it gets here.
    ProgramCall call{argv[0], {argv.begin() + 1, argv.end()}};
    // {"prlimit", "--as=9:9"} becomes the program /usr/bin/env with the arguments {"prlimit",
    // "--as=9:9"}. When env finds no such program it exits with 127, so a missing tool shows as an
    // exit code and not as a failure to start.
    if (argv[0].find('/') == std::string::npos) {
        call.program = "/usr/bin/env";
        call.arguments.insert(call.arguments.begin(), argv[0]);
    }
    return call;
}

// posix_spawn does not search PATH, so argv[0] has to be a path. That is why on_one_core puts
// /usr/bin/env in front.
BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment) {
    // posix_spawn takes arrays of char* ended by a null pointer. The pointers lead into the
    // strings of `storage` and `variables`, so both are complete before their pointers are
    // collected, and neither may change until the program has started.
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
    // Descriptors 0, 1 and 2 are opened on /dev/null in the child only; the test keeps its own.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, storage[0].c_str(), &actions, nullptr, args.data(),
                                    envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno. When this
    // throws, the object was never built, so the destructor does not signal the id -1.
    if (error != 0)
        throw std::runtime_error("cannot start " + storage[0]);
    pid_ = pid;
}

FileHeldOpen::FileHeldOpen(const std::filesystem::path& /*path*/, Sharing /*sharing*/) {
    throw Unavailable("POSIX keeps no open file from other programs");
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the whole
// ChildProcess type, which the header only declares.
FileHeldOpen::~FileHeldOpen() = default;

void FileHeldOpen::let_go() {}

SaveInterruption interrupt_during_save(const std::string& /*how*/,
                                       const std::filesystem::path& /*folder*/,
                                       const std::vector<std::string>& /*argv*/) {
    throw Unavailable("signals interrupt the converter here (InterruptionTest), and its documents "
                      "have no name until they are whole");
}

BackgroundProgram::~BackgroundProgram() {
    // Once the ending was collected, the system may give the id to another process, so nothing is
    // sent then. Otherwise wait() follows the kill, as a killed child stays a zombie until its
    // parent collects it.
    if (!ended_) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        wait();
    }
}

// Only sends the signal; how the program ended comes from wait() or running(). Call it before
// either of them has collected the ending, because the id belongs to this child only until then.
void BackgroundProgram::interrupt(const std::string& signal_name) {
    ::kill(static_cast<pid_t>(pid_), signal_number(signal_name));
}

namespace {

// Turns a waitpid status into an Ending: exit status 3 gives {false, 3}, an end by SIGTERM gives
// {true, 15}.
BackgroundProgram::Ending ending_of(int status) {
    return WIFSIGNALED(status) ? BackgroundProgram::Ending{true, WTERMSIG(status)}
                               : BackgroundProgram::Ending{false, WEXITSTATUS(status)};
}

}  // namespace

BackgroundProgram::Ending BackgroundProgram::wait() {
    // A child can be collected only once, so the first ending is kept and handed out again on
    // later calls, also when running() was the one that collected it.
    if (ended_)
        return ending_;
    int status = 0;
    // A signal handled by the test itself makes waitpid return early with EINTR; the wait then
    // starts again.
    while (::waitpid(static_cast<pid_t>(pid_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    ending_ = ending_of(status);
    return ending_;
}

bool BackgroundProgram::running() {
    if (ended_)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its id once it has ended.
    // That second case collects the child, so the ending has to be stored here for wait().
    if (::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG) != static_cast<pid_t>(pid_))
        return true;
    ended_ = true;
    ending_ = ending_of(status);
    return false;
}

int signal_number(const std::string& name) {
    static const std::map<std::string, int> numbers = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM},
        {"SIGQUIT", SIGQUIT}, {"SIGSTOP", SIGSTOP}, {"SIGCONT", SIGCONT}};
    // A name that is not in the table throws std::out_of_range.
    return numbers.at(name);
}

namespace {

// What a file of /proc holds about a process, or as much of it as could be read before the
// process ended ("" when nothing could).
std::string read_while_it_lasts(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    char chunk[4096];
    // The last read is usually short and sets the fail state, but its bytes still count: for 5000
    // bytes the reads give 4096 and then 904, both are appended, and the loop stops at the next
    // test of `file`.
    while (file && file.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    return text;
}

// The ids of the processes with `entry` in their environment, this one aside.
std::vector<pid_t> processes_holding(const std::string& entry) {
    std::vector<pid_t> found;
    std::error_code ignored;
    // Where /proc cannot be opened, the error code overload gives an empty range, and the result
    // is an empty list.
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = process.path().filename().string();
        // Only folders named by digits alone are processes; /proc also holds entries such as
        // "meminfo", on which stol would throw.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid())
            continue;
        const std::string environment = read_while_it_lasts(process.path() / "environ");
        // The entries are separated by null characters. In "A=1\0B=2\0" (8 characters) the first
        // runs from 0 to 3, the second from 4 to 7, and start 8 ends the loop. min() covers a last
        // entry whose null character is missing because the read was cut short.
        for (std::size_t start = 0; start < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', start), environment.size());
            // The whole entry must match, so "A=1" does not find "A=10". The break lists a process
            // once even if the entry appears twice.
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

std::size_t children_running(long long parent, const std::string& program_file_name) {
    std::size_t found = 0;
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const std::string line = read_while_it_lasts(process.path() / "stat");
        // For "42 (a) b) S 7 ..." the last parenthesis is the one after b, which leaves " S 7
        // ...": state S, parent 7. Searching from the front would stop inside the command.
        const std::size_t after_command = line.rfind(')');
        if (after_command == std::string::npos)
            continue;
        std::istringstream rest(line.substr(after_command + 1));
        std::string state;
        long long parent_id = 0;
        if (!(rest >> state >> parent_id) || parent_id != parent)
            continue;
        std::error_code error;
        // The link names the file that is really executed: a program started through a symbolic
        // link counts under its target's name, and a script under its interpreter's. A process
        // that has ended, or whose link may not be read, is not counted.
        const auto program = std::filesystem::read_symlink(process.path() / "exe", error);
        if (!error && program.filename() == program_file_name)
            ++found;
    }
    return found;
}

std::size_t processes_with_environment(const std::string& entry) {
    return processes_holding(entry).size();
}

void kill_processes_with_environment(const std::string& entry) {
    signal_processes_with_environment(entry, "SIGKILL");
}

void signal_processes_with_environment(const std::string& entry, const std::string& signal_name) {
    // Works on a list taken beforehand: a process started after that gets no signal, and one that
    // has ended makes kill fail, which is ignored.
    for (const pid_t pid : processes_holding(entry))
        ::kill(pid, signal_number(signal_name));
}

// SIGCONT does nothing to a running process unless it has a handler, so what a test sees of this
// is its handler running.
void continue_this_process() {
    ::raise(SIGCONT);
}

std::vector<std::string> with_address_space_limit(std::vector<std::string> argv,
                                                  std::uint64_t bytes) {
    const std::string limit = std::to_string(bytes);
    // The two numbers are the soft and the hard limit; as they are equal, the program cannot raise
    // its own soft limit. The "--" keeps prlimit from taking the program's options for its own.
    argv.insert(argv.begin(), {"prlimit", "--as=" + limit + ":" + limit, "--"});
    return argv;
}

std::vector<std::string> as_user_with_process_limit(std::vector<std::string> argv, int processes) {
    if (::geteuid() != 0)
        throw Unavailable("only root can run a program as a user of its own");
    // A user id no account has, by this process's id, so that no test run at once shares it.
    const std::string user = std::to_string(61000 + ::getpid() % 4000);
    const std::vector<std::string> as_user = {"setpriv", "--reuid=" + user, "--regid=" + user,
                                              "--clear-groups", "--"};
    // Such a user must be able to run the program at all: where the folders above it are
    // closed to other users (a chroot in root's home), it cannot.
    std::vector<std::string> probe = as_user;
    // The program must therefore accept --version and exit with 0, or it is taken for one this
    // user cannot run.
    probe.insert(probe.end(), {argv[0], "--version"});
    if (run_command(probe).exit_code != 0)
        throw Unavailable("a user of its own cannot run " + argv[0] + " here");
    const std::string limit = std::to_string(processes);
    // Inserted first, so it ends up innermost: setpriv ... -- prlimit ... -- program. The limit is
    // thus set after the switch, by the new user, and root's own processes do not come under it.
    argv.insert(argv.begin(), {"prlimit", "--nproc=" + limit + ":" + limit, "--"});
    argv.insert(argv.begin(), as_user.begin(), as_user.end());
    return argv;
}

void open_to_every_user(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::all);
    // A folder needs the execute bit to be entered, so folders get 0777 and files 0666. These
    // modes replace the old ones, so a program kept in the folder can no longer be executed
    // afterwards.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all
                                                          : fs::perms::owner_read |
                                                                fs::perms::owner_write |
                                                                fs::perms::group_read |
                                                                fs::perms::group_write |
                                                                fs::perms::others_read |
                                                                fs::perms::others_write);
}

namespace {

// Whether a program can be given a mount namespace of its own, whose mounts reach no other:
// as root, where the root folder is a mount (not in a chroot).
void require_private_mounts() {
    if (::geteuid() != 0)
        throw Unavailable("only root can give a program mounts of its own");
    // Tried once for each test process by running `true` in such a namespace; later calls reuse
    // the answer.
    static const bool can = run_command({"unshare", "--mount", "--propagation", "private",
                                         "true"})
                                .exit_code == 0;
    if (!can)
        throw Unavailable("a program cannot be given mounts of its own here (a chroot?)");
}

}  // namespace

std::vector<std::string> without_proc(std::vector<std::string> argv) {
    require_private_mounts();
    // The "sh" after the script becomes $0, so "$@" is exactly argv, with arguments that hold
    // spaces intact. If the mount fails, && keeps the program from running with /proc in view.
    // exec puts the program in the shell's place, so its exit status and any signal are its own.
    argv.insert(argv.begin(), {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                               "mount -t tmpfs none /proc && exec \"$@\"", "sh"});
    return argv;
}

std::vector<std::string> without_encoding_data(std::vector<std::string> argv) {
    require_private_mounts();
    // Where there is none, there is nothing to hide.
    argv.insert(argv.begin(),
                {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                 "{ [ ! -d /usr/share/poppler ] || mount -t tmpfs none /usr/share/poppler; } && "
                 "exec \"$@\"",
                 "sh"});
    return argv;
}

std::vector<std::string> on_one_core(std::vector<std::string> argv) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        throw Unavailable("this process's processor cores cannot be told");
    // One of them, by this process's id, so that tests run at once share no core.
    const int count = CPU_COUNT(&allowed);
    if (count == 0)
        throw Unavailable("this process may use no processor core it can name");
    // Picks the allowed core at position `skip`. With cores 2, 3, 6 and 7 allowed and process id
    // 1001, skip is 1: core 2 lowers it to 0 and core 3 is taken. CPU_ISSET is tested first, so
    // cores that are not allowed do not lower it. As skip is below count, the loop always finds
    // one.
    int skip = static_cast<int>(::getpid()) % count;
    int core = 0;
    for (; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(static_cast<std::size_t>(core), &allowed) && skip-- == 0)
            break;
    }
    // A program path of its own, as BackgroundProgram takes one.
    argv.insert(argv.begin(), {"/usr/bin/env", "taskset", "--cpu-list", std::to_string(core)});
    return argv;
}

// Splits at the first '=', so "NAME=a=b" sets NAME to "a=b". The entry must contain one: without
// it, substr starts past the end and throws std::out_of_range.
EnvironmentEntry::EnvironmentEntry(const std::string& entry)
    : name_(entry.substr(0, entry.find('='))) {
    ::setenv(name_.c_str(), entry.substr(name_.size() + 1).c_str(), 1);
}

// Removes the name altogether; a value it had before this object is not brought back.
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
    // The message goes into single quotes, where the shell expands nothing. A quote in it closes
    // the string, adds an escaped quote and opens it again: can't becomes 'can'\''t'.
    std::string quoted = "'";
    for (const char c : message)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement. Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\necho " << quoted << " >&2\nexit " << status << "\n";
    // Mode 0750: users outside the group cannot run it, so a program meant for "nobody" also needs
    // give_to_unprivileged_user.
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
        // The static holds the answer of the first call for the life of the process. The null test
        // comes before the fields of the record are used below.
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
    // Not null here: can_switch_to_unprivileged_user has already found the user.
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
        // lchown changes a symbolic link itself and not its target, so a link in the folder does
        // not give away a file outside it.
        if (::lchown(item.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot give " + item.string() + " to nobody");
    };
    give(path);
    // symlink_status does not follow links either: for a link to a folder, only the link changes
    // hands. The iterator likewise does not descend into linked folders.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            give(entry.path());
    }
}

}  // namespace quillmere::testing
