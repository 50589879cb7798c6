#include "ui/platform.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace quillmere::ui {

namespace {

// Options of the file open dialog. Scanners often write upper-case names such as SCAN.PDF,
// and the filter must find them. Qt's own dialog matches its filter patterns without regard
// to case on every platform and shows the filter's text exactly as given. The native dialogs
// of Windows and macOS do the same, but on Linux a native dialog (GTK's, when a platform
// theme provides it) matches "*.pdf" case-sensitively and shows only the text before the
// parenthesis, so there Qt's own dialog is used.
QFileDialog::Options open_dialog_options() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    return QFileDialog::DontUseNativeDialog;
#endif
}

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

}  // namespace

QStringList QtPlatform::choose_files(QWidget& parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileNames(&parent, title, QString(), filter, nullptr,
                                         open_dialog_options());
}

QString QtPlatform::choose_directory(QWidget& parent, const QString& title) {
    return QFileDialog::getExistingDirectory(&parent, title);
}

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
