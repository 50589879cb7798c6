// Extraction cases of spacing: word gaps made without space characters (kerning offsets,
// words and glyphs placed one by one, cells apart, leader dots), justified lines and
// hyphens at their ends, and spacing made by the text state (character and word spacing,
// letter-spaced headings and phrases), with drawn spaces kept as they are.
#include "support/extraction_cases/cases.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/extraction_cases/drawing.h"

namespace quillmere::testing::extraction {

// ---------------------------------------------------------------------------------------
// Word gaps without space characters

ExtractionCase tj_kerning_spaces() {
    // Line 1: words apart by TJ offsets of a quarter em, no space glyphs. Line 2: tight
    // pair kerning inside words (positive offsets pull glyphs together), a tiny loosening
    // inside "Towers", and one quarter-em gap between the words.
    const std::string content =
        "BT /F1 12 Tf 72 700 Td\n"
        "[(Kerning) -250 (sets) -250 (the) -250 (word) -250 (gaps)] TJ\n"
        "0 -14.4 Td\n"
        "[(A) 70 (V) 71 (A) 111 (T) 120 (AR) -250 (T) 120 (o) 10 (w) -15 (ers)] TJ\n"
        "ET";
    return {"tj_kerning_spaces",
            "Words apart by quarter-em TJ offsets, no space glyphs; tight kerning inside words "
            "adds no space",
            make_pdf_from_contents({content}),
            {"Kerning sets the word gaps\nAVATAR Towers"}};
}

ExtractionCase letter_spaced_heading() {
    // A heading with 3 pt of character spacing (Tc), space glyphs between the words, over a
    // line of ordinary text.
    const std::string content =
        "BT /F1 12 Tf 72 700 Td 3 Tc (LETTER SPACED CHAPTER HEADING) Tj\n"
        "0 Tc 0 -14.4 Td (Ordinary text follows the heading.) Tj ET";
    return {"letter_spaced_heading",
            "Heading with wide character spacing (Tc): its letters stay together",
            make_pdf_from_contents({content}),
            {"LETTER SPACED CHAPTER HEADING\nOrdinary text follows the heading."}};
}

ExtractionCase table_of_numbers() {
    // A table of single-digit cells drawn row by row, each cell placed on its own, two
    // ems apart: every gap is wide, and each one is a cell boundary.
    std::string content = "BT /F1 12 Tf\n";
    const char* const rows[] = {"1234567890123", "9876543210987"};
    double y = 700;
    for (const char* row : rows) {
        double x = 72;
        for (const char* cell = row; *cell != '\0'; ++cell) {
            content +=
                "1 0 0 1 " + num(x) + " " + num(y) + " Tm (" + std::string(1, *cell) + ") Tj\n";
            x += 30;
        }
        y -= 14.4;
    }
    return {"table_of_numbers",
            "Table of one-digit cells, each placed on its own two ems apart: one space between "
            "cells",
            make_pdf_from_contents({content + "ET"}),
            {"1 2 3 4 5 6 7 8 9 0 1 2 3\n9 8 7 6 5 4 3 2 1 0 9 8 7"}};
}

ExtractionCase words_placed_separately() {
    // Each word has its own text matrix; the gap is Helvetica's space width, but no space
    // glyph is drawn.
    const double size = 12;
    const double gap = 0.278 * size;
    const std::string content =
        "BT /F1 12 Tf\n" +
        words_placed({"Each", "word", "placed", "on", "its", "own"}, size, 72, 700, gap) +
        words_placed({"with", "no", "space", "characters"}, size, 72, 700 - 1.2 * size, gap) + "ET";
    return {"words_placed_separately",
            "Every word positioned on its own, a space's width apart, no space glyphs",
            make_pdf_from_contents({content}),
            {"Each word placed on its own\nwith no space characters"}};
}

ExtractionCase glyphs_placed_one_by_one() {
    // Every glyph moved to with its own Td by exactly its advance; words a quarter em apart.
    const double size = 11;
    std::string content = "BT /F1 11 Tf 72 700 Td\n";
    double previous_advance = 0;
    const std::string text = "Glyphs drawn one by one";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            previous_advance += 0.25 * size;
            continue;
        }
        if (i > 0)
            content += num(previous_advance) + " 0 Td ";
        content += literal(text.substr(i, 1)) + " Tj\n";
        previous_advance = helvetica_advance(text.substr(i, 1), size);
    }
    content += "ET";
    return {"glyphs_placed_one_by_one",
            "Each glyph positioned by its own Td, words a quarter em apart, no space glyphs",
            make_pdf_from_contents({content}),
            {text}};
}

