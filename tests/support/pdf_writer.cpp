// PDF syntax, files assembled with a computed cross-reference table, and fonts.
#include "support/pdf_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace quillmere::testing::pdf {

// ---------------------------------------------------------------------------------------
// Syntax

std::string num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    // A finite value is printed with its point, so stripping zeros stops there at the latest: 100
    // goes from "100.000" to "100." and then "100", and the zeros of the whole part survive.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A small negative such as -0.0001 rounds to "-0.000" and strips down to "-0", which is
    // written as a plain zero.
    return text == "-0" ? "0" : text;
}

std::string hex2(unsigned value) {
    char buffer[4];
    // The mask keeps the result at two digits, which the buffer is sized for: 0x1E9 gives "E9".
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFFu);
    return buffer;
}

std::string hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFFu);
    return buffer;
}

std::string utf16_hex(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        // Characters beyond the Basic Multilingual Plane become a surrogate pair. U+1F600 leaves
        // 0xF600 after the subtraction; its upper bits, 0x3D, give D83D and its low ten bits,
        // 0x200, give DE00.
        if (c >= 0x10000) {
            const auto v = static_cast<unsigned>(c - 0x10000);
            out += hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
        } else {
            out += hex4(static_cast<unsigned>(c));
        }
    }
    return out;
}

