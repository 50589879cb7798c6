// Each glyph the engine draws, turned into a Glyph (position, advance, direction, size in
// ems) for the line assembly; /ActualText spans replace the glyphs they cover.
#include "conversion/pdf/glyph_collector.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <UTF.h>
#include <goo/GooString.h>
#include <goo/gmem.h>

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// The font size counts in ems only where the font's glyph space has its em as one unit of
// text space, as ordinary fonts do. A Type 3 font may have any glyph space (a bitmap font's
// is often its pixels, with a tiny font size to match), so its em is taken from its
// bounding box instead.
double type3_em_scale(GfxState* state) {
    const auto& font = state->getFont();
    if (!font || font->getType() != fontType3)
        return 1.0;
    const double* box = font->getFontBBox();
    const double* matrix = font->getFontMatrix();
    const double height = std::abs(box[3] - box[1]) * std::hypot(matrix[2], matrix[3]);
    return std::isfinite(height) && height > 1e-3 && height < 1e4 ? height : 1.0;
}

// The baseline runs along the text space's x axis; for vertical writing, along the pen's
// movement.
void set_direction(GfxState* state, Glyph& glyph) {
    double along_x = 0;
    double along_y = 0;
    const auto& font = state->getFont();
    if (font && font->getWMode() == 1) {
        along_x = glyph.advance_x;
        along_y = glyph.advance_y;
    } else {
        const double* matrix = state->getTextMat();
        const double scale = state->getHorizScaling() < 0 ? -1.0 : 1.0;
        state->transformDelta(matrix[0] * scale, matrix[1] * scale, &along_x, &along_y);
    }
    const double length = std::hypot(along_x, along_y);
    if (length > 1e-9 && std::isfinite(length)) {
        glyph.direction_x = along_x / length;
        glyph.direction_y = along_y / length;
    }
}

}  // namespace

void ActualTextSpan::cover(const Glyph& next) {
    if (!drawn) {
        glyph = next;
        drawn = true;
        return;
    }
    glyph.advance_x = next.x + next.advance_x - glyph.x;
    glyph.advance_y = next.y + next.advance_y - glyph.y;
    glyph.size = std::max(glyph.size, next.size);
}

void GlyphCollector::startPage(int /*page*/, GfxState* /*state*/, XRef* /*xref*/) {
    static_cast<void>(lines_.finish());  // anything left from a page that failed
    span_.reset();
}

void GlyphCollector::drawChar(GfxState* state, double x, double y, double dx, double dy,
                              double origin_x, double origin_y, CharCode /*code*/, int /*bytes*/,
                              const Unicode* unicode, int unicode_length) {
    Glyph glyph;
    state->transform(x - origin_x, y - origin_y, &glyph.x, &glyph.y);
    state->transformDelta(dx, dy, &glyph.advance_x, &glyph.advance_y);
    glyph.size = state->getTransformedFontSize() * type3_em_scale(state);
    set_direction(state, glyph);
    if (span_) {
        span_->cover(glyph);
        return;
    }
    if (unicode == nullptr || unicode_length <= 0)
        return;
    characters_.clear();
    for (int i = 0; i < unicode_length; ++i)
        characters_.push_back(static_cast<char32_t>(unicode[i]));
    lines_.add(glyph, characters_);
}

void GlyphCollector::beginActualText(GfxState* /*state*/, const GooString* text) {
    span_.emplace();
    if (text == nullptr)
        return;
    Unicode* decoded = nullptr;
    const int length = TextStringToUCS4(text->toStr(), &decoded);
    for (int i = 0; i < length; ++i)
        span_->text.push_back(static_cast<char32_t>(decoded[i]));
    gfree(decoded);
}

void GlyphCollector::endActualText(GfxState* /*state*/) {
    if (span_ && span_->drawn)
        lines_.add(span_->glyph, span_->text);
    span_.reset();
}

}  // namespace quillmere
