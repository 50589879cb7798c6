// Starting a program on POSIX systems: posix_spawn with a pipe for each of its outputs and a
// socket for its input, poll to wait for what they write, and how they ended.
#include "conversion/platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/model/system_failure.h"

// Starts programs with posix_spawn and gathers what they write, for one child or several watched
// together. The constructor sets up channels, arguments and environment, then keeps only this
// process's ends; the child's ends close as it returns, so that each side can notice when the
// other is gone. wait_for_any is the one reading loop: it appends to each child's own buffers and
// marks a closed output with -1, which outputs_closed tests. Once wait has collected the ending,
// ended_ keeps stop and processor_time from using the process id again.
extern char** environ;

namespace quillmere {

// The child's process id, our ends of its output pipes and of its input, closed when this
// goes.
struct ChildProcess::Handles {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    int in = -1;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        for (const int fd : {out, err, in}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

namespace {

// The program could not be started (`program`: where the failure was its own).
[[noreturn]] void fail_start(int error, const std::filesystem::path& program = {}) {
    throw SystemFailure(SystemOperation::start_program, program, errno_code(error));
}

// Two connected descriptors, each closed when this goes unless taken: a pipe for what the
// child writes, a socket pair for what this process writes to the child (a socket can be
// written without the broken-pipe signal).
struct Channel {
    int ours = -1;
    int theirs = -1;

    enum Kind { from_child, to_child };
    explicit Channel(Kind kind) {
        int ends[2];
        // Both kinds are close-on-exec, so no end leaks into a child under its original number; a
        // leaked writing end would keep a pipe from ever reporting its end.
        const int made = kind == from_child
                             ? ::pipe2(ends, O_CLOEXEC)
                             : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        if (made != 0)
            fail_start(errno);
        // For a pipe, ends[0] is the reading end, which is what this process needs from the child.
        // The ends of a socket pair are alike, so the same assignment serves both kinds.
        ours = ends[0];
        theirs = ends[1];
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        for (const int fd : {ours, theirs}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

// This process's environment with `added` ("NAME=value") set over it.
std::vector<std::string> child_environment(const std::vector<std::string>& added) {
    // Without an equals sign find returns npos, and the whole text counts as the name.
    const auto name_of = [](std::string_view variable) {
        return variable.substr(0, variable.find('='));
    };
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        // An inherited variable gives way to an added one of the same name, so the old value
        // cannot hide the new: with LANG=C added, an inherited LANG=de is left out.
        const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
            return name_of(a) == name_of(text);
        });
        if (!replaced)
            variables.emplace_back(text);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    return variables;
}

// What the child starts with: standard input empty or from us, output and error to us, and
// the passed descriptor as descriptor 3.
class SpawnActions {
  public:
    SpawnActions(const Channel& out, const Channel& err, const Channel* in,
                 const ChildOptions& options) {
        posix_spawn_file_actions_init(&actions_);
        // The child carries out these actions in the order they are added, before it executes the
        // program.
        if (in != nullptr) {
            posix_spawn_file_actions_adddup2(&actions_, in->theirs, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        }
        if (options.standard_output_closed) {
            posix_spawn_file_actions_addclose(&actions_, 1);
        } else {
            posix_spawn_file_actions_adddup2(&actions_, out.theirs, 1);
        }
        posix_spawn_file_actions_adddup2(&actions_, err.theirs, 2);
        // Comes after the channels' ends have been copied, since one of those may itself be number
        // 3 in this process and would be overwritten here.
        if (options.passed_descriptor >= 0)
            posix_spawn_file_actions_adddup2(&actions_, options.passed_descriptor, 3);
        // Takes effect before the program is executed, so a relative program path is looked up
        // from this directory.
        if (!options.working_directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions_, options.working_directory.c_str());
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
    Channel out(Channel::from_child);
    Channel err(Channel::from_child);
    std::unique_ptr<Channel> in;
    if (options.standard_input_from_parent)
        in = std::make_unique<Channel>(Channel::to_child);
    // argv and envp hold pointers into their storage vectors, which must neither change nor go
    // away before posix_spawn returns.
    std::vector<std::string> argv_storage{program.string()};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment_storage = child_environment(options.environment);
    std::vector<char*> envp;
    for (std::string& variable : environment_storage)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // posix_spawn returns the error number itself instead of setting errno. The SpawnActions
    // temporary lasts until the call is over.
    const int error = ::posix_spawn(&handles_->pid, program.c_str(),
                                    SpawnActions(out, err, in.get(), options).get(), nullptr,
                                    argv.data(), envp.data());
    if (error != 0)
        fail_start(error, program);
    // The ends taken here are replaced by -1, so the Channel destructors close only the child's.
    // If an exception comes earlier, they close both.
    handles_->out = std::exchange(out.ours, -1);
    handles_->err = std::exchange(err.ours, -1);
    if (in)
        handles_->in = std::exchange(in->ours, -1);
}

// Reports what this process has noticed: an output counts as closed after wait_for_any has read
// its end or close_output has dropped it.
bool ChildProcess::outputs_closed() const {
    return handles_->out < 0 && handles_->err < 0;
}

namespace {

// Sends the first bytes with a copy of `descriptor` attached; returns what send would.
ssize_t send_with_descriptor(int socket, std::string_view bytes, int descriptor) {
    // iovec has no const form; sendmsg only reads these bytes.
    iovec data{const_cast<char*>(bytes.data()), bytes.size()};
    // Aligned because the buffer is written through a cmsghdr pointer. CMSG_SPACE includes
    // trailing padding and gives the buffer's size, while CMSG_LEN below leaves it out and gives
    // the message's length.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    // Must be set before CMSG_FIRSTHDR, which uses it to check that a header fits.
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    // With SCM_RIGHTS the system gives the receiver its own descriptor for the same open file;
    // ours stays open and is still the caller's to close.
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

}  // namespace

// Blocks while the socket's buffer is full and the child is not reading. A descriptor travels only
// with data: with empty bytes, nothing is sent and the result is true.
bool ChildProcess::write_input(std::string_view bytes, int descriptor) {
    while (!bytes.empty()) {
        if (handles_->in < 0)
            return false;
        // MSG_NOSIGNAL turns a write to a child that is gone into an error, and so into false,
        // instead of a SIGPIPE that could end this process.
        const ssize_t sent = descriptor >= 0
                                 ? send_with_descriptor(handles_->in, bytes, descriptor)
                                 : ::send(handles_->in, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0)
            descriptor = -1;  // it went with the first bytes
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A send may take only part of the data: if 4 of 10 bytes went, the next round sends the
        // other 6, without the descriptor.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void ChildProcess::close_input() {
    if (handles_->in >= 0)
        ::close(std::exchange(handles_->in, -1));
}

void ChildProcess::close_output() {
    if (handles_->out >= 0)
        ::close(std::exchange(handles_->out, -1));
}

ChildProcess::Wait ChildProcess::wait_for_any(std::span<ChildProcess* const> children,
                                              Clock::time_point deadline) {
    // Points at the descriptor inside Handles, so that closing an output below also marks it
    // closed for later rounds and calls.
    struct Watched {
        int* fd;
        std::string* target;
    };
    for (;;) {
        // Built anew each round because outputs may have closed since the last one; fds and
        // watched stay in step, index by index.
        std::vector<pollfd> fds;
        std::vector<Watched> watched;
        for (ChildProcess* child : children) {
            // Checked before polling, so one finished child hides what the others write until the
            // caller takes it off the list.
            if (child->outputs_closed())
                return Wait::finished;
            for (auto [fd, target] : {Watched{&child->handles_->out, &child->out_},
                                      Watched{&child->handles_->err, &child->err_}}) {
                if (*fd < 0)
                    continue;
                fds.push_back({*fd, POLLIN, 0});
                watched.push_back({fd, target});
            }
        }
        // Rounding up keeps a last fraction of a millisecond from counting as zero and ending the
        // wait too soon.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::timed_out;
        // Capped at 60 seconds to fit an int; a timeout finds no events below, and the loop works
        // out the time left again. With no children, this simply waits for the deadline.
        const int ready = ::poll(fds.data(), fds.size(),
                                 static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw SystemFailure(SystemOperation::read_from_program, {}, errno_code(errno));
        }
        bool got = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            char buffer[65536];
            // Called for hang-ups and errors as well as for data. Bytes still in the pipe come
            // first, then 0 marks the end; an interrupted read leaves the output open for another
            // round.
            const ssize_t read = ::read(*watched[i].fd, buffer, sizeof buffer);
            if (read > 0) {
                watched[i].target->append(buffer, static_cast<std::size_t>(read));
                got = true;
            } else if (read == 0 || errno != EINTR) {
                ::close(std::exchange(*watched[i].fd, -1));
            }
        }
        // An output that closed without new data is not reported here; the next round returns
        // finished if it was the child's last.
        if (got)
            return Wait::output;
    }
}

void ChildProcess::stop() {
    // The process id stays reserved until waitpid collects the child, so before that the signal
    // cannot reach another process.
    if (!ended_ && handles_->pid > 0)
        ::kill(handles_->pid, SIGKILL);
}

ChildProcess::Clock::duration ChildProcess::processor_time() {
    // The process's processor-time clock is readable for any process, without /proc.
    clockid_t clock{};
    timespec used{};
    // If the clock cannot be read, the last value stands, or zero if there was none. wait does not
    // refresh it, so a caller who wants a late figure must ask before waiting.
    if (!ended_ && handles_->pid > 0 && ::clock_getcpuclockid(handles_->pid, &clock) == 0 &&
        ::clock_gettime(clock, &used) == 0) {
        processor_time_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec));
    }
    return processor_time_;
}

bool ChildProcess::Ending::killed() const {
    // stop sends the same signal, so a child stopped by this process also counts as killed.
    return by_signal && code == SIGKILL;
}

bool ChildProcess::processor_times_known() {
    return true;
}

ChildProcess::Ending ChildProcess::wait() {
    if (!ended_) {
        int status = 0;
        // A signal handled by this process can interrupt waitpid before the child has ended; only
        // then is the call repeated.
        while (::waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        ending_ = WIFSIGNALED(status) ? Ending{true, WTERMSIG(status)}
                                      : Ending{false, WEXITSTATUS(status)};
        ended_ = true;
    }
    return ending_;
}

ChildProcess::~ChildProcess() {
    // An uncollected child would remain as a zombie. stop goes first because wait has no time
    // limit.
    if (!ended_) {
        stop();
        wait();
    }
}

ChildProcess::Wait ChildProcess::wait_for_output(Clock::time_point deadline) {
    // A one-element array for the span to refer to; it only has to last for this call.
    ChildProcess* self = this;
    return wait_for_any(std::span<ChildProcess* const>(&self, 1), deadline);
}

}  // namespace quillmere
