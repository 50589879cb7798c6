// Finding the reader program, starting it on one PDF and taking its frames within the
// budgets, with a message for each way a run can end badly.
#include "conversion/reader/reader_process.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"

namespace quillmere {
namespace {

using reader_protocol::Frame;

// The places the reader program may be, relative to this program's own folder.
std::vector<std::filesystem::path> reader_program_candidates() {
    const auto directory = own_executable_directory();
    if (!directory)
        return {};
    std::vector<std::filesystem::path> candidates;
    // The order matters: find_reader_program takes the first candidate that exists, so the build
    // folder wins over the installed one.
    for (const char* relative : {QUILLMERE_READER_DIR_IN_BUILD, QUILLMERE_READER_DIR_INSTALLED}) {
        candidates.push_back(
            (*directory / relative / QUILLMERE_READER_PROGRAM_NAME).lexically_normal());
    }
    return candidates;
}

ConversionError reader_program_missing(const std::vector<std::filesystem::path>& candidates) {
    std::string places;
    for (const auto& candidate : candidates)
        places += (places.empty() ? "" : " or ") + path_to_utf8(candidate);
    // No candidates means that the program's own folder could not be found; the words are chosen
    // to follow "looked for".
    if (places.empty())
        places = "it beside this program, whose folder is unknown";
    return ConversionError(ErrorCategory::reader_unavailable,
                           std::string("Cannot read PDFs: the PDF reader program ") +
                               QUILLMERE_READER_PROGRAM_NAME + " is missing (looked for " + places +
                               "); reinstall Quillmere");
}

ChildProcess start_reader(const std::filesystem::path& program, const std::filesystem::path& pdf,
                          const ReaderBudget& budget) {
    // The "--" by convention ends the options, so a PDF whose name starts with a dash is not taken
    // for one. Only std::system_error is turned into a ConversionError; other exceptions pass
    // through.
    try {
        return ChildProcess(program, {"--memory-limit", std::to_string(budget.memory_bytes), "--",
                                      path_to_utf8(pdf)});
    } catch (const std::system_error& error) {
        throw ConversionError(ErrorCategory::reader_unavailable,
                              "Cannot start the PDF reader: " + error.code().message());
    }
}

ConversionError memory_exceeded(const ReaderBudget& budget) {
    // The shift divides by 1,048,576 and rounds down: 536,870,912 bytes are shown as 512 MB.
    return ConversionError(ErrorCategory::memory_budget,
                           "Reading this PDF needed more than " +
                               std::to_string(budget.memory_bytes >> 20) +
                               " MB of memory, so it was stopped; the file is damaged or made "
                               "to exhaust memory");
}

ConversionError time_exceeded(const ReaderBudget& budget, std::size_t page) {
    const auto milliseconds = budget.page_time.count();
    // Whole seconds are shown as seconds, the rest unrounded: 30000 gives "30 seconds", 1500 gives
    // "1500 milliseconds".
    const std::string duration = milliseconds % 1000 == 0
                                     ? std::to_string(milliseconds / 1000) + " seconds"
                                     : std::to_string(milliseconds) + " milliseconds";
    return ConversionError(ErrorCategory::time_budget,
                           "Reading page " + std::to_string(page) +
                               " of this PDF took longer than " + duration +
                               ", so it was stopped; the file is damaged or made never to finish");
}

// Whether what the reader wrote on its way out says that it ran out of memory (the engine
// aborts with such words; AddressSanitizer's own limit too).
bool mentions_memory(std::string_view error_output) {
    // The search is case-sensitive, hence both spellings of the first sign.
    for (const std::string_view sign :
         {"Out of memory", "out of memory", "bad_alloc", "rss limit"}) {
        if (error_output.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

std::filesystem::path find_reader_program() {
    const auto candidates = reader_program_candidates();
    for (const auto& candidate : candidates) {
        // With the error code overload, a candidate that cannot be examined counts as absent and
        // the next is tried, where the other overload would throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    throw reader_program_missing(candidates);
}

// The first deadline covers the reader's start as well as its first frame, as next_frame sets a
// new one only once it has taken a frame.
ReaderProcess::ReaderProcess(const std::filesystem::path& program, const std::filesystem::path& pdf,
                             const ReaderBudget& budget)
    : budget_(budget),
      child_(start_reader(program, pdf, budget)),
      deadline_(ChildProcess::Clock::now() + budget.page_time) {}

// Only a done frame leads to a return. Every other ending throws, and the pages gathered until
// then are dropped with pages_text.
PagesText ReaderProcess::read_all() {
    PagesText pages_text;
    for (;;) {
        reader_protocol::Decoded frame = next_frame();
        switch (frame.kind) {
            case Frame::page_count:
                // The count comes from the reader and is only a hint for the reservation: a count
                // of 5,000,000 reserves room for 1,048,576 pages, and the vector grows if more
                // arrive. It is not compared with the number of pages received.
                pages_text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
                    reader_protocol::decode_count(frame.payload), 1 << 20)));
                break;
            case Frame::page_text:
                pages_text.push_back(std::move(frame.payload));
                ++pages_read_;
                break;
            case Frame::failure:
                throw reader_protocol::decode_failure(frame.payload);
            case Frame::out_of_memory:
                throw memory_exceeded(budget_);
            case Frame::done:
                // The done frame settles success; how the process then ended is not looked at.
                child_.wait();
                return pages_text;
            default:
                throw ConversionError(ErrorCategory::reader_unavailable,
                                      "The PDF reader sent an answer this program cannot read");
        }
    }
}

// Frames already in out_ are taken before any waiting, since one read may bring several; waiting
// first could time out with a complete frame in hand.
reader_protocol::Decoded ReaderProcess::next_frame() {
    for (;;) {
        if (auto frame = reader_protocol::take_frame(out_, offset_)) {
            // Each page has the whole budget of time to itself.
            deadline_ = ChildProcess::Clock::now() + budget_.page_time;
            return std::move(*frame);
        }
        ChildProcess::Wait waited = ChildProcess::Wait::finished;
        try {
            // Output that does not complete a frame, or that goes to err_, leaves the deadline
            // where it was, so a reader that trickles bytes still runs out of time.
            waited = child_.wait_for_output(deadline_, out_, err_);
        } catch (const std::system_error& error) {
            throw ConversionError(ErrorCategory::reader_unavailable,
                                  "Cannot read from the PDF reader: " + error.code().message());
        }
        switch (waited) {
            case ChildProcess::Wait::output:
                cap_error_output();
                break;
            case ChildProcess::Wait::timed_out:
                // The reader is still running here, so it is stopped first; waiting for it before
                // that could last as long as it does.
                child_.stop();
                child_.wait();
                // pages_read_ counts finished pages, so the page in progress is one further: after
                // three page_text frames the message names page 4.
                throw time_exceeded(budget_, pages_read_ + 1);
            case ChildProcess::Wait::finished:
                // No break is needed, as this call throws on every path. It is reached when the
                // reader ended with no complete frame left to take and no done frame seen.
                fail_for_early_end();
        }
    }
}

void ReaderProcess::fail_for_early_end() {
    const ChildProcess::Ending ending = child_.wait();
    // This test comes before the general error, which would otherwise blame a damaged file for a
    // reader that died for want of memory.
    if (mentions_memory(err_))
        throw memory_exceeded(budget_);
    throw ConversionError(ErrorCategory::damaged_pdf,
                          "The PDF reader stopped unexpectedly on page " +
                              std::to_string(pages_read_ + 1) + " of this PDF (" +
                              (ending.by_signal ? "signal " : "exit status ") +
                              std::to_string(ending.code) + "); the file may be damaged");
}

void ReaderProcess::cap_error_output() {
    // Past 65,536 bytes only the first 4,096 stay, and later output is added after them: at 70,000
    // bytes, 65,904 are erased. This bounds what a reader that keeps printing messages can make
    // this process hold.
    if (err_.size() > (1U << 16))
        err_.erase(1U << 12, err_.size() - (1U << 12));
}

PagesText read_in_reader_process(const std::filesystem::path& pdf, const ReaderBudget& budget) {
    // The temporary ReaderProcess lives until the whole expression is done, so the child object
    // outlasts the reading and is destroyed whether read_all returns or throws.
    return ReaderProcess(find_reader_program(), pdf, budget).read_all();
}

}  // namespace quillmere
