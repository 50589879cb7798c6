// A window program for the tests of the window while its batch runs. It starts as the
// window program does, shows the main window, chooses the PDFs and the folder it is given
// with scripted dialogs and presses Convert. Once the batch has ended it writes into REPORT
// what the dialogs were asked to show, one line each, then "window: shown" if the window
// is still open ("window: closed" if not), and exits at once, answering nothing more. The
// console lines go to standard output, as the window's do.
//
//   window_batch [-platform NAME] [--started FILE] REPORT DIR PDF...
//       FILE is written just before Convert is pressed.
//   window_batch --write-pdfs DIR COUNT PAGES
//       writes COUNT PDFs of PAGES pages each into DIR: long-1.pdf, long-2.pdf, ...
#include <QApplication>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "conversion/platform/this_process.h"
#include "shown_window.h"
#include "support/pdf_fixtures.h"

namespace {

int write_pdfs(const std::filesystem::path& dir, int count, int pages) {
    for (int file = 1; file <= count; ++file) {
        std::vector<std::vector<std::string>> content;
        for (int page = 1; page <= pages; ++page) {
            // Forty lines, as a page of a book has.
            std::vector<std::string> lines{"A long document for the window to convert: file " +
                                           std::to_string(file) + ", page " +
                                           std::to_string(page)};
            for (int line = 2; line <= 40; ++line)
                lines.push_back("Line " + std::to_string(line) +
                                " of a page that is much like the next one, but for its number.");
            content.push_back(std::move(lines));
        }
        quillmere::testing::write_bytes(dir / ("long-" + std::to_string(file) + ".pdf"),
                                        quillmere::testing::make_pdf(content));
    }
    return 0;
}

bool write_file(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

int main(int argc, char** argv) {
    quillmere::ignore_broken_pipe_signal();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--write-pdfs")
        return write_pdfs(args[1], std::stoi(args[2]), std::stoi(args[3]));

    // Qt takes the program name and the platform; the rest is this program's.
    std::vector<char*> qt_argv{argv[0]};
    std::size_t next = 0;
    if (args.size() >= 2 && args[0] == "-platform") {
        qt_argv.push_back(argv[1]);
        qt_argv.push_back(argv[2]);
        next = 2;
    }
    QString started;
    if (args.size() >= next + 2 && args[next] == "--started") {
        started = QString::fromLocal8Bit(args[next + 1]);
        next += 2;
    }
    if (args.size() < next + 3)
        return 2;
    const QString report = QString::fromLocal8Bit(args[next]);
    const QString dir = QString::fromLocal8Bit(args[next + 1]);
    QStringList pdfs;
    for (std::size_t index = next + 2; index < args.size(); ++index)
        pdfs.append(QString::fromLocal8Bit(args[index]));
    int qt_argc = static_cast<int>(qt_argv.size());
    qt_argv.push_back(nullptr);
    const QApplication application(qt_argc, qt_argv.data());

    quillmere::ui::testing::ShownWindow shown;
    if (!QTest::qWaitForWindowExposed(&shown.window.root))
        return 1;
    shown.choose_files(pdfs);
    shown.choose_directory(dir);
    if (!started.isEmpty() && !write_file(started, QStringLiteral("started\n")))
        return 1;
    shown.convert();

    QStringList lines = shown.platform.transcript;
    lines.append(shown.window.root.isVisible() ? QStringLiteral("window: shown")
                                               : QStringLiteral("window: closed"));
    return write_file(report, lines.join(QLatin1Char('\n')) + QLatin1Char('\n')) ? 0 : 1;
}
