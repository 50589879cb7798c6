// A small WordprocessingML (.docx) writer: an in-memory document of paragraphs, runs and
// page breaks with one section, written out as a complete package in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "conversion/docx/docx_package.h"
#include "conversion/platform/files.h"

namespace quillmere::docx {

// A length held in twentieths of a point, the unit of most WordprocessingML measures.
class Length {
  public:
    static constexpr Length inches(int count) { return Length(count * 1440); }
    static constexpr Length points(int count) { return Length(count * 20); }
    static constexpr Length twips(int count) { return Length(count); }

    constexpr int in_twips() const { return twips_; }
    constexpr int in_half_points() const { return twips_ / 10; }
    constexpr bool operator==(const Length&) const = default;

  private:
    constexpr explicit Length(int twips) : twips_(twips) {}
    int twips_;
};

// How a paragraph's line spacing value is read: `automatic` in 240ths of a line, the two
// others as a length (exactly that, or at least that).
enum class LineRule { automatic, exact, at_least };

struct RunFormat {
    std::string font_name;  // empty: the document default
    std::optional<Length> font_size;

    bool operator==(const RunFormat&) const = default;
};

struct ParagraphFormat {
    std::optional<Length> line_spacing;
    LineRule line_rule = LineRule::automatic;
    std::optional<Length> space_before;
    std::optional<Length> space_after;

    bool operator==(const ParagraphFormat&) const = default;
};

// A section's page. The defaults are the default template's (Word's own: US Letter with
// 1.25-inch side margins); callers set what they need.
struct Section {
    Length page_width = Length::twips(12240);  // US Letter, portrait
    Length page_height = Length::twips(15840);
    Length top_margin = Length::inches(1);
    Length bottom_margin = Length::inches(1);
    Length left_margin = Length::twips(1800);
    Length right_margin = Length::twips(1800);
    Length header_distance = Length::twips(720);
    Length footer_distance = Length::twips(720);
};

class Document;

// The run of a paragraph: a handle into its document, valid while the document lives.
class Run {
  public:
    std::string_view text() const;
    const RunFormat& format() const;
    void set_font_name(std::string_view name);
    void set_font_size(Length size);

  private:
    friend class Paragraph;
    Run(Document& document, std::size_t paragraph) : document_(&document), paragraph_(paragraph) {}
    template <typename Change>
    void change_format(const Change& change);
    Document* document_;
    std::size_t paragraph_;
};

// The formatting of a paragraph: a handle into its document.
class ParagraphFormatting {
  public:
    const ParagraphFormat& get() const;
    void set_line_spacing(Length length, LineRule rule = LineRule::exact);
    void set_space_before(Length length);
    void set_space_after(Length length);

  private:
    friend class Paragraph;
    ParagraphFormatting(Document& document, std::size_t paragraph)
        : document_(&document), paragraph_(paragraph) {}
    template <typename Change>
    void change_format(const Change& change);
    Document* document_;
    std::size_t paragraph_;
};

// A paragraph of the body: a handle into its document, valid while the document lives.
// The writer holds a paragraph's text whole in one run, so a paragraph has at most one.
class Paragraph {
  public:
    std::optional<Run> first_run();  // none for a paragraph without text
    ParagraphFormatting paragraph_format() { return {*document_, index_}; }

  private:
    friend class Document;
    Paragraph(Document& document, std::size_t index) : document_(&document), index_(index) {}
    Document* document_;
    std::size_t index_;
};

// What the XML writer reads of one paragraph.
struct ParagraphView {
    bool page_break;
    bool has_run;
    std::string_view text;
    const ParagraphFormat& paragraph_format;
    const RunFormat& run_format;
    std::size_t paragraph_format_index;  // place in the document's table of formats
    std::size_t run_format_index;
};

// The document is held compactly: the text of all paragraphs in one buffer, and per
// paragraph a small record whose formats point into tables of the distinct formats in
// use (a document typically has one or two).
class Document {
  public:
    // A blank document from the default template: an empty body and one section.
    Document();

    std::span<Section> sections() { return {&section_, 1}; }
    std::span<const Section> sections() const { return {&section_, 1}; }

    // Appends a paragraph at the end of the body. A non-empty text is held whole in one
    // run; an empty text gives a paragraph without runs.
    Paragraph add_paragraph(std::string_view text);

    // Appends a paragraph holding a page-type break at the end of the body.
    void add_page_break();

    // Hands the document a block of text to hold; the returned view shows the document's
    // own copy of it. Paragraphs added with text inside that view refer to it instead of
    // copying their text, so a caller that is done with its text never holds it twice.
    std::string_view adopt_text(std::string&& text);

    // Lets go of the text of the block adopted last, which the paragraphs added since refer
    // to: it is asked for again, from `fetch_let_go_text_with`'s function, when it is written
    // (or looked at), so that the document need not hold a long text whole.
    void let_go_of_adopted_text();
    // How blocks let go of come back: `fetch(k)` gives the text of the k-th block adopted (0
    // for the first), as it was adopted; it may throw, as writing the document then does.
    void fetch_let_go_text_with(std::function<std::string(std::size_t adopted)> fetch) {
        fetch_ = std::move(fetch);
    }