// ---------------------------------------------------------------------------------------
// Hyphen at a line end

ExtractionCase hyphenated_line_end() {
    const std::vector<std::string> lines = {
        "Long words may be broken at the end of a line, like exam-",
        "ple here, and the hyphen stays where it was printed; a well-",
        "known compound keeps its hyphen too.",
    };
    return {"hyphenated_line_end",
            "Lines ending in a hyphen: the hyphen stays and the lines stay separate",
            make_pdf_from_contents({lines_at(11, 72, 700, lines)}),
            {join(lines)}};
}

// ---------------------------------------------------------------------------------------
// Justified lines

ExtractionCase justified_wide_gaps() {
    // A paragraph justified to a 300 pt measure at 11 pt. Lines 1-3 stretch their space
    // glyphs with Tw (line 3 has few words, so its gaps are several ems wide); line 4 places
    // its words one by one, no space glyphs; the last line is set flush left.
    const double size = 11;
    const double measure = 300;
    const std::vector<std::string> stretched = {
        "Justified text widens the gaps between",
        "its words so that every line fills the",
        "whole measure, even a short",
    };
    std::string content = "BT /F1 11 Tf\n";
    double y = 700;
    for (const std::string& line : stretched) {
        const double natural = helvetica_advance(line, size);
        require(natural <= measure, "justified line wider than the measure");
        double spaces = 0;
        for (const char c : line)
            spaces += c == ' ' ? 1 : 0;
        content += num((measure - natural) / spaces) + " Tw 1 0 0 1 72 " + num(y) + " Tm " +
                   literal(line) + " Tj\n";
        y -= 1.2 * size;
    }
    content += "0 Tw\n";
    const std::vector<std::string> words = {"line",  "like", "this", "or",   "one",
                                            "drawn", "word", "by",   "word;"};
    const double natural = words_width(words, size);
    require(natural <= measure, "justified line wider than the measure");
    content += words_placed(words, size, 72, y,
                            (measure - natural) / static_cast<double>(words.size() - 1));
    y -= 1.2 * size;
    content += "1 0 0 1 72 " + num(y) + " Tm (the last line is not stretched.) Tj\nET";
    return {"justified_wide_gaps",
            "Justified paragraph: gaps widened by Tw or by placing words, up to several ems; "
            "one space each",
            make_pdf_from_contents({content}),
            {"Justified text widens the gaps between\nits words so that every line fills the\n"
             "whole measure, even a short\nline like this or one drawn word by word;\n"
             "the last line is not stretched."}};
}

ExtractionCase justified_compounds_in_pieces() {
    // Lines justified as pdfmake justifies them: each word placed on its own with its space
    // after it, a compound's parts as words of their own, the first ending in its hyphen
    // with no space; every gap is widened by the same extra. A compound stays whole; a
    // hyphen before a word space ("pre- and post-war") keeps it.
    const double size = 10;
    struct Piece {
        std::string text;
        bool spaced;  // drawn with a space after it
    };
    const std::vector<std::vector<Piece>> lines = {
        {{"A", true}, {"second-", false}, {"hand", true}, {"boat", true}, {"came", true},
         {"in", true}, {"on", true}, {"the", true}, {"tide.", false}},
        {{"Its", true}, {"pre-", true}, {"and", true}, {"post-", false}, {"war", true},
         {"crews", true}, {"were", true}, {"far-", false}, {"reaching.", false}},
    };
    const std::vector<double> extras = {2.5, 6.0};
    std::string content = "BT /F1 10 Tf\n";
    std::vector<std::string> expected;
    double y = 700;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        double x = 72;
        std::string text;
        for (const Piece& piece : lines[l]) {
            const std::string drawn = piece.text + (piece.spaced ? " " : "");
            content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + literal(drawn) + " Tj\n";
            x += helvetica_advance(drawn, size) + extras[l];
            text += drawn;
        }
        expected.push_back(text);
        y -= 12;
    }
    return {"justified_compounds_in_pieces",
            "Justified lines whose compounds are set as two words, the gap after the hyphen "
            "widened as the word spaces are: compounds stay whole (rule: spacing)",
            make_pdf_from_contents({content + "ET"}),
            {join(expected)}};
}

