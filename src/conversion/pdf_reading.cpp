// pdf_to_text: one PDF read by runs of the reader program, in a pool of its own.
#include "conversion/pdf_reading.h"

#include <vector>

#include "conversion/model/failure_catalogue.h"
#include "conversion/reader_client/file_reading.h"
#include "conversion/reader_client/reader_pool.h"
#include "conversion/reader_client/reader_launch.h"
#include "conversion/reader_client/reader_protocol.h"

namespace quillmere {

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReadingOptions& options,
                      const PageProgress& progress) {
    ReaderPool pool(options);
    PagesText pages_text = read_pdf_pages(pdf_path, pool, progress);
    pool.finish();
    return pages_text;
}

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReaderBudget& budget) {
    ReadingOptions options;
    options.budget = budget;
    return pdf_to_text(pdf_path, options);
}

std::optional<std::string> why_recognition_unavailable(const std::string& languages) {
    std::vector<std::string> problems;
    try {
        problems = language_problems_the_reader_finds(languages);
    } catch (const ConversionError& error) {
        if (error.category() != ErrorCategory::recognition_unavailable)
            throw;
        return error.what();
    }
    if (problems.empty())
        return std::nullopt;
    std::string words;
    for (const std::string& problem : problems) {
        words = words.empty() ? problem
                              : failures::phrase("both", {{"first", words}, {"second", problem}});
    }
    return failures::phrase("recognition_unusable", {{"reason", words}});
}

}  // namespace quillmere
