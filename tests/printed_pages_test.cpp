// Pages printed by a browser from the HTML in tests/fixtures/printed_pages/, where Chromium
// is installed: the pages are printed again each time, and their text is read back.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/pdf_reading.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere::testing {
namespace {

const std::filesystem::path sources = QUILLMERE_PRINTED_PAGES_DIR;
const std::string chromium = CHROMIUM_EXECUTABLE;

// The lines of a page's text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The HTML source `name` printed to a PDF in `dir`, without the browser's own header and
// footer.
std::filesystem::path printed(const std::string& name, const TempDir& dir) {
    const std::filesystem::path pdf = dir / (name + ".pdf");
    const CommandResult made =
        run_command({chromium, "--headless", "--no-sandbox", "--disable-gpu",
                     "--user-data-dir=" + (dir / "profile").string(), "--no-pdf-header-footer",
                     "--print-to-pdf=" + pdf.string(), (sources / (name + ".html")).string()});
    if (made.exit_code != 0 || !std::filesystem::exists(pdf))
        throw std::runtime_error("Chromium did not print " + name + ": " + made.err);
    return pdf;
}

// CSS page-margin boxes, which the browser draws apart from the page's body: on each page
// the running head (@top-center) is read first, before the section's heading, and the page
// counter (@bottom-right) last.
TEST(PrintedPagesTest, PageMarginBoxesGiveHeadFirstAndFootLast) {
    if (chromium.find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh --tests installs it)";
    TempDir dir;
    const std::vector<std::string> pages = pdf_to_text(printed("page_margin_boxes", dir));
    ASSERT_EQ(pages.size(), 3u);
    const char* const headings[] = {"The north quay", "The fish market", "The south breakwater"};
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<std::string> lines = lines_of(pages[page]);
        ASSERT_GE(lines.size(), 4u) << pages[page];
        EXPECT_EQ(lines.front(), "Harbour Survey");
        EXPECT_EQ(lines[1], headings[page]);
        EXPECT_EQ(lines.back(), "Page " + std::to_string(page + 1) + " of 3");
    }
}

}  // namespace
}  // namespace quillmere::testing
