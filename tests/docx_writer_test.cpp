// The WordprocessingML writer: the package's parts and relationships, the schemas, and XML text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "conversion/docx/docx_document.h"
#include "support/docx_inspection.h"
#include "support/named_cases.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using testing::TempDir;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// A small document that uses everything the writer offers.
docx::Document sample_document() {
    docx::Document document;
    // Two spaces at each end, and the characters &, < and >: written unescaped, the ampersand
    // alone would leave document.xml ill-formed, which the package test's XPath call would report.
    docx::Paragraph styled = document.add_paragraph("  Fish & chips <cheap>  ");
    styled.first_run()->set_font_name("Times New Roman");
    styled.first_run()->set_font_size(docx::Length::points(12));
    styled.paragraph_format().set_line_spacing(docx::Length::points(12), docx::LineRule::exact);
    styled.paragraph_format().set_space_before(docx::Length::points(6));
    styled.paragraph_format().set_space_after(docx::Length::points(6));
    document.add_page_break();
    document.add_paragraph("");
    document.add_paragraph(
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80");
    return document;
}

// Keeps the slash, so a name can be appended directly: "word/document.xml" gives "word/". A name
// without a slash lies at the package's root and gives an empty string.
std::string directory_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// The relationships part that belongs to `part`: "_rels/.rels" for the package itself.
std::string source_of_relationships(const std::string& rels_part) {
    // For "word/_rels/document.xml.rels", owner_dir is "word/" and file "document.xml.rels", so
    // the result is "word/document.xml"; for "_rels/.rels" both halves are empty. The argument
    // must lie in a _rels folder and end in .rels: both are cut off by length alone, without a
    // look at the characters.
    const std::string dir = directory_of(rels_part);  // ".../_rels/"
    const std::string owner_dir = dir.substr(0, dir.size() - std::string("_rels/").size());
    const std::string file = rels_part.substr(dir.size());
    return owner_dir + file.substr(0, file.size() - std::string(".rels").size());
}

TEST(DocxPackageTest, ContentTypesCoverEveryPartAndEveryRelationshipResolves) {
    TempDir dir;
    sample_document().save(dir / "sample.docx");
    const auto names = testing::zip_entry_names(dir / "sample.docx");
    const auto entries = testing::read_zip_entries(dir / "sample.docx");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "[Content_Types].xml");
    EXPECT_THAT(names, ::testing::IsSupersetOf({"_rels/.rels", "word/document.xml",
                                                "word/_rels/document.xml.rels", "word/styles.xml",
                                                "word/settings.xml", "word/fontTable.xml",
                                                "docProps/core.xml", "docProps/app.xml"}));

    const std::string& types = entries.at("[Content_Types].xml");
    // An Override gives the type of one part, by its full name; a Default gives it for an
    // extension. Either is enough to cover a part.
    const auto overrides = testing::xpath_values(types, "/ct:Types/ct:Override/@PartName");
    const auto defaults = testing::xpath_values(types, "/ct:Types/ct:Default/@Extension");
    for (const auto& [name, content] : entries) {
        if (name == "[Content_Types].xml")
            continue;
        // The two lookups spell a part differently: "word/document.xml" is sought as
        // "/word/document.xml" among the overrides, since part names begin with a slash and zip
        // entries do not, and as "xml" among the defaults.
        const std::string extension = name.substr(name.rfind('.') + 1);
        const bool covered = std::count(overrides.begin(), overrides.end(), "/" + name) > 0 ||
                             std::count(defaults.begin(), defaults.end(), extension) > 0;
        EXPECT_TRUE(covered) << name << " has no content type";
        // Every part is well-formed XML.
        EXPECT_NO_THROW(testing::xpath_values(content, "/*")) << name;
    }
    // Each part's own content type: the main document part must be declared as such.
    EXPECT_EQ(
        testing::xpath_values(types,
                              "/ct:Types/ct:Override[@PartName='/word/document.xml']/@ContentType"),
        std::vector<std::string>{
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"});

    for (const auto& [name, content] : entries) {
        if (!name.ends_with(".rels"))
            continue;
        // Targets are relative to the folder of the part that owns the relationships: for
        // "word/_rels/document.xml.rels" the base is "word/", so "styles.xml" is looked up as
        // "word/styles.xml". For the package's own relationships the base is empty.
        const std::string base = directory_of(source_of_relationships(name));
        for (const std::string& target :
             testing::xpath_values(content, "//rel:Relationship/@Target")) {
            // The names are simply joined, so a target with a leading slash, a "../" or an address
            // outside the package would count as missing.
            EXPECT_TRUE(entries.contains(base + target)) << name << " points at missing " << target;
        }
    }
}

TEST(DocxPackageTest, PartsValidateAgainstTheSchemas) {
    const auto schemas = testing::schema_dir();
    if (!schemas)
        GTEST_SKIP() << "OOXML schemas not available";
    TempDir dir;
    sample_document().save(dir / "sample.docx");
    const auto entries = testing::read_zip_entries(dir / "sample.docx");
    const auto wml = *schemas / "ISO-IEC29500-4_2016" / "wml.xsd";
    for (const char* part :
         {"word/document.xml", "word/styles.xml", "word/settings.xml", "word/fontTable.xml"}) {
        EXPECT_EQ(testing::schema_errors(entries.at(part), wml), "") << part;
    }
    EXPECT_EQ(testing::schema_errors(
                  entries.at("docProps/app.xml"),
                  *schemas / "ISO-IEC29500-4_2016" / "shared-documentPropertiesExtended.xsd"),
              "");
    // The validator does reject: a run outside any paragraph.
    std::string misplaced = entries.at("word/document.xml");
    // 8 is the length of "<w:body>". The tag must stand in the part exactly so: with an attribute
    // on it, find would give npos and replace would throw std::out_of_range.
    misplaced.replace(misplaced.find("<w:body>"), 8, "<w:body><w:r/>");
    // Without this check, a validator that reported nothing for any input would pass everything
    // above.
    EXPECT_THAT(testing::schema_errors(misplaced, wml), ::testing::HasSubstr("not expected"));
}

struct EscapeCase {
    const char* name;
    std::string input;
    std::string expected;
};

class XmlTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlTextTest, EscapesMarkupAndDropsWhatXmlCannotHold) {
    std::string out;
    docx::append_xml_text(out, GetParam().input);
    EXPECT_EQ(out, GetParam().expected);
}

// Dropped bytes leave no replacement behind. Quotes stay, as text between tags needs no escape for
// them. A carriage return becomes a reference because an XML parser turns a bare one into a line
// feed. In c0_controls the length 5 counts a, three control bytes and b; without it the string
// would end at the zero byte. Literals are split before b and c, which a \x escape would otherwise
// take as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlTextTest,
    ::testing::Values(EscapeCase{"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d\"e'f"},
                      EscapeCase{"noncharacters",
                                 "a\xEF\xBF\xBE"
                                 "b\xEF\xBF\xBF"
                                 "c",
                                 "abc"},
                      EscapeCase{"neighbours_of_noncharacters_kept", "\xEF\xBF\xBD\xEF\xBB\xBF",
                                 "\xEF\xBF\xBD\xEF\xBB\xBF"},
                      EscapeCase{"c0_controls", std::string("a\x01\x1F\0b", 5), "ab"},
                      EscapeCase{"carriage_return_as_reference", "a\rb", "a&#13;b"},
                      EscapeCase{"ill_formed_utf8",
                                 "a\xED\xA0\x80\xC0\xAF\xFF"
                                 "b",
                                 "ab"},
                      EscapeCase{"non_latin_kept", "\xD7\xA9\xF0\x9F\x98\x80",
                                 "\xD7\xA9\xF0\x9F\x98\x80"},
                      EscapeCase{"tab_line_feed_and_delete_kept", "a\tb\nc\x7F", "a\tb\nc\x7F"},
                      EscapeCase{"markup_at_both_ends_and_side_by_side", "<&a>>",
                                 "&lt;&amp;a&gt;&gt;"},
                      EscapeCase{"dropped_bytes_between_kept_ones", "\x01\xFF\x02\xC3\xA9\x03",
                                 "\xC3\xA9"}),
    CaseName());

TEST(DocxDocumentTest, StrayNoncharacterCostsOnlyItself) {
    TempDir dir;
    docx::Document document;
    // The literal is split because the a and f of "after" are hex digits and would be read into
    // the \xBE escape.
    document.add_paragraph(
        "before\xEF\xBF\xBE"
        "after");
    document.save(dir / "odd.docx");
    const auto paragraphs = testing::body_paragraphs(
        testing::read_zip_entries(dir / "odd.docx").at("word/document.xml"));
    // An assertion, since paragraphs[0] is read next; it also shows that the dropped character did
    // not split the paragraph.
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].text, "beforeafter");
}

}  // namespace
}  // namespace quillmere
