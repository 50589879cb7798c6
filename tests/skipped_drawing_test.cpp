// What the reader's engine skips on a page because it holds no text (a shading, a pattern
// fill or stroke, the profile of an ICC colour space) is still looked up as it was when the
// engine built it: the text after it reads the same, and an object of it that the file's
// table places wrongly has the table rebuilt where the page names it, so that the pages
// after it take their fonts from the rebuilt table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/pdf_reading.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace pdf = testing::pdf;
using testing::TempDir;
using testing::write_bytes;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

constexpr char shading[] =
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 272 0] /Function << "
    "/FunctionType 2 /Domain [0 1] /C0 [0 0 0.5] /C1 [1 1 1] /N 1 >> /Extend [true true] >>";
constexpr char pattern[] =
    "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 3 /ColorSpace /DeviceRGB "
    "/Coords [300 300 0 300 300 100] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
    "/C1 [0 0 1] /N 1 >> >> >>";

struct DrawingCase {
    const char* name;
    std::string object;     // the drawing's object, number 4
    std::string resources;  // the page's resources besides its font, naming object 4
    std::string drawing;    // the operators that draw it
};

const std::vector<DrawingCase>& drawing_cases() {
    static const std::vector<DrawingCase> cases = {
        {"ShadingPaintedBySh", shading, "/Shading << /Sh0 4 0 R >>",
         "q 72 500 200 100 re W n /Sh0 sh Q\n"},
        {"PatternFill", pattern, "/Pattern << /P0 4 0 R >>",
         "q /Pattern cs /P0 scn 200 200 200 200 re f Q\n"},
        {"PatternStroke", pattern, "/Pattern << /P0 4 0 R >>",
         "q /Pattern CS /P0 SCN 8 w 200 200 m 400 400 l S Q\n"},
        {"IccColourSpace", pdf::stream("not a profile", "/N 3 /Alternate /DeviceRGB"),
         "/ColorSpace << /CS0 [/ICCBased 4 0 R] >>",
         "q /CS0 cs 0.2 0.4 0.6 sc 72 400 100 100 re f Q\n"},
    };
    return cases;
}

// Two pages showing "AAA" in a font that draws 'A' as the glyph X, the first after the
// drawing (the page's fonts are built when it starts). When `placed_wrongly`, the table's
// entry for the drawing's object points into the font object instead, and a second
// definition of the font, drawing 'A' as Y, follows the file's end, where only a table
// rebuilt from the file's objects finds it.
std::string two_pages(const DrawingCase& drawing, bool placed_wrongly) {
    const auto font = [](const char* glyph) {
        return std::string(
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                   "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /") +
               glyph + "] >> >>";
    };
    const std::string text = "BT /F1 12 Tf 72 720 Td (AAA) Tj ET";
    // 1 catalog, 2 page tree, 3 the font, 4 the drawing, 5 and 6 the first page and its
    // contents, 7 and 8 the second's.
    const std::vector<std::string> objects{
        pdf::catalog,
        pdf::page_tree({5, 7}, 2),
        font("X"),
        drawing.object,
        pdf::page(pdf::font_resources({3}, drawing.resources), 6),
        pdf::stream(drawing.drawing + text),
        pdf::page(pdf::font_resources({3}), 8),
        pdf::stream(text)};
    std::string file = pdf::assemble(objects);
    if (!placed_wrongly)
        return file;
    const std::size_t table = file.rfind("xref\n0 ");
    const std::size_t entry = file.find("0000000000 65535 f \n", table) + 20 * 4;
    file.replace(entry, 20, pdf::xref_entry(file.find("3 0 obj") + 20));
    return file + pdf::indirect_object(3, font("Y"));
}

class SkippedDrawingTest : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(SkippedDrawingTest, TextAfterItReadsAsBefore) {
    TempDir dir;
    write_bytes(dir / "drawing.pdf", two_pages(GetParam(), false));
    EXPECT_EQ(pdf_to_text(dir / "drawing.pdf"), (PagesText{"XXX", "XXX"}));
}

TEST_P(SkippedDrawingTest, ItsObjectPlacedWronglyHasTheTableRebuiltWhereThePageNamesIt) {
    TempDir dir;
    write_bytes(dir / "drawing.pdf", two_pages(GetParam(), true));
    EXPECT_EQ(pdf_to_text(dir / "drawing.pdf"), (PagesText{"XXX", "YYY"}));
}

INSTANTIATE_TEST_SUITE_P(Drawings, SkippedDrawingTest, ::testing::ValuesIn(drawing_cases()),
                         CaseName());

}  // namespace
}  // namespace quillmere
