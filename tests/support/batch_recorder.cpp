// The recording batch observer.
#include "support/batch_recorder.h"

#include <stdexcept>

#include "conversion/platform/files.h"

namespace quillmere::testing {

// The header's extern declaration gives this const external linkage; without it, other test files
// could not link to it.
const std::string done_entry = "information|Done|PDF to Word conversion completed.";

void BatchRecorder::warn(const Notice& warning) {
    log.push_back("warning|" + warning.title + "|" + warning.text);
}

void BatchRecorder::converted(const std::string& line) {
    // Thrown before anything is recorded, so the log gets no entry for this line and
    // after_converted does not run.
    if (console_failure)
        throw std::runtime_error(*console_failure);
    log.push_back("console|" + line);
    // Runs once the line is in the log, so the callback can see it there; calling an empty
    // std::function would throw.
    if (after_converted)
        after_converted();
}

void BatchRecorder::failed(const Notice& error, ErrorCategory category) {
    log.push_back("error|" + error.title + "|" + error.text);
    failure_categories.push_back(category);
    // Comes last, so the entry and its category are kept even when the report throws.
    if (failure_report_fails)
        throw std::runtime_error("dialog failed");
}

// Adds no category, so failure_categories can be shorter than the log's count of "error|" entries.
void BatchRecorder::batch_failed(const Notice& error) {
    log.push_back("error|" + error.title + "|" + error.text);
}

void BatchRecorder::note(const std::string& text) {
    log.push_back("note|" + text);
}

void BatchRecorder::finished(const Notice& done) {
    log.push_back("information|" + done.title + "|" + done.text);
}

std::string converted_entry(const std::filesystem::path& pdf, const std::filesystem::path& docx) {
    return "console|Converted " + path_to_utf8(pdf) + " to " + path_to_utf8(docx);
}

// Stops after the colon and space, where the failure's own reason follows, so compare it with an
// entry's start: "error|Error|Error converting a.pdf: " for a.pdf.
std::string error_entry_prefix(const std::filesystem::path& pdf) {
    return "error|Error|Error converting " + path_to_utf8(pdf) + ": ";
}

}  // namespace quillmere::testing
