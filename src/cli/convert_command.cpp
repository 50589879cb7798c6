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
#include "conversion/pdf_reading.h"
#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"
#include "batch_report.h"
#include "command_line_files.h"
#include "convert_arguments.h"
#include "file_list.h"
#include "printing_observer.h"

namespace quillmere {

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
    std::optional<BatchReport> report;
    if (!arguments.report.empty()) {
        try {
            report.emplace(arguments.report);
        } catch (const ConversionError& error) {
            try_write(err, std::string("quillmere-convert: ") + error.what());
            return 2;
        }
    }
    const bool show_progress = arguments.progress.value_or(status.on_terminal());
    std::vector<ArgumentFailure> failures;
    CommandLineFiles files(arguments, failures);
    PrintingObserver observer(out, err, show_progress ? &status : nullptr, failures,
                              report ? &*report : nullptr);
    try {
        convert_pdfs_to_word(files, arguments.output_dir, observer, arguments.batch);
    } catch (const FileListError& error) {
        // Found as the batch first goes through its files, before any is converted.
        try_write(err, std::string("quillmere-convert: --files-from: ") + error.what());
        return 2;
    }
    if (report) {
        try {
            report->summary();
        } catch (const ConversionError& error) {
            try_write(err, std::string("quillmere-convert: ") + error.what());
            return 1;
        }
    }
    return observer.any_failed() ? 1 : 0;
}

}  // namespace quillmere
