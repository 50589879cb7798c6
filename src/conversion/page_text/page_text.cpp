// One page's text: the text layer, cleaned, or the recognised picture of a scanned page.
#include "conversion/page_text/page_text.h"

#include <utility>

#include "conversion/model/conversion_error.h"
#include "conversion/ocr/text_recognition.h"
#include "conversion/text/text_cleaning.h"

namespace quillmere {
namespace {

// Scanned pages are drawn at the resolution recognition reads best, in grey.
constexpr int recognition_dots_per_inch = 300;

}  // namespace

PageTextReading::PageTextReading(std::string recognition_languages,
                                 std::function<void(std::uint64_t page)> recognising)
    : languages_(std::move(recognition_languages)), recognising_(std::move(recognising)) {}

PageTextReading::~PageTextReading() = default;

std::string PageTextReading::text_of(const PdfDocument& document, std::uint64_t page) {
    std::string text = clean_text(document.page_text(static_cast<int>(page)));
    if (languages_.empty() || !holds_only_white_space(text))
        return text;
    const std::string recognised = recognised_text_of(document, page);
    return recognised.empty() ? text : clean_text(recognised);
}

PagesText PageTextReading::every_page(const PdfDocument& document) {
    const auto page_count = static_cast<std::uint64_t>(document.page_count());
    PagesText pages_text;
    pages_text.reserve(static_cast<std::size_t>(page_count));
    for (std::uint64_t page = 0; page < page_count; ++page)
        pages_text.push_back(text_of(document, page));
    return pages_text;
}

// The text of a page without any of its own that draws a picture; "" for one that draws
// none (an empty page).
std::string PageTextReading::recognised_text_of(const PdfDocument& document,
                                                std::uint64_t page) {
    const RenderedPage drawn = document.render_page(
        static_cast<int>(page), recognition_dots_per_inch, TextRecognizer::largest_side);
    if (!drawn.draws_images)
        return {};
    if (recognising_)
        recognising_(page);
    if (!recognizer_)
        recognizer_ = std::make_unique<TextRecognizer>(languages_);
    try {
        return recognizer_->recognise({drawn.pixels.data(), drawn.width, drawn.height,
                                       drawn.row_bytes, drawn.dots_per_inch});
    } catch (const ConversionError& error) {
        throw ConversionError(error.category(), "The text recogniser could not read page " +
                                                    std::to_string(page + 1) +
                                                    " of this PDF: " + error.what());
    }
}

}  // namespace quillmere
