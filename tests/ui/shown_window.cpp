// Driving the shown window through its buttons.
#include "shown_window.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

namespace quillmere::ui::testing {

// Showing a widget leaves events pending, so they are processed here before a test clicks or
// inspects the window.
ShownWindow::ShownWindow() {
    window.root.show();
    QCoreApplication::processEvents();
}

void ShownWindow::choose_files(const QStringList& paths) {
    // The answer goes in first, because a dialog that finds its queue empty is answered as
    // cancelled.
    platform.answer_files(paths);
    QTest::mouseClick(window.btn_select_pdfs, Qt::LeftButton);
}

void ShownWindow::choose_directory(const QString& path) {
    platform.answer_directory(path);
    QTest::mouseClick(window.btn_select_directory, Qt::LeftButton);
}

void ShownWindow::convert() {
    QTest::mouseClick(window.btn_convert, Qt::LeftButton);
}

QLabel* ShownWindow::label(const QString& name) {
    // Null when no label has that object name, so callers check it.
    return window.root.findChild<QLabel*>(name);
}

QString from_utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quillmere::ui::testing
