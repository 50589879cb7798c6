// The text extraction cases: each a small PDF written here and its exact expected text.
#include "support/extraction_fixtures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"

namespace quillmere::testing {
namespace {

using pdf::add_cid_font;
using pdf::cid_string;
using pdf::CidGlyph;
using pdf::CodeText;
using pdf::Document;
using pdf::font_resources;
using pdf::glyph_for;
using pdf::glyph_with_code;
using pdf::hex2;
using pdf::hex4;
using pdf::helvetica;
using pdf::helvetica_advance;
using pdf::helvetica_width;
using pdf::literal;
using pdf::num;
using pdf::ref;
using pdf::stream;
using pdf::to_unicode_cmap;

// ---------------------------------------------------------------------------------------
// Drawing

// Draws glyphs right to left as RTL text is laid out: the first glyph in logical order at
// the right end, each following one placed to the left of the one before. A code of 0
// draws nothing and leaves a gap of `gap` points instead of a space glyph.
std::string draw_right_to_left(const std::vector<CidGlyph>& glyphs,
                               const std::vector<unsigned>& codes, double size, double right,
                               double y, double gap = 0) {
    std::string out;
    double x = right;
    for (const unsigned code : codes) {
        if (code == 0) {
            x -= gap;
            continue;
        }
        x -= glyph_with_code(glyphs, code).width * size / 1000.0;
        out += "1 0 0 1 " + num(x) + " " + num(y) + " Tm <" + hex4(code) + "> Tj\n";
    }
    return out;
}

// Lines of Helvetica (/F1) drawn top down from (x, y) with 1.2 × size leading.
std::string lines_at(double size, double x, double y, const std::vector<std::string>& lines) {
    std::string out =
        "BT /F1 " + num(size) + " Tf " + num(1.2 * size) + " TL " + num(x) + " " + num(y) + " Td\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : "T* ") + literal(lines[i]) + " Tj\n";
    return out + "ET\n";
}

// Words of one line each placed on its own at absolute positions, `gap` points apart, with
// no space characters; inside a BT block with the font already set.
std::string words_placed(const std::vector<std::string>& words, double size, double x, double y,
                         double gap) {
    std::string out;
    for (const std::string& word : words) {
        out += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + literal(word) + " Tj\n";
        x += helvetica_advance(word, size) + gap;
    }
    return out;
}

double words_width(const std::vector<std::string>& words, double size) {
    double width = 0;
    for (const std::string& word : words)
        width += helvetica_advance(word, size);
    return width;
}

std::string join_words(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

void require(bool condition, const char* what) {
    if (!condition)
        throw std::logic_error(what);
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : "\n") + lines[i];
    return out;
}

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
// Characters

ExtractionCase winansi_characters() {
    // WinAnsi bytes above 0x7F: accented letters, dashes, curly quotes, Euro and pound.
    const std::vector<std::string> lines = {
        "Caf\xE9 cr\xE8me \x96 na\xEFve fa\xE7"
        "ade",
        "\x93Gr\xFC\xDF"
        "e\x94 cost \x80"
        "12 \x97 or \xA3"
        "10",
    };
    return {"winansi_characters",
            "Helvetica with WinAnsiEncoding: accents, en and em dash, curly quotes, Euro, pound",
            make_pdf_from_contents({lines_at(12, 72, 700, lines)}),
            {"Caf\u00E9 cr\u00E8me \u2013 na\u00EFve fa\u00E7ade\n"
             "\u201CGr\u00FC\u00DFe\u201D cost \u20AC12 \u2014 or \u00A310"}};
}

ExtractionCase glyph_names_without_tounicode() {
    // A simple font without ToUnicode whose /Differences put /alpha /beta /summation
    // /minus at codes 1-4; everything else is WinAnsi. The names alone say what the
    // glyphs are.
    Document pdf;
    std::string widths;
    const int symbol_widths[4] = {631, 549, 713, 549};  // alpha, beta, summation, minus
    for (unsigned code = 1; code <= 126; ++code) {
        widths += std::to_string(code <= 4    ? symbol_widths[code - 1]
                                 : code >= 32 ? helvetica_width(static_cast<unsigned char>(code))
                                              : 0) +
                  (code % 16 == 0 ? "\n" : " ");
    }
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /SansMath /Flags 32 /FontBBox [-166 -225 1000 931]"
        " /ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >>");
    const int font = pdf.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /SansMath /FirstChar 1 /LastChar 126"
        " /Widths [" +
        widths + "] /FontDescriptor " + ref(descriptor) +
        " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding"
        " /Differences [1 /alpha /beta /summation /minus] >> >>");
    // Draws: "∑ (α − β) = 0" and "α = 2β".
    pdf.add_page(font_resources({font}), "BT /F1 12 Tf 72 700 Td\n" + literal("\3 (\1 \4 \2) = 0") +
                                         " Tj\n0 -14.4 Td " + literal("\1 = 2\2") + " Tj\nET");
    return {"glyph_names_without_tounicode",
            "Simple font, no ToUnicode, /Differences names alpha, beta, summation, minus",
            pdf.pdf(),
            {"\u2211 (\u03B1 \u2212 \u03B2) = 0\n\u03B1 = 2\u03B2"}};
}

ExtractionCase cid_font_tounicode() {
    // Greek through a Type0 font with Identity-H: the codes are glyph indexes numbered as a
    // subsetting generator would (in order of first use), so only ToUnicode gives meaning.
    const std::vector<CidGlyph> greek = {
        {3, U"\u039A", 667},  {4, U"\u03B1", 578},  {5, U"\u03BB", 500},  {6, U"\u03B7", 556},
        {7, U"\u03BC", 578},  {8, U"\u03AD", 468},  {9, U"\u03C1", 570},  {10, U" ", 278},
        {11, U"\u03BA", 500}, {12, U"\u03CC", 556}, {13, U"\u03C3", 590}, {14, U"\u03B5", 468},
        {15, U"\u03AE", 556},
    };
    Document pdf;
    const int font = add_cid_font(pdf, "GreekSans", greek);
    // Draws "Καλημέρα κόσμε" and, a line down, "καλή μέρα".
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 72 700 Td\n" +
                 cid_string(greek,
                            U"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
                            U"\u03BA\u03CC\u03C3\u03BC\u03B5") +
                 " Tj\n0 -14.4 Td " +
                 cid_string(greek, U"\u03BA\u03B1\u03BB\u03AE \u03BC\u03AD\u03C1\u03B1") +
                 " Tj\nET");
    return {"cid_font_tounicode",
            "Greek in a Type0 Identity-H font (CIDFontType2, /W widths), codes mapped by "
            "ToUnicode",
            pdf.pdf(),
            {"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5\n"
             "\u03BA\u03B1\u03BB\u03AE \u03BC\u03AD\u03C1\u03B1"}};
}

// A composite font that the PDF does not embed, as PDFs of Japanese, Chinese and Korean
// text often leave their fonts: the reader's own encoding data (the character maps and CID
// tables of poppler-data) is all that gives its codes meaning.
int add_cjk_font_not_embedded(Document& pdf, const std::string& base_font,
                              const std::string& encoding, const std::string& ordering,
                              int supplement) {
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /" + base_font +
                                   " /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0"
                                   " /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
    const int descendant = pdf.add(
        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + base_font +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering + ") /Supplement " +
        std::to_string(supplement) + " >> /FontDescriptor " + ref(descriptor) + " /DW 1000 >>");
    return pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + base_font + " /Encoding /" +
                   encoding + " /DescendantFonts [" + ref(descendant) + "] >>");
}

ExtractionCase cjk_font_not_embedded_shift_jis() {
    // "日本語テスト" in Shift-JIS through the predefined character map 90ms-RKSJ-H.
    Document pdf;
    const int font = add_cjk_font_not_embedded(pdf, "Ryumin-Light", "90ms-RKSJ-H", "Japan1", 2);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 72 700 Td <93FA967B8CEA836583588367> Tj ET");
    return {"cjk_font_not_embedded_shift_jis",
            "Japanese in a Type0 font not embedded, Shift-JIS codes through the predefined "
            "CMap 90ms-RKSJ-H",
            pdf.pdf(),
            {"\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8"}};
}

ExtractionCase cjk_font_not_embedded_ucs2() {
    // "我们都是黑体字" in UCS-2 through the predefined character map UniGB-UCS2-H.
    Document pdf;
    const int font = add_cjk_font_not_embedded(pdf, "STSong-Light", "UniGB-UCS2-H", "GB1", 4);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 72 700 Td <62114EEC90FD662F9ED14F535B57> Tj ET");
    return {"cjk_font_not_embedded_ucs2",
            "Chinese in a Type0 font not embedded, UCS-2 codes through the predefined CMap "
            "UniGB-UCS2-H",
            pdf.pdf(),
            {"\u6211\u4EEC\u90FD\u662F\u9ED1\u4F53\u5B57"}};
}

ExtractionCase cjk_font_not_embedded_identity() {
    // "日本語" as Adobe-Japan1 CIDs (3284, 3722, 1952) through Identity-H, with no ToUnicode:
    // only the collection's own table maps them.
    Document pdf;
    const int font = add_cjk_font_not_embedded(pdf, "HeiseiMin-W3", "Identity-H", "Japan1", 6);
    pdf.add_page(font_resources({font}), "BT /F1 12 Tf 72 700 Td <0CD40E8A07A0> Tj ET");
    return {"cjk_font_not_embedded_identity",
            "Japanese in a Type0 font not embedded, Adobe-Japan1 CIDs through Identity-H with "
            "no ToUnicode",
            pdf.pdf(),
            {"\u65E5\u672C\u8A9E"}};
}

