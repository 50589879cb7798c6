// Extraction cases of where text stands and the order it reads in: text in form XObjects,
// widgets and invisible layers, rotated lines, columns and tables, running heads and feet,
// charts, pieces drawn out of their reading order, and pages without text.
#include "support/extraction_cases/cases.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/extraction_cases/drawing.h"

namespace quillmere::testing::extraction {

// ---------------------------------------------------------------------------------------
// Text in form XObjects and text layers

ExtractionCase form_xobject_text() {
    // The middle line lives in a form XObject with its own resources, placed by a cm.
    Document pdf;
    const int font = pdf.add(helvetica);
    const int form = pdf.add(stream(
        "BT /F1 11 Tf 0 10 Td (Text inside a form XObject) Tj ET",
        "/Type /XObject /Subtype /Form /BBox [0 0 400 40] /Resources " + font_resources({font})));
    pdf.add_page(font_resources({font}, "/XObject << /Fm1 " + ref(form) + " >> "),
             lines_at(11, 72, 700, {"Page text above the form"}) +
                 "q 1 0 0 1 72 676.8 cm /Fm1 Do Q\n" +
                 lines_at(11, 72, 673.6, {"Page text below the form"}));
    return {"form_xobject_text",
            "A line drawn inside a form XObject between two page lines",
            pdf.pdf(),
            {"Page text above the form\nText inside a form XObject\nPage text below the form"}};
}

ExtractionCase invisible_text_layer() {
    // A scanned page: an image covering the text area, and over it the recognised words in
    // rendering mode 3 (invisible), each placed at its word box with horizontal scaling.
    Document pdf;
    const int font = pdf.add(helvetica);
    const int image =
        pdf.add(stream("\xF0\xE0\xE0\xF0",
                       "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8"));
    const double size = 12;
    const double scale = 0.94;  // Tz 94
    std::string content = "q 468 0 0 60 72 660 cm /Im1 Do Q\nBT 3 Tr /F1 12 Tf 94 Tz\n";
    const std::vector<std::vector<std::string>> lines = {{"Invoice", "number", "4711"},
                                                         {"Total", "due:", "250.00", "EUR"}};
    double y = 700;
    for (const auto& words : lines) {
        double x = 74;
        for (const std::string& word : words) {
            content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + literal(word) + " Tj\n";
            x += helvetica_advance(word, size) * scale + 3.5;
        }
        y -= 1.2 * size;
    }
    content += "ET";
    pdf.add_page(font_resources({font}, "/XObject << /Im1 " + ref(image) + " >> "), content);
    return {"invisible_text_layer",
            "Scanned-page text layer: words in rendering mode 3 over an image, one Tm per word",
            pdf.pdf(),
            {"Invoice number 4711\nTotal due: 250.00 EUR"}};
}

// ---------------------------------------------------------------------------------------
// Rotated lines

ExtractionCase rotated_90() {
    // Baseline running up the page (text matrix rotated a quarter turn counter-clockwise).
    return {"rotated_90",
            "One line rotated 90 degrees, reading bottom to top",
            make_pdf_from_contents(
                {"BT /F1 12 Tf 0 1 -1 0 100 250 Tm (This line reads upwards) Tj ET"}),
            {"This line reads upwards"}};
}

ExtractionCase rotated_270() {
    // Baseline running down the page (a quarter turn clockwise).
    return {"rotated_270",
            "One line rotated 270 degrees, reading top to bottom",
            make_pdf_from_contents(
                {"BT /F1 12 Tf 0 -1 1 0 500 600 Tm (This line reads downwards) Tj ET"}),
            {"This line reads downwards"}};
}

ExtractionCase rotated_box_between_paragraphs() {
    // A label turned a quarter turn, drawn before everything else (as LibreOffice draws a
    // rotated frame), standing between a heading's paragraph and the next paragraph.
    const std::string content =
        "BT /F1 12 Tf 0 1 -1 0 300 520 Tm (Rotated Label) Tj ET\n" +
        lines_at(14, 72, 700, {"A Heading Above"}) +
        lines_at(11, 72, 680, {"The first paragraph runs over", "two lines of text."}) +
        lines_at(11, 72, 500, {"The second paragraph follows", "the rotated label."});
    return {"rotated_box_between_paragraphs",
            "A label rotated 90 degrees, drawn first, between two paragraphs: read where it "
            "stands",
            make_pdf_from_contents({content}),
            {"A Heading Above\nThe first paragraph runs over\ntwo lines of text.\nRotated "
             "Label\nThe second paragraph follows\nthe rotated label."}};
}

// ---------------------------------------------------------------------------------------
// Columns and tables

namespace {

const std::vector<std::string> left_column = {
    "The left column starts here and",
    "runs down the page for four",
    "lines before the reader moves",
    "to the top of the right column.",
};
const std::vector<std::string> right_column = {
    "The right column continues the",
    "text on the same baselines as",
    "the left one, and it is drawn",
    "after the whole left column.",
};

// Two 216 pt columns at 11 pt with a 36 pt gutter: left x 72-288, right x 324-540.
void check_column(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        require(helvetica_advance(line, 11) <= 216, "column line wider than its column");
}

}  // namespace

ExtractionCase two_columns_column_by_column() {
    check_column(left_column);
    check_column(right_column);
    return {"two_columns_column_by_column",
            "Two columns on shared baselines, drawn column by column: left lines, then right",
            make_pdf_from_contents(
                {lines_at(11, 72, 700, left_column) + lines_at(11, 324, 700, right_column)}),
            {join(left_column) + "\n" + join(right_column)}};
}

ExtractionCase two_columns_row_by_row() {
    // The same two columns, but each baseline's left line then right line, as hand-written
    // content (mutool create's) may draw them: the lines of prose either side of one gutter
    // are two columns, read one after the other.
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = 0; i < left_column.size(); ++i) {
        const std::string y = num(700 - 13.2 * static_cast<double>(i));
        content += "1 0 0 1 72 " + y + " Tm " + literal(left_column[i]) + " Tj\n";
        content += "1 0 0 1 324 " + y + " Tm " + literal(right_column[i]) + " Tj\n";
    }
    content += "ET";
    std::vector<std::string> expected = left_column;
    expected.insert(expected.end(), right_column.begin(), right_column.end());
    return {"two_columns_row_by_row",
            "Two columns of prose drawn row by row, left line then right line, read column by "
            "column (rule: columns drawn across)",
            make_pdf_from_contents({content}),
            {join(expected)}};
}

