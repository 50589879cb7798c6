// Start-up of the window program.
#include <QApplication>

#include "conversion/file_access.h"
#include "ui/main_window.h"

int main(int, char**) {
    // A closed standard output makes a file's console line fail, not the program.
    quillmere::ignore_broken_pipe_signal();
    // The program takes no command line, so Qt sees only a program name.
    static char program_name[] = "quillmere";
    static char* qt_argv[] = {program_name, nullptr};
    int qt_argc = 1;
    const QApplication application(qt_argc, qt_argv);
    return quillmere::ui::run_main_window();
}
