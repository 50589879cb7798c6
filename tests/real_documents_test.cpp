// Documents made by real producers from the sources in tests/fixtures/real_documents/
// (make.sh there says how each is made): pdfTeX, XeTeX, latex with dvips, LibreOffice
// Writer and Calc, mutool create, gnuplot, matplotlib, a2ps, pdf-lib, pdfkit, pdfmake,
// Inkscape, wkhtmltopdf, Chromium and groff with tbl. The PDFs made there once are checked
// in, each with its exact page text (pages joined by form feeds); where the producers are
// installed, the sources are made again and must give the same words, whatever line
// breaks, leader dots and elongations the installed versions choose. Lines set by pango
// (pango-view, through cairo) are made when the tests run, where pango-view is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/pdf_reading.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere::testing {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

const std::filesystem::path documents = QUILLMERE_REAL_DOCUMENTS_DIR;

struct RealDocument {
    std::string name;
    std::vector<std::string> producers;  // the programs that make it from its source
    std::string shows;
    std::string node_library = {};  // the Node.js library its script runs, if any
};

const RealDocument real_documents[] = {
    {"contents",
     {PDFLATEX_EXECUTABLE},
     "a book's contents with hyperref: titles keep their word spaces beside leader dots"},
    {"accents_ot1",
     {PDFLATEX_EXECUTABLE},
     "accents drawn as glyphs of their own in TeX's OT1 encoding are composed"},
    {"letter_spacing",
     {PDFLATEX_EXECUTABLE},
     "words letter-spaced by microtype inside ordinary lines stay words"},
    {"radical_and_notes",
     {PDFLATEX_EXECUTABLE},
     "radical signs stay in their lines; footnote numbers are words of their own"},
    {"arabic_justified",
     {SOFFICE_EXECUTABLE},
     "Arabic justified by elongation keeps its words whole"},
    {"rotated_frame",
     {SOFFICE_EXECUTABLE},
     "a frame turned by 90 degrees is read between the paragraphs it stands between"},
    {"spaced_headings",
     {PDFLATEX_EXECUTABLE},
     "headings spaced out by microtype by 0.4 to 0.5 em read as words"},
    {"spaced_headings_writer",
     {SOFFICE_EXECUTABLE},
     "headings spaced out by 3 to 6 pt of character spacing, one in small capitals, read as "
     "words"},
    {"mutool_columns_across",
     {MUTOOL_EXECUTABLE},
     "two columns drawn line by line across the page read the left column, then the right"},
    {"mutool_lines_reversed",
     {MUTOOL_EXECUTABLE},
     "a paragraph whose lines are drawn last line first reads from its first line down"},
    {"calc_wrapped_cells",
     {SOFFICE_EXECUTABLE},
     "a sheet whose wrapped cells are drawn after the rest: each row's wrapped text reads in "
     "its row, before the next row, then the totals row"},
    {"gnuplot_chart",
     {GNUPLOT_EXECUTABLE},
     "a chart: the title and the legend, then the vertical axis's label and its ticks from "
     "the lowest, then the horizontal axis's ticks and label"},
    // matplotlib is not among the packages scripts/install-deps.sh --tests installs: through
    // its font tools it brings SciPy, SymPy and Boost's headers, some 490 MB; where it is
    // missing the chart is not made again.
    {"matplotlib_chart",
     {MATPLOTLIB_PYTHON},
     "a chart: the title and the legend, then the vertical axis's label and its ticks from "
     "the lowest, then the horizontal axis's ticks and label"},
    {"a2ps_listing",
     {A2PS_EXECUTABLE, PS2PDF_EXECUTABLE},
     "a listing with a2ps's sheet header, page title and footer, read top to bottom"},
    {"pdflib_form",
     {NODE_EXECUTABLE},
     "a filled-in form whose values are only in the widgets' appearances: each value on its "
     "label's line",
     "pdf-lib"},
    {"pdfkit_running_head",
     {NODE_EXECUTABLE},
     "a running head drawn after the body of each of two pages reads first on each",
     "pdfkit"},
    {"pdfmake_list_justified",
     {NODE_EXECUTABLE},
     "a numbered list whose numbers are drawn after their items: each number on its item's "
     "line; compound words that justification spreads apart at their hyphens stay whole",
     "pdfmake"},
    {"inkscape_rtl_rows",
     {INKSCAPE_EXECUTABLE},
     "rows of an English label left of a Hebrew or Arabic value read label then value, the "
     "value's letters in logical order"},
    {"inkscape_arc_title",
     {INKSCAPE_EXECUTABLE},
     "a title set along an arc, each letter turned its own way, reads as its words"},
    {"inkscape_spaced_heading",
     {INKSCAPE_EXECUTABLE},
     "a heading letter-spaced by 5 px in its style reads as words"},
    {"wkhtmltopdf_words",
     {WKHTMLTOPDF_EXECUTABLE},
     "word gaps drawn as the space glyph, which the fonts map to a tab, keep the words apart"},
    {"chromium_naskh",
     {CHROMIUM_EXECUTABLE},
     "Arabic in Noto Naskh Arabic: words with lam-alef ligatures keep their letters, in "
     "logical order"},
    {"chromium_mixed_directions",
     {CHROMIUM_EXECUTABLE},
     "lines drawn in the order they show: an English sentence reads from its left, its Arabic "
     "word from that word's right; an Arabic line keeps its colon after its Arabic words"},
    {"xetex_naskh",
     {XELATEX_EXECUTABLE},
     "Arabic in Noto Naskh Arabic through polyglossia: words with lam-alef ligatures keep "
     "their letters, in logical order"},
    {"groff_table",
     {GROFF_EXECUTABLE, PS2PDF_EXECUTABLE},
     "a boxed tbl table: each row on its line, its wrapped cell's further lines after it"},
    {"dvips_article",
     {LATEX_EXECUTABLE, DVIPS_EXECUTABLE, PS2PDF_EXECUTABLE},
     "an article in Computer Modern's Type 1 fonts through dvips: title block, section, "
     "bulleted list"},
};

