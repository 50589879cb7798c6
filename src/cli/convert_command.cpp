// quillmere-convert's arguments, and the observer that prints what the batch reports.
#include "convert_command.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/pdf_text_extraction.h"
#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"
#include "conversion/text/utf8.h"
#include "file_list.h"

namespace quillmere {
namespace {

constexpr const char* usage_text =
    "Usage: quillmere-convert [OPTION]... [--] FILE...\n"
    "Convert PDF files to Word documents (.docx).\n"
    "\n"
    "Each FILE becomes DIR/NAME.docx, where NAME is the file's name less its last\n"
    "extension; an existing document of that name is replaced. Each line of page text\n"
    "becomes a paragraph in Times New Roman 12 pt, and every PDF page after the first\n"
    "starts on a new page.\n"
    "\n"
    "Options:\n"
    "  -o, --output DIR  write the documents into DIR (default: the current directory)\n"
    "  --files-from LIST\n"
    "                    convert the files named in LIST too, one a line in UTF-8 (- for\n"
    "                    standard input), in the place of the option among the FILEs\n"
    "  --null            the names of --files-from end with a NUL byte, not a line end\n"
    "  -j, --jobs N      convert up to N files at once (default: one for each processor\n"
    "                    core this program may use, or for each N cores with --readers N)\n"
    "  --readers N       read each file with N reader processes, no more than the cores\n"
    "                    (default: as many as pay for themselves, up to the cores, which\n"
    "                    the files converted at once share)\n"
    "  --progress        show a progress line on standard error (default: only when it\n"
    "                    is a terminal)\n"
    "  --no-progress     show no progress line\n"
    "  --ocr             recognise the text of scanned pages: pages with no text of their\n"
    "                    own that draw an image\n"
    "  --ocr-lang LANGS  the languages to recognise, as Tesseract names them, joined by +\n"
    "                    (default: eng; for example eng+deu); implies --ocr\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                treat every later argument as a file name\n"
    "\n"
    "Prints \"Converted FILE to DOCX\" on standard output for each converted file and\n"
    "\"Error converting FILE: REASON\" on standard error for each failure, in the order\n"
    "of the files, and goes on with the next file.\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any failed, 2 for a usage error.";

// Where the program, not the shell, expands wildcards.
constexpr const char* wildcards_text =
    "\n\n"
    "The * and ? in the last part of a FILE match any run of characters and any one\n"
    "character of the names in its folder, case ignored; folders and hidden and system\n"
    "files are left out. Names from --files-from are taken as they are.";

// Where the files to convert come from, in the order of the command line.
struct FileSource {
    enum class Kind { argument, list } kind;
    std::string text;  // the file or the list, as given
};

struct Arguments {
    std::filesystem::path output_dir = ".";
    std::vector<FileSource> sources;
    ListSeparator list_separator = ListSeparator::line;
    BatchOptions batch;
    std::optional<bool> progress;  // unset: when standard error is a terminal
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

// A file argument that stands for no file (a pattern that matches none), with the line
// that says so, and its place: before the file of that index among those the batch
// converts.
struct ArgumentFailure {
    std::size_t before;
    std::string line;
};

// The files to convert, in the order of the command line, and the arguments that stand
// for none.
struct FilesGiven {
    std::vector<std::filesystem::path> files;
    std::vector<ArgumentFailure> failures;
};

// The files of the command line's arguments, their wildcards expanded where the program
// does it (Windows), and of its lists, each where it stands. A list that cannot be read is
// a usage error.
FilesGiven files_given(const Arguments& arguments) {
    FilesGiven given;
    for (const FileSource& source : arguments.sources) {
        if (source.kind == FileSource::Kind::list) {
            try {
                read_file_list(path_from_utf8(source.text), arguments.list_separator, given.files);
            } catch (const FileListError& error) {
                throw UsageError{std::string("--files-from: ") + error.what()};
            }
            continue;
        }
        try {
            expand_file_argument(path_from_utf8(source.text), given.files);
        } catch (const SystemFailure& failure) {
            given.failures.push_back(
                {given.files.size(),
                 failures::phrase("failure_line", {{"path", source.text},
                                                   {"reason", failures::worded(failure).what()}})});
        }
    }
    return given;
}

// Prints what the batch reports: success lines on standard output, failures on standard
// error, and remembers whether any file failed. The progress line, when shown, is taken
// away while a file's line is written and comes back with the next progress. The arguments
// that stand for no file fail in their places among the files.
class PrintingObserver final : public BatchObserver {
  public:
    PrintingObserver(ConsoleOutput& out, ConsoleOutput& err, StatusLine* status,
                     const std::vector<ArgumentFailure>& argument_failures)
        : out_(out), err_(err), status_(status), argument_failures_(argument_failures) {}

