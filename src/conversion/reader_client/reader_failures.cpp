// The words of the converter's side of the reader.
#include "conversion/reader_client/reader_failures.h"

#include <utility>

#include "conversion/platform/files.h"

namespace quillmere::reader_failures {
namespace {

// The last line of what a program wrote on its standard error.
std::string last_line(std::string words) {
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r'))
        words.pop_back();
    return words.substr(words.rfind('\n') + 1);
}

std::string how_it_ended(const ChildProcess::Ending& ending) {
    return (ending.by_signal ? "signal " : "exit status ") + std::to_string(ending.code);
}

}  // namespace

ConversionError program_missing(const std::vector<std::filesystem::path>& places,
                                const std::string& program_name, bool folder_unknown) {
    std::string looked_at;
    for (const auto& place : places)
        looked_at += (looked_at.empty() ? "" : " or ") + path_to_utf8(place);
    if (folder_unknown) {
        return ConversionError(
            ErrorCategory::reader_unavailable,
            "Cannot read PDFs: this program cannot tell which folder it was started from (the "
            "system does not say, as where /proc is not mounted, and its name was given without "
            "one), and the PDF reader program " +
                program_name + " is not where it is installed (" + looked_at +
                "); start it by its full path");
    }
    return ConversionError(ErrorCategory::reader_unavailable,
                           "Cannot read PDFs: the PDF reader program " + program_name +
                               " is missing (looked for " + looked_at + "); reinstall Quillmere");
}

ConversionError cannot_start(const std::system_error& error) {
    return ConversionError(ErrorCategory::reader_unavailable,
                           "Cannot start the PDF reader: " + error.code().message());
}

ConversionError cannot_start(std::string error_output, const ChildProcess::Ending& ending) {
    std::string words = last_line(std::move(error_output));
    if (words.empty())
        words = (ending.by_signal ? "it ended by " : "it ended with ") + how_it_ended(ending);
    return ConversionError(ErrorCategory::reader_unavailable, "Cannot start the PDF reader: " + words);
}

ConversionError cannot_talk(const std::system_error& error) {
    return ConversionError(ErrorCategory::reader_unavailable,
                           "Cannot read from the PDF reader: " + error.code().message());
}

ConversionError unreadable_answer() {
    return ConversionError(ErrorCategory::reader_unavailable,
                           "The PDF reader sent an answer this program cannot read");
}

ConversionError memory_exceeded(const ReaderBudget& budget) {
    return ConversionError(ErrorCategory::memory_budget,
                           "Reading this PDF needed more than " +
                               std::to_string(budget.memory_bytes >> 20) +
                               " MB of memory, so it was stopped; the file is damaged or made "
                               "to exhaust memory");
}

namespace {

// "20 seconds", or "1500 milliseconds" for a limit that is no whole number of seconds.
std::string duration_in_words(std::chrono::nanoseconds limit) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " seconds"
                                    : std::to_string(milliseconds) + " milliseconds";
}

const char* const never_finishes = ", so it was stopped; the file is damaged or made never to finish";

}  // namespace

ConversionError processor_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    return ConversionError(ErrorCategory::time_budget,
                           "Reading page " + std::to_string(page + 1) + " of this PDF took more than " +
                               duration_in_words(limit) + " of processor time" + never_finishes);
}

ConversionError clock_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    return ConversionError(ErrorCategory::time_budget,
                           "Reading page " + std::to_string(page + 1) +
                               " of this PDF took longer than " + duration_in_words(limit) +
                               never_finishes);
}

ConversionError wall_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    return ConversionError(ErrorCategory::time_budget,
                           "Reading page " + std::to_string(page + 1) +
                               " of this PDF did no work for " + duration_in_words(limit) +
                               never_finishes);
}

ConversionError stopped_unexpectedly(std::uint64_t page, const ChildProcess::Ending& ending) {
    return ConversionError(ErrorCategory::damaged_pdf,
                           "The PDF reader stopped unexpectedly on page " +
                               std::to_string(page + 1) + " of this PDF (" + how_it_ended(ending) +
                               "); the file may be damaged");
}

ConversionError killed_by_the_system(std::uint64_t page, const ChildProcess::Ending& ending) {
    return ConversionError(ErrorCategory::memory_budget,
                           "The system stopped the PDF reader on page " + std::to_string(page + 1) +
                               " of this PDF (" + how_it_ended(ending) +
                               "), most likely because the system ran out of memory, not for "
                               "anything in the file");
}

ConversionError changed_while_read() {
    return ConversionError(ErrorCategory::damaged_pdf,
                           "Cannot read this PDF: it changed while it was read");
}

ConversionError recognition_unavailable(std::string error_output) {
    const std::string words = last_line(std::move(error_output));
    return ConversionError(ErrorCategory::recognition_unavailable,
                           words.empty()
                               ? "Cannot recognise text: the recognition library could not be loaded"
                               : words);
}

}  // namespace quillmere::reader_failures
