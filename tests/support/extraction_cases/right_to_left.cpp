// Extraction cases of right-to-left text: Hebrew and Arabic drawn right to left glyph by
// glyph, in the order the glyphs show, or as runs split at digits and punctuation; Arabic
// letter forms, lam-alef ligatures, elongation and glyph names; a Latin label beside a
// right-to-left value.
#include "support/extraction_cases/cases.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/extraction_cases/drawing.h"

namespace quillmere::testing::extraction {

// ---------------------------------------------------------------------------------------
// Hebrew

namespace {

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

}  // namespace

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

// ---------------------------------------------------------------------------------------
// Arabic

namespace {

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

}  // namespace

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

// ---------------------------------------------------------------------------------------
// Lines drawn as runs, and in the order they show

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace quillmere::testing::extraction
