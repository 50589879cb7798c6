// quillmere-convert end to end: the real program on fixture PDFs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "conversion/platform/file_patterns.h"
#include "conversion/platform/files.h"
#include "support/docx_inspection.h"
#include "support/file_attributes.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/system_words.h"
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
    EXPECT_EQ(result.out, "Converted -odd name.pdf to " +
                              (std::filesystem::path(".") / "-odd name.docx").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "-odd name.docx"));
}

// Names in any script, emoji among them, pass from the command line to the files and back
// to the console line unchanged: inputs in folders named so, and an output folder too.
TEST(ConvertCommandTest, NamesInAnyScriptReachTheFilesAndTheConsoleUnchanged) {
    TempDir dir;
    const std::filesystem::path in = dir / path_from_utf8("Entwürfe – 草稿");
    const std::filesystem::path out = dir / path_from_utf8("Ausgabe 出力 📄");
    std::filesystem::create_directory(in);
    std::filesystem::create_directory(out);
    const std::vector<std::string> names = {"Überblick – 報告", "Ελληνικά 🙂", "naïve café"};
    std::vector<std::string> args{"-o", path_to_utf8(out)};
    std::string expected;
    for (const std::string& name : names) {
        const std::filesystem::path pdf = in / path_from_utf8(name + ".pdf");
        testing::write_bytes(pdf, testing::make_pdf({{"text of " + std::to_string(args.size())}}));
        args.push_back(path_to_utf8(pdf));
        expected += "Converted " + path_to_utf8(pdf) + " to " +
                    path_to_utf8(out / path_from_utf8(name + ".docx")) + "\n";
    }

    const CommandResult result = convert(args);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(testing::document_lines(out / path_from_utf8(names[i] + ".docx")),
                  std::vector<std::string>{"text of " + std::to_string(i + 2)});
    }
}

TEST(ConvertCommandTest, UsageErrorsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"-o"},
                                                                  {"a.pdf", "-o"},
                                                                  {"--output="},
                                                                  {"--frobnicate", "a.pdf"},
                                                                  {"-j", "0", "a.pdf"},
                                                                  {"-j", "-1", "a.pdf"},
                                                                  {"--jobs", "two", "a.pdf"},
                                                                  {"-j2x", "a.pdf"},
                                                                  {"--jobs=", "a.pdf"},
                                                                  {"a.pdf", "-j"},
                                                                  {"--readers", "0", "a.pdf"},
                                                                  {"--readers=-3", "a.pdf"},
                                                                  {"--ocr-lang", "eng;x", "a.pdf"},
                                                                  {"--ocr-lang=", "a.pdf"},
                                                                  {"--ocr-lang", "+eng", "a.pdf"},
                                                                  {"--ocr-lang", "eng+", "a.pdf"},
                                                                  {"--ocr-lang", "../eng", "a.pdf"},
                                                                  {"a.pdf", "--ocr-lang"},
                                                                  {"--files-from"},
                                                                  {"--files-from="},
                                                                  {"a.pdf", "--files-from"}}) {
        const CommandResult result = convert(args);
        EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(result.err, HasSubstr("--help"));
        EXPECT_EQ(result.out, "");
    }
}

TEST(ConvertCommandTest, HelpAndVersion) {
    const CommandResult help = convert({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out,
                ::testing::StartsWith("Usage: quillmere-convert [OPTION]... [--] FILE..."));
    const CommandResult version = convert({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "quillmere-convert " QUILLMERE_VERSION "\n");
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
        {"a pipe nobody reads", {{}, false, true, {}}, "Broken pipe"},
        {"closed at start", {{}, true, false, {}}, "Bad file descriptor"},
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
    const auto program = bin / std::filesystem::path(QUILLMERE_CONVERT_EXECUTABLE).filename();
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(QUILLMERE_CONVERT_EXECUTABLE, program);
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b"}}));

    const CommandResult result =
        testing::run_command({program.string(), "-o", dir.path().string(),
                              (dir / "a.pdf").string(), (dir / "b.pdf").string()});

    // Where an installation keeps the reader: libexec/quillmere/, or beside the programs
    // (Windows), which is the one place the build tree has too.
    std::string places = (bin / QUILLMERE_READER_PROGRAM_NAME).string();
    const auto installed =
        (bin / QUILLMERE_READER_DIR_INSTALLED / QUILLMERE_READER_PROGRAM_NAME).lexically_normal();
    if (installed != bin / QUILLMERE_READER_PROGRAM_NAME)
        places += " or " + installed.string();
    const std::string reason = std::string("Cannot read PDFs: the PDF reader program ") +
                               QUILLMERE_READER_PROGRAM_NAME + " is missing (looked for " +
                               places + "); reinstall Quillmere";
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() + ": " + reason + "\n" +
                              "Error converting " + (dir / "b.pdf").string() + ": " + reason +
                              "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.docx"));
}

