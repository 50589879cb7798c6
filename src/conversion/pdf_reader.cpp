#include "conversion/pdf_reader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "conversion/text_cleaning.h"

namespace quillmere {
namespace {

// Collects what the engine reports while it works. The engine has one process-wide
// report function; while no collector is active its reports are dropped rather than
// printed, since the converter speaks to the user through its own messages.
class EngineMessages {
  public:
    EngineMessages() {
        previous_ = active_;
        active_ = this;
        poppler::set_debug_error_function(&receive, nullptr);
    }
    ~EngineMessages() { active_ = previous_; }
    EngineMessages(const EngineMessages&) = delete;
    EngineMessages& operator=(const EngineMessages&) = delete;

    // The first message that reports a failure, without the engine's "error (offset): "
    // prefix; "" if none. Notices that the engine follows with "(continuing anyway)" are
    // warnings, not the reason it gave up.
    std::string first() const {
        for (std::string_view text : messages_) {
            if (text.ends_with("(continuing anyway)"))
                continue;
            if (text.starts_with("error")) {
                const auto colon = text.find(": ");
                if (colon != std::string_view::npos)
                    text.remove_prefix(colon + 2);
            }
            return std::string(text);
        }
        return {};
    }

  private:
    static void receive(const std::string& message, void*) {
        if (active_ != nullptr)
            active_->messages_.push_back(message);
    }

    static inline EngineMessages* active_ = nullptr;
    EngineMessages* previous_ = nullptr;
    std::vector<std::string> messages_;
};

bool has_pdf_header(const std::vector<char>& bytes) {
    // Readers accept the header anywhere in the first kilobyte.
    const std::string_view head(bytes.data(), std::min<std::size_t>(bytes.size(), 1024));
    return head.find("%PDF-") != std::string_view::npos;
}

std::string open_failure(const std::vector<char>& bytes, const EngineMessages& messages) {
    if (bytes.empty())
        return "The file is empty, not a PDF document";
    if (!has_pdf_header(bytes))
        return "The file is not a PDF document (it has no PDF header)";
    const std::string reason = messages.first();
    if (!reason.empty())
        return "Cannot read this PDF: " + reason;
    return "Cannot read this PDF: the document structure is damaged";
}

// The engine ends every page's text with a line feed and a form feed; an empty page
// gives the form feed alone. Only those two are removed.
void remove_page_end(std::string& text) {
    if (!text.empty() && text.back() == '\f')
        text.pop_back();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
}

}  // namespace

struct PdfDocument::Engine {
    std::unique_ptr<poppler::document> document;
};

PdfDocument::PdfDocument(std::vector<char> bytes) : engine_(std::make_unique<Engine>()) {
    EngineMessages messages;
    const bool empty = bytes.empty();
    // The engine takes the bytes over on success and hands them back on failure.
    poppler::byte_array data = std::move(bytes);
    if (!empty)
        engine_->document.reset(poppler::document::load_from_data(&data));
    if (!engine_->document)
        throw std::runtime_error(open_failure(data, messages));
    if (engine_->document->is_locked()) {
        throw std::runtime_error(
            "This PDF is protected by a password; open it in a PDF viewer and save an "
            "unprotected copy to convert it");
    }
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::page_count() const {
    EngineMessages messages;
    return std::max(engine_->document->pages(), 0);
}

std::string PdfDocument::page_text(int index) const {
    EngineMessages messages;
    const std::unique_ptr<poppler::page> page(engine_->document->create_page(index));
    if (!page) {
        std::string reason = messages.first();
        throw std::runtime_error("Cannot read page " + std::to_string(index + 1) + " of this PDF" +
                                 (reason.empty() ? std::string() : ": " + reason));
    }
    const poppler::ustring text = page->text(poppler::rectf(), poppler::page::raw_order_layout);
    std::string utf8 = utf16_to_utf8(std::u16string(text.begin(), text.end()));
    remove_page_end(utf8);
    return utf8;
}

}  // namespace quillmere
