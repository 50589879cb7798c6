/*
 * Builds a zip archive in a memory buffer with libzip and returns its bytes as a string. Adding a
 * part only registers where its data comes from; reading and compressing happen when the archive
 * is closed, so the parts and their sources must stay alive and unchanged until then. Parts with a
 * source are pulled through a callback, the others are read straight from their strings. After the
 * close, the buffer is read back through the reference kept for it. Failures become exceptions,
 * and the handles release the libzip objects on the way out.
 */
#include "conversion/docx_package.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>

namespace quillmere::docx {
namespace {

// Deflate level for the parts. XML compresses well at any level; see the README's
// performance section for the measured trade-off.
constexpr zip_uint32_t compression_level = 3;

// libzip counts references to a source, and this gives up one of them. The buffer goes away only
// when the archive has dropped its own as well.
struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceRelease>;

// Drops the archive without writing it, which is what an exception part-way through needs.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscard>;

// The message is copied into the exception before the stack unwinds. That matters because `detail`
// often points into an archive or source that unwinding then frees.
[[noreturn]] void fail(std::string_view what, const char* detail) {
    throw std::runtime_error("Cannot build the Word package (" + std::string(what) +
                             "): " + (detail != nullptr ? detail : "unknown error"));
}

// Lets libzip pull a part's bytes from a PartSource as it compresses them.
struct StreamedPart {
    PartSource* source;
    zip_error_t error;
};

// libzip calls this with one command at a time. A failure is stored in `part->error` and reported
// as -1; libzip then collects the details with ZIP_SOURCE_ERROR. Exceptions are caught here
// because they must not pass through libzip's C code.
zip_int64_t pull_part(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<StreamedPart*>(state);
    try {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Starting over on each open lets libzip read the part more than once.
                part->source->rewind();
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(
                    part->source->read(static_cast<char*>(data), static_cast<std::size_t>(length)));
            case ZIP_SOURCE_CLOSE:
            // The state belongs to `streamed` in zip_parts(). When that function throws, the
            // vector is destroyed before the archive, so this command can arrive after the state
            // is gone and must not touch `part`.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                // Gives null and sets the error when libzip's buffer is too small for the
                // structure.
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &part->error);
                if (stat == nullptr)
                    return -1;
                zip_stat_init(stat);
                // Only fields flagged as valid are used by libzip, so a value set without its flag
                // would be ignored.
                stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                stat->size = part->source->size();
                stat->mtime = std::time(nullptr);
                return static_cast<zip_int64_t>(sizeof(*stat));
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&part->error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                // The list of commands ends at -1.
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

std::string read_all(zip_source_t* source) {
    if (zip_source_open(source) < 0)
        fail("reading", zip_error_strerror(zip_source_error(source)));
    // Created only after the open succeeded, so the close is always matched, also when a read
    // below throws.
    struct Closer {
        zip_source_t* source;
        ~Closer() { zip_source_close(source); }
    } closer{source};
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        fail("reading", zip_error_strerror(zip_source_error(source)));
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_uint64_t done = 0;
    // A read may return less than asked for, so it repeats until the size is reached. Getting 0
    // before that means the data ended early and counts as a failure.
    while (done < stat.size) {
        const zip_int64_t got = zip_source_read(source, bytes.data() + done, stat.size - done);
        if (got <= 0)
            fail("reading", zip_error_strerror(zip_source_error(source)));
        done += static_cast<zip_uint64_t>(got);
    }
    return bytes;
}

}  // namespace

std::string zip_parts(const std::vector<PackagePart>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail("buffer", zip_error_strerror(&error));

    // ZIP_TRUNCATE starts an empty archive whatever the buffer holds.
    ArchiveHandle archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive)
        fail("archive", zip_error_strerror(&error));
    // The archive now shares the buffer; keep our reference for reading it back.
    zip_source_keep(buffer.get());

    // libzip keeps the address of each element, and unique_ptr keeps that address fixed while the
    // vector grows.
    std::vector<std::unique_ptr<StreamedPart>> streamed;
    for (const PackagePart& part : parts) {
        zip_source_t* data = nullptr;
        if (part.source != nullptr) {
            streamed.push_back(std::make_unique<StreamedPart>(StreamedPart{part.source, {}}));
            zip_error_init(&streamed.back()->error);
            data = zip_source_function(archive.get(), &pull_part, streamed.back().get());
        } else {
            // The final 0 tells libzip not to free the memory. It does not copy the bytes either,
            // so `parts` must outlive zip_close().
            data = zip_source_buffer(archive.get(), part.content.data(), part.content.size(), 0);
        }
        if (data == nullptr)
            fail(part.name, zip_strerror(archive.get()));
        const zip_int64_t index =
            zip_file_add(archive.get(), part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        // The archive takes over the data source only on success; after a failure it still has to
        // be freed here.
        if (index < 0) {
            zip_source_free(data);
            fail(part.name, zip_strerror(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                     ZIP_CM_DEFLATE, compression_level) < 0) {
            fail(part.name, zip_strerror(archive.get()));
        }
    }
    // The compression and the calls to pull_part() happen here, so a failing part source shows up
    // at this point. After a failure the archive still exists and its handle discards it.
    if (zip_close(archive.get()) < 0)
        fail("writing", zip_strerror(archive.get()));
    static_cast<void>(archive.release());  // zip_close freed it

    return read_all(buffer.get());
}

}  // namespace quillmere::docx
