// What quillmere-convert prints of a batch: each file's line on standard output, each
// failure on standard error, and the progress line.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "batch_report.h"
#include "conversion/batch_conversion.h"
#include "conversion/platform/console.h"

namespace quillmere {

// Ignores a failure to report a failure: there is nowhere left to say it.
void try_write(ConsoleOutput& stream, const std::string& line);

// A file argument that stands for no file (a pattern that matches none), with the line
// that says so, and its place: before the file of that index among those the batch
// converts.
struct ArgumentFailure {
    std::size_t before;
    std::string line;
    std::string argument;  // as given
    std::string words;     // why it stands for no file
};

// Prints what the batch reports: success lines on standard output, failures on standard
// error, and remembers whether any file failed. The progress line, when shown, is taken
// away while a file's line is written and comes back with the next progress. The arguments
// that stand for no file fail in their places among the files.
class PrintingObserver final : public BatchObserver {
  public:
    PrintingObserver(ConsoleOutput& out, ConsoleOutput& err, StatusLine* status,
                     const std::vector<ArgumentFailure>& argument_failures,
                     BatchReport* report = nullptr)
        : out_(out), err_(err), status_(status), argument_failures_(argument_failures),
          report_(report) {}

    // The batch has no file to convert (an empty list, patterns that match nothing): only
    // the arguments that stand for none are reported.
    void warn(const Notice& /*warning*/) override { nothing_to_convert(); }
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
    void skipped(const std::string& line) override {
        const std::lock_guard lock(mutex_);
        clear_status();
        report_argument_failures_before(files_reported_);
        out_.write_line(line);
        ++files_reported_;
    }
    // The file's record in the report; one that cannot be written ends the batch.
    void file_ended(const FileRecord& record) override {
        if (report_ != nullptr)
            report_->file(record);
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
            const ArgumentFailure& failure = argument_failures_[next_argument_failure_];
            try_write(err_, failure.line);
            if (report_ != nullptr)
                report_->argument_failure(failure.argument, failure.words);
        }
    }

    ConsoleOutput& out_;
    ConsoleOutput& err_;
    StatusLine* status_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_shown_{};
    std::size_t files_done_shown_ = SIZE_MAX;
    const std::vector<ArgumentFailure>& argument_failures_;
    BatchReport* report_;
    std::size_t next_argument_failure_ = 0;
    std::size_t files_reported_ = 0;
    bool any_failed_ = false;
};

}  // namespace quillmere
