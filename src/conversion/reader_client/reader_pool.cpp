// The pool of readers: starting them on a thread of its own, sizing the pool, handing
// readers out and taking them back.
#include "conversion/reader_client/reader_pool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "conversion/platform/this_process.h"
#include "conversion/reader_client/reader_failures.h"
#include "conversion/reader_client/reader_launch.h"

namespace quillmere {

namespace {

// A run of the reader program.
class ReaderProcess final : public ReaderLink {
  public:
    ReaderProcess(const std::filesystem::path& program, const ReadingOptions& reading)
        : child_(start_serving_reader(program, reading)) {}

    ChildProcess& child() { return child_; }

    bool send(std::string_view frame, int descriptor) override {
        return child_.write_input(frame, descriptor);
    }
    std::optional<reader_protocol::Decoded> take_frame() override {
        return reader_protocol::take_frame(child_.output(), offset_);
    }
    bool outputs_closed() const override { return child_.outputs_closed(); }
    bool wait_for_output(ReaderClock::time_point deadline) override {
        return child_.wait_for_output(deadline) == ChildProcess::Wait::output;
    }
    ReaderEnding wait() override { return child_.wait(); }
    std::string error_output() override { return child_.error_output(); }
    void stop() override {
        child_.stop();
        child_.wait();
    }
    ReaderClock::duration processor_time() override { return child_.processor_time(); }
    bool processor_time_known() const override { return ChildProcess::processor_times_known(); }

    // Closes its input, so that it ends on its own.
    void let_end() { child_.close_input(); }

  private:
    ChildProcess child_;
    std::size_t offset_ = 0;
};

// A reader holds three files open (our ends of its input, output and error output), and
// three more while it starts (its own ends, until it runs); readers start one at a time.
constexpr std::size_t files_a_reader_holds = 3;
constexpr std::size_t files_a_reader_takes_to_start = 3;
// A file being read holds its PDF open; once read, the document being saved instead.
constexpr std::size_t files_a_file_holds = 1;

std::size_t places_for(std::size_t files_at_once, std::size_t readers_per_file,
                       std::size_t cores) {
    const std::size_t files = std::max<std::size_t>(1, files_at_once);
    const std::size_t wanted =
        readers_per_file != 0 ? files * readers_per_file : std::max(cores, files);
    return std::max<std::size_t>(1, std::min(wanted, open_file_room(files, wanted).readers));
}

// More readers for one file than cores only take turns on them, each with a memory budget.
ReadingOptions within_cores(ReadingOptions reading, std::size_t cores) {
    reading.readers = std::min(reading.readers, cores);
    return reading;
}

// Whether a reader could not start for want of open files or of processes (a limit of
// them), which readers that end give back.
bool out_of_open_files(const std::system_error& error) {
    return error.code() == std::errc::too_many_files_open ||
           error.code() == std::errc::too_many_files_open_in_system ||
           error.code() == std::errc::resource_unavailable_try_again;
}

}  // namespace

OpenFileRoom open_file_room(std::size_t files_wanted, std::size_t readers_wanted) {
    const std::size_t limit = raise_open_file_limit();
    // Past some thousands the limit is no matter, and counting what is open would cost a
    // look at each of them.
    if (limit > 1 << 16)
        return {files_wanted, readers_wanted, limit, 0, limit};
    const std::size_t in_use = open_files_in_use();
    const std::size_t per_file = files_a_file_holds + files_a_reader_holds;
    OpenFileRoom room{0, 0, limit, in_use + files_a_reader_takes_to_start + per_file};
    if (limit < room.needed)
        return room;
    const std::size_t free = limit - in_use - files_a_reader_takes_to_start;
    room.files = std::min(files_wanted, free / per_file);
    room.readers = std::min(std::max(readers_wanted, room.files),
                            room.files + (free - room.files * per_file) / files_a_reader_holds);
    room.left_over = free - room.files * per_file - (room.readers - room.files) * files_a_reader_holds;
    return room;
}

namespace {

ReaderProcess& process_of(ReaderLink& reader) {
    return static_cast<ReaderProcess&>(reader);  // the pool hands out no other kind
}

}  // namespace

// Starts readers on a thread of its own, for whoever asks; where no thread can be started,
// on the thread that asks.
class ReaderStarter {
  public:
    explicit ReaderStarter(std::function<std::unique_ptr<ReaderLink>()> start)
        : start_(std::move(start)) {
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error& error) {
            why_no_thread_ = error.code().message();
        }
    }
    ~ReaderStarter() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    ReaderStarter(const ReaderStarter&) = delete;
    ReaderStarter& operator=(const ReaderStarter&) = delete;

