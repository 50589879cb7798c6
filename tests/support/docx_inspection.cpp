// Reading packages back with libzip and libxml2, checking parts against the schemas with
// libxml2, and LibreOffice reading documents back.
#include "support/docx_inspection.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "conversion/platform/files.h"

#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere::testing {
namespace {

// Opens a .docx as a zip archive, copies its parts into memory and examines them as XML, by XPath
// queries, by schema validation or by having LibreOffice convert the whole file. document_lines
// shows the usual path: the entries are read, the main document part is picked out, and
// body_paragraphs queries it through the Xml wrapper. The libxml2 objects are held by unique_ptrs
// with their own deleters, while libxml2 strings and libzip handles are released by hand. Compiled
// schemas are the only state kept between calls.
constexpr const char* w_namespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

// A parsed document with one XPath context that its queries share. The nodes that select() returns
// belong to the document, so they must not be used after the Xml object is gone.
class Xml {
  public:
    explicit Xml(const std::string& text)
        : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "part.xml", nullptr,
                             XML_PARSE_NONET)) {
        if (!doc_)
            throw std::runtime_error("not well-formed XML");
        context_.reset(xmlXPathNewContext(doc_.get()));
        const auto bind = [&](const char* prefix, const char* uri) {
            xmlXPathRegisterNs(context_.get(), reinterpret_cast<const xmlChar*>(prefix),
                               reinterpret_cast<const xmlChar*>(uri));
        };
        // XPath ignores the prefixes the document itself declares, and a name without a prefix
        // matches only elements in no namespace. Queries therefore need these bindings, whatever
        // prefixes the part uses.
        bind("w", w_namespace);
        bind("ct", "http://schemas.openxmlformats.org/package/2006/content-types");
        bind("rel", "http://schemas.openxmlformats.org/package/2006/relationships");
    }

    // Relative expressions start at `from`, or at the root element when it is null; absolute ones
    // start at the document either way. An expression that fails to evaluate gives an empty
    // vector, just like one that matches nothing, so a typing error looks like a missing node.
    std::vector<xmlNode*> select(const std::string& expression, xmlNode* from = nullptr) {
        context_->node = from != nullptr ? from : xmlDocGetRootElement(doc_.get());
        std::unique_ptr<xmlXPathObject, XPathObjectFree> result(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar*>(expression.c_str()), context_.get()));
        std::vector<xmlNode*> nodes;
        // Expressions that yield a number, string or boolean, such as count(...), have no node set
        // and also come back empty.
        if (result && result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                nodes.push_back(result->nodesetval->nodeTab[i]);
            }
        }
        return nodes;
    }

    std::string value(xmlNode* node) {
        // libxml2 returns a newly allocated copy here, which has to be freed once the std::string
        // holds the text.
        xmlChar* content = xmlNodeGetContent(node);
        std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        return text;
    }

    // A missing attribute and one that is present but empty both give "".
    std::string first_value(const std::string& expression, xmlNode* from) {
        const auto nodes = select(expression, from);
        return nodes.empty() ? std::string() : value(nodes.front());
    }

  private:
    std::unique_ptr<xmlDoc, XmlDocFree> doc_;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context_;
};

}  // namespace

std::map<std::string, std::string> read_zip_entries(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS makes opening fail on an inconsistent archive; zip_entry_names opens without
    // this check.
    zip_t* archive = zip_open(path_to_utf8(path).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr)
        throw std::runtime_error("not a zip archive: " + path.string());
    std::map<std::string, std::string> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        // The buffer has the entry's uncompressed size, so one read should fill it. A shorter
        // count, or -1 for an error, fails the comparison below.
        const zip_int64_t got = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error("short read");
        // The map sorts by name and keeps the last content of a repeated name. Archive order and
        // duplicates show only in zip_entry_names.
        entries[stat.name] = std::move(content);
    }
    zip_close(archive);
    return entries;
}

std::vector<std::string> zip_entry_names(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path_to_utf8(path).c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        throw std::runtime_error("not a zip archive: " + path.string());
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        names.emplace_back(zip_get_name(archive, i, 0));
    }
    zip_close(archive);
    return names;
}

