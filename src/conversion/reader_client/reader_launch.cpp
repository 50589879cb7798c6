// Finding the reader program, starting it, and asking it which languages it can recognise.
#include "conversion/reader_client/reader_launch.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "conversion/platform/this_process.h"
#include "conversion/reader_client/reader_failures.h"
#include "conversion/reader_client/reader_protocol.h"

namespace quillmere {
namespace {

using ReaderTask = reader_protocol::ReaderArguments::Task;

// The places the reader program may be, relative to this program's own folder; where that
// folder cannot be told, the one it is installed in.
std::vector<std::filesystem::path> reader_program_candidates() {
    const auto directory = own_executable_directory();
    if (!directory)
        return {std::filesystem::path(QUILLMERE_READER_DIR_ABSOLUTE) / QUILLMERE_READER_PROGRAM_NAME};
    std::vector<std::filesystem::path> candidates;
    for (const char* relative : {QUILLMERE_READER_DIR_IN_BUILD, QUILLMERE_READER_DIR_INSTALLED}) {
        const auto candidate =
            (*directory / relative / QUILLMERE_READER_PROGRAM_NAME).lexically_normal();
        // Installed on Windows, the reader is beside the programs, as in the build tree.
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    return candidates;
}

// The lines of a program's output, empty ones left out.
std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = std::min(out.find('\n', start), out.size());
        if (end > start)
            lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::filesystem::path find_reader_program() {
    const auto candidates = reader_program_candidates();
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    throw reader_failures::program_missing(candidates, QUILLMERE_READER_PROGRAM_NAME,
                                           !own_executable_directory());
}

ChildProcess start_serving_reader(const std::filesystem::path& program,
                                  const ReadingOptions& reading) {
    reader_protocol::ReaderArguments arguments;
    arguments.task = ReaderTask::serve;
    arguments.reading = reading;
    arguments.parent = this_process_id();
    ChildOptions options;
    options.standard_input_from_parent = true;
    // Readers, not threads, share the cores: the recogniser keeps to one thread, so that
    // each reader's memory budget holds for all its work.
    options.environment = {"OMP_THREAD_LIMIT=1"};
    // No reader outlives the converter (Windows; a POSIX reader sees to it itself, --parent).
    options.ends_with_parent = true;
    return ChildProcess(program, reader_protocol::encode_arguments(arguments), options);
}

std::vector<std::string> language_problems_the_reader_finds(const std::string& languages) {
    ChildProcess child = [&] {
        try {
            reader_protocol::ReaderArguments arguments;
            arguments.task = ReaderTask::check_languages;
            arguments.reading.recognition_languages = languages;
            return ChildProcess(find_reader_program(),
                                reader_protocol::encode_arguments(arguments));
        } catch (const std::system_error& error) {
            throw reader_failures::cannot_start(error);
        }
    }();
    const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(60);
    while (child.wait_for_output(deadline) == ChildProcess::Wait::output) {
    }
    const ChildProcess::Ending ending = child.wait();
    if (ending.by_signal || ending.code != 0)
        throw reader_failures::recognition_unavailable(child.error_output());
    return lines_of(child.output());
}

}  // namespace quillmere
