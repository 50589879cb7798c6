// Scanned pages through quillmere-convert --ocr: pages that are pictures, drawn by the tests
// from text pages, are read back close to the text they show; pages with text of their own
// are read as ever; pages far larger than paper are read within the reader's memory budget
// or fail in its words; a language without data is a usage error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/ocr/text_recognition.h"
#include "conversion/pdf/pdf_engine.h"
#include "conversion/pdf_reading.h"
#include "conversion/platform/this_process.h"
#include "support/budgets.h"
#include "support/docx_inspection.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/processes.h"
#include "support/scanned_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

const std::vector<std::string> prose = {
    "The harbour lay quiet in the early light, and the boats",
    "rocked gently against the old stone wall of the quay.",
    "A fisherman mended his nets while gulls circled above him,",
    "calling to each other over the grey and silver water.",
    "Further along the shore the market was waking slowly:",
    "traders set out baskets of bread, apples and fresh cheese,",
    "and the smell of coffee drifted from the corner cafe.",
    "Children ran between the stalls with their dogs behind them,",
    "and an old woman counted her coins twice before she paid.",
    "By noon the square was full of voices and bright colours.",
    "Travellers from the mountain villages brought honey and wool,",
    "while merchants from the city offered cloth and iron tools.",
    "In the evening the lanterns were lit along the harbour wall,",
    "and the music of a single violin carried across the bay.",
};

// The lines of the document that quillmere-convert writes for `pdf`, pages joined.
struct Converted {
    int exit_code = 0;
    std::string err;
    std::vector<std::string> lines;
};

Converted convert(const TempDir& dir, const std::string& pdf, std::vector<std::string> options,
                  std::vector<std::string> environment = {}) {
    testing::write_bytes(dir / "in.pdf", pdf);
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", dir.path().string(), (dir / "in.pdf").string()});
    testing::RunOptions run;
    run.environment = std::move(environment);
    const testing::CommandResult result = testing::run_command(args, run);
    Converted converted{result.exit_code, result.err, {}};
    if (result.exit_code == 0)
        converted.lines = testing::document_lines(dir / "in.docx");
    return converted;
}

std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                           [](std::string all, const std::string& line) {
                               return all.empty() ? line : all + "\n" + line;
                           });
}

// A page of 8 by 120 inches (a long receipt, a scroll), scanned at 100 dots per inch. Drawn
// at the reader's 300 it would be 36,000 pixels tall, more than the recogniser takes: it is
// drawn at less, and read.
TEST(TextRecognitionTest, PageTooTallForFullResolutionIsReadAtLess) {
    const std::vector<std::pair<int, std::string>> lines = {
        {8500, "Receipt from the harbour market"},
        {4300, "Bread apples and fresh cheese"},
        {120, "Total paid in silver coins"}};
    std::string content;
    std::string truth;
    for (const auto& [height, line] : lines) {
        content += "BT /F1 36 Tf 72 " + std::to_string(height) + " Td (" + line + ") Tj ET\n";
        truth += line + "\n";
    }
    const std::string text_pdf = testing::pdf::assemble(
        {testing::pdf::catalog, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
         testing::pdf::helvetica,
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 576 8640] /Resources << /Font << /F1 3 "
         "0 R >> >> /Contents 5 0 R >>",
         testing::pdf::stream(content)});
    testing::ScanOptions scan;
    scan.dots_per_inch = 100;
    TempDir dir;
    const Converted converted = convert(dir, testing::scanned_pdf(text_pdf, scan), {"--ocr"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_GE(testing::word_similarity(truth, joined(converted.lines)), 0.9)
        << joined(converted.lines);
}

// The prose on an A4 page (595.2 x 841.92 points), which scanned at 600 dots per inch is a
// picture of 4960 x 7016 pixels.
std::string a4_prose_page() {
    std::string content = "BT /F1 12 Tf 14 TL 72 770 Td\n";
    for (const std::string& line : prose)
        content += "(" + line + ") Tj T*\n";
    content += "ET";
    return testing::pdf::assemble(
        {testing::pdf::catalog, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
         testing::pdf::helvetica,
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.2 841.92] /Resources << /Font << "
         "/F1 3 0 R >> >> /Contents 5 0 R >>",
         testing::pdf::stream(content)});
}

// That page scanned at 600 dots per inch, its picture drawn over a page of `width` x
// `height` points.
std::string large_scan(double width, double height) {
    testing::ScanOptions scan;
    scan.dots_per_inch = 600;
    scan.page_points = {{width, height}};
    return testing::scanned_pdf(a4_prose_page(), scan);
}

