// Robustness on small machines and under the system's limits: the cores a converter may use,
// pages that wait for a core or lie stopped longer than their budget, a reader killed for want
// of memory, limits of address space and of processes, a system without /proc, and one
// without the engine's encoding data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/platform/build_features.h"
#include "conversion/platform/this_process.h"
#include "robustness/robustness.h"
#include "support/budgets.h"
#include "support/docx_inspection.h"
#include "support/extraction_fixtures.h"
#include "support/hostile_fixtures.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/process_limits.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::TempDir;

using testing::entries_of;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

using robustness::run_mark;
using robustness::temporary_names_in;

// ---------------------------------------------------------------------------------------
// Containers, CI runners and small machines: the cores the converter may use are those of
// its affinity and its quota, whatever the machine has; a page's budget is the processor
// time it takes, not the time it waits for a core or lies stopped; a reader killed by the
// system is not taken for a damaged file.

// A page that takes its reader about a second of processor time per 24 MiB it inflates in
// an ordinary build; a sanitizer build is some seventeen times slower, and gets smaller ones.
constexpr std::uint64_t slow_page_bytes(std::uint64_t mebibytes) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    return (mebibytes << 20) / 32;
#else
    return mebibytes << 20;
#endif
}

// The most readers that ran at once while `converter` ran, sampled as it goes, and how it
// ended.
std::pair<std::size_t, testing::BackgroundProgram::Ending> readers_at_most(
    testing::BackgroundProgram& converter) {
    std::size_t most = 0;
    while (converter.running()) {
        most = std::max(most, testing::children_running(converter.id(), QUILLMERE_READER_PROGRAM_NAME));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {most, converter.wait()};
}

struct CoresCase {
    std::string name;
    std::function<std::vector<std::string>(std::vector<std::string>)> limited;
    std::vector<std::string> options;
    std::size_t pages;
    std::size_t most_readers;
};

class UsableCoresTest : public ::testing::TestWithParam<CoresCase> {};

// Each file's one page takes a second or so of processor time, so the readers of a batch
// run long enough to be counted; and with more files than cores allowed, a converter that
// counted the machine's cores would start a reader for each.
TEST_P(UsableCoresTest, ConverterStartsNoMoreReadersThanItsCores) {
    const CoresCase& row = GetParam();
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", (dir / "out").string()};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const std::string slow = testing::decompression_bomb_pdf(slow_page_bytes(24));
    for (int file = 0; file < 4; ++file) {
        const fs::path input = dir / ("file" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, row.pages == 1 ? slow
                                                   : testing::make_pdf(std::vector<std::vector<std::string>>(
                                                         row.pages, {"a page"})));
        args.push_back(input.string());
    }
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(testing::children_running(0, ""));
    SKIP_IF_UNAVAILABLE(converter.emplace(row.limited(args), std::vector<std::string>{}));
    const auto [most, ending] = readers_at_most(*converter);
    EXPECT_FALSE(ending.by_signal);
    EXPECT_EQ(ending.code, 0);
    EXPECT_GE(most, 1U);
    EXPECT_LE(most, row.most_readers);
    EXPECT_EQ(entries_of(dir / "out").size(), 4U);
}

std::vector<std::string> with_quota(double processors, std::vector<std::string> argv) {
    static std::vector<testing::ControlGroup> groups;  // kept until the test program ends
    groups.push_back(testing::ControlGroup::with_processor_quota(processors));
    return groups.back().run_inside(std::move(argv));
}

INSTANTIATE_TEST_SUITE_P(
    SmallMachines, UsableCoresTest,
    ::testing::Values(
        CoresCase{"OneCoreByAffinity", testing::on_one_core, {}, 1, 1},
        CoresCase{"ReadersAboveTheCores", testing::on_one_core, {"--readers", "30"}, 400, 1},
        CoresCase{"OneProcessorQuota", [](auto argv) { return with_quota(1, std::move(argv)); },
                  {}, 1, 1},
        CoresCase{"QuotaOfOneAndAHalfIsTwo",
                  [](auto argv) { return with_quota(1.5, std::move(argv)); }, {}, 1, 2}),
    CaseName());

// The converter of the tests of the budget, with a budget of `page_time` a page.
std::vector<std::string> converter_with_budget(std::chrono::milliseconds page_time, int jobs,
                                               const fs::path& dir) {
    return {QUILLMERE_CONVERT_WITH_BUDGET, std::to_string(page_time.count()),
            std::to_string(jobs), dir.string()};
}

// Fifteen files whose page takes half a second of processor time each, a quarter of its
// budget, fifteen at once on one core: each page waits for the core fourteen times as long
// as it works, several times its budget by the clock, and every one converts, however busy
// the machine.
TEST(SlowPagesTest, ConvertOnOneCoreHoweverManyShareIt) {
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<std::string> args =
        converter_with_budget(testing::short_page_time(), 15, dir / "out");
    const std::string slow = testing::decompression_bomb_pdf(slow_page_bytes(12));
    for (int file = 0; file < 15; ++file) {
        const fs::path input = dir / ("slow" + std::to_string(file) + ".pdf");
        testing::write_bytes(input, slow);
        args.push_back(input.string());
    }
    std::vector<std::string> on_one_core;
    SKIP_IF_UNAVAILABLE(on_one_core = testing::on_one_core(args));
    const testing::CommandResult result = testing::run_command(on_one_core);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(entries_of(dir / "out").size(), 15U);
}

// The converter and its readers stopped (as Ctrl-Z stops them) for longer than a page's
// budget, then continued: the page they stopped on is read, and the file converts.
TEST(SlowPagesTest, StoppedLongerThanTheBudgetAndContinuedConverts) {
    TempDir dir;
    // A page of half a second or so, a quarter of its budget.
    testing::write_bytes(dir / "slow.pdf", testing::decompression_bomb_pdf(slow_page_bytes(12)));
    const std::chrono::milliseconds page_time = testing::short_page_time();
    std::vector<std::string> args = converter_with_budget(page_time, 0, dir.path());
    args.push_back((dir / "slow.pdf").string());
    const std::string mark = run_mark();
    std::optional<testing::BackgroundProgram> converter;
    SKIP_IF_UNAVAILABLE(converter.emplace(args, std::vector<std::string>{mark}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (testing::processes_with_environment(mark) < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // on the slow page

    testing::signal_processes_with_environment(mark, "SIGSTOP");
    std::this_thread::sleep_for(page_time + std::chrono::seconds(2));
    testing::signal_processes_with_environment(mark, "SIGCONT");

    const testing::BackgroundProgram::Ending ending = converter->wait();
    EXPECT_FALSE(ending.by_signal);
    EXPECT_EQ(ending.code, 0);
    EXPECT_TRUE(fs::exists(dir / "slow.docx"));
}

// A reader that the system kills for want of memory (a container's memory limit, here a
// control group's) is said to be so, and the file is not called damaged. The page, one
// line of 4 MiB, takes its reader some 190 MB, well within the reader's own budget.
// The count the batch sizes its files at once by, against the limit of open files.
TEST(SystemLimitsTest, OpenFilesInUseCountsEachFileOnce) {
    const std::size_t before = open_files_in_use();
    if (before == 0)
        GTEST_SKIP() << "no limit of open files holds here, and none are counted";
    TempDir dir;
    std::vector<std::FILE*> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(std::fopen((dir.path() / std::to_string(i)).string().c_str(), "w"));
        ASSERT_NE(files.back(), nullptr);
    }
    EXPECT_EQ(open_files_in_use(), before + files.size());
    for (std::FILE* file : files)
        std::fclose(file);
    EXPECT_EQ(open_files_in_use(), before);
}

TEST(SystemLimitsTest, ReaderKilledForWantOfMemorySaysSo) {
    TempDir dir;
    testing::write_bytes(dir / "long line.pdf",
                         testing::make_pdf({{std::string(std::size_t{4} << 20, 'a')}}));
    std::optional<testing::ControlGroup> group;
    SKIP_IF_UNAVAILABLE(group.emplace(testing::ControlGroup::with_memory_limit(100'000'000)));
    const testing::CommandResult result = testing::run_command(group->run_inside(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string(), (dir / "long line.pdf").string()}));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Error converting " + (dir / "long line.pdf").string() +
                              ": The system stopped the PDF reader on page 1 of this PDF "
                              "(signal 9), most likely because the system ran out of memory, not "
                              "for anything in the file\n");
}

// Under a limit of address space (ulimit -v), each file converted at once costs the
// converter address space of its own (a thread, its stack and heap): files are converted at
// once only as far as the limit allows, and all of them convert, as one after another do.
TEST(SystemLimitsTest, LimitOfAddressSpaceConvertsEveryFile) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer cannot run under a limit of address space";
#endif
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string()};
    const std::string pdf = testing::make_pdf(std::vector<std::vector<std::string>>(
        20, std::vector<std::string>(40, "a line of a page of the document")));
    for (int i = 0; i < 20; ++i) {
        const fs::path input = dir / ("file" + std::to_string(i) + ".pdf");
        testing::write_bytes(input, pdf);
        args.push_back(input.string());
    }
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::with_address_space_limit(args, 200'000'000));
    const testing::CommandResult result = testing::run_command(limited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20);
}

