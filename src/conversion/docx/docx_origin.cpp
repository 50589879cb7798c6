/*
 * Reads a package into memory, opens it as a zip archive and searches two of its property parts
 * for the marks that tell its origin. A file that cannot be opened as an archive gives no result,
 * while a missing or unreadable part just leaves its field at the default. The XML is searched as
 * plain text and not parsed, so the marks are found only in the exact form searched for.
 */
#include "conversion/docx/docx_origin.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include <zip.h>

#include "conversion/docx/docx_package.h"
#include "conversion/docx/docx_template.h"

namespace quillmere::docx {

namespace {

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The part `name` of the archive, whole; none when it is not there or cannot be read. Parts
// of the properties are small: one larger than this is no part of ours.
std::optional<std::string> part(zip_t* archive, const char* name) {
    constexpr zip_uint64_t largest = 1 << 20;
    zip_stat_t stat;
    // The size is checked before the buffer is allocated, so a part claiming more than 1 MiB costs
    // no memory.
    if (zip_stat(archive, name, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        stat.size > largest)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen(archive, name, 0));
    if (!file)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        return std::nullopt;
    return bytes;
}

// The text between `open` and the next '<' after it, where `open` occurs.
std::string text_after(std::string_view xml, std::string_view open) {
    const std::size_t at = xml.find(open);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + open.size();
    const std::size_t end = xml.find('<', start);
    // Without a closing '<' the result is empty, the same as when `open` is absent.
    return end == std::string_view::npos ? std::string() : std::string(xml.substr(start, end - start));
}

}  // namespace

std::optional<DocumentOrigin> origin_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail())
        return std::nullopt;
    ready_archive_library();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller, so bytes must outlive the archive; it is declared
    // earlier and destroyed later.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr)
        return std::nullopt;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // The archive takes over the source only when opening succeeds.
        zip_source_free(source);
        return std::nullopt;
    }
    DocumentOrigin origin;
    if (const auto app = part(archive.get(), "docProps/app.xml"))
        origin.written_here = text_after(*app, "<Application>") == "Quillmere";
    if (const auto custom = part(archive.get(), "docProps/custom.xml")) {
        const std::string named = "name=\"" + std::string(source_property) + "\"><vt:lpwstr>";
        origin.source_tag = text_after(*custom, named);
    }
    return origin;
}

}  // namespace quillmere::docx
