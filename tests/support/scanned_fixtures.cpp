// Scanned pages drawn with the engine's own renderer and wrapped as grey pictures, and the
// word similarity that recognised text is held to.
#include "support/scanned_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "conversion/pdf/pdf_engine.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"

namespace quillmere::testing {
namespace {

struct Picture {
    std::string pixels;  // one byte a pixel, rows top down, no padding
    int width = 0;
    int height = 0;
};

// Rows lie row_bytes apart and may be longer than the width, so each is copied on its own and its
// padding dropped; the result can then be indexed as y * width + x.
Picture picture_of(const RenderedPage& page) {
    Picture picture{std::string(), page.width, page.height};
    picture.pixels.reserve(static_cast<std::size_t>(page.width * page.height));
    for (int row = 0; row < page.height; ++row) {
        const auto* start = page.pixels.get() + static_cast<std::ptrdiff_t>(row) * page.row_bytes;
        picture.pixels.append(reinterpret_cast<const char*>(start),
                              static_cast<std::size_t>(page.width));
    }
    return picture;
}

// The picture turned a quarter clockwise.
Picture turned(const Picture& picture) {
    // Width and height change places; the loops then write each pixel once, so none of the fill is
    // left.
    Picture out{std::string(picture.pixels.size(), '\xFF'), picture.height, picture.width};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The bottom row becomes the left column: in a picture 2 wide and 3 high, pixel (0, 2)
            // moves to (0, 0), and pixel (0, 0) to (2, 0).
            const int turned_x = picture.height - 1 - y;
            const int turned_y = x;
            out.pixels[static_cast<std::size_t>(turned_y * out.width + turned_x)] =
                picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        }
    }
    return out;
}

std::string deflated(const std::string& data) {
    // `size` goes in as the room in `out`, which compressBound makes enough for the worst case,
    // and comes back as the length written; the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  6) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

}  // namespace

std::string scanned_pdf(const std::string& text_pdf, const ScanOptions& options) {
    TempDir dir;
    write_bytes(dir / "text.pdf", text_pdf);
    // Declared after `dir`, so the document is destroyed before the folder holding its file is
    // removed.
    const PdfDocument document(dir / "text.pdf");
    // 1 catalog, 2 page tree, 3 font, then per page: the page, its contents, its picture.
    std::vector<std::string> objects = {pdf::catalog, "", pdf::helvetica};
    std::vector<int> kids;
    const int pages = document.page_count();
    for (int i = 0; i < pages; ++i) {
        Picture picture = picture_of(document.render_page(i, options.dots_per_inch));
        if (options.turned)
            picture = turned(picture);
        // Points are 72 to the inch: 2550 pixels at 300 dots per inch give 612. The picture is
        // already turned here, so its box turns with it.
        const double width = options.page_points ? options.page_points->first
                                                 : picture.width * 72.0 / options.dots_per_inch;
        const double height = options.page_points ? options.page_points->second
                                                  : picture.height * 72.0 / options.dots_per_inch;
        // Object n sits at objects[n - 1], so the first page is 4, its contents 5, its picture 6,
        // and the second page 7. The three push_backs must keep that order, as the page refers to
        // page + 1 and page + 2.
        const int page = static_cast<int>(objects.size()) + 1;
        kids.push_back(page);
        std::ostringstream box;
        box << "[0 0 " << width << " " << height << "]";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() +
                          " /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 " +
                          pdf::ref(page + 2) + " >> >> /Contents " + pdf::ref(page + 1) + " >>");
        std::ostringstream content;
        // An image fills the unit square, so the matrix stretches it over the page; Q undoes that
        // before text is placed in points.
        content << "q " << width << " 0 0 " << height << " 0 0 cm /Im1 Do Q\n";
        const auto index = static_cast<std::size_t>(i);
        // The lists may be shorter than the document. Text mode 3 neither fills nor strokes the
        // letters.
        if (index < options.invisible_text.size() && !options.invisible_text[index].empty())
            content << "BT 3 Tr /F1 12 Tf 72 720 Td "
                    << pdf::raw_literal(options.invisible_text[index]) << " Tj ET\n";
        if (index < options.visible_text.size() && !options.visible_text[index].empty())
            content << "BT /F1 12 Tf 72 40 Td " << pdf::raw_literal(options.visible_text[index])
                    << " Tj ET\n";
        objects.push_back(pdf::stream(content.str()));
        objects.push_back(pdf::stream(deflated(picture.pixels),
                                      "/Type /XObject /Subtype /Image /Width " +
                                          std::to_string(picture.width) + " /Height " +
                                          std::to_string(picture.height) +
                                          " /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                          "/Filter /FlateDecode"));
    }
    // The slot stayed empty until the loop had numbered the pages.
    objects[1] = pdf::page_tree(kids, static_cast<std::size_t>(pages));
    return pdf::assemble(objects);
}

GreyImage scanned_picture(const std::string& text_pdf, int quarter_turns, int dots_per_inch) {
    TempDir dir;
    write_bytes(dir / "text.pdf", text_pdf);
    Picture picture = picture_of(PdfDocument(dir / "text.pdf").render_page(0, dots_per_inch));
    // Brings the count into 0 to 3: -1 gives 3 turns, 5 gives 1.
    for (int turn = 0; turn < ((quarter_turns % 4) + 4) % 4; ++turn)
        picture = turned(picture);
    auto pixels = std::make_shared<const std::string>(std::move(picture.pixels));
    const auto* first = reinterpret_cast<const unsigned char*>(pixels->data());
    // The pointer shares ownership of the string but points at its bytes, so the pixels live as
    // long as the image needs them.
    return {std::shared_ptr<const unsigned char>(pixels, first), picture.width, picture.height,
            picture.width, dots_per_inch};
}

double word_similarity(const std::string& truth, const std::string& text) {
    const auto words_of = [](const std::string& s) {
        std::vector<std::string> words;
        std::istringstream in(s);
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    };
    const std::vector<std::string> a = words_of(truth);
    const std::vector<std::string> b = words_of(text);
    // Avoids 0 / 0; where just one text is empty the result is 0.
    if (a.empty() && b.empty())
        return 1.0;
    // Two rows of the table are enough: previous[j] is the longest common subsequence of the words
    // of `a` handled so far and the first j words of `b`. Index 0 stays 0.
    std::vector<std::size_t> previous(b.size() + 1, 0);
    std::vector<std::size_t> current(b.size() + 1, 0);
    for (const std::string& word : a) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] =
                word == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        }
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`. "a b c" against "a c" gives 2 / 3.
    return static_cast<double>(previous[b.size()]) /
           static_cast<double>(std::max(a.size(), b.size()));
}

}  // namespace quillmere::testing
