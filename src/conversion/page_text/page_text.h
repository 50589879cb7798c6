// One page's text as the converters want it, in one place for the reader program and for
// reading in this process alike: the page's text layer, cleaned; and, for a page without
// any text that draws a picture (a scanned page), the text recognised from the picture
// when recognition is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "conversion/model/pages_text.h"
#include "conversion/pdf/pdf_engine.h"

namespace quillmere {

class TextRecognizer;

// The memory a reader may use and what it uses, for drawing scanned pages no finer than
// leaves the recogniser room.
struct MemoryBudget {
    // What the reader may use beyond what it used when it started (its budget).
    std::uint64_t bytes = 0;
    // What it uses now beyond what it used when it started.
    std::function<std::uint64_t()> in_use;
};

class PageTextReading {
  public:
    // `recognition_languages` in Tesseract's form ("eng+deu"); none: a page without text
    // gives an empty page. `recognising`, if given, is told the 0-based page whose picture
    // is about to be drawn and recognised (which takes seconds where other pages take
    // milliseconds). Within `memory_budget`, if given, a scanned page is drawn no finer
    // than leaves the recogniser room.
    explicit PageTextReading(std::string recognition_languages = {},
                             std::function<void(std::uint64_t page)> recognising = {},
                             std::optional<MemoryBudget> memory_budget = std::nullopt);
    ~PageTextReading();
    PageTextReading(const PageTextReading&) = delete;
    PageTextReading& operator=(const PageTextReading&) = delete;

    // The cleaned text of the page at a 0-based index. Throws a ConversionError when the
    // page cannot be read, or its picture cannot be recognised (recognition_failed), or
    // cannot be recognised within the memory budget (memory_budget), or the recogniser
    // cannot be loaded (recognition_unavailable).
    std::string text_of(const PdfDocument& document, std::uint64_t page);

    // Every page's text, in page order.
    PagesText every_page(const PdfDocument& document);

  private:
    std::string recognised_text_of(const PdfDocument& document, std::uint64_t page);
    std::string recognised_text_of(const PdfDocument& document, std::uint64_t page,
                                   const PageSurvey& survey);

    std::string languages_;
    std::function<void(std::uint64_t)> recognising_;
    std::optional<MemoryBudget> memory_budget_;
    std::unique_ptr<TextRecognizer> recognizer_;  // loaded when the first scanned page comes
};

}  // namespace quillmere