ExtractionCase space_glyph_mapped_to_a_tab() {
    // A subset font whose character map gives its space glyph (code 2) a tab, as
    // wkhtmltopdf's does: the space stands between the words all the same.
    const std::vector<CidGlyph> glyphs = {
        {1, U"T", 611}, {2, U"\t", 278}, {3, U"h", 556}, {4, U"e", 556}, {5, U"H", 722},
        {6, U"a", 556}, {7, U"r", 333}, {8, U"b", 556}, {9, U"o", 556}, {10, U"u", 556},
        {11, U"t", 278}, {12, U"K", 667}, {13, U"s", 500}, {14, U"l", 222}, {15, U"B", 667},
        {16, U"y", 500},
    };
    Document pdf;
    const int font = add_cid_font(pdf, "QtWebKitSans", glyphs);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 72 700 Td " + cid_string(glyphs, U"The\tHarbour\tat\tKestrel\tBay") +
                 " Tj ET");
    return {"space_glyph_mapped_to_a_tab",
            "A font's space glyph mapped to a tab by its ToUnicode, as wkhtmltopdf writes it: "
            "read as a space",
            pdf.pdf(),
            {"The Harbour at Kestrel Bay"}};
}

ExtractionCase type3_font() {
    // A monospaced Type 3 font whose glyphs are filled boxes (a blank for the space). Codes
    // run 1, 2, 3 ... in order of first use; /Differences names the glyphs.
    Document pdf;
    const int box = pdf.add(stream("600 0 60 0 540 700 d1\n60 0 480 700 re f"));
    const int blank = pdf.add(stream("600 0 d0"));
    const std::vector<std::string> names = {"T", "y", "p", "e", "space", "three",
                                            "f", "o", "n", "t", "x"};
    std::string procs;
    std::string differences = "1";
    std::string widths;
    for (const std::string& name : names) {
        procs += "/" + name + " " + ref(name == "space" ? blank : box) + " ";
        differences += " /" + name;
        widths += "600 ";
    }
    const int font = pdf.add(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700]"
        " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << " +
        procs + ">> /Encoding << /Type /Encoding /Differences [" + differences +
        "] >> /FirstChar 1 /LastChar " + std::to_string(names.size()) + " /Widths [" + widths +
        "] /Resources << >> >>");
    // Draws "Type 3 font" and "text".
    pdf.add_page(font_resources({font}), "BT /F1 12 Tf 72 700 Td " +
                                         literal("\1\2\3\4\5\6\5\7\10\11\12") + " Tj 0 -14.4 Td " +
                                         literal("\12\4\13\12") + " Tj ET");
    return {"type3_font",
            "Type 3 font drawing boxes, codes 1..11 named by /Differences (T, y, p, e, space, "
            "three, ...)",
            pdf.pdf(),
            {"Type 3 font\ntext"}};
}

ExtractionCase type3_bitmap_font() {
    // A Type 3 font in the manner of bitmap fonts from TeX: glyph space in pixels (100 to
    // the em, y down), a font size of 0.12 to make the em 12 pt, and each letter placed on
    // its own with a tenth of a point of rounding slack, words 4 pt apart.
    Document pdf;
    const int box = pdf.add(stream("50 0 5 -70 45 0 d1\n5 -70 40 70 re f"));
    const std::string letters = "Bitmapfontsecondline";
    std::string procs;
    std::string differences = "1";
    std::string widths;
    std::vector<CodeText> letter_codes;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        letter_codes.push_back(
            {static_cast<unsigned>(i + 1), std::u32string(1, char32_t(letters[i]))});
        procs += "/g" + std::to_string(i) + " " + ref(box) + " ";
        differences += " /g" + std::to_string(i);
        widths += "50 ";
    }
    const int font = pdf.add(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 -80 50 20]"
        " /FontMatrix [1 0 0 -1 0 0] /CharProcs << " +
        procs + ">> /Encoding << /Type /Encoding /Differences [" + differences +
        "] >> /FirstChar 1 /LastChar " + std::to_string(letters.size()) + " /Widths [" + widths +
        "] /ToUnicode " + ref(pdf.add(stream(to_unicode_cmap(1, letter_codes)))) +
        " /Resources << >> >>");
    std::string content = "BT /F1 0.12 Tf\n";
    const std::vector<std::pair<std::string, double>> lines = {{"Bitmap font", 700},
                                                               {"second line", 685.6}};
    for (const auto& [line, y] : lines) {
        double x = 72;
        for (const char c : line) {
            if (c == ' ') {
                x += 4;
                continue;
            }
            const auto code = static_cast<unsigned>(letters.find(c) + 1);
            content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm <" + hex2(code) + "> Tj\n";
            x += 6 + 0.1;
        }
    }
    pdf.add_page(font_resources({font}), content + "ET");
    return {"type3_bitmap_font",
            "Type 3 font in pixel units with a 0.12 font size (as TeX bitmap fonts): letters "
            "placed one by one with rounding slack stay together",
            pdf.pdf(),
            {"Bitmap font\nsecond line"}};
}

ExtractionCase form_xobject_text() {
    // The middle line lives in a form XObject with its own resources, placed by a cm.
    Document pdf;
    const int font = pdf.add(helvetica);
    const int form = pdf.add(stream(
        "BT /F1 11 Tf 0 10 Td (Text inside a form XObject) Tj ET",
        "/Type /XObject /Subtype /Form /BBox [0 0 400 40] /Resources " + font_resources({font})));
    pdf.add_page(font_resources({font}, "/XObject << /Fm1 " + ref(form) + " >> "),
             lines_at(11, 72, 700, {"Page text above the form"}) +
                 "q 1 0 0 1 72 676.8 cm /Fm1 Do Q\n" +
                 lines_at(11, 72, 673.6, {"Page text below the form"}));
    return {"form_xobject_text",
            "A line drawn inside a form XObject between two page lines",
            pdf.pdf(),
            {"Page text above the form\nText inside a form XObject\nPage text below the form"}};
}

ExtractionCase invisible_text_layer() {
    // A scanned page: an image covering the text area, and over it the recognised words in
    // rendering mode 3 (invisible), each placed at its word box with horizontal scaling.
    Document pdf;
    const int font = pdf.add(helvetica);
    const int image =
        pdf.add(stream("\xF0\xE0\xE0\xF0",
                       "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8"));
    const double size = 12;
    const double scale = 0.94;  // Tz 94
    std::string content = "q 468 0 0 60 72 660 cm /Im1 Do Q\nBT 3 Tr /F1 12 Tf 94 Tz\n";
    const std::vector<std::vector<std::string>> lines = {{"Invoice", "number", "4711"},
                                                         {"Total", "due:", "250.00", "EUR"}};
    double y = 700;
    for (const auto& words : lines) {
        double x = 74;
        for (const std::string& word : words) {
            content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + literal(word) + " Tj\n";
            x += helvetica_advance(word, size) * scale + 3.5;
        }
        y -= 1.2 * size;
    }
    content += "ET";
    pdf.add_page(font_resources({font}, "/XObject << /Im1 " + ref(image) + " >> "), content);
    return {"invisible_text_layer",
            "Scanned-page text layer: words in rendering mode 3 over an image, one Tm per word",
            pdf.pdf(),
            {"Invoice number 4711\nTotal due: 250.00 EUR"}};
}

// ---------------------------------------------------------------------------------------
// Ligatures

ExtractionCase ligature_fi() {
    // A TrueType font (not embedded) with WinAnsi codes plus ligature glyphs at codes 28 (fi)
    // and 29 (ffi); its ToUnicode maps those codes to two and three letters.
    Document pdf;
    std::string widths;
    for (unsigned code = 28; code <= 126; ++code) {
        const int width = code == 28   ? 500
                          : code == 29 ? 778
                          : code < 32  ? 0
                                       : helvetica_width(static_cast<unsigned char>(code));
        widths += std::to_string(width) + (code % 16 == 15 ? "\n" : " ");
    }
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /SansLigatures /Flags 32"
        " /FontBBox [-166 -225 1000 931] /ItalicAngle 0 /Ascent 718 /Descent -207"
        " /CapHeight 718 /StemV 88 >>");
    const int to_unicode =
        pdf.add(stream(to_unicode_cmap(1, {{28, U"fi"}, {29, U"ffi"}}, {{32, 126, U' '}})));
    const int font = pdf.add(
        "<< /Type /Font /Subtype /TrueType /BaseFont /SansLigatures /FirstChar 28 /LastChar 126"
        " /Widths [" +
        widths + "] /FontDescriptor " + ref(descriptor) +
        " /Encoding /WinAnsiEncoding /ToUnicode " + ref(to_unicode) + " >>");
    // Draws "The ﬁrst oﬃce reﬁll" with one glyph for each ligature.
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 72 700 Td " + literal("The \34rst o\35ce re\34ll") + " Tj ET");
    return {"ligature_fi",
            "Ligature glyphs fi and ffi whose ToUnicode entries give several letters",
            pdf.pdf(),
            {"The first office refill"}};
}

// ---------------------------------------------------------------------------------------
// Right-to-left text

