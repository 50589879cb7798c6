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
#include "conversion/reader_client/reader_program.h"

namespace quillmere {

namespace {

// A run of the reader program.
class ReaderProcess final : public ReaderLink {
  public:
    ReaderProcess(const std::filesystem::path& program, const ReaderBudget& budget,
                  const std::string& recognition_languages)
        : child_(start_serving_reader(program, budget, recognition_languages)) {}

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

    // Closes its input, so that it ends on its own.
    void let_end() { child_.close_input(); }

  private:
    ChildProcess child_;
    std::size_t offset_ = 0;
};

// How many readers the limit of open files leaves room for: a reader holds three (its
// input, output and error output), a file in progress a few (the PDF, the document), and a
// few are the program's own.
std::size_t readers_open_files_allow(std::size_t files_at_once) {
    const std::size_t limit = raise_open_file_limit();
    const std::size_t kept = 16 + 4 * files_at_once;
    return limit > kept + 3 ? (limit - kept) / 3 : 1;
}

std::size_t places_for(const ReaderPoolOptions& options, std::size_t cores) {
    const std::size_t files = std::max<std::size_t>(1, options.files_at_once);
    const std::size_t wanted = options.readers_per_file != 0 ? files * options.readers_per_file
                                                             : std::max(cores, files);
    return std::min(wanted, readers_open_files_allow(files));
}

// More readers for one file than cores only take turns on them, each with a memory budget.
ReaderPoolOptions within_cores(ReaderPoolOptions options, std::size_t cores) {
    options.readers_per_file = std::min(options.readers_per_file, cores);
    return options;
}

// Whether a reader could not start for want of open files, which readers that end give back.
bool out_of_open_files(const std::system_error& error) {
    return error.code() == std::errc::too_many_files_open ||
           error.code() == std::errc::too_many_files_open_in_system;
}

ReaderProcess& process_of(ReaderLink& reader) {
    return static_cast<ReaderProcess&>(reader);  // the pool hands out no other kind
}

}  // namespace

// Starts readers on a thread of its own, for whoever asks.
class ReaderStarter {
  public:
    explicit ReaderStarter(std::function<std::unique_ptr<ReaderLink>()> start)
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
    std::unique_ptr<ReaderLink> start() {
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
    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::promise<std::unique_ptr<ReaderLink>>*> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

ReaderPool::ReaderPool(ReaderPoolOptions options)
    : cores_(usable_processor_cores()),
      options_(within_cores(std::move(options), cores_)),
      program_(find_reader_program()),
      starter_(std::make_unique<ReaderStarter>([this] {
          return std::make_unique<ReaderProcess>(program_, options_.budget,
                                                 options_.recognition_languages);
      })),
      places_(places_for(options_, cores_)) {}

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

std::size_t ReaderPool::places() const {
    const std::lock_guard lock(mutex_);
    return places_;
}

ReadersPerFile ReaderPool::readers_per_file() const {
    if (options_.readers_per_file != 0)
        return {options_.readers_per_file, false};
    return {std::min(places(), cores_), true};
}

std::unique_ptr<ReaderLink> ReaderPool::take_first() {
    return take(WhenFull::wait);
}

std::unique_ptr<ReaderLink> ReaderPool::take_further() {
    return take(WhenFull::give_none);
}

std::unique_ptr<ReaderLink> ReaderPool::take(WhenFull when_full) {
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
