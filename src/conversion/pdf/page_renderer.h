// Drawing a page in grey with the engine's own renderer (Splash), for text recognition, and
// what the page's pictures are, found before it is drawn.
#pragma once

#include <memory>

class PDFDoc;
class Page;

namespace quillmere {

// What a page draws, as far as choosing how finely to draw it needs: found by running its
// contents without drawing anything (no image is decoded), so that it costs little.
struct PageSurvey {
    double width_inches = 0;  // the page as it is drawn (its crop box, turned by /Rotate)
    double height_inches = 0;
    bool draws_images = false;
    // Where the page is a picture (its images together cover at least half of it, as a
    // scanned page's one image does): the finest resolution of those images on the page,
    // in pixels per inch, beyond which a drawing of the page holds nothing more; 0 elsewhere.
    double picture_dots_per_inch = 0;
};

PageSurvey survey_page(Page& page);

// A page drawn in grey.
struct RenderedPage {
    // row_bytes * height bytes, one a pixel, 0 black, 255 white, rows top down; shared, so
    // that whoever takes the picture on can let it go as soon as it holds its own copy.
    std::shared_ptr<const unsigned char> pixels;
    int width = 0;
    int height = 0;
    int row_bytes = 0;
};

// Draws `page` of `document` at `dots_per_inch`. Throws std::bad_alloc when the renderer
// cannot have the memory for the drawing (which it would otherwise leave blank).
RenderedPage render_page(PDFDoc& document, Page& page, double dots_per_inch);

}  // namespace quillmere
