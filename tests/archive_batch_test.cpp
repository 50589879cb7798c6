// Batches of archives through quillmere-convert: folders walked with --recursive, a report
// for machines, runs resumed with --skip-up-to-date, and shares of one batch with --shard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zip.h>

#include "conversion/platform/files.h"
#include "support/docx_inspection.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::TempDir;

// Runs the converter as a separate process with `args` after the executable's path. The tests
// therefore see what a caller would: the exit code, standard output and standard error.
CommandResult convert(const std::vector<std::string>& args, const testing::RunOptions& options = {}) {
    std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_command(argv, options);
}

std::string utf8(const fs::path& path) {
    return path_to_utf8(path);
}

// A last line without a line feed is returned too, and a final line feed adds no empty line. Empty
// text gives no lines at all. So a report cut off in mid-line would show its broken piece as the
// last element.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as empty text, not as an error. The test that interrupts a
// run relies on this while it polls for a report that may not exist yet.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of `"field": ` in a report line: a JSON string unquoted and its escapes of a
// backslash or a quote undone (the tests' names hold no others), or the bare text of a
// number or null.
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    // The search is for the exact spelling, with the quotes, the colon and one space, and takes
    // the first match in the line.
    const std::size_t at = line.find(key);
    // A word of its own, so that a field that is absent cannot be taken for one holding an empty
    // string.
    if (at == std::string::npos)
        return "(none)";
    std::size_t pos = at + key.size();
    if (line[pos] != '"') {
        // A number or null runs to the next comma or closing brace: `"pages": 2, ` gives "2".
        const std::size_t end = line.find_first_of(",}", pos);
        return line.substr(pos, end - pos);
    }
    std::string value;
    for (++pos; pos < line.size() && line[pos] != '"'; ++pos) {
        // The character after a backslash is taken as it stands, so `\\` gives one backslash and
        // `\"` a quote that does not end the value.
        if (line[pos] == '\\')
            ++pos;
        value += line[pos];
    }
    return value;
}

// The extension counts in either case (A.PDF), other files are passed over, and an empty folder is
// no failure. b.pdf is written before A.PDF, so the order of creation would not give the expected
// text.
TEST(ArchiveBatchTest, FolderWithRecursiveConvertsEveryPdfUnderItInItsOrder) {
    TempDir dir;
    fs::create_directories(dir / "archive" / "2019" / "march");
    fs::create_directories(dir / "archive" / "empty");
    testing::write_bytes(dir / "archive" / "b.pdf", testing::make_pdf({{"b"}}));
    testing::write_bytes(dir / "archive" / "A.PDF", testing::make_pdf({{"a"}}));
    testing::write_bytes(dir / "archive" / "notes.txt", "not a pdf");
    testing::write_bytes(dir / "archive" / "2019" / "march" / "c.pdf", testing::make_pdf({{"c"}}));
    const fs::path archive = dir / "archive";
    const fs::path out = dir / "out";
    fs::create_directory(out);

    const CommandResult result = convert({"-r", "-o", utf8(out), utf8(archive), "--no-progress"});

    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The whole output is compared, so order matters: the subfolder 2019 first, then A.PDF, then
    // b.pdf. The folders of the input are not repeated in the output: c.docx lies directly in
    // `out`.
    EXPECT_EQ(result.out,
              "Converted " + utf8(archive / "2019" / "march" / "c.pdf") + " to " + utf8(out / "c.docx") +
                  "\nConverted " + utf8(archive / "A.PDF") + " to " + utf8(out / "A.docx") +
                  "\nConverted " + utf8(archive / "b.pdf") + " to " + utf8(out / "b.docx") + "\n");
    EXPECT_EQ(testing::document_lines(out / "c.docx"), std::vector<std::string>{"c"});

    // Without --recursive a folder is no PDF.
    const CommandResult plain = convert({"-o", utf8(out), utf8(archive)});
    EXPECT_EQ(plain.exit_code, 1);
    EXPECT_NE(plain.err.find("Error converting " + utf8(archive) + ": "), std::string::npos);
}