    // Makes room for paragraphs of this much (copied) text in all, so that the body grows without
    // reallocating (and briefly holding twice) what it already has.
    void reserve(std::size_t text_bytes, std::size_t paragraphs);

    std::size_t paragraph_count() const { return records_.size(); }
    ParagraphView paragraph(std::size_t index) const;

    // The distinct formats in use; ParagraphView's indices point into these.
    const std::vector<ParagraphFormat>& paragraph_formats() const { return paragraph_formats_; }
    const std::vector<RunFormat>& run_formats() const { return run_formats_; }

    // The main document part, word/document.xml, whole. The package streams it instead.
    std::string document_xml() const;

    // The tag of the PDF the document is made from (see template_parts); none by default.
    void set_source_tag(std::string tag) { source_tag_ = std::move(tag); }

    // Writes the package to `path`, replacing any file there. The write is atomic: on
    // failure the path keeps what it held. Throws a ConversionError (output_file) naming
    // the path.
    void save(const std::filesystem::path& path) const;

    // The first step of save alone: the package written whole beside `path`, not yet in its
    // place, failing as save does. The SystemFailures of putting it in place are the caller's
    // to word (failures::worded).
    WrittenFile write(const std::filesystem::path& path) const;

  private:
    friend class Run;
    friend class ParagraphFormatting;

    // 16 bytes a paragraph, as a long document has hundreds of thousands: a paragraph has a
    // run when it has text, and a page break is told by its block.
    struct Record {
        std::uint32_t block;  // page_break_block for a page break
        std::uint32_t text_offset;  // in blocks_[block]
        std::uint32_t text_length;
        std::uint16_t paragraph_format;  // index into paragraph_formats_
        std::uint16_t run_format;        // index into run_formats_
    };
    static constexpr std::uint32_t page_break_block = UINT32_MAX;

    template <typename Format>
    static std::uint32_t intern(std::vector<Format>& table, const Format& format);
    // Points `index` at what `change` makes of the format it points at in `table`.
    template <typename Format, typename Index, typename Change>
    static void change_format(std::vector<Format>& table, Index& index, const Change& change);

    static constexpr std::uint32_t no_place = UINT32_MAX;
    // Adds a block of `text`, adopted as the `place`-th (no_place: a copy block); its index.
    std::size_t add_block(std::string&& text, std::uint32_t place);

    // The text of a block, fetched again if it was let go of; a view valid until a block let
    // go of is looked at again.
    std::string_view block_text(std::uint32_t block) const;

    // Blocks of copied text, the last of them (copy_block_) taking more up to 4 GiB, and
    // blocks adopted, each its own.
    std::vector<std::string> blocks_;
    std::size_t copy_block_ = 0;
    std::size_t last_adopted_ = 0;  // 0: none
    // For each block adopted, its place among them (k for the k-th, from 0); copy blocks
    // have none.
    std::vector<std::uint32_t> adopted_place_;
    std::uint32_t adopted_count_ = 0;
    // Which blocks were let go of, and the one of them fetched last.
    std::vector<bool> let_go_;
    std::function<std::string(std::size_t adopted)> fetch_;
    mutable std::size_t fetched_block_ = 0;  // 0: none
    mutable std::string fetched_;
    std::vector<Record> records_;
    std::vector<ParagraphFormat> paragraph_formats_;
    std::vector<RunFormat> run_formats_;
    Section section_;
    std::string source_tag_;
};

// Produces word/document.xml piece by piece, so that the whole part never has to be held
// in memory: the package compresses each piece as it comes.
class DocumentXmlSource final : public PartSource {
  public:
    explicit DocumentXmlSource(const Document& document);
    std::uint64_t size() const override { return size_; }
    void rewind() override;
    std::size_t read(char* out, std::size_t capacity) override;

  private:
    bool refill();  // the next piece into pending_; false at the end
    // Writes the paragraph's XML to `out`, a string or a count of bytes.
    template <typename Out>
    void write_paragraph(Out& out, const ParagraphView& paragraph) const;

    const Document& document_;
    // Every paragraph of one format has the same properties: each is written out once.
    std::vector<std::string> paragraph_properties_;
    std::vector<std::string> run_starts_;  // "<w:r>" with the run's properties and "<w:t ...>"
    std::uint64_t size_ = 0;
    std::size_t next_paragraph_ = 0;
    int stage_ = 0;
    std::string pending_;
    std::size_t pending_offset_ = 0;
};

// Appends `text` to `out` as XML character data: markup characters escaped, and every code
// point that XML 1.0 cannot hold left out (C0 controls other than tab, line feed and
// carriage return, the noncharacters U+FFFE and U+FFFF, and ill-formed UTF-8).
void append_xml_text(std::string& out, std::string_view text);

}  // namespace quillmere::docx