ExtractionCase table_row_by_row() {
    // Three columns: names flush left at 72, quantities and prices right-aligned at 300 and
    // 400; a rule under the header. Drawn row by row, cell by cell.
    const double size = 11;
    const std::vector<std::vector<std::string>> rows = {
        {"Item", "Qty", "Unit price"},
        {"Apples", "12", "0.40"},
        {"Pears", "3", "1.25"},
        {"Blackcurrant jam", "1", "4.80"},
    };
    std::string content = "0.5 w 72 695 m 400 695 l S\nBT /F1 11 Tf\n";
    std::vector<std::string> expected;
    double y = 700;
    for (const auto& row : rows) {
        const double x[3] = {72, 300 - helvetica_advance(row[1], size),
                             400 - helvetica_advance(row[2], size)};
        for (std::size_t i = 0; i < 3; ++i)
            content += "1 0 0 1 " + num(x[i]) + " " + num(y) + " Tm " + literal(row[i]) + " Tj\n";
        expected.push_back(row[0] + " " + row[1] + " " + row[2]);
        y -= row[0] == "Item" ? 1.6 * size : 1.2 * size;
    }
    content += "ET";
    return {"table_row_by_row",
            "A three-column table drawn row by row: one line per row, cells in order, one "
            "space apart",
            make_pdf_from_contents({content}),
            {join(expected)}};
}

// ---------------------------------------------------------------------------------------
// Running heads and feet drawn out of their place

ExtractionCase running_foot_drawn_first() {
    // A report page drawn from a template: the page number at the foot first, then the
    // running head, then the body with a footnote set low, above the page number.
    const std::string content =
        lines_at(9, 480, 40, {"Page 1 of 3"}) + lines_at(9, 72, 750, {"Quarterly Report"}) +
        lines_at(11, 72, 700, {"Sales rose in every region", "over the quarter."}) +
        lines_at(8, 72, 90, {"1 Figures are provisional."});
    return {"running_foot_drawn_first",
            "A page number at the foot drawn before the rest: read last, after the footnote "
            "above it",
            make_pdf_from_contents({content}),
            {"Quarterly Report\nSales rose in every region\nover the quarter.\n1 Figures are "
             "provisional.\nPage 1 of 3"}};
}

