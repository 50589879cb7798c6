// Small PDFs assembled byte by byte, with a computed cross-reference table.
#include "support/pdf_fixtures.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/processes.h"

namespace quillmere::testing {
namespace {

// Builds PDFs from the inside out: lines of text become escaped literals in a content stream,
// content streams become numbered objects, and the objects are joined with a cross-reference table
// whose byte offsets are noted as the output grows. The builders are chained, make_pdf ending in
// make_pdf_from_contents and that in assemble_pdf. The remaining functions move bytes between
// strings and files and have qpdf encrypt a file. They report failure by throwing, with
// Unavailable kept for a program that is missing.
std::string pdf_literal(std::string_view text) {
    std::string out = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back(')');
    return out;
}

// /Length counts the data alone, not the line breaks around it: "abc" gives /Length 3.
std::string stream_object(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace

std::string assemble_pdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the table must point at the first digit of
        // "1 0 obj". The header is 15 bytes long, so object 1 has offset 15.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 heads the list of free objects, so the counts are one more than the objects: three
    // objects give "0 4" here and /Size 4 in the trailer.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[32];
        // An entry must be exactly 20 bytes, since readers find entry N by multiplying. The space
        // before the newline is part of that; without it the later entries would be misplaced.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string make_pdf_from_contents(const std::vector<std::string>& contents) {
    // 1 catalog, 2 page tree, 3 font, then per page: the page and its content stream.
    std::vector<std::string> objects(3);
    std::string kids;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // Index 0 is object 4 with its contents in 5, index 1 is 6 and 7. Both objects are pushed
        // even for an empty page, whose stream is then not referenced, so that this numbering
        // holds.
        const std::size_t page = 4 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        std::string page_object =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            "/Resources << /Font << /F1 3 0 R >> >>";
        if (!contents[i].empty())
            page_object += " /Contents " + std::to_string(page + 1) + " 0 R";
        objects.push_back(page_object + " >>");
        objects.push_back(stream_object(contents[i]));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    // Filled in last, because kids is complete only after the loop; the slot was set aside at the
    // start to keep number 2.
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
    objects[2] =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    return assemble_pdf(objects);
}

std::string make_pdf(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> contents;
    for (const auto& lines : pages) {
        std::string content;
        if (!lines.empty()) {
            // T* moves down by the 14 points that TL sets. Nothing starts a new page: the 53rd
            // line would be at 720 - 52 * 14 = -8, below the page.
            content = "BT /F1 12 Tf 14 TL 72 720 Td\n";
            for (const std::string& line : lines)
                content += pdf_literal(line) + " Tj T*\n";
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
