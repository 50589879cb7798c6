// The readers of a batch: runs of the reader program kept between files, so that each
// starts once and not once per file, and shared by the files read at the same time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "conversion/model/reading_options.h"
#include "conversion/reader_client/reader_link.h"

namespace quillmere {

class ReaderStarter;

// What the limit of open files leaves room for, beside what this process holds open now:
// how many files may be read at once, each with a reader of its own and its PDF (or, once
// read, its document) open, and how many readers may run for them in all. `files` is 0
// when there is no room to read even one file; `limit` and `needed` then say why.
struct OpenFileRoom {
    std::size_t files = 0;
    std::size_t readers = 0;
    std::size_t limit = 0;   // the limit of open files in force
    std::size_t needed = 0;  // what reading one file needs, with what is open now
    // Files that may be open beside these files and readers (documents written and waiting
    // to be put in place, say): as many as the limit where it is past counting.
    std::size_t left_over = 0;
};
OpenFileRoom open_file_room(std::size_t files_wanted, std::size_t readers_wanted);

// The pool has a place for each reader it may run at once: a reader per file read at once
// times the readers per file (or at least the processor cores this process may use, when
// files choose their own), no more than the limit of open files leaves room for. Every file gets a reader of
// its own, waiting for a place if need be; further readers only where a place is free.
class ReaderPool final : public ReaderSupply {
  public:
    // Readers that read as `reading` says, for `files_at_once` files read at the same time.
    // Throws a ConversionError (reader_unavailable) when the reader program is missing.
    explicit ReaderPool(ReadingOptions reading = {}, std::size_t files_at_once = 1);
    // Stops the readers still in the pool.
    ~ReaderPool() override;
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // Lets the readers in the pool end on their own, waiting a few seconds for them; what
    // has not ended by then is stopped when the pool goes.
    void finish();

    std::size_t places() const;

    // The readers start on a thread that lives as long as the pool; where no such thread
    // could be started, each starts on the thread that asks for it and ends with that
    // thread (POSIX), so that such a pool serves only the thread that made it. Why, then.
    std::optional<std::string> why_readers_start_on_the_callers_thread() const;

    const ReaderBudget& budget() const override { return reading_.budget; }
    ReadersPerFile readers_per_file() const override;
    std::unique_ptr<ReaderLink> take_first() override;
    std::unique_ptr<ReaderLink> take_further() override;
    void give_back(std::unique_ptr<ReaderLink> reader) override;
    void lose(std::unique_ptr<ReaderLink> reader) override;
    void wait_for_any(const std::vector<ReaderLink*>& readers,
                      ReaderClock::time_point deadline) override;

  private:
    enum class WhenFull { wait, give_none };
    std::unique_ptr<ReaderLink> take(WhenFull when_full);

    std::size_t cores_;
    ReadingOptions reading_;  // its readers per file no more than the cores
    std::filesystem::path program_;
    // Starts the readers, on a thread that lives as long as the pool: a POSIX reader ends
    // with the thread that started it, and the threads that read files come and go.
    std::unique_ptr<ReaderStarter> starter_;
    mutable std::mutex mutex_;
    std::size_t places_;  // fewer once the system runs out of open files for more
    std::condition_variable freed_;
    std::size_t taken_ = 0;
    std::vector<std::unique_ptr<ReaderLink>> idle_;
};

}  // namespace quillmere
