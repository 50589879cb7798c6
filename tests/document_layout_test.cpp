// pages_to_docx: the paragraphs and page breaks, their style, the package on disk, failed
// saves, and LibreOffice reading the document back.
#include "conversion/document_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "conversion/model/conversion_error.h"
#include "support/docx_inspection.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/process_limits.h"
#include "support/system_words.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using testing::BodyParagraph;
using testing::TempDir;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// Stands in for a break in an outline. The outline is plain strings, so a text line with exactly
// these characters would look the same as a break; no case may use it as text.
constexpr const char* page_break = "<page break>";

// Goes through a real save and reads the document part back out of the zip, so the checks see what
// landed on disk and not the layout in memory. The paragraphs are returned by value and outlive
// the directory.
std::vector<BodyParagraph> saved_paragraphs(const PagesText& pages) {
    TempDir dir;
    pages_to_docx(pages, dir / "out.docx");
    return testing::body_paragraphs(
        testing::read_zip_entries(dir / "out.docx").at("word/document.xml"));
}

// The body as the tests write it: each line paragraph's text, or page_break.
std::vector<std::string> body_outline(const std::vector<BodyParagraph>& paragraphs) {
    std::vector<std::string> outline;
    for (const BodyParagraph& p : paragraphs)
        outline.push_back(p.page_break ? page_break : p.text);
    return outline;
}

// One row of the table: the pages to lay out and the outline they must give. Each string in pages
// is a whole page with its lines parted by line feeds; each string in body is one paragraph.
struct LayoutCase {
    const char* name;
    PagesText pages;
    std::vector<std::string> body;
};

class PagesToDocxTest : public ::testing::TestWithParam<LayoutCase> {};

// Checks the order of paragraphs and breaks first, then the style of each paragraph. The EXPECT
// macros do not stop the test, so a wrong outline still gets its styles reported.
TEST_P(PagesToDocxTest, OneStyledParagraphPerLineAndBreaksBetweenPages) {
    const auto paragraphs = saved_paragraphs(GetParam().pages);
    EXPECT_EQ(body_outline(paragraphs), GetParam().body);
    for (const BodyParagraph& p : paragraphs) {
        if (p.page_break) {
            // A break is a run of its own paragraph and carries no line style.
            EXPECT_EQ(p.run_count, 1);
            EXPECT_EQ(p.line, "");
            continue;
        }
        // Line and paragraph spacing are in twentieths of a point: 240 is a line height of 12 pt,
        // and 120 is 6 pt before and after. The rule "exact" keeps the height from growing with
        // the font.
        EXPECT_EQ(p.line, "240");
        EXPECT_EQ(p.line_rule, "exact");
        EXPECT_EQ(p.before, "120");
        EXPECT_EQ(p.after, "120");
        EXPECT_TRUE(p.all_text_preserved);
        // An empty line is a paragraph without a run, so there is no font to check on it, but its
        // spacing above must still match.
        if (p.text.empty()) {
            EXPECT_EQ(p.run_count, 0);
        } else {
            // Font sizes are in half-points, so 24 is 12 pt.
            EXPECT_EQ(p.run_count, 1);
            EXPECT_EQ(p.font, "Times New Roman");
            EXPECT_EQ(p.font_size, "24");
        }
    }
}

// Breaks stand only between pages: three pages give two, and no pages give an empty body. An empty
// page still gives one empty paragraph, and a line feed at either end of a page adds an empty one
// there, so "\nmiddle\n" gives three. The separator literals are split because b and c are hex
// digits, which the \x escape before them would otherwise take in.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PagesToDocxTest,
    ::testing::Values(LayoutCase{"no_pages", {}, {}},
                      LayoutCase{"one_page", {"first\nsecond"}, {"first", "second"}},
                      LayoutCase{"three_pages",
                                 {"one\ntwo", "three", "four"},
                                 {"one", "two", page_break, "three", page_break, "four"}},
                      LayoutCase{"empty_pages", {"", "", ""}, {"", page_break, "", page_break, ""}},
                      LayoutCase{"empty_line_inside", {"above\n\nbelow"}, {"above", "", "below"}},
                      LayoutCase{
                          "leading_and_trailing_line_feed", {"\nmiddle\n"}, {"", "middle", ""}},
                      LayoutCase{"edge_spaces_kept",
                                 {"  indented\ntrailing  \n   "},
                                 {"  indented", "trailing  ", "   "}},
                      LayoutCase{"line_separators_stay_inside",
                                 {"a\xE2\x80\xA8"
                                  "b\xE2\x80\xA9"
                                  "c"},
                                 {"a\xE2\x80\xA8"
                                  "b\xE2\x80\xA9"
                                  "c"}},
                      LayoutCase{"markup_characters", {"x < y & z > w"}, {"x < y & z > w"}}),
    CaseName());

