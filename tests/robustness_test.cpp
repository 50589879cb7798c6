// Robustness: broken and hostile inputs, a decompression bomb, failures on the output side,
// file names of every kind, and inputs left as they were. Whatever a batch is fed, each bad
// file gives one message, the next file still converts, and nothing appears in the output
// directory but complete documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/pdf_text_extraction.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "support/batch_recorder.h"
#include "support/budgets.h"
#include "support/docx_inspection.h"
#include "support/extraction_fixtures.h"
#include "support/fat_mount.h"
#include "support/hostile_fixtures.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/process_limits.h"
#include "support/processes.h"
#include "support/special_files.h"
#include "support/system_words.h"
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

// A PDF of `letters` random lower-case letters, 80 to a line and 50 lines to a page: text
// that compresses little, so that its document is well over half that size.
std::string incompressible_pdf(std::size_t letters) {
    const std::string noise = testing::random_bytes(letters, 7);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < noise.size(); at += 80) {
        std::string line;
        for (std::size_t i = at; i < std::min(at + 80, noise.size()); ++i)
            line.push_back(static_cast<char>('a' + static_cast<unsigned char>(noise[i]) % 26));
        lines.push_back(line);
    }
    std::vector<std::vector<std::string>> pages;
    for (std::size_t at = 0; at < lines.size(); at += 50)
        pages.emplace_back(
            lines.begin() + static_cast<std::ptrdiff_t>(at),
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(at + 50, lines.size())));
    return testing::make_pdf(pages);
}

void make_encrypted(const fs::path& path) {
    const fs::path plain = fs::path(path).concat(".plain");
    testing::write_bytes(plain, testing::make_pdf({{"secret text"}}));
    testing::encrypt_pdf(plain, path, "user-secret");
    fs::remove(plain);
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
// Decompression bomb.

constexpr std::uint64_t bomb_inflated_bytes = std::uint64_t{4} << 30;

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
    testing::write_bytes(bomb, testing::decompression_bomb_pdf(bomb_inflated_bytes));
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
    testing::write_bytes(bomb, testing::decompression_bomb_pdf(bomb_inflated_bytes));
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
// Output side: a batch of first.pdf then second.pdf into a directory that already holds a
// first.docx from before. Whatever fails, that document keeps every byte and its time, and
// no temporary file is left behind.

const std::string previous_document = "the document from before, not to be lost";
const fs::file_time_type previous_time =
    fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

// What a case needs undone once its batch is over.
using Undo = std::shared_ptr<void>;
Undo undo_with(std::function<void()> action) {
    return {nullptr, [action](void*) { action(); }};
}

struct OutputScene {
    fs::path save_dir;
    std::string skip;  // why the case cannot run here, when it cannot
    Undo undo;
};

struct OutputCase {
    std::string name;
    // Writes first.pdf; by default a small good PDF.
    std::function<void(const fs::path&)> first_input;
    // Sets the scene once root/out exists; first.docx from before is written afterwards
    // wherever the chosen directory can hold it and nothing else stands at its place.
    std::function<OutputScene(const fs::path& out)> arrange;
    // What kind of failure the first file has, which always fails; and fragments of the two
    // files' messages, "{target}" standing for the document's path (an empty fragment for
    // the first file: with a message of any wording; for the second file: it converts).
    ErrorCategory first_category;
    std::string first_failure;
    std::string second_failure;
};

OutputScene in(const fs::path& dir) {
    return {dir, "", nullptr};
}

// A tiny file system of 64 kB mounted on `dir`, when this process may mount one.
OutputScene tiny_file_system(const fs::path& dir) {
    if (!testing::running_as_root())
        return {dir, "mounting a tmpfs needs root", nullptr};
    const auto mounted =
        testing::run_command({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.string()});
    if (mounted.exit_code != 0)
        return {dir, "cannot mount a tmpfs here: " + mounted.err, nullptr};
    return {dir, "", undo_with([dir] { testing::run_command({"umount", dir.string()}); })};
}

// Files this process writes may not grow beyond `bytes` while the scene lasts.
OutputScene file_size_limit(const fs::path& dir, std::uint64_t bytes) {
    auto limit = std::make_shared<testing::FileSizeLimit>(bytes);
    if (!limit->active())
        return {dir, "cannot lower the file size limit", nullptr};
    return {dir, "", limit};
}

std::vector<OutputCase> output_cases() {
    const auto big = [](const fs::path& path) {
        testing::write_bytes(path, incompressible_pdf(300 << 10));
    };
    const auto same = [](const fs::path& out) { return in(out); };
    return {
        {"ChosenDirectoryRemoved", nullptr,
         [](const fs::path& out) {
             fs::remove_all(out);
             return in(out);
         },
         ErrorCategory::output_file, "Cannot write {target}: No such file or directory",
         "Cannot write {target}: No such file or directory"},
        {"OutputPathTakenByADirectory", nullptr,
         [](const fs::path& out) {
             fs::create_directory(out / "first.docx");
             testing::write_bytes(out / "first.docx" / "inside.txt", previous_document);
             return in(out);
         },
         ErrorCategory::output_file, "Cannot write {target}: Is a directory", ""},
        {"ChosenPathUnderARegularFile", nullptr,
         [](const fs::path& out) {
             testing::write_bytes(out / "first.docx", previous_document);
             fs::last_write_time(out / "first.docx", previous_time);
             return in(out / "first.docx");
         },
         ErrorCategory::output_file, "Cannot write {target}: " + testing::path_through_a_file_words(),
         "Cannot write {target}: " + testing::path_through_a_file_words()},
        {"DiskFull", big, tiny_file_system, ErrorCategory::output_file, "No space left on device",
         ""},
        {"FileSizeLimitReached", big,
         [](const fs::path& out) { return file_size_limit(out, 64 << 10); },
         ErrorCategory::output_file, "File too large", ""},
        {"InputMissing", [](const fs::path&) {}, same, ErrorCategory::input_file,
         "No such file or directory", ""},
        {"InputNotAPdf",
         [](const fs::path& path) { testing::write_bytes(path, "<html>not a pdf</html>"); }, same,
         ErrorCategory::not_a_pdf, "no PDF header", ""},
        {"InputNeedsAPassword", make_encrypted, same, ErrorCategory::password,
         "protected by a password", ""},
        {"InputRefusedByTheBudget",
         [](const fs::path& path) {
             testing::write_bytes(path, testing::decompression_bomb_pdf(bomb_inflated_bytes));
         },
         same, ErrorCategory::time_budget, "", ""},
        {"InputPageUnreadable",
         [](const fs::path& path) { testing::write_bytes(path, testing::pdf_with_missing_page()); },
         same, ErrorCategory::damaged_pdf, "Cannot read page 2", ""},
    };
}

std::string with_target(std::string text, const fs::path& target) {
    const auto at = text.find("{target}");
    return at == std::string::npos ? text : text.replace(at, 8, target.string());
}

class OutputSideTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputSideTest, FailureKeepsWhatWasThereAndLeavesNothingBehind) {
    const OutputCase& row = GetParam();
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const fs::path first = in / "first.pdf";
    const fs::path second = in / "second.pdf";
    if (row.first_input) {
        SKIP_IF_UNAVAILABLE(row.first_input(first));
    } else {
        testing::write_bytes(first, testing::make_pdf({{"first"}}));
    }
    testing::write_bytes(second, testing::make_pdf({{"second"}}));