std::vector<BodyParagraph> body_paragraphs(const std::string& document_xml) {
    Xml xml(document_xml);
    std::vector<BodyParagraph> paragraphs;
    // Only direct children of w:body match, so paragraphs inside table cells are left out.
    for (xmlNode* p : xml.select("/w:document/w:body/w:p")) {
        BodyParagraph paragraph;
        paragraph.page_break = !xml.select("w:r/w:br[@w:type='page']", p).empty();
        paragraph.run_count = static_cast<int>(xml.select("w:r", p).size());
        // Runs split the text at arbitrary points: "Hel" and "lo" in two runs join to "Hello".
        for (xmlNode* t : xml.select("w:r/w:t", p)) {
            paragraph.text += xml.value(t);
            xmlChar* space =
                xmlGetNsProp(t, reinterpret_cast<const xmlChar*>("space"), XML_XML_NAMESPACE);
            // A missing attribute counts as not preserved, and one such w:t settles it for the
            // paragraph. A paragraph without any w:t keeps the default of true.
            if (space == nullptr || std::string(reinterpret_cast<char*>(space)) != "preserve") {
                paragraph.all_text_preserved = false;
            }
            xmlFree(space);
        }
        paragraph.font = xml.first_value("w:r[1]/w:rPr/w:rFonts/@w:ascii", p);
        // Values stay the raw attribute strings in WordprocessingML units: a w:sz of "22" is 11
        // pt, a w:before of "240" is 12 pt.
        paragraph.font_size = xml.first_value("w:r[1]/w:rPr/w:sz/@w:val", p);
        paragraph.line = xml.first_value("w:pPr/w:spacing/@w:line", p);
        paragraph.line_rule = xml.first_value("w:pPr/w:spacing/@w:lineRule", p);
        paragraph.before = xml.first_value("w:pPr/w:spacing/@w:before", p);
        paragraph.after = xml.first_value("w:pPr/w:spacing/@w:after", p);
        paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

std::vector<std::string> document_lines(const std::filesystem::path& docx) {
    std::vector<std::string> lines;
    // at() throws std::out_of_range when the package has no main document part. A paragraph
    // holding both text and a page break appears only as "<break>".
    for (const auto& p : body_paragraphs(read_zip_entries(docx).at("word/document.xml")))
        lines.push_back(p.page_break ? "<break>" : p.text);
    return lines;
}

std::vector<std::string> xpath_values(const std::string& xml_text, const std::string& expression) {
    Xml xml(xml_text);
    std::vector<std::string> values;
    for (xmlNode* node : xml.select(expression))
        values.push_back(xml.value(node));
    return values;
}

std::optional<std::filesystem::path> schema_dir() {
    const std::filesystem::path dir = QUILLMERE_SCHEMA_DIR;
    if (std::filesystem::is_directory(dir))
        return dir;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
        // ADD_FAILURE marks the test as failed but does not stop it, so nullopt is still returned
        // and callers must handle it under CI too.
        ADD_FAILURE() << "schema folder missing under CI: " << dir;
    }
    return std::nullopt;
}

namespace {

struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct SchemaParserFree {
    void operator()(xmlSchemaParserCtxt* parser) const { xmlSchemaFreeParserCtxt(parser); }
};
struct SchemaValidatorFree {
    void operator()(xmlSchemaValidCtxt* validator) const { xmlSchemaFreeValidCtxt(validator); }
};

// Appends each of libxml2's reports to the string it is given, one a line.
void collect_report(void* report, xmlError* error) {
    // No newline is added because libxml2's messages normally end with one.
    if (error != nullptr && error->message != nullptr) {
        *static_cast<std::string*>(report) +=
            "line " + std::to_string(error->line) + ": " + error->message;
    }
}

// A schema is read once (with the schemas it imports) and kept for the tests that follow.
xmlSchema& compiled_schema(const std::filesystem::path& path) {
    static std::mutex guard;
    static std::map<std::filesystem::path, std::unique_ptr<xmlSchema, SchemaFree>> schemas;
    // The lock is held while parsing, so threads asking for the same schema compile it once.
    // Entries are never removed, which keeps the returned reference valid.
    const std::lock_guard lock(guard);
    auto& schema = schemas[path];
    // A failed parse leaves a null entry behind, so the next call for that path tries again.
    if (!schema) {
        std::string report;
        const std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
            xmlSchemaNewParserCtxt(path_to_utf8(path).c_str()));
        xmlSchemaSetParserStructuredErrors(parser.get(), collect_report, &report);
        schema.reset(xmlSchemaParse(parser.get()));
        if (!schema)
            throw std::runtime_error("cannot read the schema " + path_to_utf8(path) + ": " + report);
    }
    return *schema;
}

}  // namespace

// Malformed XML is reported in the returned string, whereas a schema that cannot be read throws.
std::string schema_errors(const std::string& xml, const std::filesystem::path& schema) {
    std::string report;
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(
        xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr, XML_PARSE_NONET));
    if (!doc)
        return "not well-formed XML";
    const std::unique_ptr<xmlSchemaValidCtxt, SchemaValidatorFree> validator(
        xmlSchemaNewValidCtxt(&compiled_schema(schema)));
    xmlSchemaSetValidStructuredErrors(validator.get(), collect_report, &report);
    const int result = xmlSchemaValidateDoc(validator.get(), doc.get());
    // The result is 0 only for a valid document. The fallback "invalid" keeps a failure without
    // any message from returning "", which callers take as success.
    return result == 0 ? std::string() : report.empty() ? "invalid" : report;
}

std::string libreoffice_text(const std::filesystem::path& docx) {
    TempDir scratch;
    // A profile folder of its own keeps this run apart from the user's settings and from a
    // LibreOffice that is already open.
    const CommandResult result = run_command(
        {SOFFICE_EXECUTABLE, "-env:UserInstallation=file://" + (scratch / "profile").string(),
         "--headless", "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
         scratch.path().string(), docx.string()});
    // LibreOffice names its output after the input's stem: report.docx becomes report.txt in the
    // output folder.
    const auto output = scratch / (docx.stem().string() + ".txt");
    // The exit code alone does not prove that a file was written, so its existence is checked too.
    if (result.exit_code != 0 || !std::filesystem::exists(output)) {
        throw std::runtime_error("LibreOffice could not convert " + docx.string() + ": " +
                                 result.out + result.err);
    }
    return read_bytes(output);
}

}  // namespace quillmere::testing
