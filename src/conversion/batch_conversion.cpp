// The Convert command: the checks, the per-file loop and every text the batch reports.
#include "conversion/batch_conversion.h"

#include <exception>
#include <utility>

#include "conversion/document_layout.h"
#include "conversion/pdf_text_extraction.h"
#include "conversion/platform/files.h"

namespace quillmere {
namespace {

const Notice no_file_selected{"No file selected", "Please select at least one PDF file."};
const Notice no_directory_selected{"No directory selected",
                                   "Please select a directory to save the Word files."};
const Notice batch_done{"Done", "PDF to Word conversion completed."};

// One file's turn: its document saved and its line written, or the failure's notice.
void convert_one(const std::filesystem::path& pdf_file, const std::filesystem::path& save_dir,
                 BatchObserver& observer) {
    Notice failure;
    ErrorCategory category = ErrorCategory::other;
    try {
        const std::filesystem::path docx_file_path = convert_pdf_to_docx(pdf_file, save_dir);
        observer.converted("Converted " + path_to_utf8(pdf_file) + " to " +
                           path_to_utf8(docx_file_path));
        return;
    } catch (const std::exception& error) {
        // Reported outside the handler, so that the failed file's memory is released first
        // and a failure of the report itself is not taken for the file's.
        failure = {"Error", "Error converting " + path_to_utf8(pdf_file) + ": " + error.what()};
        category = category_of(error);
    }
    observer.failed(failure, category);
}

}  // namespace

std::filesystem::path base_name_of(const std::filesystem::path& pdf_file) {
    const std::filesystem::path file_name = pdf_file.filename();
    const auto& name = file_name.native();
    const auto dot = name.rfind('.');
    return dot == name.npos ? name : name.substr(0, dot);
}

std::filesystem::path docx_path_for(const std::filesystem::path& pdf_file,
                                    const std::filesystem::path& save_dir) {
    std::filesystem::path output_name = base_name_of(pdf_file);
    output_name += ".docx";
    return save_dir / output_name;
}

std::filesystem::path convert_pdf_to_docx(const std::filesystem::path& pdf_file,
                                          const std::filesystem::path& save_dir) {
    std::filesystem::path docx_file_path = docx_path_for(pdf_file, save_dir);
    PagesText pages_text = pdf_to_text(pdf_file);
    pages_to_docx(std::move(pages_text), docx_file_path);
    return docx_file_path;
}

void convert_pdfs_to_word(const Selection& selection, BatchObserver& observer) {
    if (selection.pdf_files.empty()) {
        observer.warn(no_file_selected);
        return;
    }
    if (selection.save_dir.empty()) {
        observer.warn(no_directory_selected);
        return;
    }
    for (const std::filesystem::path& pdf_file : selection.pdf_files)
        convert_one(pdf_file, selection.save_dir, observer);
    observer.finished(batch_done);
}

}  // namespace quillmere
