// Robustness on the output side and of the file systems written to: failures while a
// batch writes its documents, a document that may not be written or that symbolic links
// lead to, files another program holds open (Windows), and a USB stick's FAT file system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/batch_conversion.h"
#include "conversion/platform/files.h"
#include "robustness/robustness.h"
#include "support/batch_recorder.h"
#include "support/budgets.h"
#include "support/docx_inspection.h"
#include "support/hostile_fixtures.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/process_limits.h"
#include "support/processes.h"
#include "support/system_words.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

using testing::BatchRecorder;
using testing::converted_entry;
using testing::done_entry;
using testing::entries_of;
using testing::error_entry_prefix;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

using robustness::bomb_refused_by_a_budget;
using robustness::incompressible_pdf;
using robustness::make_encrypted;
using robustness::previous_document;
using robustness::UsbStickTest;

// ---------------------------------------------------------------------------------------
// Output side: a batch of first.pdf then second.pdf into a directory that already holds a
// first.docx from before. Whatever fails, that document keeps every byte and its time, and
// no temporary file is left behind.

const fs::file_time_type previous_time =
    fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

// What a case needs undone once its batch is over.
using Undo = std::shared_ptr<void>;
Undo undo_with(std::function<void()> action) {
    return {nullptr, [action](void*) { action(); }};
}

struct OutputScene {
    fs::path save_dir;
    std::string skip;  // why the case cannot run here, when it cannot
    Undo undo;
};

struct OutputCase {
    std::string name;
    // Writes first.pdf; by default a small good PDF.
    std::function<void(const fs::path&)> first_input;
    // Sets the scene once root/out exists; first.docx from before is written afterwards
    // wherever the chosen directory can hold it and nothing else stands at its place.
    std::function<OutputScene(const fs::path& out)> arrange;
    // What kind of failure the first file has, which always fails; and fragments of the two
    // files' messages, "{target}" standing for the document's path (an empty fragment for
    // the first file: with a message of any wording; for the second file: it converts).
    ErrorCategory first_category;
    std::string first_failure;
    std::string second_failure;
};

OutputScene in(const fs::path& dir) {
    return {dir, "", nullptr};
}

// A tiny file system of 64 kB mounted on `dir`, when this process may mount one.
OutputScene tiny_file_system(const fs::path& dir) {
    if (!testing::running_as_root())
        return {dir, "mounting a tmpfs needs root", nullptr};
    const auto mounted =
        testing::run_command({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.string()});
    if (mounted.exit_code != 0)
        return {dir, "cannot mount a tmpfs here: " + mounted.err, nullptr};
    return {dir, "", undo_with([dir] { testing::run_command({"umount", dir.string()}); })};
}

// Files this process writes may not grow beyond `bytes` while the scene lasts.
OutputScene file_size_limit(const fs::path& dir, std::uint64_t bytes) {
    auto limit = std::make_shared<testing::FileSizeLimit>(bytes);
    if (!limit->active())
        return {dir, "cannot lower the file size limit", nullptr};
    return {dir, "", limit};
}

