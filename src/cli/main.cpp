// quillmere-convert: converts the PDF files named on the command line to .docx documents.
#include "conversion/platform/console.h"
#include "conversion/platform/interruption.h"
#include "conversion/platform/program_entry.h"
#include "conversion/platform/this_process.h"
#include "convert_command.h"

int quillmere::program_main(const ProgramStart& start) {
    ignore_broken_pipe_signal();
    clean_up_on_interruption();
    // The per-file lines are this program's output: with nowhere to go, each one fails.
    StandardOutput out(start.closed.output);
    StandardError err;
    StatusLine status;
    return run_convert_command(start.arguments, out, err, status);
}
