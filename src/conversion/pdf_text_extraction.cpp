#include "conversion/pdf_text_extraction.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "conversion/child_process.h"
#include "conversion/extraction_protocol.h"
#include "conversion/file_access.h"
#include "conversion/pdf_reader.h"
#include "conversion/text_cleaning.h"

namespace quillmere {
namespace {

using extraction::Frame;

// The reader program lives beside the programs in the build tree, and in the helper folder
// once installed; the build gives both places relative to the programs' own folder.
std::vector<std::filesystem::path> reader_program_candidates() {
    const auto directory = own_executable_directory();
    if (!directory)
        return {};
    std::vector<std::filesystem::path> candidates;
    for (const char* relative :
         {QUILLMERE_HELPERS_FROM_PROGRAMS_IN_BUILD, QUILLMERE_HELPERS_FROM_PROGRAMS_INSTALLED}) {
        candidates.push_back(
            (*directory / relative / QUILLMERE_READER_PROGRAM_NAME).lexically_normal());
    }
    return candidates;
}

std::runtime_error reader_program_missing(const std::vector<std::filesystem::path>& candidates) {
    std::string places;
    for (const auto& candidate : candidates)
        places += (places.empty() ? "" : " or ") + path_to_utf8(candidate);
    return std::runtime_error(
        std::string("Cannot read PDFs: the PDF reader program ") + QUILLMERE_READER_PROGRAM_NAME +
        " is missing (looked for " +
        (places.empty() ? std::string("it beside this program, whose folder is unknown") : places) +
        "); reinstall Quillmere");
}

// The reader program's path; throws when it is in none of its places.
std::filesystem::path find_reader_program() {
    const auto candidates = reader_program_candidates();
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    throw reader_program_missing(candidates);
}

std::runtime_error memory_exceeded(const ExtractionLimits& limits) {
    return std::runtime_error("Reading this PDF needed more than " +
                              std::to_string(limits.memory_bytes >> 20) +
                              " MB of memory, so it was stopped; the file is damaged or made "
                              "to exhaust memory");
}

std::runtime_error time_exceeded(const ExtractionLimits& limits, std::size_t page) {
    const auto milliseconds = limits.page_time.count();
    const std::string duration = milliseconds % 1000 == 0
                                     ? std::to_string(milliseconds / 1000) + " seconds"
                                     : std::to_string(milliseconds) + " milliseconds";
    return std::runtime_error("Reading page " + std::to_string(page) +
                              " of this PDF took longer than " + duration +
                              ", so it was stopped; the file is damaged or made never to finish");
}

bool mentions_memory(std::string_view error_output) {
    for (const std::string_view sign :
         {"Out of memory", "out of memory", "bad_alloc", "rss limit"}) {
        if (error_output.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

PagesText read_in_helper(const std::filesystem::path& reader, const std::filesystem::path& pdf_path,
                         const ExtractionLimits& limits) {
    ChildProcess child(reader, {"--memory-limit", std::to_string(limits.memory_bytes), "--",
                                path_to_utf8(pdf_path)});
    std::string out;
    std::string err;
    std::size_t offset = 0;
    PagesText pages_text;
    auto deadline = ChildProcess::Clock::now() + limits.page_time;
    for (;;) {
        while (auto frame = extraction::take_frame(out, offset)) {
            switch (frame->kind) {
                case Frame::page_count:
                    pages_text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
                        extraction::decode_count(frame->payload), 1 << 20)));
                    break;
                case Frame::page_text:
                    pages_text.push_back(std::move(frame->payload));
                    break;
                case Frame::failure:
                    throw std::runtime_error(frame->payload);
                case Frame::out_of_memory:
                    throw memory_exceeded(limits);
                case Frame::done:
                    child.wait();
                    return pages_text;
                default:
                    throw std::runtime_error(
                        "The PDF reader sent an answer this program cannot read");
            }
            // Each page has the whole budget of time to itself.
            deadline = ChildProcess::Clock::now() + limits.page_time;
        }
        switch (child.wait_for_output(deadline, out, err)) {
            case ChildProcess::Wait::output:
                if (err.size() > (1U << 16))
                    err.erase(1U << 12, err.size() - (1U << 12));  // keep its start only
                break;
            case ChildProcess::Wait::timed_out:
                child.stop();
                child.wait();
                throw time_exceeded(limits, pages_text.size() + 1);
            case ChildProcess::Wait::finished: {
                const ChildProcess::Ending ending = child.wait();
                if (mentions_memory(err))
                    throw memory_exceeded(limits);
                throw std::runtime_error("The PDF reader stopped unexpectedly on page " +
                                         std::to_string(pages_text.size() + 1) + " of this PDF (" +
                                         (ending.by_signal ? "signal " : "exit status ") +
                                         std::to_string(ending.code) +
                                         "); the file may be damaged");
            }
        }
    }
}

PagesText read_pages_text(const PdfDocument& document) {
    PagesText pages_text;
    const int page_count = document.page_count();
    pages_text.reserve(static_cast<std::size_t>(page_count));
    for (int index = 0; index < page_count; ++index)
        pages_text.push_back(clean_text(document.page_text(index)));
    return pages_text;
}

}  // namespace

PagesText pages_text_from_bytes(std::vector<char> bytes) {
    return read_pages_text(PdfDocument(std::move(bytes)));
}

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ExtractionLimits& limits) {
    return read_in_helper(find_reader_program(), pdf_path, limits);
}

}  // namespace quillmere
