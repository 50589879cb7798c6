// Fuzz target for reading page text from PDF bytes, as the reader program does for each file.
// Reading either gives one cleaned text per page or fails with a std::exception that says
// something; anything else (a crash, a leak, an out-of-bounds access, undefined behaviour)
// is reported by the sanitizers.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "code_points.h"
#include "conversion/page_text/page_text.h"
#include "conversion/text/text_cleaning.h"

using quillmere::fuzzing::check;
using quillmere::fuzzing::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    try {
        const quillmere::PdfDocument document(std::vector<char>(bytes, bytes + size));
        const quillmere::PagesText pages = quillmere::PageTextReading().every_page(document);
        for (const std::string& page : pages)
            check(quillmere::clean_text(page) == page, "a page's text is not clean");
    } catch (const std::exception& error) {
        check(error.what() != nullptr && error.what()[0] != '\0',
              "reading failed with an empty message");
    } catch (...) {
        fail("reading failed with something other than a std::exception");
    }
    return 0;
}