// A Hebrew font with a space and a few digits; codes are made-up glyph indexes.
const std::vector<CidGlyph>& hebrew_glyphs() {
    static const std::vector<CidGlyph> glyphs = {
        {20, U"\u05E9", 700}, {21, U"\u05DC", 520}, {22, U"\u05D5", 260}, {23, U"\u05DD", 620},
        {24, U" ", 278},      {25, U"\u05E2", 620}, {26, U"\u05EA", 660}, {27, U"\u05D3", 580},
        {28, U"\u05D4", 640}, {29, U"\u05E8", 560}, {30, U"\u05D1", 600}, {31, U"\u05E0", 480},
        {32, U"0", 556},      {33, U"2", 556},      {34, U"4", 556},      {35, U".", 278},
    };
    return glyphs;
}

std::vector<unsigned> hebrew_codes(std::u32string_view text) {
    std::vector<unsigned> out;
    for (const char32_t c : text)
        out.push_back(glyph_for(hebrew_glyphs(), c).code);
    return out;
}

ExtractionCase rtl_hebrew() {
    // Hebrew drawn glyph by glyph from the right margin leftwards, in logical order, the
    // space glyph included.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    // Line 1 "שלום עולם" (shalom olam), line 2 "תודה רבה" (toda raba).
    const std::u32string line1 = U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const std::u32string line2 = U"\u05EA\u05D5\u05D3\u05D4 \u05E8\u05D1\u05D4";
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf\n" + draw_right_to_left(hebrew, hebrew_codes(line1), 12, 540, 700) +
                 draw_right_to_left(hebrew, hebrew_codes(line2), 12, 540, 685.6) + "ET");
    return {"rtl_hebrew",
            "Hebrew drawn right to left glyph by glyph (Type0, ToUnicode): logical order, no "
            "direction marks",
            pdf.pdf(),
            {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n"
             "\u05EA\u05D5\u05D3\u05D4 \u05E8\u05D1\u05D4"}};
}

ExtractionCase rtl_hebrew_with_number() {
    // "בשנת 2024 בלבד" (only in 2024): the Hebrew runs drawn right to left glyph by glyph,
    // the number between them drawn left to right as a left-to-right run inside a
    // right-to-left line is.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    const double size = 12;
    const double y = 700;
    std::string content = "BT /F1 12 Tf\n";
    const std::vector<unsigned> first = hebrew_codes(U"\u05D1\u05E9\u05E0\u05EA ");
    content += draw_right_to_left(hebrew, first, size, 540, y);
    double x = 540;
    for (const unsigned code : first)
        x -= glyph_with_code(hebrew, code).width * size / 1000.0;
    const std::vector<unsigned> number = hebrew_codes(U"2024");
    double number_width = 0;
    for (const unsigned code : number)
        number_width += glyph_with_code(hebrew, code).width * size / 1000.0;
    double digit_x = x - number_width;
    for (const unsigned code : number) {
        content += "1 0 0 1 " + num(digit_x) + " " + num(y) + " Tm <" + hex4(code) + "> Tj\n";
        digit_x += glyph_with_code(hebrew, code).width * size / 1000.0;
    }
    content += draw_right_to_left(hebrew, hebrew_codes(U" \u05D1\u05DC\u05D1\u05D3"), size,
                                  x - number_width, y);
    pdf.add_page(font_resources({font}), content + "ET");
    return {"rtl_hebrew_with_number",
            "Hebrew line with a number inside, the number drawn left to right: logical order "
            "of the whole line",
            pdf.pdf(),
            {"\u05D1\u05E9\u05E0\u05EA 2024 \u05D1\u05DC\u05D1\u05D3"}};
}

ExtractionCase rtl_hebrew_visual_order() {
    // The same line as above written the way some word processors export it: one string
    // drawn left to right in the order the glyphs show on the page, Hebrew words reversed,
    // the number left to right.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    const std::u32string visual = U"\u05D3\u05D1\u05DC\u05D1 2024 \u05EA\u05E0\u05E9\u05D1";
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 1 0 0 1 72 700 Tm " + cid_string(hebrew, visual) + " Tj ET");
    return {"rtl_hebrew_visual_order",
            "Hebrew line with a number drawn left to right in display order: read from the "
            "right, the number kept",
            pdf.pdf(),
            {"\u05D1\u05E9\u05E0\u05EA 2024 \u05D1\u05DC\u05D1\u05D3"}};
}

ExtractionCase rtl_hebrew_in_latin_paragraph() {
    // A Hebrew sentence in a left-to-right document, as word processors export it: drawn
    // left to right in display order, its full stop at the right edge after the Hebrew.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    const std::u32string visual = U"\u05D3\u05D1\u05DC\u05D1 2024 \u05EA\u05E0\u05E9\u05D1.";
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf 1 0 0 1 72 700 Tm " + cid_string(hebrew, visual) + " Tj ET");
    return {"rtl_hebrew_in_latin_paragraph",
            "Hebrew sentence drawn in display order in a left-to-right paragraph, its full "
            "stop at the right edge: the stop ends the sentence",
            pdf.pdf(),
            {"\u05D1\u05E9\u05E0\u05EA 2024 \u05D1\u05DC\u05D1\u05D3."}};
}

ExtractionCase labels_beside_right_to_left_values() {
    // A drawing's rows, as Inkscape exports them: an English label at the left margin, then
    // its Hebrew value set flush right, far apart, one drawn right to left and one in the
    // order its glyphs show. The labels are shorter than the values.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    const int latin = pdf.add(helvetica);
    const std::u32string first = U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const std::u32string second = U"\u05EA\u05D5\u05D3\u05D4 \u05E8\u05D1\u05D4";
    double second_width = 0;
    for (const unsigned code : hebrew_codes(second))
        second_width += glyph_with_code(hebrew, code).width * 12 / 1000.0;
    std::u32string shown(second.rbegin(), second.rend());
    pdf.add_page(font_resources({font, latin}),
             "BT /F2 12 Tf 1 0 0 1 72 700 Tm (Which) Tj\n/F1 12 Tf\n" +
                 draw_right_to_left(hebrew, hebrew_codes(first), 12, 540, 700) +
                 "/F2 12 Tf 1 0 0 1 72 680 Tm (Up) Tj\n/F1 12 Tf 1 0 0 1 " +
                 num(540 - second_width) + " 680 Tm " + cid_string(hebrew, shown) + " Tj ET");
    return {"labels_beside_right_to_left_values",
            "Rows of an English label at the left and a Hebrew value far to its right, drawn "
            "label first: read label, then value (rule: drawn runs)",
            pdf.pdf(),
            {"Which \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n"
             "Up \u05EA\u05D5\u05D3\u05D4 \u05E8\u05D1\u05D4"}};
}

ExtractionCase actual_text_spans() {
    // Marked content with /ActualText gives the real text of what is drawn: CJK characters
    // drawn with a fallback glyph that maps to nothing useful, and a ligature glyph.
    const std::string content =
        "BT /F1 12 Tf 72 700 Td (Chinese: ) Tj\n"
        "/Span << /ActualText <FEFF4E2D6587> >> BDC (?\?) Tj EMC ET\n"
        "BT /F1 12 Tf 72 685.6 Td (Ligature in ) Tj\n"
        "/Span << /ActualText (fi) >> BDC (#) Tj EMC (ne print) Tj ET";
    return {"actual_text_spans",
            "Marked content with /ActualText (fallback glyphs for CJK, a ligature glyph): the "
            "actual text replaces the glyphs'",
            make_pdf_from_contents({content}),
            {"Chinese: \u4E2D\u6587\nLigature in fine print"}};
}

// The Arabic letter forms of the Arabic fixtures: each code is the presentation form's code
// point, used as the glyph index, and the character map gives the base letter.
std::vector<CidGlyph> arabic_letter_forms() {
    return {
        {0xFEE3, U"\u0645", 520},  // meem, initial
        {0xFEE2, U"\u0645", 560},  // meem, final
        {0xFEAE, U"\u0631", 380},  // reh, final
        {0xFEA3, U"\u062D", 560},  // hah, initial
        {0xFE91, U"\u0628", 300},  // beh, initial
        {0xFE92, U"\u0628", 270},  // beh, medial
        {0xFE8E, U"\u0627", 270},  // alef, final
        {0xFEDF, U"\u0644", 250},  // lam, initial
        {0xFECC, U"\u0639", 420},  // ain, medial
    };
}

// "مرحبا بالعالم" drawn right to left glyph by glyph in shaped forms (initial, medial and
// final), the word gap a gap and not a glyph; `glyphs` give what the character map says.
std::string arabic_words_pdf(const std::vector<CidGlyph>& glyphs) {
    // "مرحبا" (marhaban): meem-i reh-f hah-i beh-m alef-f; then "بالعالم" (bil-alam):
    // beh-i alef-f lam-i ain-m alef-f lam-i meem-f. 0 marks the word gap.
    const std::vector<unsigned> codes = {0xFEE3, 0xFEAE, 0xFEA3, 0xFE92, 0xFE8E, 0,     0xFE91,
                                         0xFE8E, 0xFEDF, 0xFECC, 0xFE8E, 0xFEDF, 0xFEE2};
    Document pdf;
    const int font = add_cid_font(pdf, "ArabicSans", glyphs);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf\n" + draw_right_to_left(glyphs, codes, 12, 540, 700, 3.3) + "ET");
    return pdf.pdf();
}

