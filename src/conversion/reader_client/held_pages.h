// The page texts of a document while it is read and written: in memory up to a bound, and
// beyond it in a scratch file, so that a long document's text is not held in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/model/pages_text.h"
#include "conversion/platform/this_process.h"

namespace quillmere {

class HeldPages {
  public:
    // The text held in memory before pages go to the scratch file: far more than a short
    // document's, little beside what a long one's reading and writing need.
    static constexpr std::size_t default_memory_bound = std::size_t{4} << 20;

    explicit HeldPages(std::size_t memory_bound = default_memory_bound)
        : memory_bound_(memory_bound) {}

    // As many pages as `count`, each "" until it is set.
    void resize(std::size_t count);
    std::size_t size() const { return pages_.size(); }

    // Holds `text` as the page's, in place of what it held. It goes to the scratch file once
    // the text in memory would pass the bound, or stays in memory where the file cannot be
    // made or written.
    void set(std::size_t page, std::string_view text);

    // The page's text, read back from the scratch file if it is there. Throws a
    // std::runtime_error when it cannot be read back.
    std::string text(std::size_t page) const;

    // Hands the page's text to `use` without copying it where it is held in memory (one that
    // is in the scratch file is read back first). Throws as text() does.
    void look_at(std::size_t page, const std::function<void(std::string_view)>& use) const;

    // The same, moved out of this where it is held in memory (the page is then "").
    std::string take(std::size_t page);

    // Whether the page's text is in the scratch file.
    bool in_scratch_file(std::size_t page) const { return pages_[page].in_file; }

    // Every page's text, in memory; what was held in memory is moved out of this.
    PagesText release();

  private:
    struct Page {
        std::string text;  // when in memory
        std::uint64_t offset = 0;  // when in the scratch file
        std::size_t length = 0;
        bool in_file = false;
    };

    std::size_t memory_bound_;
    std::size_t in_memory_ = 0;  // the bytes of the pages' texts held in memory
    std::vector<Page> pages_;
    std::optional<ScratchFile> file_;
    bool file_tried_ = false;
};

}  // namespace quillmere
