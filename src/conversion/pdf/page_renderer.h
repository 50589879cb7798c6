// Drawing a page in grey with the engine's own renderer (Splash), for text recognition.
#pragma once

#include <vector>

class PDFDoc;
class Page;

namespace quillmere {

// A page drawn in grey, and whether it draws any image (a scanned page does).
struct RenderedPage {
    std::vector<unsigned char> pixels;  // one byte a pixel, 0 black, 255 white, rows top down
    int width = 0;
    int height = 0;
    int row_bytes = 0;
    int dots_per_inch = 0;
    bool draws_images = false;
};

// Draws `page` of `document` at `dots_per_inch`, or less where the page is so large that
// its drawing would pass a hundred million pixels, or `largest_side` pixels across or down.
RenderedPage render_page(PDFDoc& document, Page& page, int dots_per_inch, int largest_side);

}  // namespace quillmere
