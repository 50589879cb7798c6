// The entries of a folder whose names are not valid UTF-8, read from the file system with
// the bytes of their names. Qt's own directory listing leaves such names out (a QString
// cannot hold them), so the file dialogs list them from here.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::ui {

struct UndecodableEntry {
    std::string name;  // the name's bytes as the file system holds them
    bool is_directory = false;
    bool is_symbolic_link = false;  // the entry is a link; the rest describes what it leads to
    std::int64_t size = 0;          // in bytes
    std::int64_t modified_ms =
        0;  // last modification, milliseconds since 1970 (UTC), to the second
};

// The regular files and directories directly in `folder` (the folder's path as bytes) whose
// names Qt cannot decode, in the order the system lists them. Symbolic links are followed, as
// Qt's listing follows them; a link that leads nowhere, and any other kind of entry, is left
// out. A folder that cannot be read gives none.
std::vector<UndecodableEntry> undecodable_entries(const QByteArray& folder);

}  // namespace quillmere::ui
