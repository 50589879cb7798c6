// The page's pictures surveyed by an output device that draws nothing, and the page drawn by
// the Splash output device in grey.
#include "conversion/pdf/page_renderer.h"

#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <goo/gmem.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace quillmere {
namespace {

// Notes each image the page draws, where and how finely, and draws nothing. Images are not
// decoded: only an inline image's data is read past, as the interpreter needs.
class PictureSurvey final : public OutputDev {
  public:
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return false; }
    bool interpretType3Chars() override { return false; }

    void startPage(int /*page*/, GfxState* state, XRef* /*xref*/) override {
        if (state != nullptr) {
            page_width_ = state->getPageWidth();
            page_height_ = state->getPageHeight();
        }
    }

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                       bool invert, bool interpolate, bool inline_image) override {
        note(state, width, height);
        OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inline_image);
    }
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                   GfxImageColorMap* color_map, bool interpolate, const int* mask_colors,
                   bool inline_image) override {
        note(state, width, height);
        OutputDev::drawImage(state, ref, str, width, height, color_map, interpolate, mask_colors,
                             inline_image);
    }
    void drawMaskedImage(GfxState* state, Object* /*ref*/, Stream* /*str*/, int width, int height,
                         GfxImageColorMap* /*color_map*/, bool /*interpolate*/,
                         Stream* /*mask_str*/, int /*mask_width*/, int /*mask_height*/,
                         bool /*mask_invert*/, bool /*mask_interpolate*/) override {
        note(state, width, height);
    }
    void drawSoftMaskedImage(GfxState* state, Object* /*ref*/, Stream* /*str*/, int width,
                             int height, GfxImageColorMap* /*color_map*/, bool /*interpolate*/,
                             Stream* /*mask_str*/, int /*mask_width*/, int /*mask_height*/,
                             GfxImageColorMap* /*mask_color_map*/,
                             bool /*mask_interpolate*/) override {
        note(state, width, height);
    }

    PageSurvey survey() const {
        PageSurvey survey;
        survey.width_inches = page_width_ / 72.0;
        survey.height_inches = page_height_ / 72.0;
        survey.draws_images = draws_images_;
        if (covered_ >= 0.5 * page_width_ * page_height_)
            survey.picture_dots_per_inch = finest_;
        return survey;
    }

  private:
    // The image's unit square goes where the current transformation puts it, in points (the
    // page is run at 72 dots per inch): its width in pixels spans the first axis, its height
    // the second.
    void note(GfxState* state, int width, int height) {
        draws_images_ = true;
        const double* m = state->getCTM();
        const double xs[] = {m[4], m[4] + m[0], m[4] + m[2], m[4] + m[0] + m[2]};
        const double ys[] = {m[5], m[5] + m[1], m[5] + m[3], m[5] + m[1] + m[3]};
        const double left = std::max(0.0, *std::min_element(xs, xs + 4));
        const double right = std::min(page_width_, *std::max_element(xs, xs + 4));
        const double top = std::max(0.0, *std::min_element(ys, ys + 4));
        const double bottom = std::min(page_height_, *std::max_element(ys, ys + 4));
        const double across = std::hypot(m[0], m[1]);
        const double down = std::hypot(m[2], m[3]);
        if (right <= left || bottom <= top || across <= 0 || down <= 0)
            return;  // off the page, or drawn to nothing
        covered_ += (right - left) * (bottom - top);
        finest_ = std::max({finest_, width * 72.0 / across, height * 72.0 / down});
    }

    double page_width_ = 0;
    double page_height_ = 0;
    bool draws_images_ = false;
    double covered_ = 0;  // square points, images that overlap counted for each
    double finest_ = 0;
};

// The drawing's size in pixels along a side of `points`, as the renderer rounds it.
int pixels_along(double points, double dots_per_inch) {
    return static_cast<int>(points * dots_per_inch / 72.0 + 0.5);
}

}  // namespace

PageSurvey survey_page(Page& page) {
    PictureSurvey survey;
    page.display(&survey, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/true, /*printing=*/false);
    return survey.survey();
}

RenderedPage render_page(PDFDoc& document, Page& page, double dots_per_inch) {
    SplashColor paper;
    paper[0] = 0xFF;
    SplashOutputDev renderer(splashModeMono8, 1, false, paper);
    renderer.startDoc(&document);
    page.display(&renderer, dots_per_inch, dots_per_inch, 0, /*useMediaBox=*/false,
                 /*crop=*/true, /*printing=*/false);

    // The drawing is taken from the renderer without a copy, and its transparency, which
    // a page drawn on white paper does not need, is let go with the rest of the renderer's.
    const std::unique_ptr<SplashBitmap> bitmap(renderer.takeBitmap());
    // A renderer that could not have the memory for the page draws it on a single pixel.
    const bool turned = page.getRotate() % 180 != 0;
    const int width =
        pixels_along(turned ? page.getCropHeight() : page.getCropWidth(), dots_per_inch);
    const int height =
        pixels_along(turned ? page.getCropWidth() : page.getCropHeight(), dots_per_inch);
    if (bitmap->getDataPtr() == nullptr || bitmap->getWidth() + 1 < width ||
        bitmap->getHeight() + 1 < height)
        throw std::bad_alloc();

    RenderedPage rendered;
    rendered.width = bitmap->getWidth();
    rendered.height = bitmap->getHeight();
    rendered.row_bytes = bitmap->getRowSize();
    rendered.pixels = std::shared_ptr<const unsigned char>(
        bitmap->takeData(),
        [](const unsigned char* data) { gfree(const_cast<unsigned char*>(data)); });
    return rendered;
}

}  // namespace quillmere
