// Small PDFs of text lines or content streams, files read and written whole, and the
// programs some fixtures need.
#include "support/pdf_fixtures.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "support/pdf_writer.h"
#include "support/processes.h"

namespace quillmere::testing {

std::string make_pdf_from_contents(const std::vector<std::string>& contents) {
    // 1 catalog, 2 page tree, 3 font, then per page: the page and its content stream, which
    // is there (empty) even for a page that names none.
    pdf::Document document;
    const int font = document.add(pdf::helvetica);
    for (const std::string& content : contents) {
        const int page = document.reserve();
        const int stream = document.add(pdf::stream(content));
        document.add_page_object(
            page, pdf::page(pdf::font_resources({font}),
                            content.empty() ? std::nullopt : std::optional<int>(stream)));
    }
    return document.pdf();
}

std::string make_pdf(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> contents;
    for (const auto& lines : pages) {
        std::string content;
        if (!lines.empty()) {
            content = "BT /F1 12 Tf 14 TL 72 720 Td\n";
            for (const std::string& line : lines)
                content += pdf::raw_literal(line) + " Tj T*\n";
            content += "ET";
        }
        contents.push_back(content);
    }
    return make_pdf_from_contents(contents);
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed here so that a failed open, write or flush is reported; the destructor would drop
    // the error silently.
    if (!file.flush())
        throw std::runtime_error("cannot write fixture " + path.string());
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void require_program(const std::string& program, const std::string& name) {
    if (program.empty() || program.find("NOTFOUND") != std::string::npos)
        throw Unavailable(name + " is not installed where these tests can run it");
}

void encrypt_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                 const std::string& user_password) {
    require_program(QPDF_EXECUTABLE, "qpdf");
    const CommandResult result =
        run_command({QPDF_EXECUTABLE, "--encrypt", user_password, "owner-secret", "256", "--",
                     input.string(), output.string()});
    // qpdf exits with 3 when it wrote the file with warnings.
    if (result.exit_code != 0 && result.exit_code != 3) {
        throw std::runtime_error("qpdf failed: " + result.err);
    }
}

}  // namespace quillmere::testing
