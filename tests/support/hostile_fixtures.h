// Hostile and broken inputs written by the tests themselves: damaged PDFs, files that are
// no PDF at all, a decompression bomb, and fonts that hold much memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing {

// `count` bytes from a generator with a fixed seed: the same bytes on every run and
// platform.
std::string random_bytes(std::size_t count, std::uint32_t seed);

// The first `percent` per cent of `bytes`.
std::string truncated_at_percent(std::string_view bytes, std::size_t percent);

// `pdf` cut just before its last "%%EOF" marker.
std::string truncated_before_eof_marker(std::string_view pdf);

// `pdf` with a comment line inserted after its header: every offset in its cross-reference
// table and its startxref then points a few bytes before the object it names.
std::string with_shifted_offsets(std::string_view pdf);

// A PDF whose page tree names two pages, the second of them an object the file does not
// hold: the document opens, and reading its second page fails.
std::string pdf_with_missing_page();

// A one-page PDF whose catalog's /Pages entry is `pages_entry` ("" leaves the entry out)
// and whose object 2 is `object_2`; its page is object 4, with the text "lost page".
std::string pdf_with_page_tree(const std::string& pages_entry, const std::string& object_2);

// `pdf` linearized ("web-optimised") by qpdf.
std::string linearized(std::string_view pdf);

// Where one object of a PDF file stands: from "N 0 obj" to the end of its "endobj" line.
struct ObjectSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view body;  // between "obj" and "endobj"
};

// The objects of `pdf` in the order they stand in the file.
std::vector<ObjectSpan> objects_in_file_order(std::string_view pdf);

// A one-page PDF whose content stream is a small FlateDecode stream (about a thousandth of
// `inflated_bytes`) that inflates to at least `inflated_bytes` of text-showing operators,
// each drawing one glyph at the same place. The deflate data is one compressed block of
// operators, flushed with Z_FULL_FLUSH so that it is byte-aligned and refers to nothing
// before it, repeated; the stream ends properly, with a correct Adler-32 checksum.
std::string decompression_bomb_pdf(std::uint64_t inflated_bytes);

// A PDF of `pages` pages saying "page N", whose page `slow_page` (from 0) holds a
// decompression bomb's content stream of `inflated_bytes` instead, and whose page tree
// counts one page more than it holds: reading it in order is slow at that page and fails
// at the last one.
std::string pdf_with_slow_and_missing_page(std::size_t pages, std::size_t slow_page,
                                           std::uint64_t inflated_bytes);

// A damaged PDF of `pages` pages, each showing "AAA" in one font, whose cross-reference
// table gives a wrong place for the content stream of page `broken_page` (from 0), and
// after whose end a second definition of the font follows, that only a table rebuilt from
// the file's objects finds: the first font draws 'A' as "X", the second as "Y". Reading it
// in order, the engine rebuilds the table at that page, and the pages after it read "YYY".
std::string pdf_whose_table_is_rebuilt_at(std::size_t pages, std::size_t broken_page);

// The exact content stream decompression_bomb_pdf(inflated_bytes) inflates to, for
// checking the fixture itself on small sizes.
std::string decompression_bomb_content(std::uint64_t inflated_bytes);

// A PDF of `pages` pages saying "page N" (from 1), page i in the i % `fonts`th of `fonts`
// composite fonts (Type 0, Identity-H, no ToUnicode: each code is its character). Every font
// is an object of its own with a descendant font of its own, whose CIDToGIDMap is one
// stream shared by all: a FlateDecode stream of about a thousandth of `map_bytes` that
// inflates to `map_bytes` zeros. The engine holds the map as an int for each two bytes in a
// table it doubles as it reads, so that each font holds 2 * `map_bytes` rounded up to a
// power of two: 70 KB of file (8 fonts, a 64 MiB map) make fonts that hold a gigabyte.
std::string pdf_with_large_font_maps(std::size_t pages, std::size_t fonts, std::uint64_t map_bytes);

}  // namespace quillmere::testing
