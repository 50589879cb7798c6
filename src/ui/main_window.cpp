// Start-up of the main window, the two selection handlers, and the Convert button's
// observer of the batch.
#include "ui/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <string>

#include "ui/busy_window.h"
#include "ui/column_layout.h"
#include "ui/platform/desktop.h"
#include "ui/web_links.h"

namespace quillmere::ui {

namespace {

// What the batch reports, shown as message boxes over the main window, each opened on the
// window's thread while the batch waits for it to be dismissed; the per-file lines go to the
// console from the batch's own thread, in their turn between the messages.
class WindowBatchObserver final : public BatchObserver {
  public:
    WindowBatchObserver(Platform& platform, QWidget& parent, ConsoleOutput& console,
                        BusyWindow& busy)
        : platform_(platform), parent_(parent), console_(console), busy_(busy) {}

    void warn(const Notice& warning) override { show(MessageKind::warning, warning); }
    void converted(const std::string& line) override { console_.write_line(line); }
    void failed(const Notice& error, ErrorCategory /*category*/) override {
        show(MessageKind::error, error);
    }
    void batch_failed(const Notice& error) override { show(MessageKind::error, error); }
    void finished(const Notice& done) override { show(MessageKind::information, done); }

  private:
    void show(MessageKind kind, const Notice& notice) {
        busy_.on_window_thread([&] {
            platform_.show_message(parent_, kind, QString::fromStdString(notice.title),
                                   QString::fromStdString(notice.text));
        });
    }

    Platform& platform_;
    QWidget& parent_;
    ConsoleOutput& console_;
    BusyWindow& busy_;
};

// The button is created as a child of root, which deletes it; callers keep a plain pointer and
// must not delete it.
QPushButton* make_button(QWidget& root, const char* name, const QString& text) {
    auto* button = new QPushButton(text, &root);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Status labels show paths from the file system, so their text is never taken as markup.
QLabel* make_status_label(QWidget& root, const char* name, const QString& text) {
    auto* label = new QLabel(&root);
    label->setObjectName(QString::fromLatin1(name));
    // Set before the text arrives: a QLabel starts out guessing the format, and a path that looks
    // like HTML would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The batch runs to its end before this returns, as a press of Convert has always done, but
// on a thread of its own: the window goes on painting and answering the desktop meanwhile,
// acting on none of its input. A press that reaches the handler while the batch runs all
// the same does nothing.
void convert_selection(MainWindow& window) {
    if (window.converting)
        return;
    struct Converting {
        bool& flag;
        explicit Converting(bool& converting) : flag(converting) { flag = true; }
        ~Converting() { flag = false; }
        Converting(const Converting&) = delete;
        Converting& operator=(const Converting&) = delete;
    } const converting(window.converting);
    // The batch reads a selection of its own, which no handler on this thread can touch.
    const Selection selection = window.selection;
    BusyWindow busy(window.root);
    WindowBatchObserver observer(window.platform, window.root, window.console, busy);
    busy.run([&] { convert_pdfs_to_word(selection, observer); });
}

}  // namespace

MainWindow::MainWindow(Platform& platform_services) : platform(platform_services) {
    root.setWindowTitle(QStringLiteral("Quillmere"));
    root.resize(400, 350);

    // Passing root to the constructor installs the layout on it. The order of the add_widget calls
    // below is the order from top to bottom.
    auto* column = new ColumnLayout(&root);
    btn_select_pdfs = make_button(root, "btn_select_pdfs", QStringLiteral("Select PDF Files"));
    column->add_widget(btn_select_pdfs, 10, 10);
    lbl_selected_pdfs =
        make_status_label(root, "lbl_selected_pdfs", QStringLiteral("No file selected"));
    column->add_widget(lbl_selected_pdfs, 0, 0);
    btn_select_directory =
        make_button(root, "btn_select_directory", QStringLiteral("Select Save Directory"));
    column->add_widget(btn_select_directory, 10, 10);
    lbl_save_directory =
        make_status_label(root, "lbl_save_directory", QStringLiteral("No directory selected"));
    column->add_widget(lbl_save_directory, 0, 0);
    btn_convert = make_button(root, "btn_convert", QStringLiteral("Convert to Word"));
    // Neighbouring spaces add up: the gap above is 0 + 20 = 20, and the one below is 20 + 10 = 30,
    // since the website label brings 10 of its own.
    column->add_widget(btn_convert, 20, 20);
    const LinkLabels links = add_link_labels(root, *column, platform);
    lbl_website = links.lbl_website;
    lbl_sponsored = links.lbl_sponsored;

    // The handlers capture this, so the object must stay at its address; the deleted copy
    // operations ensure that. With root as context, the connections end when root is destroyed.
    QObject::connect(btn_select_pdfs, &QPushButton::clicked, &root, [this] { select_pdfs(*this); });
    QObject::connect(btn_select_directory, &QPushButton::clicked, &root,
                     [this] { select_save_directory(*this); });
    QObject::connect(btn_convert, &QPushButton::clicked, &root,
                     [this] { convert_selection(*this); });
}

// The dialogs answer with paths as the file system names them, so a name that is not UTF-8
// reaches the conversion with its bytes, and only the labels show it changed.
void select_pdfs(MainWindow& window) {
    window.selection.pdf_files = window.platform.choose_files(
        window.root, QStringLiteral("Select PDF Files"), QStringLiteral("PDF files (*.pdf)"));
    const std::size_t count = window.selection.pdf_files.size();
    window.lbl_selected_pdfs->setText(count == 0
                                          ? QStringLiteral("No file selected")
                                          : QStringLiteral("%1 file(s) selected").arg(count));
}

void select_save_directory(MainWindow& window) {
    window.selection.save_dir = window.platform.choose_directory(
        window.root, QStringLiteral("Select Directory to Save the Word Files"));
    window.lbl_save_directory->setText(window.selection.save_dir.empty()
                                           ? QStringLiteral("No directory selected")
                                           : QStringLiteral("Save Directory: ") +
                                                 shown_path(window.selection.save_dir));
}

int run_main_window() {
    // Declared before the window so that it is destroyed after it: the window and its link labels
    // keep references to it.
    QtPlatform platform;
    MainWindow window(platform);
    window.root.show();
    return QApplication::exec();
}

}  // namespace quillmere::ui
