// Reading PDFs with the reader program: finding it, keeping its runs in a pool between
// files, reading one file with one reader and, when the document is long enough, more;
// handing out small runs of pages; putting the pages back in order; and the failure one
// reader reading in order would have met.
#include "conversion/reader_client/reader_process.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/platform/child_process.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "conversion/reader_client/reader_protocol.h"

namespace quillmere {
namespace {

namespace protocol = reader_protocol;
using protocol::Frame;
using Clock = ChildProcess::Clock;

// ---------------------------------------------------------------------------------------
// Finding the program.

// The places the reader program may be, relative to this program's own folder.
std::vector<std::filesystem::path> reader_program_candidates() {
    const auto directory = own_executable_directory();
    if (!directory)
        return {};
    std::vector<std::filesystem::path> candidates;
    for (const char* relative : {QUILLMERE_READER_DIR_IN_BUILD, QUILLMERE_READER_DIR_INSTALLED}) {
        const auto candidate =
            (*directory / relative / QUILLMERE_READER_PROGRAM_NAME).lexically_normal();
        // Installed on Windows, the reader is beside the programs, as in the build tree.
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    return candidates;
}

ConversionError reader_program_missing(const std::vector<std::filesystem::path>& candidates) {
    std::string places;
    for (const auto& candidate : candidates)
        places += (places.empty() ? "" : " or ") + path_to_utf8(candidate);
    if (places.empty())
        places = "it beside this program, whose folder is unknown";
    return ConversionError(ErrorCategory::reader_unavailable,
                           std::string("Cannot read PDFs: the PDF reader program ") +
                               QUILLMERE_READER_PROGRAM_NAME + " is missing (looked for " + places +
                               "); reinstall Quillmere");
}

// ---------------------------------------------------------------------------------------
// The failures of a run, worded as one reader reading in order reports them.

ConversionError memory_exceeded(const ReaderBudget& budget) {
    return ConversionError(ErrorCategory::memory_budget,
                           "Reading this PDF needed more than " +
                               std::to_string(budget.memory_bytes >> 20) +
                               " MB of memory, so it was stopped; the file is damaged or made "
                               "to exhaust memory");
}

ConversionError time_exceeded(const ReaderBudget& budget, std::uint64_t page) {
    const auto milliseconds = budget.page_time.count();
    const std::string duration = milliseconds % 1000 == 0
                                     ? std::to_string(milliseconds / 1000) + " seconds"
                                     : std::to_string(milliseconds) + " milliseconds";
    return ConversionError(ErrorCategory::time_budget,
                           "Reading page " + std::to_string(page + 1) +
                               " of this PDF took longer than " + duration +
                               ", so it was stopped; the file is damaged or made never to finish");
}

ConversionError stopped_unexpectedly(std::uint64_t page, const ChildProcess::Ending& ending) {
    return ConversionError(ErrorCategory::damaged_pdf,
                           "The PDF reader stopped unexpectedly on page " +
                               std::to_string(page + 1) + " of this PDF (" +
                               (ending.by_signal ? "signal " : "exit status ") +
                               std::to_string(ending.code) + "); the file may be damaged");
}

// A reader that ended before it started: its last words on standard error say why (the
// system's loader names a missing library so).
ConversionError cannot_start(std::string words, const ChildProcess::Ending& ending) {
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r'))
        words.pop_back();
    words = words.substr(words.rfind('\n') + 1);
    if (words.empty())
        words = std::string(ending.by_signal ? "it ended by signal " : "it ended with exit status ") +
                std::to_string(ending.code);
    return ConversionError(ErrorCategory::reader_unavailable, "Cannot start the PDF reader: " + words);
}

ConversionError changed_while_read() {
    return ConversionError(ErrorCategory::damaged_pdf,
                           "Cannot read this PDF: it changed while it was read");
}

// Whether what a reader wrote on its way out says that it ran out of memory (the engine
// aborts with such words; AddressSanitizer's own limit too).
bool mentions_memory(std::string_view error_output) {
    for (const std::string_view sign :
         {"Out of memory", "out of memory", "bad_alloc", "rss limit"}) {
        if (error_output.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// One run of the reader program, serving one file after another.

struct PageRun {
    std::uint64_t first;
    std::uint64_t count;
};

std::size_t processor_cores() {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

ChildProcess start_reader(const std::filesystem::path& program, const ReaderBudget& budget,
                          const std::string& recognition_languages) {
    std::vector<std::string> arguments{"--memory-limit", std::to_string(budget.memory_bytes),
                                       "--parent", std::to_string(this_process_id())};
    if (!recognition_languages.empty())
        arguments.insert(arguments.end(), {"--recognise", recognition_languages});
    arguments.push_back("--serve");
    ChildOptions options;
    options.standard_input_from_parent = true;
    // Readers, not threads, share the cores: the recogniser keeps to one thread, so that
    // each reader's memory budget holds for all its work.
    options.environment = {"OMP_THREAD_LIMIT=1"};
    // No reader outlives the converter (Windows; a POSIX reader sees to it itself, --parent).
    options.ends_with_parent = true;
    // A start that fails throws std::system_error: the pool tells a passing shortage of
    // open files from a reader that cannot start at all.
    return ChildProcess(program, arguments, options);
}

ConversionError cannot_start(const std::system_error& error) {
    return ConversionError(ErrorCategory::reader_unavailable,
                           "Cannot start the PDF reader: " + error.code().message());
}

// Whether a reader could not start for want of open files, which readers that end give back.
bool out_of_open_files(const std::system_error& error) {
    return error.code() == std::errc::too_many_files_open ||
           error.code() == std::errc::too_many_files_open_in_system;
}

}  // namespace

class Reader {
  public:
    Reader(const std::filesystem::path& program, const ReaderBudget& budget,
           const std::string& recognition_languages)
        : child_(start_reader(program, budget, recognition_languages)) {}

    ChildProcess& child() { return child_; }

    // Hands it the file. Where open files can be passed (POSIX) the open file itself goes
    // along, so that every reader reads the file that was opened, whatever happens to its
    // name meanwhile; elsewhere (Windows) the reader opens the name, and the file, held open
    // here, cannot be changed meanwhile.
    void open(const InputFile& file, const ReaderBudget& budget) {
        runs_.clear();
        next_ = 0;
        counted_ = false;
        opened_ = Clock::now();
        deadline_ = opened_ + budget.page_time;
        const std::string frame = protocol::encode(Frame::open_file, path_to_utf8(file.path()));
        static_cast<void>(child_.write_input(frame, file.descriptor()));
    }

    // Its next frame, if one has come in whole.
    std::optional<protocol::Decoded> take_frame() {
        return protocol::take_frame(child_.output(), offset_);
    }

    // The page it is reading now: the first one asked of it and not yet sent; the first page
    // while it opens the document.
    std::uint64_t current_page() const {
        return runs_.empty() ? next_ : runs_.front().first;
    }
    bool idle() const {
        return counted_ && runs_.empty();
    }
    std::size_t runs_asked() const {
        return runs_.size();
    }
    bool counted() const {
        return counted_;
    }
    // Whether it has said it started (every reader does, once).
    bool ready() const {
        return ready_;
    }
    void ready_now() {
        ready_ = true;
    }
    Clock::time_point opened() const {
        return opened_;
    }
    void counted_now() {
        counted_ = true;
    }

    void ask(PageRun run) {
        runs_.push_back(run);
        // A reader that has gone shows as such when its outputs close.
        static_cast<void>(child_.write_input(protocol::encode_request(run.first, run.count)));
    }

    // A page arrived, the next of the runs asked of it.
    void delivered(std::uint64_t page) {
        next_ = page + 1;
        PageRun& run = runs_.front();
        if (page + 1 >= run.first + run.count) {
            runs_.pop_front();
        } else {
            run = {page + 1, run.first + run.count - page - 1};
        }
    }

    // Each page has the whole time budget to itself; a reader with nothing to do has none.
    void restart_clock(const ReaderBudget& budget) {
        deadline_ = Clock::now() + budget.page_time;
    }
    // A page whose text is being recognised has the longer budget of such pages.
    void recognising(const ReaderBudget& budget) {
        deadline_ = Clock::now() + budget.recognised_page_time;
    }
    Clock::time_point deadline() const {
        return idle() ? Clock::time_point::max() : deadline_;
    }

    // Closes its file and waits until it says so; false when it has gone or took too long,
    // and cannot serve another file.
    bool close(const ReaderBudget& budget) {
        if (!child_.write_input(protocol::encode(Frame::close_file)))
            return false;
        const Clock::time_point deadline = Clock::now() + budget.page_time;
        for (;;) {
            while (auto frame = take_frame()) {
                if (frame->kind == Frame::done)
                    return true;
            }
            if (child_.wait_for_output(deadline) != ChildProcess::Wait::output)
                return false;
        }
    }

    bool ended = false;

  private:
    ChildProcess child_;
    std::size_t offset_ = 0;
    std::deque<PageRun> runs_;
    std::uint64_t next_ = 0;
    bool ready_ = false;
    bool counted_ = false;
    Clock::time_point opened_{};
    Clock::time_point deadline_{};
};

namespace {

// ---------------------------------------------------------------------------------------
// One file read by one or more readers.

class PageReading {
  public:
    PageReading(const std::filesystem::path& pdf, const ReadingOptions& options, ReaderPool& pool)
        : options_(options),
          pool_(pool),
          budget_(pool.budget()),
          file_(pdf),
          opened_state_(file_.state()),
          most_readers_(options.readers != 0 ? options.readers
                                             : std::min(pool.places(), processor_cores())) {}
    PageReading(const PageReading&) = delete;
    PageReading& operator=(const PageReading&) = delete;
    // Readers still in use go back to the pool when their file closed cleanly; the others
    // are stopped.
    ~PageReading();

    PagesText read();

  private:
    void add_reader(bool first);
    void take_frames(Reader& reader);
    void on_count(Reader& reader, std::uint64_t count);
    void on_page(Reader& reader, std::uint64_t page, std::string_view text);
    void on_failure(std::uint64_t page, ConversionError error);
    void on_end(Reader& reader);
    void on_end_before_a_word(Reader& reader, const ChildProcess::Ending& ending);
    void stop(Reader& reader);
    void check_deadlines();
    void hand_out(Reader& reader);
    void consider_more_readers();
    void start_readers_for_recognition();
    bool complete() const;
    std::vector<ChildProcess*> live_children();

    const ReadingOptions& options_;
    ReaderPool& pool_;
    ReaderBudget budget_;
    InputFile file_;
    FileState opened_state_;  // the file as it was when reading began
    std::size_t most_readers_;
    std::vector<std::unique_ptr<Reader>> readers_;

    std::optional<std::uint64_t> page_count_;
    PagesText pages_;
    std::vector<bool> received_;
    std::uint64_t pages_received_ = 0;
    std::uint64_t next_to_ask_ = 0;
    std::uint64_t run_size_ = 1;

    // The failure of the lowest page so far; pages above it no longer matter.
    std::optional<protocol::PageFailure> lowest_failure_;

    // For deciding on more readers: how long the first reader took to open the document,
    // when it was first asked for pages, and when its first page came in.
    Clock::duration start_up_{};
    Clock::time_point first_asked_{};
    Clock::time_point first_page_in_{};
    bool more_readers_decided_ = false;
    bool succeeded_ = false;
    // Whether the file was handed to a fresh first reader after the first one ended before
    // it said a word about it.
    bool tried_again_ = false;
};

// A failure before any page comes before every page.
std::uint64_t order_of(std::uint64_t page) {
    return page == protocol::no_page ? 0 : page + 1;
}

PagesText PageReading::read() {
    add_reader(true);
    while (!complete()) {
        std::vector<ChildProcess*> children = live_children();
        Clock::time_point deadline = Clock::time_point::max();
        for (const auto& reader : readers_) {
            if (!reader->ended)
                deadline = std::min(deadline, reader->deadline());
        }
        try {
            ChildProcess::wait_for_any(children, deadline);
        } catch (const std::system_error& error) {
            throw ConversionError(ErrorCategory::reader_unavailable,
                                  "Cannot read from the PDF reader: " + error.code().message());
        }
        for (std::size_t i = 0; i < readers_.size(); ++i) {
            Reader& reader = *readers_[i];
            if (reader.ended)
                continue;
            take_frames(reader);
            if (!reader.ended && reader.child().outputs_closed())
                on_end(reader);
        }
        check_deadlines();
    }
    if (lowest_failure_)
        throw std::move(lowest_failure_->error);
    // A file written in place meanwhile (same name, same size) could give a mix of two
    // versions: its pages are worth nothing.
    if (file_.state().written_since(opened_state_))
        throw changed_while_read();
    succeeded_ = true;
    return std::move(pages_);
}

PageReading::~PageReading() {
    for (auto& reader : readers_) {
        if (!reader->ended && succeeded_ && reader->close(budget_)) {
            pool_.give_back(std::move(reader));
        } else {
            stop(*reader);
            pool_.lose(std::move(reader));
        }
    }
}

std::vector<ChildProcess*> PageReading::live_children() {
    std::vector<ChildProcess*> children;
    for (const auto& reader : readers_) {
        if (!reader->ended)
            children.push_back(&reader->child());
    }
    return children;
}

// The first reader is waited for; further ones only come where the pool has room.
void PageReading::add_reader(bool first) {
    std::unique_ptr<Reader> reader;
    try {
        reader = pool_.take(first);
    } catch (...) {
        if (!first)
            return;  // the readers there are go on alone
        throw;
    }
    if (!reader)
        return;
    reader->open(file_, budget_);
    readers_.push_back(std::move(reader));
}

void PageReading::stop(Reader& reader) {
    reader.ended = true;
    reader.child().stop();
    reader.child().wait();
}

void PageReading::take_frames(Reader& reader) {
    while (!reader.ended) {
        std::optional<protocol::Decoded> frame = reader.take_frame();
        if (!frame)
            return;
        reader.restart_clock(budget_);
        switch (frame->kind) {
            case Frame::ready:
                reader.ready_now();
                break;
            case Frame::page_count:
                on_count(reader, protocol::decode_count(frame->payload));
                break;
            case Frame::page_text: {
                const protocol::PagePayload page = protocol::decode_page(frame->payload);
                on_page(reader, page.page, page.rest);
                break;
            }
            case Frame::failure: {
                protocol::PageFailure failure = protocol::decode_failure(frame->payload);
                stop(reader);
                if (reader.counted() || readers_.front().get() == &reader)
                    on_failure(failure.page, std::move(failure.error));
                break;
            }
            case Frame::recognising:
                reader.recognising(budget_);
                if (readers_.front().get() == &reader)
                    start_readers_for_recognition();
                break;
            case Frame::out_of_memory:
                stop(reader);
                on_failure(protocol::decode_page(frame->payload).page, memory_exceeded(budget_));
                break;
            default:
                throw ConversionError(ErrorCategory::reader_unavailable,
                                      "The PDF reader sent an answer this program cannot read");
        }
    }
}

void PageReading::on_count(Reader& reader, std::uint64_t count) {
    reader.counted_now();
    if (!page_count_) {
        page_count_ = count;
        start_up_ = Clock::now() - reader.opened();
        pages_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, SIZE_MAX)));
        received_.assign(pages_.size(), false);
        // Small runs balance pages of very different cost; two runs in flight per reader keep
        // each one busy while its next run is on the way.
        run_size_ = std::clamp<std::uint64_t>(count / (16 * most_readers_), 1, 8);
        first_asked_ = Clock::now();
    } else if (count != *page_count_) {
        on_failure(protocol::no_page, changed_while_read());
        return;
    }
    hand_out(reader);
}

void PageReading::on_page(Reader& reader, std::uint64_t page, std::string_view text) {
    if (!page_count_ || page >= *page_count_ || page != reader.current_page()) {
        throw ConversionError(ErrorCategory::reader_unavailable,
                              "The PDF reader sent an answer this program cannot read");
    }
    reader.delivered(page);
    const auto index = static_cast<std::size_t>(page);
    pages_[index] = std::string(text);
    received_[index] = true;
    ++pages_received_;
    if (options_.progress)
        options_.progress(static_cast<std::size_t>(pages_received_), pages_.size());
    if (readers_.front().get() == &reader)
        consider_more_readers();
    hand_out(reader);
}

void PageReading::on_failure(std::uint64_t page, ConversionError error) {
    if (!lowest_failure_ || order_of(page) < order_of(lowest_failure_->page))
        lowest_failure_ = protocol::PageFailure{page, std::move(error)};
}

// A reader whose outputs closed without its last frame: it ended (crashed, ran out of
// memory, or was stopped) while reading its current page.
void PageReading::on_end(Reader& reader) {
    reader.ended = true;
    const ChildProcess::Ending ending = reader.child().wait();
    if (!reader.counted() && readers_.front().get() != &reader)
        return;  // a further reader that never began: the others go on
    if (!reader.counted() && !mentions_memory(reader.child().error_output())) {
        on_end_before_a_word(reader, ending);
        return;
    }
    if (reader.idle())
        return;  // nothing was asked of it any more
    const std::uint64_t page = reader.current_page();
    if (mentions_memory(reader.child().error_output())) {
        on_failure(page, memory_exceeded(budget_));
    } else {
        on_failure(page, stopped_unexpectedly(page, ending));
    }
}

// The first reader ended before it said a word about the file: one that never started (a
// missing library), or one that had died while it waited in the pool, or one that the file
// ends at once. The file gets a fresh reader once; only when that one ends as well is it
// the file's doing, or the reader program's when it never starts.
void PageReading::on_end_before_a_word(Reader& reader, const ChildProcess::Ending& ending) {
    if (tried_again_) {
        on_failure(reader.current_page(), reader.ready() ? stopped_unexpectedly(0, ending)
                                                         : cannot_start(reader.child().error_output(), ending));
        return;
    }
    tried_again_ = true;
    pool_.lose(std::move(readers_.front()));
    readers_.erase(readers_.begin());
    add_reader(true);
    std::rotate(readers_.begin(), readers_.end() - 1, readers_.end());
}

void PageReading::check_deadlines() {
    const Clock::time_point now = Clock::now();
    for (const auto& reader : readers_) {
        if (reader->ended || now < reader->deadline())
            continue;
        stop(*reader);
        if (!reader->counted() && readers_.front() != reader)
            continue;  // a further reader slow to begin: the others go on
        on_failure(reader->current_page(), time_exceeded(budget_, reader->current_page()));
    }
}

// Keeps two runs in flight, of pages below any failure only.
void PageReading::hand_out(Reader& reader) {
    const std::uint64_t end = lowest_failure_ && lowest_failure_->page != protocol::no_page
                                  ? std::min(*page_count_, lowest_failure_->page)
                                  : *page_count_;
    while (reader.runs_asked() < 2 && next_to_ask_ < end) {
        const std::uint64_t count = std::min(run_size_, end - next_to_ask_);
        reader.ask({next_to_ask_, count});
        next_to_ask_ += count;
    }
}

// Further readers start once the first one has read two pages. A number of readers asked
// for is started as it is; otherwise more readers pay for themselves when the reading left
// is long against what a further reader costs before it reads anything: its start and the
// document's first page (which loads most of its fonts). With k readers the rest takes about
// rest/k, so a k-th one is worth it when rest / (k (k - 1)) exceeds that cost. The rest is
// estimated from the first reader's pace on its second page.
void PageReading::consider_more_readers() {
    if (more_readers_decided_)
        return;
    if (pages_received_ == 1) {
        first_page_in_ = Clock::now();
        if (*page_count_ > 1)
            return;
    }
    more_readers_decided_ = true;
    const std::uint64_t pages_left = *page_count_ - pages_received_;
    std::size_t readers = std::min<std::uint64_t>(most_readers_, pages_left + 1);
    if (options_.readers == 0) {
        const auto pace = Clock::now() - first_page_in_;
        const double rest =
            static_cast<double>((pace * static_cast<std::int64_t>(pages_left)).count());
        const double cost = std::max<double>(
            1.0, static_cast<double>((start_up_ + (first_page_in_ - first_asked_)).count()));
        std::size_t worth = 1;
        while (worth < readers && rest / static_cast<double>((worth + 1) * worth) > cost)
            ++worth;
        readers = worth;
    }
    for (std::size_t i = 1; i < readers; ++i)
        add_reader(false);
}

// A page whose text is recognised takes seconds, far more than a reader takes to start:
// once the first reader begins to recognise one, the others that may read start at once,
// without waiting to measure its pace.
void PageReading::start_readers_for_recognition() {
    if (more_readers_decided_ || !page_count_)
        return;
    more_readers_decided_ = true;
    const std::uint64_t pages_left = *page_count_ - pages_received_ - 1;
    const std::size_t readers = std::min<std::uint64_t>(most_readers_, pages_left + 1);
    for (std::size_t i = 1; i < readers; ++i)
        add_reader(false);
}

bool PageReading::complete() const {
    if (!page_count_)
        return lowest_failure_.has_value();
    const std::uint64_t needed = lowest_failure_
                                     ? (lowest_failure_->page == protocol::no_page
                                            ? 0
                                            : std::min(*page_count_, lowest_failure_->page))
                                     : *page_count_;
    for (std::uint64_t page = 0; page < needed; ++page) {
        if (!received_[static_cast<std::size_t>(page)])
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pool.

class ReaderStarter {
  public:
    explicit ReaderStarter(std::function<std::unique_ptr<Reader>()> start)
        : start_(std::move(start)), thread_([this] { serve(); }) {}
    ~ReaderStarter() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_.notify_all();
        thread_.join();
    }
    ReaderStarter(const ReaderStarter&) = delete;
    ReaderStarter& operator=(const ReaderStarter&) = delete;

    // A new reader, started on the starter's thread; what its start throws is thrown here.
    std::unique_ptr<Reader> start() {
        std::promise<std::unique_ptr<Reader>> started;
        std::future<std::unique_ptr<Reader>> reader = started.get_future();
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(&started);
        }
        asked_.notify_all();
        return reader.get();
    }

  private:
    void serve() {
        for (;;) {
            std::promise<std::unique_ptr<Reader>>* request = nullptr;
            {
                std::unique_lock lock(mutex_);
                asked_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
                if (requests_.empty())
                    return;
                request = requests_.front();
                requests_.pop_front();
            }
            try {
                request->set_value(start_());
            } catch (...) {
                request->set_exception(std::current_exception());
            }
        }
    }

    std::function<std::unique_ptr<Reader>()> start_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::promise<std::unique_ptr<Reader>>*> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

ReaderPool::ReaderPool(std::size_t places, const ReaderBudget& budget,
                       std::string recognition_languages)
    : program_(find_reader_program()),
      starter_(std::make_unique<ReaderStarter>([this] {
          return std::make_unique<Reader>(program_, budget_, recognition_languages_);
      })),
      budget_(budget),
      recognition_languages_(std::move(recognition_languages)),
      places_(places != 0 ? places : processor_cores()) {}

ReaderPool::~ReaderPool() {
    // Readers whose input closes end on their own; those that do not are stopped.
    for (auto& reader : idle_)
        reader->child().close_input();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    for (auto& reader : idle_) {
        while (!reader->child().outputs_closed() &&
               reader->child().wait_for_output(deadline) == ChildProcess::Wait::output) {
        }
    }
}

std::unique_ptr<Reader> ReaderPool::take(bool wait) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wait) {
                freed_.wait(lock, [this] { return !idle_.empty() || taken_ < places_; });
            } else if (idle_.empty() && taken_ >= places_) {
                return nullptr;
            }
            if (!idle_.empty()) {
                std::unique_ptr<Reader> reader = std::move(idle_.back());
                idle_.pop_back();
                return reader;
            }
            ++taken_;
        }
        try {
            return starter_->start();
        } catch (const std::system_error& error) {
            std::unique_lock lock(mutex_);
            --taken_;
            // Out of open files while other readers run: the pool holds no more than
            // these, and this file waits for one of them.
            if (!out_of_open_files(error) || taken_ == 0) {
                lock.unlock();
                freed_.notify_one();
                throw cannot_start(error);
            }
            places_ = std::max<std::size_t>(1, taken_);
            if (!wait)
                return nullptr;
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                --taken_;
            }
            freed_.notify_one();
            throw;
        }
    }
}