// Scanned pages far larger than paper: a 600-dpi A4 scan whose MediaBox is given in pixels
// (68.9 x 97.4 inches, as some scanners write it), and its picture over pages of 60 x 80 and
// 100 x 100 inches. At 300 dots per inch they would be drawn at the most pixels a page may
// have, which with the recogniser's needs is more than the reader's memory budget holds:
// each is drawn no finer than its picture and than the budget leaves the recogniser room
// for, and read; or, where even a coarse drawing could not fit, the file fails in the
// budget's words. None takes the reader down.
TEST(TextRecognitionTest, PagesFarLargerThanPaperAreReadWithinTheMemoryBudget) {
    const struct {
        const char* name;
        double width;
        double height;
        bool must_be_read;
    } cases[] = {
        {"MediaBox in pixels", 4960, 7016, true},
        {"60 x 80 inches", 4320, 5760, false},
        {"100 x 100 inches", 7200, 7200, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const Converted converted = convert(dir, large_scan(row.width, row.height), {"--ocr"});
        EXPECT_THAT(converted.err, ::testing::Not(HasSubstr("stopped unexpectedly")));
        if (converted.exit_code == 0) {
            EXPECT_GE(testing::word_similarity(joined(prose), joined(converted.lines)), 0.9)
                << joined(converted.lines);
        } else {
            EXPECT_FALSE(row.must_be_read) << converted.err;
            EXPECT_THAT(converted.err,
                        HasSubstr("Recognising page 1 of this PDF needs more memory than the "
                                  "reader's budget of 512 MB allows"));
        }
    }
}

// Within a budget of 192 MB a scanned A4 page at 300 dots per inch is still read, but the
// 600-dpi scan with its MediaBox in pixels cannot be drawn finely enough to be read within
// it: the file fails in the budget's words, never with an empty page.
TEST(TextRecognitionTest, PageThatCannotBeDrawnWithinTheBudgetFailsInItsWords) {
    ReadingOptions options;
    options.budget = testing::ample_budget();
    options.budget.memory_bytes = std::uint64_t{192} << 20;
    options.recognition_languages = "eng";
    TempDir dir;
    testing::write_bytes(dir / "a4.pdf", testing::scanned_pdf(a4_prose_page()));
    const PagesText a4 = pdf_to_text(dir / "a4.pdf", options);
    ASSERT_EQ(a4.size(), 1U);
    EXPECT_GE(testing::word_similarity(joined(prose), a4[0]), 0.95) << a4[0];

    testing::write_bytes(dir / "large.pdf", large_scan(4960, 7016));
    try {
        pdf_to_text(dir / "large.pdf", options);
        ADD_FAILURE() << "the page was read";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.category(), ErrorCategory::memory_budget);
        EXPECT_STREQ(error.what(),
                     "Recognising page 1 of this PDF needs more memory than the reader's budget "
                     "of 192 MB allows: the page is too large to be drawn finely enough to be "
                     "read");
    }
}

