// What the extraction cases share in drawing their pages: lines and words of Helvetica set
// at given places, and the joins of their expected text. The PDF writer's names are at hand
// here without their namespace.
#pragma once

#include <string>
#include <vector>

#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"

namespace quillmere::testing::extraction {

using pdf::add_cid_font;
using pdf::cid_string;
using pdf::CidGlyph;
using pdf::CodeText;
using pdf::Document;
using pdf::font_resources;
using pdf::glyph_for;
using pdf::glyph_with_code;
using pdf::helvetica;
using pdf::helvetica_advance;
using pdf::helvetica_width;
using pdf::hex2;
using pdf::hex4;
using pdf::literal;
using pdf::num;
using pdf::ref;
using pdf::stream;
using pdf::to_unicode_cmap;

// Lines of Helvetica (/F1) drawn top down from (x, y) with 1.2 × size leading.
std::string lines_at(double size, double x, double y, const std::vector<std::string>& lines);

// Words of one line each placed on its own at absolute positions, `gap` points apart, with
// no space characters; inside a BT block with the font already set.
std::string words_placed(const std::vector<std::string>& words, double size, double x, double y,
                         double gap);

// The words' advances together, in Helvetica at `size`.
double words_width(const std::vector<std::string>& words, double size);

// Words joined by single spaces, and lines by line feeds.
std::string join_words(const std::vector<std::string>& words);
std::string join(const std::vector<std::string>& lines);

// A fault of the fixture itself (a line wider than its measure, say): logic_error.
void require(bool condition, const char* what);

// Shows one byte of the current font at (x, y); inside a BT block.
std::string glyph_at(double x, double y, unsigned char code);

}  // namespace quillmere::testing::extraction
