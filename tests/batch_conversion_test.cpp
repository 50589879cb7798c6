// The Convert command with the real reader and writer: the order of what it reports, the
// warnings, failures between good files, names and what stays on disk.
#include "conversion/batch_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"
#include "support/batch_recorder.h"
#include "support/docx_inspection.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using testing::TempDir;
using testing::entries_of;

using testing::BatchRecorder;
using testing::converted_entry;
using testing::done_entry;
using testing::error_entry_prefix;

// Gives each test a temporary root of its own with separate input and output directories, so a
// check that out is empty or holds a given document sees only what the batch wrote. The helpers
// put source files under in and return their paths for the selection, and recorder keeps the
// reports in the order they arrive.
class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(in);
        std::filesystem::create_directory(out);
    }
    // The outer vector holds pages and the inner one the lines of a page, so {{"one"}, {"two"}} is
    // two pages of one line each. A name may lead into a subdirectory, which the test creates
    // beforehand.
    std::filesystem::path pdf(const std::string& name,
                              const std::vector<std::vector<std::string>>& pages) {
        const auto path = in / name;
        testing::write_bytes(path, testing::make_pdf(pages));
        return path;
    }
    // The content lacks a PDF header, so the file opens normally and fails later, as not_a_pdf
    // rather than input_file.
    std::filesystem::path junk(const std::string& name) {
        const auto path = in / name;
        testing::write_bytes(path, "<html>not a pdf</html>");
        return path;
    }

    // The order of declaration matters: in and out are built from root, so root must come before
    // them. They are only paths until SetUp makes the directories.
    TempDir root;
    std::filesystem::path in = root / "in";
    std::filesystem::path out = root / "out";
    BatchRecorder recorder;
};

TEST_F(BatchTest, FailedFileIsReportedBetweenItsNeighboursAndTheBatchGoesOn) {
    const auto first = pdf("first.pdf", {{"one"}, {"two"}});
    const auto bad = junk("bad.pdf");
    const auto third = pdf("third.pdf", {{"three"}});
    convert_pdfs_to_word({{first, bad, third}, out}, recorder);

    // An assertion that stops the test, because the indexing below would run past the end of a
    // shorter log. Three files and the closing entry make four.
    ASSERT_EQ(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log[0], converted_entry(first, out / "first.docx"));
    EXPECT_THAT(recorder.log[1], StartsWith(error_entry_prefix(bad)));
    EXPECT_EQ(recorder.log[1],
              error_entry_prefix(bad) + "The file is not a PDF document (it has no PDF header)");
    EXPECT_EQ(recorder.log[2], converted_entry(third, out / "third.docx"));
    EXPECT_EQ(recorder.log[3], done_entry);
    // Only failures add a category, so the two good files leave no trace here.
    EXPECT_THAT(recorder.failure_categories, ElementsAre(ErrorCategory::not_a_pdf));
    EXPECT_EQ(testing::document_lines(out / "first.docx"),
              (std::vector<std::string>{"one", "<break>", "two"}));
}