// Several files at once: each file's line comes out in the order of the files, whatever
// finishes first (the first file is the slowest), and the exit status is as ever.
TEST(ConvertCommandTest, JobsReportInTheOrderOfTheFiles) {
    TempDir dir;
    std::vector<std::vector<std::string>> long_document(3000, std::vector<std::string>{"long"});
    testing::write_bytes(dir / "slow.pdf", testing::make_pdf(long_document));
    testing::write_bytes(dir / "bad.pdf", "%PDF-1.4 nothing else");
    std::vector<std::string> args{"-j",
                                  "3",
                                  "-o",
                                  dir.path().string(),
                                  (dir / "slow.pdf").string(),
                                  (dir / "bad.pdf").string()};
    std::string expected_out =
        "Converted " + (dir / "slow.pdf").string() + " to " + (dir / "slow.docx").string() + "\n";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "small" + std::to_string(i);
        testing::write_bytes(dir / (name + ".pdf"), testing::make_pdf({{name}}));
        args.push_back((dir / (name + ".pdf")).string());
        expected_out += "Converted " + (dir / (name + ".pdf")).string() + " to " +
                        (dir / (name + ".docx")).string() + "\n";
    }

    const CommandResult result = convert(args);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, expected_out);
    EXPECT_THAT(result.err,
                ::testing::StartsWith("Error converting " + (dir / "bad.pdf").string() + ": "));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(testing::document_lines(dir / "small5.docx"), std::vector<std::string>{"small5"});
}

// Two files with the same base name write one document, the later one's, even at once and
// with the earlier one slower; at once is also what the converter does without -j.
TEST(ConvertCommandTest, JobsLeaveTheLaterOfTwoDocumentsOfOneName) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    testing::write_bytes(dir / "a" / "report.pdf",
                         testing::make_pdf(std::vector<std::vector<std::string>>(
                             2000, std::vector<std::string>{"earlier"})));
    // Two jobs asked for, and none (an option that leaves the number alone).
    for (const char* jobs : {"--jobs=2", "--no-progress"}) {
        SCOPED_TRACE(jobs);
        testing::write_bytes(dir / "b" / "report.pdf", testing::make_pdf({{jobs}}));
        const CommandResult result =
            convert({jobs, "-o", dir.path().string(), (dir / "a" / "report.pdf").string(),
                     (dir / "b" / "report.pdf").string()});
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(testing::document_lines(dir / "report.docx"), std::vector<std::string>{jobs});
    }
}

// Many files at once under a low limit of open files: the readers are as many as the limit
// allows, the files wait for them, and every one converts.
TEST(ConvertCommandTest, ManyJobsUnderALowLimitOfOpenFilesConvertEveryFile) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "70", "-o",
                                  dir.path().string()};
    std::string expected;
    for (int i = 0; i < 70; ++i) {
        const std::string name = "file" + std::to_string(i);
        testing::write_bytes(dir / (name + ".pdf"), testing::make_pdf({{name}, {"second"}}));
        args.push_back((dir / (name + ".pdf")).string());
        expected += "Converted " + (dir / (name + ".pdf")).string() + " to " +
                    (dir / (name + ".docx")).string() + "\n";
    }
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::with_open_file_limit(args, 200));

    const CommandResult result = testing::run_command(limited);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
}