    void warn(const Notice& warning) override {
        const std::lock_guard lock(mutex_);
        clear_status();
        try_write(err_, warning.text);
    }
    // A file's report is `converted`, or `failed` (after a `converted` whose line could not
    // be written, for the same file).
    void converted(const std::string& line) override {
        const std::lock_guard lock(mutex_);
        clear_status();
        report_argument_failures_before(files_reported_);
        out_.write_line(line);
        ++files_reported_;
    }
    void failed(const Notice& error, ErrorCategory /*category*/) override {
        const std::lock_guard lock(mutex_);
        any_failed_ = true;
        clear_status();
        report_argument_failures_before(files_reported_);
        try_write(err_, error.text);
        ++files_reported_;
    }
    void batch_failed(const Notice& error) override {
        const std::lock_guard lock(mutex_);
        any_failed_ = true;
        clear_status();
        try_write(err_, "quillmere-convert: " + error.text);
    }
    void finished(const Notice& /*done*/) override {
        const std::lock_guard lock(mutex_);
        clear_status();
        report_argument_failures_before(SIZE_MAX);
    }
    void note(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        clear_status();
        try_write(err_, "quillmere-convert: " + text);
    }
    void progress(const BatchProgress& progress) override;

    bool any_failed() const { return any_failed_; }

    // With no file to convert, only the arguments that stand for none are reported.
    void nothing_to_convert() {
        const std::lock_guard lock(mutex_);
        report_argument_failures_before(SIZE_MAX);
    }

  private:
    void clear_status() {
        if (status_ != nullptr)
            status_->clear();
    }

    void report_argument_failures_before(std::size_t file_index) {
        for (; next_argument_failure_ < argument_failures_.size() &&
               argument_failures_[next_argument_failure_].before <= file_index;
             ++next_argument_failure_) {
            any_failed_ = true;
            try_write(err_, argument_failures_[next_argument_failure_].line);
        }
    }

    ConsoleOutput& out_;
    ConsoleOutput& err_;
    StatusLine* status_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_shown_{};
    std::size_t files_done_shown_ = SIZE_MAX;
    const std::vector<ArgumentFailure>& argument_failures_;
    std::size_t next_argument_failure_ = 0;
    std::size_t files_reported_ = 0;
    bool any_failed_ = false;
};

// A file name as the progress line shows it: control characters, which would move the
// cursor or reach the terminal as commands, written out as \n, \r, \t and \xHH; so too C1
// controls (two bytes in UTF-8, U+0080 to U+009F) and every byte that is no part of valid
// UTF-8, which a terminal reading Latin-1 or ISO 2022 may take for a C1 control (a lone
// 0x9B begins an escape sequence).
std::string shown_on_terminal(std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto escaped = [](unsigned char byte) {
        return std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
    };
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            shown += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            shown += escaped(byte);
            ++i;
            continue;
        }
        const utf8::CodePoint code_point = utf8::next_code_point(name, i);
        if (!code_point.well_formed) {
            for (std::size_t end = i + code_point.length; i < end; ++i)
                shown += escaped(static_cast<unsigned char>(name[i]));  // not UTF-8
        } else if (code_point.value >= 0x80 && code_point.value <= 0x9F) {
            shown += escaped(static_cast<unsigned char>(code_point.value));  // a C1 control
            i += code_point.length;
        } else {
            shown.append(name.substr(i, code_point.length));
            i += code_point.length;
        }
    }
    return shown;
}

// "2 of 10 files done, 120 of 351 pages read: report.pdf", redrawn at most ten times a
// second, and at once when a file is done.
void PrintingObserver::progress(const BatchProgress& progress) {
    if (status_ == nullptr)
        return;
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (progress.files_done == files_done_shown_ &&
        now - last_shown_ < std::chrono::milliseconds(100))
        return;
    last_shown_ = now;
    files_done_shown_ = progress.files_done;
    std::string text = std::to_string(progress.files_done) + " of " +
                       std::to_string(progress.files_total) + " files done";
    if (!progress.oldest_in_progress.empty()) {
        text += ", " + std::to_string(progress.pages_read) + " of " +
                std::to_string(progress.pages_total) +
                " pages read: " +
                shown_on_terminal(path_to_utf8(progress.oldest_in_progress.filename()));
    }
    status_->show(text);
}

// A count above 0 for an option.
std::size_t count_from(const std::string& option, const std::string& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 4096)
        throw UsageError{"option " + option + " needs a whole number from 1 to 4096, not '" + text +
                         "'"};
    return value;
}

