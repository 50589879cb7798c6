// Writing the package: the parts deflated by libzip into an archive in memory (or, for a
// large one, in a scratch file that goes with this process), whose bytes then go to the file
// (which libzip would otherwise write through a temporary file of its own, left behind
// should the program be interrupted).
#include "conversion/docx/docx_package.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"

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

// The archive written into a scratch file rather than memory: libzip writes it through this
// source, going back to fill in each entry's header once its data is written.
struct ArchiveFile {
    ScratchFile file;
    std::uint64_t committed = 0;  // the archive's size once libzip has finished writing it
    std::uint64_t read_at = 0;
    std::uint64_t write_at = 0;
    zip_error_t error;
};

zip_int64_t archive_file(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* archive = static_cast<ArchiveFile*>(state);
    try {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                archive->read_at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                const std::uint64_t left =
                    archive->committed > archive->read_at ? archive->committed - archive->read_at : 0;
                const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, length));
                const std::string bytes = archive->file.read(archive->read_at, count);
                std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
                archive->read_at += count;
                return static_cast<zip_int64_t>(count);
            }
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t to = zip_source_seek_compute_offset(
                    archive->read_at, archive->committed, data, length, &archive->error);
                if (to < 0)
                    return -1;
                archive->read_at = static_cast<std::uint64_t>(to);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(archive->read_at);
            case ZIP_SOURCE_BEGIN_WRITE:
                archive->write_at = 0;
                return 0;
            case ZIP_SOURCE_WRITE:
                if (!archive->file.write_at(archive->write_at,
                                            std::string_view(static_cast<const char*>(data),
                                                             static_cast<std::size_t>(length)))) {
                    zip_error_set(&archive->error, ZIP_ER_WRITE, ENOSPC);
                    return -1;
                }
                archive->write_at += length;
                return static_cast<zip_int64_t>(length);
            case ZIP_SOURCE_SEEK_WRITE: {
                const zip_int64_t to = zip_source_seek_compute_offset(
                    archive->write_at, archive->file.size(), data, length, &archive->error);
                if (to < 0)
                    return -1;
                archive->write_at = static_cast<std::uint64_t>(to);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(archive->write_at);
            case ZIP_SOURCE_COMMIT_WRITE:
                archive->committed = archive->file.size();
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &archive->error);
                if (stat == nullptr)
                    return -1;
                zip_stat_init(stat);
                stat->valid |= ZIP_STAT_SIZE;
                stat->size = archive->committed;
                return static_cast<zip_int64_t>(sizeof(*stat));
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&archive->error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&archive->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    } catch (const std::bad_alloc&) {
        zip_error_set(&archive->error, ZIP_ER_MEMORY, 0);
    } catch (...) {
        zip_error_set(&archive->error, ZIP_ER_READ, 0);
    }
    return -1;
}

// An archive whose parts hold more than this is written into a scratch file, which a file
// of the first pages of a long book already passes; a smaller one is made in memory.
constexpr std::uint64_t archive_in_memory_up_to = std::uint64_t{8} << 20;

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

void ready_archive_library() {
    static std::once_flag opened;
    std::call_once(opened, [] {
        zip_error_t error;
        zip_error_init(&error);
        if (zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error)) {
            if (zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error)) {
                zip_discard(archive);  // it frees the source too
            } else {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
    });
}

void write_package(const std::vector<PackagePart>& parts,
                   const std::function<void(std::string_view)>& write) {
    ready_archive_library();
    zip_error_t error;
    zip_error_init(&error);
    std::uint64_t held = 0;
    for (const PackagePart& part : parts)
        held += part.source != nullptr ? part.source->size() : part.content.size();
    std::unique_ptr<ArchiveFile> archive_file_state;
    if (held > archive_in_memory_up_to) {
        if (std::optional<ScratchFile> file = ScratchFile::create()) {
            archive_file_state.reset(new ArchiveFile{std::move(*file), 0, 0, 0, {}});
            zip_error_init(&archive_file_state->error);
        }
    }
    ArchiveBytes bytes(archive_file_state
                           ? zip_source_function_create(&archive_file, archive_file_state.get(), &error)
                           : zip_source_buffer_create(nullptr, 0, 0, &error));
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
