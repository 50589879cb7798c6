// quillmere-convert: converts the PDF files named on the command line to .docx documents.
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/file_access.h"
#include "convert_command.h"

namespace {

class StandardError final : public quillmere::ConsoleOutput {
  public:
    void write_line(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const quillmere::ClosedStandardStreams closed =
        quillmere::open_null_device_on_closed_standard_streams();
    quillmere::ignore_broken_pipe_signal();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The per-file lines are this program's output: with nowhere to go, each one fails.
    quillmere::StandardOutput out(closed.output);
    StandardError err;
    return quillmere::run_convert_command(args, out, err);
}