Arguments parse(std::span<const std::string> args) {
    Arguments parsed;
    // Without -j, as many files at once as keep every core busy.
    parsed.batch.jobs = 0;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_done || arg == "-" || !arg.starts_with("-")) {
            parsed.sources.push_back({FileSource::Kind::argument, arg});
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
            parsed.output_dir = path_from_utf8(args[++i]);
        } else if (arg.starts_with("--output=")) {
            const std::string dir = arg.substr(9);
            if (dir.empty())
                throw UsageError{"option --output needs a directory"};
            parsed.output_dir = path_from_utf8(dir);
        } else if (arg.starts_with("-o")) {
            parsed.output_dir = path_from_utf8(arg.substr(2));
        } else if (arg == "-j" || arg == "--jobs" || arg == "--readers") {
            if (i + 1 == args.size())
                throw UsageError{"option " + arg + " needs a number"};
            (arg == "--readers" ? parsed.batch.readers : parsed.batch.jobs) =
                count_from(arg, args[++i]);
        } else if (arg.starts_with("--jobs=")) {
            parsed.batch.jobs = count_from("--jobs", arg.substr(7));
        } else if (arg.starts_with("--readers=")) {
            parsed.batch.readers = count_from("--readers", arg.substr(10));
        } else if (arg.starts_with("-j")) {
            parsed.batch.jobs = count_from("-j", arg.substr(2));
        } else if (arg == "--files-from" || arg.starts_with("--files-from=")) {
            std::string list;
            if (arg == "--files-from") {
                if (i + 1 == args.size())
                    throw UsageError{"option --files-from needs a list of files"};
                list = args[++i];
            } else {
                list = arg.substr(13);
            }
            if (list.empty())
                throw UsageError{"option --files-from needs a list of files"};
            parsed.sources.push_back({FileSource::Kind::list, list});
        } else if (arg == "--null") {
            parsed.list_separator = ListSeparator::null;
        } else if (arg == "--progress" || arg == "--no-progress") {
            parsed.progress = arg == "--progress";
        } else if (arg == "--ocr") {
            if (parsed.batch.recognition_languages.empty())
                parsed.batch.recognition_languages = "eng";
        } else if (arg == "--ocr-lang" || arg.starts_with("--ocr-lang=")) {
            std::string languages;
            if (arg == "--ocr-lang") {
                if (i + 1 == args.size())
                    throw UsageError{"option --ocr-lang needs languages"};
                languages = args[++i];
            } else {
                languages = arg.substr(11);
            }
            if (!is_language_list(languages)) {
                throw UsageError{
                    "option --ocr-lang needs language names of letters, digits and "
                    "underscores joined by +, such as eng+deu, not '" +
                    languages + "'"};
            }
            parsed.batch.recognition_languages = languages;
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    if (!parsed.help && !parsed.version && parsed.sources.empty()) {
        throw UsageError{"no PDF file given"};
    }
    return parsed;
}

}  // namespace

int run_convert_command(std::span<const std::string> args, ConsoleOutput& out, ConsoleOutput& err,
                        StatusLine& status) {
    Arguments arguments;
    try {
        arguments = parse(args);
    } catch (const UsageError& error) {
        try_write(err, "quillmere-convert: " + error.message);
        try_write(err, "Try 'quillmere-convert --help' for more information.");
        return 2;
    }
    if (arguments.help) {
        try_write(out,
                  std::string(usage_text) + (programs_expand_wildcards() ? wildcards_text : ""));
        return 0;
    }
    if (arguments.version) {
        try_write(out, std::string("quillmere-convert ") + QUILLMERE_VERSION);
        return 0;
    }
    FilesGiven given;
    try {
        given = files_given(arguments);
    } catch (const UsageError& error) {
        try_write(err, "quillmere-convert: " + error.message);
        return 2;
    }

    // Recognition that cannot work here is a usage error, before any file is read.
    if (!arguments.batch.recognition_languages.empty()) {
        std::optional<std::string> unavailable;
        try {
            unavailable = why_recognition_unavailable(arguments.batch.recognition_languages);
        } catch (const ConversionError&) {
            // The reader program is missing: every file reports it.
        }
        if (unavailable) {
            try_write(err, "quillmere-convert: " + *unavailable);
            return 2;
        }
    }
    const bool show_progress = arguments.progress.value_or(status.on_terminal());
    PrintingObserver observer(out, err, show_progress ? &status : nullptr, given.failures);
    if (given.files.empty())
        observer.nothing_to_convert();  // an empty list, or patterns that match nothing
    else
        convert_pdfs_to_word({std::move(given.files), arguments.output_dir}, observer,
                             arguments.batch);
    return observer.any_failed() ? 1 : 0;
}

}  // namespace quillmere
