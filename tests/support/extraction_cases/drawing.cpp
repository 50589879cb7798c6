// The drawing the extraction cases share.
#include "support/extraction_cases/drawing.h"

#include <stdexcept>

namespace quillmere::testing::extraction {

// TL sets the leading once and T* steps down by it: at size 11 from y 700 the baselines are 700,
// 686.8 and 673.6.
std::string lines_at(double size, double x, double y, const std::vector<std::string>& lines) {
    std::string out =
        "BT /F1 " + num(size) + " Tf " + num(1.2 * size) + " TL " + num(x) + " " + num(y) + " Td\n";
    // Td has already placed the first line, so only later ones need T*.
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : "T* ") + literal(lines[i]) + " Tj\n";
    return out + "ET\n";
}

std::string words_placed(const std::vector<std::string>& words, double size, double x, double y,
                         double gap) {
    std::string out;
    for (const std::string& word : words) {
        // Tm replaces the text matrix instead of adding to it, so x must carry the running
        // position.
        out += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + literal(word) + " Tj\n";
        x += helvetica_advance(word, size) + gap;
    }
    return out;
}

double words_width(const std::vector<std::string>& words, double size) {
    double width = 0;
    for (const std::string& word : words)
        width += helvetica_advance(word, size);
    return width;
}

std::string join_words(const std::vector<std::string>& words) {
    std::string out;
    // The separator depends on the text so far, so empty words at the start leave no space, while
    // join() below goes by index and keeps empty first lines.
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

void require(bool condition, const char* what) {
    if (!condition)
        throw std::logic_error(what);
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : "\n") + lines[i];
    return out;
}

// The hex string form needs no escapes for parentheses, backslashes or control codes.
std::string glyph_at(double x, double y, unsigned char code) {
    return "1 0 0 1 " + num(x) + " " + num(y) + " Tm <" + hex2(code) + "> Tj\n";
}

}  // namespace quillmere::testing::extraction
