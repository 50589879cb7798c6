// pdf_to_text through the reader program: page order, cleaning, failures by kind, and the
// budgets.
#include "conversion/pdf_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <fstream>
#include <vector>

#include "conversion/pdf/pdf_engine.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/child_process.h"
#include "conversion/platform/files.h"
#include "conversion/reader_client/reader_launch.h"
#include "conversion/reader_client/reader_protocol.h"
#include "support/budgets.h"
#include "support/hostile_fixtures.h"
#include "support/named_cases.h"
#include "support/processes.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/scanned_fixtures.h"
#include "support/system_words.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using ::testing::HasSubstr;
using testing::make_pdf;
using testing::TempDir;
using testing::write_bytes;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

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
    CaseName());

TEST(PdfToTextTest, FileSystemFailuresNameThePathAndTheReason) {
    TempDir dir;
    write_bytes(dir / "plain.txt", "x");
    std::filesystem::create_directory(dir / "folder.pdf");
    EXPECT_EQ(failure_of(dir / "missing.pdf").message,
              "Cannot open " + (dir / "missing.pdf").string() + ": No such file or directory");
    EXPECT_EQ(failure_of(dir / "folder.pdf").message,
              "Cannot read " + (dir / "folder.pdf").string() + ": Is a directory");
    EXPECT_EQ(failure_of(dir / "plain.txt" / "a.pdf").message,
              "Cannot open " + (dir / "plain.txt" / "a.pdf").string() + ": " +
                  testing::path_through_a_file_words());
    EXPECT_EQ(failure_of(dir / "missing.pdf").category, ErrorCategory::input_file);
}

TEST(PdfToTextTest, PasswordProtectedDocumentFailsAndEmptyPasswordOpens) {
    TempDir dir;
    write_bytes(dir / "plain.pdf", make_pdf({{"Secret text"}}));
    SKIP_IF_UNAVAILABLE(testing::encrypt_pdf(dir / "plain.pdf", dir / "locked.pdf", "user-secret"));
    testing::encrypt_pdf(dir / "plain.pdf", dir / "open.pdf", "");

    EXPECT_EQ(failure_of(dir / "locked.pdf").category, ErrorCategory::password);
    EXPECT_THAT(failure_of(dir / "locked.pdf").message, HasSubstr("protected by a password"));
    EXPECT_EQ(pdf_to_text(dir / "open.pdf"), PagesText{"Secret text"});
}