void ReaderPool::give_back(std::unique_ptr<Reader> reader) {
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(reader));
    }
    freed_.notify_one();
}

void ReaderPool::lose(std::unique_ptr<Reader> reader) {
    reader.reset();
    {
        const std::lock_guard lock(mutex_);
        --taken_;
    }
    freed_.notify_one();
}

std::filesystem::path find_reader_program() {
    const auto candidates = reader_program_candidates();
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    throw reader_program_missing(candidates);
}

PagesText read_with_reader_program(const std::filesystem::path& pdf,
                                   const ReadingOptions& options) {
    if (options.pool != nullptr)
        return PageReading(pdf, options, *options.pool).read();
    ReaderPool pool(options.readers, options.budget, options.recognition_languages);
    return PageReading(pdf, options, pool).read();
}

std::vector<std::string> recognition_language_problems(const std::string& languages) {
    ChildProcess child = [&] {
        try {
            return ChildProcess(find_reader_program(), {"--check-languages", languages});
        } catch (const std::system_error& error) {
            throw ConversionError(ErrorCategory::reader_unavailable,
                                  "Cannot start the PDF reader: " + error.code().message());
        }
    }();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (child.wait_for_output(deadline) == ChildProcess::Wait::output) {
    }
    const ChildProcess::Ending ending = child.wait();
    if (ending.by_signal || ending.code != 0) {
        std::string reason = child.error_output();
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        throw ConversionError(ErrorCategory::recognition_unavailable,
                              reason.empty() ? "Cannot recognise text: the recognition library "
                                               "could not be loaded"
                                             : reason.substr(reason.rfind('\n') + 1));
    }
    std::vector<std::string> problems;
    const std::string& out = child.output();
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = std::min(out.find('\n', start), out.size());
        if (end > start)
            problems.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return problems;
}

}  // namespace quillmere
