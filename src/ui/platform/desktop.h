// Platform: the desktop services that the window's handlers call (file and directory
// dialogs, message boxes, the web browser), and QtPlatform, which provides them with Qt.
// Each operation is a single call into the toolkit so that tests can replace the whole
// interface with scripted answers.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

class QUrl;
class QWidget;

namespace quillmere::ui {

enum class MessageKind { warning, error, information };

class Platform {
  public:
    virtual ~Platform() = default;

    // Modal open dialog for several existing files with one file-type filter. Returns the
    // chosen paths in the dialog's order; empty when the user cancels or closes it. A path
    // holds its names as the file system does, bytes that are not UTF-8 included.
    virtual std::vector<std::filesystem::path> choose_files(QWidget& parent, const QString& title,
                                                            const QString& filter) = 0;

    // Modal directory chooser. Returns the chosen directory; empty when the user cancels.
    virtual std::filesystem::path choose_directory(QWidget& parent, const QString& title) = 0;

    // Modal message box with one button; returns once the user has dismissed it. Title and
    // text are shown as plain text, never as markup.
    virtual void show_message(QWidget& parent, MessageKind kind, const QString& title,
                              const QString& text) = 0;

    // Asks the desktop to open `url` in the default web browser. Returns whether it could.
    virtual bool open_url(const QUrl& url) = 0;
};

// How a path reads on screen: on Linux, each byte of a name that is not UTF-8 shows as U+FFFD.
QString shown_path(const std::filesystem::path& path);

// The desktop's own dialogs, message boxes and browser. The program keeps no state between
// runs, so the file dialogs neither read nor write settings of their own (Qt's file dialog
// otherwise keeps its last folder and history in the user's settings). On Linux the file
// dialogs are Qt's own, which also list names that are not UTF-8 (RawNameFileDialog).
class QtPlatform final : public Platform {
  public:
    QtPlatform();
    // Whether the file dialogs are the system's own (Windows) rather than Qt's; a test
    // cannot answer the system's, which run a message loop of their own.
    static const bool uses_system_file_dialogs;
    std::vector<std::filesystem::path> choose_files(QWidget& parent, const QString& title,
                                                    const QString& filter) override;
    std::filesystem::path choose_directory(QWidget& parent, const QString& title) override;
    void show_message(QWidget& parent, MessageKind kind, const QString& title,
                      const QString& text) override;
    bool open_url(const QUrl& url) override;
};

}  // namespace quillmere::ui
