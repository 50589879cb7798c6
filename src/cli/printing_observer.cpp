// The lines quillmere-convert prints of a batch, and its progress line.
#include "printing_observer.h"

#include <exception>
#include <string_view>

#include "conversion/platform/files.h"
#include "conversion/text/utf8.h"

namespace quillmere {
namespace {

// A file name as the progress line shows it: control characters, which would move the
// cursor or reach the terminal as commands, written out as \n, \r, \t and \xHH; so too C1
// controls (two bytes in UTF-8, U+0080 to U+009F) and every byte that is no part of valid
// UTF-8, which a terminal reading Latin-1 or ISO 2022 may take for a C1 control (a lone
// 0x9B begins an escape sequence).
std::string shown_on_terminal(std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto escaped = [](unsigned char byte) {
        return std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
    };
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            shown += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            shown += escaped(byte);
            ++i;
            continue;
        }
        const utf8::CodePoint code_point = utf8::next_code_point(name, i);
        if (!code_point.well_formed) {
            for (std::size_t end = i + code_point.length; i < end; ++i)
                shown += escaped(static_cast<unsigned char>(name[i]));  // not UTF-8
        } else if (code_point.value >= 0x80 && code_point.value <= 0x9F) {
            shown += escaped(static_cast<unsigned char>(code_point.value));  // a C1 control
            i += code_point.length;
        } else {
            shown.append(name.substr(i, code_point.length));
            i += code_point.length;
        }
    }
    return shown;
}

}  // namespace

void try_write(ConsoleOutput& stream, const std::string& line) {
    try {
        stream.write_line(line);
    } catch (const std::exception&) {
    }
}

// "2 of 10 files done, 120 of 351 pages read: report.pdf", redrawn at most ten times a
// second, and at once when a file is done.
void PrintingObserver::progress(const BatchProgress& progress) {
    if (status_ == nullptr)
        return;
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (progress.files_done == files_done_shown_ &&
        now - last_shown_ < std::chrono::milliseconds(100))
        return;
    last_shown_ = now;
    files_done_shown_ = progress.files_done;
    std::string text = std::to_string(progress.files_done) + " of " +
                       std::to_string(progress.files_total) + " files done";
    if (!progress.oldest_in_progress.empty()) {
        text += ", " + std::to_string(progress.pages_read) + " of " +
                std::to_string(progress.pages_total) +
                " pages read: " +
                shown_on_terminal(path_to_utf8(progress.oldest_in_progress.filename()));
    }
    status_->show(text);
}

}  // namespace quillmere
