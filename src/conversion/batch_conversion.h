// The Convert command: every selected PDF in turn to a .docx in the chosen directory. The
// per-file loop and every text it reports live here; the window and the command line each
// supply an observer that shows or prints what happens.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/model/conversion_error.h"

namespace quillmere {

// What the user has chosen: the PDFs in the order the dialog gave them, and the output
// directory (empty when none is chosen).
struct Selection {
    std::vector<std::filesystem::path> pdf_files;
    std::filesystem::path save_dir;
};

// A message and its title, as the window shows it in a dialog.
struct Notice {
    std::string title;
    std::string text;
};

// What a batch reports, in this order: either one warning and nothing more, or for each
// file in turn `converted` or `failed`, then `finished`.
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

    // Every file has had its turn: "Done" and "PDF to Word conversion completed.".
    virtual void finished(const Notice& done) = 0;
};

// The input's file name less the text from its last dot on ("report.pdf" gives "report",
// ".pdf" gives "").
std::filesystem::path base_name_of(const std::filesystem::path& pdf_file);

// save_dir joined with the base name followed by ".docx".
std::filesystem::path docx_path_for(const std::filesystem::path& pdf_file,
                                    const std::filesystem::path& save_dir);

// Converts one PDF into save_dir and returns the path of the document written.
std::filesystem::path convert_pdf_to_docx(const std::filesystem::path& pdf_file,
                                          const std::filesystem::path& save_dir);

// The Convert command. Warns and returns when no PDF or no directory is chosen; otherwise
// converts each file in order, a failed file never stopping the batch, then finishes.
// Only failures of the observer itself (other than of `converted`) leave this function.
void convert_pdfs_to_word(const Selection& selection, BatchObserver& observer);

}  // namespace quillmere