// The folder the Node.js libraries are installed in (bench/realistic/js_documents.py).
std::filesystem::path node_libraries() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = cache && *cache ? std::filesystem::path(cache)
                                       : home          ? std::filesystem::path(home) / ".cache"
                                                       : std::filesystem::path();
    return base / "quillmere-corpus-node" / "node_modules";
}

// What is missing of what makes a document, or "" when all of it is there.
std::string missing_producer(const RealDocument& document) {
    for (const std::string& producer : document.producers) {
        if (producer.find("NOTFOUND") != std::string::npos)
            return producer.substr(0, producer.find("-NOTFOUND"));
    }
    if (!document.node_library.empty() &&
        !std::filesystem::is_directory(node_libraries() / document.node_library))
        return "the Node.js library " + document.node_library + " (in " +
               node_libraries().string() + ")";
    return {};
}

std::string page_text(const std::filesystem::path& pdf) {
    std::string text;
    for (const std::string& page : pdf_to_text(pdf))
        text += (text.empty() ? "" : "\f") + page;
    return text;
}

// The words of a text: runs of characters between white space, leader dots left out.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    const auto end_word = [&] {
        if (!word.empty() && word.find_first_not_of('.') != std::string::npos)
            out.push_back(word);
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\f') {
            end_word();
        } else {
            word.push_back(c);
        }
    }
    end_word();
    return out;
}

class RealDocumentTest : public ::testing::TestWithParam<RealDocument> {};

TEST_P(RealDocumentTest, GivesItsText) {
    const RealDocument& document = GetParam();
    EXPECT_EQ(page_text(documents / (document.name + ".pdf")),
              read_bytes(documents / (document.name + ".txt")))
        << document.shows;
}

TEST_P(RealDocumentTest, TypesetAgainGivesTheSameWords) {
    const RealDocument& document = GetParam();
    if (const std::string missing = missing_producer(document); !missing.empty()) {
        GTEST_SKIP() << "the producer of " << document.name << " is not installed: " << missing
                     << " (scripts/install-deps.sh --tests installs all but matplotlib and the "
                        "Node.js libraries)";
    }
    TempDir dir;
    const CommandResult made =
        run_command({"bash", (documents / "make.sh").string(), dir.path().string(), document.name});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(words(page_text(dir / (document.name + ".pdf"))),
              words(read_bytes(documents / (document.name + ".txt"))))
        << document.shows;
}

INSTANTIATE_TEST_SUITE_P(Producers, RealDocumentTest, ::testing::ValuesIn(real_documents),
                         CaseName());

// The words of a groff source: its text lines, requests and comments left out.
std::vector<std::string> source_words(const std::string& source) {
    std::string text;
    std::size_t begin = 0;
    while (begin < source.size()) {
        std::size_t end = source.find('\n', begin);
        if (end == std::string::npos)
            end = source.size();
        if (source[begin] != '.')
            text += source.substr(begin, end - begin) + "\n";
        begin = end + 1;
    }
    return words(text);
}

