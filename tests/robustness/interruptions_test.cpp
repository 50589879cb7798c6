// Robustness under interruptions: the converter stopped by a signal at any moment, during a
// save on a USB stick or at the Windows console, and its reader killed while idle or unable
// to start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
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
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::TempDir;

using testing::BatchRecorder;
using testing::converted_entry;
using testing::done_entry;
using testing::entries_of;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

using robustness::bomb_inflated_bytes;
using robustness::incompressible_pdf;
using robustness::previous_document;
using robustness::processes_gone;
using robustness::run_mark;
using robustness::temporary_names_in;
using robustness::UsbStickTest;

// ---------------------------------------------------------------------------------------
// Interruptions: the converter stopped by a signal leaves no reader running and no
// temporary file, ends with 128 + the signal's number (a kill ends it outright), and every
// document is either as it was or whole.


class InterruptionTest : public ::testing::TestWithParam<std::string> {};

// On a page that takes long (a decompression bomb), with the readers at work.
TEST_P(InterruptionTest, OnASlowPageNoReaderOutlivesTheConverter) {
    const std::string& signal = GetParam();
    TempDir dir;
    testing::write_bytes(dir / "bomb.pdf", testing::decompression_bomb_pdf(bomb_inflated_bytes));
    testing::write_bytes(dir / "good.pdf", testing::make_pdf({{"good"}}));
    const std::string mark = run_mark();
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(converter.emplace(
        std::vector<std::string>{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(),
                                 (dir / "bomb.pdf").string(), (dir / "good.pdf").string()},
        std::vector<std::string>{mark}));
    // The reader is on the bomb's page once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (testing::processes_with_environment(mark) < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    converter->interrupt(signal);
    const testing::BackgroundProgram::Ending ending = converter->wait();

    if (signal == "SIGKILL") {
        EXPECT_TRUE(ending.by_signal);
    } else {
        EXPECT_FALSE(ending.by_signal);
        EXPECT_EQ(ending.code, 128 + testing::signal_number(signal));
    }
    EXPECT_TRUE(processes_gone(mark)) << "a reader still runs";
    EXPECT_EQ(temporary_names_in(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "bomb.docx"));
}