ExtractionCase rtl_arabic() {
    // ToUnicode gives the base letters.
    return {"rtl_arabic",
            "Arabic presentation-form glyphs drawn right to left, ToUnicode to base letters: "
            "logical order",
            arabic_words_pdf(arabic_letter_forms()),
            {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"}};
}

ExtractionCase rtl_arabic_presentation_forms() {
    // The character map gives the presentation forms themselves, as XeTeX writes it for
    // fonts such as DejaVu Sans: the letters they show come out.
    std::vector<CidGlyph> arabic = arabic_letter_forms();
    for (CidGlyph& glyph : arabic)
        glyph.text = std::u32string(1, static_cast<char32_t>(glyph.code));
    return {"rtl_arabic_presentation_forms",
            "Arabic presentation-form glyphs whose character map gives the forms: the base "
            "letters, in logical order",
            arabic_words_pdf(arabic),
            {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"}};
}

// A run of a line as cairo draws it: its codes in reading order, and which way the pen goes.
struct DrawnRunCodes {
    std::vector<unsigned> codes;
    bool right_to_left;
};

// Draws the runs one after the other from x leftwards as they show on the page, left to
// right, each in its own reading order: a right-to-left run from its right end leftwards.
std::string draw_runs_from_the_left(const std::vector<CidGlyph>& glyphs,
                                    const std::vector<DrawnRunCodes>& runs, double size, double x,
                                    double y) {
    std::string out;
    for (const DrawnRunCodes& run : runs) {
        double width = 0;
        for (const unsigned code : run.codes)
            width += glyph_with_code(glyphs, code).width * size / 1000.0;
        if (run.right_to_left) {
            out += draw_right_to_left(glyphs, run.codes, size, x + width, y);
        } else {
            double glyph_x = x;
            for (const unsigned code : run.codes) {
                out += "1 0 0 1 " + num(glyph_x) + " " + num(y) + " Tm <" + hex4(code) + "> Tj\n";
                glyph_x += glyph_with_code(glyphs, code).width * size / 1000.0;
            }
        }
        x += width;
    }
    return out;
}

ExtractionCase rtl_hebrew_runs_drawn_from_the_left() {
    // "שלום עולם. בשנת 2024." as cairo draws a right-to-left line split at digits and
    // punctuation: the runs from the left (the closing full stop, the number, then the
    // words), each in its own reading order.
    Document pdf;
    const auto& hebrew = hebrew_glyphs();
    const int font = add_cid_font(pdf, "HebrewSans", hebrew);
    const std::vector<DrawnRunCodes> runs = {
        {hebrew_codes(U"."), true},
        {hebrew_codes(U"2024"), false},
        {hebrew_codes(
             U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD. \u05D1\u05E9\u05E0\u05EA "),
         true},
    };
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf\n" + draw_runs_from_the_left(hebrew, runs, 12, 300, 700) + "ET");
    return {"rtl_hebrew_runs_drawn_from_the_left",
            "Hebrew line drawn as runs split at digits and punctuation, the runs from the left: "
            "read from the right, the number left to right",
            pdf.pdf(),
            {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD. \u05D1\u05E9\u05E0\u05EA "
             "2024."}};
}

ExtractionCase rtl_arabic_runs_drawn_from_the_left() {
    // "مرحبا 2024، بالعالم" as cairo draws it, the runs from the left: the comma and the
    // last word, the number, then the first word; no space glyph between the number and
    // the comma, which stand side by side.
    std::vector<CidGlyph> arabic = arabic_letter_forms();
    for (const char32_t digit : std::u32string_view(U"024"))
        arabic.push_back({static_cast<unsigned>(digit), std::u32string(1, digit), 556});
    arabic.push_back({0x060C, U"\u060C", 250});  // Arabic comma
    arabic.push_back({0x0020, U" ", 278});
    const std::vector<DrawnRunCodes> runs = {
        {{0x060C, 0x0020, 0xFE91, 0xFE8E, 0xFEDF, 0xFECC, 0xFE8E, 0xFEDF, 0xFEE2}, true},
        {{'2', '0', '2', '4'}, false},
        {{0xFEE3, 0xFEAE, 0xFEA3, 0xFE92, 0xFE8E, 0x0020}, true},
    };
    Document pdf;
    const int font = add_cid_font(pdf, "ArabicSans", arabic);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf\n" + draw_runs_from_the_left(arabic, runs, 12, 300, 700) + "ET");
    return {"rtl_arabic_runs_drawn_from_the_left",
            "Arabic line drawn as runs split at digits and punctuation, the runs from the left: "
            "read from the right, the comma after the number",
            pdf.pdf(),
            {"\u0645\u0631\u062D\u0628\u0627 2024\u060C "
             "\u0628\u0627\u0644\u0639\u0627\u0644\u0645"}};
}

// Draws the codes left to right in the order they show, the last in reading order first;
// a code of 0 leaves a gap of `gap` points.
std::string draw_in_display_order(const std::vector<CidGlyph>& glyphs,
                                  const std::vector<unsigned>& codes, double size, double x,
                                  double y, double gap) {
    std::string out;
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        if (*code == 0) {
            x += gap;
            continue;
        }
        out += "1 0 0 1 " + num(x) + " " + num(y) + " Tm <" + hex4(*code) + "> Tj\n";
        x += glyph_with_code(glyphs, *code).width * size / 1000.0;
    }
    return out;
}

ExtractionCase arabic_lam_alef_ligatures() {
    // "الأمر بلا" with each lam-alef ligature one glyph, as browsers and XeTeX write them:
    // the character map gives it lam and alef (with hamza above, or plain) in their order,
    // or the ligature's presentation form (U+FEF7, U+FEFC). Drawn three times: right to
    // left in reading order, left to right in the order the glyphs show, and so with the
    // presentation forms.
    std::vector<CidGlyph> arabic = arabic_letter_forms();
    arabic.push_back({0xFE8D, U"\u0627", 270});        // alef, isolated
    arabic.push_back({0xFEF7, U"\u0644\u0623", 480});  // lam with alef with hamza above
    arabic.push_back({0xFEFC, U"\u0644\u0627", 470});  // lam with alef, final
    arabic.push_back({0x0F01, U"\uFEF7", 480});        // the same glyphs as forms
    arabic.push_back({0x0F02, U"\uFEFC", 470});
    const std::vector<unsigned> codes = {0xFE8D, 0xFEF7, 0xFEE3, 0xFEAE, 0, 0xFE91, 0xFEFC};
    const std::vector<unsigned> forms = {0xFE8D, 0x0F01, 0xFEE3, 0xFEAE, 0, 0xFE91, 0x0F02};
    Document pdf;
    const int font = add_cid_font(pdf, "ArabicSans", arabic);
    pdf.add_page(font_resources({font}),
             "BT /F1 12 Tf\n" + draw_right_to_left(arabic, codes, 12, 540, 700, 3.3) +
                 draw_in_display_order(arabic, codes, 12, 300, 685.6, 3.3) +
                 draw_in_display_order(arabic, forms, 12, 300, 671.2, 3.3) + "ET");
    const std::string line = "\u0627\u0644\u0623\u0645\u0631 \u0628\u0644\u0627";
    return {"arabic_lam_alef_ligatures",
            "Lam-alef ligature glyphs mapped to lam and alef or to the ligature's form, drawn "
            "either way: the letters in their order, no word break",
            pdf.pdf(),
            {line + "\n" + line + "\n" + line}};
}

ExtractionCase arabic_lam_alef_as_two_glyphs() {
    // "الأمر سلام بلا" in a font that sets each lam-alef ligature as two glyphs, as Noto Naskh
    // Arabic does: a lam, and an alef of no width drawn where the lam starts, before it, in
    // the order the glyphs show (so the line's last alef is the first glyph drawn). Chromium maps every glyph to its letter; XeTeX maps the
    // glyphs to their presentation forms, and leaves the plain alef of the ligature out of
    // the map (its forms with hamza or madda are in it).
    struct Letter {
        unsigned code;
        char32_t letter;
        char32_t form;
        int width;
    };
    const std::vector<Letter> letters = {
        {0xFE8D, U'\u0627', 0xFE8D, 270}, {0xFEDF, U'\u0644', 0xFEDF, 470},
        {0xFEE0, U'\u0644', 0xFEE0, 470}, {0xFEE3, U'\u0645', 0xFEE3, 520},
        {0xFEAE, U'\u0631', 0xFEAE, 380}, {0xFE91, U'\u0628', 0xFE91, 300},
        {0xFEB3, U'\u0633', 0xFEB3, 600}, {0xFEE1, U'\u0645', 0xFEE1, 560},
        {0x0F01, U'\u0623', 0xFE84, 0},   {0x0F02, U'\u0627', 0, 0},
    };
    std::vector<CidGlyph> mapped_to_letters;
    std::vector<CidGlyph> mapped_to_forms;
    for (const Letter& letter : letters) {
        mapped_to_letters.push_back({letter.code, std::u32string(1, letter.letter), letter.width});
        mapped_to_forms.push_back(
            {letter.code, letter.form == 0 ? U"" : std::u32string(1, letter.form), letter.width});
    }
    const std::vector<unsigned> codes = {0xFE8D, 0xFEDF, 0x0F01, 0xFEE3, 0xFEAE, 0,      0xFEB3,
                                         0xFEE0, 0x0F02, 0xFEE1, 0,      0xFE91, 0xFEE0, 0x0F02};
    Document pdf;
    const int letters_font = add_cid_font(pdf, "NaskhLetters", mapped_to_letters);
    const int forms_font = add_cid_font(pdf, "NaskhForms", mapped_to_forms);
    pdf.add_page(font_resources({letters_font, forms_font}),
             "BT /F1 12 Tf\n" + draw_in_display_order(mapped_to_letters, codes, 12, 300, 700, 3.3) +
                 "/F2 12 Tf\n" + draw_in_display_order(mapped_to_forms, codes, 12, 300, 685.6, 3.3) +
                 "ET");
    const std::string line =
        "\u0627\u0644\u0623\u0645\u0631 \u0633\u0644\u0627\u0645 \u0628\u0644\u0627";
    return {"arabic_lam_alef_as_two_glyphs",
            "Lam-alef ligatures set as a lam and an alef of no width at its start, drawn in "
            "display order, the plain alef mapped or not: lam, then alef",
            pdf.pdf(),
            {line + "\n" + line}};
}

// ---------------------------------------------------------------------------------------
// Rotated lines

ExtractionCase rotated_90() {
    // Baseline running up the page (text matrix rotated a quarter turn counter-clockwise).
    return {"rotated_90",
            "One line rotated 90 degrees, reading bottom to top",
            make_pdf_from_contents(
                {"BT /F1 12 Tf 0 1 -1 0 100 250 Tm (This line reads upwards) Tj ET"}),
            {"This line reads upwards"}};
}

ExtractionCase rotated_270() {
    // Baseline running down the page (a quarter turn clockwise).
    return {"rotated_270",
            "One line rotated 270 degrees, reading top to bottom",
            make_pdf_from_contents(
                {"BT /F1 12 Tf 0 -1 1 0 500 600 Tm (This line reads downwards) Tj ET"}),
            {"This line reads downwards"}};
}

// ---------------------------------------------------------------------------------------
// Glyphs drawn twice

ExtractionCase fake_bold_overprint() {
    // Line 1: the whole line drawn three times 0.25 pt apart. Line 2: every glyph drawn
    // twice, 0.3 pt apart, before the next. Line 3 is plain.
    const double size = 12;
    std::string content;
    for (const double dx : {0.0, 0.25, 0.5})
        content += "BT /F1 12 Tf " + num(72 + dx) + " 700 Td (Bold made by overprinting) Tj ET\n";
    content += "BT /F1 12 Tf\n";
    double x = 72;
    for (const char c : std::string("each glyph twice")) {
        const std::string glyph(1, c);
        for (const double dx : {0.0, 0.3}) {
            content += "1 0 0 1 " + num(x + dx) + " 685.6 Tm " + literal(glyph) + " Tj ";
        }
        content += "\n";
        x += helvetica_advance(glyph, size);
    }
    content += "ET\n" + lines_at(size, 72, 671.2, {"and a plain line"});
    return {"fake_bold_overprint",
            "Fake bold: a line drawn three times 0.25 pt apart, a line with each glyph drawn "
            "twice; text once",
            make_pdf_from_contents({content}),
            {"Bold made by overprinting\neach glyph twice\nand a plain line"}};
}

ExtractionCase drop_shadow() {
    // A gray copy 0.8 pt right of and below the black line, drawn first.
    const std::string content =
        "0.6 g BT /F1 12 Tf 72.8 699.2 Td (Heading with a shadow) Tj ET\n"
        "0 g BT /F1 12 Tf 72 700 Td (Heading with a shadow) Tj ET\n" +
        lines_at(12, 72, 685.6, {"Body text after it"});
    return {"drop_shadow",
            "A line with a gray drop shadow 0.8 pt off: text once",
            make_pdf_from_contents({content}),
            {"Heading with a shadow\nBody text after it"}};
}

// ---------------------------------------------------------------------------------------
// Raised and lowered glyphs

ExtractionCase superscript_subscript() {
    // Text rise with a smaller size: "mc" followed by a raised 2, "H" by a lowered 2, a
    // raised footnote mark followed by a space. The rise is part of the text state and
    // outlives ET, so each line sets it back to 0 first.
    const std::string content =
        "BT /F1 12 Tf 1 0 0 1 72 700 Tm (E = mc) Tj /F1 7 Tf 4.5 Ts (2) Tj ET\n"
        "BT /F1 12 Tf 0 Ts 1 0 0 1 72 685.6 Tm (Water is H) Tj /F1 7 Tf -2 Ts (2) Tj\n"
        "/F1 12 Tf 0 Ts (O.) Tj ET\n"
        "BT /F1 12 Tf 0 Ts 1 0 0 1 72 671.2 Tm (See the note) Tj /F1 7 Tf 4.5 Ts (1) Tj\n"
        "/F1 12 Tf 0 Ts ( below.) Tj ET";
    return {"superscript_subscript",
            "Raised 2 after mc, lowered 2 in H2O, a raised note mark: on their line, no space "
            "added",
            make_pdf_from_contents({content}),
            {"E = mc2\nWater is H2O.\nSee the note1 below."}};
}

ExtractionCase tex_logo() {
    // The TeX logo: T, a -0.1667 em kern, E lowered by half an x-height, a -0.125 em kern,
    // X. The LaTeX logo: L, a -0.36 em kern, a smaller raised A, a -0.15 em kern, TeX.
    const std::string content =
        "BT /F1 12 Tf 72 700 Td\n"
        "[(Typeset with T) 167] TJ -3.1 Ts (E) Tj 0 Ts [125 (X and L) 360] TJ\n"
        "/F1 8.5 Tf 2.8 Ts (A) Tj\n"
        "/F1 12 Tf 0 Ts [150 (T) 167] TJ -3.1 Ts (E) Tj 0 Ts [125 (X.)] TJ\n"
        "ET";
    return {"tex_logo",
            "TeX and LaTeX logos: kerned, lowered E, raised small A; letters as drawn, no "
            "spaces added",
            make_pdf_from_contents({content}),
            {"Typeset with TEX and LATEX."}};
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
// Columns and tables

const std::vector<std::string> left_column = {
    "The left column starts here and",
    "runs down the page for four",
    "lines before the reader moves",
    "to the top of the right column.",
};
const std::vector<std::string> right_column = {
    "The right column continues the",
    "text on the same baselines as",
    "the left one, and it is drawn",
    "after the whole left column.",
};

// Two 216 pt columns at 11 pt with a 36 pt gutter: left x 72-288, right x 324-540.
void check_column(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        require(helvetica_advance(line, 11) <= 216, "column line wider than its column");
}

ExtractionCase two_columns_column_by_column() {
    check_column(left_column);
    check_column(right_column);
    return {"two_columns_column_by_column",
            "Two columns on shared baselines, drawn column by column: left lines, then right",
            make_pdf_from_contents(
                {lines_at(11, 72, 700, left_column) + lines_at(11, 324, 700, right_column)}),
            {join(left_column) + "\n" + join(right_column)}};
}

ExtractionCase two_columns_row_by_row() {
    // The same two columns, but each baseline's left line then right line, as hand-written
    // content (mutool create's) may draw them: the lines of prose either side of one gutter
    // are two columns, read one after the other.
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = 0; i < left_column.size(); ++i) {
        const std::string y = num(700 - 13.2 * static_cast<double>(i));
        content += "1 0 0 1 72 " + y + " Tm " + literal(left_column[i]) + " Tj\n";
        content += "1 0 0 1 324 " + y + " Tm " + literal(right_column[i]) + " Tj\n";
    }
    content += "ET";
    std::vector<std::string> expected = left_column;
    expected.insert(expected.end(), right_column.begin(), right_column.end());
    return {"two_columns_row_by_row",
            "Two columns of prose drawn row by row, left line then right line, read column by "
            "column (rule: columns drawn across)",
            make_pdf_from_contents({content}),
            {join(expected)}};
}

ExtractionCase table_row_by_row() {
    // Three columns: names flush left at 72, quantities and prices right-aligned at 300 and
    // 400; a rule under the header. Drawn row by row, cell by cell.
    const double size = 11;
    const std::vector<std::vector<std::string>> rows = {
        {"Item", "Qty", "Unit price"},
        {"Apples", "12", "0.40"},
        {"Pears", "3", "1.25"},
        {"Blackcurrant jam", "1", "4.80"},
    };
    std::string content = "0.5 w 72 695 m 400 695 l S\nBT /F1 11 Tf\n";
    std::vector<std::string> expected;
    double y = 700;
    for (const auto& row : rows) {
        const double x[3] = {72, 300 - helvetica_advance(row[1], size),
                             400 - helvetica_advance(row[2], size)};
        for (std::size_t i = 0; i < 3; ++i)
            content += "1 0 0 1 " + num(x[i]) + " " + num(y) + " Tm " + literal(row[i]) + " Tj\n";
        expected.push_back(row[0] + " " + row[1] + " " + row[2]);
        y -= row[0] == "Item" ? 1.6 * size : 1.2 * size;
    }
    content += "ET";
    return {"table_row_by_row",
            "A three-column table drawn row by row: one line per row, cells in order, one "
            "space apart",
            make_pdf_from_contents({content}),
            {join(expected)}};
}

// ---------------------------------------------------------------------------------------
// Glyphs placed one by one, and what belongs together

// Shows one byte of the current font at (x, y); inside a BT block.
std::string glyph_at(double x, double y, unsigned char code) {
    return "1 0 0 1 " + num(x) + " " + num(y) + " Tm <" + hex2(code) + "> Tj\n";
}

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

ExtractionCase footnote_marks() {
    // A body line with a raised note mark after its word, and two footnotes whose raised
    // numbers stand right against their text, as LaTeX sets them.
    const std::string content =
        "BT /F1 11 Tf 1 0 0 1 72 700 Tm (The harbour was busy.) Tj /F1 7 Tf 4 Ts (1) Tj\n"
        "/F1 11 Tf 0 Ts ( Ships came daily.) Tj ET\n"
        "BT /F1 6 Tf 3 Ts 1 0 0 1 72 120 Tm (1) Tj /F1 9 Tf 0 Ts (Engine drought took hold.) Tj "
        "ET\n"
        "BT /F1 6 Tf 3 Ts 1 0 0 1 72 109 Tm (2) Tj /F1 9 Tf 0 Ts (Blacksmith work was hard.) Tj "
        "ET";
    return {"footnote_marks",
            "Footnotes whose raised numbers touch their text: the number is a word of its own",
            make_pdf_from_contents({content}),
            {"The harbour was busy.1 Ships came daily.\n1 Engine drought took hold.\n"
             "2 Blacksmith work was hard."}};
}

ExtractionCase accents_placed_apart() {
    // Accents drawn as glyphs of their own over or under their letters, as TeX's OT1
    // encoding does: centred on the letter, before it (TeX's order) or after it, raised
    // over capitals. Helvetica with WinAnsi for most accents, /Differences for the rest.
    Document pdf;
    const int font = pdf.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
        "/BaseEncoding /WinAnsiEncoding /Differences [1 /dotlessi /breve /caron /ring /ogonek "
        "/dotaccent /hungarumlaut] >> >>");
    const double size = 12;
    const auto width = [&](unsigned char c) {
        return (c == 1 ? 278 : c < 8 ? 333 : helvetica_width(c)) * size / 1000.0;
    };
    // A word as letters, each with an accent or none: (letter, accent, accent first).
    struct Letter {
        unsigned char letter;
        unsigned char accent = 0;
        bool accent_first = true;
    };
    const auto word = [](std::string_view plain) {
        std::vector<Letter> letters;
        for (const char c : plain)
            letters.push_back({static_cast<unsigned char>(c)});
        return letters;
    };
    const auto with = [](std::vector<Letter> letters, std::size_t at, unsigned char accent,
                         bool accent_first = true) {
        letters[at].accent = accent;
        letters[at].accent_first = accent_first;
        return letters;
    };
    const std::vector<std::vector<std::vector<Letter>>> lines = {
        {with(word("Fruher"), 2, 0xA8), with(word("Uber"), 0, 0xA8), with(word("na\1ve"), 2, 0xA8),
         with(word("facade"), 2, 0xB8, false)},
        {with(word("creme"), 2, 0x60, false), with(with(word("brulee"), 2, 0x88), 4, 0xB4),
         with(with(word("Angstrom"), 0, 4), 6, 0xA8)},
        {with(with(word("Dvorak"), 3, 3), 4, 0xB4), with(word("Erdos"), 3, 7),
         with(word("Erdogan"), 4, 2), with(word("maka"), 1, 5, false), with(word("zaba"), 0, 6),
         with(word("Maori"), 1, 0xAF), with(word("manana"), 2, 0x98)},
    };
    std::string content = "BT /F1 12 Tf\n";
    double y = 700;
    for (const auto& line : lines) {
        double x = 72;
        for (const auto& letters : line) {
            for (const Letter& letter : letters) {
                if (letter.accent == 0) {
                    content += glyph_at(x, y, letter.letter);
                } else {
                    const double accent_x = x + (width(letter.letter) - width(letter.accent)) / 2;
                    const bool capital = letter.letter >= 'A' && letter.letter <= 'Z';
                    const bool below = letter.accent == 0xB8 || letter.accent == 5;
                    const double raise = capital && !below ? 0.2 * size : 0;
                    const std::string accent = glyph_at(accent_x, y + raise, letter.accent);
                    const std::string base = glyph_at(x, y, letter.letter);
                    content += letter.accent_first ? accent + base : base + accent;
                }
                x += width(letter.letter);
            }
            x += 0.278 * size;
        }
        y -= 1.4 * size;
    }
    // Accents that only stand beside letters stay as they are.
    content += "1 0 0 1 72 " + num(y) + " Tm (x^2 and a ~ b stay apart) Tj\nET";
    pdf.add_page(font_resources({font}), content);
    return {"accents_placed_apart",
            "Spacing accents drawn over or under letters (before or after them, raised over "
            "capitals, a dotless i): composed; a caret and tilde beside letters stay",
            pdf.pdf(),
            {"Fr\u00FCher \u00DCber na\u00EFve fa\u00E7ade\ncr\u00E8me br\u00FBl\u00E9e "
             "\u00C5ngstr\u00F6m\nDvo\u0159\u00E1k Erd\u0151s Erdo\u011Fan m\u0105ka \u017Caba "
             "M\u0101ori ma\u00F1ana\nx^2 and a ~ b stay apart"}};
}

ExtractionCase radical_hanging_below() {
    // A radical sign from a math font whose glyph hangs from its origin, as TeX's does: the
    // origin is 0.72 em above the baseline, the font's box reaches 0.96 em below it.
    Document pdf;
    const int text_font = pdf.add(helvetica);
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /MathSymbols /Flags 4 /FontBBox [-29 -960 1116 775]"
        " /ItalicAngle 0 /Ascent 750 /Descent -194 /CapHeight 683 /StemV 40 >>");
    const int symbols = pdf.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /MathSymbols /FirstChar 1 /LastChar 1"
        " /Widths [833] /FontDescriptor " +
        ref(descriptor) + " /Encoding << /Type /Encoding /Differences [1 /radical] >> >>");
    const std::string content =
        "BT /F1 12 Tf 1 0 0 1 72 700 Tm (The root ) Tj /F2 12 Tf 8.64 Ts <01> Tj\n"
        "/F1 12 Tf 0 Ts (2 is irrational.) Tj ET\n"
        "BT /F2 12 Tf 8.64 Ts 1 0 0 1 72 680 Tm <01> Tj /F1 12 Tf 0 Ts (x opens this line.) Tj "
        "ET";
    pdf.add_page(font_resources({text_font, symbols}), content);
    return {"radical_hanging_below",
            "A radical sign hanging from an origin 0.72 em above the baseline stays in its "
            "line, within it and at its start",
            pdf.pdf(),
            {"The root \u221A2 is irrational.\n\u221Ax opens this line."}};
}

ExtractionCase tex_math_bullet() {
    // List bullets from Computer Modern's math symbols (CMSY10, code 0x0F), the font not
    // embedded and without an encoding or a character map: only TeX's encoding tells.
    Document pdf;
    const int text_font = pdf.add(helvetica);
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /CMSY10 /Flags 4 /FontBBox [-29 -960 1116 775]"
        " /ItalicAngle -14 /Ascent 750 /Descent -194 /CapHeight 683 /StemV 40 >>");
    const int symbols = pdf.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /CMSY10 /FirstChar 15 /LastChar 15"
        " /Widths [500] /FontDescriptor " +
        ref(descriptor) + " >>");
    std::string content;
    double y = 700;
    for (const char* item : {"First item", "Second item"}) {
        content += "BT /F2 10 Tf 1 0 0 1 80 " + num(y) + " Tm <0F> Tj /F1 10 Tf 1 0 0 1 92 " +
                   num(y) + " Tm " + literal(item) + " Tj ET\n";
        y -= 12;
    }
    pdf.add_page(font_resources({text_font, symbols}), content);
    return {"tex_math_bullet",
            "Bullets in CMSY10 (code 0x0F), not embedded, no encoding or character map: read "
            "as bullets by TeX's encoding",
            pdf.pdf(),
            {"\u2022 First item\n\u2022 Second item"}};
}

