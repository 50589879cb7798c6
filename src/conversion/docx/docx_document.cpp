// The in-memory document, its compact storage, and word/document.xml generated piece by
// piece while the package is written.
#include "conversion/docx/docx_document.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "conversion/docx/docx_package.h"
#include "conversion/docx/docx_template.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"
#include "conversion/text/utf8.h"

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
    return "auto";
}

// A line rule without a line spacing produces nothing, since the rule only says how to read that
// value. A length of zero is still written: it overrides inherited spacing, while an absent one
// leaves it in force.
void append_paragraph_properties(std::string& out, const ParagraphFormat& format) {
    if (!format.line_spacing && !format.space_before && !format.space_after)
        return;
    out += "<w:pPr><w:spacing";
    if (format.space_before)
        append_attribute(out, "w:before", format.space_before->in_twips());
    if (format.space_after)
        append_attribute(out, "w:after", format.space_after->in_twips());
    if (format.line_spacing) {
        // The rule gives this number its unit: Length::points(12) is written as 240, which means
        // 12 points under exact but a single line under automatic.
        append_attribute(out, "w:line", format.line_spacing->in_twips());
        out += " w:lineRule=\"";
        out += line_rule_name(format.line_rule);
        out += '"';
    }
    out += "/></w:pPr>";
}

void append_run_properties(std::string& out, const RunFormat& format) {
    if (format.font_name.empty() && !format.font_size)
        return;
    out += "<w:rPr>";
    if (!format.font_name.empty()) {
        std::string name;
        append_xml_text(name, format.font_name);
        out += "<w:rFonts";
        // Word picks a font by the script of each character, so a slot left out would keep the
        // default font for its characters.
        for (const std::string_view slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) {
            out += ' ';
            out += slot;
            out += "=\"";
            out += name;
            out += '"';
        }
        out += "/>";
    }
    // Half-points are twips divided by 10 with the remainder dropped: Length::twips(210), 10.5
    // points, gives 21, and 215 gives 21 as well.
    if (format.font_size) {
        // The size goes to both the Latin and the complex-script slot, so that Arabic or
        // Hebrew text takes it too.
        const int half_points = format.font_size->in_half_points();
        out += "<w:sz w:val=\"";
        append_number(out, half_points);
        out += "\"/><w:szCs w:val=\"";
        append_number(out, half_points);
        out += "\"/>";
    }
    out += "</w:rPr>";
}

// w:sectPr has to be the last child of w:body, so callers append this after the paragraphs and
// directly before document_end. Its children follow the order of the schema: page size, margins,
// columns, grid.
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
    // Rounding down to whole seconds and then to whole days makes now - day the time since
    // midnight, which hh_mm_ss splits up. With a four-digit year the text takes 20 characters and
    // its terminator.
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

namespace {

// The bytes that XML character data takes as they are: printable ASCII other than the
// markup characters, tab and line feed.
constexpr std::array<bool, 256> plain_xml_bytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '&' && byte != '<' && byte != '>';
    plain['\t'] = true;
    plain['\n'] = true;
    return plain;
}();

// Counts the bytes written to it, for the size of a part before its content.
struct ByteCount {
    std::uint64_t bytes = 0;
    // ByteCount offers just the append and += of std::string that write_xml_text and
    // write_paragraph use; another kind of output call there needs a counterpart here.
    void append(const char*, std::size_t count) { bytes += count; }
    ByteCount& operator+=(std::string_view text) {
        bytes += text.size();
        return *this;
    }
};

// Alternates between runs of plain bytes and single exceptions, each replaced or dropped. The text
// a<b, then a 0x01 byte, then c comes out as a&lt;bc, 7 bytes.
template <typename Out>
void write_xml_text(Out& out, std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Runs of plain bytes, nearly all of the text, are copied whole.
        std::size_t end = pos;
        // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
        while (end < size && plain_xml_bytes[static_cast<unsigned char>(data[end])])
            ++end;
        out.append(data + pos, end - pos);
        if (end == size)
            return;
        pos = end;
        const auto byte = static_cast<unsigned char>(data[pos]);
        if (byte < 0x80) {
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
                case '\r':
                    out += "&#13;";  // a literal one would be read back as a line feed
                    break;
                default:
                    break;  // the other C0 controls are left out
            }
            ++pos;
            continue;
        }
        // Ill-formed sequences and the two noncharacters are dropped by stepping over c.length
        // bytes without appending them. The loop advances only if that length is at least 1.
        const utf8::CodePoint c = utf8::next_code_point(text, pos);
        const bool noncharacter = c.value == 0xFFFE || c.value == 0xFFFF;
        if (c.well_formed && !noncharacter)
            out.append(data + pos, c.length);
        pos += c.length;
    }
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text) {
    write_xml_text(out, text);
}

