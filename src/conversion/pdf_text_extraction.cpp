// pdf_to_text: one PDF read in a run of the reader program.
#include "conversion/pdf_text_extraction.h"

namespace quillmere {

PagesText pdf_to_text(const std::filesystem::path& pdf_path, const ReaderBudget& budget) {
    return read_in_reader_process(pdf_path, budget);
}

}  // namespace quillmere
