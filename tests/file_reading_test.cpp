// The rules of one file's reading by several readers, tried with scripted readers: which
// failure wins, which pages are still handed out after one, which readers count, and when a
// file gets a fresh reader. No processes and no clocks: each wait lets every reader say one
// more frame, so the order in which frames arrive is the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/reader_client/file_reading.h"
#include "conversion/reader_client/reader_link.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace protocol = reader_protocol;
using protocol::Frame;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// A document is what each of its pages does when a reader reads it, a letter a page:
// '.' is read, 'F' fails, 'S' fails slowly (a reader says nothing for twenty waits first),
// 'X' ends the reader (a crash), 'K' has it killed outright (SIGKILL, as the system's
// out-of-memory killer kills), 'M' runs out of memory, 'C' spends an hour of processor
// time and says nothing more, 'W' waits for ever without spending any, 'L' is read late
// (the reader says nothing for `late_by` by the clock first, spending no processor time),
// 'G' is read late too, but its reader works a little now and then meanwhile (as one
// waiting its turn for a busy core), 'Z' is read while the whole program is stopped for
// `late_by` and then continued, 'R' rebuilds the file's cross-reference table (the reader
// says so before the page's text, and reads every later page otherwise: "page N, rebuilt").
using Document = std::string;

Document pages(std::size_t count, std::initializer_list<std::pair<std::size_t, char>> marks = {}) {
    Document document(count, '.');
    for (const auto& [page, mark] : marks)
        document[page] = mark;
    return document;
}

// How one reader behaves, beside what the document's pages do.
enum class Reader {
    well,
    ends_before_a_word,      // said it started, then ends when handed the file
    never_starts,            // ends before it says it started, with words on standard error
    fails_to_open,           // sends a failure instead of the page count
    counts_differently,      // counts one page more than the others
    sends_a_page_not_asked,  // answers its first run with a page nobody asked for
    recognises,              // says it is recognising each page before it sends its text
};

// Everything the readers were asked and said, in order.
struct Log {
    std::vector<std::string> events;
    void add(std::string event) { events.push_back(std::move(event)); }
};

class ScriptedReader final : public ReaderLink {
  public:
    ScriptedReader(int number, Reader behaviour, const Document& document, Log& log)
        : number_(number), behaviour_(behaviour), document_(document), log_(log) {
        if (behaviour == Reader::never_starts) {
            ending_after_pending_ = true;
        } else {
            pending_.push_back(protocol::encode(Frame::ready));
        }
    }

    bool send(std::string_view frame, int /*descriptor*/) override {
        if (ended_ || ending_after_pending_)
            return false;
        std::string buffer(frame);
        std::size_t offset = 0;
        const std::optional<protocol::Decoded> decoded = protocol::take_frame(buffer, offset);
        if (decoded->kind == Frame::open_file) {
            open();
        } else if (decoded->kind == Frame::read_pages) {
            read(protocol::decode_request(decoded->payload));
        } else if (decoded->kind == Frame::close_file) {
            pending_.push_back(protocol::encode(Frame::done));
        }
        return true;
    }

    std::optional<protocol::Decoded> take_frame() override {
        std::optional<protocol::Decoded> frame = protocol::take_frame(said_, offset_);
        if (frame && frame->kind == Frame::failure) {
            log_.add("reader " + std::to_string(number_) + " failed on " +
                     std::to_string(protocol::decode_failure(frame->payload).page));
        }
        return frame;
    }
    bool outputs_closed() const override {
        return ended_ || (ending_after_pending_ && pending_.empty());
    }
    bool wait_for_output(ReaderClock::time_point /*deadline*/) override {
        const bool more = !pending_.empty();
        while (!pending_.empty())
            say_one();
        return more;
    }
    ReaderEnding wait() override { return {true, ending_signal_}; }
    std::string error_output() override { return error_output_; }
    void stop() override {
        ended_ = true;
        pending_.clear();
    }
    ReaderClock::duration processor_time() override { return processor_time_; }

    // One more frame said, unless the reader is quiet until later; false when it said none.
    bool say_one() {
        if (pending_.empty() || ReaderClock::now() < quiet_until_)
            return false;
        if (pending_.front() == spend_an_hour) {
            processor_time_ += std::chrono::hours(1);
        } else {
            said_ += pending_.front();
        }
        pending_.erase(pending_.begin());
        return true;
    }
    // When it will say its next frame, if it has one to say.
    std::optional<ReaderClock::time_point> next_frame_at() const {
        if (pending_.empty())
            return std::nullopt;
        return quiet_until_;
    }
    // While it is quiet on a 'G' page, it works a hundredth of the time that passes.
    void work_a_little() {
        const ReaderClock::time_point now = ReaderClock::now();
        if (grinding_ && now < quiet_until_ && now > last_worked_ && last_worked_ != ReaderClock::time_point{})
            processor_time_ += (now - last_worked_) / 100;
        last_worked_ = now;
    }
    // Whether the program is stopped until its next frame (a 'Z' page).
    bool program_stopped() const { return !pending_.empty() && program_stopped_; }
    void program_continued() { program_stopped_ = false; }

