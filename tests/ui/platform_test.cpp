// QtPlatform: the real dialogs, message boxes and browser request, inspected while they are
// open on the offscreen display and then answered.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <vector>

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
    found = false;
    QTimer::singleShot(1, qApp, [&found, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        found = true;
        answer(*dialog);
    });
}

std::filesystem::path path_from(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

struct FileDialogState {
    QString title;
    QStringList name_filters;
    QFileDialog::FileMode file_mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QDir::Filters filters;
    const QWidget* parent = nullptr;
    bool modal = false;
};

FileDialogState state_of(const QFileDialog& dialog) {
    return {dialog.windowTitle(), dialog.nameFilters(),  dialog.fileMode(), dialog.options(),
            dialog.filter(),      dialog.parentWidget(), dialog.isModal()};
}

// Records each URL that QDesktopServices is asked to open with the https scheme.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// Qt's file dialog is what these tests answer; the system's own (Windows) runs a message
// loop of its own that a test cannot reach. A macro, as QSKIP returns from the test.
#define SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS()                                          \
    if (QtPlatform::uses_system_file_dialogs)                                             \
    QSKIP("the file dialogs are the system's own here, which a test cannot answer")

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
        QVERIFY(!(state.filters & QDir::CaseSensitive));
        QVERIFY(state.options.testFlag(QFileDialog::DontUseNativeDialog));
    }

    void file_dialog_returns_the_chosen_path() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scan = dir.filePath(QStringLiteral("SCAN 01.PDF"));
        QFile file(scan);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QWidget parent;
        QtPlatform platform;
        bool found = false;
        when_dialog_opens<QFileDialog>(found, [&scan](QFileDialog& dialog) {
            dialog.selectFile(scan);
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
        QCOMPARE(platform.choose_directory(parent, title), std::filesystem::path());
        QVERIFY(found);
        QCOMPARE(state.title, title);
        QCOMPARE(state.file_mode, QFileDialog::Directory);
        QCOMPARE(state.parent, &parent);
        QVERIFY(state.modal);

        when_dialog_opens<QFileDialog>(found, [&dir](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept is protected
        });
        QCOMPARE(platform.choose_directory(parent, title), path_from(dir.path()));
        QVERIFY(found);
    }

    // What the file dialogs would remember (Qt keeps it in QtProject.conf in the user's
    // configuration folder, which main points at a private one) is neither read nor written.
    void file_dialogs_keep_nothing_between_runs() {
        SKIP_WHERE_THE_DIALOGS_ARE_THE_SYSTEMS();
        QTemporaryDir remembered;
        QVERIFY(remembered.isValid());
        const QString settings_path =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf");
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
            box.button(QMessageBox::Ok)->click();
        });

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

        QTest::mouseClick(window.btn_convert, Qt::LeftButton);

        QVERIFY(found);
        QCOMPARE(title, QStringLiteral("No file selected"));
        QCOMPARE(owner, &window.root);
    }

    void link_press_reaches_the_desktop() {
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QtPlatform platform;
        quillmere::ui::MainWindow window(platform);
        window.root.show();

        QTest::mousePress(window.lbl_sponsored, Qt::LeftButton);
        QTest::mousePress(window.lbl_website, Qt::LeftButton);

        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        const auto url_of = [](std::string_view text) {
            return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        };
        QCOMPARE(recorder.urls, (QList<QUrl>{url_of(quillmere::ui::sponsor_url),
                                             url_of(quillmere::ui::website_url)}));
    }
};

// The user's configuration folder is a private one for the whole run, set before Qt starts.
int main(int argc, char** argv) {
    const quillmere::testing::TempDir config_home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_home.path().string()));
    QApplication application(argc, argv);
    PlatformTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "platform_test.moc"