    const OutputScene scene = row.arrange(out);
    if (!scene.skip.empty())
        GTEST_SKIP() << scene.skip;
    const bool writes_previous =
        fs::is_directory(scene.save_dir) && !fs::exists(out / "first.docx");
    if (writes_previous) {
        testing::write_bytes(out / "first.docx", previous_document);
        fs::last_write_time(out / "first.docx", previous_time);
    }
    // The time as the file system keeps it (some keep it less finely than it was given).
    std::optional<fs::file_time_type> kept_time;
    if (fs::is_regular_file(out / "first.docx"))
        kept_time = fs::last_write_time(out / "first.docx");

    BatchRecorder recorder;
    // The budgets hold the case about them to the program's own; the others have plenty.
    BatchOptions options;
    if (row.first_category != ErrorCategory::time_budget)
        options = testing::with_ample_budget();
    convert_pdfs_to_word({{first, second}, scene.save_dir}, recorder, options);

    ASSERT_EQ(recorder.log.size(), 3u) << ::testing::PrintToString(recorder.log);
    ASSERT_THAT(recorder.log[0], StartsWith(error_entry_prefix(first)));
    EXPECT_GT(recorder.log[0].size(), error_entry_prefix(first).size());
    ASSERT_FALSE(recorder.failure_categories.empty());
    if (row.first_category == ErrorCategory::time_budget) {
        EXPECT_THAT(recorder.failure_categories[0],
                    AnyOf(ErrorCategory::time_budget, ErrorCategory::memory_budget));
    } else {
        EXPECT_EQ(recorder.failure_categories[0], row.first_category);
    }
    EXPECT_THAT(recorder.log[0],
                HasSubstr(with_target(row.first_failure, scene.save_dir / "first.docx")));
    if (row.second_failure.empty()) {
        EXPECT_EQ(recorder.log[1], converted_entry(second, scene.save_dir / "second.docx"));
        EXPECT_EQ(testing::document_lines(scene.save_dir / "second.docx"),
                  std::vector<std::string>{"second"});
    } else {
        EXPECT_THAT(recorder.log[1], StartsWith(error_entry_prefix(second)));
        EXPECT_THAT(recorder.log[1],
                    HasSubstr(with_target(row.second_failure, scene.save_dir / "second.docx")));
    }
    EXPECT_EQ(recorder.log[2], done_entry);

    if (!fs::exists(out))
        return;  // the directory removed stays removed
    std::vector<std::string> expected{"first.docx"};
    if (row.second_failure.empty())
        expected.push_back("second.docx");
    EXPECT_EQ(entries_of(out), expected);
    if (fs::is_directory(out / "first.docx")) {
        EXPECT_EQ(entries_of(out / "first.docx"), std::vector<std::string>{"inside.txt"});
        EXPECT_EQ(testing::read_bytes(out / "first.docx" / "inside.txt"), previous_document);
    } else {
        EXPECT_EQ(testing::read_bytes(out / "first.docx"), previous_document);
        EXPECT_EQ(fs::last_write_time(out / "first.docx"), kept_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Robustness, OutputSideTest, ::testing::ValuesIn(output_cases()),
                         CaseName());

// ---------------------------------------------------------------------------------------
// What the user set on the document's place: a document they may not write is not
// replaced, and a symbolic link is followed to the file it leads to, which is replaced in its
// own folder while the links stay. Run through the command-line converter as an
// unprivileged user, as root may write anything.

struct LinkedOrLocked {
    std::string name;
    // Sets the scene in root, where out/ holds the output path first.docx (or a link there);
    // returns the file the document must end up in, or that must stay as it was.
    std::function<fs::path(const fs::path& root)> arrange;
    std::string failure;  // a fragment of the message, or "" when it converts
};

// Every symbolic link under `root`, with where it leads.
std::map<fs::path, fs::path> links_under(const fs::path& root) {
    std::map<fs::path, fs::path> links;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink())
            links[entry.path()] = fs::read_symlink(entry.path());
    }
    return links;
}

std::vector<std::string> temporary_files_under(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".tmp")
            found.push_back(entry.path().string());
    }
    return found;
}

fs::path previous_document_at(const fs::path& path) {
    testing::write_bytes(path, previous_document);
    return path;
}

const std::vector<LinkedOrLocked> linked_or_locked_cases = {
    {"ReadOnlyDocument",
     [](const fs::path& root) {
         const fs::path document = previous_document_at(root / "out" / "first.docx");
         fs::permissions(document,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return document;
     },
     testing::read_only_document_words()},
    {"LinkToADocument",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         const fs::path document = previous_document_at(root / "elsewhere" / "real.docx");
         fs::create_symlink("../elsewhere/real.docx", root / "out" / "first.docx");
         return document;
     },
     ""},
    {"ChainOfLinks",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         const fs::path document = previous_document_at(root / "elsewhere" / "real.docx");
         fs::create_symlink(document, root / "elsewhere" / "hop.docx");
         fs::create_symlink("../elsewhere/hop.docx", root / "out" / "first.docx");
         return document;
     },
     ""},
    {"DanglingLink",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         fs::create_symlink(root / "elsewhere" / "new.docx", root / "out" / "first.docx");
         return root / "elsewhere" / "new.docx";
     },
     ""},
    {"LinkToAFolder",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         fs::create_symlink(root / "elsewhere", root / "out" / "first.docx");
         return root / "elsewhere";
     },
     "Is a directory"},
    {"LinkIntoAFolderThatMayNotBeWritten",
     [](const fs::path& root) {
         fs::create_directory(root / "locked");
         const fs::path document = previous_document_at(root / "locked" / "real.docx");
         fs::create_symlink(document, root / "out" / "first.docx");
         return document;
     },
     "Permission denied"},
};

class LinkedOrLockedTest : public ::testing::TestWithParam<LinkedOrLocked> {};