// Block 0 is the first copy block, which lets index 0 mean none in last_adopted_ and
// fetched_block_. Entry 0 of each format table is the default-constructed format, the one new
// records point to.
Document::Document()
    : blocks_(1), adopted_place_(1, no_place), paragraph_formats_(1), run_formats_(1) {}

template <typename Format>
std::uint32_t Document::intern(std::vector<Format>& table, const Format& format) {
    const auto found = std::find(table.begin(), table.end(), format);
    if (found != table.end())
        return static_cast<std::uint32_t>(found - table.begin());
    // Record keeps format indices in 16 bits, so the table may reach 65,536 entries, the last at
    // index 65535, and the next new format throws. A format already in the table is still found
    // above.
    if (table.size() > UINT16_MAX)
        throw std::length_error(failures::words("too_many_formats"));
    table.push_back(format);
    return static_cast<std::uint32_t>(table.size() - 1);
}

// Text lying wholly inside the block adopted last is recorded by its offset there. Other text,
// that of an older adopted block included, is copied to the end of the current copy block.
Paragraph Document::add_paragraph(std::string_view text) {
    if (text.size() > UINT32_MAX)
        throw std::length_error(failures::words("line_too_long_to_write"));
    Record record{0, 0, static_cast<std::uint32_t>(text.size()), 0, 0};
    const std::string& adopted = blocks_[last_adopted_];
    // Both ends of the text are tested: 20 bytes starting 10 bytes into a 50-byte block get offset
    // 10, while 20 bytes starting at byte 40 do not fit and are copied.
    if (last_adopted_ != 0 && text.data() >= adopted.data() &&
        text.data() + text.size() <= adopted.data() + adopted.size()) {
        record.block = static_cast<std::uint32_t>(last_adopted_);
        record.text_offset = static_cast<std::uint32_t>(text.data() - adopted.data());
    } else {
        // Offsets have 32 bits, so a copy block that would outgrow them is left as it is, with the
        // records that name it, and a new one is started.
        if (blocks_[copy_block_].size() + text.size() > UINT32_MAX)
            copy_block_ = add_block(std::string(), no_place);
        std::string& copied = blocks_[copy_block_];
        record.block = static_cast<std::uint32_t>(copy_block_);
        record.text_offset = static_cast<std::uint32_t>(copied.size());
        copied += text;
    }
    records_.push_back(record);
    return Paragraph(*this, records_.size() - 1);
}

std::size_t Document::add_block(std::string&& text, std::uint32_t place) {
    // This bound keeps block indices below page_break_block, the value that marks a page break in
    // Record::block.
    if (blocks_.size() >= page_break_block)
        throw std::length_error(failures::words("too_many_blocks"));
    adopted_place_.push_back(place);
    blocks_.push_back(std::move(text));
    return blocks_.size() - 1;
}

std::string_view Document::adopt_text(std::string&& text) {
    // The place is used up even by a block too long to refer to, so that places stay in step with
    // the calls of adopt_text, as the function behind fetch_ counts them.
    const std::uint32_t place = adopted_count_++;
    // A block longer than a paragraph's offset reaches is held but not referred to: the
    // paragraphs in it are copied.
    const bool referable = text.size() <= UINT32_MAX;
    const std::size_t block = add_block(std::move(text), referable ? place : no_place);
    last_adopted_ = referable ? block : 0;
    return blocks_[block];
}

// Records keep their block and offset and only the bytes go, so fetch_ has to be set before such a
// paragraph is looked at, and must return the same text for the offsets to hold.
void Document::let_go_of_adopted_text() {
    if (last_adopted_ == 0)
        return;
    let_go_.resize(blocks_.size(), false);
    let_go_[last_adopted_] = true;
    // Swapping with a temporary releases the buffer, which clear() could leave allocated.
    std::string().swap(blocks_[last_adopted_]);
}