// Pages held in the scratch file (a bound of 0), in memory, or partly each, are laid out as
// the same pages in memory are.
TEST(PagesToDocxTest, HeldPagesGiveTheDocumentOfTheSamePages) {
    // Mixes markup characters, an empty page and leading empty lines, so a page lost, trimmed or
    // escaped differently while held would change the XML.
    const PagesText pages = {"first line\nsecond & <third>", "", "\n\nafter two empty lines",
                             "last page"};
    TempDir dir;
    pages_to_docx(pages, dir / "plain.docx");
    const std::string expected =
        testing::read_zip_entries(dir / "plain.docx").at("word/document.xml");
    // The four pages come to 27, 0, 23 and 9 bytes, 59 in all, so a bound of 20 lies between
    // holding nothing in memory and holding everything.
    for (const std::size_t bound : {std::size_t{0}, std::size_t{20}, SIZE_MAX}) {
        // Built anew for each bound, since the save below takes the pages by move.
        HeldPages held(bound);
        held.resize(pages.size());
        // Fills from the last page to the first, to show that the order of set calls does not
        // decide the order in the document. The test comes before the decrement, so the unsigned
        // index runs 3, 2, 1, 0 and stops.
        for (std::size_t page = pages.size(); page-- > 0;)
            held.set(page, pages[page]);
        pages_to_docx(std::move(held), dir / "held.docx");
        EXPECT_EQ(testing::read_zip_entries(dir / "held.docx").at("word/document.xml"), expected)
            << "memory bound " << bound;
    }
}

// A package past what is made in memory is made in a scratch file: the same parts come out.
TEST(PagesToDocxTest, ALargePackageHoldsItsWholeDocument) {
    PagesText pages;
    // Makes 700 pages of 41 lines each, 28,700 line paragraphs with 699 breaks between the pages.
    // The text alone is little over a megabyte; the markup around each paragraph brings the XML to
    // the size needed.
    for (int page = 0; page < 700; ++page) {
        std::string text;
        for (int line = 0; line < 40; ++line)
            text += "page " + std::to_string(page) + " line " + std::to_string(line) +
                    " of words that fill the page\n";
        // Ends the page on text, as a closing line feed would add an empty paragraph.
        pages.push_back(text + "end");
    }
    // The expected XML comes straight from the layout, without the package or the held pages, so
    // it is an independent measure of what the file should hold.
    const docx::Document document = layout_document(pages);
    const std::string expected = document.document_xml();
    // An ASSERT, because with a smaller document the rest could pass without reaching the
    // large-package path. The bound is 9 MiB, or 9,437,184 bytes.
    ASSERT_GT(expected.size(), std::size_t{9} << 20);
    TempDir dir;
    HeldPages held(0);
    held.resize(pages.size());
    for (std::size_t page = 0; page < pages.size(); ++page)
        held.set(page, pages[page]);
    pages_to_docx(std::move(held), dir / "out.docx");
    const auto entries = testing::read_zip_entries(dir / "out.docx");
    EXPECT_EQ(entries.at("word/document.xml"), expected);
    // Sets the parts read back against the names the package lists, so a part that is listed but
    // not read shows up as a difference.
    EXPECT_EQ(entries.size(), testing::zip_entry_names(dir / "out.docx").size());
    // The scratch file must not remain beside the output.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.docx"});
}

TEST(PagesToDocxTest, EverySectionGetsOneInchMargins) {
    TempDir dir;
    pages_to_docx({"text"}, dir / "out.docx");
    const std::string xml = testing::read_zip_entries(dir / "out.docx").at("word/document.xml");
    for (const char* side : {"top", "bottom", "left", "right"}) {
        // Margins are in twentieths of a point: 1440 is 72 pt, one inch. Comparing with a list of
        // one value also requires that the document has a single section.
        EXPECT_EQ(testing::xpath_values(xml, std::string("//w:sectPr/w:pgMar/@w:") + side),
                  std::vector<std::string>{"1440"})
            << side;
    }
}

