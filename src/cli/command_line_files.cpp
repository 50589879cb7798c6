/*
 * Goes through the command line's sources in order and hands out the files of this shard one at a
 * time. `next` takes each file with its key from State and drops those whose key falls to another
 * shard. State opens the current source as expanded names, a folder walk or a list, draws from it
 * until it is empty, then closes it and moves to the next. After `rewind` the same sources are
 * gone through again: failures are no longer recorded, and a list that could be read only once
 * comes from its ListCopy.
 */
#include "command_line_files.h"

#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "conversion/model/failure_catalogue.h"
#include "conversion/model/system_failure.h"
#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"
#include "conversion/platform/folder_walk.h"
#include "file_list.h"
#include "shard.h"

namespace quillmere {

namespace fs = std::filesystem;

// A list that can be read only once (standard input, a pipe) is kept, as the batch gives
// it, in a file of the temporary folder for the second time through: one name after another,
// each ended by a NUL byte.
class ListCopy {
  public:
    ListCopy() {
        std::random_device random;
        path_ = fs::temp_directory_path() /
                (".quillmere-list-" + std::to_string(random()) + std::to_string(random()));
        out_.open(path_, std::ios::binary | std::ios::trunc);
        if (!out_)
            throw FileListError("Cannot keep a copy of the list in " + path_to_utf8(path_.parent_path()));
    }
    // The file is closed before it is removed, since Windows refuses to delete an open one. A
    // failed removal is ignored, as a destructor must not throw.
    ~ListCopy() {
        out_.close();
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    void add(const fs::path& name) {
        const std::string text = path_to_utf8(name);
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        out_.put('\0');
    }
    const fs::path& finish() {
        // `close` of the State calls this first and `open` again on the second pass. Closing an
        // ofstream that is already closed sets its fail bit, so without this return the second
        // call would throw.
        if (finished_)
            return path_;
        finished_ = true;
        out_.close();
        if (out_.fail())
            throw FileListError("Cannot keep a copy of the list in " + path_to_utf8(path_.parent_path()));
        return path_;
    }

  private:
    fs::path path_;
    std::ofstream out_;
    bool finished_ = false;
};

// At most one of `expanded`, `walk` and `list` serves the open source, and `close` empties all
// three. `copying` points into `copies` and is set only while a list is being copied.
struct CommandLineFiles::State {
    const ConvertArguments& arguments;
    std::vector<ArgumentFailure>& failures;
    bool first_time = true;
    std::size_t source = 0;  // the argument or list being gone through
    bool source_open = false;
    std::deque<fs::path> expanded;
    std::optional<PdfFolderWalk> walk;
    fs::path walked;
    std::optional<FileListReader> list;
    std::map<std::size_t, std::unique_ptr<ListCopy>> copies;  // by source
    ListCopy* copying = nullptr;
    std::size_t handed_out = 0;

    State(const ConvertArguments& given, std::vector<ArgumentFailure>& failed)
        : arguments(given), failures(failed) {}

    bool in_this_shard(const std::string& key) const {
        return !arguments.shard || shard_of(key, arguments.shard->count) == arguments.shard->index;
    }

    // Failures are recorded on the first pass alone, under the same shard test as files.
    // `handed_out` gives the place: 3 means that the failure comes after the third file handed out
    // in this shard.
    void fail(const std::string& key, const std::string& argument, const std::string& words) {
        if (first_time && in_this_shard(key))
            failures.push_back({handed_out,
                                failures::phrase("failure_line", {{"path", argument}, {"reason", words}}),
                                argument, words});
    }

    void open(const FileSource& given) {
        source_open = true;
        const fs::path path = path_from_utf8(given.text);
        if (given.kind == FileSource::Kind::list) {
            const auto copy = copies.find(source);
            if (copy != copies.end()) {
                list.emplace(copy->second->finish(), ListSeparator::null);
                return;
            }
            std::error_code error;
            // Only a regular file can be opened again by its path for the second pass; `-` means
            // standard input even where a file has that name.
            const bool again = given.text != "-" && fs::is_regular_file(path, error);
            list.emplace(path, arguments.list_separator);
            if (!again && first_time) {
                copying = copies.emplace(source, std::make_unique<ListCopy>()).first->second.get();
            }
            return;
        }
        std::error_code not_a_folder;
        if (arguments.recursive && fs::is_directory(path, not_a_folder)) {
            walk.emplace(path, arguments.follow_links);
            walked = path;
            return;
        }
        try {
            std::vector<fs::path> files;
            expand_file_argument(path, files);
            expanded.assign(files.begin(), files.end());
        } catch (const SystemFailure& failure) {
            fail(given.text, given.text, failures::worded(failure).what());
        }
    }

    void close() {
        source_open = false;
        expanded.clear();
        walk.reset();
        list.reset();
        if (copying != nullptr)
            copying->finish();
        copying = nullptr;
        ++source;
    }

    // The next file of the sources, shards aside, with the key that places it in one.
    std::optional<std::pair<fs::path, std::string>> next_of_any_shard() {
        while (source < arguments.sources.size()) {
            if (!source_open)
                open(arguments.sources[source]);
            if (!expanded.empty()) {
                fs::path file = std::move(expanded.front());
                expanded.pop_front();
                std::string key = path_to_utf8(file.generic_u8string());
                return std::pair{std::move(file), std::move(key)};
            }
            if (walk) {
                if (const auto entry = walk->next()) {
                    // The key is the path below the walked folder, so a file's shard does not
                    // depend on where that folder lies.
                    std::string key = path_to_utf8(entry->relative.generic_u8string());
                    if (entry->error) {
                        fail(key, path_to_utf8(entry->path),
                             failures::worded(SystemFailure(SystemOperation::list_folder,
                                                            entry->path, entry->error))
                                 .what());
                        // The source stays open, so the walk goes on after the entry that failed.
                        continue;
                    }
                    return std::pair{entry->path, std::move(key)};
                }
            } else if (list) {
                if (auto name = list->next()) {
                    // The copy takes the names of all shards, and takes each before it is moved
                    // away below.
                    if (copying != nullptr)
                        copying->add(*name);
                    std::string key = path_to_utf8(name->generic_u8string());
                    return std::pair{std::move(*name), std::move(key)};
                }
            }
            // Reached when the open source has no more to give, or gave nothing at all, as when
            // expanding an argument failed.
            close();
        }
        return std::nullopt;
    }
};

// State keeps references to both parameters, so they must outlive this object.
CommandLineFiles::CommandLineFiles(const ConvertArguments& arguments,
                                   std::vector<ArgumentFailure>& failures)
    : state_(std::make_unique<State>(arguments, failures)) {}

CommandLineFiles::~CommandLineFiles() = default;

std::optional<fs::path> CommandLineFiles::next() {
    while (auto file = state_->next_of_any_shard()) {
        if (state_->in_this_shard(file->second)) {
            ++state_->handed_out;
            return std::move(file->first);
        }
    }
    return std::nullopt;
}

void CommandLineFiles::rewind() {
    // `close` also steps `source` on, so it has to come before `source` is set to 0.
    if (state_->source_open)
        state_->close();
    state_->first_time = false;
    state_->source = 0;
    state_->handed_out = 0;
}

}  // namespace quillmere
