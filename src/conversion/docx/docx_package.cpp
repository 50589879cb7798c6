// Writing the package: the parts deflated by libzip straight into the atomically replaced
// file.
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

// Deflate level for the parts. XML compresses well at any level; see the README's
// performance section for the measured trade-off.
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

}  // namespace

void write_package(const std::vector<PackagePart>& parts, const std::filesystem::path& file) {
    int error_code = 0;
    ArchiveHandle archive(
        zip_open(path_to_utf8(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error_code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(message);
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
    // Writes the archive and closes it; on failure libzip removes what it had written.
    if (zip_close(archive.get()) < 0)
        throw std::runtime_error(zip_strerror(archive.get()));
    static_cast<void>(archive.release());  // zip_close freed it
}

}  // namespace quillmere::docx
