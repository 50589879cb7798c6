// The desktop's dialogs, message boxes and browser through Qt, keeping no settings.
#include "ui/platform/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#if defined(Q_OS_WIN)
#include "ui/platform/windows_file_dialogs.h"
#else
#include "ui/platform/raw_name_file_dialog.h"
#endif

namespace quillmere::ui {

namespace {

#if !defined(Q_OS_WIN)
// Options of the file dialogs. Scanners often write upper-case names such as SCAN.PDF, and
// the filter must find them. Qt's own dialog matches its filter patterns without regard to
// case on every platform and shows the filter's text exactly as given. The native dialogs of
// Windows and macOS do the same, but on Linux a native dialog (GTK's, when a platform theme
// provides it) matches "*.pdf" case-sensitively and shows only the text before the
// parenthesis. It also hands its answer over as a QString, which cannot hold a name that is
// not UTF-8 (a Latin-1 name from an old archive), whereas Qt's own dialog, given the entries
// that its listing leaves out, answers with their bytes. So on Linux both dialogs are Qt's.
QFileDialog::Options dialog_options() {
#if defined(Q_OS_MACOS)
    return {};
#else
    return QFileDialog::DontUseNativeDialog;
#endif
}
#endif

QMessageBox::Icon icon_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return QMessageBox::Warning;
        case MessageKind::error:
            return QMessageBox::Critical;
        case MessageKind::information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Qt's file dialog reads its last folder and history from the user's settings when it opens
// and writes them back when it closes. Where settings are files, they are pointed at a place
// that can be neither read nor created (a path under a device, not a folder), so nothing
// is read and every write fails quietly. On Windows, where they would go to the registry,
// the dialogs are the system's own, shown without Qt's file dialog (windows_file_dialogs).
void keep_no_settings() {
#if !defined(Q_OS_WIN)
    static const bool kept = [] {
        const QString nowhere = QStringLiteral("/dev/null/nowhere");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    static_cast<void>(kept);
#endif
}

}  // namespace

QtPlatform::QtPlatform() {
    keep_no_settings();
}

#if defined(Q_OS_WIN)

QString shown_path(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

const bool QtPlatform::uses_system_file_dialogs = true;

std::vector<std::filesystem::path> QtPlatform::choose_files(QWidget& parent, const QString& title,
                                                            const QString& filter) {
    std::vector<std::filesystem::path> paths;
    for (const QString& file : choose_files_in_system_dialog(parent, title, filter))
        paths.emplace_back(file.toStdWString());
    return paths;
}

std::filesystem::path QtPlatform::choose_directory(QWidget& parent, const QString& title) {
    return std::filesystem::path(choose_directory_in_system_dialog(parent, title).toStdWString());
}

#else

QString shown_path(const std::filesystem::path& path) {
    return QString::fromUtf8(path.native());
}

const bool QtPlatform::uses_system_file_dialogs = false;

std::vector<std::filesystem::path> QtPlatform::choose_files(QWidget& parent, const QString& title,
                                                            const QString& filter) {
    RawNameFileDialog dialog(parent, title, filter, QFileDialog::ExistingFiles, dialog_options());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen_paths();
}

std::filesystem::path QtPlatform::choose_directory(QWidget& parent, const QString& title) {
    RawNameFileDialog dialog(parent, title, QString(), QFileDialog::Directory,
                             QFileDialog::ShowDirsOnly | dialog_options());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const std::vector<std::filesystem::path> chosen = dialog.chosen_paths();
    return chosen.empty() ? std::filesystem::path() : chosen.front();
}

#endif

void QtPlatform::show_message(QWidget& parent, MessageKind kind, const QString& title,
                              const QString& text) {
    QMessageBox box(icon_of(kind), title, text, QMessageBox::Ok, &parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPlatform::open_url(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace quillmere::ui