// ---------------------------------------------------------------------------------------
// Glyphs placed one by one: leader dots and letter-spaced words

ExtractionCase contents_with_dot_leaders() {
    // A table of contents as LaTeX sets it: no space glyphs, leader dots on a grid half an
    // em apart up to a page number set flush right. Short titles make the dots most of
    // the line's gaps; the long one brings them close to its end.
    const double size = 11;
    const double pitch = helvetica_advance(".", size) + 0.5 * size;
    const double right = 520;
    struct Entry {
        std::vector<std::string> words;
        std::string page;
        bool leaders;
    };
    const std::vector<Entry> entries = {
        {{"1", "The", "Harbour"}, "1", false},
        {{"1.1", "Early", "Days"}, "1", true},
        {{"1.2", "A", "Long", "Winter"}, "2", true},
        {{"1.3", "Old", "Mill", "Road", "Near", "the", "Ferry", "Crossing", "at", "Dawn"},
         "3",
         true},
        {{"2", "The", "Town"}, "4", false},
        {{"2.1", "New", "Ways"}, "4", true},
    };
    std::string content = "BT /F1 14 Tf 1 0 0 1 72 720 Tm (Contents) Tj /F1 11 Tf\n";
    std::vector<std::string> expected = {"Contents"};
    double y = 696;
    for (const Entry& entry : entries) {
        content += words_placed(entry.words, size, 72, y, 0.278 * size);
        const double title_end = 72 + words_width(entry.words, size) +
                                 0.278 * size * static_cast<double>(entry.words.size() - 1);
        std::string line = join_words(entry.words);
        if (entry.leaders) {
            std::string dots;
            // Dots on a grid from the left margin, beginning a pitch after the title.
            for (double x = 72 + pitch * std::ceil((title_end + pitch - 72) / pitch);
                 x + pitch < right - 10; x += pitch) {
                content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm (.) Tj\n";
                dots += " .";
            }
            line += dots;
        }
        content += "1 0 0 1 " + num(right - helvetica_advance(entry.page, size)) + " " + num(y) +
                   " Tm " + literal(entry.page) + " Tj\n";
        expected.push_back(line + " " + entry.page);
        y -= 14;
    }
    return {"contents_with_dot_leaders",
            "Table of contents without space glyphs, leader dots half an em apart: titles "
            "keep their word spaces",
            make_pdf_from_contents({content + "ET"}),
            {join(expected)}};
}

ExtractionCase letter_spaced_phrase() {
    // Two words letter-spaced by a tenth of an em inside ordinary text, as microtype's
    // \textls sets them: no space glyphs, one letter gap a little wider (a kern), the
    // word gaps widened by the spacing too.
    const std::string content =
        "BT /F1 11 Tf 72 700 Td\n"
        "[(Plain) -278 (words) -278 (and) -378 (b) -130 (e) -100 (i) -100 (n) -100 (g) -378 "
        "(l) -100 (a) -100 (b) -100 (o) -130 (r) -100 (a) -100 (t) -100 (o) -100 (r) -100 (y) "
        "-378 (more) -278 (text.)] TJ\n"
        "ET";
    return {"letter_spaced_phrase",
            "Letter-spaced words inside an ordinary line, no space glyphs: they stay words",
            make_pdf_from_contents({content}),
            {"Plain words and being laboratory more text."}};
}

// ---------------------------------------------------------------------------------------
// Spaces drawn inside and at the ends of lines

ExtractionCase spaces_and_line_feeds() {
    // Space glyphs drawn inside, before and after the words are kept as drawn.
    const std::vector<std::string> lines = {"Two  spaces inside", "  Two leading spaces",
                                            "Trailing space ", "Last line"};
    return {"spaces_and_line_feeds",
            "Lines joined by line feeds, none after the last; drawn spaces inside and at line "
            "ends kept",
            make_pdf_from_contents(
                {lines_at(12, 72, 700, lines), lines_at(12, 72, 700, {"Second page"})}),
            {join(lines), "Second page"}};
}

