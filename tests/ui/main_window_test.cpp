// The main window driven through its buttons, with scripted dialogs and the real
// conversion core writing real documents.
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/platform/build_features.h"
#include "shown_window.h"
#include "support/batch_recorder.h"
#include "support/docx_inspection.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "ui/web_links.h"

using quillmere::ui::MainWindow;
using quillmere::ui::testing::from_utf8;
using quillmere::ui::testing::ScriptedPlatform;
using quillmere::ui::testing::ShownWindow;

namespace {

// The transcript holds one line per dialog, the kind first, then the title and the text or filter
// parted by a bar. Tests compare these lines whole, so a changed caption, title or filter in the
// window must be changed here too.
const QString files_request = QStringLiteral("files: Select PDF Files | PDF files (*.pdf)");
const QString directory_request =
    QStringLiteral("directory: Select Directory to Save the Word Files");
const QString file_warning =
    QStringLiteral("warning: No file selected | Please select at least one PDF file.");
const QString directory_warning = QStringLiteral(
    "warning: No directory selected | Please select a directory to save the Word files.");
const QString done_message =
    QStringLiteral("information: Done | PDF to Word conversion completed.");

// Reads the text through Qt's property system, so one helper serves buttons and labels without a
// cast. A widget with no such property gives an empty string.
QString text_of(const QWidget* widget) {
    return widget->property("text").toString();
}

// Converts through UTF-16, so names outside ASCII do not depend on the system's narrow encoding.
// Order and duplicates are kept, so a comparison with the chosen list checks both.
QStringList as_strings(const std::vector<std::filesystem::path>& paths) {
    QStringList strings;
    for (const auto& path : paths)
        strings.append(QString::fromStdU16String(path.u16string()));
    return strings;
}

// Writes a one-page PDF saying "Hello" and returns its path.
QString write_pdf(const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    quillmere::testing::write_bytes(std::filesystem::path(path.toStdU16String()),
                                    quillmere::testing::make_pdf({{"Hello"}}));
    return path;
}

// Lists in name order, not in the order of selection, and capitals sort before small letters:
// "SCAN résumé.docx" comes before "report.docx". Expected lists have to be written in that order.
// Subdirectories are left out.
QStringList files_in(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Passes the name on as UTF-16, as write_pdf does, so "résumé" reaches the file system unchanged
// whatever the narrow encoding is.
std::filesystem::path path_of(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Every part of each document in `dir`, the times in its core properties (when it was
// written) left out.
std::map<std::string, std::map<std::string, std::string>> documents_in(const QString& dir) {
    // Matches a time given to the second and ending in Z. Two batches written a second apart would
    // otherwise differ in that text alone. The replacement is made in each part, so such a time in
    // the body of a document would be masked too.
    static const std::regex written_at(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    std::map<std::string, std::map<std::string, std::string>> documents;
    for (const QString& name : files_in(dir)) {
        auto parts = quillmere::testing::read_zip_entries(path_of(QDir(dir).filePath(name)));
        for (auto& [part, content] : parts)
            content = std::regex_replace(content, written_at, "(time)");
        documents[name.toStdString()] = parts;
    }
    return documents;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the slot of the same name without that ending. The class has no fields, so no selection or
// transcript passes from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void starts_as_an_idle_window_of_400_by_350() {
        ShownWindow shown;
        const QWidget& root = shown.window.root;
        QVERIFY(root.isWindow());
        QCOMPARE(root.windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(root.size(), QSize(400, 350));
        // These two sizes are Qt's own defaults for a widget. They show that neither the window
        // nor its layout limits resizing, which the row of 120 by 100 in the column test depends
        // on.
        QCOMPARE(root.minimumSize(), QSize(0, 0));
        QCOMPARE(root.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(shown.window.selection.pdf_files.empty());
        QVERIFY(shown.window.selection.save_dir.empty());
        QVERIFY(shown.platform.transcript.isEmpty());
    }

    void start_up_runs_until_the_window_is_closed() {
        QString title;
        bool visible = false;
        // Queued before run_main_window() is called, because that call blocks; the timer then
        // fires inside its event loop. The locals captured by reference outlive the callback,
        // since the call returns only after the loop ends.
        QTimer::singleShot(1, qApp, [&title, &visible] {
            // The window is created inside run_main_window(), which returns only a number, so it
            // is looked up among the top-level widgets. Hidden ones are skipped, so that the title
            // and the flag come from a window the user would see.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (!widget->isVisible())
                    continue;
                title = widget->windowTitle();
                visible = true;
                // Closing the last visible window ends a Qt event loop by default, and this lets
                // run_main_window() return. If no window were visible when the timer fired,
                // nothing here would close one and the test would hang.
                widget->close();
            }
        });

        QCOMPARE(quillmere::ui::run_main_window(), 0);
        QVERIFY(visible);
        QCOMPARE(title, QStringLiteral("Quillmere"));
    }

    // The sizes lie at, above and below the starting size. At 120 by 100 the column does not fit,
    // yet the same sizes and gaps are expected, so the layout has to let widgets run past the edge
    // instead of squeezing them.
    void column_holds_seven_widgets_in_order_with_their_gaps_data() {
        QTest::addColumn<QSize>("window_size");
        QTest::newRow("at start") << QSize(400, 350);
        QTest::newRow("wider and taller") << QSize(700, 600);
        QTest::newRow("narrower and shorter") << QSize(120, 100);
    }

    void column_holds_seven_widgets_in_order_with_their_gaps() {
        QFETCH(QSize, window_size);
        ShownWindow shown;
        QWidget& root = shown.window.root;
        root.resize(window_size);
        // Lets the resize and the layout work that follows it take effect before any position is
        // measured.
        QCoreApplication::processEvents();
        QCOMPARE(root.size(), window_size);

        struct Expected {
            const char* name;
            QString text;
            int gap_above;
        };
        // Each gap is counted from the bottom edge of the widget above, and the first one from the
        // top of the window. The order here is the order of the items in the layout.
        const std::vector<Expected> column{
            {"btn_select_pdfs", QStringLiteral("Select PDF Files"), 10},
            {"lbl_selected_pdfs", QStringLiteral("No file selected"), 10},
            {"btn_select_directory", QStringLiteral("Select Save Directory"), 10},
            {"lbl_save_directory", QStringLiteral("No directory selected"), 10},
            {"btn_convert", QStringLiteral("Convert to Word"), 20},
            {"lbl_website", from_utf8(quillmere::ui::website_name), 30},
            {"lbl_sponsored",
             QStringLiteral("Sponsored by ") + from_utf8(quillmere::ui::sponsor_name), 5},
        };
        const auto children = root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), static_cast<qsizetype>(column.size()));
        // A spacer would count as a layout item but has no widget, so the gaps must come from
        // somewhere other than spacer items. Together with the count of direct children, this also
        // rules out a widget placed outside the layout.
        QCOMPARE(root.layout()->count(), static_cast<int>(column.size()));

        int bottom_of_previous = 0;
        for (int index = 0; index < static_cast<int>(column.size()); ++index) {
            const Expected& expected = column[static_cast<std::size_t>(index)];
            const QWidget* widget = root.layout()->itemAt(index)->widget();
            QVERIFY(widget);
            QCOMPARE(widget->objectName(), QString::fromLatin1(expected.name));
            QCOMPARE(text_of(widget), expected.text);
            QVERIFY(widget->isVisible());
            // The widget has exactly the size it asks for, so it is neither stretched in a large
            // window nor squashed in a small one.
            QCOMPARE(widget->size(), widget->sizeHint());
            QCOMPARE(widget->y() - bottom_of_previous, expected.gap_above);
            // Both spaces turn negative when a widget is wider than the window: 150 in a window of
            // 120 gives -15 on each side, which still counts as centred.
            const int space_left = widget->x();
            const int space_right = root.width() - (widget->x() + widget->width());
            // One pixel of difference is allowed for an odd remainder: a widget 101 wide in a
            // window of 400 leaves 299, split into 149 and 150.
            QVERIFY2(std::abs(space_left - space_right) <= 1, expected.name);
            bottom_of_previous = widget->y() + widget->height();
        }
        // After the loop this is the bottom of the last widget, so the layout asks for 20 more
        // pixels below the column.
        QCOMPARE(root.layout()->sizeHint().height(), bottom_of_previous + 20);
    }

    void status_labels_show_plain_unwrapped_text() {
        ShownWindow shown;
        for (const QLabel* label :
             {shown.window.lbl_selected_pdfs, shown.window.lbl_save_directory}) {
            // With Qt's default format a label guesses whether its text is markup, and a folder
            // named "<b>x</b>" could be shown in bold without its tags.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->wordWrap());
        }
    }

    // The first row lacks both halves and expects the file warning, which fixes the order of the
    // checks: files first, then the directory. The paths need not exist, since no conversion
    // starts.
    void convert_without_a_full_selection_only_warns_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("warning");
        const QStringList two_files{QStringLiteral("/nowhere/a.pdf"),
                                    QStringLiteral("/nowhere/b.pdf")};
        QTest::newRow("nothing chosen") << QStringList() << QString() << file_warning;
        QTest::newRow("only a directory")
            << QStringList() << QStringLiteral("/nowhere") << file_warning;
        QTest::newRow("only files") << two_files << QString() << directory_warning;
    }

    void convert_without_a_full_selection_only_warns() {
        QFETCH(QStringList, files);
        QFETCH(QString, directory);
        QFETCH(QString, warning);
        ShownWindow shown;
        // An empty answer would count as a cancelled dialog. Skipping the call leaves that half as
        // it was at start, never asked for.
        if (!files.isEmpty())
            shown.choose_files(files);
        if (!directory.isEmpty())
            shown.choose_directory(directory);
        const QString files_label = shown.window.lbl_selected_pdfs->text();
        const QString directory_label = shown.window.lbl_save_directory->text();
        // Choosing has already recorded its own requests and their parents. With both lists
        // emptied, what follows comes from the press of Convert alone.
        shown.platform.transcript.clear();
        shown.platform.dialog_parents.clear();

        shown.convert();

        QCOMPARE(shown.platform.transcript, QStringList{warning});
        // A failed QCOMPARE leaves the test, so this line is reached only when exactly one message
        // was recorded.
        QCOMPARE(shown.platform.dialog_parents.front(), &shown.window.root);
        QCOMPARE(shown.window.lbl_selected_pdfs->text(), files_label);
        QCOMPARE(shown.window.lbl_save_directory->text(), directory_label);
        QCOMPARE(as_strings(shown.window.selection.pdf_files), files);
    }

    // Each inner list is the answer to one file dialog, given in turn, and an empty list stands
    // for a cancelled one.
    void choosing_files_replaces_the_file_half_data() {
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<QString>("label");
        const QStringList three{QStringLiteral("/in/a.pdf"), QStringLiteral("/in/b.pdf"),
                                QStringLiteral("/in/c.pdf")};
        QTest::newRow("one file") << QList<QStringList>{{QStringLiteral("/in/a.pdf")}}
                                  << QStringLiteral("1 file(s) selected");
        QTest::newRow("three files")
            << QList<QStringList>{three} << QStringLiteral("3 file(s) selected");
        // A cancel does not keep the earlier choice: three files followed by an empty answer leave
        // nothing selected.
        QTest::newRow("three, then a cancel")
            << QList<QStringList>{three, {}} << QStringLiteral("No file selected");
        QTest::newRow("two, then three others")
            << QList<QStringList>{{QStringLiteral("/old/x.pdf"), QStringLiteral("/old/y.pdf")},
                                  three}
            << QStringLiteral("3 file(s) selected");
        // The dialog's filter is not applied again to its answer, and repeated files are kept. The
        // four entries, with "/in/notes" among them twice, therefore count as 4.
        QTest::newRow("any extension, same file twice")
            << QList<QStringList>{{QStringLiteral("/in/scan.TIFF"), QStringLiteral("/in/notes"),
                                   QStringLiteral("/in/REPORT.PDF"), QStringLiteral("/in/notes")}}
            << QStringLiteral("4 file(s) selected");
        QTest::newRow("names outside ASCII")
            << QList<QStringList>{{QStringLiteral("/données/résumé.pdf"),
                                   QString::fromUtf8("/報告/年度.pdf")}}
            << QStringLiteral("2 file(s) selected");
    }

    void choosing_files_replaces_the_file_half() {
        QFETCH(QList<QStringList>, answers);
        QFETCH(QString, label);
        ShownWindow shown;
        for (const QStringList& answer : answers)
            shown.choose_files(answer);

        QCOMPARE(shown.window.lbl_selected_pdfs->text(), label);
        // Only the last answer remains, with its order and its duplicates; nothing from earlier
        // answers is added to it.
        QCOMPARE(as_strings(shown.window.selection.pdf_files), answers.back());
        // Each answer has to have cost exactly one dialog with the same title and filter, so two
        // answers give the request line twice.
        QCOMPARE(shown.platform.transcript, QStringList(answers.size(), files_request));
        for (const QWidget* parent : shown.platform.dialog_parents) {
            QCOMPARE(parent, &shown.window.root);
        }
        // The directory half must stay as it was at start, since the two halves are chosen
        // independently.
        QCOMPARE(shown.window.lbl_save_directory->text(), QStringLiteral("No directory selected"));
        QVERIFY(shown.window.selection.save_dir.empty());
    }

    void choosing_a_directory_replaces_the_directory_half_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("label");
        QTest::newRow("chosen") << QStringList{QStringLiteral("/home/me/out")}
                                << QStringLiteral("Save Directory: /home/me/out");
        // The null string is the answer of a cancelled dialog. It clears the earlier directory, as
        // a cancel does for the files.
        QTest::newRow("chosen, then a cancel")
            << QStringList{QStringLiteral("/home/me/out"), QString()}
            << QStringLiteral("No directory selected");
        QTest::newRow("chosen, then another")
            << QStringList{QStringLiteral("/home/me/out"), QStringLiteral("/tmp")}
            << QStringLiteral("Save Directory: /tmp");
        QTest::newRow("name outside ASCII")
            << QStringList{QString::fromUtf8("/home/me/Übersicht 報告")}
            << QString::fromUtf8("Save Directory: /home/me/Übersicht 報告");
        QTest::newRow("name that looks like markup")
            << QStringList{QStringLiteral("/home/me/<b>x</b>")}
            << QStringLiteral("Save Directory: /home/me/<b>x</b>");
    }

    void choosing_a_directory_replaces_the_directory_half() {
        QFETCH(QStringList, answers);
        QFETCH(QString, label);
        ShownWindow shown;
        for (const QString& answer : answers)
            shown.choose_directory(answer);

        QCOMPARE(shown.window.lbl_save_directory->text(), label);
        QCOMPARE(shown.window.lbl_save_directory->textFormat(), Qt::PlainText);
        // After a cancel both sides are empty, and Qt compares a null and an empty string as
        // equal, so this one check covers cancelled and chosen answers.
        QCOMPARE(QString::fromStdU16String(shown.window.selection.save_dir.u16string()),
                 answers.back());
        QCOMPARE(shown.platform.transcript, QStringList(answers.size(), directory_request));
        QCOMPARE(shown.platform.dialog_parents.back(), &shown.window.root);
        QCOMPARE(shown.window.lbl_selected_pdfs->text(), QStringLiteral("No file selected"));
        QVERIFY(shown.window.selection.pdf_files.empty());
    }

    void long_directory_path_is_shown_whole_and_clipped() {
        ShownWindow shown;
        QWidget& root = shown.window.root;
        // The path has 8 + 20 × 26 = 528 characters, and the label puts 16 more before it, so its
        // single line cannot fit in a window of 400 pixels.
        const QString path =
            QStringLiteral("/home/me") + QStringLiteral("/a-rather-long-folder-name").repeated(20);
        shown.choose_directory(path);
        QCoreApplication::processEvents();

        const QLabel* label = shown.window.lbl_save_directory;
        QCOMPARE(label->text(), QStringLiteral("Save Directory: ") + path);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() > root.width());
        // The result is negative here: a label 3000 wide in a window of 400 starts at -1300, so it
        // is cut off equally at both ends.
        QCOMPARE(label->x(), (root.width() - label->width()) / 2);
        // The long label must not make the window grow or give it a minimum width, as a layout
        // that enforced its own minimum size would do.
        QCOMPARE(root.size(), QSize(400, 350));
        QCOMPARE(root.minimumSize(), QSize(0, 0));
        // The rest of the column keeps its place.
        QCOMPARE(shown.window.btn_convert->y(), label->y() + label->height() + 20);
    }