// The two files fail for different reasons, one at opening and one at its content, and neither
// keeps the batch from its closing entry.
TEST_F(BatchTest, EveryFileFailingStillEndsWithDone) {
    const auto missing = in / "missing.pdf";
    const auto bad = junk("bad.pdf");
    convert_pdfs_to_word({{missing, bad}, out}, recorder);
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log[0], error_entry_prefix(missing) + "Cannot open " + missing.string() +
                                   ": No such file or directory");
    EXPECT_THAT(recorder.log[1], StartsWith(error_entry_prefix(bad)));
    EXPECT_EQ(recorder.log[2], done_entry);
    EXPECT_THAT(recorder.failure_categories,
                ElementsAre(ErrorCategory::input_file, ErrorCategory::not_a_pdf));
    // A file that fails while being read must not leave an empty or partial document behind.
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The exact match on one entry also shows that a refused selection gets no closing entry. With
// both parts missing, the file warning wins, so the files are checked before the directory.
TEST_F(BatchTest, MissingSelectionGivesOneWarningAndNothingElse) {
    const auto file = pdf("a.pdf", {{"a"}});
    const std::string file_warning =
        "warning|No file selected|Please select at least one PDF file.";
    const std::string dir_warning =
        "warning|No directory selected|Please select a directory to save the Word files.";
    const std::vector<std::pair<Selection, std::string>> cases = {
        {{{}, out}, file_warning},
        {{{file}, {}}, dir_warning},
        {{{}, {}}, file_warning},
    };
    for (const auto& [selection, warning] : cases) {
        // A recorder for each case, since entries from an earlier one would break the exact match.
        BatchRecorder fresh;
        convert_pdfs_to_word(selection, fresh);
        EXPECT_THAT(fresh.log, ElementsAre(warning));
    }
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// Both conversions are reported as successes to the same target, although only the later text
// remains on disk.
TEST_F(BatchTest, SameBaseNameWritesOneDocumentTheLaterWinning) {
    std::filesystem::create_directory(in / "other");
    const auto earlier = pdf("report.pdf", {{"earlier"}});
    // The upper-case extension must be dropped like the lower-case one, or the two files would not
    // meet at report.docx.
    const auto later = pdf("other/report.PDF", {{"later"}});
    convert_pdfs_to_word({{earlier, later}, out}, recorder);
    const auto target = out / "report.docx";
    EXPECT_THAT(recorder.log, ElementsAre(converted_entry(earlier, target),
                                          converted_entry(later, target), done_entry));
    EXPECT_EQ(testing::document_lines(out / "report.docx"), std::vector<std::string>{"later"});
}

TEST_F(BatchTest, DirectoryRemovedAfterChoosingFailsEachFileAtItsSave) {
    const auto a = pdf("a.pdf", {{"a"}});
    const auto b = pdf("b.pdf", {{"b"}});
    // This call removes only an empty directory, which out still is at this point. The batch
    // neither recreates it nor stops early: each PDF is read and then fails at its own save, hence
    // output_file twice.
    std::filesystem::remove(out);
    convert_pdfs_to_word({{a, b}, out}, recorder);
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log[0], error_entry_prefix(a) + "Cannot write " + (out / "a.docx").string() +
                                   ": No such file or directory");
    EXPECT_THAT(recorder.log[1], StartsWith(error_entry_prefix(b)));
    EXPECT_EQ(recorder.log[2], done_entry);
    EXPECT_THAT(recorder.failure_categories,
                ElementsAre(ErrorCategory::output_file, ErrorCategory::output_file));
}

// No pages is not an error: a document is still written, and it has no lines.
TEST_F(BatchTest, PdfWithoutPagesCountsAsConverted) {
    const auto empty = pdf("empty.pdf", {});
    convert_pdfs_to_word({{empty}, out}, recorder);
    EXPECT_THAT(recorder.log, ElementsAre(converted_entry(empty, out / "empty.docx"), done_entry));
    EXPECT_TRUE(testing::document_lines(out / "empty.docx").empty());
}

TEST_F(BatchTest, ConsoleFailureIsReportedAfterTheDocumentIsSaved) {
    const auto a = pdf("a.pdf", {{"a"}});
    // The empty text must still count as a failure. The entry expected below is therefore the bare
    // prefix with nothing after it, not a success.
    recorder.console_failure = "";  // a failure whose description is empty
    convert_pdfs_to_word({{a}, out}, recorder);
    EXPECT_THAT(recorder.log, ElementsAre(error_entry_prefix(a), done_entry));
    // The document stays on disk although its file was reported as failed, because saving comes
    // before the console line.
    EXPECT_EQ(testing::document_lines(out / "a.docx"), std::vector<std::string>{"a"});
}

