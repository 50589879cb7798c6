// The Convert command: every selected PDF in turn to a .docx in the chosen directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// What the user has chosen: the PDFs in the order the dialog gave them, and the output
// directory (empty when none is chosen).
struct Selection {
    std::vector<std::filesystem::path> pdf_files;
    std::filesystem::path save_dir;
};

// The three modal message dialogs the command shows. Each call returns once the user has
// dismissed the dialog.
class MessageDialogs {
  public:
    virtual ~MessageDialogs() = default;
    virtual void show_warning(const std::string& title, const std::string& message) = 0;
    virtual void show_error(const std::string& title, const std::string& message) = 0;
    virtual void show_information(const std::string& title, const std::string& message) = 0;
};

// Where the per-file success line goes. write_line throws std::runtime_error when the line
// cannot be written.
class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;
    virtual void write_line(std::string_view line) = 0;
};

// The process's standard output. One that was closed when the program started fails every
// line, as a closed pipe does.
class StandardOutput final : public ConsoleOutput {
  public:
    explicit StandardOutput(bool closed_at_start = false) : closed_at_start_(closed_at_start) {}
    void write_line(std::string_view line) override;

  private:
    bool closed_at_start_;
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
// converts each file, writing "Converted {pdf_file} to {docx_file_path}" for each success
// and showing an error for each failure, then shows the completion dialog. Only failures
// of the dialogs themselves leave this function.
void convert_pdfs_to_word(const Selection& selection, MessageDialogs& dialogs,
                          ConsoleOutput& console);

}  // namespace quillmere