// ---------------------------------------------------------------------------------------
// Spacing made by the text state: character and word spacing, wide letter-spacing

namespace {

// `text` letter-spaced in one TJ, every glyph but the last followed by the offset that
// moves the pen on by `spacing` points at `size`, as LibreOffice draws character spacing.
std::string tracked_tj(std::string_view text, double size, double spacing) {
    std::string out = "[";
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += literal(text.substr(i, 1));
        if (i + 1 < text.size())
            out.append(" ").append(num(-1000 * spacing / size)).append(" ");
    }
    return out + "] TJ";
}

}  // namespace

ExtractionCase letter_spaced_heading_by_offsets() {
    // Headings spaced out by 6 pt, as LibreOffice draws them: one TJ with space glyphs and
    // the spacing as an offset after every glyph; in small caps each run of capitals and of
    // small capitals (the lower case drawn as capitals at 80 %) is a text object of its own,
    // the spacing after each glyph.
    const double spacing = 6;
    std::string content = "BT /F1 14 Tf 1 0 0 1 72 700 Tm " +
                          tracked_tj("The Lighthouse Keeper", 14, spacing) + " ET\n";
    const std::vector<std::pair<std::string, double>> runs = {
        {"T", 12},          {"HE", 9.6}, {" ", 9.6}, {"L", 12},
        {"IGHTHOUSE", 9.6}, {" ", 9.6},  {"K", 12},  {"EEPER", 9.6}};
    double x = 72;
    for (const auto& [run, size] : runs) {
        content += "BT /F1 " + num(size) + " Tf 1 0 0 1 " + num(x) + " 676 Tm " +
                   tracked_tj(run, size, spacing) + " ET\n";
        x += helvetica_advance(run, size) + spacing * static_cast<double>(run.size());
    }
    content += "BT /F1 11 Tf 1 0 0 1 72 652 Tm (Ordinary text follows the heading.) Tj ET";
    return {"letter_spaced_heading_by_offsets",
            "Headings spaced out by 6 pt with TJ offsets and space glyphs, one in small caps "
            "of two sizes: their letters stay words",
            make_pdf_from_contents({content}),
            {"The Lighthouse Keeper\nTHE LIGHTHOUSE KEEPER\nOrdinary text follows the heading."}};
}

ExtractionCase letter_spaced_heading_without_spaces() {
    // Headings letter-spaced by 0.4 and 0.5 em as pdfTeX draws microtype's \textls: no space
    // glyphs, each letter gap an offset (a kern narrows a few), each word gap the letter
    // gap and an interword space together.
    const std::string content =
        "BT /F1 14 Tf 1 0 0 1 72 700 Tm\n"
        "[(T) -400 (h) -400 (e) -733 (L) -400 (i) -400 (g) -400 (h) -400 (t) -400 (h) -400 (o) "
        "-400 (u) -400 (s) -400 (e) -733 (K) -350 (e) -400 (e) -400 (p) -400 (e) -400 (r)] TJ\n"
        "/F1 12 Tf 1 0 0 1 72 676 Tm\n"
        "[(T) -500 (H) -500 (E) -833 (L) -500 (I) -500 (G) -500 (H) -500 (T) -500 (H) -500 (O) "
        "-500 (U) -500 (S) -500 (E) -833 (K) -500 (E) -500 (E) -500 (P) -500 (E) -500 (R)] TJ\n"
        "/F1 11 Tf 1 0 0 1 72 652 Tm (Ordinary text follows the heading.) Tj ET";
    return {"letter_spaced_heading_without_spaces",
            "Headings letter-spaced by 0.4 and 0.5 em with no space glyphs, word gaps a space "
            "wider: their letters stay words",
            make_pdf_from_contents({content}),
            {"The Lighthouse Keeper\nTHE LIGHTHOUSE KEEPER\nOrdinary text follows the heading."}};
}

