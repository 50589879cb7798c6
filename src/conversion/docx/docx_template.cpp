// The default template's parts: content types, relationships, styles, settings, font table
// and properties, as fixed XML.
#include "conversion/docx/docx_template.h"

#include <string>

namespace quillmere::docx {
namespace {

// Holds the fixed XML of a blank .docx package and turns it into named parts ready for zipping.
// template_parts puts the XML declaration before each constant and lists the results; given a
// source tag, it builds that same list first, then rewrites two of its parts so that they also
// announce docProps/custom.xml. The fixed XML already names word/document.xml and
// docProps/core.xml, which the list does not hold, so whoever writes the package has to add both;
// core_properties_xml makes the second. The functions share only constants.
constexpr const char* xml_declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A Default gives the type by file extension, and an Override, by absolute part name, wins over
// it. Without its Override a part such as /word/styles.xml would count as plain application/xml,
// so a new part with a type of its own needs a line here.
constexpr const char* content_types =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/word/fontTable.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";

// Goes into _rels/.rels, so its targets count from the package's root. The ids must be unique
// within this one part; custom_relationship takes the next after these three.
constexpr const char* package_relationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
    "core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";

// Belongs to word/document.xml, so its targets count from the word folder: styles.xml here is the
// part word/styles.xml. Its ids may repeat those of package_relationships, being counted for each
// relationships part separately.
constexpr const char* document_relationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" "
    "Target=\"fontTable.xml\"/>"
    "</Relationships>";

// Font sizes are in half-points, so 24 is 12 pt, and automatic line spacing is in 240ths of a
// line, so 240 is single spacing. With no space after paragraphs either, text without formatting
// of its own gets nothing added between its lines.
constexpr const char* styles =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
    "w:eastAsia=\"Times New Roman\" w:cs=\"Times New Roman\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
    "<w:lang w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
    "</w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/>"
    "<w:semiHidden/><w:unhideWhenUsed/></w:style>"
    "</w:styles>";

// The tab stop is in twentieths of a point: 720 is 36 pt, half an inch. Compatibility mode 15
// makes Word lay the document out by its modern rules rather than those of an older release.
constexpr const char* settings =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:zoom w:percent=\"100\"/>"
    "<w:defaultTabStop w:val=\"720\"/>"
    "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
    "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
    "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
    "</w:settings>";

// Describes the one font that the default run properties in `styles` name; a change of font there
// belongs here too.
constexpr const char* font_table =
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:font w:name=\"Times New Roman\"><w:panose1 w:val=\"02020603050405020304\"/>"
    "<w:charset w:val=\"00\"/><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/></w:font>"
    "</w:fonts>";

constexpr const char* app_properties =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Application>Quillmere</Application>"
    "</Properties>";

// The body must not bring a declaration of its own: XML allows one only, at the very start.
std::string with_declaration(const char* body) {
    return std::string(xml_declaration) + body;
}

// Where the package says which PDF it was made from: a custom property whose value tells
// that PDF from others (its path, size and time of writing hashed), no more of it.
constexpr const char* custom_content_type =
    "<Override PartName=\"/docProps/custom.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
// rId4 follows the rId1 to rId3 of package_relationships, into which this is inserted; an id used
// twice there would make the part invalid.
constexpr const char* custom_relationship =
    "<Relationship Id=\"rId4\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "custom-properties\" "
    "Target=\"docProps/custom.xml\"/>";

// `text` with `addition` inserted before its closing tag `end`.
std::string before_end(const char* text, std::string_view end, std::string_view addition) {
    // The declaration is already in front here, so callers pass the bare constant and must not
    // wrap the result again.
    std::string out = with_declaration(text);
    // Searching from the back finds the root's closing tag, so the addition becomes the root's
    // last child. Were `end` not in the text, rfind would give npos and insert would throw
    // std::out_of_range.
    out.insert(out.rfind(end), addition);
    return out;
}

}  // namespace

// The tag goes into the XML as it stands, so it may hold no markup characters such as & or <. The
// property's name comes from source_property, the constant that readers of the header share.
std::string custom_properties_xml(std::string_view source_tag) {
    std::string xml = xml_declaration;
    xml += "<Properties "
           "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"";
    xml += source_property;
    xml += "\"><vt:lpwstr>";
    xml += source_tag;  // hexadecimal digits: nothing to escape
    xml += "</vt:lpwstr></property></Properties>";
    return xml;
}

std::vector<PackagePart> template_parts(std::string_view source_tag) {
    if (!source_tag.empty()) {
        // The call with an empty tag takes the other branch, so the recursion is one level deep
        // and both kinds of package start from the same list.
        std::vector<PackagePart> parts = template_parts({});
        // Parts are picked by position: 0 is the content types and 1 the package relationships in
        // the list below, so reordering that list means changing these indexes. The content is
        // rebuilt from the constant, not from the part already made.
        parts[0].content = before_end(content_types, "</Types>", custom_content_type);
        parts[1].content = before_end(package_relationships, "</Relationships>", custom_relationship);
        // The new part goes last, after docProps/app.xml. It needs both changes above: one gives
        // its type, the other lets a reader find it from the package's root.
        parts.push_back({"docProps/custom.xml", custom_properties_xml(source_tag)});
        return parts;
    }
    return {
        {"[Content_Types].xml", with_declaration(content_types)},
        {"_rels/.rels", with_declaration(package_relationships)},
        {"word/_rels/document.xml.rels", with_declaration(document_relationships)},
        {"word/styles.xml", with_declaration(styles)},
        {"word/settings.xml", with_declaration(settings)},
        {"word/fontTable.xml", with_declaration(font_table)},
        {"docProps/app.xml", with_declaration(app_properties)},
    };
}

// The time is written twice, as created and as modified, since a new document has both at once. It
// is inserted unchecked and unescaped, so the caller has to give it in the W3CDTF form that
// xsi:type declares.
std::string core_properties_xml(std::string_view created_utc) {
    std::string xml = xml_declaration;
    xml +=
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    xml += created_utc;
    xml += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    xml += created_utc;
    xml += "</dcterms:modified></cp:coreProperties>";
    return xml;
}

}  // namespace quillmere::docx
