// Small PDFs written by the tests themselves (through support/pdf_writer.h), and the files
// and programs the tests need around them.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing {

// A PDF whose pages carry the given lines, drawn top-down in Helvetica 12 pt with the
// WinAnsi encoding (so Latin-1 bytes in a line stand for those characters). A page
// without lines has no content stream at all.
std::string make_pdf(const std::vector<std::vector<std::string>>& pages);

// A PDF whose pages have the given content streams; /F1 names Helvetica (WinAnsi).
std::string make_pdf_from_contents(const std::vector<std::string>& contents);

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& path);

// What a test needs cannot be had here: a program that makes a fixture or reads a document
// back is not installed, or is not one these tests can run (a cross-built suite cannot run
// the build machine's programs), or the system has no such thing (a named pipe on
// Windows). The test is skipped, with these words (SKIP_IF_UNAVAILABLE).
class Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws Unavailable naming `name` when `program` (a path the build found) is none.
void require_program(const std::string& program, const std::string& name);

// Runs `statement`; an Unavailable from it skips the test.
#define SKIP_IF_UNAVAILABLE(statement)                                                   \
    try {                                                                                 \
        statement;                                                                        \
    } catch (const ::quillmere::testing::Unavailable& missing) {                       \
        GTEST_SKIP() << missing.what();                                                   \
    }

// Encrypts `input` into `output` with AES-256 using qpdf; an empty user password gives a
// document that opens without one.
void encrypt_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                 const std::string& user_password);

}  // namespace quillmere::testing