// Under a limit of open files as low as 20, the files converted at once are as many as it
// leaves room for, and all 200 convert; under one too low to read a single PDF, the command
// says so once, rather than failing each file for want of open files.
TEST(ConvertCommandTest, LimitOfOpenFilesSetsTheFilesAtOnceOrIsSaidOnce) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string()};
    const std::string pdf = testing::make_pdf({{"a page"}});
    for (int i = 0; i < 200; ++i) {
        const std::filesystem::path input = dir / ("file" + std::to_string(i) + ".pdf");
        testing::write_bytes(input, pdf);
        args.push_back(input.string());
    }
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::with_open_file_limit(args, 20));
    const CommandResult enough = testing::run_command(limited);
    EXPECT_EQ(enough.exit_code, 0);
    EXPECT_EQ(enough.err, "");
    EXPECT_EQ(std::count(enough.out.begin(), enough.out.end(), '\n'), 200);

    const CommandResult too_few = testing::run_command(testing::with_open_file_limit(args, 8));
    EXPECT_EQ(too_few.exit_code, 1);
    EXPECT_EQ(too_few.out, "");
    EXPECT_THAT(too_few.err, ::testing::MatchesRegex(
                                 "quillmere-convert: Cannot convert any file: this program may "
                                 "keep only 8 files open at once, and reading a PDF needs [0-9]+ "
                                 "here; raise the limit of open files \\(as ulimit -n does\\)\n"));
}

// Where the output folder takes names that differ in case only for one (every folder on
// Windows, most on macOS), two PDFs of such names write one document, in the order of the
// PDFs, though the earlier takes far longer to read: the later one's is left. (Folders of
// Linux that fold case are tried on a FAT file system in the robustness tests.)
TEST(ConvertCommandTest, JobsLeaveTheLaterOfTwoDocumentsWhoseNamesDifferInCaseOnly) {
    TempDir dir;
    testing::write_bytes(dir / "probe", "");
    if (!std::filesystem::exists(dir / "PROBE"))
        GTEST_SKIP() << "the test's folder tells names apart by their case";
    std::filesystem::create_directories(dir / "A");
    std::filesystem::create_directories(dir / "B");
    std::filesystem::create_directories(dir / "out");
    testing::write_bytes(dir / "A" / "Report.pdf",
                         testing::make_pdf(std::vector<std::vector<std::string>>(
                             3000, std::vector<std::string>(40, "a line of the long report"))));
    testing::write_bytes(dir / "B" / "report.PDF", testing::make_pdf({{"the short report"}}));
    const CommandResult result = convert({"-j", "2", "-o", (dir / "out").string(),
                                          (dir / "A" / "Report.pdf").string(),
                                          (dir / "B" / "report.PDF").string()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::filesystem::path> documents;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
        documents.push_back(entry.path());
    ASSERT_EQ(documents.size(), 1U);
    EXPECT_EQ(testing::document_lines(documents.front()),
              std::vector<std::string>{"the short report"});
}

// The same through links: two documents whose paths lead to one file are written in the
// order of their PDFs too.
TEST(ConvertCommandTest, JobsLeaveTheLaterOfTwoDocumentsLinkedToOneFile) {
    TempDir dir;
    std::filesystem::create_directories(dir / "out");
    testing::write_bytes(dir / "earlier.pdf",
                         testing::make_pdf(std::vector<std::vector<std::string>>(
                             2000, std::vector<std::string>{"earlier"})));
    testing::write_bytes(dir / "later.pdf", testing::make_pdf({{"later"}}));
    try {
        std::filesystem::create_symlink("one.docx", dir / "out" / "earlier.docx");
        std::filesystem::create_symlink("one.docx", dir / "out" / "later.docx");
    } catch (const std::filesystem::filesystem_error& error) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.what();
    }
    // Two jobs asked for, and none (an option that leaves the number alone).
    for (const char* jobs : {"--jobs=2", "--no-progress"}) {
        SCOPED_TRACE(jobs);
        const CommandResult result =
            convert({jobs, "-o", (dir / "out").string(), (dir / "earlier.pdf").string(),
                     (dir / "later.pdf").string()});
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(testing::document_lines(dir / "out" / "one.docx"),
                  std::vector<std::string>{"later"});
    }
}

// A PDF is only ever read: one whose document would be the PDF itself (it is named
// report.docx and converted into its own folder, or a link at the document's place leads to
// it) fails, and stays as it was.
TEST(ConvertCommandTest, DocumentThatWouldReplaceItsPdfFailsAndThePdfStays) {
    struct Case {
        const char* name;
        std::string input;                                    // in the folder, relative
        std::function<void(const std::filesystem::path&)> arrange;  // given the folder
    };
    const std::vector<Case> cases = {
        {"the PDF is named .docx", "report.docx", [](const std::filesystem::path&) {}},
        {"a link at the document's place leads to the PDF", "report.pdf",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_symlink("report.pdf", folder / "report.docx");
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string pdf = testing::make_pdf({{"the only copy"}});
        testing::write_bytes(dir / row.input, pdf);
        try {
            row.arrange(dir.path());
        } catch (const std::filesystem::filesystem_error& error) {
            std::cout << "skipped: symbolic links cannot be made here: " << error.what() << "\n";
            continue;
        }
        const CommandResult result = convert({"-o", dir.path().string(), (dir / row.input).string()});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Error converting " + (dir / row.input).string() + ": Cannot write " +
                                  (dir / "report.docx").string() +
                                  ": the document would replace the PDF itself\n");
        EXPECT_EQ(testing::read_bytes(dir / row.input), pdf);
    }
}

// Nor is another PDF of the same command written over: `-o out a.pdf out/a.docx`, where
// out/a.docx is a PDF, would have a.pdf's document replace it before its own turn. Every
// document is checked against every input before anything is written: both fail, and the
// input stays as it was, however many files are converted at once.
TEST(ConvertCommandTest, DocumentThatWouldReplaceAnotherInputFailsAndTheInputStays) {
    for (const char* jobs : {"-j1", "-j4"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        std::filesystem::create_directory(dir / "out");
        const std::string other = testing::make_pdf({{"a PDF named a.docx"}});
        testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
        testing::write_bytes(dir / "out" / "a.docx", other);
        const CommandResult result = convert({jobs, "-o", (dir / "out").string(),
                                              (dir / "a.pdf").string(),
                                              (dir / "out" / "a.docx").string()});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "");
        const std::string document = (dir / "out" / "a.docx").string();
        EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() + ": Cannot write " +
                                  document + ": the document would replace " + document +
                                  ", which this batch converts too\n"
                                  "Error converting " + document + ": Cannot write " + document +
                                  ": the document would replace the PDF itself\n");
        EXPECT_EQ(testing::read_bytes(dir / "out" / "a.docx"), other);
    }
}