std::vector<OutputCase> output_cases() {
    const auto big = [](const fs::path& path) {
        testing::write_bytes(path, incompressible_pdf(300 << 10));
    };
    const auto same = [](const fs::path& out) { return in(out); };
    return {
        {"ChosenDirectoryRemoved", nullptr,
         [](const fs::path& out) {
             fs::remove_all(out);
             return in(out);
         },
         ErrorCategory::output_file, "Cannot write {target}: No such file or directory",
         "Cannot write {target}: No such file or directory"},
        {"OutputPathTakenByADirectory", nullptr,
         [](const fs::path& out) {
             fs::create_directory(out / "first.docx");
             testing::write_bytes(out / "first.docx" / "inside.txt", previous_document);
             return in(out);
         },
         ErrorCategory::output_file, "Cannot write {target}: Is a directory", ""},
        {"ChosenPathUnderARegularFile", nullptr,
         [](const fs::path& out) {
             testing::write_bytes(out / "first.docx", previous_document);
             fs::last_write_time(out / "first.docx", previous_time);
             return in(out / "first.docx");
         },
         ErrorCategory::output_file, "Cannot write {target}: " + testing::path_through_a_file_words(),
         "Cannot write {target}: " + testing::path_through_a_file_words()},
        {"DiskFull", big, tiny_file_system, ErrorCategory::output_file, "No space left on device",
         ""},
        {"FileSizeLimitReached", big,
         [](const fs::path& out) { return file_size_limit(out, 64 << 10); },
         ErrorCategory::output_file, "File too large", ""},
        {"InputMissing", [](const fs::path&) {}, same, ErrorCategory::input_file,
         "No such file or directory", ""},
        {"InputNotAPdf",
         [](const fs::path& path) { testing::write_bytes(path, "<html>not a pdf</html>"); }, same,
         ErrorCategory::not_a_pdf, "no PDF header", ""},
        {"InputNeedsAPassword", make_encrypted, same, ErrorCategory::password,
         "protected by a password", ""},
        // A bomb that the program's own budget refuses within a second or so.
        {"InputRefusedByTheBudget",
         [](const fs::path& path) { testing::write_bytes(path, bomb_refused_by_a_budget()); },
         same, ErrorCategory::time_budget, "", ""},
        {"InputPageUnreadable",
         [](const fs::path& path) { testing::write_bytes(path, testing::pdf_with_missing_page()); },
         same, ErrorCategory::damaged_pdf, "Cannot read page 2", ""},
    };
}

std::string with_target(std::string text, const fs::path& target) {
    const auto at = text.find("{target}");
    return at == std::string::npos ? text : text.replace(at, 8, target.string());
}

class OutputSideTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputSideTest, FailureKeepsWhatWasThereAndLeavesNothingBehind) {
    const OutputCase& row = GetParam();
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const fs::path first = in / "first.pdf";
    const fs::path second = in / "second.pdf";
    if (row.first_input) {
        SKIP_IF_UNAVAILABLE(row.first_input(first));
    } else {
        testing::write_bytes(first, testing::make_pdf({{"first"}}));
    }
    testing::write_bytes(second, testing::make_pdf({{"second"}}));

    const OutputScene scene = row.arrange(out);
    if (!scene.skip.empty())
        GTEST_SKIP() << scene.skip;
    const bool writes_previous =
        fs::is_directory(scene.save_dir) && !fs::exists(out / "first.docx");
    if (writes_previous) {
        testing::write_bytes(out / "first.docx", previous_document);
        fs::last_write_time(out / "first.docx", previous_time);
    }
    // The time as the file system keeps it (some keep it less finely than it was given).
    std::optional<fs::file_time_type> kept_time;
    if (fs::is_regular_file(out / "first.docx"))
        kept_time = fs::last_write_time(out / "first.docx");

    BatchRecorder recorder;
    // The budgets hold the case about them to the program's own; the others have plenty.
    BatchOptions options;
    if (row.first_category != ErrorCategory::time_budget)
        options = testing::with_ample_budget();
    convert_pdfs_to_word({{first, second}, scene.save_dir}, recorder, options);

    ASSERT_EQ(recorder.log.size(), 3u) << ::testing::PrintToString(recorder.log);
    ASSERT_THAT(recorder.log[0], StartsWith(error_entry_prefix(first)));
    EXPECT_GT(recorder.log[0].size(), error_entry_prefix(first).size());
    ASSERT_FALSE(recorder.failure_categories.empty());
    if (row.first_category == ErrorCategory::time_budget) {
        EXPECT_THAT(recorder.failure_categories[0],
                    AnyOf(ErrorCategory::time_budget, ErrorCategory::memory_budget));
    } else {
        EXPECT_EQ(recorder.failure_categories[0], row.first_category);
    }
    EXPECT_THAT(recorder.log[0],
                HasSubstr(with_target(row.first_failure, scene.save_dir / "first.docx")));
    if (row.second_failure.empty()) {
        EXPECT_EQ(recorder.log[1], converted_entry(second, scene.save_dir / "second.docx"));
        EXPECT_EQ(testing::document_lines(scene.save_dir / "second.docx"),
                  std::vector<std::string>{"second"});
    } else {
        EXPECT_THAT(recorder.log[1], StartsWith(error_entry_prefix(second)));
        EXPECT_THAT(recorder.log[1],
                    HasSubstr(with_target(row.second_failure, scene.save_dir / "second.docx")));
    }
    EXPECT_EQ(recorder.log[2], done_entry);