    // How long an 'L' or 'Z' page keeps its reader quiet.
    ReaderClock::duration late_by = std::chrono::milliseconds(100);

  private:
    // Not a frame: where it stands among the frames, the reader spends an hour of processor
    // time and says nothing.
    static constexpr std::string_view spend_an_hour = "(an hour of work)";

    void open() {
        log_.add("reader " + std::to_string(number_) + " opens");
        switch (behaviour_) {
            case Reader::ends_before_a_word:
                ending_after_pending_ = true;
                break;
            case Reader::fails_to_open:
                pending_.push_back(protocol::encode_failure(
                    protocol::no_page, ErrorCategory::damaged_pdf, "cannot open it"));
                break;
            case Reader::counts_differently:
                pending_.push_back(protocol::encode_count(document_.size() + 1));
                break;
            default:
                pending_.push_back(protocol::encode_count(document_.size()));
        }
    }

    void read(const protocol::Request& run) {
        log_.add("reader " + std::to_string(number_) + " asked for " + std::to_string(run.first));
        if (stuck_)
            return;  // it answers no run after one whose page never ended or failed
        if (behaviour_ == Reader::sends_a_page_not_asked) {
            pending_.push_back(protocol::encode_with_page(Frame::page_text, run.first + 1, "?"));
            return;
        }
        for (std::uint64_t page = run.first; page < run.first + run.count; ++page) {
            const char what = document_[static_cast<std::size_t>(page)];
            if (what == '.' && behaviour_ == Reader::recognises)
                pending_.push_back(protocol::encode_with_page(Frame::recognising, page));
            if (what == 'L' || what == 'Z' || what == 'G') {
                quiet_until_ = ReaderClock::now() + late_by;
                program_stopped_ = what == 'Z';
                grinding_ = what == 'G';
            }
            if (what == 'R') {
                pending_.push_back(protocol::encode_with_page(Frame::rebuilt, page));
                rebuilt_before_ = page + 1;
            }
            if (what == '.' || what == 'L' || what == 'Z' || what == 'G' || what == 'R') {
                std::string text = "page " + std::to_string(page + 1);
                if (rebuilt_before_ && page >= *rebuilt_before_)
                    text += ", rebuilt";
                pending_.push_back(protocol::encode_with_page(Frame::page_text, page, text));
                continue;
            }
            stuck_ = true;
            if (what == 'C')
                pending_.emplace_back(spend_an_hour);  // once the pages before it are said
            if (what == 'C' || what == 'W')
                return;
            if (what == 'K')
                ending_signal_ = 9;  // SIGKILL, as the out-of-memory killer sends it
            if (what == 'S')
                pending_.insert(pending_.end(), 20, std::string());
            if (what == 'F' || what == 'S') {
                pending_.push_back(protocol::encode_failure(
                    page, ErrorCategory::damaged_pdf, "page " + std::to_string(page + 1) + " is broken"));
            } else if (what == 'M') {
                pending_.push_back(protocol::encode_with_page(Frame::out_of_memory, page));
            } else {
                ending_after_pending_ = true;
            }
            return;  // a reader goes no further in a run than a page that fails
        }
    }

    int number_;
    Reader behaviour_;
    const Document& document_;
    Log& log_;
    std::vector<std::string> pending_;  // frames it will say, one a wait
    ReaderClock::time_point quiet_until_{};
    bool program_stopped_ = false;
    bool grinding_ = false;
    ReaderClock::time_point last_worked_{};
    std::optional<std::uint64_t> rebuilt_before_;  // the first page read otherwise
    ReaderClock::duration processor_time_{};
    std::string said_;
    std::size_t offset_ = 0;
    bool ending_after_pending_ = false;
    bool ended_ = false;
    bool stuck_ = false;
    int ending_signal_ = 11;  // SIGSEGV: a crash
    std::string error_output_ = "error while loading shared libraries: libpoppler.so.126";
};

class ScriptedSupply final : public ReaderSupply {
  public:
    ScriptedSupply(Document document, std::vector<Reader> readers, ReadersPerFile share)
        : document_(std::move(document)), behaviours_(std::move(readers)), share_(share) {}

