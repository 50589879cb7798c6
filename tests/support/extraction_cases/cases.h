// The extraction cases, each made by a function of the file of its subject; extraction_cases()
// (support/extraction_fixtures.h) lists them all.
#pragma once

#include "support/extraction_fixtures.h"

namespace quillmere::testing::extraction {

// Spacing (spacing.cpp)
ExtractionCase tj_kerning_spaces();
ExtractionCase letter_spaced_heading();
ExtractionCase table_of_numbers();
ExtractionCase words_placed_separately();
ExtractionCase glyphs_placed_one_by_one();
ExtractionCase hyphenated_line_end();
ExtractionCase justified_wide_gaps();
ExtractionCase justified_compounds_in_pieces();
ExtractionCase contents_with_dot_leaders();
ExtractionCase letter_spaced_phrase();
ExtractionCase spaces_and_line_feeds();
ExtractionCase letter_spaced_heading_by_offsets();
ExtractionCase letter_spaced_heading_without_spaces();
ExtractionCase letter_spaced_words_as_cairo_draws_them();
ExtractionCase word_gaps_by_character_spacing();
ExtractionCase space_cancelled_by_word_spacing();

// Fonts and encodings (fonts_and_encodings.cpp)
ExtractionCase winansi_characters();
// Its /Widths array starts at code 1, so the unused codes 5 to 31 get zeros to keep later widths
// in step.
ExtractionCase glyph_names_without_tounicode();
ExtractionCase cid_font_tounicode();
ExtractionCase cjk_font_not_embedded_shift_jis();
ExtractionCase cjk_font_not_embedded_ucs2();
// Each CID is written as two bytes: 3284 is 0CD4.
ExtractionCase cjk_font_not_embedded_identity();
ExtractionCase space_glyph_mapped_to_a_tab();
ExtractionCase type3_font();
// A repeated letter reuses the code of its first place in the font's letter string, so the i of
// "line" is code 2.
ExtractionCase type3_bitmap_font();
ExtractionCase ligature_fi();
ExtractionCase actual_text_spans();
ExtractionCase tex_math_bullet();

// Right-to-left text (right_to_left.cpp)
ExtractionCase rtl_hebrew();
ExtractionCase rtl_hebrew_with_number();
ExtractionCase rtl_hebrew_visual_order();
ExtractionCase rtl_hebrew_in_latin_paragraph();
ExtractionCase labels_beside_right_to_left_values();
ExtractionCase rtl_arabic();
ExtractionCase rtl_arabic_presentation_forms();
ExtractionCase rtl_hebrew_runs_drawn_from_the_left();
ExtractionCase rtl_arabic_runs_drawn_from_the_left();
ExtractionCase arabic_lam_alef_ligatures();
ExtractionCase arabic_lam_alef_as_two_glyphs();
ExtractionCase arabic_elongated();
ExtractionCase arabic_joining_glyph_names();

// Glyphs drawn over others or off the baseline (raised_and_overprinted.cpp)
ExtractionCase fake_bold_overprint();
ExtractionCase drop_shadow();
ExtractionCase superscript_subscript();
ExtractionCase tex_logo();
ExtractionCase footnote_marks();
ExtractionCase radical_hanging_below();
ExtractionCase accents_placed_apart();

// Where text stands and the order it reads in (layout_and_order.cpp)
ExtractionCase form_xobject_text();
// Word positions advance by the Helvetica width times 0.94, matching Tz 94, plus 3.5 pt in place
// of a space.
ExtractionCase invisible_text_layer();
ExtractionCase rotated_90();
ExtractionCase rotated_270();
ExtractionCase rotated_box_between_paragraphs();
ExtractionCase two_columns_column_by_column();
// Expects the same text as two_columns_column_by_column, though the drawing order differs.
ExtractionCase two_columns_row_by_row();
ExtractionCase table_row_by_row();
ExtractionCase running_foot_drawn_first();
ExtractionCase running_head_drawn_last();
ExtractionCase paragraph_drawn_last_line_first();
ExtractionCase line_pieces_drawn_right_to_left();
ExtractionCase list_numbers_drawn_after_items();
// A row drops 12 pt for each wrapped line plus 4, so the baselines are 700, 684, 656 and 628.
ExtractionCase wrapped_cells_drawn_after_the_sheet();
// Each widget's box starts 4 pt below the label's baseline and its text 4 pt above the box's foot,
// so value and label share a baseline.
ExtractionCase form_fields_in_widgets();
// The left column starts at 660 and the right at 740, yet the left is expected first.
ExtractionCase column_starting_high();
ExtractionCase chart_drawn_axes_first();
// The expected text holds all of the first column, then all of the second: with five rows, "2024"
// is entry 1 and "1 200" entry 6.
ExtractionCase table_of_years_counting_down();
// Expects one entry for each page, so "Fourth page" must stay at index 3.
ExtractionCase pages_without_text();

}  // namespace quillmere::testing::extraction
