// Scanned pages made by the tests: text pages drawn by the engine in grey (at 300 dots per
// inch unless asked otherwise) and put back into a PDF as pictures, the way a scanner's PDF
// holds them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/ocr/text_recognition.h"

namespace quillmere::testing {

struct ScanOptions {
    bool turned = false;  // the picture turned a quarter clockwise, as a page scanned sideways
    // Text drawn over the picture, invisible as a recognised scan's text layer, or visible
    // (text of the page's own beside its picture); one string a page, "" for none.
    std::vector<std::string> invisible_text;
    std::vector<std::string> visible_text;
    int dots_per_inch = 300;  // the pictures' resolution
    // The page each picture is drawn over, width and height in points, where it is not the
    // picture's own size at that resolution: some scanners write the MediaBox in pixels,
    // which makes a 600-dpi A4 scan a page of 4960 x 7016 points (68.9 x 97.4 inches).
    std::optional<std::pair<double, double>> page_points = std::nullopt;
};

// A PDF whose pages are the pictures of `text_pdf`'s pages.
std::string scanned_pdf(const std::string& text_pdf, const ScanOptions& options = {});

// The first page of `text_pdf` drawn in grey at `dots_per_inch` and turned `quarter_turns`
// quarters clockwise, as a scanner hands the recogniser a page laid on it that way.
GreyImage scanned_picture(const std::string& text_pdf, int quarter_turns,
                          int dots_per_inch = 300);

// How alike two texts are, word by word: the longest common subsequence of their words
// (split at white space) over the length of the longer list, from 0 to 1.
double word_similarity(const std::string& truth, const std::string& text);

}  // namespace quillmere::testing
