// Running programs through ChildProcess; what differs between systems (finding a program,
// switching users) is in processes_posix.cpp and processes_windows.cpp.
#include "support/processes.h"

#include <chrono>
#include <stdexcept>

#include "conversion/platform/child_process.h"

namespace quillmere::testing {

CommandResult run_command(const std::vector<std::string>& argv, const RunOptions& options) {
    if (argv.empty())
        throw std::invalid_argument("run_command needs a program");
    ChildOptions child_options;
    child_options.working_directory = options.working_directory;
    child_options.standard_output_closed = options.standard_output_closed;
    child_options.environment = options.environment;
    child_options.standard_input_from_parent = !options.standard_input.empty();
    const ProgramCall call = program_call(argv);
    ChildProcess child(call.program, call.arguments, child_options);
    // What the program reads before it writes (a list of files) fits into the pipe.
    if (!options.standard_input.empty()) {
        child.write_input(options.standard_input);
        child.close_input();
    }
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

}  // namespace quillmere::testing