    const ReaderBudget& budget() const override { return budget_; }
    ReadersPerFile readers_per_file() const override { return share_; }

    std::unique_ptr<ReaderLink> take_first() override {
        if (started_ == behaviours_.size())
            throw std::logic_error("the script has no reader left to start");
        return start();
    }
    std::unique_ptr<ReaderLink> take_further() override {
        return started_ == behaviours_.size() ? nullptr : start();
    }
    void give_back(std::unique_ptr<ReaderLink> reader) override {
        ++given_back;
        kept_.push_back(std::move(reader));
    }
    void lose(std::unique_ptr<ReaderLink> reader) override {
        ++lost;
        kept_.push_back(std::move(reader));
    }
    // Lets every reader say one more frame; when none can yet, waits by the clock for the
    // first that will, or for the deadline. A reader that stops the program (a 'Z' page)
    // keeps it from looking at its clock until it is continued, deadline or not.
    void wait_for_any(const std::vector<ReaderLink*>& readers,
                      ReaderClock::time_point deadline) override {
        if (deadline != ReaderClock::time_point::max())
            longest_wait = std::max(longest_wait, deadline - ReaderClock::now());
        for (ReaderLink* link : readers) {
            auto& reader = *static_cast<ScriptedReader*>(link);
            if (reader.program_stopped()) {
                // Continued, the program finds its deadline past before the reader has
                // said anything more.
                std::this_thread::sleep_until(*reader.next_frame_at());
                testing::continue_this_process();
                reader.program_continued();
                return;
            }
        }
        bool said = false;
        std::optional<ReaderClock::time_point> next;
        for (ReaderLink* link : readers) {
            auto& reader = *static_cast<ScriptedReader*>(link);
            reader.work_a_little();
            said = reader.say_one() || reader.outputs_closed() || said;
            if (const auto at = reader.next_frame_at(); at && (!next || *at < *next))
                next = at;
        }
        if (said)
            return;
        if (!next && deadline == ReaderClock::time_point::max()) {
            if (++waits_ > 10'000)
                throw std::logic_error("the reading waits for readers that say nothing more");
            return;
        }
        std::this_thread::sleep_until(std::min(next.value_or(deadline), deadline));
    }

    Log log;
    int given_back = 0;
    int lost = 0;
    ReaderBudget budget_;
    // The furthest deadline the reading waited for.
    ReaderClock::duration longest_wait{};
    // How long 'L' and 'Z' pages keep their readers quiet.
    ReaderClock::duration late_by = std::chrono::milliseconds(100);

  private:
    std::unique_ptr<ReaderLink> start() {
        const int number = static_cast<int>(++started_);
        log.add("reader " + std::to_string(number) + " starts");
        auto reader =
            std::make_unique<ScriptedReader>(number, behaviours_[started_ - 1], document_, log);
        reader->late_by = late_by;
        return reader;
    }

    const Document document_;
    std::vector<Reader> behaviours_;
    ReadersPerFile share_;
    std::size_t started_ = 0;
    int waits_ = 0;
    std::vector<std::unique_ptr<ReaderLink>> kept_;
};

struct ReadingCase {
    std::string name;
    Document document;
    std::vector<Reader> readers;
    std::size_t readers_per_file;
    // The failure's words, or none when every page is read.
    std::optional<std::string> failure;
    int given_back;
    int lost;
};

class FileReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(FileReadingTest, EndsAsOneReaderReadingInOrderWould) {
    const ReadingCase& row = GetParam();
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    ScriptedSupply supply(row.document, row.readers, {row.readers_per_file, false});
    std::optional<std::string> failure;
    PagesText read;
    try {
        read = read_pdf_pages(dir / "file.pdf", supply);
    } catch (const ConversionError& error) {
        failure = error.what();
    }
    std::string log;
    for (const std::string& event : supply.log.events)
        log += event + "\n";
    EXPECT_EQ(failure, row.failure) << log;
    if (!row.failure) {
        ASSERT_EQ(read.size(), row.document.size());
        for (std::size_t page = 0; page < read.size(); ++page)
            EXPECT_EQ(read[page], "page " + std::to_string(page + 1));
    }
    EXPECT_EQ(supply.given_back, row.given_back) << log;
    EXPECT_EQ(supply.lost, row.lost) << log;
}

const std::string stopped_on_page_6 =
    "The PDF reader stopped unexpectedly on page 6 of this PDF (signal 11); the file may be "
    "damaged";

INSTANTIATE_TEST_SUITE_P(
    Rules, FileReadingTest,
    ::testing::Values(
        ReadingCase{"OneReader", pages(6), {Reader::well}, 1, std::nullopt, 1, 0},
        ReadingCase{"ThreeReadersShareThePages",
                    pages(40), {Reader::well, Reader::well, Reader::well}, 3, std::nullopt, 3, 0},
        // Page 10's failure comes in first; page 7's, when it comes, is the file's.
        ReadingCase{"LowestFailingPageWins",
                    pages(24, {{6, 'S'}, {9, 'F'}}), {Reader::well, Reader::well}, 2,
                    "page 7 is broken", 0, 2},
        ReadingCase{"CrashBelowAFailureWins",
                    pages(24, {{5, 'X'}, {14, 'F'}}), {Reader::well, Reader::well}, 2,
                    stopped_on_page_6, 0, 2},
        ReadingCase{"OutOfMemory",
                    pages(6, {{4, 'M'}}), {Reader::well}, 1,
                    "Reading this PDF needed more than 512 MB of memory, so it was stopped; the "
                    "file is damaged or made to exhaust memory", 0, 1},
        ReadingCase{"FurtherReaderThatNeverBeginsIsIgnored",
                    pages(20), {Reader::well, Reader::ends_before_a_word}, 2, std::nullopt, 1, 1},
        ReadingCase{"FurtherReaderThatCannotOpenTheFileIsIgnored",
                    pages(20), {Reader::well, Reader::fails_to_open}, 2, std::nullopt, 1, 1},
        ReadingCase{"FirstReaderThatCannotOpenTheFileFailsIt",
                    pages(20), {Reader::fails_to_open, Reader::well}, 2, "cannot open it", 0, 1},
        ReadingCase{"FirstReaderEndingBeforeAWordIsReplacedOnce",
                    pages(6), {Reader::ends_before_a_word, Reader::well}, 1, std::nullopt, 1, 1},
        ReadingCase{"FreshReaderEndingBeforeAWordToo",
                    pages(6), {Reader::ends_before_a_word, Reader::ends_before_a_word}, 1,
                    "The PDF reader stopped unexpectedly on page 1 of this PDF (signal 11); the "
                    "file may be damaged", 0, 2},
        ReadingCase{"ReaderThatNeverStarts",
                    pages(6), {Reader::never_starts, Reader::never_starts}, 1,
                    "Cannot start the PDF reader: error while loading shared libraries: "
                    "libpoppler.so.126", 0, 2},
        ReadingCase{"ReadersCountDifferently",
                    pages(20), {Reader::well, Reader::counts_differently}, 2,
                    "Cannot read this PDF: it changed while it was read", 0, 2},
        ReadingCase{"AnswerForAPageNotAsked",
                    pages(6), {Reader::sends_a_page_not_asked}, 1,
                    "The PDF reader sent an answer this program cannot read", 0, 1}),
    CaseName());

// A reader killed outright by no doing of the reading's (the system's out-of-memory killer)
// is said to be so, and the file not called damaged.
TEST(FileReadingTest, ReaderKilledByTheSystemIsSaidToBe) {
    if (!ReaderEnding{true, 9}.killed())
        GTEST_SKIP() << "the system tells no kill from any other end";
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    ScriptedSupply supply(pages(6, {{3, 'K'}}), {Reader::well}, {1, false});
    try {
        read_pdf_pages(dir / "file.pdf", supply);
        ADD_FAILURE() << "read to its end";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.category(), ErrorCategory::memory_budget);
        EXPECT_STREQ(error.what(),
                     "The system stopped the PDF reader on page 4 of this PDF (signal 9), most "
                     "likely because the system ran out of memory, not for anything in the file");
    }
}