    if (!fs::exists(out))
        return;  // the directory removed stays removed
    std::vector<std::string> expected{"first.docx"};
    if (row.second_failure.empty())
        expected.push_back("second.docx");
    EXPECT_EQ(entries_of(out), expected);
    if (fs::is_directory(out / "first.docx")) {
        EXPECT_EQ(entries_of(out / "first.docx"), std::vector<std::string>{"inside.txt"});
        EXPECT_EQ(testing::read_bytes(out / "first.docx" / "inside.txt"), previous_document);
    } else {
        EXPECT_EQ(testing::read_bytes(out / "first.docx"), previous_document);
        EXPECT_EQ(fs::last_write_time(out / "first.docx"), kept_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Robustness, OutputSideTest, ::testing::ValuesIn(output_cases()),
                         CaseName());

// ---------------------------------------------------------------------------------------
// What the user set on the document's place: a document they may not write is not
// replaced, and a symbolic link is followed to the file it leads to, which is replaced in its
// own folder while the links stay. Run through the command-line converter as an
// unprivileged user, as root may write anything.

struct LinkedOrLocked {
    std::string name;
    // Sets the scene in root, where out/ holds the output path first.docx (or a link there);
    // returns the file the document must end up in, or that must stay as it was.
    std::function<fs::path(const fs::path& root)> arrange;
    std::string failure;  // a fragment of the message, or "" when it converts
};

// Every symbolic link under `root`, with where it leads.
std::map<fs::path, fs::path> links_under(const fs::path& root) {
    std::map<fs::path, fs::path> links;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink())
            links[entry.path()] = fs::read_symlink(entry.path());
    }
    return links;
}

std::vector<std::string> temporary_files_under(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".tmp")
            found.push_back(entry.path().string());
    }
    return found;
}

fs::path previous_document_at(const fs::path& path) {
    testing::write_bytes(path, previous_document);
    return path;
}

const std::vector<LinkedOrLocked> linked_or_locked_cases = {
    {"ReadOnlyDocument",
     [](const fs::path& root) {
         const fs::path document = previous_document_at(root / "out" / "first.docx");
         fs::permissions(document,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return document;
     },
     testing::read_only_document_words()},
    {"LinkToADocument",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         const fs::path document = previous_document_at(root / "elsewhere" / "real.docx");
         fs::create_symlink("../elsewhere/real.docx", root / "out" / "first.docx");
         return document;
     },
     ""},
    {"ChainOfLinks",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         const fs::path document = previous_document_at(root / "elsewhere" / "real.docx");
         fs::create_symlink(document, root / "elsewhere" / "hop.docx");
         fs::create_symlink("../elsewhere/hop.docx", root / "out" / "first.docx");
         return document;
     },
     ""},
    {"DanglingLink",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         fs::create_symlink(root / "elsewhere" / "new.docx", root / "out" / "first.docx");
         return root / "elsewhere" / "new.docx";
     },
     ""},
    {"LinkToAFolder",
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         fs::create_symlink(root / "elsewhere", root / "out" / "first.docx");
         return root / "elsewhere";
     },
     "Is a directory"},
    {"LinkIntoAFolderThatMayNotBeWritten",
     [](const fs::path& root) {
         fs::create_directory(root / "locked");
         const fs::path document = previous_document_at(root / "locked" / "real.docx");
         fs::create_symlink(document, root / "out" / "first.docx");
         return document;
     },
     "Permission denied"},
};