ExtractionCase letter_spaced_words_as_cairo_draws_them() {
    // Headings spaced out as Inkscape exports them through cairo: one TJ, the letter gaps and
    // word gaps its offsets, no space glyphs. A single word spaced by a third of an em; a
    // section number set tight, then its title spaced by a quarter of an em after a gap of
    // a space's width.
    const std::string content =
        "BT /F1 24 Tf 1 0 0 1 72 700 Tm\n"
        "[(P) -333 (R) -333 (O) -333 (G) -333 (R) -333 (A) -333 (M) -333 (M) -333 (E)] TJ\n"
        "/F1 18 Tf 1 0 0 1 72 660 Tm\n"
        "[(1.3) -318 (T) -220 (i) -250 (t) -250 (l) -250 (e) -818 (o) -250 (f) -818 (t) -250 "
        "(h) -250 (e) -818 (s) -250 (e) -250 (c) -250 (t) -250 (i) -250 (o) -250 (n)] TJ\n"
        "/F1 11 Tf 1 0 0 1 72 630 Tm (Ordinary text follows the headings.) Tj ET";
    return {"letter_spaced_words_as_cairo_draws_them",
            "A word spaced out by 0.33 em, and a title spaced by 0.25 em after a tight section "
            "number, no space glyphs: words whole, the number apart (rule: spacing)",
            make_pdf_from_contents({content}),
            {"PROGRAMME\n1.3 Title of the section\nOrdinary text follows the headings."}};
}

namespace {

// One justified line as Ghostscript writes PostScript's: no space characters; each word
// gap is character spacing (Tc) on the pair of letters around it, and every string is
// placed by Td from the start of the one before.
std::string line_gapped_by_character_spacing(const std::vector<std::string>& words, double size,
                                             double gap) {
    std::vector<std::pair<std::string, double>> strings;  // text, character spacing
    std::string plain = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        require(!plain.empty(), "a one-letter word inside a line gapped by Tc");
        strings.emplace_back(plain.substr(0, plain.size() - 1), 0);
        strings.emplace_back(std::string(1, plain.back()) + words[i].front(), gap);
        plain = words[i].substr(1);
    }
    strings.emplace_back(plain, 0);
    std::string out;
    double step = 0;  // from the start of the last string to the start of this one
    for (const auto& [text, spacing] : strings) {
        if (text.empty())
            continue;
        out += num(spacing) + " Tc " + num(step) + " 0 Td " + literal(text) + " Tj\n";
        step = helvetica_advance(text, size) +
               (spacing > 0 ? spacing : 0) * static_cast<double>(text.size() - 1);
    }
    return out;
}

}  // namespace

ExtractionCase word_gaps_by_character_spacing() {
    // A paragraph justified as groff's PostScript comes out of Ghostscript: the gaps of
    // each line are character spacing on the letter before them, a quarter em and more.
    const std::vector<std::vector<std::string>> lines = {
        {"The", "keeper", "climbed", "the", "twelve", "steps"},
        {"of", "the", "grey", "granite", "tower", "at", "dusk,"},
        {"a", "patient", "man", "of", "forty", "winters."},
    };
    const double gaps[] = {2.75, 3.4, 4.1};
    std::string content = "BT /F1 11 Tf 1 0 0 1 72 700 Tm\n";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            content += "0 Tc 1 0 0 1 72 " + num(700 - 13.2 * static_cast<double>(i)) + " Tm\n";
        content += line_gapped_by_character_spacing(lines[i], 11, gaps[i]);
        expected.push_back(join_words(lines[i]));
    }
    return {"word_gaps_by_character_spacing",
            "Justified lines whose word gaps are character spacing (Tc) on the letter before "
            "each gap, no space glyphs: one space each",
            make_pdf_from_contents({content + "ET"}),
            {join(expected)}};
}

ExtractionCase space_cancelled_by_word_spacing() {
    // A space glyph whose whole width negative word spacing (Tw) takes back covers no gap,
    // so no word breaks there; spaces only narrowed by it still part words.
    const double space = helvetica_advance(" ", 10);
    const std::string content = "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Keep ) Tj " + num(-space) +
                                " Tw (ev erything) Tj 0 Tw ( in its place.) Tj\n"
                                "1 0 0 1 72 688 Tm " +
                                num(-0.4 * space) +
                                " Tw (Narrowed spaces still part the words.) Tj ET";
    return {"space_cancelled_by_word_spacing",
            "A space glyph whose width Tw cancels joins its word; spaces only narrowed stay",
            make_pdf_from_contents({content}),
            {"Keep everything in its place.\nNarrowed spaces still part the words."}};
}

}  // namespace quillmere::testing::extraction
