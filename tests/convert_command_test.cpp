// quillmere-convert end to end: the real program on fixture PDFs.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/docx_inspection.h"
#include "support/pdf_fixtures.h"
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

// Standard output is a pipe whose reader is gone: every success line fails, which is an
// ordinary failure of that file, and the batch still converts everything.
TEST(ConvertCommandTest, ClosedStandardOutputFailsEachFileButNotTheBatch) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b"}}));
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    const std::string err_path = (dir / "err.txt").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        const std::string out_dir = dir.path().string();
        const std::string a = (dir / "a.pdf").string();
        const std::string b = (dir / "b.pdf").string();
        ::execl(QUILLMERE_CONVERT_EXECUTABLE, "quillmere-convert", "-o", out_dir.c_str(), a.c_str(),
                b.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = testing::read_bytes(err_path);
    EXPECT_THAT(err, HasSubstr("Error converting " + (dir / "a.pdf").string() +
                               ": Cannot write to standard output: Broken pipe"));
    EXPECT_THAT(err, HasSubstr("Error converting " + (dir / "b.pdf").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.docx"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.docx"));
}

}  // namespace
}  // namespace quillmere
