// Writing PDF files by hand, for the test fixtures and the fuzzers' seeds: the syntax of
// numbers, strings and streams; numbered objects and the cross-reference table around them;
// and the fonts the fixtures draw with (Helvetica's metrics, composite fonts with their maps
// to Unicode). Every function gives the same bytes for the same arguments, on every system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing::pdf {

// ---------------------------------------------------------------------------------------
// Syntax

// A number as PDF writes it: at most three decimals, no trailing zeros ("12", "0.5", "-3.1").
std::string num(double value);

// Two and four upper-case hex digits of the low byte or the low two bytes.
std::string hex2(unsigned value);
std::string hex4(unsigned value);

// Text as UTF-16BE hex digits, the form a ToUnicode map gives its destinations in.
std::string utf16_hex(std::u32string_view text);

// A literal string whose bytes stay as they are but for the delimiters and the backslash,
// which are escaped: "Caf\xE9" stays four bytes.
std::string raw_literal(std::string_view bytes);

// A literal string in printable ASCII: the delimiters and the backslash escaped, and every
// byte outside printable ASCII an octal escape ("\351"), so that a fixture reads as text.
std::string literal(std::string_view bytes);

// "N 0 R".
std::string ref(int id);

// A stream object's body: its dictionary, with /Length first and then `entries` (such as
// "/Filter /FlateDecode"), and the data.
std::string stream(std::string_view data, std::string_view entries = {});

// ---------------------------------------------------------------------------------------
// The file

// The header line of a PDF of the given version and the comment of high bytes after it.
std::string header(std::string_view version = "1.7");

// "N 0 obj\n" body "\nendobj\n".
std::string indirect_object(std::size_t number, std::string_view body);

// One in-use entry of a cross-reference table (twenty bytes) for an object at `offset`.
std::string xref_entry(std::size_t offset);

// The end of a file: "startxref", the cross-reference's offset and the end-of-file marker.
std::string startxref(std::size_t xref_offset);

// The trailer of a file of `size` objects (the free object 0 counted) whose catalog is
// object 1, with `entries` added to its dictionary (such as "/Prev 1234"), then startxref().
std::string trailer(std::size_t size, std::size_t xref_offset, std::string_view entries = {});

// A whole PDF 1.7 file of the given object bodies, numbered from 1 in their order (object 1
// must be the catalog): header, objects, cross-reference table, trailer.
std::string assemble(const std::vector<std::string>& objects);

// The catalog of a document whose page tree is object 2.
inline constexpr char catalog[] = "<< /Type /Catalog /Pages 2 0 R >>";

// A page tree of the given pages, counting `count` of them.
std::string page_tree(const std::vector<int>& kids, std::size_t count);

// A US Letter page whose parent is object 2, with the given resource dictionary and, when
// there is one, its content stream object.
std::string page(const std::string& resources, std::optional<int> contents);

// The numbered objects of one document: object 1 is its catalog and object 2 its page tree,
// both written by pdf(); pages are US Letter.
class Document {
  public:
    Document() : objects_(2) {}

    // A new object; returns its number.
    int add(std::string body);
    // A number for an object whose body is set later, with set().
    int reserve();
    void set(int id, std::string body);

    // A page with the given resource dictionary and its content stream, which comes before
    // it; without content it has no /Contents at all.
    void add_page(const std::string& resources, const std::optional<std::string>& content);
    // A page object of the caller's, added to the page tree.
    void add_page_object(int id, std::string body);

    // The whole file.
    std::string pdf();

  private:
    std::vector<std::string> objects_;
    std::vector<int> pages_;
};

// ---------------------------------------------------------------------------------------
// Fonts

// Helvetica as a simple font with the WinAnsi encoding, not embedded.
inline constexpr char helvetica[] =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// Helvetica's advance widths (its AFM file), per 1000 units of the font size, for the
// WinAnsi codes the fixtures use; any other code is a fault of the fixture (logic_error).
int helvetica_width(unsigned char code);

// The advance of WinAnsi text in Helvetica at `size` points.
double helvetica_advance(std::string_view text, double size);

// A resource dictionary naming fonts /F1, /F2, ... in the given order, with `more` entries
// after the fonts (such as "/XObject << ... >> ").
std::string font_resources(const std::vector<int>& fonts, const std::string& more = {});

// A ToUnicode CMap of codes of `code_bytes` bytes. Single codes map to text (a ligature's
// code maps to several characters); ranges map consecutive codes to consecutive characters.
struct CodeText {
    unsigned code;
    std::u32string text;
};
struct CodeRange {
    unsigned first;
    unsigned last;
    char32_t start;
};
std::string to_unicode_cmap(int code_bytes, const std::vector<CodeText>& singles,
                            const std::vector<CodeRange>& ranges = {});

// One glyph of a CID-keyed font: its code (two bytes, Identity-H, so also its CID and, with
// /CIDToGIDMap /Identity, its glyph index), the text it stands for and its advance width.
struct CidGlyph {
    unsigned code;
    std::u32string text;
    int width;
};

// The glyph of a code, and the glyph of a character (logic_error when the font has none).
const CidGlyph& glyph_with_code(const std::vector<CidGlyph>& glyphs, unsigned code);
const CidGlyph& glyph_for(const std::vector<CidGlyph>& glyphs, char32_t c);

// A Type0 font, /Identity-H, over a CIDFontType2 descendant with a /W array and a ToUnicode
// map; returns the font's object. The font program is not embedded: extraction needs only
// codes, widths and the map. A glyph whose text is empty has no entry in the map.
int add_cid_font(Document& pdf, const std::string& base_font, const std::vector<CidGlyph>& glyphs);

// A hex string of two-byte codes for `text` in a CID font.
std::string cid_string(const std::vector<CidGlyph>& glyphs, std::u32string_view text);

}  // namespace quillmere::testing::pdf