// Where not one thread can be started to convert files at once (the process limit of a
// user holds the converter and the reader it needs, and no more), the files are converted
// one after another, and the command says so once.
TEST(SystemLimitsTest, NoThreadToSpareConvertsOneAfterAnotherAndSaysSo) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-j", "4", "-o",
                                  dir.path().string()};
    for (const char* name : {"a", "b", "c"}) {
        testing::write_bytes(dir / (std::string(name) + ".pdf"), testing::make_pdf({{name}}));
        args.push_back((dir / (std::string(name) + ".pdf")).string());
    }
    testing::open_to_every_user(dir.path());
    // The converter's own thread, the thread that starts its readers, and one reader.
    std::vector<std::string> limited;
    SKIP_IF_UNAVAILABLE(limited = testing::as_user_with_process_limit(args, 3));
    const testing::CommandResult result = testing::run_command(limited);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    EXPECT_EQ(result.err,
              "quillmere-convert: converting the files one after another, as no thread could be "
              "started to convert several at once (Resource temporarily unavailable)\n");
}

// Without /proc the converter still finds its reader (from the name it was started by, a
// path or a name on the search path), holds it to its budget, and saves its documents.
TEST(SystemLimitsTest, WithoutProcTheConverterFindsItsReaderAndConverts) {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    GTEST_SKIP() << "LeakSanitizer needs /proc";
#endif
    TempDir dir;
    testing::write_bytes(dir / "a.pdf", testing::make_pdf({{"first"}}));
    testing::write_bytes(dir / "b.pdf", testing::make_pdf({{"second"}}));
    const fs::path programs = fs::path(QUILLMERE_CONVERT_EXECUTABLE).parent_path();
    const std::string bare_name = fs::path(QUILLMERE_CONVERT_EXECUTABLE).filename().string();
    const std::vector<std::vector<std::string>> started_as = {
        {QUILLMERE_CONVERT_EXECUTABLE},
        {"/usr/bin/env", "PATH=" + programs.string() + ":/usr/bin:/bin", bare_name},
    };
    for (const auto& start : started_as) {
        SCOPED_TRACE(start.back());
        std::vector<std::string> args = start;
        args.insert(args.end(), {"-o", dir.path().string(), (dir / "a.pdf").string(),
                                 (dir / "b.pdf").string()});
        std::vector<std::string> hidden;
        SKIP_IF_UNAVAILABLE(hidden = testing::without_proc(args));
        const testing::CommandResult result = testing::run_command(hidden);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(testing::document_lines(dir / "b.docx"), std::vector<std::string>{"second"});
        EXPECT_EQ(temporary_names_in(dir.path()), std::vector<std::string>{});
    }
}

