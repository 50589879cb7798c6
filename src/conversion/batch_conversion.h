// The Convert command: every selected PDF in turn to a .docx in the chosen directory. The
// per-file loop and every text it reports live here; the window and the command line each
// supply an observer that shows or prints what happens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/model/reading_options.h"
#include "conversion/model/writing_options.h"

namespace quillmere {

// What the user has chosen: the PDFs in the order the dialog gave them, and the output
// directory (empty when none is chosen).
struct Selection {
    std::vector<std::filesystem::path> pdf_files;
    std::filesystem::path save_dir;
};

// The PDFs of a batch, handed out one at a time in the batch's order, so that a batch of
// any size holds only the files in progress: a list read as it goes, a folder walked.
class PdfSource {
  public:
    virtual ~PdfSource() = default;
    // The next PDF; none after the last.
    virtual std::optional<std::filesystem::path> next() = 0;
    // Back to the first PDF. The batch goes through its PDFs twice: once before any is
    // converted, to count them and to find those that a document could replace, then to
    // convert them.
    virtual void rewind() = 0;
};

// How a batch runs. The window converts its files one after another with the defaults; the
// command line converts as many at once as keep every core busy.
struct BatchOptions {
    // Files converted at once, on threads of their own when > 1; 0: one for each processor
    // core, or for each `reading.readers` of them when that is set.
    std::size_t jobs = 1;
    // A file whose document is up to date is left alone (skipped): one this program wrote
    // from this very PDF, newer than it.
    bool skip_up_to_date = false;
    // How each file is read, and how its document is written: handed on whole.
    ReadingOptions reading;
    WritingOptions writing;
};

// How far a batch has come.
struct BatchProgress {
    std::size_t files_done = 0;
    std::size_t files_total = 0;
    std::size_t pages_read = 0;                // of the files in progress
    std::size_t pages_total = 0;               // of the files in progress whose page count is known
    std::filesystem::path oldest_in_progress;  // empty when no file is in progress
};

// A message and its title, as the window shows it in a dialog.
struct Notice {
    std::string title;
    std::string text;
};

// How one file's turn ended, for a record of the batch.
struct FileRecord {
    std::filesystem::path pdf_file;
    std::filesystem::path docx_file_path;
    enum class Outcome { converted, failed, skipped } outcome = Outcome::converted;
    std::size_t pages = 0;       // of the document written
    std::size_t characters = 0;  // code points of its text, line ends not counted
    double seconds = 0;          // from the file's start to its end
    ErrorCategory category = ErrorCategory::other;  // of a failure
    std::string words;                              // a failure's own words
};

// What a batch reports, in this order: either one warning and nothing more, or for each
// file in turn, in the order of the selection, `converted` or `failed` (or, when nothing can
// be converted for a reason that holds for every file, `batch_failed` once instead), then
// `finished`. These are called on the thread that runs the batch; `progress` and `note` may
// come from any thread at any time in between (never two at once).
class BatchObserver {
  public:
    virtual ~BatchObserver() = default;

    // Nothing was converted because no PDF, or no directory, is chosen.
    virtual void warn(const Notice& warning) = 0;

    // A file's document is saved; `line` is "Converted {pdf_file} to {docx_file_path}",
    // for standard output. Should writing it throw, the file fails after all.
    virtual void converted(const std::string& line) = 0;

    // A file failed: "Error" and "Error converting {pdf_file}: {e}", {e} being the failure's
    // own words, and what kind of failure it was.
    virtual void failed(const Notice& error, ErrorCategory category) = 0;

    // A file was left alone, its document up to date (BatchOptions::skip_up_to_date):
    // "Skipped {pdf_file}: {docx_file_path} is up to date", for standard output.
    virtual void skipped(const std::string& /*line*/) {}

    // After the file's `converted`, `failed` or `skipped`: how its turn ended.
    virtual void file_ended(const FileRecord& /*record*/) {}

    // No file can be converted, for a reason that holds for all of them (this program may
    // keep too few files open to read a PDF): "Error" and the reason, once for the batch.
    virtual void batch_failed(const Notice& error) = 0;

    // Every file has had its turn: "Done" and "PDF to Word conversion completed.".
    virtual void finished(const Notice& done) = 0;

    // A page was read, or a file began or ended.
    virtual void progress(const BatchProgress& /*progress*/) {}

    // Something about how the batch runs that the user may want to know, once: it goes on
    // (no thread could be started to convert files at once, say).
    virtual void note(const std::string& /*text*/) {}
};

// The input's file name, as the system opens it (file_name_as_opened: on Windows without the
// dots and spaces it ends in), less the text from its last dot on ("report.pdf" gives
// "report", ".pdf" gives "", and on Windows "x.pdf." gives "x").
std::filesystem::path base_name_of(const std::filesystem::path& pdf_file);

// save_dir joined with the base name followed by ".docx", with the system's separator
// throughout ("out\\docs\\a.docx" on Windows for "out/docs"): the path is the converter's
// own, not the user's. A name that the join would not keep in the folder (on Windows one
// that starts with a drive, "c:escaped.docx") follows the folder's path as text, for the
// failure to name: such a file fails.
std::filesystem::path docx_path_for(const std::filesystem::path& pdf_file,
                                    const std::filesystem::path& save_dir);

// The Convert command. Warns and returns when no PDF or no directory is chosen; otherwise
// converts each file, a failed file never stopping the batch, reports each in the order of
// the selection, then finishes. A file whose document's name is not one plain name that
// the system allows in the folder (on Windows a device's name, "con.docx", or one with a
// character such as ":") fails before it is read: "Cannot write {docx_file_path}: Windows
// does not allow this name (CON is reserved for a device); rename the PDF". With several jobs, files whose documents have the same
// path are still converted in their order, so the later one's document is the one left.
// Only failures of the observer itself (other than of `converted`) leave this function.
void convert_pdfs_to_word(const Selection& selection, BatchObserver& observer,
                          const BatchOptions& options = {});

// The same for the PDFs that `pdfs` hands out, into `save_dir`.
void convert_pdfs_to_word(PdfSource& pdfs, const std::filesystem::path& save_dir,
                          BatchObserver& observer, const BatchOptions& options = {});

// What tells `pdf_file` as it is now from every other PDF and from itself as it was: its
// path made absolute, its size and its time of writing, hashed (16 hexadecimal digits). None
// when it cannot be looked at.
std::string source_tag_of(const std::filesystem::path& pdf_file);

}  // namespace quillmere