ExtractionCase arabic_elongated() {
    // Justified Arabic as LibreOffice draws it: glyphs left to right in the order they
    // show, the character map giving base letters. An elongation glyph without any
    // character stretches the joint after the first letter of "مرحبا"; in "بالعالم" a
    // tatweel (U+0640) stretches the joint after the lam.
    std::vector<CidGlyph> arabic = arabic_letter_forms();
    arabic.push_back({0x0640, U"\u0640", 300});  // tatweel
    arabic.push_back({0x0001, U"", 300});        // an elongation with no character
    arabic.push_back({0x0020, U" ", 278});
    // Left to right as shown: "بالعالم" reversed with a tatweel between ain and lam, a
    // space, then "مرحبا" reversed with the elongation between reh and meem.
    const std::vector<unsigned> shown = {0xFEE2, 0xFEDF, 0xFE8E, 0xFECC, 0x0640,
                                         0xFEDF, 0xFE8E, 0xFE91, 0x0020, 0xFE8E,
                                         0xFE92, 0xFEA3, 0xFEAE, 0x0001, 0xFEE3};
    std::string content = "BT /F1 12 Tf\n";
    double x = 300;
    for (const unsigned code : shown) {
        content += "1 0 0 1 " + num(x) + " 700 Tm <" + hex4(code) + "> Tj\n";
        x += glyph_with_code(arabic, code).width * 12 / 1000.0;
    }
    Document pdf;
    const int font = add_cid_font(pdf, "ArabicSans", arabic);
    pdf.add_page(font_resources({font}), content + "ET");
    return {"arabic_elongated",
            "Justified Arabic drawn in display order with an elongation glyph without "
            "characters and a tatweel: words whole, no tatweel",
            pdf.pdf(),
            {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"}};
}

ExtractionCase arabic_joining_glyph_names() {
    // Arabic in a simple font without a character map whose glyph names say each letter's
    // form; the writer stretched the first word by moving its final alef away from the
    // initial beh, leaving a gap as wide as the gap between the words.
    Document pdf;
    const int descriptor = pdf.add(
        "<< /Type /FontDescriptor /FontName /ArabicNames /Flags 4 /FontBBox [-100 -400 1000 900]"
        " /ItalicAngle 0 /Ascent 900 /Descent -400 /CapHeight 700 /StemV 80 >>");
    const int font = pdf.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /ArabicNames /FirstChar 1 /LastChar 4"
        " /Widths [300 270 520 380] /FontDescriptor " +
        ref(descriptor) +
        " /Encoding << /Type /Encoding /Differences [1 /beharabic.init /alefarabic.fina"
        " /meemarabic.init /reharabic.fina] >> >>");
    // Right to left in reading order: beh, (stretch), alef; a word gap; meem, reh.
    const double size = 12;
    std::string content = "BT /F1 12 Tf\n";
    double x = 400;
    const std::vector<std::pair<unsigned char, double>> glyphs = {
        {1, 0}, {2, 0.3 * size}, {3, 0.3 * size}, {4, 0}};
    const double widths[] = {0, 300, 270, 520, 380};
    for (const auto& [code, gap_before] : glyphs) {
        x -= gap_before + widths[code] * size / 1000.0;
        content += glyph_at(x, 700, code);
    }
    pdf.add_page(font_resources({font}), content + "ET");
    return {"arabic_joining_glyph_names",
            "Arabic glyphs named by their forms (beharabic.init ...): a gap after an initial "
            "form is no word space",
            pdf.pdf(),
            {"\u0628\u0627 \u0645\u0631"}};
}

ExtractionCase rotated_box_between_paragraphs() {
    // A label turned a quarter turn, drawn before everything else (as LibreOffice draws a
    // rotated frame), standing between a heading's paragraph and the next paragraph.
    const std::string content =
        "BT /F1 12 Tf 0 1 -1 0 300 520 Tm (Rotated Label) Tj ET\n" +
        lines_at(14, 72, 700, {"A Heading Above"}) +
        lines_at(11, 72, 680, {"The first paragraph runs over", "two lines of text."}) +
        lines_at(11, 72, 500, {"The second paragraph follows", "the rotated label."});
    return {"rotated_box_between_paragraphs",
            "A label rotated 90 degrees, drawn first, between two paragraphs: read where it "
            "stands",
            make_pdf_from_contents({content}),
            {"A Heading Above\nThe first paragraph runs over\ntwo lines of text.\nRotated "
             "Label\nThe second paragraph follows\nthe rotated label."}};
}

// ---------------------------------------------------------------------------------------
// Running heads and feet drawn out of their place

ExtractionCase running_foot_drawn_first() {
    // A report page drawn from a template: the page number at the foot first, then the
    // running head, then the body with a footnote set low, above the page number.
    const std::string content =
        lines_at(9, 480, 40, {"Page 1 of 3"}) + lines_at(9, 72, 750, {"Quarterly Report"}) +
        lines_at(11, 72, 700, {"Sales rose in every region", "over the quarter."}) +
        lines_at(8, 72, 90, {"1 Figures are provisional."});
    return {"running_foot_drawn_first",
            "A page number at the foot drawn before the rest: read last, after the footnote "
            "above it",
            make_pdf_from_contents({content}),
            {"Quarterly Report\nSales rose in every region\nover the quarter.\n1 Figures are "
             "provisional.\nPage 1 of 3"}};
}

ExtractionCase running_head_drawn_last() {
    // A page printed by a browser: the body and the foot, then the running head in the top
    // margin.
    const std::string content =
        lines_at(11, 72, 700, {"The survey began in spring", "and ended in the autumn."}) +
        lines_at(9, 280, 40, {"2"}) + lines_at(9, 250, 750, {"Field Notes"});
    return {"running_head_drawn_last",
            "A running head in the top margin drawn after the body and the page number: read "
            "first",
            make_pdf_from_contents({content}),
            {"Field Notes\nThe survey began in spring\nand ended in the autumn.\n2"}};
}

// ---------------------------------------------------------------------------------------
// The page's geometry against the drawing order

ExtractionCase paragraph_drawn_last_line_first() {
    // Hand-written content (mutool create's) drawing a paragraph from its last line up.
    const std::vector<std::string> lines = {"This is the first line of a paragraph",
                                            "whose lines are drawn in the reverse",
                                            "order, the last of them first."};
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = lines.size(); i-- > 0;)
        content += "1 0 0 1 72 " + num(700 - 13.2 * static_cast<double>(i)) + " Tm " +
                   literal(lines[i]) + " Tj\n";
    return {"paragraph_drawn_last_line_first",
            "A paragraph drawn from its last line up: read from its first line down (rule: "
            "reading geometry)",
            make_pdf_from_contents({content + "ET"}),
            {join(lines)}};
}