// The progress line goes to standard error where asked for (by default only on a terminal):
// rewritten in place with carriage returns, cleared at the end, never on standard output.
TEST(ConvertCommandTest, ProgressLineOnlyWhereAskedAndClearedAtTheEnd) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}, {"b"}}));
    const std::string line =
        "Converted " + (dir / "a.pdf").string() + " to " + (dir / "a.docx").string() + "\n";

    const CommandResult quiet = convert({"-o", dir.path().string(), (dir / "a.pdf").string()});
    EXPECT_EQ(quiet.out, line);
    EXPECT_EQ(quiet.err, "");

    const CommandResult shown =
        convert({"--progress", "-o", dir.path().string(), (dir / "a.pdf").string()});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_EQ(shown.out, line);
    EXPECT_THAT(shown.err, HasSubstr("\r0 of 1 files done"));
    EXPECT_THAT(shown.err, HasSubstr("1 of 1 files done"));
    EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
    // Cleared: the last thing written is a line of spaces between carriage returns.
    EXPECT_THAT(shown.err, ::testing::MatchesRegex(".*\r *\r"));

    const CommandResult hidden = convert(
        {"--progress", "--no-progress", "-o", dir.path().string(), (dir / "a.pdf").string()});
    EXPECT_EQ(hidden.err, "");
}