// When reporting a failure itself throws, the exception leaves the batch instead of being treated
// as one more failed file. The bad file comes first, so the empty output directory proves that the
// good one was never converted.
TEST_F(BatchTest, FailingDialogEndsTheBatch) {
    const auto bad = junk("bad.pdf");
    const auto good = pdf("good.pdf", {{"good"}});
    recorder.failure_report_fails = true;
    EXPECT_THROW(convert_pdfs_to_word({{bad, good}, out}, recorder), std::runtime_error);
    // One entry means that no closing entry followed the failed report.
    EXPECT_EQ(recorder.log.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The old contents are not valid documents, so reading "fresh" back shows that a.docx was replaced
// as a whole. b.pdf fails before anything is saved, so its old output keeps its bytes.
TEST_F(BatchTest, ExistingOutputIsReplacedOrKeptWhenItsFileFails) {
    const auto a = pdf("a.pdf", {{"fresh"}});
    const auto b = junk("b.pdf");
    testing::write_bytes(out / "a.docx", "old a");
    testing::write_bytes(out / "b.docx", "old b");
    convert_pdfs_to_word({{a, b}, out}, recorder);
    EXPECT_EQ(testing::document_lines(out / "a.docx"), std::vector<std::string>{"fresh"});
    EXPECT_EQ(testing::read_bytes(out / "b.docx"), "old b");
    // A second press converts the same selection again.
    BatchRecorder again;
    // The second run finds a.docx already there and must report as the first did: one conversion,
    // one failure and the closing entry.
    convert_pdfs_to_word({{a, b}, out}, again);
    EXPECT_EQ(again.log.size(), 3u);
}

// Both fields are bare names; the test joins them to an input folder and an output directory of
// its own.
struct NameCase {
    const char* file_name;
    const char* output_name;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NameCase& test_case, std::ostream* out) {
    *out << test_case.file_name;
}

class BaseNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BaseNameTest, OutputNameFollowsTheRule) {
    // The dots in both directories check that only the last component of the input path is
    // searched for an extension. Neither directory is created, as only paths are compared.
    const std::filesystem::path dir = "/chosen/dir.with.dots";
    EXPECT_EQ(docx_path_for(std::filesystem::path("/some/folder.v2") / GetParam().file_name, dir),
              dir / GetParam().output_name);
}

// Only the last extension goes, whatever it is, so annual.report.final.pdf keeps two of its dots
// and scan.tiff is treated like a PDF. A name without an extension gains one. For ".pdf" the rule
// differs from std::filesystem, which sees a name without an extension there: replace_extension
// would give ".pdf.docx", not ".docx".
INSTANTIATE_TEST_SUITE_P(
    Table, BaseNameTest,
    ::testing::Values(NameCase{"report.pdf", "report.docx"}, NameCase{"REPORT.PDF", "REPORT.docx"},
                      NameCase{"annual.report.final.pdf", "annual.report.final.docx"},
                      NameCase{"notes", "notes.docx"}, NameCase{"notes.", "notes.docx"},
                      NameCase{"scan.tiff", "scan.docx"}, NameCase{".hidden.pdf", ".hidden.docx"},
                      NameCase{".pdf", ".docx"}));

// What Windows finds wrong with a name, on every system (FAT's folders on Linux keep its
// rules but for the devices): the name of a device, whatever follows it, in any case and
// with the spaces before its first dot, but not a longer name or another number; the
// characters it does not allow; a last dot or space.
struct WindowsNameCase {
    const char* name;
    const char* problem;
};

void PrintTo(const WindowsNameCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class WindowsNameTest : public ::testing::TestWithParam<WindowsNameCase> {};

// The words a failure gives for the problem ("" for none).
std::string problem_words(const std::optional<NameProblem>& problem) {
    return problem ? failures::words_for(*problem) : "";
}

TEST_P(WindowsNameTest, ProblemIsNamed) {
    EXPECT_EQ(problem_words(windows_name_problem(path_from_utf8(GetParam().name))),
              GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsNameTest,
    ::testing::Values(
        WindowsNameCase{"con.docx", "(CON is reserved for a device)"},
        WindowsNameCase{"Nul.tar.docx", "(NUL is reserved for a device)"},
        WindowsNameCase{"aux .docx", "(AUX is reserved for a device)"},
        WindowsNameCase{"prn", "(PRN is reserved for a device)"},
        WindowsNameCase{"com1.docx", "(COM1 is reserved for a device)"},
        WindowsNameCase{"LPT9.docx", "(LPT9 is reserved for a device)"},
        WindowsNameCase{"com\xC2\xB9.docx", "(COM\xC2\xB9 is reserved for a device)"},
        WindowsNameCase{"lpt\xC2\xB3.docx", "(LPT\xC2\xB3 is reserved for a device)"},
        WindowsNameCase{"com10.docx", ""}, WindowsNameCase{"com0.docx", ""},
        WindowsNameCase{"console.docx", ""}, WindowsNameCase{" con.docx", ""},
        WindowsNameCase{"report-con.docx", ""},
        WindowsNameCase{"c:escaped.docx", "(it holds the character :)"},
        WindowsNameCase{"a|b.docx", "(it holds the character |)"},
        WindowsNameCase{"why?.docx", "(it holds the character ?)"},
        WindowsNameCase{"tab\there.docx", "(it holds a control character)"},
        WindowsNameCase{"delete\x7f.docx", ""}, WindowsNameCase{"notes.", "(it ends in a dot)"},
        WindowsNameCase{"notes ", "(it ends in a space)"}));

TEST(FatNameTest, KeepsWindowsRulesButForTheDevices) {
    EXPECT_EQ(problem_words(windows_name_problem("con.docx", false)), "");
    EXPECT_EQ(problem_words(windows_name_problem("a*b.docx", false)), "(it holds the character *)");
}

// The document's path is the converter's to form, and has the system's own separator
// throughout ("\\" on Windows, where a folder may be given with either), however the folder
// was given; one separator goes between the folder and the name.
TEST(OutputPathTest, FormedWithTheSystemsSeparatorThroughout) {
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string expected = separator + "out" + separator + "docs" + separator + "a.docx";
    EXPECT_EQ(docx_path_for("in/a.pdf", "/out/docs/").string(), expected);
    EXPECT_EQ(docx_path_for("in/a.pdf", "/out/docs").string(), expected);
}

// A PDF whose name starts with a drive and a colon, as Linux may name a file: on Windows its
// document's path joined to the folder would be one on drive C ("c:escaped.docx", written
// to C:\\escaped.docx), so the file fails, naming the document it cannot write; elsewhere
// the name is an ordinary one, and its document is in the folder. Nothing is written
// outside the folder either way.
TEST_F(BatchTest, DocumentOfANameWithADriveStaysInTheOutputFolderOrFails) {
    const auto escaped = testing::inside(in, "c:escaped.pdf");
    testing::write_bytes(escaped, testing::make_pdf({{"escaped"}}));
    // Removed by its own path before the folder goes: under Wine a listing of the folder
    // gives its name, which the C++ library then joins to the folder as a path on drive C.
    const std::shared_ptr<void> removed(nullptr, [&escaped](void*) {
        std::error_code ignored;
        std::filesystem::remove(escaped, ignored);
    });
    const auto good = pdf("good.pdf", {{"good"}});
    // Where a drive-relative path leads: the working directory of drive C on Windows, this
    // process's elsewhere. A file there from before stays as it was.
    const std::filesystem::path outside = "c:escaped.docx";
    std::optional<std::filesystem::file_time_type> outside_before;
    if (std::filesystem::exists(outside))
        outside_before = std::filesystem::last_write_time(outside);
    convert_pdfs_to_word({{escaped, good}, out}, recorder);

    const std::filesystem::path document = testing::inside(out, "c:escaped.docx");
    ASSERT_EQ(recorder.log.size(), 3u) << ::testing::PrintToString(recorder.log);
    if (recorder.log[0].starts_with("error|")) {
        EXPECT_THAT(recorder.log[0],
                    StartsWith(error_entry_prefix(escaped) + "Cannot write " +
                               path_to_utf8(document) + ": "));
        EXPECT_THAT(entries_of(out), ElementsAre("good.docx"));
    } else {
        EXPECT_EQ(recorder.log[0], converted_entry(escaped, document));
        EXPECT_THAT(entries_of(out), ElementsAre("c:escaped.docx", "good.docx"));
    }
    EXPECT_EQ(recorder.log[1], converted_entry(good, out / "good.docx"));
    if (outside_before) {
        EXPECT_EQ(std::filesystem::last_write_time(outside), *outside_before);
    } else {
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
}

// What is reported converted is on disk first: its bytes, then its name. The saves tell of
// each flush as it returns (listen_to_flushes) and the observer of each line, in one log:
// each document's bytes are flushed, then its folder's names, before its line. Whether a
// document is new or replaces one, a file alone or files one after another or at once.
struct FlushOrderCase {
    const char* name;
    std::size_t jobs;
    int files;
    bool replacing;
};

using testing::named_cases::PrintTo;

class FlushOrderTest : public ::testing::TestWithParam<FlushOrderCase> {};

TEST_P(FlushOrderTest, ADocumentIsReportedOnlyOnceItAndItsNameAreFlushed) {
    TempDir root;
    const auto in = root / "in";
    const auto out = root / "out";
    std::filesystem::create_directory(in);
    std::filesystem::create_directory(out);
    std::vector<std::filesystem::path> pdfs;
    for (int i = 0; i < GetParam().files; ++i) {
        const std::string name = "file" + std::to_string(i);
        pdfs.push_back(in / (name + ".pdf"));
        testing::write_bytes(pdfs.back(), testing::make_pdf({{"page of " + name}}));
        if (GetParam().replacing)
            testing::write_bytes(out / (name + ".docx"), "old");
    }
    std::mutex mutex;
    std::vector<std::string> log;
    struct Observer final : BatchObserver {
        std::mutex& mutex;
        std::vector<std::string>& log;
        Observer(std::mutex& m, std::vector<std::string>& l) : mutex(m), log(l) {}
        void warn(const Notice&) override {}
        void converted(const std::string& line) override {
            const std::lock_guard lock(mutex);
            log.push_back(line);
        }
        void failed(const Notice& error, ErrorCategory) override {
            const std::lock_guard lock(mutex);
            log.push_back(error.text);
        }
        void batch_failed(const Notice&) override {}
        void finished(const Notice&) override {}
    } observer(mutex, log);
    listen_to_flushes([&](const std::filesystem::path& flushed) {
        const std::lock_guard lock(mutex);
        log.push_back("flushed " + path_to_utf8(flushed));
    });
    BatchOptions options;
    options.jobs = GetParam().jobs;
    convert_pdfs_to_word({pdfs, out}, observer, options);
    listen_to_flushes({});

    const auto at = [&](const std::string& entry, std::size_t from) {
        const auto found = std::find(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), entry);
        return static_cast<std::size_t>(found - log.begin());
    };
    std::size_t previous_line = 0;
    for (const auto& pdf : pdfs) {
        const std::filesystem::path docx = docx_path_for(pdf, out);
        const std::size_t line =
            at("Converted " + path_to_utf8(pdf) + " to " + path_to_utf8(docx), 0);
        ASSERT_LT(line, log.size()) << ::testing::PrintToString(log);
        EXPECT_GE(line, previous_line);  // in the batch's order
        previous_line = line;
        const std::size_t bytes = at("flushed " + path_to_utf8(docx), 0);
        const std::size_t name = at("flushed " + path_to_utf8(out), bytes);
        EXPECT_LT(bytes, name) << ::testing::PrintToString(log);
        EXPECT_LT(name, line) << ::testing::PrintToString(log);
        EXPECT_EQ(testing::document_lines(docx),
                  std::vector<std::string>{"page of " + path_to_utf8(base_name_of(pdf))});
    }
    EXPECT_THAT(entries_of(out), ::testing::SizeIs(pdfs.size()));  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(
    Batch, FlushOrderTest,
    ::testing::Values(FlushOrderCase{"Alone", 1, 1, false},
                      FlushOrderCase{"AloneReplacing", 1, 1, true},
                      FlushOrderCase{"OneAfterAnother", 1, 6, false},
                      FlushOrderCase{"OneAfterAnotherReplacing", 1, 6, true},
                      FlushOrderCase{"AtOnce", 3, 6, false},
                      FlushOrderCase{"AtOnceReplacing", 3, 6, true}),
    testing::named_cases::CaseName());

}  // namespace
}  // namespace quillmere