// One fetched block is kept at a time, which suits reading in order: consecutive paragraphs of a
// block cost one fetch, while alternating between two blocks let go of costs a fetch at each
// switch.
std::string_view Document::block_text(std::uint32_t block) const {
    if (block >= let_go_.size() || !let_go_[block])
        return blocks_[block];
    if (fetched_block_ != block) {
        fetched_block_ = 0;
        fetched_ = fetch_(adopted_place_[block]);
        fetched_block_ = block;
    }
    return fetched_;
}

void Document::reserve(std::size_t text_bytes, std::size_t paragraphs) {
    // The cap matches the point at which add_paragraph starts another copy block.
    blocks_[copy_block_].reserve(std::min<std::size_t>(text_bytes, UINT32_MAX));
    records_.reserve(paragraphs);
}

void Document::add_page_break() {
    records_.push_back(Record{page_break_block, 0, 0, 0, 0});
}

// The index must be below paragraph_count(). Building the view looks up the text as well, so even
// a caller after a format can set off a fetch. The format references last until a new format is
// added, which may move the table.
ParagraphView Document::paragraph(std::size_t index) const {
    const Record& record = records_[index];
    const bool page_break = record.block == page_break_block;
    return ParagraphView{
        page_break,
        record.text_length > 0,
        page_break ? std::string_view()
                   : block_text(record.block).substr(record.text_offset, record.text_length),
        paragraph_formats_[record.paragraph_format],
        run_formats_[record.run_format],
        record.paragraph_format,
        record.run_format};
}

std::optional<Run> Paragraph::first_run() {
    if (!document_->paragraph(index_).has_run)
        return std::nullopt;
    return Run(*document_, index_);
}

std::string_view Run::text() const {
    return document_->paragraph(paragraph_).text;
}

const RunFormat& Run::format() const {
    return document_->paragraph(paragraph_).run_format;
}

template <typename Format, typename Index, typename Change>
void Document::change_format(std::vector<Format>& table, Index& index, const Change& change) {
    // The change is made to a copy, because other records may share this entry, and the old entry
    // stays in the table. From the default format, setting a name and then a size leaves three
    // entries: default, name alone, name with size. A second paragraph set in the same order adds
    // none.
    Format format = table[index];
    change(format);
    index = static_cast<Index>(intern(table, format));
}

template <typename Change>
void Run::change_format(const Change& change) {
    Document::change_format(document_->run_formats_, document_->records_[paragraph_].run_format,
                            change);
}

void Run::set_font_name(std::string_view name) {
    change_format([&](RunFormat& format) { format.font_name = name; });
}

void Run::set_font_size(Length size) {
    change_format([&](RunFormat& format) { format.font_size = size; });
}

const ParagraphFormat& ParagraphFormatting::get() const {
    return document_->paragraph(paragraph_).paragraph_format;
}

template <typename Change>
void ParagraphFormatting::change_format(const Change& change) {
    Document::change_format(document_->paragraph_formats_,
                            document_->records_[paragraph_].paragraph_format, change);
}

void ParagraphFormatting::set_line_spacing(Length length, LineRule rule) {
    change_format([&](ParagraphFormat& format) {
        format.line_spacing = length;
        format.line_rule = rule;
    });
}

void ParagraphFormatting::set_space_before(Length length) {
    change_format([&](ParagraphFormat& format) { format.space_before = length; });
}

void ParagraphFormatting::set_space_after(Length length) {
    change_format([&](ParagraphFormat& format) { format.space_after = length; });
}

// Renders the markup of each format in table order, so a view's format indices select the strings
// directly. The document must outlive this object and stay unchanged until reading ends: an added
// paragraph would make size_ wrong, and an added format could put an index past these tables.
DocumentXmlSource::DocumentXmlSource(const Document& document) : document_(document) {
    for (const ParagraphFormat& format : document.paragraph_formats()) {
        std::string& properties = paragraph_properties_.emplace_back();
        append_paragraph_properties(properties, format);
    }
    for (const RunFormat& format : document.run_formats()) {
        std::string& start = run_starts_.emplace_back("<w:r>");
        append_run_properties(start, format);
        start += "<w:t xml:space=\"preserve\">";
    }
    // One pass to learn the exact size, which the package needs before the content: the
    // bytes counted, not written.
    ByteCount count;
    count += document_start;
    for (std::size_t i = 0; i < document.paragraph_count(); ++i)
        write_paragraph(count, document.paragraph(i));
    std::string end;
    append_section(end, document.sections().front());
    end += document_end;
    size_ = count.bytes + end.size();
}