// A name with control characters (a line feed, an escape sequence, a C1 control) shows them
// written out in the progress line, which they would otherwise scroll or command; so does a
// byte that is no UTF-8 (a lone 0x9B, which a terminal reading Latin-1 takes for the C1
// control that begins an escape sequence). The file's own line keeps the name as it is.
TEST(ConvertCommandTest, ProgressLineWritesOutControlCharactersOfNames) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"two\nlines \x1b[31mred\xC2\x9B.pdf", "two\\nlines \\x1b[31mred\\x9b.pdf"},
        {"latin-1 \x9B[2J caf\xE9.pdf", "latin-1 \\x9b[2J caf\\xe9.pdf"},
    };
    for (const auto& [name, shown_as] : names) {
        SCOPED_TRACE(shown_as);
        TempDir dir;
        std::filesystem::path pdf;
        try {
            pdf = dir / path_from_utf8(name);
            testing::write_bytes(pdf, testing::make_pdf({{"a"}, {"b"}}));
        } catch (const std::exception& error) {
            std::cout << "skipped: the file system takes no such name: " << error.what() << "\n";
            continue;
        }
        if (!std::filesystem::exists(pdf)) {
            std::cout << "skipped: the file system takes no such name\n";
            continue;
        }
        const CommandResult shown =
            convert({"--progress", "-o", dir.path().string(), path_to_utf8(pdf)});
        EXPECT_EQ(shown.exit_code, 0) << shown.err;
        EXPECT_THAT(shown.err, HasSubstr(shown_as));
        EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
        for (const char raw : {'\x1b', '\x9b'})
            EXPECT_EQ(shown.err.find(raw), std::string::npos) << shown.err;
        EXPECT_THAT(shown.out, HasSubstr(name));
    }
}

// The lines of a program's output, without their line feeds.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The line "Converted {pdf} to {docx}" of a file named so, converted into `out`.
std::string converted_line(const std::string& pdf, const std::filesystem::path& out) {
    const std::filesystem::path input = path_from_utf8(pdf);
    return "Converted " + pdf + " to " +
           path_to_utf8(out / input.filename().replace_extension(".docx")) + "\n";
}

// Names from lists join the file arguments where the option stands: in lines (a byte-order
// mark, CRLF line ends and empty lines as Notepad may leave them), ended by NUL bytes (as
// find -print0 writes them, a line feed inside a name where the file system takes one),
// and from standard input. Spaces and any script pass unchanged, and the same-name rule
// holds across them: the later report.pdf, from the list, leaves the document.
TEST(ConvertCommandTest, FileListsJoinTheArgumentsWhereTheyStand) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // that read the list
        bool null_separated;
        bool from_standard_input;
    };
    const Case cases[] = {
        {"lines", {"--files-from", "list.txt"}, false, false},
        {"NUL bytes", {"--null", "--files-from=list.txt"}, true, false},
        {"standard input", {"--files-from", "-"}, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::filesystem::create_directories(dir / "a");
        std::filesystem::create_directories(dir / "b");
        std::filesystem::create_directories(dir / "out");
        testing::write_bytes(dir / "a" / "report.pdf", testing::make_pdf({{"earlier report"}}));
        std::vector<std::string> listed = {" two  spaces.pdf", "Überblick – 報告 🙂.pdf",
                                           "b/report.pdf"};
        if (row.null_separated) {
            try {
                testing::write_bytes(dir / "line\nfeed.pdf", testing::make_pdf({{"line\nfeed"}}));
            } catch (const std::exception& error) {
                std::cout << "skipped: " << error.what() << "\n";
            }
            if (std::filesystem::exists(dir / "line\nfeed.pdf"))
                listed.insert(listed.begin() + 1, "line\nfeed.pdf");
            else
                std::cout << "no name with a line feed: the file system takes none here\n";
        }
        for (const std::string& name : listed) {
            if (!std::filesystem::exists(dir / path_from_utf8(name)))
                testing::write_bytes(dir / path_from_utf8(name),
                                     testing::make_pdf({{"from the list"}}));
        }
        testing::write_bytes(dir / "last.pdf", testing::make_pdf({{"last"}}));
        std::string list;
        if (row.null_separated) {
            for (const std::string& name : listed)
                list += name + '\0';
        } else if (row.from_standard_input) {
            for (const std::string& name : listed)
                list += name + "\n";
        } else {
            list = "\xEF\xBB\xBF" + listed[0] + "\r\n\r\n";
            for (std::size_t i = 1; i < listed.size(); ++i)
                list += listed[i] + (i + 1 < listed.size() ? "\r\n" : "");  // the last unended
        }
        testing::RunOptions options;
        options.working_directory = dir.path();
        if (row.from_standard_input)
            options.standard_input = list;
        else
            testing::write_bytes(dir / "list.txt", list);
        std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE, "-o", "out", "a/report.pdf"};
        argv.insert(argv.end(), row.options.begin(), row.options.end());
        argv.push_back("last.pdf");

        const CommandResult result = testing::run_command(argv, options);

        std::string expected = converted_line("a/report.pdf", "out");
        for (const std::string& name : listed)
            expected += converted_line(name, "out");
        expected += converted_line("last.pdf", "out");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(testing::document_lines(dir / "out" / "report.docx"),
                  std::vector<std::string>{"from the list"});
        EXPECT_EQ(testing::document_lines(dir / "out" / path_from_utf8("Überblick – 報告 🙂.docx")),
                  std::vector<std::string>{"from the list"});
    }

    // A list of no names is no failure: nothing to convert (a search that found nothing).
    TempDir dir;
    testing::write_bytes(dir / "empty.txt", "\r\n\n");
    const CommandResult empty = convert({"--files-from", (dir / "empty.txt").string()});
    EXPECT_EQ(empty.exit_code, 0) << empty.err;
    EXPECT_EQ(empty.out + empty.err, "");
}

