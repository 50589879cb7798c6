#include "conversion/pdf_text_extraction.h"

#include "conversion/file_access.h"
#include "conversion/pdf_reader.h"
#include "conversion/text_cleaning.h"

namespace quillmere {

PagesText pages_text_from_bytes(std::vector<char> bytes) {
    const PdfDocument document(std::move(bytes));
    PagesText pages_text;
    const int page_count = document.page_count();
    pages_text.reserve(static_cast<std::size_t>(page_count));
    for (int index = 0; index < page_count; ++index)
        pages_text.push_back(clean_text(document.page_text(index)));
    return pages_text;
}

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ExtractionLimits& /*limits*/) {
    // The file is read whole and closed by read_file_bytes, on success and failure alike.
    return pages_text_from_bytes(read_file_bytes(pdf_path));
}

}  // namespace quillmere