ExtractionCase line_pieces_drawn_right_to_left() {
    // Each line drawn as two pieces, the right one first, a word space apart.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"The harbour at Kestrel", "Bay was quiet"},
        {"when the ferry came", "in at dawn."}};
    std::string content = "BT /F1 11 Tf\n";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string y = num(700 - 13.2 * static_cast<double>(i));
        const double right = 72 + helvetica_advance(lines[i].first + " ", 11);
        content += "1 0 0 1 " + num(right) + " " + y + " Tm " + literal(lines[i].second) + " Tj\n";
        content += "1 0 0 1 72 " + y + " Tm " + literal(lines[i].first) + " Tj\n";
        expected.push_back(lines[i].first + " " + lines[i].second);
    }
    return {"line_pieces_drawn_right_to_left",
            "Lines drawn as two pieces each, the right piece first: each line read whole, "
            "from the left (rule: pieces on one baseline)",
            make_pdf_from_contents({content + "ET"}),
            {join(expected)}};
}

ExtractionCase list_numbers_drawn_after_items() {
    // A numbered list whose numbers are drawn after their items, as pdfmake draws them.
    const std::vector<std::string> items = {"Load the cargo", "Check the manifest",
                                            "Sign the papers"};
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string y = num(700 - 14 * static_cast<double>(i));
        content += "1 0 0 1 90 " + y + " Tm " + literal(items[i]) + " Tj\n";
        content += "1 0 0 1 72 " + y + " Tm " + literal(std::to_string(i + 1) + ".") + " Tj\n";
    }
    return {"list_numbers_drawn_after_items",
            "A numbered list whose numbers are drawn after their items: each number on its "
            "item's line (rule: pieces on one baseline)",
            make_pdf_from_contents({content + "ET"}),
            {"1. Load the cargo\n2. Check the manifest\n3. Sign the papers"}};
}