    void convert_writes_a_document_per_file_and_can_run_again() {
        QTemporaryDir input;
        QTemporaryDir output_parent;
        QVERIFY(input.isValid() && output_parent.isValid());
        // The space and the letter outside ASCII in the folder's name carry through the label, the
        // selection and the writing of the files.
        const QString output = output_parent.filePath(QString::fromUtf8("Ausgabe Übersicht"));
        QVERIFY(QDir().mkdir(output));
        const QStringList pdfs{write_pdf(input.path(), QStringLiteral("report.pdf")),
                               write_pdf(input.path(), QString::fromUtf8("SCAN résumé.PDF"))};
        // Listed in the order files_in() gives, which is the reverse of the order of selection.
        // The upper-case extension is replaced like the lower-case one, so "SCAN résumé.PDF"
        // becomes "SCAN résumé.docx".
        const QStringList documents{QString::fromUtf8("SCAN résumé.docx"),
                                    QStringLiteral("report.docx")};
        ShownWindow shown;
        shown.choose_files(pdfs);
        shown.choose_directory(output);
        shown.platform.transcript.clear();

        shown.convert();
        // The closing message comes once for the whole batch, not once for each file.
        QCOMPARE(shown.platform.transcript, QStringList{done_message});
        QCOMPARE(files_in(output), documents);

        // Nothing of the selection changed, so a second press converts the same files again.
        QCOMPARE(shown.window.lbl_selected_pdfs->text(), QStringLiteral("2 file(s) selected"));
        QCOMPARE(shown.window.lbl_save_directory->text(),
                 QStringLiteral("Save Directory: ") + output);
        QCOMPARE(as_strings(shown.window.selection.pdf_files), pdfs);
        // With the first documents gone, finding them again below proves that the second press
        // wrote them.
        for (const QString& document : documents)
            QVERIFY(QDir(output).remove(document));
        shown.convert();
        // The transcript was not cleared between the two presses, so it holds one message from
        // each.
        QCOMPARE(shown.platform.transcript, (QStringList{done_message, done_message}));
        QCOMPARE(files_in(output), documents);
    }

