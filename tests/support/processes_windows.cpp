// Programs found on the search path as Windows finds them; no other user to switch to;
// files held open and interruptions at the console through the test programs in
// tests/windows.
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "conversion/platform/child_process.h"
#include "conversion/platform/files.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"

namespace quillmere::testing {

// A bare name is looked for in each folder of PATH, as NAME.exe and then as NAME (a program
// of the host system, when the tests run under Wine with its folders on PATH).
ProgramCall program_call(const std::vector<std::string>& argv) {
    // argv[0] is read without a check, so argv must not be empty. A name that holds a slash or
    // backslash is taken as a path and not searched for.
    ProgramCall call{path_from_utf8(argv[0]), {argv.begin() + 1, argv.end()}};
    if (argv[0].find_first_of("/\\") != std::string::npos)
        return call;
    const wchar_t* path = _wgetenv(L"PATH");
    std::wstring_view folders = path != nullptr ? path : L"";
    while (!folders.empty()) {
        // For "C:\a;;C:\b" the rounds give "C:\a", an empty folder, which is skipped, and "C:\b".
        // The last one has no semicolon, so min() takes the end of the text instead.
        const std::size_t end = std::min(folders.find(L';'), folders.size());
        const std::filesystem::path folder(folders.substr(0, end));
        // Done before the test for an empty folder, so that `continue` cannot loop forever on the
        // same one. min() is needed because removing more characters than the view holds is
        // undefined.
        folders.remove_prefix(std::min(end + 1, folders.size()));
        if (folder.empty())
            continue;
        for (const std::string suffix : {".exe", ""}) {
            const std::filesystem::path candidate = folder / path_from_utf8(argv[0] + suffix);
            std::error_code error;
            // With the error code overload, a folder that does not exist or cannot be read counts
            // as not holding the program, and the search goes on.
            if (std::filesystem::is_regular_file(candidate, error)) {
                call.program = candidate;
                return call;
            }
        }
    }
    // Found nowhere: the bare name is returned as it came, and starting it is left to
    // ChildProcess.
    return call;
}

// Windows ends programs, it does not signal them.
BackgroundProgram::BackgroundProgram(const std::vector<std::string>& /*argv*/,
                                     const std::vector<std::string>& /*environment*/) {
    // As the constructor always throws, no object ever exists here; the other members are defined
    // only because the header declares them for every system.
    throw Unavailable("Windows has no signals to interrupt a program with");
}

BackgroundProgram::~BackgroundProgram() = default;

void BackgroundProgram::interrupt(const std::string& /*signal_name*/) {}

BackgroundProgram::Ending BackgroundProgram::wait() {
    return {};
}

bool BackgroundProgram::running() {
    return false;
}

// Returns only once the other program has reported that it holds the file, so a test may rely on
// the file being held from the next line on.
FileHeldOpen::FileHeldOpen(const std::filesystem::path& path, Sharing sharing) {
    std::vector<std::string> arguments{path_to_utf8(path)};
    if (sharing == Sharing::reading)
        arguments.push_back("reading");
    ChildOptions options;
    // Keeps the program's input in this object's hands: let_go closes it as the cue to end.
    options.standard_input_from_parent = true;
    holder_ = std::make_unique<ChildProcess>(path_from_utf8(QUILLMERE_HOLD_FILE_PROGRAM),
                                             arguments, options);
    const auto deadline = ChildProcess::Clock::now() + std::chrono::minutes(1);
    // "held", with the line end of its text mode.
    while (holder_->output().find("held") == std::string::npos) {
        if (holder_->wait_for_output(deadline) != ChildProcess::Wait::output)
            throw std::runtime_error("hold_file does not hold " + path_to_utf8(path) + ": " +
                                     holder_->error_output());
    }
}

// After an explicit let_go this does nothing, because holder_ is empty by then.
FileHeldOpen::~FileHeldOpen() {
    let_go();
}

void FileHeldOpen::let_go() {
    if (!holder_)
        return;
    // The order matters: the closed input tells the program to end, and wait() before it would
    // wait for a program that has no cue. Once wait() returns, the program is gone and the file is
    // free for the test.
    holder_->close_input();
    holder_->wait();
    holder_.reset();
}

SaveInterruption interrupt_during_save(const std::string& how, const std::filesystem::path& folder,
                                       const std::vector<std::string>& argv) {
    std::vector<std::string> call{QUILLMERE_INTERRUPT_PROGRAM, how, path_to_utf8(folder)};
    call.insert(call.end(), argv.begin(), argv.end());
    const CommandResult result = run_command(call);
    // This is the exit code of the helper program; the converter's own is read from the helper's
    // output below.
    if (result.exit_code != 0)
        throw std::runtime_error("interrupt_during_save failed: " + result.err);
    SaveInterruption interruption;
    std::istringstream lines(result.out);
    std::string word;
    // The words read are "seen NAME hidden exit 3", "seen NAME exit 3" or "not seen exit 0". Words
    // end at white space, so the name must not contain any.
    lines >> word;
    if (word == "seen") {
        interruption.seen = true;
        lines >> interruption.temporary;
        lines >> word;
        // When the word is not "hidden" it must already be "exit", so another one is read only in
        // the hidden case. Every branch should leave `word` at "exit", with the number next.
        interruption.hidden = word == "hidden";
        if (interruption.hidden)
            lines >> word;
    } else {
        lines >> word >> word;  // "not seen", then "exit"
    }
    lines >> interruption.exit_code;
    // Checked after the number is read: a missing or malformed number sets the stream's fail
    // state, so output of another shape throws and does not pass for a result.
    if (word != "exit" || !lines)
        throw std::runtime_error("interrupt_during_save said: " + result.out);
    return interruption;
}

int signal_number(const std::string& /*name*/) {
    throw Unavailable("Windows has no signals to interrupt a program with");
}

std::size_t children_running(long long /*parent*/, const std::string& /*program_file_name*/) {
    throw Unavailable("the processes cannot be listed here");
}

std::size_t processes_with_environment(const std::string& /*entry*/) {
    throw Unavailable("the processes' environments cannot be read here");
}

void kill_processes_with_environment(const std::string& /*entry*/) {
    throw Unavailable("the processes' environments cannot be read here");
}

void signal_processes_with_environment(const std::string& /*entry*/,
                                       const std::string& /*signal_name*/) {
    throw Unavailable("the processes' environments cannot be read here");
}

void continue_this_process() {
    throw Unavailable("Windows has no signals to stop and continue a program with");
}

std::vector<std::string> with_address_space_limit(std::vector<std::string> /*argv*/,
                                                  std::uint64_t /*bytes*/) {
    throw Unavailable("Windows has no limit of address space to set");
}

std::vector<std::string> as_user_with_process_limit(std::vector<std::string> /*argv*/,
                                                    int /*processes*/) {
    throw Unavailable("Windows has no limit of processes to set");
}

// Does nothing and does not throw, so that tests can prepare their folders in the same way on
// every system.
void open_to_every_user(const std::filesystem::path& /*folder*/) {}

std::vector<std::string> without_proc(std::vector<std::string> /*argv*/) {
    throw Unavailable("Windows has no /proc to hide");
}

std::vector<std::string> without_encoding_data(std::vector<std::string> /*argv*/) {
    throw Unavailable("the encoding data cannot be hidden from a program here");
}

std::vector<std::string> on_one_core(std::vector<std::string> /*argv*/) {
    throw Unavailable("the tests start no program on one core here");
}

EnvironmentEntry::EnvironmentEntry(const std::string& entry)
    : name_(entry.substr(0, entry.find('='))) {
    // As on POSIX, the entry is split at its first '=' and must contain one; otherwise substr
    // throws std::out_of_range.
    _putenv_s(name_.c_str(), entry.substr(name_.size() + 1).c_str());
}

// A value the name had before this object is not brought back.
EnvironmentEntry::~EnvironmentEntry() {
    _putenv_s(name_.c_str(), "");
}

std::vector<std::string> with_open_file_limit(std::vector<std::string> /*argv*/, int /*files*/) {
    throw Unavailable("Windows has no limit of open files to set");
}

void write_failing_program(const std::filesystem::path& /*path*/, const std::string& /*message*/,
                           int /*status*/) {
    throw Unavailable("a program made by a test is a shell script, which Windows does not run");
}

bool running_as_root() {
    return false;
}

bool can_switch_to_unprivileged_user() {
    return false;
}

// Agrees with can_switch_to_unprivileged_user being false: the program runs as the test's own
// user, and give_to_unprivileged_user has no files to hand over. A test can call all three without
// asking which system it is on.
std::vector<std::string> as_unprivileged_user(std::vector<std::string> argv) {
    return argv;
}

void give_to_unprivileged_user(const std::filesystem::path& /*path*/) {}

}  // namespace quillmere::testing
