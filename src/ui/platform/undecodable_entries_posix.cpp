// Reading a folder's undecodable names with the POSIX directory calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArrayView>
#include <memory>

#include "ui/platform/undecodable_entries.h"

namespace quillmere::ui {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

std::vector<UndecodableEntry> undecodable_entries(const QByteArray& folder) {
    std::vector<UndecodableEntry> entries;
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.constData()));
    if (!directory)
        return entries;
    const int descriptor = dirfd(directory.get());
    // A read error ends the list early: what was read so far is still shown.
    while (const dirent* entry = readdir(directory.get())) {
        // Qt lists exactly the names that this test passes (its directory iterator asks the
        // same question), so no name is shown twice or not at all.
        if (QByteArrayView(entry->d_name).isValidUtf8())
            continue;
        struct stat link_status {};
        if (fstatat(descriptor, entry->d_name, &link_status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        struct stat status = link_status;
        const bool is_link = S_ISLNK(link_status.st_mode);
        if (is_link && fstatat(descriptor, entry->d_name, &status, 0) != 0)
            continue;
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
            continue;
        entries.push_back({entry->d_name, S_ISDIR(status.st_mode), is_link,
                           static_cast<std::int64_t>(status.st_size),
                           static_cast<std::int64_t>(status.st_mtime) * 1000});
    }
    return entries;
}

}  // namespace quillmere::ui
