// A batch observer for tests: everything the batch reports, in order, in one log.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/batch_conversion.h"

namespace quillmere::testing {

// Records "warning|{title}|{text}", "console|{line}", "error|{title}|{text}" (a file's
// failure, or the batch's), "note|{text}" and "information|{title}|{text}", and the category
// of each file's failure.
struct BatchRecorder final : BatchObserver {
    std::vector<std::string> log;
    std::vector<ErrorCategory> failure_categories;
    std::optional<std::string> console_failure;  // when set, converted() throws this text
    bool failure_report_fails = false;           // when set, failed() throws after recording
    std::function<void()> after_converted;       // when set, called after each file's line

    void warn(const Notice& warning) override;
    void converted(const std::string& line) override;
    void failed(const Notice& error, ErrorCategory category) override;
    void batch_failed(const Notice& error) override;
    void finished(const Notice& done) override;
    void note(const std::string& text) override;
};

// The log entries the batch writes for a converted file, and the start of a failed file's.
std::string converted_entry(const std::filesystem::path& pdf, const std::filesystem::path& docx);
std::string error_entry_prefix(const std::filesystem::path& pdf);
extern const std::string done_entry;

}  // namespace quillmere::testing
