// ScriptedPlatform: dialogs and browser answered from a script, every request recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/platform/desktop.h"

class QWidget;

namespace quillmere::ui::testing {

class ScriptedPlatform final : public Platform {
  public:
    // Queues the answer of the next file dialog (an empty list is a cancel).
    void answer_files(const QStringList& paths) { file_answers_.push_back(paths); }
    // Queues the answer of the next directory chooser (an empty string is a cancel).
    void answer_directory(const QString& path) { directory_answers_.push_back(path); }

    // One line per request in the order they came, such as
    //   "files: Select PDF Files | PDF files (*.pdf)", "warning: No file selected | Please ...",
    //   "url: https://quillmere.example/".
    // A dialog without a queued answer is recorded and answered as cancelled.
    QStringList transcript;
    // The parent widget of each dialog request, in order.
    std::vector<const QWidget*> dialog_parents;
    // What open_url reports back.
    bool browser_available = true;
    // When set, called by show_message once the message is recorded, as a message box
    // would be shown.
    std::function<void()> while_showing_message;

    // The queued answers are converted to paths as the desktop's dialogs give them.
    std::vector<std::filesystem::path> choose_files(QWidget& parent, const QString& title,
                                                    const QString& filter) override;
    std::filesystem::path choose_directory(QWidget& parent, const QString& title) override;
    void show_message(QWidget& parent, MessageKind kind, const QString& title,
                      const QString& text) override;
    bool open_url(const QUrl& url) override;

  private:
    std::deque<QStringList> file_answers_;
    std::deque<QString> directory_answers_;
};

}  // namespace quillmere::ui::testing
