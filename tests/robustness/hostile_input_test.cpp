// Robustness on the input side: broken and hostile files, each as the first file of a batch
// of two; a decompression bomb; fonts that hold much memory; and inputs left as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/pdf_reading.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "robustness/robustness.h"
#include "support/batch_recorder.h"
#include "support/budgets.h"
#include "support/docx_inspection.h"
#include "support/hostile_fixtures.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/process_limits.h"
#include "support/processes.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

using testing::BatchRecorder;
using testing::converted_entry;
using testing::done_entry;
using testing::entries_of;
using testing::error_entry_prefix;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

using robustness::bomb_inflated_bytes;
using robustness::bomb_refused_by_a_budget;
using robustness::make_encrypted;

// Compares lines that may be huge, reporting only where they first differ.
::testing::AssertionResult same_lines(const std::vector<std::string>& actual,
                                      const std::vector<std::string>& expected) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " lines where " << expected.size() << " were expected";
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected[i])
            continue;
        const auto at =
            static_cast<std::size_t>(std::mismatch(actual[i].begin(), actual[i].end(),
                                                   expected[i].begin(), expected[i].end())
                                         .first -
                                     actual[i].begin());
        const std::size_t from = at < 20 ? 0 : at - 20;
        return ::testing::AssertionFailure()
               << "line " << i << " (" << actual[i].size() << " bytes, " << expected[i].size()
               << " expected) differs at byte " << at << ": \"" << actual[i].substr(from, 60)
               << "\" where \"" << expected[i].substr(from, 60) << "\" was expected";
    }
    return ::testing::AssertionSuccess();
}

// A PDF of three pages whose first page has two lines: the document that is cut short.
std::string three_page_pdf() {
    return testing::make_pdf({{"first page", "second line"}, {"second page"}, {"third page"}});
}
const std::vector<std::string> three_page_lines = {"first page",  "second line", "<break>",
                                                   "second page", "<break>",     "third page"};

// The three-page PDF linearized, cut at a place its own objects give.
enum class LinearizedCut {
    inside_first_page,   // within the first page's object
    before_other_pages,  // where the second page's object starts
    before_page_tree,    // where the page tree's root starts: every page is there
    after_last_object,   // only the cross-reference table at the end is lost
};

std::string cut_linearized_three_page_pdf(LinearizedCut where) {
    const std::string pdf = testing::linearized(three_page_pdf());
    std::vector<testing::ObjectSpan> pages;
    std::optional<testing::ObjectSpan> root;
    for (const auto& object : testing::objects_in_file_order(pdf)) {
        if (object.body.find("/Type /Pages") != std::string_view::npos) {
            root = object;
        } else if (object.body.find("/Type /Page") != std::string_view::npos) {
            pages.push_back(object);
        }
    }
    if (pages.size() != 3 || !root)
        throw std::runtime_error("unexpected layout of the linearized file");
    switch (where) {
        case LinearizedCut::inside_first_page:
            return pdf.substr(0, (pages[0].start + pages[0].end) / 2);
        case LinearizedCut::before_other_pages:
            return pdf.substr(0, pages[1].start);
        case LinearizedCut::before_page_tree:
            return pdf.substr(0, root->start);
        case LinearizedCut::after_last_object:
            return pdf.substr(0, testing::objects_in_file_order(pdf).back().end);
    }
    return pdf;
}

const std::string one_page_tree = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";

// One line of several megabytes, made of numbered words.
std::string several_megabyte_line() {
    std::string line;
    for (int word = 0; line.size() < (std::size_t{4} << 20); ++word) {
        if (word != 0)
            line.push_back(' ');
        line.push_back('w');
        line += std::to_string(word);
    }
    return line;
}

// The lines of a document of `pages` blank pages: each page an empty paragraph, a page
// break between them.
std::vector<std::string> blank_pages_lines(std::size_t pages) {
    std::vector<std::string> lines;
    for (std::size_t page = 0; page < pages; ++page) {
        if (page != 0)
            lines.push_back("<break>");
        lines.emplace_back();
    }
    return lines;
}

constexpr std::string_view html_page =
    "<!DOCTYPE html>\n<html><head><title>Report</title></head>"
    "<body><p>Download failed.</p></body></html>\n";

const std::vector<std::string> markup_lines = {
    "a < b && c > d", "]]> closes a CDATA section", "\"double\" and 'single' quotes",
    "<w:t xml:space=\"preserve\">&amp;</w:t>", "&#x41; &lt; ]]&gt;"};

