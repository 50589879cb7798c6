// Each glyph the engine draws, turned into a Glyph (position, advance, direction, size in
// ems, the font's height) for the line assembly; /ActualText spans replace the glyphs they
// cover; glyph names stand in for characters the engine could not tell.
#include "conversion/pdf/glyph_collector.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <UTF.h>
#include <goo/GooString.h>
#include <goo/gmem.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// The baseline's direction from a vector along it; a glyph keeps its default (left to
// right) when the vector has no length.
void set_direction(double along_x, double along_y, Glyph& glyph) {
    const double length = std::hypot(along_x, along_y);
    if (length > 1e-9 && std::isfinite(length)) {
        glyph.direction_x = along_x / length;
        glyph.direction_y = along_y / length;
    }
}

// The baseline of horizontal writing runs along the text space's x axis (for vertical
// writing it runs along the pen's movement, glyph by glyph).
void set_horizontal_direction(GfxState* state, Glyph& glyph) {
    double along_x = 0;
    double along_y = 0;
    const double* matrix = state->getTextMat();
    const double scale = state->getHorizScaling() < 0 ? -1.0 : 1.0;
    state->transformDelta(matrix[0] * scale, matrix[1] * scale, &along_x, &along_y);
    set_direction(along_x, along_y, glyph);
}

// What a glyph's size and horizontal direction depend on besides its font: the font size,
// the linear parts of the text matrix and of the transformation matrix, and the horizontal
// scaling. Compared by their bits, so that a state that differs in any way, however
// slightly (or in the sign of a zero), is measured again.
std::array<double, 10> text_state_key(GfxState* state) {
    const double* text = state->getTextMat();
    const double* ctm = state->getCTM();
    return {state->getFontSize(), text[0], text[1], text[2], text[3],
            ctm[0],               ctm[1],  ctm[2],  ctm[3],  state->getHorizScaling()};
}

// The part of the pen's movement after a glyph that is no part of the glyph, in user space:
// the character spacing (Tc), and the word spacing (Tw) that a one-byte space code gets, as
// the engine adds them. What is left is the glyph's own width, so that a gap made by
// spacing shows as a gap between glyphs and a space whose width spacing cancels covers
// nothing.
std::pair<double, double> added_spacing(GfxState* state, CharCode code, int bytes) {
    double spacing = state->getCharSpace();
    if (bytes == 1 && code == 0x20)
        spacing += state->getWordSpace();
    if (spacing == 0)
        return {0.0, 0.0};
    const auto& font = state->getFont();
    const bool vertical = font && font->getWMode() == 1;
    double x = 0;
    double y = 0;
    state->textTransformDelta(vertical ? 0 : spacing * state->getHorizScaling(),
                              vertical ? spacing : 0, &x, &y);
    return {x, y};
}

// The glyph names of TeX's math symbol encoding (OMS), which Computer Modern's CMSY fonts
// use: a font drawn without its program or its names still says what its codes are.
constexpr std::string_view oms_names =
    "minus periodcentered multiply asteriskmath divide diamondmath plusminus minusplus "
    "circleplus circleminus circlemultiply circledivide circledot circlecopyrt "
    "openbullet bullet equivasymptotic equivalence reflexsubset reflexsuperset lessequal "
    "greaterequal precedesequal followsequal similar approxequal propersubset "
    "propersuperset lessmuch greatermuch precedes follows arrowleft arrowright arrowup "
    "arrowdown arrowboth arrownortheast arrowsoutheast similarequal arrowdblleft "
    "arrowdblright arrowdblup arrowdbldown arrowdblboth arrownorthwest arrowsouthwest "
    "proportional prime infinity element owner triangle triangleinv negationslash mapsto "
    "universal existential logicalnot emptyset Rfractur Ifractur latticetop "
    "perpendicular aleph A B C D E F G H I J K L M N O P Q R S T U V W X Y Z union "
    "intersection unionmulti logicaland logicalor turnstileleft turnstileright floorleft "
    "floorright ceilingleft ceilingright braceleft braceright angbracketleft "
    "angbracketright bar bardbl arrowbothv arrowdblbothv backslash wreathproduct radical "
    "coproduct nabla integral unionsq intersectionsq subsetsqequal supersetsqequal "
    "section dagger daggerdbl paragraph club diamond heart spade";

// The name of code `code` in OMS, the code'th word of oms_names.
std::string oms_name(CharCode code) {
    std::size_t begin = 0;
    for (CharCode i = 0; i < code && begin != std::string_view::npos; ++i) {
        begin = oms_names.find(' ', begin);
        if (begin != std::string_view::npos)
            ++begin;
    }
    if (begin == std::string_view::npos)
        return {};
    return std::string(oms_names.substr(begin, oms_names.find(' ', begin) - begin));
}