// Once a failure has come in, no page at or above it is asked for.
TEST(FileReadingTest, NoPageAboveAFailureIsAskedForOnceItIsIn) {
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    const Document document = pages(60, {{10, 'F'}});
    ScriptedSupply supply(document, {Reader::well, Reader::well, Reader::well}, {3, false});
    EXPECT_THROW(read_pdf_pages(dir / "file.pdf", supply), ConversionError);
    bool failed = false;
    for (const std::string& event : supply.log.events) {
        failed = failed || event.find(" failed on 10") != std::string::npos;
        const auto at = event.find(" asked for ");
        if (failed && at != std::string::npos) {
            EXPECT_LT(std::stoull(event.substr(at + 11)), 10U) << event;
        }
    }
    EXPECT_TRUE(failed);
}

// A page being recognised has the longer budget of such pages from the moment its reader
// says so; other pages have the page budget.
TEST(FileReadingTest, RecognisedPageHasItsOwnTimeBudget) {
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    for (const Reader reader : {Reader::well, Reader::recognises}) {
        ScriptedSupply supply(pages(2), {reader}, {1, false});
        supply.budget_.page_time = std::chrono::seconds(10);
        supply.budget_.recognised_page_time = std::chrono::hours(1);
        EXPECT_EQ(read_pdf_pages(dir / "file.pdf", supply).size(), 2U);
        if (reader == Reader::recognises) {
            EXPECT_GT(supply.longest_wait, std::chrono::minutes(30));
        } else {
            EXPECT_LE(supply.longest_wait, std::chrono::seconds(10));
        }
    }
}

