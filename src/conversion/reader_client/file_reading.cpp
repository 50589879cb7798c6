// One file read by one or more readers.
#include "conversion/reader_client/file_reading.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "conversion/reader_client/page_shares.h"
#include "conversion/reader_client/reader_failures.h"

namespace quillmere {
namespace {

namespace protocol = reader_protocol;
using protocol::Frame;
using Clock = ReaderClock;

// A moment in a reader's work: the time by the clock, and the processor time it had used.
struct Moment {
    Clock::time_point wall{};
    Clock::duration processor{};
};

// The first reader of a file counts its pages, sets the pace that decides on further
// readers, and speaks for the file even before it has counted; a further reader only
// counts once it has counted the pages too, so one that never begins is ignored.
enum class Role { first, further };

// One reader's share of a file: the runs of pages asked of it, and its clock.
class FileReader {
  public:
    FileReader(std::unique_ptr<ReaderLink> link, Role role) : link_(std::move(link)), role_(role) {}

    ReaderLink& link() { return *link_; }
    std::unique_ptr<ReaderLink> release() { return std::move(link_); }
    Role role() const { return role_; }
    bool speaks_for_file() const { return counted_ || role_ == Role::first; }

    // Hands it the file. Where open files can be passed (POSIX) the open file itself goes
    // along, so that every reader reads the file that was opened, whatever happens to its
    // name meanwhile; elsewhere (Windows) the reader opens the name, and the file, held open
    // here, cannot be changed meanwhile.
    void open(const InputFile& file, const ReaderBudget& budget) {
        restart_clock(budget);
        opened_ = now();
        // A reader started for the file has not said so yet: its start counts with the
        // opening.
        if (!link_->ready)
            opened_.processor = Clock::duration{};
        static_cast<void>(link_->send(protocol::encode(Frame::open_file, path_to_utf8(file.path())),
                                      file.descriptor()));
    }

    // The page it is reading now: the first one asked of it and not yet sent; the first page
    // while it opens the document.
    std::uint64_t current_page() const { return runs_.empty() ? next_ : runs_.front().first; }
    bool idle() const { return counted_ && runs_.empty(); }
    std::size_t runs_asked() const { return runs_.size(); }
    bool counted() const { return counted_; }
    void counted_now() { counted_ = true; }
    bool ready() const { return link_->ready; }
    void ready_now() { link_->ready = true; }
    // When it was handed the file, by the clock and by its processor time.
    const Moment& opened() const { return opened_; }
    Moment now() { return {Clock::now(), link_->processor_time()}; }
    // What it took from `since` until now: its processor time where the system keeps it,
    // otherwise the time by the clock.
    std::chrono::nanoseconds took_since(const Moment& since) {
        const Moment at = now();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            link_->processor_time_known() ? at.processor - since.processor : at.wall - since.wall);
    }
    // Its stretch of the file's pages, once it has counted them.
    std::size_t stretch() const { return stretch_; }
    void reads_stretch(std::size_t stretch) { stretch_ = stretch; }

