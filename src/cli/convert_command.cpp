// quillmere-convert: its command line read, the files it names found, the batch run with an
// observer that prints what it reports, and the exit status.
#include "convert_command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/pdf_text_extraction.h"
#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"
#include "convert_arguments.h"
#include "file_list.h"
#include "printing_observer.h"

namespace quillmere {
namespace {

// The files to convert, in the order of the command line, and the arguments that stand
// for none.
struct FilesGiven {
    std::vector<std::filesystem::path> files;
    std::vector<ArgumentFailure> failures;
};

// The files of the command line's arguments, their wildcards expanded where the program
// does it (Windows), and of its lists, each where it stands. A list that cannot be read is
// a usage error.
FilesGiven files_given(const ConvertArguments& arguments) {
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

}  // namespace

int run_convert_command(std::span<const std::string> args, ConsoleOutput& out, ConsoleOutput& err,
                        StatusLine& status) {
    ConvertArguments arguments;
    try {
        arguments = parse_arguments(args);
    } catch (const UsageError& error) {
        try_write(err, "quillmere-convert: " + error.message);
        try_write(err, "Try 'quillmere-convert --help' for more information.");
        return 2;
    }
    if (arguments.help) {
        try_write(out, help_text());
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
    if (!arguments.batch.reading.recognition_languages.empty()) {
        std::optional<std::string> unavailable;
        try {
            unavailable = why_recognition_unavailable(arguments.batch.reading.recognition_languages);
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
