// Extraction cases of glyphs drawn over other glyphs or off the baseline: lines and glyphs
// drawn twice (fake bold, a drop shadow), raised and lowered glyphs (superscripts, the TeX
// logos, note marks, a radical hanging from its origin) and accents drawn as glyphs of their
// own over or under their letters.
#include "support/extraction_cases/cases.h"

#include <string>
#include <string_view>
#include <vector>

#include "support/extraction_cases/drawing.h"

namespace quillmere::testing::extraction {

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

// ---------------------------------------------------------------------------------------
// Accents drawn apart from their letters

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

}  // namespace quillmere::testing::extraction
