// The scripted platform: answers from queues, every request written to the transcript.
#include "scripted_platform.h"

namespace quillmere::ui::testing {

namespace {

// Goes through UTF-16, so names outside ASCII do not depend on the narrow encoding of the locale.
// An empty string becomes an empty path.
std::filesystem::path path_from(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString kind_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return QStringLiteral("warning");
        case MessageKind::error:
            return QStringLiteral("error");
        case MessageKind::information:
            return QStringLiteral("information");
    }
    // Reached only by a value that is none of the enumerators above.
    return QStringLiteral("unknown");
}

}  // namespace

std::vector<std::filesystem::path> ScriptedPlatform::choose_files(QWidget& parent,
                                                                  const QString& title,
                                                                  const QString& filter) {
    transcript.append(QStringLiteral("files: ") + title + QStringLiteral(" | ") + filter);
    dialog_parents.push_back(&parent);
    // Checked first because front() on an empty deque is undefined.
    if (file_answers_.empty())
        return {};
    std::vector<std::filesystem::path> answer;
    for (const QString& path : file_answers_.front())
        answer.push_back(path_from(path));
    // Popped only after the loop, which reads the front list in place.
    file_answers_.pop_front();
    return answer;
}

std::filesystem::path ScriptedPlatform::choose_directory(QWidget& parent, const QString& title) {
    transcript.append(QStringLiteral("directory: ") + title);
    dialog_parents.push_back(&parent);
    if (directory_answers_.empty())
        return {};
    // A queued empty string gives the same empty path as an empty queue.
    std::filesystem::path answer = path_from(directory_answers_.front());
    directory_answers_.pop_front();
    return answer;
}

void ScriptedPlatform::show_message(QWidget& parent, MessageKind kind, const QString& title,
                                    const QString& text) {
    transcript.append(kind_name(kind) + QStringLiteral(": ") + title + QStringLiteral(" | ") +
                      text);
    dialog_parents.push_back(&parent);
    // Runs last, so the callback finds this message already in transcript, and requests it makes
    // itself are recorded after it. An unset function would throw if called.
    if (while_showing_message)
        while_showing_message();
}

// Adds to transcript but not to dialog_parents, so after a URL request the indexes of the two
// lists no longer match.
bool ScriptedPlatform::open_url(const QUrl& url) {
    transcript.append(QStringLiteral("url: ") + url.toString());
    return browser_available;
}

}  // namespace quillmere::ui::testing
