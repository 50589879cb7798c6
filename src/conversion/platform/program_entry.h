// The one entry point of every program: the system's main (wmain on Windows, which hands
// over the command line in UTF-16) turns the arguments into UTF-8 once, makes the standard
// streams safe to use, and calls the program's own program_main. Past this point a program
// sees only UTF-8 text and std::filesystem::path, on every system.
#pragma once

#include <string>
#include <vector>

#include "conversion/platform/this_process.h"

namespace quillmere {

struct ProgramStart {
    std::vector<std::string> arguments;  // after the program's own name, each in UTF-8
    ClosedStandardStreams closed;        // the standard streams that were closed at start
};

// Defined by each program (quillmere, quillmere-convert, quillmere-reader); its result is
// the exit status.
int program_main(const ProgramStart& start);

}  // namespace quillmere
