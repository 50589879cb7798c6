// Text extraction cases: small PDFs drawn by code, each with the exact page text a careful
// reader would type from it. Shared by the extraction test, the comparison tools and the
// fuzzers' seeds; each case is made in the file of its subject under
// support/extraction_cases/ (fonts and encodings, right to left, spacing, layout and order,
// glyphs raised or drawn over others).
#pragma once

#include <string>
#include <vector>

namespace quillmere::testing {

struct ExtractionCase {
    std::string name;  // identifier-safe, used as the test name and the fixture's file name
    std::string what;  // one line saying what the page shows and what must come out
    std::string pdf;   // the PDF bytes
    std::vector<std::string> expected;  // exact pages_text: one string per page
};

// Every case, in a stable order.
std::vector<ExtractionCase> extraction_cases();

}  // namespace quillmere::testing
