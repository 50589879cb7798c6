// The Splash output device in grey, watching whether the page draws an image.
#include "conversion/pdf/page_renderer.h"

#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmere {
namespace {

// At one grey byte a pixel, this holds a page's bitmap to about 100 MB.
constexpr double most_pixels = 100e6;

// Splash drawing in grey, noting any image the page draws.
class WatchingRenderer final : public SplashOutputDev {
  public:
    // Row padding of 1 leaves no filler bytes at the end of a row, so a row takes as many bytes as
    // it has pixels.
    WatchingRenderer(SplashColorPtr paper) : SplashOutputDev(splashModeMono8, 1, false, paper) {}

    // Set by the four overrides below and never reset, so it speaks for one page only as long as
    // each page gets its own renderer.
    bool drew_image = false;

    // A stencil painted in the fill colour counts as an image too. Like the other overrides, this
    // one passes its arguments on unchanged, so watching does not alter what is drawn.
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                       bool invert, bool interpolate, bool inline_image) override {
        drew_image = true;
        SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate,
                                       inline_image);
    }
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                   GfxImageColorMap* color_map, bool interpolate, const int* mask_colors,
                   bool inline_image) override {
        drew_image = true;
        SplashOutputDev::drawImage(state, ref, str, width, height, color_map, interpolate,
                                   mask_colors, inline_image);
    }
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* color_map, bool interpolate, Stream* mask_str,
                         int mask_width, int mask_height, bool mask_invert,
                         bool mask_interpolate) override {
        drew_image = true;
        SplashOutputDev::drawMaskedImage(state, ref, str, width, height, color_map, interpolate,
                                         mask_str, mask_width, mask_height, mask_invert,
                                         mask_interpolate);
    }
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* color_map, bool interpolate, Stream* mask_str,
                             int mask_width, int mask_height, GfxImageColorMap* mask_color_map,
                             bool mask_interpolate) override {
        drew_image = true;
        SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, color_map, interpolate,
                                             mask_str, mask_width, mask_height, mask_color_map,
                                             mask_interpolate);
    }
};

}  // namespace

// Renders at the resolution asked for, or lower where the pixel cap or `largest_side` demands it,
// never higher. `largest_side` must be above 1, or the resolution falls to 0 or less.
RenderedPage render_page(PDFDoc& document, Page& page, int dots_per_inch, int largest_side) {
    // At least one point a side, so that an empty crop box cannot cause a division by zero below.
    // A quarter turn of the page swaps the sides but changes neither their product nor the longer
    // one.
    const double width_points = std::max(1.0, page.getCropWidth());
    const double height_points = std::max(1.0, page.getCropHeight());
    double dpi = dots_per_inch;
    const double pixels = width_points * height_points * dpi * dpi / (72.0 * 72.0);
    // Pixels grow with the square of the resolution, hence the root: 7200 by 7200 points at 300
    // dpi would be 900 million pixels, so dpi is multiplied by 1/3 and becomes 100, giving 10000
    // by 10000.
    if (pixels > most_pixels)
        dpi *= std::sqrt(most_pixels / pixels);
    // A pixel less than the side allows, for the rounding of the page's edges.
    const double longest_points = std::max(width_points, height_points);
    // With a largest side of 3001 and a page 792 points high, this allows 3000 * 72 / 792, about
    // 272.7 dpi.
    dpi = std::min(dpi, (largest_side - 1) * 72.0 / longest_points);

    SplashColor paper;
    paper[0] = 0xFF;
    WatchingRenderer renderer(paper);
    // Must come before display(), since it sets up the font engine that text is drawn with.
    renderer.startDoc(&document);
    page.display(&renderer, dpi, dpi, 0, /*useMediaBox=*/false, /*crop=*/true,
                 /*printing=*/false);

    RenderedPage rendered;
    // Known only once display() has run.
    rendered.draws_images = renderer.drew_image;
    // Rounded, so it can differ slightly from the resolution drawn at: 272.7 is reported as 273.
    rendered.dots_per_inch = static_cast<int>(std::lround(dpi));
    SplashBitmap* bitmap = renderer.getBitmap();
    rendered.width = bitmap->getWidth();
    rendered.height = bitmap->getHeight();
    rendered.row_bytes = bitmap->getRowSize();
    const auto size =
        static_cast<std::size_t>(rendered.row_bytes) * static_cast<std::size_t>(rendered.height);
    rendered.pixels.resize(size);
    // The bitmap belongs to the renderer, which ends with this function, so its pixels are copied
    // out.
    std::memcpy(rendered.pixels.data(), bitmap->getDataPtr(), size);
    return rendered;
}

}  // namespace quillmere