ExtractionCase running_head_drawn_last() {
    // A page printed by a browser: the body and the foot, then the running head in the top
    // margin.
    const std::string content =
        lines_at(11, 72, 700, {"The survey began in spring", "and ended in the autumn."}) +
        lines_at(9, 280, 40, {"2"}) + lines_at(9, 250, 750, {"Field Notes"});
    return {"running_head_drawn_last",
            "A running head in the top margin drawn after the body and the page number: read "
            "first",
            make_pdf_from_contents({content}),
            {"Field Notes\nThe survey began in spring\nand ended in the autumn.\n2"}};
}

// ---------------------------------------------------------------------------------------
// The page's geometry against the drawing order

ExtractionCase paragraph_drawn_last_line_first() {
    // Hand-written content (mutool create's) drawing a paragraph from its last line up.
    const std::vector<std::string> lines = {"This is the first line of a paragraph",
                                            "whose lines are drawn in the reverse",
                                            "order, the last of them first."};
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = lines.size(); i-- > 0;)
        content += "1 0 0 1 72 " + num(700 - 13.2 * static_cast<double>(i)) + " Tm " +
                   literal(lines[i]) + " Tj\n";
    return {"paragraph_drawn_last_line_first",
            "A paragraph drawn from its last line up: read from its first line down (rule: "
            "reading geometry)",
            make_pdf_from_contents({content + "ET"}),
            {join(lines)}};
}

ExtractionCase line_pieces_drawn_right_to_left() {
    // Each line drawn as two pieces, the right one first, a word space apart.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"The harbour at Kestrel", "Bay was quiet"},
        {"when the ferry came", "in at dawn."}};
    std::string content = "BT /F1 11 Tf\n";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string y = num(700 - 13.2 * static_cast<double>(i));
        const double right = 72 + helvetica_advance(lines[i].first + " ", 11);
        content += "1 0 0 1 " + num(right) + " " + y + " Tm " + literal(lines[i].second) + " Tj\n";
        content += "1 0 0 1 72 " + y + " Tm " + literal(lines[i].first) + " Tj\n";
        expected.push_back(lines[i].first + " " + lines[i].second);
    }
    return {"line_pieces_drawn_right_to_left",
            "Lines drawn as two pieces each, the right piece first: each line read whole, "
            "from the left (rule: pieces on one baseline)",
            make_pdf_from_contents({content + "ET"}),
            {join(expected)}};
}

ExtractionCase list_numbers_drawn_after_items() {
    // A numbered list whose numbers are drawn after their items, as pdfmake draws them.
    const std::vector<std::string> items = {"Load the cargo", "Check the manifest",
                                            "Sign the papers"};
    std::string content = "BT /F1 11 Tf\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string y = num(700 - 14 * static_cast<double>(i));
        content += "1 0 0 1 90 " + y + " Tm " + literal(items[i]) + " Tj\n";
        content += "1 0 0 1 72 " + y + " Tm " + literal(std::to_string(i + 1) + ".") + " Tj\n";
    }
    return {"list_numbers_drawn_after_items",
            "A numbered list whose numbers are drawn after their items: each number on its "
            "item's line (rule: pieces on one baseline)",
            make_pdf_from_contents({content + "ET"}),
            {"1. Load the cargo\n2. Check the manifest\n3. Sign the papers"}};
}