// Only the position is reset; the rendered formats and size_ serve the next pass too.
void DocumentXmlSource::rewind() {
    next_paragraph_ = 0;
    stage_ = 0;
    pending_.clear();
    pending_offset_ = 0;
}

// Stage 0 gives the opening tags, 1 the paragraphs, 2 the section and closing tags, and 3 means
// finished. Each call replaces pending_, so read must have used it up first.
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
            const std::size_t count = document_.paragraph_count();
            // piece_size is a threshold and not a limit: the paragraph that crosses 65,536 bytes
            // is still written whole, so a long one makes a larger piece.
            while (next_paragraph_ < count && pending_.size() < piece_size)
                write_paragraph(pending_, document_.paragraph(next_paragraph_++));
            if (next_paragraph_ == count)
                stage_ = 2;
            // A paragraph writes at least its w:p tags, so nothing is pending here only when the
            // document has no paragraphs; control then goes straight on to the closing piece.
            if (!pending_.empty())
                return true;
            [[fallthrough]];
        }
        case 2:
            append_section(pending_, document_.sections().front());
            pending_ += document_end;
            stage_ = 3;
            return true;
        default:
            return false;
    }
}

template <typename Out>
void DocumentXmlSource::write_paragraph(Out& out, const ParagraphView& paragraph) const {
    // The counting pass and the reading pass both come through here, which keeps size_ equal to
    // the bytes produced.
    out += "<w:p>";
    out += paragraph_properties_[paragraph.paragraph_format_index];
    if (paragraph.page_break)
        out += "<w:r><w:br w:type=\"page\"/></w:r>";
    if (paragraph.has_run) {
        // The stored start leaves w:r and w:t open, and the tags after the text close them.
        out += run_starts_[paragraph.run_format_index];
        write_xml_text(out, paragraph.text);
        out += "</w:t></w:r>";
    }
    out += "</w:p>";
}

// Fills the buffer from as many pieces as it takes, so a result below capacity means the end of
// the part. With 100 bytes pending and room for 150, it copies 100, refills, and copies up to 50
// more.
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
    // The size is known exactly, so one read fills the string.
    std::string xml(static_cast<std::size_t>(source.size()), '\0');
    source.read(xml.data(), xml.size());
    return xml;
}

namespace {

// The package's parts: the template's, the main part right after the content types and
// package relationships, and the core properties, dated now.
std::vector<PackagePart> package_parts(std::string_view source_tag,
                                       DocumentXmlSource& document_part) {
    std::vector<PackagePart> parts = template_parts(source_tag);
    // The entry points to document_part, which must therefore outlive the returned list. The
    // position needs template_parts to give at least two parts.
    parts.insert(parts.begin() + 2, PackagePart{"word/document.xml", {}, &document_part});
    parts.push_back(PackagePart{"docProps/core.xml", core_properties_xml(current_time_utc())});
    return parts;
}

}  // namespace

WrittenFile Document::write(const std::filesystem::path& path) const {
    // Declared before the parts that point to it, and so destroyed after them.
    DocumentXmlSource document_part(*this);
    const std::vector<PackagePart> parts = package_parts(source_tag_, document_part);
    try {
        return WrittenFile(path, [&](const WriteBytes& write) { write_package(parts, write); });
    } catch (const SystemFailure& failure) {
        throw failures::worded(failure);
    }
}

void Document::save(const std::filesystem::path& path) const {
    DocumentXmlSource document_part(*this);
    const std::vector<PackagePart> parts = package_parts(source_tag_, document_part);
    try {
        replace_file_atomically(path,
                                [&](const WriteBytes& write) { write_package(parts, write); });
    } catch (const SystemFailure& failure) {
        throw failures::worded(failure);
    }
}

}  // namespace quillmere::docx
