// quillmere-convert: converts the PDF files named on the command line to .docx documents.
#include <string>
#include <vector>

#include "conversion/platform/console.h"
#include "conversion/platform/this_process.h"
#include "convert_command.h"

int main(int argc, char** argv) {
    const quillmere::ClosedStandardStreams closed =
        quillmere::open_null_device_on_closed_standard_streams();
    quillmere::ignore_broken_pipe_signal();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The per-file lines are this program's output: with nowhere to go, each one fails.
    quillmere::StandardOutput out(closed.output);
    quillmere::StandardError err;
    quillmere::StatusLine status;
    return quillmere::run_convert_command(args, out, err, status);
}
