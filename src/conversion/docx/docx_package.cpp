// Writing the package: the parts deflated by libzip into an archive in memory, whose bytes
// then go to the file (which libzip would otherwise write through a temporary file of its
// own, left behind should the program be interrupted).
#include "conversion/docx/docx_package.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>

#include "conversion/platform/files.h"

namespace quillmere::docx {
namespace {

// Deflate level for the parts. XML compresses well at any level; see docs/performance.md
// for the measured trade-off.
constexpr zip_uint32_t compression_level = 3;

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscard>;

// Lets libzip pull a part's bytes from a PartSource as it compresses them.
struct StreamedPart {
    PartSource* source;
    zip_error_t error;
};

zip_int64_t pull_part(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<StreamedPart*>(state);
    try {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                part->source->rewind();
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(
                    part->source->read(static_cast<char*>(data), static_cast<std::size_t>(length)));
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &part->error);
                if (stat == nullptr)
                    return -1;
                zip_stat_init(stat);
                stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                stat->size = part->source->size();
                stat->mtime = std::time(nullptr);
                return static_cast<zip_int64_t>(sizeof(*stat));
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&part->error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    } catch (const std::bad_alloc&) {
        zip_error_set(&part->error, ZIP_ER_MEMORY, 0);
    } catch (...) {
        zip_error_set(&part->error, ZIP_ER_INTERNAL, 0);
    }
    return -1;
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchiveBytes = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void throw_zip_error(zip_error_t& error) {
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error(message);
}

// Hands the archive's bytes, made in memory, to `write` piece by piece.
void hand_over(zip_source_t* bytes, const std::function<void(std::string_view)>& write) {
    if (zip_source_open(bytes) < 0)
        throw std::runtime_error(zip_error_strerror(zip_source_error(bytes)));
    struct Closer {
        zip_source_t* source;
        ~Closer() { zip_source_close(source); }
    } closer{bytes};
    std::vector<char> piece(1 << 16);
    for (;;) {
        const zip_int64_t got = zip_source_read(bytes, piece.data(), piece.size());
        if (got < 0)
            throw std::runtime_error(zip_error_strerror(zip_source_error(bytes)));
        if (got == 0)
            return;
        write(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
}

}  // namespace

void write_package(const std::vector<PackagePart>& parts,
                   const std::function<void(std::string_view)>& write) {
    zip_error_t error;
    zip_error_init(&error);
    ArchiveBytes bytes(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!bytes)
        throw_zip_error(error);
    zip_source_keep(bytes.get());  // the bytes outlive the archive
    ArchiveHandle archive(zip_open_from_source(bytes.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(bytes.get());  // the reference the archive would have taken
        throw_zip_error(error);
    }

    // The sources of streamed parts must outlive zip_close, which reads them.
    std::vector<std::unique_ptr<StreamedPart>> streamed;
    for (const PackagePart& part : parts) {
        zip_source_t* data = nullptr;
        if (part.source != nullptr) {
            streamed.push_back(std::make_unique<StreamedPart>(StreamedPart{part.source, {}}));
            zip_error_init(&streamed.back()->error);
            data = zip_source_function(archive.get(), &pull_part, streamed.back().get());
        } else {
            data = zip_source_buffer(archive.get(), part.content.data(), part.content.size(), 0);
        }
        if (data == nullptr)
            throw std::runtime_error(zip_strerror(archive.get()));
        const zip_int64_t index =
            zip_file_add(archive.get(), part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            throw std::runtime_error(zip_strerror(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                     ZIP_CM_DEFLATE, compression_level) < 0) {
            throw std::runtime_error(zip_strerror(archive.get()));
        }
    }
    // Makes the archive and closes it.
    if (zip_close(archive.get()) < 0)
        throw std::runtime_error(zip_strerror(archive.get()));
    static_cast<void>(archive.release());  // zip_close freed it
    hand_over(bytes.get(), write);
}

}  // namespace quillmere::docx