TEST(ArchiveBatchTest, ReportHoldsALineForEachFileAsItEndsAndASummary) {
    TempDir dir;
    testing::write_bytes(dir / "good.pdf", testing::make_pdf({{"one two", "three"}, {"four"}}));
    testing::write_bytes(dir / "bad.pdf", "not a PDF at all");
    const fs::path report = dir / "report.jsonl";
    // An earlier report at the same path. The exact count of four lines below holds only if the
    // run replaces it and does not append to it.
    testing::write_bytes(report, "left from before\n");

    const CommandResult result =
        convert({"-o", utf8(dir.path()), "--report", utf8(report), utf8(dir / "good.pdf"),
                 utf8(dir / "bad.pdf"), utf8(dir / "missing.pdf")});

    // One failed file is enough for exit code 1, even though good.pdf was converted.
    EXPECT_EQ(result.exit_code, 1);
    const std::vector<std::string> lines = lines_of(read_text(report));
    ASSERT_EQ(lines.size(), 4u) << read_text(report);
    EXPECT_EQ(field(lines[0], "input"), utf8(dir / "good.pdf"));
    EXPECT_EQ(field(lines[0], "output"), utf8(dir / "good.docx"));
    EXPECT_EQ(field(lines[0], "outcome"), "converted");
    EXPECT_EQ(field(lines[0], "pages"), "2");
    // 7 + 5 + 4 = 16: the space within "one two" counts, but the breaks between lines and pages do
    // not.
    EXPECT_EQ(field(lines[0], "characters"), "16");  // "one two" "three" "four"
    EXPECT_EQ(field(lines[0], "category"), "null");
    EXPECT_EQ(field(lines[1], "outcome"), "failed");
    EXPECT_EQ(field(lines[1], "category"), "not_a_pdf");
    EXPECT_EQ(field(lines[2], "category"), "input_file");
    EXPECT_NE(field(lines[2], "words").find("No such file"), std::string::npos);
    // rfind with position 0 can match only at the start of the line, so this checks a prefix. What
    // the summary holds after the skipped count is left open.
    EXPECT_EQ(lines[3].rfind("{\"summary\": {\"converted\": 1, \"failed\": 2, \"skipped\": 0, ", 0),
              0u)
        << lines[3];
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
}

// Exit code 2 sets a usage error apart from the 1 of a failed conversion.
TEST(ArchiveBatchTest, ReportThatCannotBeWrittenIsAUsageError) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    const CommandResult result =
        convert({"-o", utf8(dir.path()), "--report", utf8(dir / "no" / "such" / "r.jsonl"), utf8(dir / "a.pdf")});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("Cannot write " + utf8(dir / "no" / "such" / "r.jsonl")), std::string::npos);
    // The PDF itself is good, so the missing document shows that the run gave up on the report
    // before it saved anything.
    EXPECT_FALSE(fs::exists(dir / "a.docx"));
}