ExtractionCase wrapped_cells_drawn_after_the_sheet() {
    // A spreadsheet printed as LibreOffice Calc prints it: every row's short cells first,
    // the totals row among them, then the text of the wrapped cells of the last column,
    // whose first lines stand on their rows' baselines.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows = {
        {{"Vessel", "Cargo", "Tonnes"}, {"Remarks"}},
        {{"Gradually", "Mixture", "644"}, {"Her right old which, years long", "staircase gradually."}},
        {{"There", "Account", "397"}, {"Would did agreement measure", "man of the harbour."}},
        {{"Total", "", "1041"}, {}},
    };
    std::string cells = "BT /F1 10 Tf\n";
    std::string remarks;
    std::vector<std::string> expected;
    double y = 700;
    for (const auto& [short_cells, wrapped] : rows) {
        cells += "1 0 0 1 72 " + num(y) + " Tm " + literal(short_cells[0]) + " Tj\n";
        if (!short_cells[1].empty())
            cells += "1 0 0 1 140 " + num(y) + " Tm " + literal(short_cells[1]) + " Tj\n";
        cells += "1 0 0 1 " + num(230 - helvetica_advance(short_cells[2], 10)) + " " + num(y) +
                 " Tm " + literal(short_cells[2]) + " Tj\n";
        std::string line = short_cells[0] + (short_cells[1].empty() ? "" : " " + short_cells[1]) +
                           " " + short_cells[2];
        for (std::size_t k = 0; k < wrapped.size(); ++k) {
            remarks += "1 0 0 1 240 " + num(y - 12 * static_cast<double>(k)) + " Tm " +
                       literal(wrapped[k]) + " Tj\n";
            line += k == 0 ? " " + wrapped[k] : "";
        }
        expected.push_back(line);
        for (std::size_t k = 1; k < wrapped.size(); ++k)
            expected.push_back(wrapped[k]);
        y -= 12 * static_cast<double>(std::max<std::size_t>(wrapped.size(), 1)) + 4;
    }
    return {"wrapped_cells_drawn_after_the_sheet",
            "A sheet whose wrapped cells are drawn after all the rest: each on its row, before "
            "the next row (rules: pieces on one baseline, reading geometry)",
            make_pdf_from_contents({cells + remarks + "ET"}),
            {join(expected)}};
}

