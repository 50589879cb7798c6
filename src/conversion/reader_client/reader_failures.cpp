// The failures of the converter's side of the reader: the catalogue's rows, filled.
#include "conversion/reader_client/reader_failures.h"

#include <utility>

#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"

namespace quillmere::reader_failures {
namespace {

// The last line of what a program wrote on its standard error.
std::string last_line(std::string words) {
    // Trailing line ends go first; otherwise the search below would stop at the final one and
    // return an empty line.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r'))
        words.pop_back();
    // Without a line break rfind gives npos, and npos + 1 wraps to 0, so the whole text is
    // returned. "a\nb\r\n" has become "a\nb" by here and gives "b".
    return words.substr(words.rfind('\n') + 1);
}

// "signal 9", "exit status 3".
std::string how_it_ended(const ChildProcess::Ending& ending) {
    return ending.by_signal ? failures::phrase("signal", {{"code", ending.code}})
                            : failures::phrase("exit_status", {{"code", ending.code}});
}

// "20 seconds", or "1500 milliseconds" for a limit that is no whole number of seconds.
std::string duration_in_words(std::chrono::nanoseconds limit) {
    // The cast drops any fraction of a millisecond before the unit is chosen: 20,000 ms leaves no
    // remainder and is told as 20 seconds, 1,500 ms leaves 500 and stays in milliseconds.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    return milliseconds % 1000 == 0 ? failures::phrase("seconds", {{"count", milliseconds / 1000}})
                                    : failures::phrase("milliseconds", {{"count", milliseconds}});
}

}  // namespace

ConversionError program_missing(const std::vector<std::filesystem::path>& places,
                                const std::string& program_name, bool folder_unknown) {
    std::string looked_at;
    for (const auto& place : places) {
        // Folds the places into one phrase from the left: with three of them, the phrase for the
        // first two becomes "first" and the third "second". An empty list leaves the text empty.
        looked_at = looked_at.empty()
                        ? path_to_utf8(place)
                        : failures::phrase("either",
                                           {{"first", looked_at}, {"second", path_to_utf8(place)}});
    }
    const failures::Fills fills = {{"program", program_name}, {"places", looked_at}};
    return folder_unknown ? failures::failure("reader_missing_folder_unknown", fills)
                          : failures::failure("reader_missing", fills);
}

ConversionError cannot_start(const std::system_error& error) {
    return failures::failure("reader_unstartable", {{"reason", error.code().message()}});
}

ConversionError cannot_start(std::string error_output, const ChildProcess::Ending& ending) {
    std::string words = last_line(std::move(error_output));
    // What the program wrote last is preferred as the reason. The ending stands in only when it
    // wrote nothing, or nothing but line ends.
    if (words.empty()) {
        const failures::Fills fills = {{"ending", how_it_ended(ending)}};
        // Phrases nest here: how_it_ended() words the signal or exit status, and that goes into a
        // phrase chosen by the same by_signal flag, so the two always agree.
        words = ending.by_signal ? failures::phrase("ended_by", fills)
                                 : failures::phrase("ended_with", fills);
    }
    return failures::failure("reader_unstartable", {{"reason", words}});
}

ConversionError cannot_talk(const std::system_error& error) {
    return failures::failure("reader_unreadable", {{"reason", error.code().message()}});
}

ConversionError unreadable_answer() {
    return failures::failure("reader_answer_unreadable");
}

ConversionError memory_exceeded(const ReaderBudget& budget) {
    // Shifting by 20 bits turns bytes into units of 1,048,576, rounded down: the default budget of
    // 512 << 20 is told as 512.
    return failures::failure("memory_budget_exceeded", {{"megabytes", budget.memory_bytes >> 20}});
}

ConversionError processor_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    // Pages are counted from 0 in the code and from 1 in the message, so callers pass the index as
    // it is; adding 1 beforehand would name the wrong page. The failures below that take a page do
    // the same.
    return failures::failure("processor_time_exceeded",
                             {{"page", page + 1}, {"duration", duration_in_words(limit)}});
}

ConversionError clock_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    return failures::failure("clock_time_exceeded",
                             {{"page", page + 1}, {"duration", duration_in_words(limit)}});
}

// The limit is worded exactly as it is passed in; no wall_time_factor is applied here, so the
// caller hands over the full length of time to be named.
ConversionError wall_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page) {
    return failures::failure("no_work_done",
                             {{"page", page + 1}, {"duration", duration_in_words(limit)}});
}

ConversionError stopped_unexpectedly(std::uint64_t page, const ChildProcess::Ending& ending) {
    return failures::failure("reader_stopped",
                             {{"page", page + 1}, {"ending", how_it_ended(ending)}});
}

// Takes the same fills as stopped_unexpectedly() and differs only in the catalogue row. The ending
// is not examined to tell the two cases apart: that choice is the caller's.
ConversionError killed_by_the_system(std::uint64_t page, const ChildProcess::Ending& ending) {
    return failures::failure("reader_killed",
                             {{"page", page + 1}, {"ending", how_it_ended(ending)}});
}

ConversionError changed_while_read() {
    return failures::failure("pdf_changed_while_read");
}

ConversionError recognition_unavailable(std::string error_output) {
    // Only the last line is kept, so earlier output does not reach the message. With a line to
    // pass on, the category is named here because no catalogue row is looked up to supply it.
    const std::string words = last_line(std::move(error_output));
    // The reader's own words, from the catalogue on its side.
    return words.empty() ? failures::failure("recognition_library_unloadable")
                         : failures::passed_on(ErrorCategory::recognition_unavailable, words);
}

}  // namespace quillmere::reader_failures
