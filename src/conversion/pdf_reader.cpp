// The PDF engine is poppler's core library (written against poppler 22.12). Its
// interpreter draws each page into a GlyphCollector, which hands the glyphs with their
// characters and geometry to our own line finding (text_layout). The core API has no
// stability promise: this file is the only one that uses it, and it uses only PDFDoc,
// FileStream over a GooFile, MemStream, GlobalParams, the error callback,
// OutputDev::drawChar, GfxState's transforms and GfxFont's type, writing mode, bounding
// box and matrix, the Catalog's page count and pages, Page::display, and the catalog and
// page tree root as Objects.
#include "conversion/pdf_reader.h"

#include <Catalog.h>
#include <Error.h>
#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <UTF.h>
#include <goo/gfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "conversion/file_access.h"
#include "conversion/text_layout.h"

namespace quillmere {
namespace {

struct EngineMessage {
    ErrorCategory category;
    std::string text;
};

// Collects what the engine reports while it works. The engine has one process-wide
// report function; while no collector is active its reports are dropped rather than
// printed, since the converter speaks to the user through its own messages.
class EngineMessages {
  public:
    EngineMessages() : previous_(active_) { active_ = this; }
    ~EngineMessages() { active_ = previous_; }
    EngineMessages(const EngineMessages&) = delete;
    EngineMessages& operator=(const EngineMessages&) = delete;

    // The first report of an error; failing that, the first report of any kind; "" if none.
    std::string first_error() const {
        for (const EngineMessage& message : messages_) {
            if (message.category != errSyntaxWarning)
                return message.text;
        }
        return messages_.empty() ? std::string() : messages_.front().text;
    }

    // The last report of an error, which names what finally went wrong; "" if none.
    std::string last_error() const {
        for (auto message = messages_.rbegin(); message != messages_.rend(); ++message) {
            if (message->category != errSyntaxWarning)
                return message->text;
        }
        return {};
    }

    static void receive(ErrorCategory category, Goffset /*position*/, const char* text) {
        if (active_ != nullptr && text != nullptr && active_->messages_.size() < 64) {
            active_->messages_.push_back({category, tidy(text)});
        }
    }

    // The engine ends some reports with a line feed, which it writes out as "<0a>".
    static std::string tidy(std::string_view text) {
        for (;;) {
            if (text.ends_with("<0a>") || text.ends_with("<0d>")) {
                text.remove_suffix(4);
            } else if (!text.empty() &&
                       (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
                text.remove_suffix(1);
            } else {
                return std::string(text);
            }
        }
    }

  private:
    static inline EngineMessages* active_ = nullptr;
    EngineMessages* previous_;
    std::vector<EngineMessage> messages_;
};

void start_engine() {
    static const bool started = [] {
        globalParams = std::make_unique<GlobalParams>();
        setErrorCallback(&EngineMessages::receive);
        return true;
    }();
    static_cast<void>(started);
}

// Readers accept the header anywhere in the first kilobyte.
constexpr std::size_t header_area = 1024;

// Why the engine could not open a document whose first bytes are `head`.
std::string open_failure(std::string_view head, const EngineMessages& messages) {
    if (head.empty())
        return "The file is empty, not a PDF document";
    if (head.substr(0, header_area).find("%PDF-") == std::string_view::npos)
        return "The file is not a PDF document (it has no PDF header)";
    const std::string reason = messages.first_error();
    if (!reason.empty())
        return "Cannot read this PDF: " + reason;
    return "Cannot read this PDF: the document structure is damaged";
}

// Throws the reason when the engine could not open the document.
void check_opened(PDFDoc& document, std::string_view head, const EngineMessages& messages) {
    if (document.isOk())
        return;
    if (document.getErrorCode() == errEncrypted) {
        throw std::runtime_error(
            "This PDF is protected by a password; open it in a PDF viewer and save an "
            "unprotected copy to convert it");
    }
    throw std::runtime_error(open_failure(head, messages));
}

// The glyphs of one /ActualText span, taken together.
struct ActualTextSpan {
    std::u32string text;
    Glyph glyph;  // from the first glyph's origin to the last one's end
    bool drawn = false;