// A page's budget is the processor time its reader spends on it: a page that takes long by
// the clock while its reader waits for a core is read, and one that spends its budget is
// stopped, however soon. A reader that does no work is stopped once the clock passes its
// budget several times over, but not for time the whole program spent stopped.
struct TimingCase {
    std::string name;
    Document document;
    int wall_time_factor;
    std::chrono::milliseconds late_by;
    std::optional<std::string> failure;
};

class PageTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(PageTimingTest, ProcessorTimeIsTheBudgetAndTheClockABackstop) {
    const TimingCase& row = GetParam();
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    ScriptedSupply supply(row.document, {Reader::well}, {1, false});
    supply.budget_.page_time = std::chrono::milliseconds(100);
    supply.budget_.wall_time_factor = row.wall_time_factor;
    supply.late_by = row.late_by;
    std::optional<std::string> failure;
    try {
        const PagesText read = read_pdf_pages(dir / "file.pdf", supply);
        EXPECT_EQ(read.size(), row.document.size());
    } catch (const ConversionError& error) {
        failure = error.what();
    } catch (const testing::Unavailable& missing) {
        GTEST_SKIP() << missing.what();
    }
    EXPECT_EQ(failure, row.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, PageTimingTest,
    ::testing::Values(
        // Four times the budget by the clock, well within the backstop, no processor time.
        TimingCase{"LateByTheClockIsRead", pages(4, {{2, 'L'}}), 50, std::chrono::milliseconds(400),
                   std::nullopt},
        // Three times the backstop by the clock, at work all along.
        TimingCase{"WorkingSlowlyIsRead", pages(4, {{2, 'G'}}), 2, std::chrono::milliseconds(600),
                   std::nullopt},
        TimingCase{"ProcessorTimeSpentIsStopped", pages(4, {{2, 'C'}}), 50,
                   std::chrono::milliseconds(0),
                   "Reading page 3 of this PDF took more than 100 milliseconds of processor time, "
                   "so it was stopped; the file is damaged or made never to finish"},
        TimingCase{"BlockedPageIsStoppedByTheClock", pages(4, {{2, 'W'}}), 2,
                   std::chrono::milliseconds(0),
                   "Reading page 3 of this PDF did no work for 200 milliseconds, so it was "
                   "stopped; the file is damaged or made never to finish"},
        // Stopped for two and a half times the backstop, then continued.
        TimingCase{"TimeStoppedIsNotCounted", pages(4, {{2, 'Z'}}), 2,
                   std::chrono::milliseconds(500), std::nullopt}),
    CaseName());

// A reader whose engine rebuilds the file's cross-reference table reads the pages after it
// otherwise than readers that did not: the document is what one reader reading in order
// gives, however many readers the file has.
TEST(FileReadingTest, TableRebuiltWhileReadingGivesWhatOneReaderGives) {
    testing::TempDir dir;
    std::ofstream(dir / "file.pdf") << "%PDF-1.4\n";
    const Document document = pages(40, {{10, 'R'}});
    for (const std::size_t readers : {std::size_t{1}, std::size_t{3}}) {
        ScriptedSupply supply(document, std::vector<Reader>(readers + 1, Reader::well),
                              {readers, false});
        const PagesText read = read_pdf_pages(dir / "file.pdf", supply);
        ASSERT_EQ(read.size(), document.size());
        for (std::size_t page = 0; page < read.size(); ++page) {
            EXPECT_EQ(read[page], "page " + std::to_string(page + 1) + (page > 10 ? ", rebuilt" : ""))
                << readers << " readers";
        }
        // One reader reads on alone; three are stopped, and a fresh one reads it again.
        EXPECT_EQ(supply.given_back, 1);
        EXPECT_EQ(supply.lost, readers == 1 ? 0 : 3);
    }
}

}  // namespace
}  // namespace quillmere
