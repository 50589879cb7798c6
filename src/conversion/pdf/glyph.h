// One glyph as the PDF engine draws it: what the line assembly is given.
#pragma once

namespace quillmere {

// One glyph as drawn, in device space with y growing downwards, in points.
struct Glyph {
    double x = 0;  // origin of the glyph on its baseline
    double y = 0;
    // The glyph's own width along the pen's way: how far the pen moves after it, less the
    // character and word spacing the text adds.
    double advance_x = 0;
    double advance_y = 0;
    double direction_x = 1;  // unit vector along the baseline, in reading direction
    double direction_y = 0;
    double size = 0;  // font size as drawn
    // How far the glyph's font reaches above and below the baseline, in ems.
    double ascent = 0.8;
    double descent = 0.2;
    // The glyph's shaped form joins the letter after it (an Arabic initial or medial form,
    // as its name in the font tells).
    bool joins_next = false;
    // Drawn by an annotation over the page, after the page's own content: the value of a
    // form field, in its widget's appearance.
    bool in_annotation = false;
};

}  // namespace quillmere
