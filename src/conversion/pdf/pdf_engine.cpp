// The PDF engine is poppler's core library (written against poppler 22.12). Its interpreter
// draws each page into a GlyphCollector, which hands the glyphs with their characters and
// geometry to our own line assembly. The core API has no stability promise: this file,
// glyph_collector.cpp and page_renderer.cpp (SplashOutputDev, Page::display and the drawn
// bitmap, for recognition) are the only ones that use it, and the first two use only PDFDoc,
// MemStream, GlobalParams (and its glyph name to character table), the error callback,
// OutputDev::drawChar and the ActualText calls, GfxState's transforms, GfxFont's type, name,
// writing mode, bounding box, ascent, descent and matrix, Gfx8BitFont's glyph names,
// TextStringToUCS4, the Catalog's page count and pages, Page::display, the catalog and page
// tree root as Objects, and (in our build of the engine) the limit of the XRef's font cache.
#include "conversion/pdf/pdf_engine.h"

#include <Catalog.h>
#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <XRef.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string_view>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/pdf/glyph_collector.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"

namespace quillmere {
namespace {

struct EngineMessage {
    ::ErrorCategory category;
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

    // What a font of the page lacks for want of encoding data ("the Adobe-Japan1 character
    // map 90ms-RKSJ-H"), when the page showed text in a font that could not be built for it;
    // "" when it lacks nothing, or no text was lost for it.
    std::string encoding_data_missing() const {
        return text_without_font_ ? missing_encoding_data_ : std::string();
    }

    static void receive(::ErrorCategory category, Goffset /*position*/, const char* text) {
        if (active_ == nullptr || text == nullptr)
            return;
        const std::string_view said(text);
        if (active_->missing_encoding_data_.empty())
            active_->missing_encoding_data_ = missing_encoding_data(said);
        // The engine's words for text it skips because its font could not be built.
        if (said.starts_with("No font in "))
            active_->text_without_font_ = true;
        if (active_->messages_.size() < 64)
            active_->messages_.push_back({category, tidy(text)});
    }

    // The engine's report that a font cannot be built for want of the encoding data it
    // needs (poppler-data's character maps and CID tables), in the catalogue's words; "" for
    // any other.
    static std::string missing_encoding_data(std::string_view said) {
        const auto quoted = [&said](std::size_t which) {
            std::size_t start = std::string_view::npos;
            for (std::size_t i = 0; i <= which; ++i) {
                start = said.find('\'', start == std::string_view::npos ? 0 : start + 1);
                const std::size_t end = start == std::string_view::npos ? start : said.find('\'', start + 1);
                if (end == std::string_view::npos)
                    return std::string();
                if (i == which)
                    return std::string(said.substr(start + 1, end - start - 1));
                start = end;
            }
            return std::string();
        };
        // "Missing language pack for 'Adobe-Japan1' mapping"
        if (said.starts_with("Missing language pack for "))
            return failures::phrase("collection_to_unicode", {{"collection", quoted(0)}});
        // "Couldn't find '90ms-RKSJ-H' CMap file for 'Adobe-Japan1' collection"
        if (said.starts_with("Couldn't find '") && said.find("' CMap file for '") != std::string_view::npos)
            return failures::phrase("character_map",
                                    {{"collection", quoted(1)}, {"map", quoted(0)}});
        // "Couldn't find ToUnicode CMap file for 'Adobe-Japan1-UCS2'"
        if (said.starts_with("Couldn't find ToUnicode CMap file for "))
            return failures::phrase("unicode_map", {{"map", quoted(0)}});
        return {};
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
    std::string missing_encoding_data_;
    bool text_without_font_ = false;
};

void start_engine() {
    static const bool started = [] {
        // The encoding data where the programs' own installation keeps it (Windows), or
        // where the engine was built to look (Linux: Debian's poppler-data).
        const std::optional<std::filesystem::path> data = shipped_data_folder("poppler");
        const std::string folder = data ? path_to_utf8(*data) : std::string();
        globalParams = std::make_unique<GlobalParams>(data ? folder.c_str() : nullptr);
        setErrorCallback(&EngineMessages::receive);
        return true;
    }();
    static_cast<void>(started);
}

// The memory the fonts a document keeps may hold: a quarter of the reading budget. A kept
// font adds to what the engine needs only while pages that do not use it are read, so a
// document needs at most this much more than with every font built for each page: the rest
// of the budget is left for what a page itself needs, as before, and at the reader's
// default budget of 512 MiB a document may keep its 128 fonts (the engine's number) at up
// to 1 MiB each, where a typeset book's hold 5 to 10 KB each.
std::atomic<std::uint64_t> font_memory_limit{(std::uint64_t{512} << 20) / 4};

// Bounds what the document's fonts hold, where the engine can (our build of it: see
// engine/poppler-fonts-built-once.patch); the system's poppler keeps no fonts.
void limit_kept_fonts([[maybe_unused]] PDFDoc& document) {
#ifdef XREF_HAS_FONT_CACHE_LIMIT
    // A font holds what the heap grew by while it was built; the reader builds its fonts on
    // one thread, with nothing else at work meanwhile.
    const std::uint64_t limit = font_memory_limit.load();
    document.getXRef()->setFontCacheLimit(
        static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX)),
        [] { return static_cast<std::size_t>(heap_in_use()); });
#endif
}

// Readers accept the header anywhere in the first kilobyte.
constexpr std::size_t header_area = 1024;

// "Cannot read this PDF: {reason}", with the catalogue's `fallback` when the engine gave no
// reason.
ConversionError damaged(const std::string& reason, failures::PhraseName fallback) {
    return failures::failure("pdf_unreadable",
                             {{"reason", reason.empty() ? failures::phrase(fallback) : reason}});
}

// Why the engine could not open a document whose first bytes are `head`.
ConversionError open_failure(std::string_view head, const EngineMessages& messages) {
    if (head.empty())
        return failures::failure("empty_file");
    if (head.substr(0, header_area).find("%PDF-") == std::string_view::npos)
        return failures::failure("no_pdf_header");
    return damaged(messages.first_error(), "structure_damaged");
}

// Throws the reason when the engine could not open the document.
void check_opened(PDFDoc& document, std::string_view head, const EngineMessages& messages) {
    if (document.isOk())
        return;
    if (document.getErrorCode() == errEncrypted)
        throw failures::failure("password_needed");
    throw open_failure(head, messages);
}

// The file opened for reading, or the catalogue's words for why it cannot be.
InputFile opened(const std::filesystem::path& pdf) {
    try {
        return InputFile(pdf);
    } catch (const SystemFailure& failure) {
        throw failures::worded(failure);
    }
}

}  // namespace