class LinkedOrLockedTest : public ::testing::TestWithParam<LinkedOrLocked> {};

TEST_P(LinkedOrLockedTest, PlainWriteRulesHoldAndLinksStay) {
    const LinkedOrLocked& row = GetParam();
    if (testing::running_as_root() && !testing::can_switch_to_unprivileged_user())
        GTEST_SKIP() << "running as root, and the user nobody cannot run programs here";
    TempDir root;
    fs::create_directory(root / "in");
    fs::create_directory(root / "out");
    testing::write_bytes(root / "in" / "first.pdf", testing::make_pdf({{"first"}}));
    fs::path file;
    try {
        file = row.arrange(root.path());
    } catch (const fs::filesystem_error& error) {
        // The C++ library of the Windows build (MinGW's) makes no symbolic links.
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.what();
    }
    testing::give_to_unprivileged_user(root.path());
    if (fs::exists(root / "locked")) {
        fs::permissions(root / "locked",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const auto links = links_under(root.path());
    const bool existed = fs::exists(file);
    const auto permissions = fs::status(file).permissions();

    const testing::CommandResult result = testing::run_command(
        testing::as_unprivileged_user({QUILLMERE_CONVERT_EXECUTABLE, "-o", (root / "out").string(),
                                       (root / "in" / "first.pdf").string()}));

    const fs::path output = root / "out" / "first.docx";
    if (row.failure.empty()) {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, "Converted " + (root / "in" / "first.pdf").string() + " to " +
                                  output.string() + "\n");
        EXPECT_EQ(testing::document_lines(file), std::vector<std::string>{"first"});
    } else {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "Error converting " + (root / "in" / "first.pdf").string() +
                                  ": Cannot write " + output.string() + ": " + row.failure + "\n");
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(testing::read_bytes(file), previous_document);
        }
    }
    EXPECT_EQ(links_under(root.path()), links);
    if (existed) {
        EXPECT_EQ(fs::status(file).permissions(), permissions);
    }
    EXPECT_EQ(temporary_files_under(root.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Robustness, LinkedOrLockedTest,
                         ::testing::ValuesIn(linked_or_locked_cases), CaseName());

// ---------------------------------------------------------------------------------------
// Files that another program holds open (Windows, where a program may keep a file from the
// others: Word the document it has open, a program that writes a PDF that PDF). A batch of
// first.pdf then second.pdf into out/, which holds a first.docx from before: the file whose
// PDF or document is held fails saying so, the document from before keeps every byte, no
// temporary file is left, and the next file converts.

struct HeldOpen {
    std::string name;
    bool document;  // out/first.docx is held; otherwise in/first.pdf
    testing::FileHeldOpen::Sharing sharing;
};

const std::vector<HeldOpen> held_open_cases = {
    {"DocumentSharedWithNobody", true, testing::FileHeldOpen::Sharing::none},
    {"DocumentSharedForReadingAsWordKeepsIt", true, testing::FileHeldOpen::Sharing::reading},
    {"PdfWrittenAndSharedWithNobody", false, testing::FileHeldOpen::Sharing::none},
    {"PdfWrittenAndSharedForReading", false, testing::FileHeldOpen::Sharing::reading},
};

class HeldOpenTest : public ::testing::TestWithParam<HeldOpen> {};

TEST_P(HeldOpenTest, FailsSayingSoAndTheBatchGoesOn) {
    const HeldOpen& row = GetParam();
    TempDir root;
    const fs::path out = root / "out";
    fs::create_directory(root / "in");
    fs::create_directory(out);
    const fs::path first = root / "in" / "first.pdf";
    const fs::path second = root / "in" / "second.pdf";
    testing::write_bytes(first, testing::make_pdf({{"first"}}));
    testing::write_bytes(second, testing::make_pdf({{"second"}}));
    testing::write_bytes(out / "first.docx", previous_document);
    std::optional<testing::FileHeldOpen> held;
    SKIP_IF_UNAVAILABLE(held.emplace(row.document ? out / "first.docx" : first, row.sharing));

    BatchRecorder recorder;
    convert_pdfs_to_word({{first, second}, out}, recorder, testing::with_ample_budget());
    held->let_go();

    const std::string failure = row.document ? "Cannot write " + path_to_utf8(out / "first.docx")
                                             : "Cannot open " + path_to_utf8(first);
    EXPECT_THAT(recorder.log,
                ElementsAre(error_entry_prefix(first) + failure + ": it is open in another program",
                            converted_entry(second, out / "second.docx"), done_entry));
    EXPECT_EQ(entries_of(out), (std::vector<std::string>{"first.docx", "second.docx"}));
    EXPECT_EQ(testing::read_bytes(out / "first.docx"), previous_document);
    EXPECT_EQ(testing::document_lines(out / "second.docx"), std::vector<std::string>{"second"});
}

INSTANTIATE_TEST_SUITE_P(Robustness, HeldOpenTest, ::testing::ValuesIn(held_open_cases),
                         CaseName());

// ---------------------------------------------------------------------------------------
// A USB stick's folder: a FAT file system, which takes names that differ in case only for
// one, keeps no permission bits, makes no unnamed files and forbids some characters in
// names (UsbStickTest, robustness.h: each test mounts its own at root/usb through FUSE, as
// root, runs the command-line converter in root, and is skipped, saying why, where it cannot
// mount one). Its names are tried in file_names_test.cpp, a save interrupted on it in
// interruptions_test.cpp.

TEST_F(UsbStickTest, FolderIsFoundToIgnoreCaseAndIsLeftAsItWas) {
    EXPECT_TRUE(folder_folds_case(usb_));
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{});
    // The folder of the test's own files, as its file system has it.
    testing::write_bytes(root_ / "probe", "");
    EXPECT_EQ(folder_folds_case(root_.path()), fs::exists(root_ / "PROBE"));
}