    void cover(const Glyph& next) {
        if (!drawn) {
            glyph = next;
            drawn = true;
            return;
        }
        glyph.advance_x = next.x + next.advance_x - glyph.x;
        glyph.advance_y = next.y + next.advance_y - glyph.y;
        glyph.size = std::max(glyph.size, next.size);
    }
};

// Receives every glyph the interpreter draws on a page; everything else is skipped.
class GlyphCollector final : public OutputDev {
  public:
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }

    void startPage(int /*page*/, GfxState* /*state*/, XRef* /*xref*/) override {
        static_cast<void>(lines_.finish());  // anything left from a page that failed
        span_.reset();
    }

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double origin_x,
                  double origin_y, CharCode /*code*/, int /*bytes*/, const Unicode* unicode,
                  int unicode_length) override {
        Glyph glyph;
        state->transform(x - origin_x, y - origin_y, &glyph.x, &glyph.y);
        state->transformDelta(dx, dy, &glyph.advance_x, &glyph.advance_y);
        glyph.size = state->getTransformedFontSize() * type3_em_scale(state);
        set_direction(state, glyph);
        if (span_) {
            span_->cover(glyph);
            return;
        }
        if (unicode == nullptr || unicode_length <= 0)
            return;
        characters_.clear();
        for (int i = 0; i < unicode_length; ++i)
            characters_.push_back(static_cast<char32_t>(unicode[i]));
        lines_.add(glyph, characters_);
    }

    // Marked content with /ActualText gives the text that its glyphs stand for (a word
    // drawn with fallback glyphs, a ligature, a hyphen that is only for show): that text
    // replaces theirs, as one glyph over the place they cover.
    void beginActualText(GfxState* /*state*/, const GooString* text) override {
        span_.emplace();
        if (text == nullptr)
            return;
        Unicode* decoded = nullptr;
        const int length = TextStringToUCS4(text->toStr(), &decoded);
        for (int i = 0; i < length; ++i)
            span_->text.push_back(static_cast<char32_t>(decoded[i]));
        gfree(decoded);
    }

    void endActualText(GfxState* /*state*/) override {
        if (span_ && span_->drawn)
            lines_.add(span_->glyph, span_->text);
        span_.reset();
    }
    // The page's text once it has been drawn.
    std::string finish_page() { return lines_.finish(); }

  private:
    // The font size counts in ems only where the font's glyph space has its em as one unit
    // of text space, as ordinary fonts do. A Type 3 font may have any glyph space (a
    // bitmap font's is often its pixels, with a tiny font size to match), so its em is
    // taken from its bounding box instead.
    static double type3_em_scale(GfxState* state) {
        const auto& font = state->getFont();
        if (!font || font->getType() != fontType3)
            return 1.0;
        const double* box = font->getFontBBox();
        const double* matrix = font->getFontMatrix();
        const double height = std::abs(box[3] - box[1]) * std::hypot(matrix[2], matrix[3]);
        return std::isfinite(height) && height > 1e-3 && height < 1e4 ? height : 1.0;
    }

    // The baseline runs along the text space's x axis; for vertical writing, along the
    // pen's movement.
    static void set_direction(GfxState* state, Glyph& glyph) {
        double along_x = 0;
        double along_y = 0;
        const auto& font = state->getFont();
        if (font && font->getWMode() == 1) {
            along_x = glyph.advance_x;
            along_y = glyph.advance_y;
        } else {
            const double* matrix = state->getTextMat();
            const double scale = state->getHorizScaling() < 0 ? -1.0 : 1.0;
            state->transformDelta(matrix[0] * scale, matrix[1] * scale, &along_x, &along_y);
        }
        const double length = std::hypot(along_x, along_y);
        if (length > 1e-9 && std::isfinite(length)) {
            glyph.direction_x = along_x / length;
            glyph.direction_y = along_y / length;
        }
    }

    LineAssembler lines_;
    std::optional<ActualTextSpan> span_;
    std::u32string characters_;
};

}  // namespace

struct PdfDocument::Engine {
    // What the document reads from for as long as it lives: bytes in memory, or a file.
    std::vector<char> bytes;
    std::unique_ptr<GooFile> file;
    std::unique_ptr<PDFDoc> document;
    // One collector for all pages, so that its buffers are allocated once, not per page.
    GlyphCollector collector;
};

