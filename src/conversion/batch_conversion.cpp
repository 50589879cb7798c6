#include "conversion/batch_conversion.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "conversion/document_layout.h"
#include "conversion/file_access.h"
#include "conversion/pdf_text_extraction.h"

namespace quillmere {

void StandardOutput::write_line(std::string_view line) {
    if (closed_at_start_) {
        throw std::runtime_error("Cannot write to standard output: " +
                                 std::generic_category().message(EBADF));
    }
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                         std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
    if (!written) {
        const int error = errno;
        std::clearerr(stdout);
        throw std::runtime_error(
            "Cannot write to standard output" +
            (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
    }
}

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

void convert_pdfs_to_word(const Selection& selection, MessageDialogs& dialogs,
                          ConsoleOutput& console) {
    if (selection.pdf_files.empty()) {
        dialogs.show_warning("No file selected", "Please select at least one PDF file.");
        return;
    }
    if (selection.save_dir.empty()) {
        dialogs.show_warning("No directory selected",
                             "Please select a directory to save the Word files.");
        return;
    }
    for (const std::filesystem::path& pdf_file : selection.pdf_files) {
        std::string failure;
        try {
            const std::filesystem::path docx_file_path =
                convert_pdf_to_docx(pdf_file, selection.save_dir);
            console.write_line("Converted " + path_to_utf8(pdf_file) + " to " +
                               path_to_utf8(docx_file_path));
            continue;
        } catch (const std::exception& error) {
            // The dialog is shown outside the handler, so that the failed file's memory is
            // released first and a failure of the dialog itself is not taken for the file's.
            failure = error.what();
        }
        dialogs.show_error("Error", "Error converting " + path_to_utf8(pdf_file) + ": " + failure);
    }
    dialogs.show_information("Done", "PDF to Word conversion completed.");
}

}  // namespace quillmere
