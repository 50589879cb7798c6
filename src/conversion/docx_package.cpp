#include "conversion/docx_package.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quillmere::docx {
namespace {

// Deflate level for the parts. XML compresses well at any level; see the README's
// performance section for the measured trade-off.
constexpr zip_uint32_t compression_level = 6;

struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceRelease>;

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscard>;

[[noreturn]] void fail(std::string_view what, const char* detail) {
    throw std::runtime_error("Cannot build the Word package (" + std::string(what) +
                             "): " + (detail != nullptr ? detail : "unknown error"));
}

std::string read_all(zip_source_t* source) {
    if (zip_source_open(source) < 0)
        fail("reading", zip_error_strerror(zip_source_error(source)));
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

    ArchiveHandle archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive)
        fail("archive", zip_error_strerror(&error));
    // The archive now shares the buffer; keep our reference for reading it back.
    zip_source_keep(buffer.get());

    for (const PackagePart& part : parts) {
        zip_source_t* data =
            zip_source_buffer(archive.get(), part.content.data(), part.content.size(), 0);
        if (data == nullptr)
            fail(part.name, zip_strerror(archive.get()));
        const zip_int64_t index =
            zip_file_add(archive.get(), part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            fail(part.name, zip_strerror(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                     ZIP_CM_DEFLATE, compression_level) < 0) {
            fail(part.name, zip_strerror(archive.get()));
        }
    }
    if (zip_close(archive.get()) < 0)
        fail("writing", zip_strerror(archive.get()));
    static_cast<void>(archive.release());  // zip_close freed it

    return read_all(buffer.get());
}

}  // namespace quillmere::docx