TEST_P(LinkedOrLockedTest, PlainWriteRulesHoldAndLinksStay) {
    const LinkedOrLocked& row = GetParam();
    if (testing::running_as_root() && !testing::can_switch_to_unprivileged_user())
        GTEST_SKIP() << "running as root, and the user nobody cannot run programs here";
    TempDir root;
    fs::create_directory(root / "in");
    fs::create_directory(root / "out");
    testing::write_bytes(root / "in" / "first.pdf", testing::make_pdf({{"first"}}));
    fs::path file;
    try {
        file = row.arrange(root.path());
    } catch (const fs::filesystem_error& error) {
        // The C++ library of the Windows build (MinGW's) makes no symbolic links.
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.what();
    }
    testing::give_to_unprivileged_user(root.path());
    if (fs::exists(root / "locked")) {
        fs::permissions(root / "locked",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const auto links = links_under(root.path());
    const bool existed = fs::exists(file);
    const auto permissions = fs::status(file).permissions();

    const testing::CommandResult result = testing::run_command(
        testing::as_unprivileged_user({QUILLMERE_CONVERT_EXECUTABLE, "-o", (root / "out").string(),
                                       (root / "in" / "first.pdf").string()}));

    const fs::path output = root / "out" / "first.docx";
    if (row.failure.empty()) {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, "Converted " + (root / "in" / "first.pdf").string() + " to " +
                                  output.string() + "\n");
        EXPECT_EQ(testing::document_lines(file), std::vector<std::string>{"first"});
    } else {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "Error converting " + (root / "in" / "first.pdf").string() +
                                  ": Cannot write " + output.string() + ": " + row.failure + "\n");
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(testing::read_bytes(file), previous_document);
        }
    }
    EXPECT_EQ(links_under(root.path()), links);
    if (existed) {
        EXPECT_EQ(fs::status(file).permissions(), permissions);
    }
    EXPECT_EQ(temporary_files_under(root.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Robustness, LinkedOrLockedTest,
                         ::testing::ValuesIn(linked_or_locked_cases), CaseName());

// ---------------------------------------------------------------------------------------
// Files that another program holds open (Windows, where a program may keep a file from the
// others: Word the document it has open, a program that writes a PDF that PDF). A batch of
// first.pdf then second.pdf into out/, which holds a first.docx from before: the file whose
// PDF or document is held fails saying so, the document from before keeps every byte, no
// temporary file is left, and the next file converts.

struct HeldOpen {
    std::string name;
    bool document;  // out/first.docx is held; otherwise in/first.pdf
    testing::FileHeldOpen::Sharing sharing;
};

const std::vector<HeldOpen> held_open_cases = {
    {"DocumentSharedWithNobody", true, testing::FileHeldOpen::Sharing::none},
    {"DocumentSharedForReadingAsWordKeepsIt", true, testing::FileHeldOpen::Sharing::reading},
    {"PdfWrittenAndSharedWithNobody", false, testing::FileHeldOpen::Sharing::none},
    {"PdfWrittenAndSharedForReading", false, testing::FileHeldOpen::Sharing::reading},
};

class HeldOpenTest : public ::testing::TestWithParam<HeldOpen> {};

TEST_P(HeldOpenTest, FailsSayingSoAndTheBatchGoesOn) {
    const HeldOpen& row = GetParam();
    TempDir root;
    const fs::path out = root / "out";
    fs::create_directory(root / "in");
    fs::create_directory(out);
    const fs::path first = root / "in" / "first.pdf";
    const fs::path second = root / "in" / "second.pdf";
    testing::write_bytes(first, testing::make_pdf({{"first"}}));
    testing::write_bytes(second, testing::make_pdf({{"second"}}));
    testing::write_bytes(out / "first.docx", previous_document);
    std::optional<testing::FileHeldOpen> held;
    SKIP_IF_UNAVAILABLE(held.emplace(row.document ? out / "first.docx" : first, row.sharing));

    BatchRecorder recorder;
    convert_pdfs_to_word({{first, second}, out}, recorder, testing::with_ample_budget());
    held->let_go();

    const std::string failure = row.document ? "Cannot write " + path_to_utf8(out / "first.docx")
                                             : "Cannot open " + path_to_utf8(first);
    EXPECT_THAT(recorder.log,
                ElementsAre(error_entry_prefix(first) + failure + ": it is open in another program",
                            converted_entry(second, out / "second.docx"), done_entry));
    EXPECT_EQ(entries_of(out), (std::vector<std::string>{"first.docx", "second.docx"}));
    EXPECT_EQ(testing::read_bytes(out / "first.docx"), previous_document);
    EXPECT_EQ(testing::document_lines(out / "second.docx"), std::vector<std::string>{"second"});
}

INSTANTIATE_TEST_SUITE_P(Robustness, HeldOpenTest, ::testing::ValuesIn(held_open_cases),
                         CaseName());

// ---------------------------------------------------------------------------------------
// File names, through the command-line converter run in the inputs' directory with
// relative names after "--".

struct NameCase {
    std::string name;
    std::string base;     // the input is {base}.pdf, its document {base}.docx
    std::string failure;  // a fragment of its message, or "" when it converts
};

// The longest name the file system takes is 255 bytes: an input of 251 + 4 bytes fits, its
// document of 251 + 5 does not; 250 + 5 is the longest document name that fits.
const std::vector<NameCase> name_cases = {
    {"Accents", "Café résumé à l’œuvre", ""},
    {"Cjk", "報告書 第二版", ""},
    {"Emoji", "notes 📄✨", ""},
    {"Spaces", " two  spaces and a trailing one ", ""},
    {"LeadingDash", "-o looks like an option", ""},
    {"LongestOutputNameThatFits", std::string(250, 'n'), ""},
    {"OutputNameTooLong", std::string(251, 'n'),
     testing::system_words(std::errc::filename_too_long)},
    // Names that Windows keeps for its devices, whatever follows them and in any case, and
    // characters it does not allow in names: ordinary names elsewhere, which convert.
    {"DeviceName", "con", testing::windows_refusal_words("CON is reserved for a device")},
    {"DeviceNameInUpperCaseWithAnotherExtension", "NUL.tar",
     testing::windows_refusal_words("NUL is reserved for a device")},
    {"DeviceNameEndingInASpace", "aux ",
     testing::windows_refusal_words("AUX is reserved for a device")},
    {"NumberedPortName", "com1", testing::windows_refusal_words("COM1 is reserved for a device")},
    {"PrinterPortName", "Lpt9", testing::windows_refusal_words("LPT9 is reserved for a device")},
    {"PortNameWithASuperscriptDigit", "COM³",
     testing::windows_refusal_words("COM³ is reserved for a device")},
    {"PortNumberAboveNine", "com10", ""},
    {"LongerThanADeviceName", "console", ""},
    {"VerticalBar", "a|b", testing::windows_refusal_words("it holds the character |")},
    {"AngleBrackets", "<a>", testing::windows_refusal_words("it holds the character <")},
    {"DoubleQuotes", "\"quoted\"", testing::windows_refusal_words("it holds the character \"")},
    {"ControlCharacter", "tab\there",
     testing::windows_refusal_words("it holds a control character")},
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, ConvertsOrGivesOneClearMessageAndTheBatchGoesOn) {
    const NameCase& row = GetParam();
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const std::string input = row.base + ".pdf";
    const fs::path document = out / path_from_utf8(row.base + ".docx");
    // In the form the system takes as it is: on Windows "con.pdf" is then a file. A name
    // that the system does not allow at all cannot be made there: its file fails all the
    // same, for the name of its document.
    try {
        testing::write_bytes(testing::verbatim(in / path_from_utf8(input)),
                             testing::make_pdf({{"named"}}));
    } catch (const std::runtime_error&) {
        if (row.failure.empty())
            throw;
    }
    testing::write_bytes(in / "good.pdf", testing::make_pdf({{"good"}}));

    const testing::CommandResult result = testing::run_command(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", out.string(), "--", input, "good.pdf"}, in);

    const std::string good_line = "Converted good.pdf to " + (out / "good.docx").string() + "\n";
    if (row.failure.empty()) {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out,
                  "Converted " + input + " to " + path_to_utf8(document) + "\n" + good_line);
        EXPECT_EQ(result.err, "");
        std::vector<std::string> expected{row.base + ".docx", "good.docx"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries_of(out), expected);
        EXPECT_EQ(testing::document_lines(document), std::vector<std::string>{"named"});
    } else {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, good_line);
        EXPECT_THAT(result.err, StartsWith("Error converting " + input + ": "));
        EXPECT_THAT(result.err, HasSubstr(row.failure));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(entries_of(out), std::vector<std::string>{"good.docx"});
    }
    EXPECT_EQ(testing::document_lines(out / "good.docx"), std::vector<std::string>{"good"});
}