// Text in fonts that the PDF does not embed needs the engine's encoding data: where it is
// not installed, each such file fails, saying what is missing and where it comes from,
// rather than converting to a document without that text. Other files convert as ever.
TEST(MissingEncodingDataTest, TextLostForWantOfItFailsTheFileSayingWhatIsMissing) {
    TempDir dir;
    std::vector<std::string> args{QUILLMERE_CONVERT_EXECUTABLE, "-o", dir.path().string()};
    const std::map<std::string, std::string> lacking = {
        {"cjk_font_not_embedded_shift_jis", "Adobe-Japan1"},
        {"cjk_font_not_embedded_ucs2", "Adobe-GB1"},
        {"cjk_font_not_embedded_identity", "Adobe-Japan1"},
    };
    for (const testing::ExtractionCase& fixture : testing::extraction_cases()) {
        if (lacking.count(fixture.name) == 0 && fixture.name != "cid_font_tounicode")
            continue;
        testing::write_bytes(dir / (fixture.name + ".pdf"), fixture.pdf);
        args.push_back((dir / (fixture.name + ".pdf")).string());
    }
    std::vector<std::string> hidden;
    SKIP_IF_UNAVAILABLE(hidden = testing::without_encoding_data(args));
    const testing::CommandResult result = testing::run_command(hidden);
    EXPECT_EQ(result.exit_code, 1);
    // The font the PDF embeds, with its own map to Unicode, needs none of the data.
    EXPECT_EQ(result.out, "Converted " + (dir / "cid_font_tounicode.pdf").string() + " to " +
                              (dir / "cid_font_tounicode.docx").string() + "\n");
    for (const auto& [name, collection] : lacking) {
        EXPECT_THAT(result.err, HasSubstr("Error converting " + (dir / (name + ".pdf")).string() +
                                          ": Cannot read the text of page 1 of this PDF: its "
                                          "fonts need encoding data that is not installed here "
                                          "(the " + collection + " character collection's mapping "
                                          "to Unicode); install the Debian package poppler-data\n"));
        EXPECT_FALSE(fs::exists(dir / (name + ".docx")));
    }
}

}  // namespace
}  // namespace quillmere
