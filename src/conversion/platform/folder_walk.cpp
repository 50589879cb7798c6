/*
 * Walks a folder tree depth first without recursion, giving one PDF or one unreadable place for
 * each call of next(). The state kept between calls is a stack of levels, one for each folder the
 * walk is inside, with its sorted names and the index of the next one to take. next() takes names
 * from the top level and enter() pushes a new level when a name is a folder, so a subfolder is
 * finished before its parent goes on.
 */
#include "conversion/platform/folder_walk.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quillmere {

namespace fs = std::filesystem;

bool has_pdf_extension(const fs::path& name) {
    const std::string text = path_to_utf8(name.filename());
    if (text.size() < 4)
        return false;
    const std::string end = text.substr(text.size() - 4);
    return end[0] == '.' && (end[1] == 'p' || end[1] == 'P') && (end[2] == 'd' || end[2] == 'D') &&
           (end[3] == 'f' || end[3] == 'F');
}

PdfFolderWalk::PdfFolderWalk(fs::path root, bool follow_links)
    : root_(std::move(root)), follow_links_(follow_links) {}

// Lists the folder at `relative` (from the root) onto the stack, its names sorted.
bool PdfFolderWalk::enter(const fs::path& relative, std::error_code& error) {
    const fs::path folder = relative.empty() ? root_ : root_ / relative;
    Level level;
    level.relative = relative;
    level.id = identity_of(folder);
    // Only folders still on the stack are compared: this stops cycles, while a folder reached
    // through two links side by side is walked twice. `error` stays clear here, which is how
    // next() tells a skipped folder from a failed one.
    if (level.id && std::any_of(levels_.begin(), levels_.end(),
                                [&](const Level& above) { return above.id == level.id; }))
        return false;  // a link back up: walked already
    fs::directory_iterator entries(folder, error);
    if (error)
        return false;
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        level.names.push_back(path_to_utf8(entries->path().filename()));
    }
    if (error)
        return false;
    std::sort(level.names.begin(), level.names.end());
    levels_.push_back(std::move(level));
    return true;
}

std::optional<PdfFolderWalk::Entry> PdfFolderWalk::next() {
    if (!started_) {
        started_ = true;
        std::error_code error;
        if (!enter({}, error) && error)
            return Entry{root_, {}, error};
    }
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.next == level.names.size()) {
            levels_.pop_back();
            continue;
        }
        const fs::path name = path_from_utf8(level.names[level.next]);
        const fs::path relative = level.relative.empty() ? name : level.relative / name;
        // Must come before enter(), whose push_back may move the levels and leave `level`
        // dangling.
        ++level.next;
        const fs::path path = root_ / relative;
        std::error_code error;
        const fs::file_status own = fs::symlink_status(path, error);
        if (error)
            return Entry{path, relative, error};
        fs::file_status status = own;
        if (fs::is_symlink(own)) {
            if (!follow_links_)
                continue;
            status = fs::status(path, error);
            if (error)
                continue;  // a link to nothing
        }
        if (fs::is_directory(status)) {
            if (!enter(relative, error) && error)
                return Entry{path, relative, error};
            continue;
        }
        // The link's own name is tested, not its target's: with links followed, a link a.pdf to
        // b.txt is given.
        if (fs::is_regular_file(status) && has_pdf_extension(relative))
            return Entry{path, relative, {}};
    }
    return std::nullopt;
}

}  // namespace quillmere
