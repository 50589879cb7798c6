// pages_to_docx: the page texts laid out as a document of styled paragraphs and page breaks.
#include "conversion/document_layout.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace quillmere {
namespace {

using docx::Length;

void set_margins(docx::Document& document) {
    for (docx::Section& section : document.sections()) {
        section.top_margin = Length::inches(1);
        section.bottom_margin = Length::inches(1);
        section.left_margin = Length::inches(1);
        section.right_margin = Length::inches(1);
    }
}

// Every line feed ends a line: a text with k line feeds gives k + 1 paragraphs.
void add_page(docx::Document& document, std::string_view page_text) {
    for (;;) {
        const std::size_t end = page_text.find('\n');
        apply_style_to_paragraph(document.add_paragraph(page_text.substr(0, end)));
        if (end == std::string_view::npos)
            return;
        page_text.remove_prefix(end + 1);
    }
}

// The body's size ahead: one paragraph per line plus one per page break, and the text
// without its line feeds when it is copied rather than adopted.
void reserve_for(docx::Document& document, const PagesText& pages_text, bool copied) {
    std::size_t text_bytes = 0;
    std::size_t paragraphs = pages_text.empty() ? 0 : pages_text.size() - 1;
    for (const std::string& page : pages_text) {
        const auto line_feeds =
            static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
        text_bytes += page.size() - line_feeds;
        paragraphs += line_feeds + 1;
    }
    document.reserve(copied ? text_bytes : 0, paragraphs);
}

// The document for `pages_text`: margins, room for the body, and each page's lines with a
// page break between pages, and the source tag of the writing options.
// `page_text(document, page)` gives the text the document is to lay out for that page: the
// page's own, or the document's adopted copy of it.
template <typename PageText>
docx::Document laid_out(const PagesText& pages_text, const WritingOptions& options,
                        bool copied, PageText page_text) {
    docx::Document document;
    document.set_source_tag(options.source_tag);
    set_margins(document);
    reserve_for(document, pages_text, copied);
    for (std::size_t page = 0; page < pages_text.size(); ++page) {
        add_page(document, page_text(document, page));
        if (page + 1 < pages_text.size())
            document.add_page_break();
    }
    return document;
}

}  // namespace

void apply_style_to_paragraph(docx::Paragraph paragraph) {
    if (std::optional<docx::Run> run = paragraph.first_run()) {
        run->set_font_name("Times New Roman");
        run->set_font_size(Length::points(12));
    }
    docx::ParagraphFormatting paragraph_format = paragraph.paragraph_format();
    paragraph_format.set_line_spacing(Length::points(12), docx::LineRule::exact);
    paragraph_format.set_space_before(Length::points(6));
    paragraph_format.set_space_after(Length::points(6));
}

docx::Document layout_document(const PagesText& pages_text, const WritingOptions& options) {
    return laid_out(pages_text, options, true,
                    [&](docx::Document&, std::size_t page) -> std::string_view {
                        return pages_text[page];
                    });
}

void pages_to_docx(const PagesText& pages_text, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options) {
    layout_document(pages_text, options).save(docx_file_path);
}

void pages_to_docx(PagesText&& pages_text, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options) {
    laid_out(pages_text, options, false, [&](docx::Document& document, std::size_t page) {
        return document.adopt_text(std::move(pages_text[page]));
    }).save(docx_file_path);
}

namespace {

// Lays out pages held as HeldPages holds them and gives the document to `finish`, while the
// pages that it reads back from the scratch file as it is written are still there.
template <typename Finish>
auto laid_out_held(HeldPages& pages, const WritingOptions& options, Finish finish) {
    docx::Document document;
    document.set_source_tag(options.source_tag);
    set_margins(document);
    std::size_t paragraphs = pages.size() == 0 ? 0 : pages.size() - 1;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        pages.look_at(page, [&paragraphs](std::string_view text) {
            paragraphs += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        });
    }
    document.reserve(0, paragraphs);
    // Each page is adopted as one block, in page order.
    document.fetch_let_go_text_with([&pages](std::size_t page) { return pages.text(page); });
    for (std::size_t page = 0; page < pages.size(); ++page) {
        add_page(document, document.adopt_text(pages.take(page)));
        if (pages.in_scratch_file(page))
            document.let_go_of_adopted_text();
        if (page + 1 < pages.size())
            document.add_page_break();
    }
    return finish(document);
}

}  // namespace

void pages_to_docx(HeldPages&& pages, const std::filesystem::path& docx_file_path,
                   const WritingOptions& options) {
    laid_out_held(pages, options,
                  [&](const docx::Document& document) { document.save(docx_file_path); });
}

WrittenFile written_docx(PagesText&& pages_text, const std::filesystem::path& docx_file_path,
                         const WritingOptions& options) {
    return laid_out(pages_text, options, false, [&](docx::Document& document, std::size_t page) {
        return document.adopt_text(std::move(pages_text[page]));
    }).write(docx_file_path);
}

WrittenFile written_docx(HeldPages&& pages, const std::filesystem::path& docx_file_path,
                         const WritingOptions& options) {
    return laid_out_held(pages, options, [&](const docx::Document& document) {
        return document.write(docx_file_path);
    });
}

}  // namespace quillmere
