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
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/reader_client/file_reading.h"
#include "conversion/reader_client/reader_link.h"
#include "support/named_cases.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace protocol = reader_protocol;
using protocol::Frame;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// A document is what each of its pages does when a reader reads it, a letter a page:
// '.' is read, 'F' fails, 'S' fails slowly (a reader says nothing for twenty waits first),
// 'X' ends the reader (a crash), 'M' runs out of memory.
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
    ReaderEnding wait() override { return {true, 9}; }
    std::string error_output() override { return error_output_; }
    void stop() override {
        ended_ = true;
        pending_.clear();
    }

    // One more frame said.
    void say_one() {
        if (pending_.empty())
            return;
        said_ += pending_.front();
        pending_.erase(pending_.begin());
    }

  private:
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
        if (behaviour_ == Reader::sends_a_page_not_asked) {
            pending_.push_back(protocol::encode_with_page(Frame::page_text, run.first + 1, "?"));
            return;
        }
        for (std::uint64_t page = run.first; page < run.first + run.count; ++page) {
            const char what = document_[static_cast<std::size_t>(page)];
            if (what == '.' && behaviour_ == Reader::recognises)
                pending_.push_back(protocol::encode_with_page(Frame::recognising, page));
            if (what == '.') {
                pending_.push_back(protocol::encode_with_page(Frame::page_text, page,
                                                              "page " + std::to_string(page + 1)));
                continue;
            }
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
    std::string said_;
    std::size_t offset_ = 0;
    bool ending_after_pending_ = false;
    bool ended_ = false;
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
    void wait_for_any(const std::vector<ReaderLink*>& readers,
                      ReaderClock::time_point deadline) override {
        if (deadline != ReaderClock::time_point::max())
            longest_wait = std::max(longest_wait, deadline - ReaderClock::now());
        if (++waits_ > 10'000)
            throw std::logic_error("the reading waits for readers that say nothing more");
        for (ReaderLink* reader : readers)
            static_cast<ScriptedReader*>(reader)->say_one();
    }

    Log log;
    int given_back = 0;
    int lost = 0;
    ReaderBudget budget_;
    // The furthest deadline the reading waited for.
    ReaderClock::duration longest_wait{};

  private:
    std::unique_ptr<ReaderLink> start() {
        const int number = static_cast<int>(++started_);
        log.add("reader " + std::to_string(number) + " starts");
        return std::make_unique<ScriptedReader>(number, behaviours_[started_ - 1], document_, log);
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
    "The PDF reader stopped unexpectedly on page 6 of this PDF (signal 9); the file may be damaged";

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
                    "The PDF reader stopped unexpectedly on page 1 of this PDF (signal 9); the "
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

}  // namespace
}  // namespace quillmere
