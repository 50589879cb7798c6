// quillmere-convert end to end: the real program on fixture PDFs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/docx_inspection.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using testing::CommandResult;
using ::testing::HasSubstr;
using testing::TempDir;

CommandResult convert(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
    std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_command(argv, cwd);
}

TEST(ConvertCommandTest, ConvertsEachFileReportsFailuresAndGoesOn) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"alpha"}}));
    testing::write_bytes(dir / "bad.pdf", "%PDF-1.4 nothing else");
    testing::write_bytes(dir / "c.pdf", testing::make_pdf({{"gamma"}}));
    std::filesystem::create_directory(dir / "out");
    const CommandResult result = convert({"-o", (dir / "out").string(), (dir / "a.pdf").string(),
                                          (dir / "bad.pdf").string(), (dir / "c.pdf").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Converted " + (dir / "a.pdf").string() + " to " +
                              (dir / "out" / "a.docx").string() + "\nConverted " +
                              (dir / "c.pdf").string() + " to " +
                              (dir / "out" / "c.docx").string() + "\n");
    EXPECT_THAT(result.err,
                ::testing::StartsWith("Error converting " + (dir / "bad.pdf").string() + ": "));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.pdf", "bad.pdf", "c.pdf", "out"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "c.docx"));
}

TEST(ConvertCommandTest, WritesIntoTheCurrentDirectoryByDefaultAndAcceptsDashNames) {
    TempDir dir;
    testing::write_bytes(dir / "-odd name.pdf", testing::make_pdf({{"odd"}}));
    const CommandResult result = convert({"--", "-odd name.pdf"}, dir.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converted -odd name.pdf to ./-odd name.docx\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "-odd name.docx"));
}

TEST(ConvertCommandTest, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-o"}, {"a.pdf", "-o"}, {"--output="}, {"--frobnicate", "a.pdf"}}) {
        const CommandResult result = convert(args);
        EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(result.err, HasSubstr("--help"));
        EXPECT_EQ(result.out, "");
    }
}

TEST(ConvertCommandTest, HelpAndVersion) {
    const CommandResult help = convert({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, ::testing::StartsWith("Usage: quillmere-convert [-o DIR] [--] FILE..."));
    const CommandResult version = convert({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_THAT(version.out,
                ::testing::MatchesRegex("quillmere-convert [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// Standard output is a pipe whose reader is gone, or was closed when the program started:
// every success line fails, which is an ordinary failure of that file, and the batch still
// converts everything.
TEST(ConvertCommandTest, StandardOutputThatCannotBeWrittenFailsEachFileButNotTheBatch) {
    struct Case {
        const char* name;
        testing::RunOptions options;
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe nobody reads", {{}, false, true}, "Broken pipe"},
        {"closed at start", {{}, true, false}, "Bad file descriptor"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
        testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b"}}));
        const CommandResult result =
            testing::run_command({QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(),
                                  (dir / "a.pdf").string(), (dir / "b.pdf").string()},
                                 row.options);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() +
                                  ": Cannot write to standard output: " + row.reason + "\n" +
                                  "Error converting " + (dir / "b.pdf").string() +
                                  ": Cannot write to standard output: " + row.reason + "\n");
        EXPECT_EQ(testing::document_lines(dir / "a.docx"), std::vector<std::string>{"a"});
        EXPECT_EQ(testing::document_lines(dir / "b.docx"), std::vector<std::string>{"b"});
    }
}

// A converter copied away from its reader program reads nothing in its own process: each
// file fails, with the program's name and the places it was looked for.
TEST(ConvertCommandTest, MissingReaderProgramFailsEachFile) {
    TempDir dir;
    const auto bin = dir / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(QUILLMERE_CONVERT_EXECUTABLE, bin / "quillmere-convert");
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b"}}));

    const CommandResult result =
        testing::run_command({(bin / "quillmere-convert").string(), "-o", dir.path().string(),
                              (dir / "a.pdf").string(), (dir / "b.pdf").string()});

    const std::string reason =
        "Cannot read PDFs: the PDF reader program quillmere-reader is missing (looked for " +
        (bin / "quillmere-reader").string() + " or " +
        (dir / "libexec" / "quillmere" / "quillmere-reader").string() + "); reinstall Quillmere";
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() + ": " + reason + "\n" +
                              "Error converting " + (dir / "b.pdf").string() + ": " + reason +
                              "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.docx"));
}

}  // namespace
}  // namespace quillmere