    bool on_its_own_thread() const { return thread_.joinable(); }
    // Why it has no thread of its own, when it has none.
    const std::string& why_no_thread() const { return why_no_thread_; }

    // A new reader, started on the starter's thread; what its start throws is thrown here.
    std::unique_ptr<ReaderLink> start() {
        if (!on_its_own_thread())
            return start_();
        std::promise<std::unique_ptr<ReaderLink>> started;
        std::future<std::unique_ptr<ReaderLink>> reader = started.get_future();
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
            std::promise<std::unique_ptr<ReaderLink>>* request = nullptr;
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

    std::function<std::unique_ptr<ReaderLink>()> start_;
    std::string why_no_thread_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::promise<std::unique_ptr<ReaderLink>>*> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

ReaderPool::ReaderPool(ReadingOptions reading, std::size_t files_at_once)
    : cores_(usable_processor_cores()),
      reading_(within_cores(std::move(reading), cores_)),
      program_(find_reader_program()),
      starter_(std::make_unique<ReaderStarter>(
          [this] { return std::make_unique<ReaderProcess>(program_, reading_); })),
      places_(places_for(files_at_once, reading_.readers, cores_)) {}

// The readers still in the pool are stopped as they go.
ReaderPool::~ReaderPool() = default;

void ReaderPool::finish() {
    const std::lock_guard lock(mutex_);
    for (auto& reader : idle_)
        process_of(*reader).let_end();
    const auto deadline = ReaderClock::now() + std::chrono::seconds(5);
    for (auto& reader : idle_) {
        while (!reader->outputs_closed() && reader->wait_for_output(deadline)) {
        }
    }
    for (auto& reader : idle_) {
        if (reader->outputs_closed())
            reader->wait();
    }
}

std::optional<std::string> ReaderPool::why_readers_start_on_the_callers_thread() const {
    if (starter_->on_its_own_thread())
        return std::nullopt;
    return starter_->why_no_thread();
}

std::size_t ReaderPool::places() const {
    const std::lock_guard lock(mutex_);
    return places_;
}

ReadersPerFile ReaderPool::readers_per_file() const {
    if (reading_.readers != 0)
        return {reading_.readers, false};
    return {std::min(places(), cores_), true};
}

std::unique_ptr<ReaderLink> ReaderPool::take_first() {
    return take(WhenFull::wait);
}

std::unique_ptr<ReaderLink> ReaderPool::take_further() {
    return take(WhenFull::give_none);
}

std::unique_ptr<ReaderLink> ReaderPool::take(WhenFull when_full) {
    // A start refused for want of processes while no reader runs may be a passing one (a
    // thread of this program's own just ending): it is tried again, a few times.
    int refused_alone = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (when_full == WhenFull::wait) {
                freed_.wait(lock, [this] { return !idle_.empty() || taken_ < places_; });
            } else if (idle_.empty() && taken_ >= places_) {
                return nullptr;
            }
            if (!idle_.empty()) {
                std::unique_ptr<ReaderLink> reader = std::move(idle_.back());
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
            if (taken_ == 0 && error.code() == std::errc::resource_unavailable_try_again &&
                ++refused_alone < 4) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(50 * refused_alone));
                continue;
            }
            if (!out_of_open_files(error) || taken_ == 0) {
                lock.unlock();
                freed_.notify_one();
                throw reader_failures::cannot_start(error);
            }
            places_ = std::max<std::size_t>(1, taken_);
            if (when_full == WhenFull::give_none)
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

void ReaderPool::give_back(std::unique_ptr<ReaderLink> reader) {
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(reader));
    }
    freed_.notify_one();
}

void ReaderPool::lose(std::unique_ptr<ReaderLink> reader) {
    reader.reset();
    {
        const std::lock_guard lock(mutex_);
        --taken_;
    }
    freed_.notify_one();
}

void ReaderPool::wait_for_any(const std::vector<ReaderLink*>& readers,
                              ReaderClock::time_point deadline) {
    std::vector<ChildProcess*> children;
    children.reserve(readers.size());
    for (ReaderLink* reader : readers)
        children.push_back(&process_of(*reader).child());
    try {
        ChildProcess::wait_for_any(children, deadline);
    } catch (const std::system_error& error) {
        throw reader_failures::cannot_talk(error);
    }
}

}  // namespace quillmere
