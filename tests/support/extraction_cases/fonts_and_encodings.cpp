// Extraction cases of fonts and encodings: WinAnsi bytes, glyph names without a map to
// Unicode, composite fonts with ToUnicode maps, CJK fonts that only the reader's encoding
// data gives meaning, Type 3 fonts, ligatures, /ActualText, and TeX's math symbols.
#include "support/extraction_cases/cases.h"

#include <string>
#include <utility>
#include <vector>

#include "support/extraction_cases/drawing.h"

namespace quillmere::testing::extraction {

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

namespace {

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

}  // namespace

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

// ---------------------------------------------------------------------------------------
// Ligatures and replacement text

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

// ---------------------------------------------------------------------------------------
// Symbols of TeX's math fonts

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

}  // namespace quillmere::testing::extraction
