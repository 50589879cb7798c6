// Start-up of the window program.
#include <QApplication>

#include "conversion/platform/interruption.h"
#include "conversion/platform/program_entry.h"
#include "conversion/platform/this_process.h"
#include "ui/main_window.h"

int quillmere::program_main(const ProgramStart& /*start*/) {
    // Where standard output leads, nowhere included, is up to whoever started the program;
    // the console line goes there. A broken pipe makes a file's line fail, not the program.
    ignore_broken_pipe_signal();
    clean_up_on_interruption();
    // The program takes no command line, so Qt sees only a program name.
    static char program_name[] = "quillmere";
    static char* qt_argv[] = {program_name, nullptr};
    int qt_argc = 1;
    const QApplication application(qt_argc, qt_argv);
    return ui::run_main_window();
}