TEST(PdfToTextTest, UnreadablePageGivesNoPartialList) {
    TempDir dir;
    // The page tree counts two pages, but the second entry points at no object.
    write_bytes(dir / "broken.pdf", testing::pdf::assemble({
                                        testing::pdf::catalog,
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

// A long document is read by several readers that share its pages; the text is exactly what
// one reader gives, whatever the number of readers, and the progress counts every page.
TEST(PdfToTextTest, SeveralReadersGiveWhatOneReaderGives) {
    TempDir dir;
    std::vector<std::vector<std::string>> pages;
    for (int page = 1; page <= 40; ++page) {
        if (page % 7 == 0) {
            pages.emplace_back();  // a page without text
        } else {
            pages.push_back(
                {"page " + std::to_string(page), "second line " + std::to_string(page)});
        }
    }
    write_bytes(dir / "book.pdf", make_pdf(pages));
    ReadingOptions one;
    one.readers = 1;
    const PagesText expected = pdf_to_text(dir / "book.pdf", one);
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(expected[0], "page 1\nsecond line 1");
    EXPECT_EQ(expected[6], "");

    for (const std::size_t readers : {std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(readers);
        std::vector<std::size_t> progress;
        ReadingOptions several;
        several.readers = readers;
        const auto record = [&progress](std::size_t read, std::size_t count) {
            EXPECT_EQ(count, 40u);
            progress.push_back(read);
        };
        EXPECT_EQ(pdf_to_text(dir / "book.pdf", several, record), expected);
        EXPECT_EQ(progress.size(), 40u);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

// A document's fonts are built once and shared by its pages. Each page still reads with the
// fonts its own resources name: one font object under different names on different pages,
// one name for different fonts on different pages, and more fonts than the engine keeps at
// once. The fonts tell themselves apart by their encodings' differences: "AB" reads "AB"
// in the plain font and two other letters in each of the others.
TEST(PdfToTextTest, PagesReadWithTheFontsTheirResourcesName) {
    // Objects: 1 catalog, 2 page tree, 3 the plain font, then per page its font, its
    // contents and the page.
    const int pages = 150;
    std::vector<std::string> objects = {
        testing::pdf::catalog, "", testing::pdf::helvetica};
    std::string kids;
    PagesText expected;
    for (int page = 0; page < pages; ++page) {
        const int font = static_cast<int>(objects.size()) + 1;
        const std::string first(1, static_cast<char>('a' + page % 26));
        const std::string second(1, static_cast<char>('a' + (page / 26) % 26));
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                          "/BaseEncoding /WinAnsiEncoding /Differences [65 /" +
                          first + " /" + second + "] >> >>");
        // The plain font is /P on even pages and /F on odd ones, where the page's own font
        // is /P; every third page lists its own font first, the others the plain one.
        const bool odd = page % 2 == 1;
        const std::string own_name = odd ? "P" : "F";
        const std::string plain_name = odd ? "F" : "P";
        const std::string own = "/" + own_name + " " + std::to_string(font) + " 0 R";
        const std::string plain = "/" + plain_name + " 3 0 R";
        const std::string fonts = page % 3 == 0 ? own + " " + plain : plain + " " + own;
        const std::string content = "BT /" + own_name + " 12 Tf 72 720 Td (AB) Tj ET BT /" +
                                    plain_name + " 12 Tf 72 700 Td (AB) Tj ET";
        objects.push_back(testing::pdf::stream(content));
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                          "<< /Font << " +
                          fonts + " >> >> /Contents " + std::to_string(font + 1) + " 0 R >>");
        kids += std::to_string(font + 2) + " 0 R ";
        expected.push_back(first + second + "\nAB");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    TempDir dir;
    write_bytes(dir / "fonts.pdf", testing::pdf::assemble(objects));
    ReadingOptions one;
    one.readers = 1;
    EXPECT_EQ(pdf_to_text(dir / "fonts.pdf", one), expected);
}

// A reader lets go of the pages it has gone past; a page asked for again (a reader taking
// over a stretch of pages below its own) is built again as the page tree built it, with
// what it inherits from the nodes above it: here the font resources, the media box and the
// rotation that only the tree's nodes hold.
TEST(PdfDocumentTest, PageAskedForAgainAfterTheReaderWentPastItReadsTheSame) {
    // Objects: 1 catalog, 2 the root with the resources and media box, 3 a node turning its
    // pages a quarter, 4 the font, then each page's contents and the page.
    const int pages = 6;
    std::vector<std::string> objects = {
        testing::pdf::catalog,
        "<< /Type /Pages /Kids [3 0 R] /Count " + std::to_string(pages) +
            " /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 0 R >> >> >>",
        "", testing::pdf::helvetica};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        const int contents = static_cast<int>(objects.size()) + 1;
        objects.push_back(testing::pdf::stream("BT /F1 12 Tf 20 100 Td (Page " +
                                               std::to_string(page + 1) + ") Tj ET"));
        objects.push_back("<< /Type /Page /Parent 3 0 R /Contents " + std::to_string(contents) +
                          " 0 R >>");
        kids += std::to_string(contents + 1) + " 0 R ";
    }
    objects[2] = "<< /Type /Pages /Parent 2 0 R /Rotate 90 /Kids [" + kids + "] /Count " +
                 std::to_string(pages) + " >>";
    TempDir dir;
    write_bytes(dir / "tree.pdf", testing::pdf::assemble(objects));
    const PdfDocument document(dir / "tree.pdf");
    std::vector<std::string> first_reading;
    std::vector<std::pair<int, int>> first_sizes;
    for (int page = 0; page < pages; ++page) {
        first_reading.push_back(document.page_text(page));
        const RenderedPage drawn = document.render_page(page, 36);
        first_sizes.emplace_back(drawn.width, drawn.height);
        EXPECT_EQ(first_reading.back(), "Page " + std::to_string(page + 1));
    }
    // Turned a quarter, the 300 by 200 point page is drawn 100 by 150 pixels at 36 dpi.
    EXPECT_EQ(first_sizes.front(), std::make_pair(100, 150));
    for (int page = pages - 1; page >= 0; --page) {
        EXPECT_EQ(document.page_text(page), first_reading[static_cast<std::size_t>(page)]);
        const RenderedPage drawn = document.render_page(page, 36);
        EXPECT_EQ(std::make_pair(drawn.width, drawn.height),
                  first_sizes[static_cast<std::size_t>(page)]);
    }
}

// Readers that fail on different pages: the file fails as one reader reading in order
// would, with the failure of the lowest page, however soon a higher page fails.
// The glyphs drawn with one font take the size and direction of the text state they are
// drawn in, also where only the text matrix, the transformation matrix or the horizontal
// scaling changes between them: each run below reads as drawn, across, up, down or
// mirrored, and at its own size.
TEST(PdfToTextTest, GlyphsOfOneFontFollowEachChangeOfTextState) {
    struct Case {
        const char* what;
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the text matrix turns the run a quarter turn and back",
         "BT /F1 12 Tf 72 700 Td (Across) Tj 0 1 -1 0 300 300 Tm (Upwards) Tj "
         "1 0 0 1 72 650 Tm (Again) Tj ET",
         "Across\nAgain\nUpwards"},
        {"a transformation matrix turns the run while the text matrix stays",
         "BT /F1 12 Tf 72 700 Td (Across) Tj ET q 0 -1 1 0 300 500 cm "
         "BT /F1 12 Tf 0 0 Td (Downwards) Tj ET Q BT /F1 12 Tf 72 650 Td (Again) Tj ET",
         "Across\nAgain\nDownwards"},
        {"a transformation matrix scales the run while the font size stays",
         "BT /F1 12 Tf 72 700 Td (Small) Tj ET q 3 0 0 3 0 0 cm "
         "BT /F1 12 Tf 24 220 Td (Large) Tj ET Q",
         "Small\nLarge"},
        {"negative horizontal scaling mirrors the run",
         "BT /F1 12 Tf 72 700 Td (Across) Tj -100 Tz 1 0 0 1 400 650 Tm (Mirrored) Tj ET",
         "Across\nMirrored"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(dir / "state.pdf", testing::make_pdf_from_contents({c.content}));
        EXPECT_EQ(pdf_to_text(dir / "state.pdf"), PagesText{c.expected});
    }
}

TEST(PdfToTextTest, FailureOfTheLowestPageWinsWhateverFailsFirst) {
    TempDir dir;
    // Page 3 takes long (over a minute of processor time here); page 9 is missing, which
    // fails at once. The budget of processor time lies far from both, so that the other
    // pages are read within it and page 3 never is, however busy the machine.
    write_bytes(dir / "slow.pdf",
                testing::pdf_with_slow_and_missing_page(8, 2, std::uint64_t{1} << 31));
    for (const std::size_t readers : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(readers);
        ReadingOptions options;
        options.readers = readers;
        options.budget.page_time = testing::short_page_time();
        try {
            pdf_to_text(dir / "slow.pdf", options);
            ADD_FAILURE() << "read to its end";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.category(), ErrorCategory::time_budget);
            EXPECT_THAT(error.what(), ::testing::StartsWith("Reading page 3 of this PDF"));
        }
    }
}

// A damaged file whose cross-reference table the engine rebuilds at page 11: from there on
// the objects the file defines again after its end are read, and its pages read otherwise.
// However many readers share it and whatever their timing, the document is the one a
// single reader reading in order gives.
TEST(PdfToTextTest, TableRebuiltMidwayGivesOneDocumentWhateverTheReaders) {
    TempDir dir;
    write_bytes(dir / "rebuilt.pdf", testing::pdf_whose_table_is_rebuilt_at(400, 10));
    ReadingOptions alone;
    alone.readers = 1;
    const PagesText reference = pdf_to_text(dir / "rebuilt.pdf", alone);
    ASSERT_EQ(reference.size(), 400U);
    EXPECT_EQ(reference.front(), "XXX");
    EXPECT_EQ(reference.back(), "YYY");
    for (const std::size_t readers : {std::size_t{2}, std::size_t{4}}) {
        for (int run = 0; run < 3; ++run) {
            ReadingOptions options;
            options.readers = readers;
            EXPECT_EQ(pdf_to_text(dir / "rebuilt.pdf", options), reference)
                << readers << " readers, run " << run + 1;
        }
    }
}

// All readers read the file that was opened when reading began: one replaced meanwhile
// (its name given to another file) is read as it was.
TEST(PdfToTextTest, FileReplacedWhileReadIsReadAsItWas) {
    TempDir dir;
    std::vector<std::vector<std::string>> old_pages;
    std::vector<std::vector<std::string>> new_pages;
    for (int page = 1; page <= 200; ++page) {
        old_pages.push_back({"old " + std::to_string(page)});
        new_pages.push_back({"new " + std::to_string(page)});
    }
    write_bytes(dir / "book.pdf", make_pdf(old_pages));
    write_bytes(dir / "other.pdf", make_pdf(new_pages));
    ReadingOptions options;
    options.readers = 3;
    bool tried = false;
    const auto rename_over = [&](std::size_t, std::size_t) {
        // POSIX replaces the name meanwhile; Windows refuses, as the file is open.
        std::error_code refused;
        if (!tried)
            std::filesystem::rename(dir / "other.pdf", dir / "book.pdf", refused);
        tried = true;
    };
    const PagesText pages = pdf_to_text(dir / "book.pdf", options, rename_over);
    ASSERT_TRUE(tried);
    ASSERT_EQ(pages.size(), 200u);
    for (std::size_t page = 0; page < pages.size(); ++page)
        EXPECT_EQ(pages[page], "old " + std::to_string(page + 1));
}

// A file written over in place while it is read (the same name, the same size, other text)
// fails rather than giving a mix of both versions. Windows refuses the write, as the file is
// open: there the text is the old one, whole.
TEST(PdfToTextTest, FileWrittenInPlaceWhileReadFails) {
    TempDir dir;
    std::vector<std::vector<std::string>> old_pages;
    std::vector<std::vector<std::string>> new_pages;
    for (int page = 1; page <= 200; ++page) {
        old_pages.push_back({"old " + std::to_string(page)});
        new_pages.push_back({"new " + std::to_string(page)});
    }
    write_bytes(dir / "book.pdf", make_pdf(old_pages));
    const std::string other = make_pdf(new_pages);
    ASSERT_EQ(other.size(), std::filesystem::file_size(dir / "book.pdf"));
    ReadingOptions options;
    options.readers = 2;
    bool tried = false;
    bool written = false;
    const auto write_over = [&](std::size_t, std::size_t) {
        if (tried)
            return;
        tried = true;
        std::fstream file(dir / "book.pdf", std::ios::in | std::ios::out | std::ios::binary);
        written = file && file.write(other.data(), static_cast<std::streamsize>(other.size())) &&
                  file.flush();
    };
    try {
        const PagesText pages = pdf_to_text(dir / "book.pdf", options, write_over);
        EXPECT_FALSE(written) << "the file was written meanwhile, yet it converted";
        ASSERT_EQ(pages.size(), 200u);
        for (std::size_t page = 0; page < pages.size(); ++page)
            EXPECT_EQ(pages[page], "old " + std::to_string(page + 1));
    } catch (const ConversionError& error) {
        EXPECT_TRUE(written);
        EXPECT_EQ(error.category(), ErrorCategory::damaged_pdf);
        EXPECT_STREQ(error.what(), "Cannot read this PDF: it changed while it was read");
    }
    EXPECT_TRUE(tried);
}

// A page whose text is recognised from its picture has the longer budget of such pages. The
// budget for other pages here is well above what starting the reader and drawing the page
// take, and well below what recognising a page full of text does.
// The reader says when it begins to recognise a page, before that page's text: from then
// on the page has the longer budget of recognised pages (file_reading_test.cpp).
TEST(PdfToTextTest, ReaderSaysWhenItRecognisesAPage) {
    TempDir dir;
    write_bytes(dir / "scan.pdf", testing::scanned_pdf(make_pdf({{"A page that was scanned"}})));
    const testing::CommandResult result =
        testing::run_command({path_to_utf8(find_reader_program()), "--memory-limit", "536870912",
                              "--recognise", "eng", "--", path_to_utf8(dir / "scan.pdf")});
    std::string frames = result.out;
    std::size_t offset = 0;
    std::vector<reader_protocol::Frame> kinds;
    while (auto frame = reader_protocol::take_frame(frames, offset))
        kinds.push_back(frame->kind);
    using reader_protocol::Frame;
    EXPECT_EQ(kinds, (std::vector<Frame>{Frame::page_count, Frame::recognising, Frame::page_text,
                                        Frame::done}))
        << result.err;
}

// The reader runs in a process of its own, held to a budget of memory and of processor time
// per page; going over either ends that file with a message naming the budget. Inflating
// and drawing 64 MiB of text operators takes a second or more of processor time on any
// machine, ten times its budget here, however busy the machine is: the clock's backstop
// lies a minute away.
TEST(PdfToTextTest, ReaderOverItsTimeBudgetIsStoppedWithAMessage) {
    TempDir dir;
    write_bytes(dir / "slow.pdf", testing::decompression_bomb_pdf(std::uint64_t{64} << 20));
    ReaderBudget tight;
    tight.page_time = std::chrono::milliseconds(100);
    tight.wall_time_factor = 600;
    const Failure failure = failure_of(dir / "slow.pdf", tight);
    EXPECT_EQ(failure.category, ErrorCategory::time_budget);
    // Where the system keeps no processor time (Wine), the budget is the clock's.
    EXPECT_EQ(failure.message, ChildProcess::processor_times_known()
                                   ? "Reading page 1 of this PDF took more than 100 milliseconds "
                                     "of processor time, so it was stopped; the file is damaged "
                                     "or made never to finish"
                                   : "Reading page 1 of this PDF took longer than 100 "
                                     "milliseconds, so it was stopped; the file is damaged or "
                                     "made never to finish");

    // An ordinary file within the default budget.
    write_bytes(dir / "book.pdf", make_pdf({{"one"}, {"two"}, {"three"}}));
    EXPECT_EQ(pdf_to_text(dir / "book.pdf"), (PagesText{"one", "two", "three"}));
}

TEST(PdfToTextTest, ReaderOverItsMemoryBudgetIsStoppedWithAMessage) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer builds hold the reader to a resident-memory limit of "
                    "their own";
#endif
    TempDir dir;
    write_bytes(dir / "book.pdf", make_pdf({{"one"}, {"two"}, {"three"}}));
    ReaderBudget no_memory;
    no_memory.memory_bytes = 0;
    EXPECT_EQ(failure_of(dir / "book.pdf", no_memory).category, ErrorCategory::memory_budget);
    EXPECT_EQ(failure_of(dir / "book.pdf", no_memory).message,
              "Reading this PDF needed more than 0 MB of memory, so it was stopped; the file is "
              "damaged or made to exhaust memory");
}

}  // namespace
}  // namespace quillmere