ExtractionCase wrapped_cells_drawn_after_the_sheet() {
    // A spreadsheet printed as LibreOffice Calc prints it: every row's short cells first,
    // the totals row among them, then the text of the wrapped cells of the last column,
    // whose first lines stand on their rows' baselines.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows = {
        {{"Vessel", "Cargo", "Tonnes"}, {"Remarks"}},
        {{"Gradually", "Mixture", "644"}, {"Her right old which, years long", "staircase gradually."}},
        {{"There", "Account", "397"}, {"Would did agreement measure", "man of the harbour."}},
        {{"Total", "", "1041"}, {}},
    };
    std::string cells = "BT /F1 10 Tf\n";
    std::string remarks;
    std::vector<std::string> expected;
    double y = 700;
    for (const auto& [short_cells, wrapped] : rows) {
        cells += "1 0 0 1 72 " + num(y) + " Tm " + literal(short_cells[0]) + " Tj\n";
        if (!short_cells[1].empty())
            cells += "1 0 0 1 140 " + num(y) + " Tm " + literal(short_cells[1]) + " Tj\n";
        cells += "1 0 0 1 " + num(230 - helvetica_advance(short_cells[2], 10)) + " " + num(y) +
                 " Tm " + literal(short_cells[2]) + " Tj\n";
        std::string line = short_cells[0] + (short_cells[1].empty() ? "" : " " + short_cells[1]) +
                           " " + short_cells[2];
        for (std::size_t k = 0; k < wrapped.size(); ++k) {
            remarks += "1 0 0 1 240 " + num(y - 12 * static_cast<double>(k)) + " Tm " +
                       literal(wrapped[k]) + " Tj\n";
            line += k == 0 ? " " + wrapped[k] : "";
        }
        expected.push_back(line);
        for (std::size_t k = 1; k < wrapped.size(); ++k)
            expected.push_back(wrapped[k]);
        y -= 12 * static_cast<double>(std::max<std::size_t>(wrapped.size(), 1)) + 4;
    }
    return {"wrapped_cells_drawn_after_the_sheet",
            "A sheet whose wrapped cells are drawn after all the rest: each on its row, before "
            "the next row (rules: pieces on one baseline, reading geometry)",
            make_pdf_from_contents({cells + remarks + "ET"}),
            {join(expected)}};
}

ExtractionCase form_fields_in_widgets() {
    // A filled-in form as pdf-lib writes it: the labels in the page's content, each field's
    // value only in its widget's appearance stream, which is drawn after the page.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Name:", "Jane Harbour"}, {"Vessel:", "Kestrel"}, {"Berth:", "12"}};
    Document pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string content = "BT /F1 11 Tf\n";
    std::string widgets;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double y = 700 - 24 * static_cast<double>(i);
        content += "1 0 0 1 72 " + num(y) + " Tm " + literal(fields[i].first) + " Tj\n";
        const std::string look = "/Tx BMC BT /F1 11 Tf 2 4 Td " + literal(fields[i].second) +
                                 " Tj ET EMC";
        const int appearance = pdf.add(stream(
            look, "/Type /XObject /Subtype /Form /BBox [0 0 200 18] /Resources " +
                      font_resources({font})));
        widgets += ref(pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (field" +
                               std::to_string(i + 1) + ") /V " + literal(fields[i].second) +
                               " /Rect [140 " + num(y - 4) + " 340 " + num(y + 14) +
                               "] /F 4 /AP << /N " + ref(appearance) + " >> >>")) +
                   " ";
    }
    pdf.add_page(font_resources({font}) + " /Annots [" + widgets + "]", content + "ET");
    return {"form_fields_in_widgets",
            "A filled-in form whose values are only in the widgets' appearances, drawn after "
            "the page: each value on its label's line (rules: annotations, pieces on one "
            "baseline)",
            pdf.pdf(),
            {"Name: Jane Harbour\nVessel: Kestrel\nBerth: 12"}};
}

ExtractionCase column_starting_high() {
    // Two columns drawn one after the other; the right one starts near the top of the
    // page, in its margin band, above the left one, which starts lower under a figure.
    const std::vector<std::string> left = {"A figure stands above", "this column, which",
                                           "starts lower."};
    const std::vector<std::string> right = {
        "The right column", "starts near the top", "of the page and", "runs down beside",
        "the figure",       "and on past",         "the start of",    "the left column."};
    return {"column_starting_high",
            "A column starting near the top of the page, drawn after the other: its first line "
            "stays in the body",
            make_pdf_from_contents({lines_at(11, 72, 660, left) + lines_at(11, 324, 740, right)}),
            {join(left) + "\n" + join(right)}};
}

// ---------------------------------------------------------------------------------------
// Charts