ExtractionCase form_fields_in_widgets() {
    // A filled-in form as pdf-lib writes it: the labels in the page's content, each field's
    // value only in its widget's appearance stream, which is drawn after the page.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Name:", "Jane Harbour"}, {"Vessel:", "Kestrel"}, {"Berth:", "12"}};
    Document pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string content = "BT /F1 11 Tf\n";
    std::string widgets;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double y = 700 - 24 * static_cast<double>(i);
        content += "1 0 0 1 72 " + num(y) + " Tm " + literal(fields[i].first) + " Tj\n";
        const std::string look = "/Tx BMC BT /F1 11 Tf 2 4 Td " + literal(fields[i].second) +
                                 " Tj ET EMC";
        const int appearance = pdf.add(stream(
            look, "/Type /XObject /Subtype /Form /BBox [0 0 200 18] /Resources " +
                      font_resources({font})));
        widgets += ref(pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (field" +
                               std::to_string(i + 1) + ") /V " + literal(fields[i].second) +
                               " /Rect [140 " + num(y - 4) + " 340 " + num(y + 14) +
                               "] /F 4 /AP << /N " + ref(appearance) + " >> >>")) +
                   " ";
    }
    pdf.add_page(font_resources({font}) + " /Annots [" + widgets + "]", content + "ET");
    return {"form_fields_in_widgets",
            "A filled-in form whose values are only in the widgets' appearances, drawn after "
            "the page: each value on its label's line (rules: annotations, pieces on one "
            "baseline)",
            pdf.pdf(),
            {"Name: Jane Harbour\nVessel: Kestrel\nBerth: 12"}};
}

ExtractionCase column_starting_high() {
    // Two columns drawn one after the other; the right one starts near the top of the
    // page, in its margin band, above the left one, which starts lower under a figure.
    const std::vector<std::string> left = {"A figure stands above", "this column, which",
                                           "starts lower."};
    const std::vector<std::string> right = {
        "The right column", "starts near the top", "of the page and", "runs down beside",
        "the figure",       "and on past",         "the start of",    "the left column."};
    return {"column_starting_high",
            "A column starting near the top of the page, drawn after the other: its first line "
            "stays in the body",
            make_pdf_from_contents({lines_at(11, 72, 660, left) + lines_at(11, 324, 740, right)}),
            {join(left) + "\n" + join(right)}};
}

// ---------------------------------------------------------------------------------------
// Charts

// A bar chart between two paragraphs, its text drawn as plotting libraries draw it: the
// horizontal axis's tick labels and label, the vertical axis's ticks from the lowest and
// its label turned a quarter turn, then the title and the legend.
ExtractionCase chart_drawn_axes_first() {
    const std::vector<std::string> days = {"Mon", "Tue", "Wed", "Thu", "Fri"};
    std::string chart = "BT /F1 10 Tf\n";
    for (std::size_t i = 0; i < days.size(); ++i)
        chart += "1 0 0 1 " + num(140 + 60 * static_cast<double>(i)) + " 405 Tm " +
                 literal(days[i]) + " Tj\n";
    chart += "1 0 0 1 250 388 Tm (Day) Tj\n";
    for (int tick = 0; tick <= 40; tick += 10) {
        const std::string label = std::to_string(tick);
        chart += "1 0 0 1 " + num(112 - helvetica_advance(label, 10)) + " " +
                 num(420 + 5 * tick) + " Tm " + literal(label) + " Tj\n";
    }
    chart += "0 1 -1 0 90 490 Tm (Tonnes) Tj\n";
    chart += "/F1 12 Tf 1 0 0 1 200 640 Tm (Landings per day) Tj\n";
    chart += "/F1 10 Tf 1 0 0 1 360 600 Tm (Cod) Tj 1 0 0 1 360 588 Tm (Hake) Tj\nET\n";
    return {"chart_drawn_axes_first",
            "A chart drawn axes first: its title and legend, then its vertical axis's label "
            "and ticks from the lowest, then the horizontal axis, between the paragraphs "
            "around it (rule: charts)",
            make_pdf_from_contents({lines_at(11, 72, 700, {"Landings at the harbour."}) + chart +
                                    lines_at(11, 72, 340, {"The week ended calm."})}),
            {"Landings at the harbour.\nLandings per day\nCod\nHake\nTonnes\n0\n10\n20\n30\n"
             "40\nMon Tue Wed Thu Fri\nDay\nThe week ended calm."}};
}

// A table whose first column counts down the years at even steps, one row below the
// other, like a chart's ticks, drawn column by column: it is no chart, and its columns read
// as drawn, the years in their order.
ExtractionCase table_of_years_counting_down() {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Year", "Landings"}, {"2024", "1 200"}, {"2023", "1 150"}, {"2022", "1 020"},
        {"2021", "990"}};
    std::string years = "BT /F1 10 Tf\n";
    std::string landings;
    std::vector<std::string> expected(rows.size() * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string y = num(700 - 14 * static_cast<double>(i));
        years += "1 0 0 1 " + num(96 - helvetica_advance(rows[i].first, 10)) + " " + y +
                 " Tm " + literal(rows[i].first) + " Tj\n";
        landings += "1 0 0 1 " + num(340 - helvetica_advance(rows[i].second, 10)) + " " + y +
                    " Tm " + literal(rows[i].second) + " Tj\n";
        expected[i] = rows[i].first;
        expected[rows.size() + i] = rows[i].second;
    }
    return {"table_of_years_counting_down",
            "A table drawn column by column whose years count down at even steps, as a "
            "chart's ticks do, but with their rows' cells beside them: no chart (rule: charts)",
            make_pdf_from_contents({years + landings + "ET"}),
            {join(expected)}};
}

// ---------------------------------------------------------------------------------------
// Pages without text, and the core's line handling

ExtractionCase pages_without_text() {
    // Five pages: text; no content stream; only a filled rectangle; text; an empty stream.
    Document pdf;
    const int font = pdf.add(helvetica);
    const std::string resources = font_resources({font});
    pdf.add_page(resources, lines_at(12, 72, 700, {"First page"}));
    pdf.add_page(resources, std::nullopt);
    pdf.add_page(resources, "0.9 g 72 600 200 100 re f");
    pdf.add_page(resources, lines_at(12, 72, 700, {"Fourth page"}));
    pdf.add_page(resources, std::string());
    return {"pages_without_text",
            "Pages without text (no contents, graphics only, empty stream) give \"\" in place",
            pdf.pdf(),
            {"First page", "", "", "Fourth page", ""}};
}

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

// `text` letter-spaced in one TJ, every glyph but the last followed by the offset that
// moves the pen on by `spacing` points at `size`, as LibreOffice draws character spacing.
std::string tracked_tj(std::string_view text, double size, double spacing) {
    std::string out = "[";
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += literal(text.substr(i, 1));
        if (i + 1 < text.size())
            out += " " + num(-1000 * spacing / size) + " ";
    }
    return out + "] TJ";
}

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

}  // namespace

std::vector<ExtractionCase> extraction_cases() {
    return {
        tj_kerning_spaces(),
        words_placed_separately(),
        glyphs_placed_one_by_one(),
        winansi_characters(),
        glyph_names_without_tounicode(),
        cid_font_tounicode(),
        cjk_font_not_embedded_shift_jis(),
        cjk_font_not_embedded_ucs2(),
        cjk_font_not_embedded_identity(),
        space_glyph_mapped_to_a_tab(),
        type3_font(),
        type3_bitmap_font(),
        form_xobject_text(),
        invisible_text_layer(),
        ligature_fi(),
        actual_text_spans(),
        rtl_hebrew(),
        rtl_hebrew_with_number(),
        rtl_hebrew_visual_order(),
        rtl_hebrew_in_latin_paragraph(),
        labels_beside_right_to_left_values(),
        rtl_arabic(),
        rtl_arabic_presentation_forms(),
        rtl_hebrew_runs_drawn_from_the_left(),
        rtl_arabic_runs_drawn_from_the_left(),
        arabic_lam_alef_ligatures(),
        arabic_lam_alef_as_two_glyphs(),
        rotated_90(),
        rotated_270(),
        fake_bold_overprint(),
        drop_shadow(),
        superscript_subscript(),
        tex_logo(),
        hyphenated_line_end(),
        justified_wide_gaps(),
        justified_compounds_in_pieces(),
        two_columns_column_by_column(),
        two_columns_row_by_row(),
        table_row_by_row(),
        table_of_numbers(),
        letter_spaced_heading(),
        contents_with_dot_leaders(),
        letter_spaced_phrase(),
        footnote_marks(),
        accents_placed_apart(),
        radical_hanging_below(),
        tex_math_bullet(),
        arabic_elongated(),
        arabic_joining_glyph_names(),
        rotated_box_between_paragraphs(),
        running_foot_drawn_first(),
        running_head_drawn_last(),
        column_starting_high(),
        paragraph_drawn_last_line_first(),
        line_pieces_drawn_right_to_left(),
        list_numbers_drawn_after_items(),
        wrapped_cells_drawn_after_the_sheet(),
        form_fields_in_widgets(),
        chart_drawn_axes_first(),
        table_of_years_counting_down(),
        pages_without_text(),
        spaces_and_line_feeds(),
        letter_spaced_heading_by_offsets(),
        letter_spaced_heading_without_spaces(),
        letter_spaced_words_as_cairo_draws_them(),
        word_gaps_by_character_spacing(),
        space_cancelled_by_word_spacing(),
    };
}

}  // namespace quillmere::testing
