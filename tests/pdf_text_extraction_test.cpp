// pdf_to_text through the reader program: page order, cleaning, failures by kind, and the
// budgets.
#include "conversion/pdf_text_extraction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "conversion/platform/build_features.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using ::testing::HasSubstr;
using testing::make_pdf;
using testing::TempDir;
using testing::write_bytes;

struct Failure {
    ErrorCategory category = ErrorCategory::other;
    std::string message;
};

Failure failure_of(const std::filesystem::path& path, const ReaderBudget& budget = {}) {
    try {
        pdf_to_text(path, budget);
    } catch (const ConversionError& error) {
        return {error.category(), error.what()};
    }
    ADD_FAILURE() << "no failure for " << path;
    return {};
}

TEST(PdfToTextTest, OneCleanStringPerPageInOrder) {
    TempDir dir;
    write_bytes(dir / "three.pdf",
                make_pdf({{"First page", "its second line"}, {}, {"Caf\xE9 au lait", "Third"}}));
    const PagesText pages = pdf_to_text(dir / "three.pdf");
    // Lines are separated by line feeds with none after the last; the empty page is "";
    // WinAnsi bytes come out as UTF-8.
    EXPECT_EQ(pages, (PagesText{"First page\nits second line", "", "Caf\xC3\xA9 au lait\nThird"}));
}

TEST(PdfToTextTest, DocumentWithoutPagesGivesEmptyList) {
    TempDir dir;
    write_bytes(dir / "empty.pdf", make_pdf({}));
    EXPECT_TRUE(pdf_to_text(dir / "empty.pdf").empty());
}

TEST(PdfToTextTest, ControlCharactersFromThePageAreCleaned) {
    TempDir dir;
    // A literal string may carry any byte; the page text must still come out clean.
    write_bytes(dir / "controls.pdf", make_pdf({{"tab\there", std::string("nul\0here", 8)}}));
    const PagesText pages = pdf_to_text(dir / "controls.pdf");
    ASSERT_EQ(pages.size(), 1u);
    for (const char c : pages[0])
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');
}

struct FailureCase {
    const char* name;
    std::string bytes;  // written to "input.pdf"
    ErrorCategory category;
    std::string expected_part;  // a part of the message the user must see
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class PdfToTextFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PdfToTextFailureTest, FailsWithReadableMessage) {
    TempDir dir;
    write_bytes(dir / "input.pdf", GetParam().bytes);
    const Failure failure = failure_of(dir / "input.pdf");
    EXPECT_EQ(failure.category, GetParam().category);
    EXPECT_THAT(failure.message, HasSubstr(GetParam().expected_part));
}

const std::string valid_pdf = make_pdf({{"Some text"}, {"More text"}});

INSTANTIATE_TEST_SUITE_P(
    BadInput, PdfToTextFailureTest,
    ::testing::Values(FailureCase{"html_page",
                                  "<!DOCTYPE html><html><body>Not found</body></html>\n",
                                  ErrorCategory::not_a_pdf, "not a PDF document"},
                      FailureCase{"empty_file", "", ErrorCategory::not_a_pdf, "empty"},
                      // Cut inside the header's first object: nothing left to rebuild the document
                      // from; the engine's own words follow the prefix.
                      FailureCase{"truncated", valid_pdf.substr(0, 40), ErrorCategory::damaged_pdf,
                                  "Cannot read this PDF: "}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PdfToTextTest, FileSystemFailuresNameThePathAndTheReason) {
    TempDir dir;
    write_bytes(dir / "plain.txt", "x");
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_EQ(failure_of(dir / "missing.pdf").message,
              "Cannot open " + (dir / "missing.pdf").string() + ": No such file or directory");
    EXPECT_EQ(failure_of(dir / "folder.pdf").message,
              "Cannot read " + (dir / "folder.pdf").string() + ": Is a directory");
    EXPECT_EQ(failure_of(dir / "plain.txt" / "a.pdf").message,
              "Cannot open " + (dir / "plain.txt" / "a.pdf").string() + ": Not a directory");
    EXPECT_EQ(failure_of(dir / "missing.pdf").category, ErrorCategory::input_file);
}

TEST(PdfToTextTest, PasswordProtectedDocumentFailsAndEmptyPasswordOpens) {
    TempDir dir;
    write_bytes(dir / "plain.pdf", make_pdf({{"Secret text"}}));
    testing::encrypt_pdf(dir / "plain.pdf", dir / "locked.pdf", "user-secret");
    testing::encrypt_pdf(dir / "plain.pdf", dir / "open.pdf", "");

    EXPECT_EQ(failure_of(dir / "locked.pdf").category, ErrorCategory::password);
    EXPECT_THAT(failure_of(dir / "locked.pdf").message, HasSubstr("protected by a password"));
    EXPECT_EQ(pdf_to_text(dir / "open.pdf"), PagesText{"Secret text"});
}

TEST(PdfToTextTest, UnreadablePageGivesNoPartialList) {
    TempDir dir;
    // The page tree counts two pages, but the second entry points at no object.
    write_bytes(dir / "broken.pdf", testing::assemble_pdf({
                                        "<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                    }));
    // The engine's own words follow, without the line end it writes out as "<0a>".
    const Failure failure = failure_of(dir / "broken.pdf");
    EXPECT_EQ(failure.category, ErrorCategory::damaged_pdf);
    EXPECT_THAT(failure.message, ::testing::StartsWith("Cannot read page 2 of this PDF: "));
    EXPECT_THAT(failure.message, ::testing::Not(HasSubstr("<0a>")));
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// The reader runs in a process of its own, held to a budget of memory and of time per
// page; going over either ends that file with a message naming the budget.
TEST(PdfToTextTest, ReaderOverItsBudgetIsStoppedWithAMessage) {
    TempDir dir;
    write_bytes(dir / "book.pdf", make_pdf({{"one"}, {"two"}, {"three"}}));

    ReaderBudget no_time;
    no_time.page_time = std::chrono::milliseconds(1);
    EXPECT_EQ(failure_of(dir / "book.pdf", no_time).category, ErrorCategory::time_budget);
    EXPECT_EQ(failure_of(dir / "book.pdf", no_time).message,
              "Reading page 1 of this PDF took longer than 1 milliseconds, so it was stopped; "
              "the file is damaged or made never to finish");

#ifndef QUILLMERE_ADDRESS_SANITIZER
    // (AddressSanitizer builds hold the reader to a fixed resident-memory limit of their own.)
    ReaderBudget no_memory;
    no_memory.memory_bytes = 0;
    EXPECT_EQ(failure_of(dir / "book.pdf", no_memory).category, ErrorCategory::memory_budget);
    EXPECT_EQ(failure_of(dir / "book.pdf", no_memory).message,
              "Reading this PDF needed more than 0 MB of memory, so it was stopped; the file is "
              "damaged or made to exhaust memory");
#endif

    // The same file within the default budget.
    EXPECT_EQ(pdf_to_text(dir / "book.pdf"), (PagesText{"one", "two", "three"}));
}

}  // namespace
}  // namespace quillmere
