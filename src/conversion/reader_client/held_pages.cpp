/*
 * Keeps each page's text in memory or in a scratch file and reads it back from wherever it lies.
 * set() picks the place by weighing the running count in_memory_ against the bound, and later
 * reads go by the page's in_file flag. A change to a text in memory must adjust in_memory_ as
 * well, or later choices go wrong. resize() comes first, since page indexes are not checked.
 */
#include "conversion/reader_client/held_pages.h"

#include <utility>

namespace quillmere {

void HeldPages::resize(std::size_t count) {
    for (std::size_t page = count; page < pages_.size(); ++page)
        in_memory_ -= pages_[page].text.size();
    pages_.resize(count);
}

void HeldPages::set(std::size_t page, std::string_view text) {
    Page& held = pages_[page];
    // The old text comes off before the bound is tested, so a replaced page is not counted twice;
    // a page in the file has an empty text and takes off 0.
    in_memory_ -= held.text.size();
    held = Page{};
    if (in_memory_ + text.size() > memory_bound_) {
        if (!file_tried_) {
            // Set before the attempt, so that a creation that fails is not tried again for each
            // later page.
            file_tried_ = true;
            if (std::optional<ScratchFile> made = ScratchFile::create())
                file_.emplace(std::move(*made));
        }
        if (file_) {
            if (const std::optional<std::uint64_t> offset = file_->append(text)) {
                held.offset = *offset;
                held.length = text.size();
                held.in_file = true;
                return;
            }
        }
    }
    held.text = std::string(text);
    in_memory_ += held.text.size();
}

std::string HeldPages::text(std::size_t page) const {
    const Page& held = pages_[page];
    return held.in_file ? file_->read(held.offset, held.length) : held.text;
}

void HeldPages::look_at(std::size_t page,
                        const std::function<void(std::string_view)>& use) const {
    const Page& held = pages_[page];
    if (held.in_file) {
        use(file_->read(held.offset, held.length));
    } else {
        use(held.text);
    }
}

std::string HeldPages::take(std::size_t page) {
    Page& held = pages_[page];
    if (held.in_file)
        return file_->read(held.offset, held.length);
    in_memory_ -= held.text.size();
    return std::exchange(held.text, std::string());
}

PagesText HeldPages::release() {
    PagesText texts;
    texts.reserve(pages_.size());
    for (Page& held : pages_)
        texts.push_back(held.in_file ? file_->read(held.offset, held.length) : std::move(held.text));
    pages_.clear();
    in_memory_ = 0;
    return texts;
}

}  // namespace quillmere