namespace {

// The pages the engine has let go of: all below `below`, and any read before the one in hand.
struct PagesLetGo {
    int below = 1;
    int in_hand = 0;
};

}  // namespace

struct PdfDocument::Engine {
    // What the document reads from for as long as it lives: bytes in memory, or a file
    // mapped into memory.
    std::vector<char> bytes;
    std::optional<InputFile> file;
    std::unique_ptr<MappedFile> mapped;
    int pages_since_release = 0;
    PagesLetGo pages_let_go;
    std::unique_ptr<PDFDoc> document;
    // One collector for all pages, so that its buffers are allocated once, not per page.
    GlyphCollector collector;
    int tables_rebuilt = 0;

    // The document over `stream`, counting the times its cross-reference table is rebuilt.
    void open(BaseStream* stream) {
        document = std::make_unique<PDFDoc>(stream, std::optional<GooString>(),
                                            std::optional<GooString>(), nullptr,
                                            [this] { ++tables_rebuilt; });
    }
};

void set_reading_memory_budget(std::uint64_t bytes) {
    font_memory_limit = bytes / 4;
}

PdfDocument::PdfDocument(std::vector<char> bytes) : engine_(std::make_unique<Engine>()) {
    start_engine();
    EngineMessages messages;
    engine_->bytes = std::move(bytes);
    const std::vector<char>& data = engine_->bytes;
    const std::string_view head(data.data(), std::min(data.size(), header_area));
    if (data.empty())
        throw open_failure(head, messages);
    // The document owns the stream object; the stream only points into `data`.
    engine_->open(new MemStream(data.data(), 0, static_cast<Goffset>(data.size()), Object(objNull)));
    check_opened(*engine_->document, head, messages);
    limit_kept_fonts(*engine_->document);
}

PdfDocument::PdfDocument(const std::filesystem::path& pdf) : PdfDocument(opened(pdf)) {}

PdfDocument::PdfDocument(InputFile file) : engine_(std::make_unique<Engine>()) {
    start_engine();
    EngineMessages messages;
    std::string head;
    try {
        head = file.head(header_area);
        if (!head.empty()) {
            // The engine reads the file mapped into memory: its stream over a file makes a
            // system call for every few hundred bytes it reads, which costs a fifth of the
            // reading time.
            engine_->file.emplace(std::move(file));
            engine_->mapped = std::make_unique<MappedFile>(*engine_->file);
        }
    } catch (const SystemFailure& failure) {
        throw failures::worded(failure);
    }
    if (head.empty())
        throw open_failure(head, messages);
    const MappedFile& mapped = *engine_->mapped;
    engine_->open(
        new MemStream(mapped.data(), 0, static_cast<Goffset>(mapped.size()), Object(objNull)));
    check_opened(*engine_->document, head, messages);
    limit_kept_fonts(*engine_->document);
}

