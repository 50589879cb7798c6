// pdf_to_text: one PDF read by runs of the reader program.
#include "conversion/pdf_text_extraction.h"

#include <vector>

#include "conversion/reader_client/reader_protocol.h"

namespace quillmere {

// Hands page reading and language checks to the reader program's client and protocol code, and
// puts a failed recognition check into words. Both pdf_to_text overloads end in the same call; the
// second only wraps its budget in otherwise default options.
PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReadingOptions& options) {
    return read_with_reader_program(pdf_path, options);
}

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReaderBudget& budget) {
    ReadingOptions options;
    options.budget = budget;
    return read_with_reader_program(pdf_path, options);
}

bool is_language_list(std::string_view languages) {
    return reader_protocol::is_language_list(languages);
}

std::optional<std::string> why_recognition_unavailable(const std::string& languages) {
    std::vector<std::string> problems;
    try {
        problems = recognition_language_problems(languages);
    } catch (const ConversionError& error) {
        // Only this category becomes an answer; any other conversion error still reaches the
        // caller as an exception.
        if (error.category() != ErrorCategory::recognition_unavailable)
            throw;
        return error.what();
    }
    if (problems.empty())
        return std::nullopt;
    std::string words;
    // The separator comes only before later entries: problems a and b give "a; b".
    for (const std::string& problem : problems)
        words += (words.empty() ? "" : "; ") + problem;
    return "text recognition cannot use " + words;
}

}  // namespace quillmere