std::string raw_literal(std::string_view bytes) {
    std::string out = "(";
    for (const char c : bytes) {
        // Parentheses are escaped even when they balance, so the string can't end early or run on,
        // whatever the bytes are.
        if (c == '(' || c == ')' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + ")";
}

std::string literal(std::string_view bytes) {
    std::string out = "(";
    for (const char c : bytes) {
        // Plain char may be signed. Without the cast 0xE9 could be negative, and the octal digits
        // below would come out wrong.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            // Three octal digits are always written, so a digit that follows in the text is not
            // read as part of the escape: byte 1 and then "7" gives "\0017".
            std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(byte));
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    return out + ")";
}

std::string ref(int id) {
    return std::to_string(id) + " 0 R";
}

std::string stream(std::string_view data, std::string_view entries) {
    std::string dict = "<< /Length " + std::to_string(data.size());
    if (!entries.empty())
        dict += " " + std::string(entries);
    // The newline before "endstream" is not part of the data, and /Length does not count it.
    return dict + " >>\nstream\n" + std::string(data) + "\nendstream";
}

// ---------------------------------------------------------------------------------------
// The file

std::string header(std::string_view version) {
    // The four bytes above 127 tell tools that guess a file's type to treat it as binary. With the
    // default version the header takes 15 bytes.
    return "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
}

std::string indirect_object(std::size_t number, std::string_view body) {
    return std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
}

std::string xref_entry(std::size_t offset) {
    char entry[32];
    // Readers find an entry by multiplying its number by twenty, so the width must not vary. The
    // space before the newline makes up the two-byte line end: offset 15 gives "0000000015 00000 n
    // " and the newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    return entry;
}

std::string startxref(std::size_t xref_offset) {
    return "startxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
}

std::string trailer(std::size_t size, std::size_t xref_offset, std::string_view entries) {
    std::string dict = "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R";
    if (!entries.empty())
        dict += " " + std::string(entries);
    return dict + " >>\n" + startxref(xref_offset);
}

std::string assemble(const std::vector<std::string>& objects) {
    std::string pdf = header();
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the first digit of "N
        // 0 obj"; for object 1 that is 15, just after the header.
        offsets.push_back(pdf.size());
        pdf += indirect_object(i + 1, objects[i]);
    }
    // Taken before the keyword is appended, because startxref must lead to the word "xref" itself.
    const std::size_t xref = pdf.size();
    // One subsection is enough because the numbers run from 0 without gaps. Entry 0 is the head of
    // the free list, with generation 65535, and is why both counts are one more than the objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets)
        pdf += xref_entry(offset);
    return pdf + trailer(objects.size() + 1, xref);
}

std::string page_tree(const std::vector<int>& kids, std::size_t count) {
    std::string list;
    for (const int id : kids)
        list += ref(id) + " ";
    // The count is written as given and not checked against the kids, so it need not equal their
    // number.
    return "<< /Type /Pages /Kids [" + list + "] /Count " + std::to_string(count) + " >>";
}

std::string page(const std::string& resources, std::optional<int> contents) {
    std::string body =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources;
    if (contents)
        body += " /Contents " + ref(*contents);
    return body + " >>";
}

int Document::add(std::string body) {
    // Object N lives at index N - 1. The constructor has already filled the first two slots, so
    // the first call returns 3.
    objects_.push_back(std::move(body));
    return static_cast<int>(objects_.size());
}

int Document::reserve() {
    // The slot holds an empty body until set() fills it; the number can be used in references at
    // once.
    return add(std::string());
}

void Document::set(int id, std::string body) {
    // An id that was never handed out throws std::out_of_range, as does 0, which wraps to a huge
    // index. Bodies set for objects 1 and 2 are overwritten by pdf().
    objects_.at(static_cast<std::size_t>(id - 1)) = std::move(body);
}

void Document::add_page(const std::string& resources, const std::optional<std::string>& content) {
    // The stream is added first so that the page can name its number: in a new document it is
    // object 3 and the page object 4. An empty string still makes a stream, of length 0; only
    // nullopt leaves it out.
    const std::optional<int> contents =
        content ? std::optional<int>(add(stream(*content))) : std::nullopt;
    pages_.push_back(add(page(resources, contents)));
}

// The id must come from reserve() or add(). Reserving it first lets other objects refer to the
// page before its body is written.
void Document::add_page_object(int id, std::string body) {
    set(id, std::move(body));
    pages_.push_back(id);
}

std::string Document::pdf() {
    // Both bodies are built afresh at each call, so pages can be added after a call and pdf()
    // called again.
    objects_[0] = catalog;
    objects_[1] = page_tree(pages_, pages_.size());
    return assemble(objects_);
}

// ---------------------------------------------------------------------------------------
// Fonts

int helvetica_width(unsigned char code) {
    // Indexed by code minus 0x20, one entry for each code from space to tilde: 'A' is 0x41, so
    // index 33, and gives 667.
    static constexpr int ascii[95] = {
        278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '-/
        556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-?
        1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @-O
        667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P-_
        333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `-o
        556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p-~
    };
    if (code >= 0x20 && code <= 0x7E)
        return ascii[code - 0x20];
    switch (code) {
        case 0x80:  // Euro
        case 0x96:  // endash
        case 0xA3:  // sterling
            return 556;
        case 0x93:  // quotedblleft
        case 0x94:  // quotedblright
            return 333;
        case 0x97:  // emdash
            return 1000;
        case 0xDF:  // germandbls
            return 611;
        case 0x88:  // circumflex
        case 0x98:  // tilde
        case 0xA8:  // dieresis
        case 0xAF:  // macron
        case 0xB4:  // acute
        case 0xB8:  // cedilla
            return 333;
        case 0xE7:  // ccedilla
            return 500;
        case 0xEF:  // idieresis
            return 278;
        case 0xE8:  // egrave
        case 0xE9:  // eacute
        case 0xFC:  // udieresis
            return 556;
        default:
            // Throwing keeps a guessed width from silently shifting the positions a test computes.
            throw std::logic_error("no Helvetica width for this code");
    }
}

double helvetica_advance(std::string_view text, double size) {
    double units = 0;
    for (const char c : text)
        units += helvetica_width(static_cast<unsigned char>(c));
    // Widths are thousandths of the font size, without kerning: "Hi" is 722 + 222 = 944 units, or
    // 11.328 points at size 12.
    return units * size / 1000.0;
}

std::string font_resources(const std::vector<int>& fonts, const std::string& more) {
    std::string fonts_dict;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        fonts_dict += "/F" + std::to_string(i + 1) + " " + ref(fonts[i]) + " ";
    // `more` is placed straight before the closing brackets, so two fonts, objects 5 and 6, give
    // "/F1 5 0 R /F2 6 0 R " inside /Font and anything else beside it.
    return "<< /Font << " + fonts_dict + ">> " + more + ">>";
}

std::string to_unicode_cmap(int code_bytes, const std::vector<CodeText>& singles,
                            const std::vector<CodeRange>& ranges) {
    // Codes must have as many digits as the codespace range declares: two for one-byte codes, four
    // for any other `code_bytes`.
    const auto code = [code_bytes](unsigned c) {
        std::string out(1, '<');
        out += code_bytes == 1 ? hex2(c) : hex4(c);
        return out + '>';
    };
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n" +
        code(0) + " " + code(code_bytes == 1 ? 0xFF : 0xFFFF) + "\nendcodespacerange\n";
    // A CMap block holds at most 100 entries.
    for (std::size_t i = 0; i < singles.size(); i += 100) {
        // The number before "beginbfchar" must match the lines that follow, so the last block
        // counts only what is left: 250 singles give blocks of 100, 100 and 50.
        const std::size_t end = std::min(singles.size(), i + 100);
        cmap += std::to_string(end - i) + " beginbfchar\n";
        for (std::size_t j = i; j < end; ++j)
            cmap += code(singles[j].code) + " <" + utf16_hex(singles[j].text) + ">\n";
        cmap += "endbfchar\n";
    }
    if (!ranges.empty()) {
        cmap += std::to_string(ranges.size()) + " beginbfrange\n";
        for (const CodeRange& range : ranges) {
            // With two-byte codes, first 0x41, last 0x43 and start 'a' give "<0041> <0043>
            // <0061>", so 0x42 maps to 'b'.
            cmap += code(range.first) + " " + code(range.last) + " <" +
                    utf16_hex(std::u32string(1, range.start)) + ">\n";
        }
        cmap += "endbfrange\n";
    }
    return cmap +
           "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end";
}

// The reference points into the caller's vector and is good only while that vector lives
// unchanged. If a code occurs twice, the first glyph wins.
const CidGlyph& glyph_with_code(const std::vector<CidGlyph>& glyphs, unsigned code) {
    for (const CidGlyph& glyph : glyphs) {
        if (glyph.code == code)
            return glyph;
    }
    throw std::logic_error("glyph code not in the font");
}

const CidGlyph& glyph_for(const std::vector<CidGlyph>& glyphs, char32_t c) {
    for (const CidGlyph& glyph : glyphs) {
        // The whole text must be this one character, so a ligature glyph for "fi" is not found
        // under 'f'.
        if (glyph.text == std::u32string(1, c))
            return glyph;
    }
    throw std::logic_error("character not in the font");
}

int add_cid_font(Document& pdf, const std::string& base_font, const std::vector<CidGlyph>& glyphs) {
    std::string widths;
    std::vector<CodeText> unicode;
    for (const CidGlyph& glyph : glyphs) {
        // Each glyph gets its own one-element run in /W: code 5 with width 600 gives "5 [600] ".
        // Codes not listed fall back to the /DW of 1000.
        widths += std::to_string(glyph.code) + " [" + std::to_string(glyph.width) + "] ";
        if (!glyph.text.empty())
            unicode.push_back({glyph.code, glyph.text});
    }
    // The objects are added from the innermost outwards, as each needs the number of the one
    // before. In a new document they are 3, 4 and 5, and the font returned is 6.
    const int descriptor =
        pdf.add("<< /Type /FontDescriptor /FontName /" + base_font +
                " /Flags 4 /FontBBox [-250 -350 1200 950] /ItalicAngle 0 /Ascent 900 /Descent -300"
                " /CapHeight 700 /StemV 80 >>");
    const int descendant =
        pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base_font +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                " /FontDescriptor " +
                ref(descriptor) + " /DW 1000 /W [" + widths + "] /CIDToGIDMap /Identity >>");
    // Two bytes a code, to agree with the /Identity-H encoding of the font below.
    const int to_unicode = pdf.add(stream(to_unicode_cmap(2, unicode)));
    return pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + base_font +
                   " /Encoding /Identity-H /DescendantFonts [" + ref(descendant) + "] /ToUnicode " +
                   ref(to_unicode) + " >>");
}

std::string cid_string(const std::vector<CidGlyph>& glyphs, std::u32string_view text) {
    std::string out = "<";
    // Each character takes one glyph and ligatures are never formed; a character without a glyph
    // of its own throws from glyph_for().
    for (const char32_t c : text)
        out += hex4(glyph_for(glyphs, c).code);
    return out + ">";
}

}  // namespace quillmere::testing::pdf