    void convert_takes_only_the_latest_choice_of_files() {
        QTemporaryDir input;
        QTemporaryDir output;
        QVERIFY(input.isValid() && output.isValid());
        ShownWindow shown;
        // The two older files really exist, so if they were still selected they would be converted
        // and their documents would show up in the listing below.
        shown.choose_files({write_pdf(input.path(), QStringLiteral("old1.pdf")),
                            write_pdf(input.path(), QStringLiteral("old2.pdf"))});
        shown.choose_files({write_pdf(input.path(), QStringLiteral("a.pdf")),
                            write_pdf(input.path(), QStringLiteral("b.pdf")),
                            write_pdf(input.path(), QStringLiteral("c.pdf"))});
        shown.choose_directory(output.path());

        shown.convert();

        QCOMPARE(shown.window.lbl_selected_pdfs->text(), QStringLiteral("3 file(s) selected"));
        QCOMPARE(files_in(output.path()),
                 (QStringList{QStringLiteral("a.docx"), QStringLiteral("b.docx"),
                              QStringLiteral("c.docx")}));
    }

    void a_failing_file_is_reported_over_the_window_and_the_batch_goes_on() {
        QTemporaryDir input;
        QTemporaryDir output;
        QVERIFY(input.isValid() && output.isValid());
        // Markup in the name (entities: Windows takes no angle brackets in names) stays text.
        const QString not_a_pdf = input.filePath(QStringLiteral("&lt;b&gt;x &amp; y.pdf"));
        quillmere::testing::write_bytes(std::filesystem::path(not_a_pdf.toStdU16String()),
                                        "just some text");
        ShownWindow shown;
        // The broken file comes first, so "good.docx" can only appear if the batch carries on
        // after the failure.
        shown.choose_files({not_a_pdf, write_pdf(input.path(), QStringLiteral("good.pdf"))});
        shown.choose_directory(output.path());
        shown.platform.transcript.clear();
        shown.platform.dialog_parents.clear();

        shown.convert();

        const QStringList& transcript = shown.platform.transcript;
        QCOMPARE(transcript.size(), 2);
        // Only the beginning is compared, because the words after the last colon are the reason
        // given by the conversion. The path must appear as typed, with its entities neither
        // decoded nor escaped again.
        QVERIFY2(transcript[0].startsWith(QStringLiteral("error: Error | Error converting ") +
                                          not_a_pdf + QStringLiteral(": ")),
                 qPrintable(transcript[0]));
        QCOMPARE(transcript[1], done_message);
        for (const QWidget* parent : shown.platform.dialog_parents) {
            QCOMPARE(parent, &shown.window.root);
        }
        // The failed file leaves nothing behind in the output directory, not even an empty
        // document.
        QCOMPARE(files_in(output.path()), QStringList{QStringLiteral("good.docx")});
    }