// At any moment of a batch, saves among them: every document there is is whole, and no
// temporary file is left. A save that replaces a document names its file just before it
// renames it over the old one, and SIGKILL, which no program can answer, may fall between
// the two calls: it may leave that file, whole, one for each save at work.
TEST_P(InterruptionTest, AtAnyMomentLeavesWholeDocumentsAndNoTemporaryFile) {
    const std::string& signal = GetParam();
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "2", "-o",
                                  (dir / "out").string()};
    const std::vector<std::vector<std::string>> pages(
        300, std::vector<std::string>(40, "a line of the document, long enough to be worth it"));
    const std::string pdf = testing::make_pdf(pages);
    for (int file = 0; file < 12; ++file) {
        const fs::path input = dir / ("file" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, pdf);
        args.push_back(input.string());
        // Half of them replace a document from before.
        if (file % 2 == 0)
            testing::write_bytes(dir / "out" / ("file" + std::to_string(file) + ".docx"),
                                 previous_document);
    }
    for (const int delay_ms : {150, 400, 700, 1000, 1400}) {
        SCOPED_TRACE("after " + std::to_string(delay_ms) + " ms");
        const std::string mark = run_mark();
        std::optional<testing::BackgroundProgram> converter;
        SKIP_IF_UNAVAILABLE(converter.emplace(args, std::vector<std::string>{mark}));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        converter->interrupt(signal);
        const testing::BackgroundProgram::Ending ending = converter->wait();
        if (!ending.by_signal && ending.code == 0)
            continue;  // it was done before the signal came
        EXPECT_TRUE(processes_gone(mark));
        const std::vector<std::string> temporary = temporary_names_in(dir / "out");
        if (signal == "SIGKILL") {
            EXPECT_LE(temporary.size(), 2u);
        } else {
            EXPECT_EQ(temporary, std::vector<std::string>{});
        }
        for (const std::string& name : entries_of(dir / "out")) {
            const fs::path document = dir / "out" / name;
            if (testing::read_bytes(document) == previous_document)
                continue;
            EXPECT_EQ(testing::document_lines(document).size(), 300u * 40u + 299u) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Robustness, InterruptionTest,
                         ::testing::Values("SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGKILL"),
                         [](const auto& param_info) { return param_info.param; });

// On a USB stick, whose file system makes no unnamed files: the document being saved is a
// named temporary file beside the one from before until it is whole, and a signal that
// comes meanwhile removes it.
class UsbStickInterruptionTest : public UsbStickTest,
                                 public ::testing::WithParamInterface<std::string> {};

TEST_P(UsbStickInterruptionTest, DuringASaveLeavesNoTemporaryFile) {
    const std::string& signal = GetParam();
    // A document of over a megabyte, whose save through FUSE takes a while: lines of 80
    // letters, 50 to a page, a page break between pages.
    const std::size_t letters = std::size_t{2} << 20;
    const std::size_t lines = (letters + 79) / 80;
    const std::size_t whole_document_lines = lines + (lines + 49) / 50 - 1;
    testing::write_bytes(root_ / "big.pdf", incompressible_pdf(letters));
    const std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE, "-o", usb_.string(),
                                        (root_ / "big.pdf").string()};
    // The save is caught in progress by its temporary file; should a busy machine let one
    // go by unseen, the batch is run again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A save of the attempt before, put in place as this one begins, may still show its
        // temporary name in the stick's listing for a moment, which would be taken for this
        // save's and interrupt the converter before it has begun: it is waited out.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!temporary_names_in(usb_).empty() && std::chrono::steady_clock::now() < settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(temporary_names_in(usb_), std::vector<std::string>{})
            << "a save of the attempt before left its temporary file";
        testing::write_bytes(usb_ / "big.docx", previous_document);
        const std::string mark = run_mark();
        std::optional<testing::BackgroundProgram> converter;
        SKIP_IF_UNAVAILABLE(converter.emplace(argv, std::vector<std::string>{mark}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (temporary_names_in(usb_).empty() &&
               testing::read_bytes(usb_ / "big.docx") == previous_document &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (temporary_names_in(usb_).empty())
            continue;

        converter->interrupt(signal);
        const testing::BackgroundProgram::Ending ending = converter->wait();
        if (!ending.by_signal && ending.code == 0)
            continue;  // the save was at its end, and the batch done before the signal came

        EXPECT_FALSE(ending.by_signal);
        EXPECT_EQ(ending.code, 128 + testing::signal_number(signal));
        EXPECT_TRUE(processes_gone(mark));
        EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"big.docx"});
        if (testing::read_bytes(usb_ / "big.docx") != previous_document) {
            EXPECT_EQ(testing::document_lines(usb_ / "big.docx").size(), whole_document_lines);
        }
        return;
    }
    GTEST_SKIP() << "no save was seen in progress in three batches";
}

INSTANTIATE_TEST_SUITE_P(Robustness, UsbStickInterruptionTest,
                         ::testing::Values("SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"),
                         [](const auto& param_info) { return param_info.param; });

// On Windows, which makes no file without a name: the document being saved is a hidden
// temporary file beside the one from before until it is whole. A Ctrl+C at the console
// (which the converter answers, exiting with 130) or an end from outside (TerminateProcess,
// as taskkill /f ends a program, which nothing in it sees) that comes meanwhile leaves no
// such file: Windows removes it as the program's handles close.
struct ConsoleInterruption {
    std::string name;
    std::string how;  // as interrupt_during_save takes it
    int exit_code;
};

class ConsoleInterruptionTest : public ::testing::TestWithParam<ConsoleInterruption> {};

