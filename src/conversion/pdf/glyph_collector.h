// The output device that the engine draws a page into: it keeps only the glyphs, with their
// characters and geometry, and hands them to the line assembly in drawing order.
#pragma once

#include <OutputDev.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/pdf/line_assembly.h"

class GfxFont;
class GfxState;
class GooString;

namespace quillmere {

// The glyphs of one /ActualText span, taken together.
struct ActualTextSpan {
    std::u32string text;
    Glyph glyph;  // from the first glyph's origin to the last one's end
    bool drawn = false;

    void cover(const Glyph& next);
};

// Receives every glyph the interpreter draws on a page; everything else is skipped.
class GlyphCollector final : public OutputDev {
  public:
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }

    void startPage(int page, GfxState* state, XRef* xref) override;
    void endPage() override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double origin_x,
                  double origin_y, CharCode code, int bytes, const Unicode* unicode,
                  int unicode_length) override;

    // The glyphs of one string share its text state and font, which are looked at once,
    // as the string begins: inside it the engine only moves the pen.
    void beginString(GfxState* state, const GooString* text) override;
    void endString(GfxState* /*state*/) override { in_string_ = false; }

    // Marked content with /ActualText gives the text that its glyphs stand for (a word
    // drawn with fallback glyphs, a ligature, a hyphen that is only for show): that text
    // replaces theirs, as one glyph over the place they cover.
    void beginActualText(GfxState* state, const GooString* text) override;
    void endActualText(GfxState* state) override;

    // The engine draws the page's annotations now, after its content (form fields' values
    // among them): their glyphs are told apart.
    void begin_annotation() { in_annotation_ = true; }

    // The page's text once it has been drawn.
    std::string finish_page() {
        in_annotation_ = false;
        return lines_.finish();
    }

    // What the collector knows of the font it last drew with.
    struct FontFacts {
        const GfxFont* font = nullptr;
        double ascent = 0.8;
        double descent = 0.2;
        bool tex_math_symbols = false;     // Computer Modern's math symbols (OMS encoding)
        bool names_joining_forms = false;  // some glyph names mark Arabic joining forms
    };

    // The size and direction of the glyphs drawn in the text state last seen (see
    // text_state_facts).
    struct TextStateFacts {
        std::array<double, 10> key{};
        const GfxFont* font = nullptr;
        bool known = false;
        bool vertical = false;  // the direction is then each glyph's own
        double size = 0;
        double direction_x = 1;
        double direction_y = 0;
    };

  private:
    const FontFacts& font_facts(GfxState* state);
    const TextStateFacts& text_state_facts(GfxState* state);
    void forget_page_fonts();
    void learn_font(GfxFont& font);
    char32_t character_by_name(GfxState* state, CharCode code) const;
    bool joins_next(GfxState* state, CharCode code) const;

    LineAssembler lines_;
    FontFacts font_;
    TextStateFacts text_state_;
    std::vector<FontFacts> page_fonts_;
    std::vector<std::shared_ptr<GfxFont>> page_font_owners_;
    std::optional<ActualTextSpan> span_;
    std::u32string characters_;
    bool in_annotation_ = false;
    bool in_string_ = false;  // text_state_ and font_ are those of the string being drawn
};

}  // namespace quillmere
