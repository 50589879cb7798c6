// A window program for a test that starts it with standard output closed. It starts as the
// window program does, chooses the PDF and the folder it is given with scripted dialogs,
// presses Convert, and writes what the dialogs were asked to show into REPORT, one line each.
//
//   window_with_closed_output PDF DIR REPORT
#include <QApplication>
#include <QFile>

#include "conversion/platform/this_process.h"
#include "shown_window.h"

int main(int argc, char** argv) {
    quillmere::open_null_device_on_closed_standard_streams();
    quillmere::ignore_broken_pipe_signal();
    if (argc != 4)
        return 2;
    // Off screen, as the tests that start it are.
    static char platform_option[] = "-platform";
    static char platform[] = "offscreen";
    char* qt_argv[] = {argv[0], platform_option, platform, nullptr};
    int qt_argc = 3;
    const QApplication application(qt_argc, qt_argv);

    quillmere::ui::testing::ShownWindow shown;
    shown.choose_files({QString::fromLocal8Bit(argv[1])});
    shown.choose_directory(QString::fromLocal8Bit(argv[2]));
    shown.convert();

    QFile report(QString::fromLocal8Bit(argv[3]));
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write((shown.platform.transcript.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return 0;
}