// Two PDFs of one name but for its case, converted at once: the earlier one takes long to
// read (3,000 pages), the later one none. Their documents are one file there, written in
// the order of the PDFs: the later one's is left.
TEST_F(UsbStickTest, DocumentsOfNamesThatDifferInCaseOnlyAreWrittenInTheOrderOfTheirPdfs) {
    fs::create_directory(root_ / "A");
    fs::create_directory(root_ / "B");
    testing::write_bytes(root_ / "A" / "Report.pdf",
                         testing::make_pdf(std::vector<std::vector<std::string>>(
                             3000, std::vector<std::string>(40, "a line of the long report"))));
    testing::write_bytes(root_ / "B" / "report.pdf", testing::make_pdf({{"the short report"}}));

    const testing::CommandResult result =
        convert({"-j", "2", "-o", "usb", "A/Report.pdf", "B/report.pdf"});

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Converted A/Report.pdf to usb/Report.docx\n"
              "Converted B/report.pdf to usb/report.docx\n");
    ASSERT_EQ(entries_of(usb_).size(), 1u) << ::testing::PrintToString(entries_of(usb_));
    EXPECT_EQ(testing::document_lines(usb_ / "report.docx"),
              std::vector<std::string>{"the short report"});
}

// FAT has no permission bits to carry over (chmod fails there with ENOSYS).
TEST_F(UsbStickTest, ReplacesADocumentFromBefore) {
    testing::write_bytes(root_ / "first.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(usb_ / "first.docx", previous_document);

    const testing::CommandResult result = convert({"-o", "usb", "first.pdf"});

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converted first.pdf to usb/first.docx\n");
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"first.docx"});
    EXPECT_EQ(testing::document_lines(usb_ / "first.docx"), std::vector<std::string>{"first"});
}

}  // namespace
}  // namespace quillmere