// A justified paragraph typeset by groff as PostScript and made a PDF by Ghostscript, which
// writes each word gap as character spacing on the letter before it, or as the place of the
// next string, and never as a space character; it also takes a space's width back with word
// spacing inside a word. Every word comes out apart and whole.
TEST(GroffThroughGhostscript, JustifiedParagraphKeepsItsWords) {
    const std::string groff = GROFF_EXECUTABLE;
    const std::string ps2pdf = PS2PDF_EXECUTABLE;
    if (groff.find("NOTFOUND") != std::string::npos ||
        ps2pdf.find("NOTFOUND") != std::string::npos) {
        GTEST_SKIP() << "groff or Ghostscript is not installed (scripts/install-deps.sh --tests "
                        "installs them)";
    }
    TempDir dir;
    const std::filesystem::path source = documents / "justified.ms";
    const std::filesystem::path pdf = dir / "justified.pdf";
    const CommandResult made =
        run_command({"bash", "-c", "set -o pipefail; \"$0\" -ms -Tps \"$1\" | \"$2\" - \"$3\"",
                     groff, source.string(), ps2pdf, pdf.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(words(page_text(pdf)), source_words(read_bytes(source)));
}

// A line set by pango, made when the test runs, and its exact text.
struct PangoLine {
    std::string name;
    std::string text;
    std::string shows;
    std::string font = "DejaVu Sans 16";
};

const PangoLine pango_lines[] = {
    {"arabic_with_number_and_punctuation",
     "\u0648\u0644\u062F \u0627\u0644\u0623\u0637\u0641\u0627\u0644 \u0641\u064A "
     "\u0639\u0627\u0645 1952\u060C \u0648\u0642\u0627\u0644\u0648\u0627: \u0644\u0627.",
     "cairo draws a right-to-left line as runs split at digits and punctuation, the runs "
     "from the left; lam-alef ligatures keep their letters' order"},
    {"hebrew_with_numbers_and_brackets",
     "\u05DB\u05EA\u05D1 \u05D0\u05EA \u05D4\u05E1\u05E4\u05E8 \u05D1\u05E9\u05E0\u05EA "
     "1948 (\u05D1\u05E2\u05E8\u05DA), \u05D5\u05D0\u05D6 20 \u05E9\u05E0\u05D4.",
     "a Hebrew line with two numbers and brackets, drawn as runs from the left"},
    {"bracketed_numbers_after_numbers",
     "\u05D9\u05DD 2017 (4), \u05E9\u05E4\u05D4. \u0642\u062F\u064A\u0645 (11) 1927 "
     "\u0643\u0644\u0645\u0629.",
     "brackets between two numbers in right-to-left text read with the line"},
    {"arabic_kerned_by_amiri",
     "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 "
     "\u0627\u0644\u0642\u0631\u064A\u0629 \u0641\u064A \u0637\u0631\u064A\u0642 "
     "\u0637\u0648\u064A\u0644\u060C \u0648\u062C\u0644\u0633 \u0639\u0644\u0649 "
     "\u0643\u0631\u0633\u064A \u0641\u064A \u062D\u062F\u064A\u0642\u0629 "
     "\u0643\u0628\u064A\u0631\u0629.",
     "Amiri sets yeh apart from reh and waw inside a word, and kerns kaf into the space "
     "before it: the words stay whole and apart",
     "Amiri 16"},
};

class PangoLineTest : public ::testing::TestWithParam<PangoLine> {};

TEST_P(PangoLineTest, GivesItsText) {
    const PangoLine& line = GetParam();
    if (std::string(PANGO_VIEW_EXECUTABLE).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "pango-view is not installed (scripts/install-deps.sh --tests installs it)";
    TempDir dir;
    const std::filesystem::path pdf = dir / (line.name + ".pdf");
    const CommandResult made =
        run_command({PANGO_VIEW_EXECUTABLE, "--no-display", "--font=" + line.font,
                     "--output=" + pdf.string(), "--text=" + line.text});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(page_text(pdf), line.text) << line.shows;
}

INSTANTIATE_TEST_SUITE_P(Pango, PangoLineTest, ::testing::ValuesIn(pango_lines), CaseName());

}  // namespace
}  // namespace quillmere::testing
