// Text extraction cases: small PDFs drawn by code, each with the exact page text a careful
// reader would type from it. Shared by the extraction test and the comparison tools.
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