// `docx` as another program would have saved it: its parts, but docProps/app.xml naming
// that program.
void as_saved_by_another_program(const fs::path& docx) {
    // All parts are read into memory first, since ZIP_TRUNCATE below discards what the archive
    // holds.
    std::map<std::string, std::string> entries = testing::read_zip_entries(docx);
    std::string& app = entries.at("docProps/app.xml");
    // 9 is the length of "Quillmere". `app` refers into `entries`, so the change is written with
    // the other parts. If the name were not there, replace would throw for the position npos and
    // the test would fail, not go on with an unchanged document.
    app.replace(app.find("Quillmere"), 9, "Another Editor");
    int error = 0;
    zip_t* archive = zip_open(utf8(docx).c_str(), ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        // The final 0 leaves the buffer's ownership here. libzip reads it only in zip_close, so
        // `entries` has to stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// The outcome of each file of a run with --skip-up-to-date, by its line.
std::vector<std::string> outcomes(const CommandResult& result) {
    // The first word of each line stands for the outcome. Lines of standard output come before
    // those of standard error, so the order is the batch's only when all lines went to one of the
    // two.
    std::vector<std::string> found;
    for (const std::string& line : lines_of(result.out))
        found.push_back(line.substr(0, line.find(' ')));
    for (const std::string& line : lines_of(result.err))
        found.push_back(line.substr(0, line.find(' ')));
    return found;
}

// Writes a PDF as one written a minute ago: on a file system whose times go by whole seconds
// (Wine's here, FAT's), a document written within the same second as its PDF is not newer
// than it, and is converted again.
void write_pdf_a_minute_ago(const fs::path& path, const std::vector<std::string>& text) {
    testing::write_bytes(path, testing::make_pdf({text}));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

TEST(ArchiveBatchTest, UpToDateDocumentsAreSkippedAndOnlyThose) {
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directory(out);
    for (const char* name : {"a", "b", "c"})
        write_pdf_a_minute_ago(dir / (std::string(name) + ".pdf"), {name});
    const std::vector<std::string> args = {"-o", utf8(out), "--skip-up-to-date", "-j", "1",
                                           utf8(dir / "a.pdf"), utf8(dir / "b.pdf"), utf8(dir / "c.pdf")};
    ASSERT_EQ(convert(args).exit_code, 0);
    EXPECT_EQ(outcomes(convert(args)), (std::vector<std::string>{"Skipped", "Skipped", "Skipped"}));

    // b's PDF written since; c's document replaced by one of another program, newer still.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"b again"}}));
    // Taken before the document is rewritten and set after it, since rewriting gives the file a
    // new time. Five seconds on, c.docx is clearly newer than its PDF, so its age cannot be why it
    // is converted again.
    const auto later = fs::last_write_time(out / "c.docx") + std::chrono::seconds(5);
    as_saved_by_another_program(out / "c.docx");
    fs::last_write_time(out / "c.docx", later);
    const CommandResult again = convert(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    // Each file shows one case: a is unchanged and skipped, b has a PDF newer than its document,
    // and c has a new enough document that names another program.
    EXPECT_EQ(again.out, "Skipped " + utf8(dir / "a.pdf") + ": " + utf8(out / "a.docx") +
                             " is up to date\nConverted " + utf8(dir / "b.pdf") + " to " +
                             utf8(out / "b.docx") + "\nConverted " + utf8(dir / "c.pdf") + " to " +
                             utf8(out / "c.docx") + "\n");
    EXPECT_EQ(testing::document_lines(out / "b.docx"), std::vector<std::string>{"b again"});
}

// Both PDFs lead to out/report.docx, where the later of the batch wins.
TEST(ArchiveBatchTest, UpToDateKeepsTheLaterOfTwoDocumentsOfOneName) {
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "A");
    fs::create_directories(dir / "B");
    write_pdf_a_minute_ago(dir / "A" / "report.pdf", {"from A"});
    write_pdf_a_minute_ago(dir / "B" / "report.pdf", {"from B"});
    // A run stopped after the first of them, then the whole batch again.
    ASSERT_EQ(convert({"-o", utf8(out), utf8(dir / "A" / "report.pdf")}).exit_code, 0);
    const CommandResult resumed = convert({"-o", utf8(out), "--skip-up-to-date",
                                           utf8(dir / "A" / "report.pdf"), utf8(dir / "B" / "report.pdf")});
    // By time alone both would be skipped, since the document from A is newer than either PDF. B
    // must still be converted, or the resumed batch would end with A's text where a whole run
    // leaves B's.
    EXPECT_EQ(outcomes(resumed), (std::vector<std::string>{"Skipped", "Converted"}));
    EXPECT_EQ(testing::document_lines(out / "report.docx"), std::vector<std::string>{"from B"});
    // Run again, the document is B's and stays so.
    convert({"-o", utf8(out), "--skip-up-to-date", utf8(dir / "A" / "report.pdf"),
             utf8(dir / "B" / "report.pdf")});
    // The outcomes of this third run are not checked, only that the content is still B's.
    EXPECT_EQ(testing::document_lines(out / "report.docx"), std::vector<std::string>{"from B"});
}

// `count` PDFs of a few pages each in `folder`, named f00.pdf ...
std::vector<std::string> many_pdfs(const fs::path& folder, std::size_t count, std::size_t pages) {
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::vector<std::string>> text(pages);
        for (std::size_t p = 0; p < pages; ++p)
            text[p] = {"file " + std::to_string(i) + " page " + std::to_string(p)};
        // Two digits, as in f07 and f12, keep the order of names equal to the order of numbers for
        // up to 100 files.
        const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".pdf";
        testing::write_bytes(folder / name, testing::make_pdf(text));
        names.push_back(utf8(folder / name));
    }
    return names;
}

// Only the main text part of each document is kept, so differences in other parts do not count.
// The key is the bare file name, which lets the contents of two folders be compared directly.
std::map<std::string, std::string> documents_in(const fs::path& folder) {
    std::map<std::string, std::string> documents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".docx")
            documents[utf8(entry.path().filename())] =
                testing::read_zip_entries(entry.path()).at("word/document.xml");
    }
    return documents;
}