    void ask(PageRun run) {
        runs_.push_back(run);
        // A reader that has gone shows as such when its outputs close.
        static_cast<void>(link_->send(protocol::encode_request(run.first, run.count)));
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
    void restart_clock(const ReaderBudget& budget) { start_clock(budget, budget.page_time); }
    // A page whose text is being recognised has the longer budget of such pages.
    void recognising(const ReaderBudget& budget) {
        start_clock(budget, budget.recognised_page_time);
    }

    // When its clocks must be looked at next: when it could have spent the rest of its
    // processor time at the earliest, or when it will have done no work for too long.
    Clock::time_point deadline() const {
        if (idle())
            return Clock::time_point::max();
        if (!link_->processor_time_known())
            return clock_started_ + limit_;
        return std::min(look_again_, wall_deadline_);
    }

    // How the page being read has overrun its budget, if it has: its processor time, or the
    // clock, which runs against a reader that does no work at all (one that blocks) and
    // starts again whenever it is seen to have worked, however little: a reader waiting
    // its turn for a core works now and then. The clock starts again too after this process
    // was stopped and continued: the reader was stopped with it.
    // Where the system keeps no processor time (Wine), the page has its budget by the clock.
    enum class Overrun { none, processor_time, wall_time, clock_time };
    Overrun overrun(Clock::time_point now) {
        if (idle())
            return Overrun::none;
        if (const std::uint64_t continued = times_continued(); continued != continued_) {
            continued_ = continued;
            wall_deadline_ = now + wall_limit_;
            clock_started_ = now;
        }
        if (!link_->processor_time_known())
            return now - clock_started_ >= limit_ ? Overrun::clock_time : Overrun::none;
        if (now >= look_again_ || now >= wall_deadline_) {
            const Clock::duration spent = link_->processor_time();
            const Clock::duration used = spent - processor_time_at_start_;
            if (used >= limit_)
                return Overrun::processor_time;
            if (spent != processor_time_seen_) {
                processor_time_seen_ = spent;
                wall_deadline_ = now + wall_limit_;
            }
            // Its processor time cannot run faster than the clock (a reader has one thread
            // that reads).
            look_again_ = now + (limit_ - used);
        }
        return now >= wall_deadline_ ? Overrun::wall_time : Overrun::none;
    }
    Clock::duration limit() const { return limit_; }
    Clock::duration wall_limit() const { return wall_limit_; }

    // Closes its file and waits until it says so; false when it has gone or took too long,
    // and cannot serve another file.
    bool close(const ReaderBudget& budget) {
        if (!link_->send(protocol::encode(Frame::close_file)))
            return false;
        const Clock::time_point deadline = Clock::now() + budget.page_time;
        for (;;) {
            while (auto frame = link_->take_frame()) {
                if (frame->kind == Frame::done)
                    return true;
            }
            if (!link_->wait_for_output(deadline))
                return false;
        }
    }

    void stop() {
        ended = true;
        link_->stop();
    }

    bool ended = false;

  private:
    void start_clock(const ReaderBudget& budget, Clock::duration limit) {
        const Clock::time_point now = Clock::now();
        limit_ = limit;
        wall_limit_ = limit * std::max(1, budget.wall_time_factor);
        processor_time_at_start_ = link_->processor_time();
        processor_time_seen_ = processor_time_at_start_;
        continued_ = times_continued();
        look_again_ = now + limit_;
        wall_deadline_ = now + wall_limit_;
        clock_started_ = now;
    }

    std::unique_ptr<ReaderLink> link_;
    Role role_;
    std::deque<PageRun> runs_;
    std::uint64_t next_ = 0;
    bool counted_ = false;
    std::size_t stretch_ = 0;
    Moment opened_{};
    // The page's clocks: its budget of processor time, and how long by the clock it may do
    // no work, and where each began.
    Clock::duration limit_{};
    Clock::duration wall_limit_{};
    Clock::duration processor_time_at_start_{};
    Clock::duration processor_time_seen_{};  // when its clock last started
    std::uint64_t continued_ = 0;
    Clock::time_point look_again_{};
    Clock::time_point wall_deadline_{};
    Clock::time_point clock_started_{};
};

// Whether what a reader wrote on its way out says that it ran out of memory (the engine
// aborts with such words; AddressSanitizer's own limit too).
bool mentions_memory(std::string_view error_output) {
    for (const std::string_view sign : {"Out of memory", "out of memory", "bad_alloc", "rss limit"}) {
        if (error_output.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

// A failure before any page comes before every page.
std::uint64_t order_of(std::uint64_t page) {
    return page == protocol::no_page ? 0 : page + 1;
}

// Thrown when the readers of a file may have read it differently: the file is read again,
// by one reader alone.
struct ReadAgainAlone {};

class PageReading {
  public:
    PageReading(const InputFile& file, const FileState& opened_state, ReaderSupply& supply,
                const ReadingProgress& progress, ReadersPerFile share, std::size_t memory_bound)
        : supply_(supply),
          progress_(progress),
          budget_(supply.budget()),
          share_(share),
          file_(file),
          opened_state_(opened_state),
          pages_(memory_bound) {}
    PageReading(const PageReading&) = delete;
    PageReading& operator=(const PageReading&) = delete;
    // Stops the readers that have not been given back.
    ~PageReading();

    HeldPages read();

  private:
    void add_reader(Role role);
    void wait_for_frames();
    void take_frames(FileReader& reader);
    void take_frame(FileReader& reader, protocol::Decoded& frame);
    void on_count(FileReader& reader, std::uint64_t count);
    void on_page(FileReader& reader, std::uint64_t page, std::string_view text);
    void on_failure(std::uint64_t page, ConversionError error);
    void on_rebuilt();
    void on_end(FileReader& reader);
    void on_end_before_a_word(FileReader& reader, const ReaderEnding& ending);
    void check_deadlines();
    void hand_out(FileReader& reader);
    void consider_more_readers(FileReader& first);
    void start_readers_for_recognition();
    std::uint64_t pages_needed() const;
    bool complete() const;
    void finish();

    ReaderSupply& supply_;
    const ReadingProgress& progress_;
    ReaderBudget budget_;
    ReadersPerFile share_;
    const InputFile& file_;
    FileState opened_state_;  // the file as it was when reading began
    std::vector<std::unique_ptr<FileReader>> readers_;
    // The readers that have taken part in reading the file, the first one it replaced
    // (which never said a word about it) aside.
    std::size_t readers_taking_part_ = 0;

    std::optional<std::uint64_t> page_count_;
    HeldPages pages_;
    std::vector<bool> received_;
    std::uint64_t pages_received_ = 0;
    PageShares shares_;

    // The failure of the lowest page so far; pages above it no longer matter.
    std::optional<protocol::PageFailure> lowest_failure_;

    // For deciding on more readers: what the first reader took to open the document and to
    // read its first page, and where it stood once that page came in.
    std::chrono::nanoseconds start_up_{};
    std::chrono::nanoseconds first_page_{};
    Moment counted_at_{};
    Moment first_page_in_{};
    bool more_readers_decided_ = false;
    // Whether the file was handed to a fresh first reader after the first one ended before
    // it said a word about it.
    bool tried_again_ = false;
};

HeldPages PageReading::read() {
    add_reader(Role::first);
    while (!complete()) {
        wait_for_frames();
        for (std::size_t i = 0; i < readers_.size(); ++i) {
            FileReader& reader = *readers_[i];
            if (reader.ended)
                continue;
            take_frames(reader);
            if (!reader.ended && reader.link().outputs_closed())
                on_end(reader);
        }
        check_deadlines();
    }
    if (lowest_failure_)
        throw std::move(lowest_failure_->error);
    // A file written in place meanwhile (same name, same size) could give a mix of two
    // versions: its pages are worth nothing.
    if (file_.state().written_since(opened_state_))
        throw reader_failures::changed_while_read();
    finish();
    return std::move(pages_);
}

// The readers close the file and go back to the supply; those that cannot are lost.
void PageReading::finish() {
    for (auto& reader : readers_) {
        if (!reader->ended && reader->close(budget_)) {
            supply_.give_back(reader->release());
        } else {
            reader->stop();
            supply_.lose(reader->release());
        }
    }
    readers_.clear();
}

PageReading::~PageReading() {
    for (auto& reader : readers_) {
        if (!reader->ended)
            reader->stop();
        supply_.lose(reader->release());
    }
}

void PageReading::wait_for_frames() {
    std::vector<ReaderLink*> live;
    Clock::time_point deadline = Clock::time_point::max();
    for (const auto& reader : readers_) {
        if (reader->ended)
            continue;
        live.push_back(&reader->link());
        deadline = std::min(deadline, reader->deadline());
    }
    supply_.wait_for_any(live, deadline);
}

// The first reader is waited for; further ones only come where the supply has room, and a
// further one that cannot start leaves the file to the readers it has.
void PageReading::add_reader(Role role) {
    std::unique_ptr<ReaderLink> link;
    try {
        link = role == Role::first ? supply_.take_first() : supply_.take_further();
    } catch (...) {
        if (role == Role::first)
            throw;
        return;
    }
    if (!link)
        return;
    auto reader = std::make_unique<FileReader>(std::move(link), role);
    reader->open(file_, budget_);
    readers_.push_back(std::move(reader));
    ++readers_taking_part_;
}

void PageReading::take_frames(FileReader& reader) {
    while (!reader.ended) {
        std::optional<protocol::Decoded> frame = reader.link().take_frame();
        if (!frame)
            return;
        reader.restart_clock(budget_);
        take_frame(reader, *frame);
    }
}

void PageReading::take_frame(FileReader& reader, protocol::Decoded& frame) {
    switch (frame.kind) {
        case Frame::ready:
            reader.ready_now();
            break;
        case Frame::page_count:
            on_count(reader, protocol::decode_count(frame.payload));
            break;
        case Frame::page_text: {
            const protocol::PagePayload page = protocol::decode_page(frame.payload);
            on_page(reader, page.page, page.rest);
            break;
        }
        case Frame::failure: {
            protocol::PageFailure failure = protocol::decode_failure(frame.payload);
            reader.stop();
            if (reader.speaks_for_file())
                on_failure(failure.page, std::move(failure.error));
            break;
        }
        case Frame::recognising:
            reader.recognising(budget_);
            if (reader.role() == Role::first)
                start_readers_for_recognition();
            break;
        case Frame::rebuilt:
            if (page_count_)
                on_rebuilt();
            break;
        case Frame::out_of_memory:
            reader.stop();
            on_failure(protocol::decode_page(frame.payload).page,
                       reader_failures::memory_exceeded(budget_));
            break;
        default:
            throw reader_failures::unreadable_answer();
    }
}

void PageReading::on_count(FileReader& reader, std::uint64_t count) {
    reader.counted_now();
    if (!page_count_) {
        page_count_ = count;
        start_up_ = reader.took_since(reader.opened());
        counted_at_ = reader.now();
        pages_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, SIZE_MAX)));
        received_.assign(pages_.size(), false);
        // Small runs balance pages of very different cost; two runs in flight per reader keep
        // each one busy while its next run is on the way.
        shares_.reset(count, std::clamp<std::uint64_t>(count / (16 * share_.most), 1, 8));
    } else if (count != *page_count_) {
        on_failure(protocol::no_page, reader_failures::changed_while_read());
        return;
    }
    reader.reads_stretch(shares_.join());
    hand_out(reader);
}

void PageReading::on_page(FileReader& reader, std::uint64_t page, std::string_view text) {
    if (!page_count_ || page >= *page_count_ || page != reader.current_page())
        throw reader_failures::unreadable_answer();
    reader.delivered(page);
    const auto index = static_cast<std::size_t>(page);
    pages_.set(index, text);
    received_[index] = true;
    ++pages_received_;
    if (progress_)
        progress_(static_cast<std::size_t>(pages_received_), pages_.size());
    if (reader.role() == Role::first)
        consider_more_readers(reader);
    hand_out(reader);
}

void PageReading::on_failure(std::uint64_t page, ConversionError error) {
    if (!lowest_failure_ || order_of(page) < order_of(lowest_failure_->page))
        lowest_failure_ = protocol::PageFailure{page, std::move(error)};
}

// A reader's engine rebuilt the file's cross-reference table while reading a page (the
// table that the file gives does not lead to an object that page needs): from then on it
// reads the file through the rebuilt table, where the other readers still read it through
// the file's own, and objects may differ between the two. One reader reading in order is
// what decides the text: a file read by one reader alone goes on with no further readers;
// one that others have read too is read again, by one reader. A table rebuilt as the
// document opens is rebuilt by every reader alike, and says nothing here.
void PageReading::on_rebuilt() {
    if (readers_taking_part_ > 1)
        throw ReadAgainAlone{};
    share_ = {1, false};
    more_readers_decided_ = true;
}

// A reader whose outputs closed without its last frame: it ended (crashed, ran out of
// memory, or was stopped) while reading its current page.
void PageReading::on_end(FileReader& reader) {
    reader.ended = true;
    const ReaderEnding ending = reader.link().wait();
    if (!reader.speaks_for_file())
        return;  // a further reader that never began: the others go on
    const bool out_of_memory = mentions_memory(reader.link().error_output());
    if (!reader.counted() && !out_of_memory) {
        on_end_before_a_word(reader, ending);
        return;
    }
    if (reader.idle())
        return;  // nothing was asked of it any more
    const std::uint64_t page = reader.current_page();
    // SIGKILL is never this program's doing here: the readers it stops it does not hear
    // from again.
    on_failure(page, out_of_memory    ? reader_failures::memory_exceeded(budget_)
                     : ending.killed() ? reader_failures::killed_by_the_system(page, ending)
                                       : reader_failures::stopped_unexpectedly(page, ending));
}

// The first reader ended before it said a word about the file: one that never started (a
// missing library), or one that had died while it waited in the pool, or one that the file
// ends at once. The file gets a fresh reader once; only when that one ends as well is it
// the file's doing, or the reader program's when it never starts.
void PageReading::on_end_before_a_word(FileReader& reader, const ReaderEnding& ending) {
    if (tried_again_) {
        on_failure(reader.current_page(),
                   reader.ready() ? reader_failures::stopped_unexpectedly(0, ending)
                                  : reader_failures::cannot_start(reader.link().error_output(), ending));
        return;
    }
    tried_again_ = true;
    --readers_taking_part_;
    const auto place = std::find_if(readers_.begin(), readers_.end(),
                                    [&reader](const auto& each) { return each.get() == &reader; });
    supply_.lose((*place)->release());
    readers_.erase(place);
    add_reader(Role::first);
}

void PageReading::check_deadlines() {
    const Clock::time_point now = Clock::now();
    for (const auto& reader : readers_) {
        if (reader->ended)
            continue;
        const FileReader::Overrun overrun = reader->overrun(now);
        if (overrun == FileReader::Overrun::none)
            continue;
        reader->stop();
        if (!reader->speaks_for_file())
            continue;  // a further reader slow to begin: the others go on
        const std::uint64_t page = reader->current_page();
        switch (overrun) {
            case FileReader::Overrun::processor_time:
                on_failure(page, reader_failures::processor_time_exceeded(reader->limit(), page));
                break;
            case FileReader::Overrun::clock_time:
                on_failure(page, reader_failures::clock_time_exceeded(reader->limit(), page));
                break;
            default:
                on_failure(page, reader_failures::wall_time_exceeded(reader->wall_limit(), page));
        }
    }
}

// The pages that must be read: all of them, or those below a failure.
std::uint64_t PageReading::pages_needed() const {
    if (!lowest_failure_)
        return *page_count_;
    return lowest_failure_->page == protocol::no_page ? 0
                                                      : std::min(*page_count_, lowest_failure_->page);
}

// Keeps two runs of its stretch in flight, of pages below any failure only. Pages from
// another reader's stretch it takes only once it has read all it was asked: the runs asked
// of a reader then go up, and a reader that fails leaves no page below its failure unread.
void PageReading::hand_out(FileReader& reader) {
    const std::uint64_t end = pages_needed();
    while (reader.runs_asked() < 2) {
        const std::optional<PageRun> run =
            shares_.next_run(reader.stretch(), end, reader.runs_asked() == 0);
        if (!run)
            return;
        reader.ask(*run);
    }
}

// Further readers start once the first one has read a few pages. A number of readers asked
// for is started as it is, after its second page; otherwise, once the first reader's pace
// is known (pace_known), as many as pay for the work they repeat (readers_that_pay), from
// what the first reader took to open the document and to read its first page, and its pace
// on the pages after it.
void PageReading::consider_more_readers(FileReader& first) {
    if (more_readers_decided_)
        return;
    if (pages_received_ == 1) {
        first_page_ = first.took_since(counted_at_);
        first_page_in_ = first.now();
    }
    const std::chrono::nanoseconds since_first_page = first.took_since(first_page_in_);
    const std::uint64_t paced = pages_received_ - 1;
    const ReaderCosts costs{
        start_up_, first_page_,
        paced == 0 ? first_page_ : since_first_page / static_cast<std::int64_t>(paced)};
    if (share_.as_many_as_pay ? !pace_known(pages_received_, *page_count_, since_first_page, costs)
                              : pages_received_ < std::min<std::uint64_t>(2, *page_count_))
        return;
    more_readers_decided_ = true;
    const std::uint64_t pages_left = *page_count_ - pages_received_;
    const std::size_t readers =
        share_.as_many_as_pay ? readers_that_pay(costs, pages_left, share_.most)
                              : std::min<std::uint64_t>(share_.most, pages_left + 1);
    for (std::size_t i = 1; i < readers; ++i)
        add_reader(Role::further);
}

// A page whose text is recognised takes seconds, far more than a reader takes to start:
// once the first reader begins to recognise one, the others that may read start at once,
// without waiting to measure its pace.
void PageReading::start_readers_for_recognition() {
    if (more_readers_decided_ || !page_count_)
        return;
    more_readers_decided_ = true;
    const std::uint64_t pages_left = *page_count_ - pages_received_ - 1;
    const std::size_t readers = std::min<std::uint64_t>(share_.most, pages_left + 1);
    for (std::size_t i = 1; i < readers; ++i)
        add_reader(Role::further);
}

bool PageReading::complete() const {
    if (!page_count_)
        return lowest_failure_.has_value();
    const std::uint64_t needed = pages_needed();
    for (std::uint64_t page = 0; page < needed; ++page) {
        if (!received_[static_cast<std::size_t>(page)])
            return false;
    }
    return true;
}

}  // namespace

namespace {

HeldPages read_pages(const std::filesystem::path& pdf, ReaderSupply& readers,
                     const ReadingProgress& progress, std::size_t memory_bound) {
    const InputFile file = [&pdf] {
        try {
            return InputFile(pdf);
        } catch (const SystemFailure& failure) {
            throw failures::worded(failure);
        }
    }();
    const FileState opened_state = file.state();
    try {
        return PageReading(file, opened_state, readers, progress, readers.readers_per_file(),
                           memory_bound)
            .read();
    } catch (const ReadAgainAlone&) {
    }
    return PageReading(file, opened_state, readers, progress, {1, false}, memory_bound).read();
}

}  // namespace

PagesText read_pdf_pages(const std::filesystem::path& pdf, ReaderSupply& readers,
                         const ReadingProgress& progress) {
    return read_pages(pdf, readers, progress, SIZE_MAX).release();
}

HeldPages read_held_pdf_pages(const std::filesystem::path& pdf, ReaderSupply& readers,
                              const ReadingProgress& progress) {
    return read_pages(pdf, readers, progress, HeldPages::default_memory_bound);
}

}  // namespace quillmere