// A bar chart between two paragraphs, its text drawn as plotting libraries draw it: the
// horizontal axis's tick labels and label, the vertical axis's ticks from the lowest and
// its label turned a quarter turn, then the title and the legend.
ExtractionCase chart_drawn_axes_first() {
    const std::vector<std::string> days = {"Mon", "Tue", "Wed", "Thu", "Fri"};
    std::string chart = "BT /F1 10 Tf\n";
    for (std::size_t i = 0; i < days.size(); ++i)
        chart += "1 0 0 1 " + num(140 + 60 * static_cast<double>(i)) + " 405 Tm " +
                 literal(days[i]) + " Tj\n";
    chart += "1 0 0 1 250 388 Tm (Day) Tj\n";
    for (int tick = 0; tick <= 40; tick += 10) {
        const std::string label = std::to_string(tick);
        chart += "1 0 0 1 " + num(112 - helvetica_advance(label, 10)) + " " +
                 num(420 + 5 * tick) + " Tm " + literal(label) + " Tj\n";
    }
    chart += "0 1 -1 0 90 490 Tm (Tonnes) Tj\n";
    chart += "/F1 12 Tf 1 0 0 1 200 640 Tm (Landings per day) Tj\n";
    chart += "/F1 10 Tf 1 0 0 1 360 600 Tm (Cod) Tj 1 0 0 1 360 588 Tm (Hake) Tj\nET\n";
    return {"chart_drawn_axes_first",
            "A chart drawn axes first: its title and legend, then its vertical axis's label "
            "and ticks from the lowest, then the horizontal axis, between the paragraphs "
            "around it (rule: charts)",
            make_pdf_from_contents({lines_at(11, 72, 700, {"Landings at the harbour."}) + chart +
                                    lines_at(11, 72, 340, {"The week ended calm."})}),
            {"Landings at the harbour.\nLandings per day\nCod\nHake\nTonnes\n0\n10\n20\n30\n"
             "40\nMon Tue Wed Thu Fri\nDay\nThe week ended calm."}};
}

// A table whose first column counts down the years at even steps, one row below the
// other, like a chart's ticks, drawn column by column: it is no chart, and its columns read
// as drawn, the years in their order.
ExtractionCase table_of_years_counting_down() {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Year", "Landings"}, {"2024", "1 200"}, {"2023", "1 150"}, {"2022", "1 020"},
        {"2021", "990"}};
    std::string years = "BT /F1 10 Tf\n";
    std::string landings;
    std::vector<std::string> expected(rows.size() * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string y = num(700 - 14 * static_cast<double>(i));
        years += "1 0 0 1 " + num(96 - helvetica_advance(rows[i].first, 10)) + " " + y +
                 " Tm " + literal(rows[i].first) + " Tj\n";
        landings += "1 0 0 1 " + num(340 - helvetica_advance(rows[i].second, 10)) + " " + y +
                    " Tm " + literal(rows[i].second) + " Tj\n";
        expected[i] = rows[i].first;
        expected[rows.size() + i] = rows[i].second;
    }
    return {"table_of_years_counting_down",
            "A table drawn column by column whose years count down at even steps, as a "
            "chart's ticks do, but with their rows' cells beside them: no chart (rule: charts)",
            make_pdf_from_contents({years + landings + "ET"}),
            {join(expected)}};
}

// ---------------------------------------------------------------------------------------
// Pages without text

ExtractionCase pages_without_text() {
    // Five pages: text; no content stream; only a filled rectangle; text; an empty stream.
    Document pdf;
    const int font = pdf.add(helvetica);
    const std::string resources = font_resources({font});
    pdf.add_page(resources, lines_at(12, 72, 700, {"First page"}));
    pdf.add_page(resources, std::nullopt);
    pdf.add_page(resources, "0.9 g 72 600 200 100 re f");
    pdf.add_page(resources, lines_at(12, 72, 700, {"Fourth page"}));
    pdf.add_page(resources, std::string());
    return {"pages_without_text",
            "Pages without text (no contents, graphics only, empty stream) give \"\" in place",
            pdf.pdf(),
            {"First page", "", "", "Fourth page", ""}};
}

}  // namespace quillmere::testing::extraction
