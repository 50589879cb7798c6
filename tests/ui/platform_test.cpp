// QtPlatform: the real dialogs, message boxes and browser request, inspected while they are
// open on the offscreen display and then answered.
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/platform/desktop.h"
#include "ui/web_links.h"

using quillmere::ui::MessageKind;
using quillmere::ui::QtPlatform;

namespace {

// Once the next modal dialog is open, hands it to `answer`, which must close it. Records
// whether a dialog of type Dialog was found at all.
template <typename Dialog>
void when_dialog_opens(bool& found, std::function<void(Dialog&)> answer) {
    // Cleared on every call, so a test that answers several dialogs can reuse one flag: a true
    // left by the first dialog cannot pass for the second.
    found = false;
    // Must be armed before the call that opens the dialog, because that call blocks: its own event
    // loop is what fires the timer. `answer` is copied, as this function returns before the timer
    // runs, while `found` is held by reference and has to outlive it.
    QTimer::singleShot(1, qApp, [&found, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // Either no modal widget is open or it is of another type. `found` stays false, which the
        // caller's QVERIFY reports.
        if (dialog == nullptr) {
            // An unexpected dialog is closed here, since it would otherwise hold its event loop,
            // and with it the test, for good.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        found = true;
        answer(*dialog);
    });
}

// Goes through UTF-16, so the result does not depend on a narrow encoding. It cannot bring back
// bytes that a QString has already replaced by U+FFFD, so tests of such names build their expected
// paths from bytes instead.
std::filesystem::path path_from(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// A copy of the dialog's properties, taken while it is open and checked after the blocking call
// returns. A failed QVERIFY inside the callback would leave only the callback, not the test.
struct FileDialogState {
    QString title;
    QStringList name_filters;
    // The default is neither ExistingFiles nor Directory, the modes the tests expect, so a state
    // that was never filled in fails the comparison.
    QFileDialog::FileMode file_mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QDir::Filters filters;
    const QWidget* parent = nullptr;
    bool modal = false;
};

FileDialogState state_of(const QFileDialog& dialog) {
    // The values fill the struct by position, so their order must follow the order of its fields.
    return {dialog.windowTitle(), dialog.nameFilters(),  dialog.fileMode(), dialog.options(),
            dialog.filter(),      dialog.parentWidget(), dialog.isModal()};
}

// The parts of Qt's file dialog that a user works with, by the names its form gives them.
// Of its two views of the folder, a list and a table of details, one is shown.
QAbstractItemView& view_of(QFileDialog& dialog) {
    // These child names exist only in the dialog that Qt draws itself. With a native dialog the
    // lookup would give null, which is why the tests that come here skip first.
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // Decided anew at each call, so the rows read and the clicks sent go to the view that the user
    // would see.
    return list->isVisible() ? *list
                             : *dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
}

QLineEdit& name_field_of(QFileDialog& dialog) {
    return *dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton& accept_button_of(QFileDialog& dialog) {
    // The folder chooser is accepted through this same standard button, so one helper serves both
    // kinds of dialog.
    return *dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Open);
}

// The names the dialog shows for its folder, in their order.
QStringList shown_names(QFileDialog& dialog) {
    // Rows are counted under the view's root index, which stands for the folder on show, and not
    // from the top of the model. Column 0 holds the name.
    const QAbstractItemView& view = view_of(dialog);
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row)
        names << view.model()->index(row, 0, view.rootIndex()).data().toString();
    return names;
}

// Shows `folder` in the dialog and waits until its list shows `names`, in this order (Qt
// reads its own rows on a thread of its own). Returns whether it came to that.
bool show_folder(QFileDialog& dialog, const std::filesystem::path& folder,
                 const QStringList& names) {
    dialog.setDirectory(quillmere::ui::shown_path(folder));
    // qWaitFor keeps handling events between its checks, so rows read on the other thread can
    // arrive. The whole list has to match: one extra row or another order keeps it waiting until
    // the 60000 ms are over, and it then returns false.
    return QTest::qWaitFor([&] { return shown_names(dialog) == names; }, 60000);
}

// Clicks the row that shows `name`, or the view's corner when there is none. The focus goes
// to the view first, as a click from the window system moves it (a test's click does not).
void click_row(QFileDialog& dialog, const QString& name, Qt::KeyboardModifiers modifiers = {}) {
    QAbstractItemView& view = view_of(dialog);
    view.setFocus(Qt::MouseFocusReason);
    // The position in shown_names serves as the model row because both count under the same root
    // index. A name that is not listed gives -1 and so an invalid index.
    const QModelIndex row = view.model()->index(static_cast<int>(shown_names(dialog).indexOf(name)),
                                                0, view.rootIndex());
    // The click is sent to the viewport because visualRect measures in the viewport's coordinates.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(row).center());
}

// How Qt's dialog shows a name whose bytes are not UTF-8: each bad byte as U+FFFD.
const QString resume_shown = QStringLiteral("r\uFFFDsum\uFFFD.pdf");

// Records each URL that QDesktopServices is asked to open with the https scheme.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> urls;

  public slots:
    // Has to be a slot: QDesktopServices calls it by its name through the meta-object, which is
    // also why this class needs Q_OBJECT. The calls are kept in order, which the test compares.
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// Qt's file dialog is what these tests answer; the system's own (Windows) runs a message
// loop of its own that a test cannot reach. A macro, as QSKIP returns from the test.
#define SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS()                                          \
    if (QtPlatform::uses_system_file_dialogs)                                             \
    QSKIP("the file dialogs are the system's own here, which a test cannot answer")

// Qt Test runs the private slots one by one. A slot ending in _data supplies rows to the slot of
// the same name without the ending, which runs once for each row and reads it with QFETCH.
class PlatformTest : public QObject {
    Q_OBJECT

  private slots:
    void file_dialog_asks_for_several_pdfs_of_any_letter_case() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        FileDialogState state;
        when_dialog_opens<QFileDialog>(found, [&state](QFileDialog& dialog) {
            state = state_of(dialog);
            // Cancelling lets choose_files return, and its answer must then be an empty list.
            dialog.reject();
        });

        const auto answer = platform.choose_files(parent, QStringLiteral("Select PDF Files"),
                                                  QStringLiteral("PDF files (*.pdf)"));

        QVERIFY(found);
        QVERIFY(answer.empty());
        QCOMPARE(state.title, QStringLiteral("Select PDF Files"));
        QCOMPARE(state.name_filters, QStringList{QStringLiteral("PDF files (*.pdf)")});
        QCOMPARE(state.file_mode, QFileDialog::ExistingFiles);
        QCOMPARE(state.parent, &parent);
        QVERIFY(state.modal);
        // Without this flag name filters ignore letter case, so a file such as "SCAN 01.PDF" is
        // still listed under *.pdf.
        QVERIFY(!(state.filters & QDir::CaseSensitive));
        // The other tests find the dialog's inner widgets by name, which works only while Qt's own
        // dialog is used.
        QVERIFY(state.options.testFlag(QFileDialog::DontUseNativeDialog));
    }

    void file_dialog_returns_the_chosen_path() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scan = dir.filePath(QStringLiteral("SCAN 01.PDF"));
        QFile file(scan);
        // The file is created because a dialog in ExistingFiles mode does not accept a name that
        // is not on disk.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        when_dialog_opens<QFileDialog>(found, [&scan](QFileDialog& dialog) {
            dialog.selectFile(scan);
            // The cast only gets past the access check. accept is virtual, so QFileDialog's own
            // version still runs and settles the selected files.
            static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept is protected
        });

        const auto answer = platform.choose_files(parent, QStringLiteral("Select PDF Files"),
                                                  QStringLiteral("PDF files (*.pdf)"));

        QVERIFY(found);
        QCOMPARE(answer, std::vector{path_from(scan)});
    }

    void directory_chooser_answers_a_directory_or_nothing() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QWidget parent;
        QtPlatform platform;
        const QString title = QStringLiteral("Select Directory to Save the Word Files");
        bool found = false;
        FileDialogState state;
        when_dialog_opens<QFileDialog>(found, [&state](QFileDialog& dialog) {
            state = state_of(dialog);
            dialog.reject();
        });
        // A cancelled chooser answers with an empty path, which callers can tell from any real
        // folder.
        QCOMPARE(platform.choose_directory(parent, title), std::filesystem::path());
        QVERIFY(found);
        QCOMPARE(state.title, title);
        QCOMPARE(state.file_mode, QFileDialog::Directory);
        QCOMPARE(state.parent, &parent);
        QVERIFY(state.modal);
        QVERIFY(state.options.testFlag(QFileDialog::ShowDirsOnly));
        QVERIFY(state.options.testFlag(QFileDialog::DontUseNativeDialog));

        when_dialog_opens<QFileDialog>(found, [&dir](QFileDialog& dialog) {
            // Nothing is selected in the list, so accepting answers with the folder the dialog is
            // showing.
            dialog.setDirectory(dir.path());
            static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept is protected
        });
        QCOMPARE(platform.choose_directory(parent, title), path_from(dir.path()));
        QVERIFY(found);
    }

    // Names that are not UTF-8 (Latin-1 ones from an old archive) are listed after Qt's own
    // rows, readably, under the same filters: hidden names, the PDF filter in either letter
    // case, folders only where folders are chosen, links followed, a broken link left out.
    void file_dialogs_list_names_that_are_not_utf8_data() {
        QTest::addColumn<bool>("directories");
        QTest::addColumn<QStringList>("shown");
        // Of the files made by the test, "notes\xe9.txt" fails the filter, ".cach\xe9.pdf" is
        // hidden and "mort\xe9.pdf" is a broken link, so none of them is expected. The folder
        // "d\xe9j\xe0" is expected only in the directory chooser, while "plain dir", a row of Qt's
        // own, appears in both.
        QTest::newRow("open dialog")
            << false
            << QStringList{QStringLiteral("plain dir"), QStringLiteral("plain.pdf"),
                           QStringLiteral("lien\uFFFD.pdf"), resume_shown,
                           QStringLiteral("SCAN\uFFFD.PDF")};
        QTest::newRow("directory chooser")
            << true << QStringList{QStringLiteral("plain dir"), QStringLiteral("d\uFFFDj\uFFFD")};
    }

    void file_dialogs_list_names_that_are_not_utf8() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QFETCH(bool, directories);
        QFETCH(QStringList, shown);
        const quillmere::testing::TempDir folder;
        // The byte E9 followed by an ASCII letter or a dot is not valid UTF-8, and FF never occurs
        // in UTF-8. A \x escape runs on through every hex digit after it, so a changed name must
        // not put one of 0-9 or a-f straight after the byte.
        for (const char* name :
             {"plain.pdf", "r\xe9sum\xe9.pdf", "SCAN\xff.PDF", "notes\xe9.txt", ".cach\xe9.pdf"})
            quillmere::testing::write_bytes(folder / name, "%PDF-1.4\n");
        std::filesystem::create_directory(folder / "plain dir");
        std::filesystem::create_directory(folder / "d\xe9j\xe0");
        // Link targets are relative to the link's own folder: "plain.pdf" is there, so this link
        // resolves, while the next one points at a name that is never created.
        std::filesystem::create_symlink("plain.pdf", folder / "lien\xe9.pdf");
        std::filesystem::create_symlink("nowhere.pdf", folder / "mort\xe9.pdf");
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        QStringList listed;
        when_dialog_opens<QFileDialog>(found, [&](QFileDialog& dialog) {
            // The result is not needed: after a timeout the rows that did appear are still
            // recorded, and the final comparison shows how they differ.
            show_folder(dialog, folder.path(), shown);
            listed = shown_names(dialog);
            dialog.reject();
        });

        // The dialog is cancelled in both cases, so only the list recorded by the callback matters
        // and the answers are dropped.
        if (directories) {
            platform.choose_directory(parent, QStringLiteral("Select Directory"));
        } else {
            platform.choose_files(parent, QStringLiteral("Select PDF Files"),
                                  QStringLiteral("PDF files (*.pdf)"));
        }

        QVERIFY(found);
        QCOMPARE(listed, shown);
    }

    // However the row is chosen, the answer is the file's path with the bytes of its name.
    void file_dialog_answers_a_name_that_is_not_utf8_with_its_bytes_data() {
        // `way` selects the action in the test, `field` is the text expected in the name field,
        // and `chosen` holds the expected names as bytes, since a QString would lose the ones that
        // are not UTF-8.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArrayList>("chosen");
        const QByteArrayList resume{"r\xe9sum\xe9.pdf"};
        QTest::newRow("clicked, then Open") << QStringLiteral("open") << resume_shown << resume;
        QTest::newRow("double-clicked") << QStringLiteral("double-click") << resume_shown << resume;
        QTest::newRow("Enter pressed on it") << QStringLiteral("enter") << resume_shown << resume;
        // Qt sorts its own rows anew within a change of layout, which the row must outlast.
        QTest::newRow("clicked, the list sorted by size, then Open")
            << QStringLiteral("sort") << resume_shown << resume;
        QTest::newRow("Ctrl-clicked after a UTF-8 name, then Open")
            << QStringLiteral("with plain.pdf")
            << QStringLiteral("\"plain.pdf\" \"") + resume_shown + QStringLiteral("\"")
            << QByteArrayList{"plain.pdf", "r\xe9sum\xe9.pdf"};
    }

    void file_dialog_answers_a_name_that_is_not_utf8_with_its_bytes() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QByteArrayList, chosen);
        const quillmere::testing::TempDir folder;
        for (const char* name : {"plain.pdf", "r\xe9sum\xe9.pdf"})
            quillmere::testing::write_bytes(folder / name, "%PDF-1.4\n");
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        QString shown_field;
        bool enabled = false;
        when_dialog_opens<QFileDialog>(found, [&](QFileDialog& dialog) {
            // If the rows never appear, the clicks are left out and the dialog is cancelled below.
            // The test then fails on the empty field text instead of hanging.
            if (show_folder(dialog, folder.path(), {QStringLiteral("plain.pdf"), resume_shown})) {
                // The plain click selects the first file alone. The click with Ctrl that follows
                // adds the second, where one without Ctrl would replace the first.
                if (way == QStringLiteral("with plain.pdf"))
                    click_row(dialog, QStringLiteral("plain.pdf"));
                click_row(
                    dialog, resume_shown,
                    way == QStringLiteral("with plain.pdf") ? Qt::ControlModifier : Qt::NoModifier);
                // Read before the dialog is accepted, to catch what the selection alone did to the
                // field and the button.
                shown_field = name_field_of(dialog).text();
                enabled = accept_button_of(dialog).isEnabled();
                QAbstractItemView& view = view_of(dialog);
                // Column 1 is the size. The button must be enabled both before and after the sort,
                // because a selection lost in the new layout would leave nothing to open.
                if (way == QStringLiteral("sort")) {
                    dialog.findChild<QTreeView*>(QStringLiteral("treeView"))
                        ->sortByColumn(1, Qt::DescendingOrder);
                    enabled = enabled && accept_button_of(dialog).isEnabled();
                }
                if (way == QStringLiteral("double-click")) {
                    // The earlier click made the row current, so its place is taken from the view
                    // itself.
                    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                                       view.visualRect(view.currentIndex()).center());
                } else if (way == QStringLiteral("enter")) {
                    QTest::keyClick(&view, Qt::Key_Return);
                } else {
                    // The ways "open", "sort" and "with plain.pdf" all finish here, with the
                    // button.
                    QTest::mouseClick(&accept_button_of(dialog), Qt::LeftButton);
                }
            }
            // An accepted dialog is already hidden. One that is still visible did not take the
            // choice, and has to be closed or choose_files would never return.
            if (dialog.isVisible())
                dialog.reject();
        });

        const auto answer = platform.choose_files(parent, QStringLiteral("Select PDF Files"),
                                                  QStringLiteral("PDF files (*.pdf)"));

        QVERIFY(found);
        QCOMPARE(shown_field, field);
        QVERIFY(enabled);
        std::vector<std::filesystem::path> expected;
        // The name goes through std::string, so the byte E9 reaches the path unchanged. Through a
        // QString it would become U+FFFD and name a different file.
        for (const QByteArray& name : chosen)
            expected.push_back(folder / name.toStdString());
        QCOMPARE(answer, expected);
    }

    // The window converts such a file, chosen in its dialogs, into a folder of such a name,
    // and the document keeps the bytes of the PDF's name.
    void window_converts_names_that_are_not_utf8_keeping_their_bytes() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        const quillmere::testing::TempDir top;
        const std::filesystem::path input = top / "in";
        // The oddly named folder lies inside "out", so the chooser can show "out" with this folder
        // as its single row. In the same way "in" holds nothing but the PDF, as show_folder
        // accepts only an exact list.
        const std::filesystem::path output = top / "out" / "sortie \xe9t\xe9";
        std::filesystem::create_directories(input);
        std::filesystem::create_directories(output);
        // This test runs the conversion, so it needs a generated document with text and not just
        // the header line that is enough for listing.
        quillmere::testing::write_bytes(input / "r\xe9sum\xe9.pdf",
                                        quillmere::testing::make_pdf({{"Hello"}}));
        const QString output_shown = QStringLiteral("sortie \uFFFDt\uFFFD");
        QtPlatform platform;
        quillmere::ui::MainWindow window(platform);
        window.root.show();
        bool found = false;
        // Builds the answer for either dialog: show the folder, click its one row, press Open. The
        // folder and name are captured by value because the callback runs later, when a temporary
        // such as top / "out" would be gone.
        const auto choose = [](const std::filesystem::path& folder, const QString& name) {
            return [folder, name](QFileDialog& dialog) {
                if (show_folder(dialog, folder, {name})) {
                    click_row(dialog, name);
                    QTest::mouseClick(&accept_button_of(dialog), Qt::LeftButton);
                }
                if (dialog.isVisible())
                    dialog.reject();
            };
        };

        when_dialog_opens<QFileDialog>(found, choose(input, resume_shown));
        // The click returns only after the dialog has been answered, so `found` can be checked on
        // the next line.
        QTest::mouseClick(window.btn_select_pdfs, Qt::LeftButton);
        QVERIFY(found);
        when_dialog_opens<QFileDialog>(found, choose(top / "out", output_shown));
        QTest::mouseClick(window.btn_select_directory, Qt::LeftButton);
        QVERIFY(found);
        QString title;
        when_dialog_opens<QMessageBox>(found, [&title](QMessageBox& box) {
            title = box.windowTitle();
            box.accept();
        });
        QTest::mouseClick(window.btn_convert, Qt::LeftButton);

        QVERIFY(found);
        // The selection must hold the real bytes, while the labels below show the same names with
        // U+FFFD in place of each bad byte.
        QCOMPARE(window.selection.pdf_files, std::vector{input / "r\xe9sum\xe9.pdf"});
        QCOMPARE(window.selection.save_dir, output);
        QCOMPARE(window.lbl_selected_pdfs->text(), QStringLiteral("1 file(s) selected"));
        QCOMPARE(window.lbl_save_directory->text(), QStringLiteral("Save Directory: ") +
                                                        quillmere::ui::shown_path(top / "out") +
                                                        QStringLiteral("/") + output_shown);
        QCOMPARE(title, QStringLiteral("Done"));
        // Only the ending changes: r\xe9sum\xe9.pdf gives r\xe9sum\xe9.docx, with both E9 bytes
        // kept, and nothing else is left in the folder.
        QCOMPARE(quillmere::testing::entries_of(output),
                 std::vector<std::string>{"r\xe9sum\xe9.docx"});
        // A .docx file is a ZIP archive, and those begin with the letters PK.
        QCOMPARE(quillmere::testing::read_bytes(output / "r\xe9sum\xe9.docx").substr(0, 2),
                 std::string("PK"));
    }

    // What the file dialogs would remember (Qt keeps it in QtProject.conf in the user's
    // configuration folder, which main points at a private one) is neither read nor written.
    void file_dialogs_keep_nothing_between_runs() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QTemporaryDir remembered;
        QVERIFY(remembered.isValid());
        const QString settings_path =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf");
        // Serves twice: as a remembered folder and history that the dialogs must not pick up, and
        // as the exact bytes the file must still hold afterwards.
        const QByteArray settings =
            "[FileDialog]\nlastVisited=" + QUrl::fromLocalFile(remembered.path()).toEncoded() +
            "\nhistory=" + QUrl::fromLocalFile(remembered.path()).toEncoded() + "\n";
        QFile file(settings_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();

        QWidget parent;
        QtPlatform platform;
        QStringList shown;
        bool found = false;
        when_dialog_opens<QFileDialog>(found, [&shown](QFileDialog& dialog) {
            // The folder and history of the first dialog and the folder of the second go into one
            // list, so a single check covers them all.
            shown.append(dialog.directory().absolutePath());
            shown.append(dialog.history());
            dialog.reject();
        });
        platform.choose_files(parent, QStringLiteral("Select PDF Files"),
                              QStringLiteral("PDF files (*.pdf)"));
        QVERIFY(found);
        when_dialog_opens<QFileDialog>(found, [&shown](QFileDialog& dialog) {
            shown.append(dialog.directory().absolutePath());
            dialog.reject();
        });
        platform.choose_directory(parent,
                                  QStringLiteral("Select Directory to Save the Word Files"));
        QVERIFY(found);

        QVERIFY2(!shown.contains(remembered.path()), qPrintable(shown.join(QLatin1Char(' '))));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), settings);
        // The folder is shared by the whole run, so this also notices a settings file left there
        // by a test that ran earlier.
        QCOMPARE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("QtProject.conf")});
    }

    void message_box_shows_title_and_text_as_plain_text_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("warning") << MessageKind::warning << QMessageBox::Warning;
        QTest::newRow("error") << MessageKind::error << QMessageBox::Critical;
        QTest::newRow("information") << MessageKind::information << QMessageBox::Information;
    }

    void message_box_shows_title_and_text_as_plain_text() {
        QFETCH(MessageKind, kind);
        QFETCH(QMessageBox::Icon, icon);
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        QString title;
        QString text;
        // This and the other starting values differ from what is expected, so a callback that
        // never ran cannot look like a correct box.
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon shown_icon = QMessageBox::NoIcon;
        const QWidget* owner = nullptr;
        bool modal = false;
        qsizetype buttons = 0;
        when_dialog_opens<QMessageBox>(found, [&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            format = box.textFormat();
            shown_icon = box.icon();
            owner = box.parentWidget();
            modal = box.isModal();
            buttons = box.buttons().size();
            // Pressing the real button shows that the box has an Ok and that it closes the box,
            // which calling accept would not.
            box.button(QMessageBox::Ok)->click();
        });

        // The text contains markup on purpose. text() gives the same string in either format, so
        // it is the PlainText check that shows the tags are displayed and not interpreted as bold.
        platform.show_message(parent, kind, QStringLiteral("Error"),
                              QStringLiteral("Error converting /in/<b>x</b>.pdf: bad"));

        QVERIFY(found);
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Error converting /in/<b>x</b>.pdf: bad"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown_icon, icon);
        QCOMPARE(owner, &parent);
        QVERIFY(modal);
        QCOMPARE(buttons, 1);
    }

    void convert_warning_is_a_real_message_box_over_the_window() {
        QtPlatform platform;
        quillmere::ui::MainWindow window(platform);
        window.root.show();
        bool found = false;
        QString title;
        const QWidget* owner = nullptr;
        when_dialog_opens<QMessageBox>(found, [&](QMessageBox& box) {
            title = box.windowTitle();
            owner = box.parentWidget();
            box.accept();
        });

        // Nothing has been selected in this new window, so Convert leads to the warning and not to
        // a conversion.
        QTest::mouseClick(window.btn_convert, Qt::LeftButton);

        QVERIFY(found);
        QCOMPARE(title, QStringLiteral("No file selected"));
        QCOMPARE(owner, &window.root);
    }

    void link_press_reaches_the_desktop() {
        UrlRecorder recorder;
        // While this handler is set, https addresses go to the recorder's `open` slot and no
        // browser is started.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QtPlatform platform;
        quillmere::ui::MainWindow window(platform);
        window.root.show();

        // Only a press is sent, without a release, so the links have to react to the press itself.
        QTest::mousePress(window.lbl_sponsored, Qt::LeftButton);
        QTest::mousePress(window.lbl_website, Qt::LeftButton);

        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave Qt holding a handler that is destroyed with this function.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        const auto url_of = [](std::string_view text) {
            // The length is passed along because a string_view need not end in a null character.
            return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        };
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The order matters too: the sponsor's address was pressed first.
        QCOMPARE(recorder.urls, (QList<QUrl>{url_of(quillmere::ui::sponsor_url),
                                             url_of(quillmere::ui::website_url)}));
    }
};

// The user's configuration folder is a private one for the whole run, set before Qt starts.
int main(int argc, char** argv) {
    // Declared before the application, so it is destroyed after it and the folder exists for as
    // long as Qt may use it.
    const quillmere::testing::TempDir config_home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_home.path().string()));
    QApplication application(argc, argv);
    PlatformTest test;
    // The result becomes the exit code: zero when every test passed, otherwise nonzero.
    return QTest::qExec(&test, argc, argv);
}
#include "platform_test.moc"