PdfDocument::PdfDocument(std::vector<char> bytes) : engine_(std::make_unique<Engine>()) {
    start_engine();
    EngineMessages messages;
    engine_->bytes = std::move(bytes);
    const std::vector<char>& data = engine_->bytes;
    const std::string_view head(data.data(), std::min(data.size(), header_area));
    if (data.empty())
        throw std::runtime_error(open_failure(head, messages));
    // The document owns the stream object; the stream only points into `data`.
    engine_->document = std::make_unique<PDFDoc>(
        new MemStream(data.data(), 0, static_cast<Goffset>(data.size()), Object(objNull)));
    check_opened(*engine_->document, head, messages);
}

PdfDocument::PdfDocument(const std::filesystem::path& pdf) : engine_(std::make_unique<Engine>()) {
    start_engine();
    EngineMessages messages;
    InputFile file(pdf);
    const std::string head = file.head(header_area);
    if (head.empty())
        throw std::runtime_error(open_failure(head, messages));
        // The engine reads the open file as it goes, and closes it with the document.
#ifdef _WIN32
    engine_->file = GooFile::open(pdf.wstring());
#else
    engine_->file = GooFile::open(file.release());
#endif
    if (!engine_->file)
        throw std::runtime_error("Cannot open " + path_to_utf8(pdf));
    engine_->document = std::make_unique<PDFDoc>(
        new FileStream(engine_->file.get(), 0, false, engine_->file->size(), Object(objNull)));
    check_opened(*engine_->document, head, messages);
}

PdfDocument::~PdfDocument() = default;

namespace {

// A document whose pages cannot be found, with the engine's reason when it gave one.
std::runtime_error damaged_page_tree(const std::string& reason) {
    return std::runtime_error(
        "Cannot read this PDF: " +
        (reason.empty() ? std::string("its list of pages is damaged") : reason));
}

// The root of the page tree that the catalog names, or null.
Object page_tree_root(PDFDoc& document) {
    Object catalog = document.getXRef()->getCatalog();
    return catalog.isDict() ? catalog.dictLookup("Pages") : Object(objNull);
}

// A page tree that holds no pages says so itself: a count of 0 and no kids. A damaged tree
// (missing, of the wrong type, without a usable count) makes the engine count 0 as well.
bool is_empty_page_tree(const Object& root) {
    if (!root.isDict())
        return false;
    const Object count = root.dictLookup("Count");
    const Object kids = root.dictLookup("Kids");
    return count.isNum() && count.getNum() == 0 && kids.isArray() && kids.arrayGetLength() == 0;
}

}  // namespace

int PdfDocument::page_count() const {
    // The count is taken from the page tree, never from a linearized file's first-page
    // dictionary: a file cut short keeps that dictionary but may have lost the pages it
    // counts. Each counted page must then be found in the tree as it is read.
    EngineMessages messages;
    PDFDoc& document = *engine_->document;
    Catalog* catalog = document.getCatalog();
    if (catalog == nullptr || !catalog->isOk())
        throw damaged_page_tree(messages.last_error());
    const int count = catalog->getNumPages();
    if (count > 0)
        return count;
    const Object root = page_tree_root(document);
    // The engine's report names what is wrong with a root that is not a dictionary; for a
    // dictionary whose count or kids are wrong it says nothing a user can use.
    if (!root.isDict())
        throw damaged_page_tree(messages.last_error());
    if (!is_empty_page_tree(root))
        throw damaged_page_tree("");
    return 0;
}

std::string PdfDocument::page_text(int index) const {
    EngineMessages messages;
    const int page_number = index + 1;
    Page* page = engine_->document->getCatalog()->getPage(page_number);
    if (page == nullptr) {
        const std::string reason = messages.first_error();
        throw std::runtime_error("Cannot read page " + std::to_string(page_number) +
                                 " of this PDF" + (reason.empty() ? std::string() : ": " + reason));
    }
    GlyphCollector& collector = engine_->collector;
    page->display(&collector, 72, 72, 0, /*useMediaBox=*/true, /*crop=*/false,
                  /*printing=*/false);
    return collector.finish_page();
}

}  // namespace quillmere