// ---------------------------------------------------------------------------------------
// Broken and hostile inputs: each as the first file of a batch of two.

struct HostileCase {
    std::string name;                           // the test's name, and the input's base name
    std::string file_name;                      // the input's file name when not {name}.pdf
    std::function<void(const fs::path&)> make;  // writes the input there
    // When set, the file fails with a failure of this kind, whose message holds `words`;
    // otherwise it converts, and its document holds `lines` ("<break>" for a page break).
    std::optional<ErrorCategory> failure;
    std::string words;
    std::function<std::vector<std::string>()> lines;
};

std::function<void(const fs::path&)> bytes(std::function<std::string()> make) {
    return [make](const fs::path& path) { testing::write_bytes(path, make()); };
}

std::function<void(const fs::path&)> special(testing::SpecialFile kind) {
    return [kind](const fs::path& path) { testing::make_special_file(path, kind); };
}

HostileCase failing(std::string name, std::function<void(const fs::path&)> make,
                    ErrorCategory category, std::string words, std::string file_name = "") {
    return {std::move(name), std::move(file_name), std::move(make), category, std::move(words), {}};
}

HostileCase converting(std::string name, std::function<void(const fs::path&)> make,
                       std::function<std::vector<std::string>()> lines) {
    return {std::move(name), "", std::move(make), std::nullopt, "", std::move(lines)};
}

