// quillmere-convert's options read into the batch's options, and the text of --help.
#include "convert_arguments.h"

#include <charconv>
#include <system_error>

#include "conversion/pdf_reading.h"
#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"

namespace quillmere {
namespace {

// The defaults told here are set elsewhere, in ConvertArguments and `parse_arguments` (the current
// directory, `eng`), and have to be kept in step with them by hand. The text ends without a line
// end because `help_text` may append `wildcards_text`, which begins with its own.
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
    "  -r, --recursive   convert the PDFs under each folder among the FILEs, found by\n"
    "                    their .pdf extension in any case, each folder's names in byte\n"
    "                    order; links are left alone\n"
    "  --follow-links    with --recursive, follow links to files and folders\n"
    "  --skip-up-to-date\n"
    "                    leave alone a file whose document this program wrote from it and\n"
    "                    is newer than it, and report it as skipped\n"
    "  --shard K/N       convert only the K-th of N shares of the files, chosen by a hash\n"
    "                    of each name (as given, or below its folder with --recursive), so\n"
    "                    that N runs given the same files convert each exactly once\n"
    "  --report FILE     write one JSON object a line to FILE for each file as it ends,\n"
    "                    then a summary line\n"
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
    "Prints \"Converted FILE to DOCX\" on standard output for each converted file (and\n"
    "\"Skipped FILE: DOCX is up to date\" for each file left alone) and \"Error converting\n"
    "FILE: REASON\" on standard error for each failure, in the order of the files, and\n"
    "goes on with the next file.\n"
    "\n"
    "Exit status: 0 when every file was converted (or skipped), 1 when any failed, 2 for\n"
    "a usage error.";

// Where the program, not the shell, expands wildcards.
constexpr const char* wildcards_text =
    "\n\n"
    "The * and ? in the last part of a FILE match any run of characters and any one\n"
    "character of the names in its folder, case ignored; folders and hidden and system\n"
    "files are left out. Names from --files-from are taken as they are.";

// A count above 0 for an option.
std::size_t count_from(const std::string& option, const std::string& text) {
    // from_chars takes no leading space or plus sign, and no minus for an unsigned type; a number
    // too large for the type comes back as an error. It stops at the first character that is no
    // digit, so `12x` gives 12 with `end` at the x, and the comparison of `end` with the end of
    // the text refuses it. Empty text is an error too, which covers `--jobs=`.
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 4096)
        throw UsageError{"option " + option + " needs a whole number from 1 to 4096, not '" + text +
                         "'"};
    return value;
}

// Whether `arg` is the option `name` that takes a value, given as "NAME VALUE" (the next
// argument, which it then takes) or "NAME=VALUE". Without a value: "option NAME needs
// {what}".
bool takes_value(const std::string& name, std::span<const std::string> args, std::size_t& i,
                 const std::string& what, std::string& value) {
    // `i` moves only when the option matches and its value is the next argument, so a caller can
    // try one option after another on the same argument. The name must match whole or be followed
    // by `=`: `--ocr` would not match `--ocr-lang`. The value may come back empty, as from
    // `--report=`, and judging that is left to the caller.
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 == args.size())
            throw UsageError{"option " + name + " needs " + what};
        // The next argument is taken whatever it looks like: `--report --ocr` names a file called
        // `--ocr` and does not turn recognition on.
        value = args[++i];
        return true;
    }
    if (arg.starts_with(name + "=")) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