// A list longer than a command line may be (Windows takes 32,767 characters, some 900 such
// names), read in pieces that end inside names and between CR and LF: every name comes
// whole and in order. The names are of missing files, which fail at once.
TEST(ConvertCommandTest, FileListLongerThanACommandLineHoldsGivesEveryName) {
    TempDir dir;
    testing::write_bytes(dir / "last.pdf", testing::make_pdf({{"last"}}));
    std::string list;
    std::string expected_err;
    for (int i = 0; i < 2000; ++i) {
        std::string name = "missing-" + std::to_string(100000 + i) + "-a-name-of-some-length.pdf";
        list += name + "\r\n";
        expected_err += "Error converting " + name + ": Cannot open " + name + ": " +
                        testing::system_words(std::errc::no_such_file_or_directory) + "\n";
    }
    list += "last.pdf\r\n";
    ASSERT_GT(list.size(), 64U * 1024U);
    testing::write_bytes(dir / "list.txt", list);

    const CommandResult result = convert({"-o", ".", "--files-from", "list.txt"}, dir.path());

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, converted_line("last.pdf", "."));
    EXPECT_EQ(result.err, expected_err);
}

// A list that cannot be read, or holds what cannot be names, stops the command before any
// file is read, naming the list: a usage error, as any other fault of the command itself.
TEST(ConvertCommandTest, FileListThatCannotBeReadIsAUsageErrorNamingIt) {
    struct Case {
        const char* name;
        std::string list;  // its bytes; none: the list is no file
        bool folder;       // the list is a folder
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", "", false,
         "Cannot open LIST: " + testing::system_words(std::errc::no_such_file_or_directory)},
        {"a folder", "", true,
         "Cannot read LIST: " + testing::system_words(std::errc::is_a_directory)},
        {"NUL bytes without --null", std::string("a.pdf\0b.pdf\0", 12), false,
         "line 1 of LIST holds a NUL byte: for names ended by NUL bytes, give --null"},
        {"UTF-16", std::string("\xFF\xFE" "a\0.\0p\0d\0f\0\r\0\n\0", 16), false,
         "LIST is in UTF-16, not UTF-8: save it as UTF-8"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
        const std::filesystem::path list = dir / "list";
        if (row.folder)
            std::filesystem::create_directory(list);
        else if (!row.list.empty())
            testing::write_bytes(list, row.list);

        const CommandResult result = convert(
            {"-o", dir.path().string(), (dir / "a.pdf").string(), "--files-from", list.string()});

        std::string message = row.message;
        message.replace(message.find("LIST"), 4, list.string());
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quillmere-convert: --files-from: " + message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "a.docx"));
    }
}

