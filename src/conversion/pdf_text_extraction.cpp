// pdf_to_text: one PDF read by runs of the reader program.
#include "conversion/pdf_text_extraction.h"

namespace quillmere {

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReadingOptions& options) {
    return read_with_reader_program(pdf_path, options);
}

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReaderBudget& budget) {
    ReadingOptions options;
    options.budget = budget;
    return read_with_reader_program(pdf_path, options);
}

}  // namespace quillmere