// Takes the arguments in one pass through a chain of tests whose order matters: exact names and
// `--name=` forms come before the short forms with the value attached. An option given twice keeps
// its last value, while files and lists add up in `sources` in the order given. The first argument
// that makes no sense ends the pass with UsageError, even after `--help`.
ConvertArguments parse_arguments(std::span<const std::string> args) {
    ConvertArguments parsed;
    // Without -j, as many files at once as keep every core busy.
    parsed.batch.jobs = 0;
    bool options_done = false;
    std::string value;  // of an option that takes one
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone `-` counts as a file argument here, and so does an empty argument. After `--`
        // everything does, so `-- -r` names a file `-r`.
        if (options_done || arg == "-" || !arg.starts_with("-")) {
            parsed.sources.push_back({FileSource::Kind::argument, arg});
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "-h" || arg == "--help") {
            parsed.help = true;
        } else if (arg == "-V" || arg == "--version") {
            parsed.version = true;
        } else if (arg == "-o" || arg == "--output") {
            // An empty directory is refused, here and in the `--output=` form.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                throw UsageError{"option " + arg + " needs a directory"};
            }
            parsed.output_dir = path_from_utf8(args[++i]);
        } else if (arg.starts_with("--output=")) {
            // 9 is the length of `--output=`.
            const std::string dir = arg.substr(9);
            if (dir.empty())
                throw UsageError{"option --output needs a directory"};
            parsed.output_dir = path_from_utf8(dir);
        } else if (arg.starts_with("-o")) {
            // The attached form: `-oout` gives `out`. A bare `-o` was handled above, so something
            // follows the two characters, and long options do not get here because their second
            // character is a dash.
            parsed.output_dir = path_from_utf8(arg.substr(2));
        } else if (arg == "-j" || arg == "--jobs" || arg == "--readers") {
            // One branch serves both counts, and the conditional below picks the field to assign.
            // `arg` still refers to the option itself once `i` has stepped on to the number, so an
            // error message names the right option.
            if (i + 1 == args.size())
                throw UsageError{"option " + arg + " needs a number"};
            (arg == "--readers" ? parsed.batch.reading.readers : parsed.batch.jobs) =
                count_from(arg, args[++i]);
        } else if (arg.starts_with("--jobs=")) {
            parsed.batch.jobs = count_from("--jobs", arg.substr(7));
        } else if (arg.starts_with("--readers=")) {
            parsed.batch.reading.readers = count_from("--readers", arg.substr(10));
        } else if (arg.starts_with("-j")) {
            // The attached form: `-j8` gives 8. Something like `-jobs` also lands here and is
            // refused as a number, not as an unknown option.
            parsed.batch.jobs = count_from("-j", arg.substr(2));
        } else if (takes_value("--files-from", args, i, "a list of files", value)) {
            if (value.empty())
                throw UsageError{"option --files-from needs a list of files"};
            // Lists share one sequence with the file arguments, which keeps the names of a list in
            // the place where the option stood.
            parsed.sources.push_back({FileSource::Kind::list, value});
        } else if (arg == "--null") {
            // One setting for the whole command line: it holds for lists named before it as well
            // as after it.
            parsed.list_separator = ListSeparator::null;
        } else if (arg == "-r" || arg == "--recursive") {
            parsed.recursive = true;
        } else if (arg == "--follow-links") {
            parsed.follow_links = true;
        } else if (arg == "--skip-up-to-date") {
            parsed.batch.skip_up_to_date = true;
        } else if (takes_value("--shard", args, i, "K/N", value)) {
            parsed.shard = parse_shard(value);
            // `parse_shard` gives no value for text it does not accept, and the message then
            // quotes that text.
            if (!parsed.shard)
                throw UsageError{"option --shard needs K/N, whole numbers with 1 <= K <= N, not '" +
                                 value + "'"};
        } else if (takes_value("--report", args, i, "a file", value)) {
            if (value.empty())
                throw UsageError{"option --report needs a file"};
            parsed.report = path_from_utf8(value);
        } else if (arg == "--progress" || arg == "--no-progress") {
            // The last of the two wins. With neither, `progress` stays unset and the caller asks
            // whether the status line is on a terminal.
            parsed.progress = arg == "--progress";
        } else if (arg == "--ocr") {
            // Languages that are not empty are what turns recognition on. `eng` is filled in only
            // when none are set, so `--ocr-lang deu --ocr` keeps `deu`; in the other order
            // `--ocr-lang` replaces `eng`.
            if (parsed.batch.reading.recognition_languages.empty())
                parsed.batch.reading.recognition_languages = "eng";
        } else if (takes_value("--ocr-lang", args, i, "languages", value)) {
            if (!is_language_list(value)) {
                throw UsageError{
                    "option --ocr-lang needs language names of letters, digits and "
                    "underscores joined by +, such as eng+deu, not '" +
                    value + "'"};
            }
            parsed.batch.reading.recognition_languages = value;
        } else {
            // Short options cannot be joined: `-rh` matches nothing above and ends here.
            throw UsageError{"unknown option " + arg};
        }
    }
    // Tested only after the whole pass, since `--help` or `--version` may stand anywhere and needs
    // no file. A list counts as a source even if it turns out to hold no names.
    if (!parsed.help && !parsed.version && parsed.sources.empty()) {
        throw UsageError{"no PDF file given"};
    }
    return parsed;
}

std::string help_text() {
    return std::string(usage_text) + (programs_expand_wildcards() ? wildcards_text : "");
}

}  // namespace quillmere