INSTANTIATE_TEST_SUITE_P(Robustness, FileNameTest, ::testing::ValuesIn(name_cases), CaseName());

// The names of devices in paths that Windows takes as they are (\\?\), through which it would
// write a file "con.docx" that other programs cannot open: refused there as well, and
// ordinary elsewhere.
TEST(DeviceNameTest, RefusedInPathsThatWindowsTakesAsTheyAre) {
    TempDir root;
    const fs::path out = testing::verbatim(root / "out");
    fs::create_directory(root / "in");
    fs::create_directory(out);
    std::vector<std::string> arguments{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out), "--"};
    const std::vector<std::pair<std::string, std::string>> names = {
        {"con", testing::windows_refusal_words("CON is reserved for a device")},
        {"prn.tar", testing::windows_refusal_words("PRN is reserved for a device")},
        {"console", ""},
    };
    std::string expected_out;
    std::string expected_err;
    std::vector<std::string> expected_entries;
    for (const auto& [base, failure] : names) {
        const fs::path pdf = testing::verbatim(root / "in" / path_from_utf8(base + ".pdf"));
        testing::write_bytes(pdf, testing::make_pdf({{base}}));
        arguments.push_back(path_to_utf8(pdf));
        const std::string document = path_to_utf8(out / path_from_utf8(base + ".docx"));
        if (failure.empty()) {
            expected_out += "Converted " + path_to_utf8(pdf) + " to " + document + "\n";
            expected_entries.push_back(base + ".docx");
        } else {
            expected_err += "Error converting " + path_to_utf8(pdf) + ": Cannot write " + document +
                            ": " + failure + "\n";
        }
    }

    const testing::CommandResult result = testing::run_command(arguments);

    EXPECT_EQ(result.exit_code, expected_err.empty() ? 0 : 1);
    EXPECT_EQ(result.out, expected_out);
    EXPECT_EQ(result.err, expected_err);
    std::sort(expected_entries.begin(), expected_entries.end());
    EXPECT_EQ(entries_of(out), expected_entries);
}

// A name that ends in dots or spaces: Windows opens the file of the name without them
// ("x.pdf." opens x.pdf), and the document is named after the file it opened, x.docx;
// elsewhere such a name is a file of its own ("x.pdf." gives x.pdf.docx). Either way the
// document is named after the file whose pages it holds. Each name has a sibling of the
// name without them, in the form the system takes as it is.
TEST(TrailingDotsAndSpacesTest, DocumentIsNamedAfterTheFileItHoldsThePagesOf) {
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    struct Name {
        std::string given;
        std::string trimmed;
    };
    const std::vector<Name> names = {
        {"x.pdf.", "x.pdf"}, {"y.pdf ", "y.pdf"}, {"z.pdf. .", "z.pdf"}};
    std::vector<std::string> arguments{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out), "--"};
    for (const Name& name : names) {
        testing::write_bytes(testing::verbatim(in / name.given),
                             testing::make_pdf({{"as given " + name.given}}));
        testing::write_bytes(testing::verbatim(in / name.trimmed),
                             testing::make_pdf({{"trimmed " + name.trimmed}}));
        arguments.push_back(name.given);
    }

    const testing::CommandResult result = testing::run_command(arguments, in);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The PDF's name less the text from its last dot on, and .docx.
    const auto document_of = [](const std::string& pdf) {
        return pdf.substr(0, pdf.rfind('.')) + ".docx";
    };
    std::set<std::string> documents;
    for (const Name& name : names) {
        SCOPED_TRACE(name.given);
        const std::string as_given = document_of(name.given);
        const std::string trimmed = document_of(name.trimmed);
        if (fs::exists(out / trimmed) &&
            testing::document_lines(out / trimmed) ==
                std::vector<std::string>{"trimmed " + name.trimmed}) {
            documents.insert(trimmed);
        } else {
            ASSERT_TRUE(fs::exists(out / as_given)) << ::testing::PrintToString(entries_of(out));
            EXPECT_EQ(testing::document_lines(out / as_given),
                      std::vector<std::string>{"as given " + name.given});
            documents.insert(as_given);
        }
    }
    EXPECT_EQ(entries_of(out), std::vector<std::string>(documents.begin(), documents.end()));
}

// The file's line names the PDF as it was given, and its document by the path the converter
// formed, with the system's separator throughout: "out\\docs\\a.docx" on Windows for
// -o out/docs.
TEST(ConsoleLineTest, DocumentPathHasTheSystemsSeparatorAndThePdfsIsAsGiven) {
    TempDir root;
    fs::create_directories(root / "in");
    fs::create_directories(root / "out" / "docs");
    testing::write_bytes(root / "in" / "a.pdf", testing::make_pdf({{"a"}}));

    const testing::CommandResult result = testing::run_command(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", "out/docs", "in/a.pdf"}, root.path());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converted in/a.pdf to " +
                              path_to_utf8(fs::path("out/docs/a.docx").make_preferred()) + "\n");
}

// ---------------------------------------------------------------------------------------
// A USB stick's folder: a FAT file system, which takes names that differ in case only for
// one, keeps no permission bits, makes no unnamed files and forbids some characters in
// names. Each test mounts its own at root/usb (through FUSE, as root), runs the
// command-line converter in root, and is skipped, saying why, where it cannot mount one.

class UsbStickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(usb_);
        SKIP_IF_UNAVAILABLE(mount_.emplace(root_ / "stick.img", usb_));
    }

    testing::CommandResult convert(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testing::run_command(argv, root_.path());
    }

    TempDir root_;
    const fs::path usb_ = root_ / "usb";
    std::optional<testing::FatMount> mount_;  // unmounted before root_ goes
};

TEST_F(UsbStickTest, FolderIsFoundToIgnoreCaseAndIsLeftAsItWas) {
    EXPECT_TRUE(folder_folds_case(usb_));
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{});
    // The folder of the test's own files, as its file system has it.
    testing::write_bytes(root_ / "probe", "");
    EXPECT_EQ(folder_folds_case(root_.path()), fs::exists(root_ / "PROBE"));
}

// Two PDFs of one name but for its case, converted at once: the earlier one takes long to
// read (3,000 pages), the later one none. Their documents are one file there, written in
// the order of the PDFs: the later one's is left.
TEST_F(UsbStickTest, DocumentsOfNamesThatDifferInCaseOnlyAreWrittenInTheOrderOfTheirPdfs) {
    fs::create_directory(root_ / "A");
    fs::create_directory(root_ / "B");
    testing::write_bytes(root_ / "A" / "Report.pdf",
                         testing::make_pdf(std::vector<std::vector<std::string>>(
                             3000, std::vector<std::string>(40, "a line of the long report"))));
    testing::write_bytes(root_ / "B" / "report.pdf", testing::make_pdf({{"the short report"}}));

    const testing::CommandResult result =
        convert({"-j", "2", "-o", "usb", "A/Report.pdf", "B/report.pdf"});

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Converted A/Report.pdf to usb/Report.docx\n"
              "Converted B/report.pdf to usb/report.docx\n");
    ASSERT_EQ(entries_of(usb_).size(), 1u) << ::testing::PrintToString(entries_of(usb_));
    EXPECT_EQ(testing::document_lines(usb_ / "report.docx"),
              std::vector<std::string>{"the short report"});
}

// FAT has no permission bits to carry over (chmod fails there with ENOSYS).
TEST_F(UsbStickTest, ReplacesADocumentFromBefore) {
    testing::write_bytes(root_ / "first.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(usb_ / "first.docx", previous_document);

    const testing::CommandResult result = convert({"-o", "usb", "first.pdf"});

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converted first.pdf to usb/first.docx\n");
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"first.docx"});
    EXPECT_EQ(testing::document_lines(usb_ / "first.docx"), std::vector<std::string>{"first"});
}

// Names FAT forbids fail each with words that say so and why, in one batch with names it
// takes; a name refused for another reason (one too long) keeps the system's own words.
TEST_F(UsbStickTest, NamesTheFileSystemForbidsFailEachSayingSo) {
    const auto forbidden = [](const std::string& character) {
        return "the file system of its folder does not allow this name (it holds the character " +
               character + ")";
    };
    const std::string too_long(251, 'n');
    const std::vector<std::pair<std::string, std::string>> names = {
        {"colon a:b", forbidden(":")},     {"question?", forbidden("?")},
        {"quote \"q\"", forbidden("\"")},   {"star*", forbidden("*")},
        {"angle <a>", forbidden("<")},     {"bar a|b", forbidden("|")},
        {"back\\slash", forbidden("\\")}, {"plain name", ""},
        {too_long, "system"},
    };
    std::vector<std::string> arguments{"-o", "usb", "--"};
    for (const auto& [base, failure] : names) {
        testing::write_bytes(root_ / path_from_utf8(base + ".pdf"), testing::make_pdf({{base}}));
        arguments.push_back(base + ".pdf");
    }

    const testing::CommandResult result = convert(arguments);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Converted plain name.pdf to usb/plain name.docx\n");
    std::string expected_err;
    for (const auto& [base, failure] : names) {
        if (!failure.empty() && failure != "system") {
            expected_err += "Error converting " + base + ".pdf: Cannot write usb/" + base +
                            ".docx: " + failure + "\n";
        }
    }
    // The long name comes last: the system's words for it differ between FAT's
    // implementations ("File name too long", or FUSE's "Operation not permitted").
    const std::string long_line =
        "Error converting " + too_long + ".pdf: Cannot write usb/" + too_long + ".docx: ";
    const std::string too_long_words = testing::system_words(std::errc::filename_too_long);
    const std::string refused_words = testing::system_words(std::errc::operation_not_permitted);
    EXPECT_THAT(result.err, AnyOf(expected_err + long_line + too_long_words + "\n",
                                  expected_err + long_line + refused_words + "\n"));
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"plain name.docx"});
    EXPECT_EQ(testing::document_lines(usb_ / "plain name.docx"),
              std::vector<std::string>{"plain name"});
}

// ---------------------------------------------------------------------------------------
// Interruptions: the converter stopped by a signal leaves no reader running and no
// temporary file, ends with 128 + the signal's number (a kill ends it outright), and every
// document is either as it was or whole.

// A mark in the environment of one converter, which its readers inherit.
std::string run_mark() {
    return "QUILLMERE_TEST_RUN=" + std::to_string(std::random_device{}()) +
           std::to_string(std::random_device{}());
}

// Whether processes with `mark` are gone within a few seconds.
bool processes_gone(const std::string& mark) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (testing::processes_with_environment(mark) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> temporary_names_in(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& name : entries_of(dir)) {
        if (name.starts_with(".qm"))
            found.push_back(name);
    }
    return found;
}

class InterruptionTest : public ::testing::TestWithParam<std::string> {};

// On a page that takes long (a decompression bomb), with the readers at work.
TEST_P(InterruptionTest, OnASlowPageNoReaderOutlivesTheConverter) {
    const std::string& signal = GetParam();
    TempDir dir;
    testing::write_bytes(dir / "bomb.pdf", testing::decompression_bomb_pdf(bomb_inflated_bytes));
    testing::write_bytes(dir / "good.pdf", testing::make_pdf({{"good"}}));
    const std::string mark = run_mark();
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(converter.emplace(
        std::vector<std::string>{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(),
                                 (dir / "bomb.pdf").string(), (dir / "good.pdf").string()},
        std::vector<std::string>{mark}));
    // The reader is on the bomb's page once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (testing::processes_with_environment(mark) < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    converter->interrupt(signal);
    const testing::BackgroundProgram::Ending ending = converter->wait();

    if (signal == "SIGKILL") {
        EXPECT_TRUE(ending.by_signal);
    } else {
        EXPECT_FALSE(ending.by_signal);
        EXPECT_EQ(ending.code, 128 + testing::signal_number(signal));
    }
    EXPECT_TRUE(processes_gone(mark)) << "a reader still runs";
    EXPECT_EQ(temporary_names_in(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "bomb.docx"));
}

