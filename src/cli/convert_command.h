// The command-line converter: its arguments, and an observer of the batch that prints each
// file's line and keeps the exit status.
#pragma once

#include <span>
#include <string>

#include "conversion/platform/console.h"

namespace quillmere {

// Runs `quillmere-convert` with the arguments after the program name. Success lines and
// --help/--version go to `out`, failure lines and usage errors to `err`, the progress line
// (on a terminal, or when asked for) to `status`.
// Returns 0 when every file converted, 1 when any failed, 2 for a usage error.
int run_convert_command(std::span<const std::string> args, ConsoleOutput& out, ConsoleOutput& err,
                        StatusLine& status);

}  // namespace quillmere
