/*
 * Turns a document held in memory into WordprocessingML and then into a .docx package. Small
 * append functions each add one element to a string, and DocumentXmlSource calls them to produce
 * the main part in pieces, so that the whole XML need not be in memory at once. Its constructor
 * runs through the document once to measure it and a second run delivers the bytes, so the
 * document must not change in between. Packaging combines that source with the template parts and
 * a creation time, and saving writes the finished bytes to a path.
 */
#include "conversion/docx_document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "conversion/docx_package.h"
#include "conversion/file_access.h"
#include "conversion/utf8.h"

namespace quillmere::docx {
namespace {

constexpr std::string_view document_start =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body>";
constexpr std::string_view document_end = "</w:body></w:document>";

void append_number(std::string& out, int value) {
    out += std::to_string(value);
}

// Starts with a space, so calls can follow a tag name or one another directly: "w:w" and 12240 add
// ` w:w="12240"`.
void append_attribute(std::string& out, std::string_view name, int value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_number(out, value);
    out += '"';
}

std::string_view line_rule_name(LineRule rule) {
    switch (rule) {
        case LineRule::exact:
            return "exact";
        case LineRule::at_least:
            return "atLeast";
        case LineRule::automatic:
            break;
    }
    // Reached for the automatic rule, and also for a value outside the enumeration.
    return "auto";
}

// Writes nothing when no spacing is set, which leaves the paragraph to the defaults in the styles
// part. A line rule without a line spacing has no effect, as it is written only together with
// w:line.
void append_paragraph_properties(std::string& out, const ParagraphFormat& format) {
    if (!format.line_spacing && !format.space_before && !format.space_after)
        return;
    out += "<w:pPr><w:spacing";
    if (format.space_before)
        append_attribute(out, "w:before", format.space_before->in_twips());
    if (format.space_after)
        append_attribute(out, "w:after", format.space_after->in_twips());
    // The rule decides how Word reads w:line: as twips for "exact" and "atLeast", but as 240ths of
    // a line for "auto". A spacing of 12 pt is 240 twips, which under "auto" means single spacing.
    if (format.line_spacing) {
        append_attribute(out, "w:line", format.line_spacing->in_twips());
        out += " w:lineRule=\"";
        out += line_rule_name(format.line_rule);
        out += '"';
    }
    out += "/></w:pPr>";
}

// The schema fixes the order of the children, with the fonts before the sizes.
void append_run_properties(std::string& out, const RunFormat& format) {
    if (format.font_name.empty() && !format.font_size)
        return;
    out += "<w:rPr>";
    if (!format.font_name.empty()) {
        std::string name;
        append_xml_text(name, format.font_name);
        out += "<w:rFonts";
        // Word picks one of these four slots by the script of each character, so the same name
        // goes into all of them to keep one font throughout the run.
        for (const std::string_view slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) {
            out += ' ';
            out += slot;
            out += "=\"";
            out += name;
            out += '"';
        }
        out += "/>";
    }
    if (format.font_size) {
        // The size goes to both the Latin and the complex-script slot, so that Arabic or
        // Hebrew text takes it too.
        const int half_points = format.font_size->in_half_points();
        // A size of 12 pt is written as 24.
        out += "<w:sz w:val=\"";
        append_number(out, half_points);
        out += "\"/><w:szCs w:val=\"";
        append_number(out, half_points);
        out += "\"/>";
    }
    out += "</w:rPr>";
}

// The properties have to be the first child of w:p. The page break comes next, in a run of its own
// ahead of the text, so the text of the same paragraph lands on the new page.
void append_paragraph(std::string& out, const Paragraph& paragraph) {
    out += "<w:p>";
    append_paragraph_properties(out, paragraph.format);
    if (paragraph.page_break)
        out += "<w:r><w:br w:type=\"page\"/></w:r>";
    if (paragraph.run) {
        out += "<w:r>";
        append_run_properties(out, paragraph.run->format);
        // Without xml:space="preserve", Word would drop spaces at the start and end of the text.
        out += "<w:t xml:space=\"preserve\">";
        append_xml_text(out, paragraph.run->text);
        out += "</w:t></w:r>";
    }
    out += "</w:p>";
}

// Has to come last in w:body, where a w:sectPr describes the final section. Sizes are in twips: a
// page 8.5 inches wide gives 12240, at 1440 to the inch.
void append_section(std::string& out, const Section& section) {
    out += "<w:sectPr><w:pgSz";
    append_attribute(out, "w:w", section.page_width.in_twips());
    append_attribute(out, "w:h", section.page_height.in_twips());
    out += "/><w:pgMar";
    append_attribute(out, "w:top", section.top_margin.in_twips());
    append_attribute(out, "w:right", section.right_margin.in_twips());
    append_attribute(out, "w:bottom", section.bottom_margin.in_twips());
    append_attribute(out, "w:left", section.left_margin.in_twips());
    append_attribute(out, "w:header", section.header_distance.in_twips());
    append_attribute(out, "w:footer", section.footer_distance.in_twips());
    out += " w:gutter=\"0\"/><w:cols w:space=\"720\"/><w:docGrid w:linePitch=\"360\"/></w:sectPr>";
}

std::string current_time_utc() {
    using namespace std::chrono;
    // Rounded down to whole seconds, then to whole days; the difference is the time of day. A
    // difference of 3725 seconds becomes 01:02:05.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace

// Copies text in a form that XML 1.0 accepts as element content, dropping what it cannot
// represent. For example, "a<b" followed by a carriage return becomes "a&lt;b&#13;".
void append_xml_text(std::string& out, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte >= 0x20 && byte < 0x80) {
            switch (byte) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                default:
                    out.push_back(static_cast<char>(byte));
            }
            ++pos;
            continue;
        }
        // XML 1.0 forbids the other control characters even as character references, so they are
        // left out.
        if (byte < 0x20) {
            if (byte == '\t' || byte == '\n')
                out.push_back(static_cast<char>(byte));
            if (byte == '\r')
                out += "&#13;";  // a literal one would be read back as a line feed
            ++pos;
            continue;
        }
        std::size_t skip = 0;
        const std::size_t length = utf8::sequence_length(text, pos, skip);
        // A length of 0 means there is no valid sequence here. The bytes are dropped, and the loop
        // relies on skip being at least 1 to move on.
        if (length == 0) {
            pos += skip;
            continue;
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        const bool noncharacter = length == 3 && byte == 0xEF &&
                                  static_cast<unsigned char>(text[pos + 1]) == 0xBF &&
                                  static_cast<unsigned char>(text[pos + 2]) >= 0xBE;
        // XML forbids these two characters. The replacement character U+FFFD, EF BF BD, falls just
        // below the limit and is kept.
        if (!noncharacter)
            out.append(text.data() + pos, length);
        pos += length;
    }
}

// Empty text leaves the paragraph without a run, so it is written as a bare w:p, an empty line.
Paragraph& Document::add_paragraph(std::string_view text) {
    Paragraph& paragraph = body_.emplace_back();
    if (!text.empty())
        paragraph.run.emplace().text = text;
    return paragraph;
}

void Document::add_page_break() {
    body_.emplace_back().page_break = true;
}

// Counting uses the same refill() that later delivers the content, so the size matches the bytes
// as long as the document stays the same.
DocumentXmlSource::DocumentXmlSource(const Document& document) : document_(document) {
    // One pass to learn the exact size, which the package needs before the content.
    while (refill())
        size_ += pending_.size();
    rewind();
}

void DocumentXmlSource::rewind() {
    next_paragraph_ = 0;
    stage_ = 0;
    pending_.clear();
    pending_offset_ = 0;
}

// Replaces the pending piece with the next one and returns false once there are no more. The
// stages run in order: 0 is the opening tags, 1 the paragraphs, 2 the section and closing tags, 3
// the end.
bool DocumentXmlSource::refill() {
    constexpr std::size_t piece_size = 1 << 16;
    pending_.clear();
    pending_offset_ = 0;
    switch (stage_) {
        case 0:
            pending_ += document_start;
            stage_ = 1;
            return true;
        case 1: {
            const auto& body = document_.paragraphs();
            // The limit is checked before each paragraph and paragraphs are never split, so a
            // piece may grow past 64 KiB by the length of its last one.
            while (next_paragraph_ < body.size() && pending_.size() < piece_size) {
                append_paragraph(pending_, body[next_paragraph_++]);
            }
            if (next_paragraph_ == body.size())
                stage_ = 2;
            // Empty only when the document has no paragraphs; the closing piece is then made at
            // once instead of handing back an empty one.
            if (!pending_.empty())
                return true;
            [[fallthrough]];
        }
        case 2:
            // Needs at least one section, since front() of an empty container is undefined.
            append_section(pending_, document_.sections().front());
            pending_ += document_end;
            stage_ = 3;
            return true;
        default:
            return false;
    }
}

// Fills the buffer across pieces and returns less than the capacity only at the end. With 100
// bytes pending and room for 150, it copies 100, refills and takes 50 more. Once finished, further
// calls return 0 until rewind().
std::size_t DocumentXmlSource::read(char* out, std::size_t capacity) {
    std::size_t done = 0;
    while (done < capacity) {
        if (pending_offset_ == pending_.size() && !refill())
            break;
        const std::size_t count = std::min(capacity - done, pending_.size() - pending_offset_);
        pending_.copy(out + done, count, pending_offset_);
        pending_offset_ += count;
        done += count;
    }
    return done;
}

std::string Document::document_xml() const {
    DocumentXmlSource source(*this);
    std::string xml(static_cast<std::size_t>(source.size()), '\0');
    // One call is enough, because read() stops early only at the end of the content.
    source.read(xml.data(), xml.size());
    return xml;
}

std::string Document::package_bytes() const {
    // The part list holds just a pointer to this source, so it has to stay alive until zip_parts()
    // returns.
    DocumentXmlSource document_part(*this);
    std::vector<PackagePart> parts = template_parts();
    // The main part goes right after the content types and package relationships.
    parts.insert(parts.begin() + 2, PackagePart{"word/document.xml", {}, &document_part});
    parts.push_back(PackagePart{"docProps/core.xml", core_properties_xml(current_time_utc())});
    return zip_parts(parts);
}

void Document::save(const std::filesystem::path& path) const {
    // The package is complete in memory before the target path is passed on, so a failure while
    // building it leaves an existing file untouched.
    write_file_atomically(path, package_bytes());
}

}  // namespace quillmere::docx