// At any moment of a batch, saves among them: every document there is is whole, and no
// temporary file is left. A save that replaces a document names its file just before it
// renames it over the old one, and SIGKILL, which no program can answer, may fall between
// the two calls: it may leave that file, whole, one for each save at work.
TEST_P(InterruptionTest, AtAnyMomentLeavesWholeDocumentsAndNoTemporaryFile) {
    const std::string& signal = GetParam();
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "2", "-o",
                                  (dir / "out").string()};
    const std::vector<std::vector<std::string>> pages(
        300, std::vector<std::string>(40, "a line of the document, long enough to be worth it"));
    const std::string pdf = testing::make_pdf(pages);
    for (int file = 0; file < 12; ++file) {
        const fs::path input = dir / ("file" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, pdf);
        args.push_back(input.string());
        // Half of them replace a document from before.
        if (file % 2 == 0)
            testing::write_bytes(dir / "out" / ("file" + std::to_string(file) + ".docx"),
                                 previous_document);
    }
    for (const int delay_ms : {150, 400, 700, 1000, 1400}) {
        SCOPED_TRACE("after " + std::to_string(delay_ms) + " ms");
        const std::string mark = run_mark();
        std::optional<testing::BackgroundProgram> converter;
        SKIP_IF_UNAVAILABLE(converter.emplace(args, std::vector<std::string>{mark}));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        converter->interrupt(signal);
        const testing::BackgroundProgram::Ending ending = converter->wait();
        if (!ending.by_signal && ending.code == 0)
            continue;  // it was done before the signal came
        EXPECT_TRUE(processes_gone(mark));
        const std::vector<std::string> temporary = temporary_names_in(dir / "out");
        if (signal == "SIGKILL") {
            EXPECT_LE(temporary.size(), 2u);
        } else {
            EXPECT_EQ(temporary, std::vector<std::string>{});
        }
        for (const std::string& name : entries_of(dir / "out")) {
            const fs::path document = dir / "out" / name;
            if (testing::read_bytes(document) == previous_document)
                continue;
            EXPECT_EQ(testing::document_lines(document).size(), 300u * 40u + 299u) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Robustness, InterruptionTest,
                         ::testing::Values("SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGKILL"),
                         [](const auto& param_info) { return param_info.param; });

// On a USB stick, whose file system makes no unnamed files: the document being saved is a
// named temporary file beside the one from before until it is whole, and a signal that
// comes meanwhile removes it.
class UsbStickInterruptionTest : public UsbStickTest,
                                 public ::testing::WithParamInterface<std::string> {};

TEST_P(UsbStickInterruptionTest, DuringASaveLeavesNoTemporaryFile) {
    const std::string& signal = GetParam();
    // A document of over a megabyte, whose save through FUSE takes a while: lines of 80
    // letters, 50 to a page, a page break between pages.
    const std::size_t letters = std::size_t{2} << 20;
    const std::size_t lines = (letters + 79) / 80;
    const std::size_t whole_document_lines = lines + (lines + 49) / 50 - 1;
    testing::write_bytes(root_ / "big.pdf", incompressible_pdf(letters));
    const std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE, "-o", usb_.string(),
                                        (root_ / "big.pdf").string()};
    // The save is caught in progress by its temporary file; should a busy machine let one
    // go by unseen, the batch is run again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing::write_bytes(usb_ / "big.docx", previous_document);
        const std::string mark = run_mark();
        std::optional<testing::BackgroundProgram> converter;
        SKIP_IF_UNAVAILABLE(converter.emplace(argv, std::vector<std::string>{mark}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (temporary_names_in(usb_).empty() &&
               testing::read_bytes(usb_ / "big.docx") == previous_document &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (temporary_names_in(usb_).empty())
            continue;

        converter->interrupt(signal);
        const testing::BackgroundProgram::Ending ending = converter->wait();
        if (!ending.by_signal && ending.code == 0)
            continue;  // the save was at its end, and the batch done before the signal came

        EXPECT_FALSE(ending.by_signal);
        EXPECT_EQ(ending.code, 128 + testing::signal_number(signal));
        EXPECT_TRUE(processes_gone(mark));
        EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"big.docx"});
        if (testing::read_bytes(usb_ / "big.docx") != previous_document) {
            EXPECT_EQ(testing::document_lines(usb_ / "big.docx").size(), whole_document_lines);
        }
        return;
    }
    GTEST_SKIP() << "no save was seen in progress in three batches";
}

INSTANTIATE_TEST_SUITE_P(Robustness, UsbStickInterruptionTest,
                         ::testing::Values("SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"),
                         [](const auto& param_info) { return param_info.param; });

// On Windows, which makes no file without a name: the document being saved is a hidden
// temporary file beside the one from before until it is whole. A Ctrl+C at the console
// (which the converter answers, exiting with 130) or an end from outside (TerminateProcess,
// as taskkill /f ends a program, which nothing in it sees) that comes meanwhile leaves no
// such file: Windows removes it as the program's handles close.
struct ConsoleInterruption {
    std::string name;
    std::string how;  // as interrupt_during_save takes it
    int exit_code;
};

class ConsoleInterruptionTest : public ::testing::TestWithParam<ConsoleInterruption> {};

TEST_P(ConsoleInterruptionTest, DuringASaveLeavesNoTemporaryFile) {
    const ConsoleInterruption& row = GetParam();
    TempDir root;
    const fs::path out = root / "out";
    fs::create_directory(out);
    // A document of over a megabyte, whose save takes a while.
    const std::size_t letters = std::size_t{2} << 20;
    const std::size_t lines = (letters + 79) / 80;
    const std::size_t whole_document_lines = lines + (lines + 49) / 50 - 1;
    testing::write_bytes(root / "big.pdf", incompressible_pdf(letters));
    const std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out),
                                        path_to_utf8(root / "big.pdf")};
    // Should a busy machine let the save go by unseen, the batch is run again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing::write_bytes(out / "big.docx", previous_document);
        testing::SaveInterruption interruption;
        SKIP_IF_UNAVAILABLE(interruption = testing::interrupt_during_save(row.how, out, argv));
        if (!interruption.seen || interruption.exit_code == 0)
            continue;  // done before the interruption came

        EXPECT_TRUE(interruption.hidden) << interruption.temporary;
        EXPECT_EQ(interruption.exit_code, row.exit_code);
        // The system closes an ended program's files as it takes the program down.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!temporary_names_in(out).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(entries_of(out), std::vector<std::string>{"big.docx"});
        if (testing::read_bytes(out / "big.docx") != previous_document) {
            EXPECT_EQ(testing::document_lines(out / "big.docx").size(), whole_document_lines);
        }
        return;
    }
    GTEST_SKIP() << "no save was seen in progress in three batches";
}

INSTANTIATE_TEST_SUITE_P(Robustness, ConsoleInterruptionTest,
                         ::testing::Values(ConsoleInterruption{"CtrlC", "ctrl-c", 130},
                                           ConsoleInterruption{"Terminated", "terminate", 1}),
                         CaseName());

