// Text recognition on page images (scanned pages): Tesseract, loaded the first time it is
// needed, so that the readers that never recognise text do not pay for loading it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// A page drawn in grey, one byte a pixel (0 black, 255 white), rows top down.
struct GreyImage {
    std::shared_ptr<const unsigned char> pixels;  // row_bytes * height bytes
    int width = 0;
    int height = 0;
    int row_bytes = 0;
    int dots_per_inch = 300;
};

// What stands in the way of recognising text in each language of the list (Tesseract's
// form, "eng+deu") that cannot be used, one sentence a language, worded for the user (see
// language_problem); none when all can be. Asked of the recogniser in this process (the
// converters ask the reader program: reader_client/reader_launch.h).
std::vector<std::string> recognition_language_problems(const std::string& languages);

class TextRecognizer {
  public:
    // The recogniser takes no picture wider or taller than this.
    static constexpr int largest_side = 32767;

    // Loads the recognition library and the data of `languages` (Tesseract's form). Throws
    // a ConversionError (recognition_unavailable) when either is missing. Uses the
    // orientation data, when installed, to read pages that are turned.
    explicit TextRecognizer(const std::string& languages);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // The text on the image: a line for each line recognised, in the order the recogniser
    // reads them (blocks, their paragraphs, their lines), separated by line feeds; "" for an
    // image without text. The image's pixels are let go once the recogniser holds its own
    // copy of them, so that a caller who hands over the only reference does not hold them
    // twice. Throws a ConversionError (recognition_failed) with the recogniser's own words
    // when it cannot read the image at all, and std::bad_alloc when it cannot have the
    // memory it asks for (which it does not always check: see the pixel budget in
    // page_text.cpp).
    // With the orientation data installed, a page is read as it lies, and read again with
    // its orientation found first only where the words read do not show it upright: too
    // few of them, or too many the recogniser is unsure of or does not know.
    std::string recognise(GreyImage image);

    // Whether the last page read was read again with its orientation found first.
    bool sought_orientation() const { return sought_orientation_; }

  private:
    void set_up_orientation();

    struct Engine;
    std::unique_ptr<Engine> engine_;
    bool sought_orientation_ = false;
};

}  // namespace quillmere