TEST(ArchiveBatchTest, InterruptedBatchResumedGivesTheDocumentsOfOneWholeRun) {
    TempDir dir;
    // Twelve files of 3000 pages make the run long enough to be stopped between its third file and
    // its last.
    const std::vector<std::string> pdfs = many_pdfs(dir / "in", 12, 3000);
    std::string list;
    for (const std::string& pdf : pdfs)
        list += pdf + "\n";
    testing::write_bytes(dir / "list.txt", list);
    const fs::path whole = dir / "whole";
    const fs::path resumed = dir / "resumed";
    fs::create_directories(whole);
    fs::create_directories(resumed);
    ASSERT_EQ(convert({"-o", utf8(whole), "--files-from", utf8(dir / "list.txt")}).exit_code, 0);

    const fs::path report = dir / "first.jsonl";
    try {
        testing::BackgroundProgram first({QUILLMERE_CONVERT_EXECUTABLE, "-o", utf8(resumed), "-j", "1",
                                          "--report", utf8(report), "--files-from",
                                          utf8(dir / "list.txt")},
                                         {});
        // Stopped once some files have ended, well before all have.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Waiting ends with three lines in the report, with the program's own end, or after 120
        // seconds, so a run that hangs cannot hold up the test for good.
        while (first.running() && lines_of(read_text(report)).size() < 3 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // SIGKILL cannot be caught, so the program has no chance to finish a file or tidy up.
        // Waiting for its end comes before the report is read, so that nothing is still being
        // written.
        first.interrupt("SIGKILL");
        first.wait();
    } catch (const testing::Unavailable& why) {
        GTEST_SKIP() << why.what();
    }
    const std::vector<std::string> first_lines = lines_of(read_text(report));
    for (const std::string& line : first_lines)
        EXPECT_TRUE(line.starts_with("{\"input\": ") && line.ends_with("}")) << line;
    if (first_lines.size() >= pdfs.size())
        GTEST_SKIP() << "the first run ended before it was stopped";

    const CommandResult second = convert({"-o", utf8(resumed), "--skip-up-to-date", "--report",
                                          utf8(dir / "second.jsonl"), "--files-from",
                                          utf8(dir / "list.txt")});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    const std::vector<std::string> outcomes_seen = outcomes(second);
    const auto skipped = std::count(outcomes_seen.begin(), outcomes_seen.end(), "Skipped");
    // At least as many, not exactly: the kill may fall after a document is saved but before its
    // line reaches the report.
    EXPECT_GE(skipped, static_cast<long>(first_lines.size()));
    EXPECT_LT(skipped, static_cast<long>(pdfs.size()));
    EXPECT_EQ(documents_in(resumed), documents_in(whole));
    // documents_in passes over files that do not end in .docx, so leftovers of the killed run are
    // looked for here by the start of their names.
    for (const auto& entry : fs::directory_iterator(resumed))
        EXPECT_FALSE(utf8(entry.path().filename()).starts_with(".qm")) << entry.path();
}

TEST(ArchiveBatchTest, ShardsConvertEachFileOnceAndTogetherWhatOneRunDoes) {
    TempDir dir;
    const std::vector<std::string> pdfs = many_pdfs(dir / "in", 40, 1);
    for (const char* folder : {"one", "apart", "together"})
        fs::create_directories(dir / folder);
    std::string list;
    for (const std::string& pdf : pdfs)
        list += pdf + "\n";
    testing::write_bytes(dir / "list.txt", list);
    // The inputs that a run reports as converted. A multiset keeps repeats, so a file converted by
    // two shares would show up twice.
    const auto converted_by = [&](const CommandResult& result) {
        std::multiset<std::string> files;
        // "Converted " is 10 characters long. In "Converted /in/f00.pdf to ..." the " to " is at
        // 21, which leaves the 11 characters of "/in/f00.pdf".
        for (const std::string& line : lines_of(result.out))
            files.insert(line.substr(10, line.find(" to ") - 10));
        return files;
    };
    const std::multiset<std::string> all = converted_by(
        convert({"-o", utf8(dir / "one"), "--files-from", utf8(dir / "list.txt")}));
    ASSERT_EQ(all.size(), pdfs.size());

    // One after another, then side by side.
    for (const bool side_by_side : {false, true}) {
        const fs::path out = dir / (side_by_side ? "together" : "apart");
        // Given its full size beforehand, so each thread writes to an element of its own and the
        // vector never moves while they run.
        std::vector<CommandResult> results(4);
        std::vector<std::thread> runs;
        for (std::size_t k = 0; k < 4; ++k) {
            // `k` is captured by value because the loop changes it while threads are running. The
            // rest is captured by reference and outlives them, as they are joined below.
            const auto run = [&, k] {
                results[k] = convert({"-o", utf8(out), "--shard", std::to_string(k + 1) + "/4",
                                      "--files-from", utf8(dir / "list.txt")});
            };
            if (side_by_side)
                runs.emplace_back(run);
            else
                run();
        }
        // Joining comes before any result is read. In the round of one after another there are no
        // threads and the loop does nothing.
        for (std::thread& run : runs)
            run.join();
        std::multiset<std::string> union_of_shards;
        for (const CommandResult& result : results) {
            EXPECT_EQ(result.exit_code, 0) << result.err;
            const std::multiset<std::string> files = converted_by(result);
            EXPECT_FALSE(files.empty());  // 40 names do not all hash into three shares
            union_of_shards.insert(files.begin(), files.end());
        }
        // Equal multisets mean that no file was left out and none was converted by two shares.
        EXPECT_EQ(union_of_shards, all);
        EXPECT_EQ(documents_in(out), documents_in(dir / "one"));
    }
}

TEST(ArchiveBatchTest, ShardAndItsUsageErrors) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));
    // In turn: a share below 1, one beyond the count, a count of zero, no slash, a letter, text
    // after the number, a negative share, nothing at all, and no count.
    for (const char* shard : {"0/4", "5/4", "1/0", "4", "a/4", "1/4x", "-1/4", "", "1/"}) {
        const CommandResult result = convert({"--shard", shard, utf8(dir / "a.pdf")});
        EXPECT_EQ(result.exit_code, 2) << shard;
        EXPECT_NE(result.err.find("--shard"), std::string::npos) << shard;
    }
    // One share of one holds every file.
    EXPECT_EQ(convert({"-o", utf8(dir.path()), "--shard=1/1", utf8(dir / "a.pdf")}).exit_code, 0);
}

}  // namespace
}  // namespace quillmere
