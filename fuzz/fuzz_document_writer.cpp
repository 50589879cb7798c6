// Fuzz target for the document writer. The input is split into page texts at every 0xFF
// byte (which never occurs in UTF-8); the pages are laid out as a document and its
// word/document.xml must parse as XML whose body holds, in order, one paragraph per line of
// each page (a page with k line feeds has k + 1 lines) and one page-break paragraph between
// pages, then the section properties. Each line paragraph's text reads back as the line
// less what XML 1.0 cannot hold (ill-formed UTF-8, C0 controls other than tab and carriage
// return, U+FFFE and U+FFFF).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_points.h"
#include "conversion/document_layout.h"

namespace {

using namespace quillmere::fuzzing;

constexpr std::string_view word_namespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

bool is_word(const xmlNode* node, std::string_view name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           node->ns->href != nullptr &&
           reinterpret_cast<const char*>(node->ns->href) == word_namespace &&
           reinterpret_cast<const char*>(node->name) == name;
}

const xmlNode* next_element(const xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// The page-break runs (w:r/w:br with w:type="page") and the text (all w:t, in order) of a
// paragraph.
struct ParagraphContent {
    int page_breaks = 0;
    int other_breaks = 0;
    int text_elements = 0;
    std::string text;
};

void read_paragraph(const xmlNode* node, ParagraphContent& content) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (is_word(child, "br")) {
            xmlChar* type = xmlGetProp(child, reinterpret_cast<const xmlChar*>("type"));
            const bool page =
                type != nullptr && std::string_view(reinterpret_cast<char*>(type)) == "page";
            xmlFree(type);
            ++(page ? content.page_breaks : content.other_breaks);
        } else if (is_word(child, "t")) {
            ++content.text_elements;
            xmlChar* text = xmlNodeGetContent(child);
            if (text != nullptr)
                content.text += reinterpret_cast<const char*>(text);
            xmlFree(text);
        } else if (child->type == XML_ELEMENT_NODE) {
            read_paragraph(child, content);
        }
    }
}

std::string xml_text(std::string_view line) {
    std::string out;
    for (const char32_t code_point : decode_utf8(line)) {
        const bool control = code_point < 0x20 && code_point != '\t' && code_point != '\r';
        if (!control && code_point != 0xFFFE && code_point != 0xFFFF)
            append_utf8(out, code_point);
    }
    return out;
}

void check_document(const quillmere::PagesText& pages, const std::string& xml) {
    check(xml.size() <= INT_MAX, "document part too large to parse");
    xmlDoc* document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "document.xml",
                                     nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    check(document != nullptr, "word/document.xml is not well-formed XML");
    const xmlNode* root = xmlDocGetRootElement(document);
    check(is_word(root, "document"), "the root element is not w:document");
    const xmlNode* body = next_element(root->children);
    check(is_word(body, "body"), "w:document does not start with w:body");
    check(next_element(body->next) == nullptr, "w:document holds more than w:body");

    const xmlNode* node = next_element(body->children);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::string_view rest = pages[page];
        for (;;) {
            const std::size_t end = rest.find('\n');
            check(is_word(node, "p"), "a line has no paragraph");
            ParagraphContent content;
            read_paragraph(node, content);
            check(content.page_breaks == 0 && content.other_breaks == 0,
                  "a line paragraph holds a break");
            check(content.text_elements <= 1, "a line paragraph holds more than one w:t");
            check(content.text == xml_text(rest.substr(0, end)),
                  "a line paragraph's text is not its line");
            node = next_element(node->next);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        if (page + 1 < pages.size()) {
            check(is_word(node, "p"), "no paragraph between two pages");
            ParagraphContent content;
            read_paragraph(node, content);
            check(
                content.page_breaks == 1 && content.other_breaks == 0 && content.text_elements == 0,
                "the paragraph between two pages is not one page break");
            node = next_element(node->next);
        }
    }
    check(is_word(node, "sectPr"), "the body does not end with w:sectPr after the paragraphs");
    check(next_element(node->next) == nullptr, "the body holds more than expected");
    xmlFreeDoc(document);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillmere::PagesText pages(1);
    std::size_t line_feeds = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            pages.emplace_back();
        } else {
            pages.back().push_back(static_cast<char>(data[i]));
            line_feeds += data[i] == '\n';
        }
    }
    const quillmere::docx::Document document = quillmere::layout_document(pages);
    check(document.paragraph_count() == line_feeds + pages.size() + pages.size() - 1,
          "the document does not hold one paragraph per line and per page break");
    check_document(pages, document.document_xml());
    return 0;
}