TEST_P(ConsoleInterruptionTest, DuringASaveLeavesNoTemporaryFile) {
    const ConsoleInterruption& row = GetParam();
    TempDir root;
    const fs::path out = root / "out";
    fs::create_directory(out);
    // A document of over a megabyte, whose save takes a while.
    const std::size_t letters = std::size_t{2} << 20;
    const std::size_t lines = (letters + 79) / 80;
    const std::size_t whole_document_lines = lines + (lines + 49) / 50 - 1;
    testing::write_bytes(root / "big.pdf", incompressible_pdf(letters));
    const std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out),
                                        path_to_utf8(root / "big.pdf")};
    // Should a busy machine let the save go by unseen, the batch is run again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing::write_bytes(out / "big.docx", previous_document);
        testing::SaveInterruption interruption;
        SKIP_IF_UNAVAILABLE(interruption = testing::interrupt_during_save(row.how, out, argv));
        if (!interruption.seen || interruption.exit_code == 0)
            continue;  // done before the interruption came

        EXPECT_TRUE(interruption.hidden) << interruption.temporary;
        EXPECT_EQ(interruption.exit_code, row.exit_code);
        // The system closes an ended program's files as it takes the program down.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!temporary_names_in(out).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(entries_of(out), std::vector<std::string>{"big.docx"});
        if (testing::read_bytes(out / "big.docx") != previous_document) {
            EXPECT_EQ(testing::document_lines(out / "big.docx").size(), whole_document_lines);
        }
        return;
    }
    GTEST_SKIP() << "no save was seen in progress in three batches";
}

INSTANTIATE_TEST_SUITE_P(Robustness, ConsoleInterruptionTest,
                         ::testing::Values(ConsoleInterruption{"CtrlC", "ctrl-c", 130},
                                           ConsoleInterruption{"Terminated", "terminate", 1}),
                         CaseName());

// ---------------------------------------------------------------------------------------
// The reader program itself failing is not the PDF's doing.

// A reader killed while it waits in the pool between two files (by the out-of-memory killer,
// by a user) costs no file: the next one gets a fresh reader.
TEST(ReaderProgramTest, ReaderKilledWhileIdleCostsNoFile) {
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"second"}}));
    const std::string mark = run_mark();
    SKIP_IF_UNAVAILABLE(testing::processes_with_environment(mark));
    const testing::EnvironmentEntry marked(mark);
    BatchRecorder recorder;
    bool killed = false;
    recorder.after_converted = [&] {
        if (!killed)
            testing::kill_processes_with_environment(mark);
        killed = true;
    };

    convert_pdfs_to_word({{dir / "a.pdf", dir / "b.pdf"}, dir.path()}, recorder,
                         testing::with_ample_budget());

    ASSERT_TRUE(killed);
    EXPECT_THAT(recorder.log,
                ElementsAre(converted_entry(dir / "a.pdf", dir / "a.docx"),
                            converted_entry(dir / "b.pdf", dir / "b.docx"), done_entry));
    EXPECT_EQ(testing::document_lines(dir / "b.docx"), std::vector<std::string>{"second"});
}

// A reader program that cannot start (a library missing: the loader says which, and the
// program ends with 127) is named with its own words, and nobody blames the file.
TEST(ReaderProgramTest, ReaderThatCannotStartSaysWhyAndBlamesNoFile) {
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    const fs::path program = bin / fs::path(QUILLMERE_CONVERT_EXECUTABLE).filename();
    fs::copy_file(QUILLMERE_CONVERT_EXECUTABLE, program);
    const std::string loader_words =
        "quillmere-reader: error while loading shared libraries: libpoppler.so.126: cannot open "
        "shared object file: No such file or directory";
    SKIP_IF_UNAVAILABLE(testing::write_failing_program(
        bin / QUILLMERE_READER_PROGRAM_NAME, loader_words, 127));
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"a"}}));

    const testing::CommandResult result = testing::run_command(
        {program.string(), "-o", dir.path().string(), (dir / "a.pdf").string()});

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Error converting " + (dir / "a.pdf").string() +
                              ": Cannot start the PDF reader: " + loader_words + "\n");
}

}  // namespace
}  // namespace quillmere
