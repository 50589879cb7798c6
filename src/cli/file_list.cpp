// Reading a list of file names piece by piece.
#include "file_list.h"

#include <array>
#include <deque>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"
#include "conversion/platform/streamed_input.h"

namespace quillmere {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The names of one list, as its pieces come.
class ListNames {
  public:
    // The name and the queue are kept by reference, so both must outlive this object.
    ListNames(const std::string& list_name, ListSeparator separator,
              std::deque<std::filesystem::path>& files)
        : list_name_(list_name), separator_(separator), files_(files) {}

    // A name may be split between pieces, so its start waits in `pending_`. With line ends,
    // `a.pdf\nb.p` queues `a.pdf` and keeps `b.p`; a next piece `df\n` then completes `b.pdf`.
    void take(std::string_view piece) {
        const char end_of_name = separator_ == ListSeparator::null ? '\0' : '\n';
        while (!piece.empty()) {
            const std::size_t end = piece.find(end_of_name);
            pending_.append(piece.substr(0, end));
            if (end == std::string_view::npos)
                return;
            piece.remove_prefix(end + 1);
            name_ended();
        }
    }

    // The last name need not have an end mark; what is still pending counts as a name.
    void finish() {
        if (!pending_.empty())
            name_ended();
    }

  private:
    void name_ended() {
        // Empty names are counted too, so that the number in a message matches the line in the
        // list.
        ++names_;
        std::string_view name = pending_;
        if (separator_ == ListSeparator::line) {
            if (names_ == 1) {
                // This comes before the NUL test below: plain Latin text in UTF-16 is full of zero
                // bytes, and the advice to give `--null` would mislead.
                if (name.starts_with("\xFF\xFE") || name.starts_with("\xFE\xFF"))
                    fail(list_name_ + " is in UTF-16, not UTF-8: save it as UTF-8");
                if (name.starts_with(byte_order_mark))
                    name.remove_prefix(byte_order_mark.size());
            }
            // Done before the test for an empty name, so that a blank line ended by CRLF names no
            // file.
            if (name.ends_with('\r'))
                name.remove_suffix(1);
            if (name.find('\0') != std::string_view::npos) {
                fail(where() + " holds a NUL byte: for names ended by NUL bytes, give --null");
            }
        }
        if (!name.empty()) {
            try {
                files_.push_back(path_from_utf8(name));
            } catch (const std::bad_alloc&) {
                // Running out of memory says nothing about the name, so it must not be reported as
                // bad UTF-8.
                throw;
            } catch (const std::exception&) {
                fail(where() + " is not UTF-8");  // where names are UTF-16
            }
        }
        // `name` is a view into `pending_`, which therefore can be cleared only once the path is
        // made.
        pending_.clear();
    }

    std::string where() const {
        return (separator_ == ListSeparator::line ? "line " : "name ") + std::to_string(names_) +
               " of " + list_name_;
    }

    [[noreturn]] static void fail(const std::string& message) { throw FileListError(message); }

    const std::string& list_name_;
    ListSeparator separator_;
    std::deque<std::filesystem::path>& files_;
    std::string pending_;
    std::size_t names_ = 0;  // names ended so far, empty ones too
};

}  // namespace

// The order of the members matters, as they are built in it: `name` asks `input` whether it is
// standard input, and `list` holds references to `name` and `names`.
struct FileListReader::State {
    StreamedInput input;
    std::string name;  // what messages call the list
    std::deque<std::filesystem::path> names;
    ListNames list;
    bool ended = false;

    State(const std::filesystem::path& path, ListSeparator separator)
        : input(path),
          name(input.is_standard_input() ? failures::phrase("standard_input") : path_to_utf8(path)),
          list(name, separator, names) {}
};

FileListReader::FileListReader(const std::filesystem::path& list, ListSeparator separator) {
    try {
        state_ = std::make_unique<State>(list, separator);
    } catch (const SystemFailure& failure) {
        throw FileListError(failures::worded(failure).what());
    }
}

FileListReader::~FileListReader() = default;

std::optional<std::filesystem::path> FileListReader::next() {
    try {
        std::array<char, 64 * 1024> piece;
        // One piece may complete no name, being part of a long one or only empty lines, so reading
        // goes on until a name is queued or the input ends.
        while (state_->names.empty() && !state_->ended) {
            const std::size_t got = state_->input.read(piece.data(), piece.size());
            if (got == 0) {
                // May queue one more name, which is why the queue is looked at again after the
                // loop. `ended` keeps later calls from reading past the end.
                state_->list.finish();
                state_->ended = true;
            } else {
                state_->list.take({piece.data(), got});
            }
        }
    } catch (const SystemFailure& failure) {
        throw FileListError(failures::worded(failure).what());
    }
    if (state_->names.empty())
        return std::nullopt;
    std::filesystem::path name = std::move(state_->names.front());
    state_->names.pop_front();
    return name;
}

}  // namespace quillmere
