#include "conversion/document_layout.h"

#include <string_view>

namespace quillmere {

using docx::Length;

void apply_style_to_paragraph(docx::Paragraph& paragraph) {
    if (docx::Run* run = paragraph.first_run()) {
        run->format.font_name = "Times New Roman";
        run->format.font_size = Length::points(12);
    }
    docx::ParagraphFormat& paragraph_format = paragraph.format;
    paragraph_format.set_line_spacing(Length::points(12), docx::LineRule::exact);
    paragraph_format.space_before = Length::points(6);
    paragraph_format.space_after = Length::points(6);
}

docx::Document layout_document(const PagesText& pages_text) {
    docx::Document document;
    for (docx::Section& section : document.sections()) {
        section.top_margin = Length::inches(1);
        section.bottom_margin = Length::inches(1);
        section.left_margin = Length::inches(1);
        section.right_margin = Length::inches(1);
    }
    for (std::size_t page = 0; page < pages_text.size(); ++page) {
        // Every line feed ends a line; a text with k line feeds gives k + 1 lines.
        std::string_view rest = pages_text[page];
        for (;;) {
            const std::size_t end = rest.find('\n');
            apply_style_to_paragraph(document.add_paragraph(rest.substr(0, end)));
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        if (page + 1 < pages_text.size())
            document.add_page_break();
    }
    return document;
}

void pages_to_docx(const PagesText& pages_text, const std::filesystem::path& docx_file_path) {
    layout_document(pages_text).save(docx_file_path);
}

}  // namespace quillmere
