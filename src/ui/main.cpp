// Start-up of the window program.
#include <QApplication>

#include "conversion/platform/this_process.h"
#include "ui/main_window.h"

int main(int, char**) {
    // Where standard output leads, nowhere included, is up to whoever started the program;
    // the console line goes there. A broken pipe makes a file's line fail, not the program.
    quillmere::open_null_device_on_closed_standard_streams();
    quillmere::ignore_broken_pipe_signal();
    // The program takes no command line, so Qt sees only a program name.
    static char program_name[] = "quillmere";
    static char* qt_argv[] = {program_name, nullptr};
    int qt_argc = 1;
    const QApplication application(qt_argc, qt_argv);
    return quillmere::ui::run_main_window();
}