// Where the shell expands wildcards (POSIX), the program takes * and ? as they come: a
// pattern that reached it is a name, of a file that may well exist.
TEST(ConvertCommandTest, WildcardsStayAsTheyComeWhereTheShellExpandsThem) {
    if (programs_expand_wildcards())
        GTEST_SKIP() << "here the program expands wildcards itself";
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b"}}));
    testing::write_bytes(dir / "*.pdf", testing::make_pdf({{"star"}}));

    const CommandResult result = convert({"-o", ".", "*.pdf", "?.pdf"}, dir.path());

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, converted_line("*.pdf", "."));
    EXPECT_EQ(result.err, "Error converting ?.pdf: Cannot open ?.pdf: " +
                              testing::system_words(std::errc::no_such_file_or_directory) + "\n");
    EXPECT_EQ(testing::document_lines(dir / "*.docx"), std::vector<std::string>{"star"});
    EXPECT_FALSE(std::filesystem::exists(dir / "a.docx"));
}

// Where the program expands wildcards (Windows), as cmd's commands do: in the last part of
// a name, quoted or not, after -- too; the matches sorted as NTFS lists a folder whatever
// the file system's own order, under the folder as typed; no folders, no hidden or system
// files, no file matched by its short name alone (notes.pdfx, whose 8.3 name ends in .PDF).
// A pattern that matches nothing fails as a file would, in its place among the failures,
// and the other files convert.
TEST(ConvertCommandTest, WildcardsAreExpandedWhereTheProgramExpandsThem) {
    if (!programs_expand_wildcards())
        GTEST_SKIP() << "here the shell expands wildcards before the program starts";
    TempDir dir;
    const std::filesystem::path in = dir / "in folder";  // quoted on the command line
    std::filesystem::create_directories(in / "sub.pdf");
    for (const char* name : {"B.pdf", "a.pdf", "_z.pdf"})
        testing::write_bytes(in / name, testing::make_pdf({{name}}));
    for (const char* name : {"notes.pdfx", "notes.txt", "hidden.pdf", "system.pdf"})
        testing::write_bytes(in / name, "not a PDF");
    testing::add_file_attribute(in / "hidden.pdf", testing::FileAttribute::hidden);
    testing::add_file_attribute(in / "system.pdf", testing::FileAttribute::system);
    testing::write_bytes(dir / "bad.pdf", "%PDF-1.4 nothing else");
    std::filesystem::create_directory(dir / "out");

    const CommandResult result =
        convert({"-o", "out", "in folder\\*.pdf", "bad.pdf", "in folder\\*.xyz", "in folder\\?y*",
                 "in*\\a.pdf", "nowhere\\*.pdf", "--", "in folder/?.PDF", "bad.pdf"},
                dir.path());

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, converted_line("in folder\\a.pdf", "out") +
                              converted_line("in folder\\B.pdf", "out") +
                              converted_line("in folder\\_z.pdf", "out") +
                              converted_line("in folder/a.pdf", "out") +
                              converted_line("in folder/B.pdf", "out"));
    const std::vector<std::string> err = lines_of(result.err);
    ASSERT_EQ(err.size(), 6U) << result.err;
    EXPECT_THAT(err[0], ::testing::StartsWith("Error converting bad.pdf: "));
    EXPECT_EQ(err[1], "Error converting in folder\\*.xyz: No file matches this pattern");
    EXPECT_EQ(err[2],
              "Error converting in folder\\?y*: No file matches this pattern; hidden and "
              "system files are left out");
    EXPECT_EQ(err[3],
              "Error converting in*\\a.pdf: * and ? stand for characters of a file's "
              "name only, not of the folders it is in");
    EXPECT_THAT(err[4], ::testing::StartsWith(
                            "Error converting nowhere\\*.pdf: Cannot list the files of nowhere: "));
    EXPECT_THAT(err[5], ::testing::StartsWith("Error converting bad.pdf: "));
    EXPECT_EQ(testing::document_lines(dir / "out" / "_z.docx"), std::vector<std::string>{"_z.pdf"});
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"bad.pdf", "in folder", "out"}));
}

}  // namespace
}  // namespace quillmere
