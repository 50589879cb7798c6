// A converter for the tests of the page budget: it converts the PDFs it is given as
// quillmere-convert does, but with a budget of processor time per page of the test's
// choosing instead of the program's own, so that a test can hold a page to a budget many
// times what the page needs (or a small part of it) without waiting long for the clock.
//
//   convert_with_budget MILLISECONDS JOBS DIR PDF...
//
// JOBS files are converted at once (0: one for each core). Each converted file's line goes
// to standard output, each failure's to standard error; the exit status is 0 when every
// file converted, 1 when any failed, 2 for a usage error.
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/platform/console.h"
#include "conversion/platform/files.h"
#include "conversion/platform/program_entry.h"

namespace quillmere {
namespace {

class PrintingObserver final : public BatchObserver {
  public:
    void warn(const Notice& warning) override { failure(warning.text); }
    void converted(const std::string& line) override {
        const std::lock_guard lock(mutex_);
        out_.write_line(line);
    }
    void failed(const Notice& error, ErrorCategory /*category*/) override { failure(error.text); }
    void batch_failed(const Notice& error) override { failure(error.text); }
    void finished(const Notice& /*done*/) override {}
    void note(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        err_.write_line(text);
    }

    bool any_failed() const { return any_failed_; }

  private:
    void failure(const std::string& text) {
        const std::lock_guard lock(mutex_);
        any_failed_ = true;
        err_.write_line(text);
    }

    std::mutex mutex_;
    StandardOutput out_;
    StandardError err_;
    bool any_failed_ = false;
};

// A count of decimal digits only, or nothing.
bool is_count(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int program_main(const ProgramStart& start) {
    const std::vector<std::string>& args = start.arguments;
    if (args.size() < 4 || !is_count(args[0]) || !is_count(args[1])) {
        StandardError().write_line("usage: convert_with_budget MILLISECONDS JOBS DIR PDF...");
        return 2;
    }
    BatchOptions options;
    options.reading.budget.page_time =
        std::chrono::milliseconds(std::strtoll(args[0].c_str(), nullptr, 10));
    options.jobs = std::strtoull(args[1].c_str(), nullptr, 10);
    Selection selection;
    selection.save_dir = path_from_utf8(args[2]);
    for (std::size_t i = 3; i < args.size(); ++i)
        selection.pdf_files.push_back(path_from_utf8(args[i]));
    PrintingObserver observer;
    convert_pdfs_to_word(selection, observer, options);
    return observer.any_failed() ? 1 : 0;
}

}  // namespace quillmere