// A picture the recogniser cannot take at all is a failure in its own words, never a page
// without text.
TEST(TextRecognitionTest, PictureTheRecogniserCannotReadFailsWithItsWords) {
    const std::vector<unsigned char> white(std::size_t{40'000} * 8, 0xFF);
    TextRecognizer recognizer("eng");
    try {
        recognizer.recognise({{std::shared_ptr<void>(), white.data()}, 8, 40'000, 8, 300});
        ADD_FAILURE() << "a picture of 40,000 pixels was read";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.category(), ErrorCategory::recognition_failed);
        EXPECT_THAT(error.what(), HasSubstr("too large"));
    }
}

// The recogniser's image library does not fail when it cannot have the memory for a
// picture: it says so on standard error and goes on without it, and the page would come out
// empty. Held to 200 MB beyond what it holds with its data loaded, too little for a picture
// of 4960 x 7016 pixels told 72 dots per inch, the recogniser fails as an allocation does
// (which the reader words as its budget's), never with an empty page.
TEST(TextRecognitionTest, RecogniserShortOfMemoryFailsInsteadOfReadingAnEmptyPage) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer builds cannot be held to an address-space limit";
#endif
    TempDir dir;
    testing::write_bytes(dir / "a4.pdf", a4_prose_page());
    const RenderedPage drawn = PdfDocument(dir / "a4.pdf").render_page(0, 600);
    EXPECT_EXIT(
        {
            TextRecognizer recognizer("eng");
            limit_memory_of_this_process(std::uint64_t{200} << 20);
            try {
                const std::string text = recognizer.recognise(
                    {drawn.pixels, drawn.width, drawn.height, drawn.row_bytes, 72});
                std::fprintf(stderr, "read %zu bytes of text\n", text.size());
                std::exit(1);
            } catch (const std::bad_alloc&) {
                std::exit(0);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

// Two columns of fourteen lines, written column by column.
std::string two_column_page(const std::vector<std::string>& left,
                            const std::vector<std::string>& right) {
    std::string content;
    for (const auto& [x, column] : {std::pair{72, &left}, std::pair{320, &right}}) {
        content += "BT /F1 10 Tf 14 TL " + std::to_string(x) + " 720 Td\n";
        for (const std::string& line : *column)
            content += "(" + line + ") Tj T*\n";
        content += "ET\n";
    }
    return testing::make_pdf_from_contents({content});
}

TEST(TextRecognitionTest, ScannedPageIsReadCloseToItsText) {
    TempDir dir;
    const std::string scan = testing::scanned_pdf(testing::make_pdf({prose}));

    const Converted recognised = convert(dir, scan, {"--ocr"});
    ASSERT_EQ(recognised.exit_code, 0) << recognised.err;
    EXPECT_GE(testing::word_similarity(joined(prose), joined(recognised.lines)), 0.95)
        << joined(recognised.lines);

    // Without --ocr the page has no text, as the window reads it.
    const Converted plain = convert(dir, scan, {});
    EXPECT_EQ(plain.lines, std::vector<std::string>{""});
}

// The prose's words set again in lines of at most `width` characters.
std::vector<std::string> wrapped(const std::vector<std::string>& lines, std::size_t width) {
    std::vector<std::string> out(1);
    for (const std::string& line : lines) {
        std::size_t start = 0;
        while (start < line.size()) {
            const std::size_t end = std::min(line.find(' ', start), line.size());
            const std::string word = line.substr(start, end - start);
            if (!out.back().empty() && out.back().size() + 1 + word.size() > width)
                out.emplace_back();
            out.back() += (out.back().empty() ? "" : " ") + word;
            start = end + 1;
        }
    }
    return out;
}

TEST(TextRecognitionTest, TwoColumnsAndATurnedPageComeOutInReadingOrder) {
    // Columns of about 35 characters at 10 pt leave a wide gutter between them.
    const std::vector<std::string> column_lines = wrapped(prose, 35);
    const auto half = static_cast<std::ptrdiff_t>(column_lines.size() / 2);
    const std::vector<std::string> left(column_lines.begin(), column_lines.begin() + half);
    const std::vector<std::string> right(column_lines.begin() + half, column_lines.end());
    const struct {
        const char* name;
        std::string pdf;
        std::string truth;
    } cases[] = {
        {"two columns", testing::scanned_pdf(two_column_page(left, right)), joined(prose)},
        {"turned a quarter", testing::scanned_pdf(testing::make_pdf({prose}), {true, {}, {}}),
         joined(prose)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const Converted converted = convert(dir, row.pdf, {"--ocr-lang", "eng"});
        ASSERT_EQ(converted.exit_code, 0) << converted.err;
        EXPECT_GE(testing::word_similarity(row.truth, joined(converted.lines)), 0.9)
            << joined(converted.lines);
    }
}

// A page is read as it lies, and read again with its orientation found first only where
// the words read do not show it upright: a page turned upside down or by a quarter either
// way is still read upright; an upright page of prose is read once; a page of a few words
// is too little to judge by, and is looked at for its orientation as before.
TEST(TextRecognitionTest, OnlyPagesNotReadUprightAreLookedAtForTheirOrientation) {
    const std::vector<std::string> label = {"Harbour market receipt", "Paid in silver coins"};
    const struct {
        const char* name;
        const std::vector<std::string>* lines;
        int quarter_turns;  // clockwise
        std::optional<bool> sought;  // unset where the page's layout analysis may find it
    } cases[] = {
        {"upright prose", &prose, 0, false},
        {"prose turned a quarter clockwise", &prose, 1, std::nullopt},
        {"prose upside down", &prose, 2, true},
        {"prose turned a quarter anticlockwise", &prose, 3, std::nullopt},
        {"a label of a few words", &label, 0, true},
    };
    TextRecognizer recognizer("eng");
    bool some_quarter_turn_sought = false;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string text = recognizer.recognise(
            testing::scanned_picture(testing::make_pdf({*row.lines}), row.quarter_turns));
        EXPECT_GE(testing::word_similarity(joined(*row.lines), text), 0.9) << text;
        if (row.sought)
            EXPECT_EQ(recognizer.sought_orientation(), *row.sought);
        else if (recognizer.sought_orientation())
            some_quarter_turn_sought = true;
    }
    // Read as it lies, at least one of the quarter turns is read the wrong way round.
    EXPECT_TRUE(some_quarter_turn_sought);
}

// A page with text of its own is read as ever, whatever pictures it draws: an invisible
// text layer (a scan already recognised) or visible text beside a picture.
TEST(TextRecognitionTest, PagesWithTextOfTheirOwnAreNotRecognised) {
    const std::string page = testing::make_pdf({prose});
    const struct {
        const char* name;
        testing::ScanOptions options;
        std::string text;
    } cases[] = {
        {"invisible text layer",
         {false, {"already recognised text"}, {}},
         "already recognised text"},
        {"text beside a picture", {false, {}, {"Invoice 2024 page one"}}, "Invoice 2024 page one"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const Converted converted =
            convert(dir, testing::scanned_pdf(page, row.options), {"--ocr"});
        ASSERT_EQ(converted.exit_code, 0) << converted.err;
        EXPECT_EQ(converted.lines, std::vector<std::string>{row.text});
    }
}

TEST(TextRecognitionTest, TextDocumentsComeOutTheSameWithOrWithoutRecognition) {
    TempDir dir;
    const std::string pdf = testing::make_pdf(
        {{"First page", "with two lines"}, {}, {"Third page after an empty one"}});
    const Converted without = convert(dir, pdf, {});
    const Converted with = convert(dir, pdf, {"--ocr"});
    EXPECT_EQ(without.lines,
              (std::vector<std::string>{"First page", "with two lines", "<break>", "", "<break>",
                                        "Third page after an empty one"}));
    EXPECT_EQ(with.lines, without.lines);
}

// A language that cannot be used stops the command before any file is read, saying why in
// words that send the user the right way: which folder was searched and the package that
// holds the data, data that is there but cannot be loaded, a name the recogniser does not
// know (and what may have been meant), the orientation data given as a language. A package
// is named only where Debian has one of that name. (The test's own folders stand for a
// machine without the data, and one with damaged data.)
TEST(TextRecognitionTest, LanguageThatCannotBeUsedIsAUsageErrorThatSaysWhy) {
    TempDir no_data;
    TempDir damaged_data;
    testing::write_bytes(damaged_data / "eng.traineddata", "not recognition data");
    struct Case {
        std::string languages;
        std::string data;  // TESSDATA_PREFIX, or "" for the installed data
        std::vector<std::string> words;
        std::vector<std::string> not_words;
    };
    const std::string empty_folder = no_data.path().string();
    // Where the data comes from: Debian's packages, or the program's folder (Windows).
    const auto source = [](const std::string& language, const std::string& package) {
        return QUILLMERE_RECOGNITION_DATA_FROM_DEBIAN
                   ? "(Debian package " + package + ")"
                   : "(the file " + language + ".traineddata belongs there)";
    };
    const std::vector<Case> cases = {
        {"eng+chi_sim", empty_folder,
         {"eng: its data is not in " + empty_folder, source("eng", "tesseract-ocr-eng"),
          "chi_sim: its data is not in", source("chi_sim", "tesseract-ocr-chi-sim")},
         {}},
        {"eng", damaged_data.path().string(),
         {"eng: its data " + (damaged_data / "eng.traineddata").string() + " could not be loaded"},
         {"Debian package"}},
        // (Where file names ignore letter case, ENG is eng.)
        {"ENG", "", {"ENG: not one of the recogniser's languages (did you mean eng?)"},
         {"Debian package"}},
        {"snum", "", {"snum: not one of the recogniser's languages"}, {"Debian package"}},
        {"Latin", empty_folder, {source("Latin", "tesseract-ocr-script-latn")}, {}},
        {"eng+osd", "", {"osd: not a language, but the data that tells which way"}, {"eng:"}},
    };
    testing::write_bytes(no_data / "case.txt", "");
    const bool names_ignore_case = std::filesystem::exists(no_data / "CASE.TXT");
    std::filesystem::remove(no_data / "case.txt");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.languages + " with data in " + row.data);
        if (row.languages == "ENG" && names_ignore_case)
            continue;
        TempDir dir;
        std::vector<std::string> environment;
        if (!row.data.empty())
            environment.push_back("TESSDATA_PREFIX=" + row.data);
        const Converted converted = convert(dir, testing::make_pdf({{"text"}}),
                                            {"--ocr-lang", row.languages}, environment);
        EXPECT_EQ(converted.exit_code, 2);
        for (const std::string& words : row.words)
            EXPECT_THAT(converted.err, HasSubstr(words));
        for (const std::string& words : row.not_words)
            EXPECT_THAT(converted.err, ::testing::Not(HasSubstr(words)));
        EXPECT_FALSE(std::filesystem::exists(dir / "in.docx"));
    }
}

}  // namespace
}  // namespace quillmere