// Whether two keys hold the same bits, asked for every glyph: compared inline, a word at a
// time, rather than by a call to memcmp.
bool same_bits(const std::array<double, 10>& a, const std::array<double, 10>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    }
    return true;
}

bool is_control(Unicode c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Tab, line feed, line tabulation, form feed, carriage return, next line.
bool is_control_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

// The font's name less a subset prefix ("ABCDEF+CMSY10" is CMSY10).
std::string_view base_font_name(const GfxFont& font) {
    const auto& name = font.getName();
    if (!name)
        return {};
    std::string_view base = *name;
    const std::size_t plus = base.find('+');
    if (plus == 6)
        base.remove_prefix(plus + 1);
    return base;
}

// A height in ems that a font may sensibly reach above or below its baseline.
bool plausible(double ems) {
    return std::isfinite(ems) && ems >= 0 && ems <= 3;
}

// Whether a glyph name marks an Arabic form that joins the next letter ("beh.init",
// "uni0644.medi").
bool names_joining_form(const char* name) {
    if (name == nullptr)
        return false;
    const std::string_view glyph_name(name);
    return glyph_name.ends_with(".init") || glyph_name.ends_with(".medi");
}

// The glyph names of a simple font's encoding; null for other fonts.
char** glyph_names(GfxFont& font) {
    return font.isCIDFont() ? nullptr : static_cast<Gfx8BitFont&>(font).getEncoding();
}

}  // namespace

// How far the font reaches above and below the baseline: its bounding box, which holds
// glyphs that hang below it (TeX's radical sign), or failing that its ascent and descent.
const GlyphCollector::FontFacts& GlyphCollector::font_facts(GfxState* state) {
    const auto& font = state->getFont();
    if (font.get() == font_.font)
        return font_;
    if (!font) {
        font_ = FontFacts();
        return font_;
    }
    // Text switches between a page's few fonts all the time: what is known of each is kept
    // for the page.
    const auto known =
        std::find_if(page_fonts_.begin(), page_fonts_.end(),
                     [&](const FontFacts& facts) { return facts.font == font.get(); });
    if (known != page_fonts_.end()) {
        font_ = *known;
        return font_;
    }
    font_ = FontFacts();
    font_.font = font.get();
    learn_font(*font);
    page_fonts_.push_back(font_);
    // Held for the page, so that no other font takes its address meanwhile.
    page_font_owners_.push_back(font);
    return font_;
}

// The glyphs of a text run share its text state: their size and direction are measured
// when the state or the font changes, not for each glyph.
const GlyphCollector::TextStateFacts& GlyphCollector::text_state_facts(GfxState* state) {
    const GfxFont* font = state->getFont().get();
    const std::array<double, 10> key = text_state_key(state);
    if (text_state_.known && text_state_.font == font && same_bits(text_state_.key, key)) {
        return text_state_;
    }
    text_state_.known = true;
    text_state_.font = font;
    text_state_.key = key;
    text_state_.vertical = font != nullptr && font->getWMode() == 1;
    text_state_.size = state->getTransformedFontSize() * type3_em_scale(state);
    Glyph directed;
    if (!text_state_.vertical)
        set_horizontal_direction(state, directed);
    text_state_.direction_x = directed.direction_x;
    text_state_.direction_y = directed.direction_y;
    return text_state_;
}

void GlyphCollector::learn_font(GfxFont& font) {
    const double* box = font.getFontBBox();
    if (font.getType() == fontType3) {
        // A Type 3 font's em is its bounding box's height (see type3_em_scale).
        const double height = box[3] - box[1];
        if (std::isfinite(height) && height > 1e-9 && plausible(box[3] / height) &&
            plausible(-box[1] / height)) {
            font_.ascent = box[3] / height;
            font_.descent = -box[1] / height;
        }
    } else if (box[3] > box[1] && plausible(box[3]) && plausible(-box[1])) {
        font_.ascent = box[3];
        font_.descent = -box[1];
    } else if (plausible(font.getAscent()) && plausible(-font.getDescent()) &&
               font.getAscent() > 0) {
        font_.ascent = font.getAscent();
        font_.descent = -font.getDescent();
    }
    const std::string_view name = base_font_name(font);
    font_.tex_math_symbols =
        name.starts_with("CMSY") || name.starts_with("cmsy") || name.starts_with("LMMathSymbols");
    if (char** names = glyph_names(font)) {
        for (int code = 0; code < 256 && !font_.names_joining_forms; ++code)
            font_.names_joining_forms = names_joining_form(names[code]);
    }
}