// ---------------------------------------------------------------------------------------
// The reader program itself failing is not the PDF's doing.

// A reader killed while it waits in the pool between two files (by the out-of-memory killer,
// by a user) costs no file: the next one gets a fresh reader.
TEST(ReaderProgramTest, ReaderKilledWhileIdleCostsNoFile) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"second"}}));
    const std::string mark = run_mark();
    SKIP_IF_UNAVAILABLE(testing::processes_with_environment(mark));
    const testing::EnvironmentEntry marked(mark);
    BatchRecorder recorder;
    bool killed = false;
    recorder.after_converted = [&] {
        if (!killed)
            testing::kill_processes_with_environment(mark);
        killed = true;
    };

    convert_pdfs_to_word({{dir / "a.pdf", dir / "b.pdf"}, dir.path()}, recorder,
                         testing::with_ample_budget());

    ASSERT_TRUE(killed);
    EXPECT_THAT(recorder.log,
                ElementsAre(converted_entry(dir / "a.pdf", dir / "a.docx"),
                            converted_entry(dir / "b.pdf", dir / "b.docx"), done_entry));
    EXPECT_EQ(testing::document_lines(dir / "b.docx"), std::vector<std::string>{"second"});
}

// A reader program that cannot start (a library missing: the loader says which, and the
// program ends with 127) is named with its own words, and nobody blames the file.
TEST(ReaderProgramTest, ReaderThatCannotStartSaysWhyAndBlamesNoFile) {
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    const fs::path program = bin / fs::path(QUILLMERE_CONVERT_EXECUTABLE).filename();
    fs::copy_file(QUILLMERE_CONVERT_EXECUTABLE, program);
    const std::string loader_words =
        "quillmere-reader: error while loading shared libraries: libpoppler.so.126: cannot open "
        "shared object file: No such file or directory";
    SKIP_IF_UNAVAILABLE(testing::write_failing_program(
        bin / QUILLMERE_READER_PROGRAM_NAME, loader_words, 127));
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));

    const testing::CommandResult result = testing::run_command(
        {program.string(), "-o", dir.path().string(), (dir / "a.pdf").string()});

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() +
                              ": Cannot start the PDF reader: " + loader_words + "\n");
}

// ---------------------------------------------------------------------------------------
// Containers, CI runners and small machines: the cores the converter may use are those of
// its affinity and its quota, whatever the machine has; a page's budget is the processor
// time it takes, not the time it waits for a core or lies stopped; a reader killed by the
// system is not taken for a damaged file.

// A page that takes its reader about a second of processor time per 24 MiB it inflates in
// an ordinary build; a sanitizer build is some seventeen times slower, and gets smaller ones.
constexpr std::uint64_t slow_page_bytes(std::uint64_t mebibytes) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    return (mebibytes << 20) / 32;
#else
    return mebibytes << 20;
#endif
}

// The most readers that ran at once while `converter` ran, sampled as it goes, and how it
// ended.
std::pair<std::size_t, testing::BackgroundProgram::Ending> readers_at_most(
    testing::BackgroundProgram& converter) {
    std::size_t most = 0;
    while (converter.running()) {
        most = std::max(most, testing::children_running(converter.id(), QUILLMERE_READER_PROGRAM_NAME));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {most, converter.wait()};
}

struct CoresCase {
    std::string name;
    std::function<std::vector<std::string>(std::vector<std::string>)> limited;
    std::vector<std::string> options;
    std::size_t pages;
    std::size_t most_readers;
};

class UsableCoresTest : public ::testing::TestWithParam<CoresCase> {};

// Each file's one page takes a second or so of processor time, so the readers of a batch
// run long enough to be counted; and with more files than cores allowed, a converter that
// counted the machine's cores would start a reader for each.
TEST_P(UsableCoresTest, ConverterStartsNoMoreReadersThanItsCores) {
    const CoresCase& row = GetParam();
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", (dir / "out").string()};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const std::string slow = testing::decompression_bomb_pdf(slow_page_bytes(24));
    for (int file = 0; file < 4; ++file) {
        const fs::path input = dir / ("file" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, row.pages == 1 ? slow
                                                   : testing::make_pdf(std::vector<std::vector<std::string>>(
                                                         row.pages, {"a page"})));
        args.push_back(input.string());
    }
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(testing::children_running(0, ""));
    SKIP_IF_UNAVAILABLE(converter.emplace(row.limited(args), std::vector<std::string>{}));
    const auto [most, ending] = readers_at_most(*converter);
    EXPECT_FALSE(ending.by_signal);
    EXPECT_EQ(ending.code, 0);
    EXPECT_GE(most, 1U);
    EXPECT_LE(most, row.most_readers);
    EXPECT_EQ(entries_of(dir / "out").size(), 4U);
}

std::vector<std::string> with_quota(double processors, std::vector<std::string> argv) {
    static std::vector<testing::ControlGroup> groups;  // kept until the test program ends
    groups.push_back(testing::ControlGroup::with_processor_quota(processors));
    return groups.back().run_inside(std::move(argv));
}

INSTANTIATE_TEST_SUITE_P(
    SmallMachines, UsableCoresTest,
    ::testing::Values(
        CoresCase{"OneCoreByAffinity", testing::on_one_core, {}, 1, 1},
        CoresCase{"ReadersAboveTheCores", testing::on_one_core, {"--readers", "30"}, 400, 1},
        CoresCase{"OneProcessorQuota", [](auto argv) { return with_quota(1, std::move(argv)); },
                  {}, 1, 1},
        CoresCase{"QuotaOfOneAndAHalfIsTwo",
                  [](auto argv) { return with_quota(1.5, std::move(argv)); }, {}, 1, 2}),
    CaseName());

// Fifteen files whose page takes a second and a half of processor time each, fifteen at
// once on one core: each page waits for the core ten times as long as it works, beyond its
// budget by the clock, and every one converts, however busy the machine.
TEST(SlowPagesTest, ConvertOnOneCoreHoweverManyShareIt) {
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "15", "-o",
                                  (dir / "out").string()};
    const std::string slow = testing::decompression_bomb_pdf(slow_page_bytes(48));
    for (int file = 0; file < 15; ++file) {
        const fs::path input = dir / ("slow" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, slow);
        args.push_back(input.string());
    }
    std::vector<std::string> on_one_core;
    SKIP_IF_UNAVAILABLE(on_one_core = testing::on_one_core(args));
    const testing::CommandResult result = testing::run_command(on_one_core);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(entries_of(dir / "out").size(), 15U);
}