TEST(PagesToDocxTest, ReplacesExistingFileAndKeepsItsPermissions) {
    TempDir dir;
    testing::write_bytes(dir / "out.docx", "old content");
    // Sets a mode unlike the usual default for new files, so a save that put a fresh file in place
    // without copying the mode would be noticed.
    std::filesystem::permissions(dir / "out.docx", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read);
    // What the system made of them (Windows keeps only whether a file may be written).
    const auto permissions = std::filesystem::status(dir / "out.docx").permissions();
    pages_to_docx({"new"}, dir / "out.docx");
    EXPECT_EQ(body_outline(testing::body_paragraphs(
                  testing::read_zip_entries(dir / "out.docx").at("word/document.xml"))),
              std::vector<std::string>{"new"});
    EXPECT_EQ(std::filesystem::status(dir / "out.docx").permissions(), permissions);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.docx"});
}

TEST(PagesToDocxTest, OutputNameAtTheFileSystemLimitWorks) {
    TempDir dir;
    // With no byte to spare, a save that wrote first to a neighbour named after the target plus a
    // suffix would fail here.
    const std::string name = std::string(250, 'n') + ".docx";  // 255 bytes, the usual limit
    pages_to_docx({"long"}, dir / name);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

TEST(PagesToDocxTest, FailedSaveLeavesExistingFileAndNoStrayFile) {
    TempDir dir;
    testing::write_bytes(dir / "out.docx", "precious earlier document");
    std::string message;
    {
        // 64 bytes is less than a zip with even one entry needs, so the save must fail partway.
        // The inner block ends the limit before the checks below, and message is declared outside
        // it to survive.
        const testing::FileSizeLimit limit(64);
        if (!limit.active())
            GTEST_SKIP() << "a file-size limit is a POSIX resource limit";
        try {
            pages_to_docx({"a page that makes the package larger than the limit"},
                          dir / "out.docx");
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.category(), ErrorCategory::output_file);
            message = error.what();
        }
    }
    // If nothing was thrown, message is still empty and this fails, so a save that wrongly
    // succeeds is caught too.
    EXPECT_THAT(message,
                ::testing::StartsWith("Cannot write " + (dir / "out.docx").string() + ": "));
    EXPECT_EQ(testing::read_bytes(dir / "out.docx"), "precious earlier document");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.docx"});
}

TEST(PagesToDocxTest, UnwritableTargetsFailWithReasonAndLeaveNothing) {
    TempDir dir;
    testing::write_bytes(dir / "file", "x");
    std::filesystem::create_directory(dir / "taken.docx");
    // A file inside keeps the directory from being empty, so it could not be quietly removed to
    // make room for the output.
    testing::write_bytes(dir / "taken.docx" / "inside", "kept");
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {dir / "missing" / "out.docx", "No such file or directory"},
        {dir / "file" / "out.docx", testing::path_through_a_file_words()},
        {dir / "taken.docx", "directory"},
    };
    // ADD_FAILURE does not throw or return, so one target that wrongly succeeds does not hide the
    // results of the others.
    for (const auto& [target, reason] : cases) {
        try {
            pages_to_docx({"text"}, target);
            ADD_FAILURE() << "no failure for " << target;
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.category(), ErrorCategory::output_file);
            EXPECT_THAT(error.what(), ::testing::HasSubstr(target.string()));
            EXPECT_THAT(error.what(), ::testing::HasSubstr(reason));
        }
    }
    // Also shows that the absent parent directory was not created along the way.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"file", "taken.docx"}));
    EXPECT_EQ(testing::read_bytes(dir / "taken.docx" / "inside"), "kept");
}

TEST(PagesToDocxTest, LibreOfficeReadsTheSameLines) {
    // CMake's find_program leaves a value ending in NOTFOUND when it finds no program.
    if (std::string(SOFFICE_EXECUTABLE).find("NOTFOUND") != std::string::npos) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempDir dir;
    const PagesText pages = {
        "Premi\xC3\xA8re ligne\n  leading and trailing  \n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD"
        "\xCE\xB9\xCE\xBA\xCE\xAC \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xB8\xAD\xE6\x96\x87",
        "",
        "Fish & chips <3\nlast line",
    };
    pages_to_docx(pages, dir / "round.docx");
    std::string text = testing::libreoffice_text(dir / "round.docx");
    // Drops a UTF-8 byte order mark, three bytes long, if the export starts with one, so the
    // comparison holds with or without it.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // One text line per paragraph; a page break's own paragraph reads as an empty line.
    EXPECT_EQ(text,
              "Premi\xC3\xA8re ligne\n  leading and trailing  \n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7"
              "\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
              "\xE4\xB8\xAD\xE6\x96\x87\n"
              "\n"  // break
              "\n"  // the empty page
              "\n"  // break
              "Fish & chips <3\nlast line\n");
}

}  // namespace
}  // namespace quillmere