    // Started with standard output closed, the program opens the null device in its place:
    // the console line goes nowhere, and the batch runs to its "Done" without an error.
    void a_batch_runs_to_its_end_with_standard_output_closed() {
        QTemporaryDir dir;
        const QString pdf = write_pdf(QDir(dir.path()), QStringLiteral("closed.pdf"));
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        quillmere::testing::RunOptions options;
        // The batch runs in a program of its own, so the output that is closed belongs to that
        // program and not to this test, which needs its own for its results.
        options.standard_output_closed = true;
        const auto result =
            quillmere::testing::run_command({WINDOW_WITH_CLOSED_OUTPUT, pdf.toStdString(),
                                             dir.path().toStdString(), report.toStdString()},
                                            options);

        QCOMPARE(result.exit_code, 0);
        // The program leaves its transcript in this file, one dialog to a line, as its standard
        // output cannot carry it.
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({files_request, directory_request, done_message}));
        // One directory serves as input, output and place of the report, so the PDF and the report
        // are listed beside the new document.
        QCOMPARE(files_in(dir.path()),
                 QStringList({QStringLiteral("closed.docx"), QStringLiteral("closed.pdf"),
                              QStringLiteral("report.txt")}));
    }

    // While the batch converts, the window's thread serves what comes to it (the calls
    // posted here stand for the desktop's paint requests and pings, which it serves alike)
    // under the wait cursor; and of what a user does meanwhile nothing is acted on: clicks
    // on every button and link, keys, a close request, nor a press of Convert that reaches
    // its handler all the same. The program's timers wait, as when the batch had the
    // thread. The messages come on the window's thread, in order, with the ordinary cursor.
    void a_running_batch_leaves_the_window_serving_its_events_and_deaf_to_its_input() {
        QTemporaryDir input;
        QTemporaryDir output;
        QVERIFY(input.isValid() && output.isValid());
        const QString long_pdf = input.filePath(QStringLiteral("long.pdf"));
        // The 3000 pages keep the conversion busy long enough for calls posted every 2
        // milliseconds to be served while it runs.
        quillmere::testing::write_bytes(
            path_of(long_pdf),
            quillmere::testing::make_pdf(std::vector<std::vector<std::string>>(3000, {"Hello"})));
        const QString not_a_pdf = input.filePath(QStringLiteral("broken.pdf"));
        quillmere::testing::write_bytes(path_of(not_a_pdf), "just some text");
        const QString short_pdf = write_pdf(input.path(), QStringLiteral("short.pdf"));
        ShownWindow shown;
        MainWindow& window = shown.window;
        shown.choose_files({long_pdf, not_a_pdf, short_pdf});
        shown.choose_directory(output.path());
        shown.platform.transcript.clear();

        struct AtMessage {
            bool on_window_thread;
            bool wait_cursor;
        };
        std::vector<AtMessage> at_messages;
        // Runs while each message is up and notes the thread and whether an override cursor is
        // set. The values are checked after the batch.
        shown.platform.while_showing_message = [&at_messages] {
            at_messages.push_back({QThread::currentThread() == qApp->thread(),
                                   QGuiApplication::overrideCursor() != nullptr});
        };
        // These counters need no lock: the calls are queued to the window's object and run on its
        // thread, which is also the thread of this test. Only batch_over is shared with the
        // posting thread, and it is atomic.
        int served_during_batch = 0;
        bool wait_cursor_throughout = true;
        bool poking = false;  // the clicks below process events, which may come back here
        const auto poke = [&] {
            // Calls can also be served while a message is shown or after the batch. Clicking then
            // would open real dialogs and add lines to the transcript, so such calls do nothing.
            if (!window.converting || poking)
                return;
            poking = true;
            ++served_during_batch;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // Once false, this stays false, so a single call served without the wait cursor is
            // enough to fail the test.
            wait_cursor_throughout = wait_cursor_throughout && cursor != nullptr &&
                                     cursor->shape() == Qt::WaitCursor;
            // As the platform delivers them: to the window, at each widget's place.
            QWindow* native = window.root.windowHandle();
            for (QWidget* widget :
                 std::vector<QWidget*>{window.btn_select_pdfs, window.btn_select_directory,
                                       window.btn_convert, window.lbl_website,
                                       window.lbl_sponsored}) {
                QTest::mouseClick(native, Qt::LeftButton, {},
                                  widget->mapTo(&window.root, widget->rect().center()));
            }
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space})
                QTest::keyClick(native, key);
            // Sent straight to the native window, as a request from the desktop would be. That it
            // was refused shows later, when the window is still visible.
            QCloseEvent close;
            QCoreApplication::sendEvent(native, &close);
            // click() runs the button's handler without any mouse event, so blocking input is not
            // enough here. A second batch would add its own messages to the two expected below.
            window.btn_convert->click();
            poking = false;
        };
        int ticks_during_batch = 0;
        QTimer ticker;
        ticker.setInterval(1);
        // Counts only ticks that arrive during the conversion. The timer is due every millisecond,
        // so if timers were served at all in that time, the count would hardly stay at 0.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (window.converting)
                ++ticks_during_batch;
        });
        ticker.start();
        std::atomic<bool> batch_over{false};
        // The calls have to come from a second thread, because this one stays inside convert()
        // until the batch is over. The short sleep keeps the queue from flooding.
        std::thread poster([&] {
            while (!batch_over.load()) {
                QMetaObject::invokeMethod(&window.root, poke, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

        shown.convert();
        // The order matters: the flag ends the loop, the join makes sure nothing more is posted,
        // and only then are the calls still waiting removed. They refer to locals of this test and
        // must not outlive it.
        batch_over = true;
        poster.join();
        QCoreApplication::removePostedEvents(&window.root, QEvent::MetaCall);

        // Guards the next check, which starts out true and would pass untested if no call had been
        // served.
        QVERIFY2(served_during_batch > 0, "the window's thread served nothing while it converted");
        QVERIFY(wait_cursor_throughout);
        QCOMPARE(ticks_during_batch, 0);
        // One failure and one closing message. A dialog opened by one of the clicks, or a batch
        // started by one, would have made the list longer.
        QCOMPARE(shown.platform.transcript.size(), 2);
        QVERIFY2(shown.platform.transcript[0].startsWith(
                     QStringLiteral("error: Error | Error converting ") + not_a_pdf),
                 qPrintable(shown.platform.transcript[0]));
        QCOMPARE(shown.platform.transcript[1], done_message);
        QCOMPARE(at_messages.size(), std::size_t{2});
        for (const AtMessage& seen : at_messages) {
            QVERIFY(seen.on_window_thread);
            QVERIFY(!seen.wait_cursor);
        }
        // The close requests were refused, and both the converting flag and the cursor are back to
        // their idle state.
        QVERIFY(window.root.isVisible());
        QVERIFY(!window.converting);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(files_in(output.path()),
                 (QStringList{QStringLiteral("long.docx"), QStringLiteral("short.docx")}));
        QCOMPARE(as_strings(window.selection.pdf_files), (QStringList{long_pdf, not_a_pdf, short_pdf}));
        QCOMPARE(window.lbl_save_directory->text(),
                 QStringLiteral("Save Directory: ") + output.path());

        // Once the batch is over, the window takes its input again.
        QTest::mouseClick(window.btn_select_pdfs, Qt::LeftButton);
        // The click after the batch has to open the file dialog again, so input is not left
        // blocked.
        QCOMPARE(shown.platform.transcript.back(), files_request);
    }

    // A batch run by the window gives the documents and the console lines that the
    // conversion core gives on the caller's own thread, part for part and line for line,
    // with its messages in the same order.
    void a_batch_writes_what_the_conversion_core_writes() {
        QTemporaryDir input;
        QTemporaryDir output;
        QVERIFY(input.isValid() && output.isValid());
        // Forty pages of two lines give a document of some length, and the "&" and "<notes>" in
        // them are characters that must be escaped in the XML of a Word document.
        std::vector<std::vector<std::string>> pages;
        for (int page = 1; page <= 40; ++page)
            pages.push_back({"Page " + std::to_string(page), "of a report & its <notes>"});
        const QString report_pdf = input.filePath(QStringLiteral("report.pdf"));
        quillmere::testing::write_bytes(path_of(report_pdf), quillmere::testing::make_pdf(pages));
        const QString not_a_pdf = input.filePath(QStringLiteral("broken.pdf"));
        quillmere::testing::write_bytes(path_of(not_a_pdf), "just some text");
        const QStringList pdfs{report_pdf, not_a_pdf,
                               write_pdf(input.path(), QStringLiteral("hello.pdf"))};

        quillmere::Selection selection;
        for (const QString& pdf : pdfs)
            selection.pdf_files.push_back(path_of(pdf));
        selection.save_dir = path_of(output.path());
        quillmere::testing::BatchRecorder core;
        // The reference run writes to the same output directory that the window will use, so lines
        // and messages that name paths can be compared word for word.
        quillmere::convert_pdfs_to_word(selection, core);
        const auto core_documents = documents_in(output.path());
        QStringList core_lines;
        QStringList core_messages;
        // Sorts the recorded entries into console lines and messages. Mid(8) drops the prefix
        // "console|", which has eight characters.
        for (const std::string& entry : core.log) {
            QString line = QString::fromStdString(entry);
            if (line.startsWith(QStringLiteral("console|"))) {
                core_lines.append(line.mid(8));
            } else {
                // Brings a message into the form of the transcript. "information|Done|Text" first
                // becomes "information: Done|Text"; the next search then finds the second bar and
                // gives "information: Done | Text". Later bars in the text stay as they are.
                line.replace(line.indexOf(QLatin1Char('|')), 1, QStringLiteral(": "));
                line.replace(line.indexOf(QLatin1Char('|')), 1, QStringLiteral(" | "));
                core_messages.append(line);
            }
        }
        // The reference documents are already held in memory. Removing the files means that those
        // compared later were written by the window's own run.
        for (const QString& name : files_in(output.path()))
            QVERIFY(QDir(output.path()).remove(name));

        // The report goes to the input directory, because documents_in() opens each file of the
        // output directory as a zip archive.
        const QString report = input.filePath(QStringLiteral("report.txt"));
        // The window runs in a program of its own so that its console lines can be captured, and
        // Qt's offscreen platform spares it a display.
        std::vector<std::string> command{WINDOW_BATCH, "-platform", "offscreen",
                                         report.toStdString(), output.path().toStdString()};
        for (const QString& pdf : pdfs)
            command.push_back(pdf.toStdString());
        const auto result = quillmere::testing::run_command(command);

        QCOMPARE(result.exit_code, 0);
        QStringList window_lines = QString::fromStdString(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& line : window_lines) {
            // On Windows, output in text mode ends lines with a carriage return and a line feed.
            // After the split at line feeds the carriage return is left over and would spoil the
            // comparison.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        QCOMPARE(window_lines, core_lines);
        // Two empty lists would also be equal, so the count makes sure there was something to
        // compare. The counts of messages and documents below do the same.
        QCOMPARE(core_lines.size(), 2);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report has the two requests first, then the messages in the order of the core, and
        // last a line on the state of the window once the batch is done.
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({files_request, directory_request}) + core_messages +
                     QStringList{QStringLiteral("window: shown")});
        QCOMPARE(core_messages.size(), 2);
        QVERIFY(documents_in(output.path()) == core_documents);
        QCOMPARE(core_documents.size(), std::size_t{2});
    }

    // Where no thread can be started for the batch (a user allowed one process or thread,
    // which the window holds), it runs on the window's own thread, to its "Done": the file
    // fails, as no reader can be started either, and the window stays open.
    void without_a_thread_to_spare_the_batch_runs_on_the_window_thread() {
#ifdef QUILLMERE_ADDRESS_SANITIZER
        QSKIP("LeakSanitizer needs a thread of its own at exit, which the limit refuses");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = write_pdf(QDir(dir.path()), QStringLiteral("alone.pdf"));
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        // QTemporaryDir makes its directory for the owner alone, while the program may run as
        // another user who has to read the PDF and write the report there.
        quillmere::testing::open_to_every_user(path_of(dir.path()));
        std::vector<std::string> command;
        try {
            command = quillmere::testing::as_user_with_process_limit(
                {WINDOW_BATCH, "-platform", "offscreen", report.toStdString(),
                 dir.path().toStdString(), pdf.toStdString()},
                1);
        } catch (const quillmere::testing::Unavailable& missing) {
            // Where the system offers no way to set such a limit, the test is skipped with the
            // reason given and does not count as a failure.
            QSKIP(missing.what());
        }
        const auto result = quillmere::testing::run_command(command);

        QCOMPARE(result.exit_code, 0);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two requests, the failure, the closing message and the state of the window make five.
        // Checking this first keeps the index below within the list.
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines[2].startsWith(QStringLiteral("error: Error | Error converting ") + pdf +
                                     QStringLiteral(": Cannot start the PDF reader")),
                 qPrintable(lines[2]));
        QCOMPARE(lines.mid(3), (QStringList{done_message, QStringLiteral("window: shown")}));
    }
};

// Creates the QApplication that the widgets and qApp need, then runs the slots. As the class is
// declared in a source file, the output of moc has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