// The converter and its readers stopped (as Ctrl-Z stops them) for longer than a page's
// budget, then continued: the page they stopped on is read, and the file converts.
TEST(SlowPagesTest, StoppedLongerThanTheBudgetAndContinuedConverts) {
    TempDir dir;
    // A page of two seconds or so.
    testing::write_bytes(dir / "slow.pdf", testing::decompression_bomb_pdf(slow_page_bytes(64)));
    const std::string mark = run_mark();
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(converter.emplace(
        std::vector<std::string>{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(),
                                 (dir / "slow.pdf").string()},
        std::vector<std::string>{mark}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (testing::processes_with_environment(mark) < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // on the slow page

    testing::signal_processes_with_environment(mark, "SIGSTOP");
    std::this_thread::sleep_for(ReaderBudget{}.page_time + std::chrono::seconds(2));
    testing::signal_processes_with_environment(mark, "SIGCONT");

    const testing::BackgroundProgram::Ending ending = converter->wait();
    EXPECT_FALSE(ending.by_signal);
    EXPECT_EQ(ending.code, 0);
    EXPECT_TRUE(fs::exists(dir / "slow.docx"));
}

// A reader that the system kills for want of memory (a container's memory limit, here a
// control group's) is said to be so, and the file is not called damaged. The page, one
// line of 4 MiB, takes its reader some 190 MB, well within the reader's own budget.
TEST(SystemLimitsTest, ReaderKilledForWantOfMemorySaysSo) {
    TempDir dir;
    testing::write_bytes(dir / "long line.pdf",
                         testing::make_pdf({{std::string(std::size_t{4} << 20, 'a')}}));
    std::optional<testing::ControlGroup> group;
    SKIP_IF_UNAVAILABLE(group.emplace(testing::ControlGroup::with_memory_limit(100'000'000)));
    const testing::CommandResult result = testing::run_command(group->run_inside(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(), (dir / "long line.pdf").string()}));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Error converting " + (dir / "long line.pdf").string() +
                              ": The system stopped the PDF reader on page 1 of this PDF "
                              "(signal 9), most likely because the system ran out of memory, not "
                              "for anything in the file\n");
}

// Under a limit of address space (ulimit -v), each file converted at once costs the
// converter address space of its own (a thread, its stack and heap): files are converted at
// once only as far as the limit allows, and all of them convert, as one after another do.
TEST(SystemLimitsTest, LimitOfAddressSpaceConvertsEveryFile) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer cannot run under a limit of address space";
#endif
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string()};
    const std::string pdf = testing::make_pdf(std::vector<std::vector<std::string>>(
        20, std::vector<std::string>(40, "a line of a page of the document")));
    for (int i = 0; i < 20; ++i) {
        const fs::path input = dir / ("file" + std::to_string(i) + ".pdf");
        testing::write_bytes(input, pdf);
        args.push_back(input.string());
    }
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::with_address_space_limit(args, 200'000'000));
    const testing::CommandResult result = testing::run_command(limited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20);
}

// Where not one thread can be started to convert files at once (the process limit of a
// user holds the converter and the reader it needs, and no more), the files are converted
// one after another, and the command says so once.
TEST(SystemLimitsTest, NoThreadToSpareConvertsOneAfterAnotherAndSaysSo) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "4", "-o",
                                  dir.path().string()};
    for (const char* name : {"a", "b", "c"}) {
        testing::write_bytes(dir / (std::string(name) + ".pdf"), testing::make_pdf({{name}}));
        args.push_back((dir / (std::string(name) + ".pdf")).string());
    }
    testing::open_to_every_user(dir.path());
    // The converter's own thread, the thread that starts its readers, and one reader.
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::as_user_with_process_limit(args, 3));
    const testing::CommandResult result = testing::run_command(limited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    EXPECT_EQ(result.err,
              "quillmere-convert: converting the files one after another, as no thread could be "
              "started to convert several at once (Resource temporarily unavailable)\n");
}

// Without /proc the converter still finds its reader (from the name it was started by, a
// path or a name on the search path), holds it to its budget, and saves its documents.
TEST(SystemLimitsTest, WithoutProcTheConverterFindsItsReaderAndConverts) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "LeakSanitizer needs /proc";
#endif
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"second"}}));
    const fs::path programs = fs::path(QUILLMERE_CONVERT_EXECUTABLE).parent_path();
    const std::string bare_name = fs::path(QUILLMERE_CONVERT_EXECUTABLE).filename().string();
    const std::vector<std::vector<std::string>> started_as = {
        {QUILLMERE_CONVERT_EXECUTABLE},
        {"/usr/bin/env", "PATH=" + programs.string() + ":/usr/bin:/bin", bare_name},
    };
    for (const auto& start : started_as) {
        SCOPED_TRACE(start.back());
        std::vector<std::string> args = start;
        args.insert(args.end(), {"-o", dir.path().string(), (dir / "a.pdf").string(),
                                 (dir / "b.pdf").string()});
        std::vector<std::string> hidden;
        SKIP_IF_UNAVAILABLE(hidden = testing::without_proc(args));
        const testing::CommandResult result = testing::run_command(hidden);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(testing::document_lines(dir / "b.docx"), std::vector<std::string>{"second"});
        EXPECT_EQ(temporary_names_in(dir.path()), std::vector<std::string>{});
    }
}

// Text in fonts that the PDF does not embed needs the engine's encoding data: where it is
// not installed, each such file fails, saying what is missing and where it comes from,
// rather than converting to a document without that text. Other files convert as ever.
TEST(MissingEncodingDataTest, TextLostForWantOfItFailsTheFileSayingWhatIsMissing) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string()};
    const std::map<std::string, std::string> lacking = {
        {"cjk_font_not_embedded_shift_jis", "Adobe-Japan1"},
        {"cjk_font_not_embedded_ucs2", "Adobe-GB1"},
        {"cjk_font_not_embedded_identity", "Adobe-Japan1"},
    };
    for (const testing::ExtractionCase& fixture : testing::extraction_cases()) {
        if (lacking.count(fixture.name) == 0 && fixture.name != "cid_font_tounicode")
            continue;
        testing::write_bytes(dir / (fixture.name + ".pdf"), fixture.pdf);
        args.push_back((dir / (fixture.name + ".pdf")).string());
    }
    std::vector<std::string> hidden;
    SKIP_IF_UNAVAILABLE(hidden = testing::without_encoding_data(args));
    const testing::CommandResult result = testing::run_command(hidden);
    EXPECT_EQ(result.exit_code, 1);
    // The font the PDF embeds, with its own map to Unicode, needs none of the data.
    EXPECT_EQ(result.out, "Converted " + (dir / "cid_font_tounicode.pdf").string() + " to " +
                              (dir / "cid_font_tounicode.docx").string() + "\n");
    for (const auto& [name, collection] : lacking) {
        EXPECT_THAT(result.err, HasSubstr("Error converting " + (dir / (name + ".pdf")).string() +
                                          ": Cannot read the text of page 1 of this PDF: its "
                                          "fonts need encoding data that is not installed here "
                                          "(the " + collection + " character collection's mapping "
                                          "to Unicode); install the Debian package poppler-data\n"));
        EXPECT_FALSE(fs::exists(dir / (name + ".docx")));
    }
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