PdfDocument::~PdfDocument() = default;

namespace {

// A document whose pages cannot be found, with the engine's reason when it gave one.
ConversionError damaged_page_tree(const std::string& reason) {
    return damaged(reason, "page_list_damaged");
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

namespace {

// The pages a reader has gone past are let go of, so that a long document's are not all held
// (the engine builds one again should it be asked for again): the page read before this one,
// and those below it that the page tree's walk builds on its way, each let go of as soon as
// it is built, so that a reader that starts far into a document does not hold them all at
// once. They are built in the same order as the walk to this page builds them, so that a
// damaged page before it stops the walk as before.
void let_go_of_pages_before([[maybe_unused]] Catalog& catalog,
                            [[maybe_unused]] PagesLetGo& let_go, [[maybe_unused]] int page_number) {
#ifdef CATALOG_LETS_GO_OF_PAGES
    if (let_go.in_hand != 0 && let_go.in_hand != page_number)
        catalog.letGoOfPage(let_go.in_hand);
    for (; let_go.below < page_number; ++let_go.below) {
        if (let_go.below == let_go.in_hand)
            continue;  // let go of above
        if (catalog.getPage(let_go.below) == nullptr)
            break;
        catalog.letGoOfPage(let_go.below);
    }
#endif
}

// The page at a 0-based index, as the page tree holds it.
Page& find_page(PDFDoc& document, PagesLetGo& let_go, int index,
                const EngineMessages& messages) {
    const int page_number = index + 1;
    Catalog& catalog = *document.getCatalog();
    let_go_of_pages_before(catalog, let_go, page_number);
    Page* page = catalog.getPage(page_number);
    let_go.in_hand = page != nullptr ? page_number : 0;
    if (page == nullptr) {
        const std::string reason = messages.first_error();
        if (reason.empty())
            throw failures::failure("page_unreadable", {{"page", page_number}});
        throw failures::failure("page_unreadable_because",
                                {{"page", page_number}, {"reason", reason}});
    }
    return *page;
}

}  // namespace

int PdfDocument::tables_rebuilt() const {
    return engine_->tables_rebuilt;
}

PageSurvey PdfDocument::survey_page(int index) const {
    EngineMessages messages;
    return quillmere::survey_page(
        find_page(*engine_->document, engine_->pages_let_go, index, messages));
}

RenderedPage PdfDocument::render_page(int index, double dots_per_inch) const {
    EngineMessages messages;
    PDFDoc& document = *engine_->document;
    return quillmere::render_page(
        document, find_page(document, engine_->pages_let_go, index, messages), dots_per_inch);
}

std::string PdfDocument::page_text(int index) const {
    EngineMessages messages;
    Page* page = &find_page(*engine_->document, engine_->pages_let_go, index, messages);
    GlyphCollector& collector = engine_->collector;
    // Each annotation the engine is about to draw (a form field's value among them) is
    // told to the collector: its glyphs stand apart from the page's own lines.
    const auto annotation_starts = [](Annot* /*annotation*/, void* drawn_into) {
        static_cast<GlyphCollector*>(drawn_into)->begin_annotation();
        return true;
    };
    page->display(&collector, 72, 72, 0, /*useMediaBox=*/true, /*crop=*/false,
                  /*printing=*/false, nullptr, nullptr, annotation_starts, &collector);
    // What the pages read of the file need not stay in this process's memory; now and then
    // it is given back, as doing so costs a walk over the whole mapping.
    if (engine_->mapped && ++engine_->pages_since_release == 32) {
        engine_->mapped->release_resident_pages();
        engine_->pages_since_release = 0;
    }
    std::string text = collector.finish_page();
    // Text lost for want of encoding data must not pass for a page that has none.
    if (const std::string missing = messages.encoding_data_missing(); !missing.empty()) {
        // The data comes with the programs (Windows), or from the system's package.
        const failures::PhraseName remedy = QUILLMERE_ENCODING_DATA_SHIPPED
                                                ? "reinstall_for_encoding_data"
                                                : "install_poppler_data";
        throw failures::failure(
            "encoding_data_missing",
            {{"page", index + 1}, {"missing", missing}, {"remedy", failures::phrase(remedy)}});
    }
    return text;
}

}  // namespace quillmere