// The character that the glyph's name gives, from the font's encoding or, for a TeX font
// of a known encoding, from that encoding; 0 when no name tells.
char32_t GlyphCollector::character_by_name(GfxState* state, CharCode code) const {
    const auto& font = state->getFont();
    if (!font || code > 255)
        return 0;
    char** names = glyph_names(*font);
    const char* name = names != nullptr ? names[code] : nullptr;
    Unicode found = name != nullptr ? globalParams->mapNameToUnicodeText(name) : 0;
    if ((found == 0 || is_control(found)) && font_.tex_math_symbols && code < 128)
        found = globalParams->mapNameToUnicodeText(oms_name(code).c_str());
    return found == 0 || is_control(found) ? 0 : static_cast<char32_t>(found);
}

bool GlyphCollector::joins_next(GfxState* state, CharCode code) const {
    if (!font_.names_joining_forms || code > 255)
        return false;
    return names_joining_form(glyph_names(*state->getFont())[code]);
}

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

void GlyphCollector::startPage(int /*page*/, GfxState* state, XRef* /*xref*/) {
    static_cast<void>(lines_.finish());  // anything left from a page that failed
    lines_.set_page_height(state != nullptr ? state->getPageHeight() : 0);
    span_.reset();
    forget_page_fonts();
}

// The engine calls this while the page's fonts are still its own, so they go back with its
// other objects of the page rather than after the next page has been set up: held longer,
// they keep the top of the heap from being given back and taken again page after page.
void GlyphCollector::endPage() {
    forget_page_fonts();
}

void GlyphCollector::forget_page_fonts() {
    font_ = FontFacts();  // the next page's fonts are new objects
    text_state_ = TextStateFacts();
    in_string_ = false;
    page_fonts_.clear();
    page_font_owners_.clear();
}

void GlyphCollector::beginString(GfxState* state, const GooString* /*text*/) {
    static_cast<void>(text_state_facts(state));
    static_cast<void>(font_facts(state));
    in_string_ = true;
}

void GlyphCollector::drawChar(GfxState* state, double x, double y, double dx, double dy,
                              double origin_x, double origin_y, CharCode code, int bytes,
                              const Unicode* unicode, int unicode_length) {
    Glyph glyph;
    state->transform(x - origin_x, y - origin_y, &glyph.x, &glyph.y);
    const auto [spacing_x, spacing_y] = added_spacing(state, code, bytes);
    state->transformDelta(dx - spacing_x, dy - spacing_y, &glyph.advance_x, &glyph.advance_y);
    const TextStateFacts& text_state = in_string_ ? text_state_ : text_state_facts(state);
    glyph.size = text_state.size;
    if (text_state.vertical) {
        set_direction(glyph.advance_x, glyph.advance_y, glyph);
    } else {
        glyph.direction_x = text_state.direction_x;
        glyph.direction_y = text_state.direction_y;
    }
    const FontFacts& facts = in_string_ ? font_ : font_facts(state);
    glyph.ascent = facts.ascent;
    glyph.descent = facts.descent;
    if (span_) {
        span_->cover(glyph);
        return;
    }
    glyph.joins_next = joins_next(state, code);
    glyph.in_annotation = in_annotation_;
    // Nearly every glyph is one character that is no control: it goes to the lines as it is.
    if (unicode != nullptr && unicode_length == 1 && !is_control(unicode[0])) {
        const auto character = static_cast<char32_t>(unicode[0]);
        lines_.add(glyph, std::u32string_view(&character, 1));
        return;
    }
    characters_.clear();
    if (unicode != nullptr) {
        for (int i = 0; i < unicode_length; ++i)
            characters_.push_back(static_cast<char32_t>(unicode[i]));
    }
    // A glyph the engine gives no character, or a control character, for may still be
    // named (a TeX bullet from a math font without a character map).
    if (characters_.empty() || (characters_.size() == 1 && is_control(characters_.front()))) {
        const char32_t named = character_by_name(state, code);
        if (named != 0)
            characters_.assign(1, named);
    }
    // A glyph whose text is white space of a control's kind (a tab: some producers map
    // their space glyph so) is a space; the cleaning would take the control away, and the
    // words on either side would run together.
    if (characters_.size() == 1 && is_control_white_space(characters_.front()))
        characters_.front() = U' ';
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
