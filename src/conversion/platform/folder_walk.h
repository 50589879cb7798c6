// The PDFs under a folder, found one at a time, in an order that is the same on every run
// and every machine: each folder's entries sorted by their names' bytes (UTF-8), a
// subfolder's PDFs where its name sorts among the files beside it. Only the folders on the
// way down are held, never the whole tree's names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/platform/files.h"

namespace quillmere {

// Whether `name` ends in ".pdf", in any case.
bool has_pdf_extension(const std::filesystem::path& name);

class PdfFolderWalk {
  public:
    // A PDF found, or a folder or link that could not be read (`error` set, `path` naming
    // it): the walk goes on past it.
    struct Entry {
        std::filesystem::path path;      // the folder given joined with `relative`
        std::filesystem::path relative;  // below the folder given
        std::error_code error;
    };

    // Links (symbolic links, and on Windows junctions) are left alone unless
    // `follow_links`: then a link to a file is taken as the file, and a link to a folder
    // is walked as the folder, unless that folder is one the walk is already inside.
    PdfFolderWalk(std::filesystem::path root, bool follow_links);

    // The next entry, or none at the end.
    std::optional<Entry> next();

  private:
    struct Level {
        std::filesystem::path relative;
        std::vector<std::string> names;  // UTF-8, sorted, taken from the front
        std::size_t next = 0;
        std::optional<FileIdentity> id;
    };

    bool enter(const std::filesystem::path& relative, std::error_code& error);

    std::filesystem::path root_;
    bool follow_links_;
    std::vector<Level> levels_;
    bool started_ = false;
};

}  // namespace quillmere