// Outcomes as they are: poppler rebuilds a cross-reference table that is wrong or cut off,
// but not a missing trailer, so a file cut inside its table (at 90 %) fails.
std::vector<HostileCase> hostile_cases() {
    using testing::truncated_at_percent;
    const auto three_pages = [] { return three_page_lines; };
    return {
        failing("Empty", bytes([] { return std::string(); }), ErrorCategory::not_a_pdf,
                "The file is empty"),
        failing("SingleByte", bytes([] { return std::string("%"); }), ErrorCategory::not_a_pdf,
                "no PDF header"),
        failing("RandomBytes", bytes([] { return testing::random_bytes(64 << 10, 6); }),
                ErrorCategory::not_a_pdf, "no PDF header"),
        failing("HtmlPageNamedPdf", bytes([] { return std::string(html_page); }),
                ErrorCategory::not_a_pdf, "no PDF header"),
        failing("TruncatedAtTenPercent",
                bytes([] { return truncated_at_percent(three_page_pdf(), 10); }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF"),
        failing("TruncatedAtHalf", bytes([] { return truncated_at_percent(three_page_pdf(), 50); }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF"),
        failing("TruncatedAtNinetyPercent",
                bytes([] { return truncated_at_percent(three_page_pdf(), 90); }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF"),
        converting("TruncatedJustBeforeEofMarker",
                   bytes([] { return testing::truncated_before_eof_marker(three_page_pdf()); }),
                   three_pages),
        converting("WrongCrossReferenceOffsets",
                   bytes([] { return testing::with_shifted_offsets(three_page_pdf()); }),
                   three_pages),
        // An interrupted download of a web-optimised file: fails unless every page and the
        // page tree arrived.
        failing("LinearizedCutInsideItsFirstPage", bytes([] {
                    return cut_linearized_three_page_pdf(LinearizedCut::inside_first_page);
                }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: "),
        failing("LinearizedCutBeforeItsOtherPages", bytes([] {
                    return cut_linearized_three_page_pdf(LinearizedCut::before_other_pages);
                }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: "),
        failing("LinearizedCutBeforeItsPageTree", bytes([] {
                    return cut_linearized_three_page_pdf(LinearizedCut::before_page_tree);
                }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: "),
        converting("LinearizedCutAfterItsLastObject", bytes([] {
                       return cut_linearized_three_page_pdf(LinearizedCut::after_last_object);
                   }),
                   three_pages),
        // Page trees made by hand: a count is trusted only when the tree bears it out.
        // The engine's own report says what is wrong, and the message passes it on.
        failing("PagesNamesAMissingObject",
                bytes([] { return testing::pdf_with_page_tree("/Pages 9 0 R", one_page_tree); }),
                ErrorCategory::damaged_pdf,
                "Cannot read this PDF: Top-level pages object is wrong type (null)"),
        failing("CatalogWithoutPages",
                bytes([] { return testing::pdf_with_page_tree("", one_page_tree); }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: "),
        failing("PagesIsAnArray",
                bytes([] { return testing::pdf_with_page_tree("/Pages [4 0 R]", one_page_tree); }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: "),
        failing("CountBeyondItsKids", bytes([] {
                    return testing::pdf_with_page_tree("/Pages 2 0 R",
                                                       "<< /Type /Pages /Kids [4 0 R] /Count 2 >>");
                }),
                ErrorCategory::damaged_pdf, "Cannot read page 2 of this PDF"),
        failing("CountOfZeroWithKids", bytes([] {
                    return testing::pdf_with_page_tree("/Pages 2 0 R",
                                                       "<< /Type /Pages /Kids [4 0 R] /Count 0 >>");
                }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: its list of pages is damaged"),
        failing("CountMissing", bytes([] {
                    return testing::pdf_with_page_tree("/Pages 2 0 R",
                                                       "<< /Type /Pages /Kids [4 0 R] >>");
                }),
                ErrorCategory::damaged_pdf, "Cannot read this PDF: its list of pages is damaged"),
        converting("EmptyPageTree", bytes([] {
                       return testing::pdf_with_page_tree("/Pages 2 0 R",
                                                          "<< /Type /Pages /Kids [] /Count 0 >>");
                   }),
                   [] { return std::vector<std::string>{}; }),
        failing("NeedsAPassword", make_encrypted, ErrorCategory::password,
                "protected by a password"),
        failing(
            "DirectoryNamedPdf", [](const fs::path& path) { fs::create_directory(path); },
            ErrorCategory::input_file, "Is a directory", "x.pdf"),
        // Not files at all: refused before anything is read, and never waited for.
        failing("NamedPipe", special(testing::SpecialFile::named_pipe), ErrorCategory::input_file,
                "it is a named pipe (FIFO), not a file"),
        failing("Socket", special(testing::SpecialFile::socket), ErrorCategory::input_file,
                "it is a socket, not a file"),
        failing("LinkToACharacterDevice", special(testing::SpecialFile::character_device),
                ErrorCategory::input_file, "it is a character device, not a file"),
        converting("TwentyThousandBlankPages", bytes([] {
                       return testing::make_pdf(std::vector<std::vector<std::string>>(20'000));
                   }),
                   [] { return blank_pages_lines(20'000); }),
        converting("LineOfSeveralMegabytes",
                   bytes([] { return testing::make_pdf({{several_megabyte_line()}}); }),
                   [] { return std::vector<std::string>{several_megabyte_line()}; }),
        converting("MarkupCharacters", bytes([] { return testing::make_pdf({markup_lines}); }),
                   [] { return markup_lines; }),
    };
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, OneMessageForTheBadFileAndTheBatchGoesOn) {
    const HostileCase& row = GetParam();
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const fs::path input = in / (row.file_name.empty() ? row.name + ".pdf" : row.file_name);
    SKIP_IF_UNAVAILABLE(row.make(input));
    const fs::path good = in / "good.pdf";
    testing::write_bytes(good, testing::make_pdf({{"good"}}));
    const auto inputs = entries_of(in);

    BatchRecorder recorder;
    convert_pdfs_to_word({{input, good}, out}, recorder, testing::with_ample_budget());

    const std::string good_converted = converted_entry(good, out / "good.docx");
    if (row.failure) {
        ASSERT_EQ(recorder.log.size(), 3u) << ::testing::PrintToString(recorder.log);
        ASSERT_THAT(recorder.log[0], StartsWith(error_entry_prefix(input)));
        const std::string message = recorder.log[0].substr(error_entry_prefix(input).size());
        EXPECT_THAT(recorder.failure_categories, ElementsAre(*row.failure));
        EXPECT_THAT(message, HasSubstr(row.words));
        EXPECT_EQ(recorder.log[1], good_converted);
        EXPECT_EQ(recorder.log[2], done_entry);
        EXPECT_EQ(entries_of(out), std::vector<std::string>{"good.docx"});
    } else {
        const fs::path docx = out / (row.name + ".docx");
        EXPECT_THAT(recorder.log,
                    ElementsAre(converted_entry(input, docx), good_converted, done_entry));
        EXPECT_EQ(entries_of(out), (std::vector<std::string>{row.name + ".docx", "good.docx"}));
        if (fs::exists(docx)) {
            EXPECT_TRUE(same_lines(testing::document_lines(docx), row.lines()));
        }
    }
    EXPECT_EQ(testing::document_lines(out / "good.docx"), std::vector<std::string>{"good"});
    EXPECT_EQ(entries_of(in), inputs);
}

INSTANTIATE_TEST_SUITE_P(Robustness, HostileInputTest, ::testing::ValuesIn(hostile_cases()),
                         CaseName());

// ---------------------------------------------------------------------------------------
// Decompression bombs: a content stream that inflates to gigabytes of text operators, whose
// page takes minutes of processor time, and a font's map that inflates to more memory than
// any reader's budget, which its reader runs into within a second or so. The tests of their
// refusal take the latter, whose failure waits for no clock (bomb_refused_by_a_budget).

// The children's peak resident size only ever grows: when those started since `before` set
// a new one, it must be within `bound`. Where the system keeps no such figure (Windows),
// there is nothing to check.
// Under AddressSanitizer the reader is held by the sanitizer's own resident-size check,
// which runs at intervals and counts shadow memory and quarantine as well: there the peak
// says nothing about the budget, and is not checked.
void expect_children_stayed_within(std::optional<std::uint64_t> before, std::uint64_t bound) {
#ifndef QUILLMERE_ADDRESS_SANITIZER
    const std::optional<std::uint64_t> after = testing::children_peak_resident_bytes();
    if (before && after) {
        EXPECT_LE(*after, std::max(*before, bound))
            << "a child process reached " << (*after >> 20) << " MB";
    }
#else
    static_cast<void>(before);
    static_cast<void>(bound);
#endif
}

TEST(DecompressionBombTest, FixtureIsSmallAndInflatesToWhatItClaims) {
    EXPECT_LT(testing::decompression_bomb_pdf(bomb_inflated_bytes).size(), std::size_t{8} << 20);

    // A small one inflates completely, checksum included, to exactly the operators.
    const std::uint64_t small = std::uint64_t{3} << 22;
    const std::string pdf = testing::decompression_bomb_pdf(small);
    const std::size_t start = pdf.find("stream\n") + 7;
    const std::size_t end = pdf.rfind("\nendstream");
    const std::string expected = testing::decompression_bomb_content(small);
    EXPECT_GE(expected.size(), small);
    std::string inflated(expected.size() + 1, '\0');
    uLongf inflated_size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflated_size,
                         reinterpret_cast<const Bytef*>(pdf.data() + start),
                         static_cast<uLong>(end - start)),
              Z_OK);
    inflated.resize(inflated_size);
    EXPECT_TRUE(inflated == expected) << inflated.size() << " bytes inflated";
}

TEST(DecompressionBombTest, FailsOnItsOwnWithinItsBudget) {
    TempDir dir;
    const fs::path bomb = dir / "bomb.pdf";
    testing::write_bytes(bomb, bomb_refused_by_a_budget());
    const ReaderBudget limits{std::uint64_t{256} << 20, std::chrono::seconds(10)};

    const testing::AddressSpaceCap cap(std::uint64_t{4} << 30);
    const auto children_before = testing::children_peak_resident_bytes();
    const auto start = std::chrono::steady_clock::now();
    std::optional<ErrorCategory> category;
    try {
        pdf_to_text(bomb, limits);
        ADD_FAILURE() << "the bomb was read to its end";
    } catch (const ConversionError& error) {
        category = error.category();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_THAT(category, ::testing::Optional(
                              AnyOf(ErrorCategory::memory_budget, ErrorCategory::time_budget)));
    EXPECT_LT(elapsed, limits.page_time * 3);
    expect_children_stayed_within(children_before, limits.memory_bytes * 2);
}

TEST(DecompressionBombTest, CommandLineRefusesItWithTheDefaultBudgetAndGoesOn) {
    TempDir dir;
    const fs::path bomb = dir / "bomb.pdf";
    const fs::path good = dir / "good.pdf";
    const fs::path out = dir / "out";
    testing::write_bytes(bomb, bomb_refused_by_a_budget());
    testing::write_bytes(good, testing::make_pdf({{"good"}}));
    fs::create_directory(out);
    const ReaderBudget defaults;

    const testing::AddressSpaceCap cap(std::uint64_t{4} << 30);
    const auto children_before = testing::children_peak_resident_bytes();
    const auto start = std::chrono::steady_clock::now();
    const testing::CommandResult result = testing::run_command(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", out.string(), bomb.string(), good.string()});
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out,
              "Converted " + good.string() + " to " + (out / "good.docx").string() + "\n");
    EXPECT_THAT(result.err, StartsWith("Error converting " + bomb.string() + ": "));
    EXPECT_THAT(result.err, AnyOf(HasSubstr("MB"), HasSubstr("seconds")));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(entries_of(out), std::vector<std::string>{"good.docx"});
    EXPECT_EQ(testing::document_lines(out / "good.docx"), std::vector<std::string>{"good"});
    EXPECT_LT(elapsed, defaults.page_time * 3);
    expect_children_stayed_within(children_before, defaults.memory_bytes * 2);
}

// ---------------------------------------------------------------------------------------
// Fonts that hold much memory.

// A file of a few kilobytes can make fonts that hold hundreds of megabytes (a CIDToGIDMap
// that inflates far), together more than the reader's budget. A document keeps the fonts it
// has built only within a share of the budget (a quarter), so such a file reads under the
// default budget, as it would with each page's fonts built for that page alone, and its text
// is what its pages say.
TEST(LargeFontsTest, ReadUnderTheDefaultBudget) {
    struct Case {
        const char* name;
        std::size_t pages;
        std::size_t fonts;
        std::uint64_t map_bytes;
    };
    const Case cases[] = {
        // Each font holds 128 MiB, more than the share: none is kept.
        {"too large to keep", 8, 8, std::uint64_t{64} << 20},
        // Each holds 64 MiB, half the share: few are kept at once, older ones are let go,
        // and a font is built again when a later page names it.
        {"kept in turn", 16, 10, std::uint64_t{24} << 20},
    };
    const testing::AddressSpaceCap cap(std::uint64_t{4} << 30);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const fs::path pdf = dir / "fonts.pdf";
        testing::write_bytes(
            pdf, testing::pdf_with_large_font_maps(row.pages, row.fonts, row.map_bytes));
        PagesText expected;
        for (std::size_t page = 1; page <= row.pages; ++page)
            expected.push_back("page " + std::to_string(page));
        // One reader, which meets every font; the budget is the default.
        ReadingOptions options;
        options.readers = 1;
        try {
            EXPECT_EQ(pdf_to_text(pdf, options), expected);
        } catch (const ConversionError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// What a font holds is told by how much the heap in use grows while it is built: a large
// block shows whole while it is held, and goes when it is let go.
TEST(HeapInUseTest, ShowsABlockWhileItIsHeld) {
    constexpr std::size_t block_size = std::size_t{64} << 20;
    const std::uint64_t before = heap_in_use();
    auto block = std::make_unique<char[]>(block_size);
    std::fill_n(block.get(), block_size, 'x');  // committed and resident, on every system
    const std::uint64_t held = heap_in_use();
    EXPECT_EQ(block[block_size / 2], 'x');
    block.reset();
    const std::uint64_t after = heap_in_use();
    EXPECT_GE(held, before + block_size);
    EXPECT_LT(after, held - block_size / 2);
}

// ---------------------------------------------------------------------------------------
// Inputs are read-only: converting a file, or failing to, leaves its bytes, its time and its
// permissions as they were.

TEST(ReadOnlyInputTest, ConversionLeavesEveryInputAsItWas) {
    TempDir root;
    const fs::path out = root / "out";
    fs::create_directory(out);
    const std::vector<std::pair<fs::path, std::function<void(const fs::path&)>>> inputs = {
        {root / "good.pdf",
         [](const fs::path& path) { testing::write_bytes(path, three_page_pdf()); }},
        {root / "unreadable page.pdf",
         [](const fs::path& path) {
             testing::write_bytes(path, testing::pdf_with_missing_page());
         }},
        {root / "password.pdf", make_encrypted},
    };
    const fs::file_time_type old_time =
        fs::file_time_type::clock::now() - std::chrono::hours(24 * 1000);
    std::vector<fs::path> files;
    // Each file as the file system keeps it: bytes, time and permissions (some systems keep
    // times less finely, or only whether a file may be written).
    std::vector<std::tuple<std::string, fs::file_time_type, fs::perms>> states;
    const auto state_of = [](const fs::path& path) {
        return std::tuple(testing::read_bytes(path), fs::last_write_time(path),
                          fs::status(path).permissions());
    };
    for (const auto& [path, make] : inputs) {
        try {
            make(path);
        } catch (const testing::Unavailable&) {
            continue;  // the encrypted input needs qpdf; the others still tell
        }
        fs::permissions(path,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::last_write_time(path, old_time);
        files.push_back(path);
        states.push_back(state_of(path));
    }

    BatchRecorder recorder;
    convert_pdfs_to_word({files, out}, recorder, testing::with_ample_budget());

    EXPECT_THAT(recorder.log[0], StartsWith("console|Converted "));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(path_to_utf8(files[i].filename()));
        EXPECT_TRUE(state_of(files[i]) == states[i]);
    }
}

}  // namespace
}  // namespace quillmere
