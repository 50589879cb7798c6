// One page's text: the text layer, cleaned, or the recognised picture of a scanned page.
#include "conversion/page_text/page_text.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/ocr/text_recognition.h"
#include "conversion/text/text_cleaning.h"

namespace quillmere {
namespace {

// Scanned pages are drawn at the resolution recognition reads best, in grey.
constexpr double recognition_dots_per_inch = 300;

// Nor at more pixels than this: a page of that size is a poster or a plan, which drawn
// finer would take the recogniser longer than a page may.
constexpr double most_pixels = 100e6;

// What drawing and recognising a page takes of the reader's memory budget for each pixel of
// the drawing, by the resolution the recogniser is told. Tesseract (5.3) holds its own copy
// of the picture, a threshold for each pixel and several one-bit pictures of the page, and
// maps where the text lines run at about 100 pixels to the inch, with 4-byte sums: for a
// drawing of less than 150 dots per inch at its full size, so that a pixel of such a
// drawing costs three times as much. What it finds adds to that, the most for a picture of
// random grey noise, each speck of which it takes for part of a letter. Measured in the
// reader (the least --memory-limit at which it reads a page as it does without a limit,
// and its VmPeak, less what it held before it drew the page) on grey pictures of 8.7 and
// 34.8 million pixels: at 300 dots per inch 2.4 bytes a pixel for prose, 2.6 for 6-point
// print and 9.2 for noise; at 72 dots per inch 8.0 for prose and print and 15 for noise.
// The renderer's drawing, its transparency and a full-page image scaled to it (3 bytes a
// pixel) are let go before the recogniser's peak.
constexpr double bytes_per_pixel = 10;
constexpr double bytes_per_pixel_below_150_dots_per_inch = 16;

// The told resolution below which that map is at the drawing's full size (the recogniser
// maps the told resolution over 100, rounded, pixels to one).
constexpr int full_size_map_below = 150;

// And what a page takes whatever its size, beyond what the reader holds before it draws it
// (the recogniser loaded, the document open): the recogniser's working data, which it
// builds on its first page (32 MB), and the words it reads, measured at 31 to 49 MB for a
// page of prose and at 83 MB for one of 6-point print (2,640 words).
constexpr std::uint64_t fixed_bytes = std::uint64_t{64} << 20;

// A page drawn at less than this part of the resolution it would be drawn at (a quarter of
// the pixels) is too coarse to be worth reading.
constexpr double least_part = 0.5;

// The resolution the recogniser is told a drawing has.
int told_resolution(double dots_per_inch) {
    return std::max(1, static_cast<int>(std::lround(dots_per_inch)));
}

// The resolution to draw a page at for recognition: 300 dots per inch, or less where the
// drawing would be larger than the recogniser takes or than most_pixels, or than `room`
// bytes allow, if given. A drawing at 300 dots per inch that fits is made even of a coarser
// picture: the recogniser reads small print far better so (6-point print scanned at 150
// dots per inch: 0.994 of its words drawn at 300, 0.928 drawn at 150). Where it does not
// fit, the page is drawn no finer than its picture holds (a scan whose page was given a size
// far larger than the paper's), and nullopt where `room` allows less than the least part
// of that.
std::optional<double> drawing_resolution(const PageSurvey& survey,
                                         std::optional<std::uint64_t> room) {
    const double width = std::max(survey.width_inches, 1.0 / 72);
    const double height = std::max(survey.height_inches, 1.0 / 72);
    double finest = recognition_dots_per_inch;
    finest = std::min(finest, std::sqrt(most_pixels / (width * height)));
    // A pixel less than the recogniser's side allows, for the rounding of the page's edges.
    finest = std::min(finest, (TextRecognizer::largest_side - 1) / std::max(width, height));
    if (!room)
        return finest;
    // The finest resolution the room allows at a cost a pixel: the lower cost first, and
    // the higher where that gives a resolution below 150 dots per inch.
    const auto within_room = [&](double cost) {
        return std::min(finest, std::sqrt(static_cast<double>(*room) / cost / (width * height)));
    };
    double fits = within_room(bytes_per_pixel);
    if (told_resolution(fits) < full_size_map_below)
        fits = within_room(bytes_per_pixel_below_150_dots_per_inch);
    if (fits >= finest)
        return finest;
    const double held = survey.picture_dots_per_inch > 0
                            ? std::min(finest, survey.picture_dots_per_inch)
                            : finest;
    fits = std::min(fits, held);
    if (fits < least_part * held)
        return std::nullopt;
    return fits;
}

ConversionError too_large_for_budget(std::uint64_t page, std::uint64_t budget) {
    return failures::failure("page_too_large_to_recognise",
                             {{"page", page + 1}, {"megabytes", budget >> 20}});
}

}  // namespace

PageTextReading::PageTextReading(std::string recognition_languages,
                                 std::function<void(std::uint64_t page)> recognising,
                                 std::optional<MemoryBudget> memory_budget)
    : languages_(std::move(recognition_languages)),
      recognising_(std::move(recognising)),
      memory_budget_(std::move(memory_budget)) {}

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
    const PageSurvey survey = document.survey_page(static_cast<int>(page));
    if (!survey.draws_images)
        return {};
    if (recognising_)
        recognising_(page);
    if (!recognizer_)
        recognizer_ = std::make_unique<TextRecognizer>(languages_);
    try {
        return recognised_text_of(document, page, survey);
    } catch (const std::bad_alloc&) {
        // Out of memory halfway through, the recogniser is not trusted with another page:
        // the next one loads afresh.
        recognizer_.reset();
        if (!memory_budget_)
            throw;
        throw too_large_for_budget(page, memory_budget_->bytes);
    }
}

std::string PageTextReading::recognised_text_of(const PdfDocument& document, std::uint64_t page,
                                                const PageSurvey& survey) {
    // What the budget leaves now, with the recogniser loaded and the document open.
    std::optional<std::uint64_t> room;
    if (memory_budget_) {
        const std::uint64_t taken = memory_budget_->in_use() + fixed_bytes;
        room = memory_budget_->bytes > taken ? memory_budget_->bytes - taken : 0;
    }
    const std::optional<double> dots_per_inch = drawing_resolution(survey, room);
    if (!dots_per_inch)
        throw too_large_for_budget(page, memory_budget_->bytes);
    RenderedPage drawn = document.render_page(static_cast<int>(page), *dots_per_inch);
    const int resolution = told_resolution(*dots_per_inch);
    try {
        // The drawing is handed over, to be let go once the recogniser has its copy.
        return recognizer_->recognise(
            {std::move(drawn.pixels), drawn.width, drawn.height, drawn.row_bytes, resolution});
    } catch (const ConversionError& error) {
        throw failures::failure("page_unrecognisable",
                                {{"page", page + 1}, {"reason", error.what()}});
    }
}

}  // namespace quillmere
