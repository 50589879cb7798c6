// The zip container of a .docx package: the parts written into one archive with libzip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::docx {

// Content of a part that is produced while the package is written.
class PartSource {
  public:
    virtual ~PartSource() = default;
    virtual std::uint64_t size() const = 0;  // exact number of bytes read() gives in all
    virtual void rewind() = 0;               // start again from the first byte
    virtual std::size_t read(char* out, std::size_t capacity) = 0;  // 0 at the end
};

struct PackagePart {
    std::string name;     // e.g. "word/document.xml"
    std::string content;  // the part's bytes, unless `source` gives them
    PartSource* source = nullptr;
};

// Makes the zip archive that holds the parts, in the given order, and hands its bytes to
// `write` (which puts them in a file). Throws std::runtime_error with libzip's description
// when it cannot.
void write_package(const std::vector<PackagePart>& parts,
                   const std::function<void(std::string_view)>& write);

// Readies libzip for archives opened on several threads at once; whoever opens one calls it
// first. libzip (1.7) works out on its first opening which operations a source must offer, in
// two statics set one after the other without a lock: a thread opening its first archive
// while another sets them may see one set and not the other, and take a writable source for
// a read-only one ("Read-only archive"). The first opening is therefore made once, alone.
void ready_archive_library();

}  // namespace quillmere::docx
