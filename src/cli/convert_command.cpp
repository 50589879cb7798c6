// quillmere-convert's arguments, and the observer that prints what the batch reports.
#include "convert_command.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "conversion/batch_conversion.h"

namespace quillmere {
namespace {

constexpr const char* usage_text =
    "Usage: quillmere-convert [-o DIR] [--] FILE...\n"
    "Convert PDF files to Word documents (.docx).\n"
    "\n"
    "Each FILE becomes DIR/NAME.docx, where NAME is the file's name less its last\n"
    "extension; an existing document of that name is replaced. Each line of page text\n"
    "becomes a paragraph in Times New Roman 12 pt, and every PDF page after the first\n"
    "starts on a new page.\n"
    "\n"
    "Options:\n"
    "  -o, --output DIR  write the documents into DIR (default: the current directory)\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                treat every later argument as a file name\n"
    "\n"
    "Prints \"Converted FILE to DOCX\" on standard output for each converted file and\n"
    "\"Error converting FILE: REASON\" on standard error for each failure, then goes on\n"
    "with the next file.\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any failed, 2 for a usage error.";

struct Arguments {
    std::filesystem::path output_dir = ".";
    std::vector<std::filesystem::path> files;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// Ignores a failure to report a failure: there is nowhere left to say it.
void try_write(ConsoleOutput& stream, const std::string& line) {
    try {
        stream.write_line(line);
    } catch (const std::exception&) {
    }
}

// Prints what the batch reports: success lines on standard output, failures on standard
// error, and remembers whether any file failed.
class PrintingObserver final : public BatchObserver {
  public:
    PrintingObserver(ConsoleOutput& out, ConsoleOutput& err) : out_(out), err_(err) {}

    void warn(const Notice& warning) override { try_write(err_, warning.text); }
    void converted(const std::string& line) override { out_.write_line(line); }
    void failed(const Notice& error, ErrorCategory /*category*/) override {
        any_failed_ = true;
        try_write(err_, error.text);
    }
    void finished(const Notice& /*done*/) override {}

    bool any_failed() const { return any_failed_; }

  private:
    ConsoleOutput& out_;
    ConsoleOutput& err_;
    bool any_failed_ = false;
};

std::filesystem::path path_from_argument(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

Arguments parse(std::span<const std::string> args) {
    Arguments parsed;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_done || arg == "-" || !arg.starts_with("-")) {
            parsed.files.push_back(path_from_argument(arg));
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "-h" || arg == "--help") {
            parsed.help = true;
        } else if (arg == "-V" || arg == "--version") {
            parsed.version = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                throw UsageError{"option " + arg + " needs a directory"};
            }
            parsed.output_dir = path_from_argument(args[++i]);
        } else if (arg.starts_with("--output=")) {
            const std::string dir = arg.substr(9);
            if (dir.empty())
                throw UsageError{"option --output needs a directory"};
            parsed.output_dir = path_from_argument(dir);
        } else if (arg.starts_with("-o")) {
            parsed.output_dir = path_from_argument(arg.substr(2));
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    if (!parsed.help && !parsed.version && parsed.files.empty()) {
        throw UsageError{"no PDF file given"};
    }
    return parsed;
}

}  // namespace

int run_convert_command(std::span<const std::string> args, ConsoleOutput& out, ConsoleOutput& err) {
    Arguments arguments;
    try {
        arguments = parse(args);
    } catch (const UsageError& error) {
        try_write(err, "quillmere-convert: " + error.message);
        try_write(err, "Try 'quillmere-convert --help' for more information.");
        return 2;
    }
    if (arguments.help) {
        try_write(out, usage_text);
        return 0;
    }
    if (arguments.version) {
        try_write(out, std::string("quillmere-convert ") + QUILLMERE_VERSION);
        return 0;
    }

    PrintingObserver observer(out, err);
    convert_pdfs_to_word({arguments.files, arguments.output_dir}, observer);
    return observer.any_failed() ? 1 : 0;
}

}  // namespace quillmere
