// The Convert command: the checks, the per-file loop and every text the batch reports. The
// jobs convert the files on threads of their own (one job: one after another), while the
// calling thread puts their documents in place and reports them in order; a lone file, or a
// batch that can start no thread, is converted on the calling thread.
#include "conversion/batch_conversion.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/docx/docx_origin.h"
#include "conversion/document_layout.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/reader_client/file_reading.h"
#include "conversion/reader_client/reader_pool.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "conversion/text/utf8.h"

namespace quillmere {
namespace {

const Notice no_file_selected{"No file selected", "Please select at least one PDF file."};
const Notice no_directory_selected{"No directory selected",
                                   "Please select a directory to save the Word files."};
const Notice batch_done{"Done", "PDF to Word conversion completed."};

// One file's turn, from its start to the report of how it ended.
struct Turn {
    std::filesystem::path pdf_file;
    std::filesystem::path docx_file_path;
    std::filesystem::path written_file;  // the key of the file its save writes (DocumentKeys)
    // Why it must not be converted at all, found before any file is: its document would
    // replace one of the batch's inputs.
    std::optional<ConversionError> refusal;
    // Written: its document is written whole but not yet in place, which a round of the
    // saves written meanwhile does (Batch::put_in_place); done: reported when its turn comes.
    enum class State { waiting, running, written, done } state = State::waiting;
    std::optional<WrittenFile> written;
    std::chrono::steady_clock::time_point started;
    bool in_hand = false;  // taken by a worker (Batch::in_hand_)
    std::optional<Notice> failure;
    ErrorCategory category = ErrorCategory::other;
    std::size_t pages_read = 0;
    std::size_t page_count = 0;
    // How it ended, for its record.
    std::string words;
    bool skipped = false;
    std::size_t pages = 0;
    std::size_t characters = 0;
    double seconds = 0;
};

// What tells the files that saves write apart as their file system does: two saves write one
// document when their keys are equal. The key is the file a save writes, links followed,
// case-folded where its folder ignores case (FAT, exFAT and NTFS on a USB stick, say), so
// that Report.docx and report.docx there are one document. Folding more than the file system
// does costs only files converted at once. Each folder is asked once, and none for a lone
// file, which the keys never hold back. (One job counts as files at once: its next file is
// converted while the document before it waits for its round.)
class DocumentKeys {
  public:
    explicit DocumentKeys(bool files_at_once) : files_at_once_(files_at_once) {}

    std::filesystem::path key_of(const std::filesystem::path& docx_file_path) {
        const std::filesystem::path file = file_written_for(docx_file_path);
        if (!files_at_once_)
            return file;
        const auto [folder, added] = folds_case_.try_emplace(file.parent_path());
        if (added)
            folder->second = folder_folds_case(file.parent_path());
        return folder->second ? path_from_utf8(utf8::case_folded(path_to_utf8(file))) : file;
    }

  private:
    bool files_at_once_;
    std::map<std::filesystem::path, bool> folds_case_;
};

// A document's name is one plain name inside the output folder, as the PDF's name gives it;
// where the PDF's name cannot give one, why (nothing when it can): a name the system does
// not allow (a device's name on Windows, or a character such as the colon of
// "c:escaped.pdf", which would make the document's path one on drive C), or one that would
// not be a file in that folder at all.
std::optional<std::string> why_no_document_may_be_named(
    const std::filesystem::path& docx_file_path, const std::filesystem::path& save_dir) {
    const std::filesystem::path name = docx_file_path.filename();
    if (const std::optional<NameProblem> problem = name_refusal(name)) {
        const std::string refusal =
            failures::phrase("name_not_allowed", {{"problem", failures::words_for(*problem)}});
        return failures::phrase("rename_the_pdf", {{"reason", refusal}});
    }
    const std::filesystem::path joined = save_dir / name;
    if (joined.filename() != name || joined.parent_path() != (save_dir / "x").parent_path())
        return failures::phrase("name_outside_folder");
    return std::nullopt;
}

// The document that a file's turn will not write, and why.
ConversionError refusal_to_write(const std::filesystem::path& docx_file_path,
                                 const std::string& why) {
    return failures::failure("document_unwritable",
                             {{"path", path_to_utf8(docx_file_path)}, {"reason", why}});
}

Notice failure_notice(const std::filesystem::path& pdf_file, const std::exception& error) {
    return {"Error", failures::phrase("failure_line", {{"path", path_to_utf8(pdf_file)},
                                                       {"reason", failure_words(error)}})};
}

// Files read at once, each with a reader of its own: as many as the cores keep busy by
// default, no more than the limit of open files leaves room for.
struct FilesAtOnce {
    std::size_t jobs = 1;
    std::optional<Notice> no_room;  // when not even one file can be read
    // Documents written that may wait for their round while their jobs read the next
    // files, each holding a file open: eight for each job, as far as the limit of open
    // files leaves room (none: a job's next file waits until its document is done).
    std::size_t documents_waiting = 0;
    // Whether one job may convert on a thread of its own (Batch::run).
    bool thread_for_one_job = true;
};

FilesAtOnce files_at_once(const BatchOptions& options) {
    const std::size_t cores = usable_processor_cores();
    // No file gets more readers than cores (the pool sees to that).
    const std::size_t readers = std::clamp<std::size_t>(options.reading.readers, 1, cores);
    FilesAtOnce chosen;
    chosen.jobs = options.jobs != 0 ? options.jobs : std::max<std::size_t>(1, cores / readers);
    // Under a limit of address space (ulimit -v), each file converted at once takes a
    // thread's stack, an arena of the heap of its own (glibc reserves 64 MiB for one), and
    // its text and document: files beyond what the limit holds would fail for want of memory
    // that one after another have.
    if (const auto left = address_space_left()) {
        constexpr std::uint64_t per_file = std::uint64_t{160} << 20;
        chosen.jobs = std::clamp<std::size_t>(static_cast<std::size_t>(*left / per_file), 1,
                                              chosen.jobs);
        // One job on a thread of its own takes such a share beside this thread's.
        chosen.thread_for_one_job = *left >= 2 * per_file;
    }
    // The readers are those that the pool will want, so that what is left over is left
    // beside them too.
    const std::size_t pool_readers = options.reading.readers != 0
                                         ? chosen.jobs * readers
                                         : std::max(cores, chosen.jobs);
    const OpenFileRoom room = open_file_room(chosen.jobs, pool_readers);
    if (room.files == 0) {
        chosen.no_room =
            Notice{"Error", failures::words("no_file_convertible",
                                            {{"limit", room.limit}, {"needed", room.needed}})};
    }
    chosen.jobs = std::max<std::size_t>(1, std::min(chosen.jobs, room.files));
    chosen.documents_waiting = std::min(8 * chosen.jobs, room.left_over);
    return chosen;
}

// Whether a PDF of the batch may be a file that a document of it writes: only a file named
// .docx, or a link (which may lead to one), can be. Only those are looked up before the
// batch begins, so that what it holds does not grow with the number of files.
bool may_be_a_document(const std::filesystem::path& pdf_file) {
    std::string name = path_to_utf8(pdf_file.filename());
    if (name.size() >= 5) {
        std::string end = name.substr(name.size() - 5);
        std::transform(end.begin(), end.end(), end.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (end == ".docx")
            return true;
    }
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(pdf_file, error));
}

// Code points of the pages' text, line ends not counted.
std::size_t characters_of(const HeldPages& pages) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        pages.look_at(index, [&count](std::string_view text) {
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                if ((byte & 0xC0) != 0x80 && c != '\n')
                    ++count;
            }
        });
    }
    return count;
}

// Files whose turns have begun and are not reported yet are held; a file does not begin
// while this many are, so that a long file does not leave the batch holding the turns of
// every file that ends meanwhile.
constexpr std::size_t most_turns_held = 1024;

// How long the first document of a round waits at most for others to join it: a report
// comes no later by more than this, and the disk flushes once for all of them.
constexpr std::chrono::milliseconds round_window{10};

class Batch {
  public:
    Batch(PdfSource& pdfs, const std::filesystem::path& save_dir, BatchObserver& observer,
          const BatchOptions& options)
        : pdfs_(pdfs), save_dir_(save_dir), observer_(observer), options_(options) {
        const FilesAtOnce chosen = files_at_once(options_);
        options_.jobs = chosen.jobs;
        no_room_ = chosen.no_room;
        documents_waiting_ = chosen.documents_waiting;
        thread_for_one_job_ = chosen.thread_for_one_job;
        look_over_the_inputs();
        keys_.emplace(files_total_ > 1 && (options_.jobs > 1 || thread_for_one_job_));
    }

    std::size_t files_total() const { return files_total_; }
    void run();
    // Lets the readers end.
    void finish() {
        if (pool_)
            pool_->finish();
    }

  private:
    void look_over_the_inputs();
    std::optional<std::size_t> begin_next_turn();  // with mutex_ held
    void run_one_after_another();
    void run_on_threads();
    void no_threads(const std::string& why);
    void work(std::size_t worker);
    Turn& turn(std::size_t index) { return turns_[index - first_held_]; }
    bool same_document_in_progress_before(std::size_t index);
    void convert(std::size_t index);
    void end_turn(std::size_t index);  // with mutex_ held
    void put_in_place(const std::vector<std::size_t>& round);
    std::vector<std::size_t> take_written();
    bool round_due() const;  // with mutex_ held
    void update_pages(std::size_t index, std::size_t read, std::size_t count);
    void publish_progress();  // with mutex_ held
    ReaderPool& pool();
    void report(Turn& turn);
    void let_go_of_freed_memory();

    PdfSource& pdfs_;
    std::filesystem::path save_dir_;
    BatchObserver& observer_;
    BatchOptions options_;
    std::optional<Notice> no_room_;
    std::optional<ReaderPool> pool_;
    std::optional<DocumentKeys> keys_;
    std::size_t files_total_ = 0;
    std::size_t reported_ = 0;
    // The inputs that a document could be (may_be_a_document), by identity: the first of the
    // batch to name each.
    std::map<FileIdentity, std::filesystem::path> inputs_that_may_be_documents_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // The turns begun and not reported yet, the first of them the file of index first_held_.
    std::deque<Turn> turns_;
    std::size_t first_held_ = 0;
    std::size_t files_done_ = 0;
    bool pdfs_left_ = true;
    bool stopping_ = false;
    // How many of the workers started may convert files; none yet until all have started.
    std::optional<std::size_t> workers_allowed_;
    // The turns whose documents are written and wait for a round that puts them in place.
    std::vector<std::size_t> written_;
    std::chrono::steady_clock::time_point first_written_;  // of those in written_
    // The turns that workers took and that are not done yet, and how many more than jobs
    // there may be (FilesAtOnce::documents_waiting).
    std::size_t in_hand_ = 0;
    std::size_t documents_waiting_ = 0;
    bool thread_for_one_job_ = true;
    // The turns not done yet, by the file their documents write.
    std::map<std::filesystem::path, std::set<std::size_t>> unfinished_by_document_;
    // The files in progress, and their pages, for the progress reports.
    std::set<std::size_t> running_;
    std::size_t pages_read_in_progress_ = 0;
    std::size_t pages_total_in_progress_ = 0;
};

// Before any file is converted: how many there are, and which of them a document could be.
void Batch::look_over_the_inputs() {
    while (const std::optional<std::filesystem::path> pdf = pdfs_.next()) {
        ++files_total_;
        if (may_be_a_document(*pdf)) {
            if (const auto identity = identity_of(*pdf))
                inputs_that_may_be_documents_.emplace(*identity, *pdf);
        }
    }
    pdfs_.rewind();
}

// Takes the next PDF into a turn of its own, and returns its index; none when every PDF has
// had its turn. A document written over a file that the batch converts too would lose that
// file, or have it read half written: such a file fails before it is read (its own PDF,
// named .docx in its own folder, as much as another of the batch).
std::optional<std::size_t> Batch::begin_next_turn() {
    if (!pdfs_left_)
        return std::nullopt;
    const std::optional<std::filesystem::path> pdf = pdfs_.next();
    if (!pdf) {
        pdfs_left_ = false;
        return std::nullopt;
    }
    const std::size_t index = first_held_ + turns_.size();
    Turn& added = turns_.emplace_back();
    added.pdf_file = *pdf;
    added.docx_file_path = docx_path_for(added.pdf_file, save_dir_);
    if (const auto why = why_no_document_may_be_named(added.docx_file_path, save_dir_)) {
        added.refusal = refusal_to_write(added.docx_file_path, *why);
    } else if (!inputs_that_may_be_documents_.empty()) {
        const auto identity = identity_of(added.docx_file_path);
        const auto input =
            identity ? inputs_that_may_be_documents_.find(*identity) : inputs_that_may_be_documents_.end();
        if (input != inputs_that_may_be_documents_.end()) {
            const bool itself = identity == identity_of(added.pdf_file);
            added.refusal = refusal_to_write(
                added.docx_file_path,
                itself ? failures::phrase("document_over_its_pdf")
                       : failures::phrase("document_over_another_pdf",
                                          {{"path", path_to_utf8(input->second)}}));
        }
    }
    added.written_file = keys_->key_of(added.docx_file_path);
    unfinished_by_document_[added.written_file].insert(index);
    return index;
}

void Batch::run() {
    if (no_room_) {
        observer_.batch_failed(*no_room_);
        return;
    }
    // One job converts on a thread of its own too, while this thread puts the documents in
    // place and reports them: the flushes to disk wait beside the next file's conversion.
    if (options_.jobs > 1 || (files_total_ > 1 && thread_for_one_job_)) {
        run_on_threads();
        return;
    }
    run_one_after_another();
}

// Files converted one after another, for want of threads, are worth a note only where more
// than one at once were asked for.
void Batch::no_threads(const std::string& why) {
    if (options_.jobs == 1)
        return;
    observer_.note(failures::phrase("one_after_another", {{"reason", why}}));
}

void Batch::run_one_after_another() {
    for (;;) {
        std::optional<std::size_t> index;
        {
            const std::lock_guard lock(mutex_);
            // Turns that workers began before they gave up come first.
            for (std::size_t i = 0; i < turns_.size(); ++i) {
                if (turns_[i].state == Turn::State::waiting) {
                    index = first_held_ + i;
                    break;
                }
            }
            if (!index)
                index = begin_next_turn();
        }
        if (!index)
            return;
        convert(*index);
        put_in_place(take_written());
        const std::lock_guard lock(mutex_);
        while (!turns_.empty() && turns_.front().state == Turn::State::done) {
            report(turns_.front());
            turns_.pop_front();
            ++first_held_;
            let_go_of_freed_memory();
        }
    }
}

void Batch::run_on_threads() {
    // The readers start on a thread of the pool's own, made before the workers that use it.
    try {
        pool();
    } catch (const ConversionError&) {
        // The reader program is missing: each file that asks for the pool says so.
    }
    if (const auto why = pool_ ? pool_->why_readers_start_on_the_callers_thread() : std::nullopt) {
        no_threads(*why);
        run_one_after_another();
        return;
    }
    std::vector<std::thread> workers;
    // Should a report fail (a dialog of the caller's, say), no further file starts, the
    // files in progress end, and the failure goes on up.
    struct Joiner {
        Batch& batch;
        std::vector<std::thread>& workers;
        ~Joiner() {
            {
                const std::lock_guard lock(batch.mutex_);
                batch.stopping_ = true;
            }
            batch.changed_.notify_all();
            for (std::thread& worker : workers)
                worker.join();
        }
    } joiner{*this, workers};
    // A thread that cannot start (a tight limit of memory, or of processes, which readers
    // count against too) leaves the files to those that did, less one, to leave room for a
    // reader; with none left, they are converted one after another here. No worker takes a
    // file before that is settled.
    std::optional<std::system_error> not_started;
    for (std::size_t i = 0; i < std::min(options_.jobs, files_total_); ++i) {
        try {
            workers.emplace_back([this, i] { work(i); });
        } catch (const std::system_error& error) {
            not_started = error;
            break;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        workers_allowed_ = not_started ? std::max<std::size_t>(workers.size(), 1) - 1 : workers.size();
    }
    changed_.notify_all();
    if (workers_allowed_ == 0) {
        for (std::thread& worker : std::exchange(workers, {}))
            worker.join();
        no_threads(not_started->code().message());
        run_one_after_another();
        return;
    }
    // This thread puts the documents in place, in rounds of those written since the last
    // round, in whatever order they were written (no two of them write one file), while the
    // workers go on; a file is reported, in the batch's order, once it is done. A round
    // costs the disk much the same for one document as for many: it waits for the
    // documents that come soon after the first, unless no more can come.
    for (;;) {
        Turn* front = nullptr;
        std::vector<std::size_t> round;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (round_due()) {
                    round = std::exchange(written_, {});
                    break;
                }
                if (!turns_.empty() && turns_.front().state == Turn::State::done) {
                    front = &turns_.front();
                    break;
                }
                if (turns_.empty() && !pdfs_left_)
                    return;
                if (written_.empty()) {
                    changed_.wait(lock);
                } else if (changed_.wait_until(lock, first_written_ + round_window) ==
                           std::cv_status::timeout) {
                    round = std::exchange(written_, {});
                    break;
                }
            }
        }
        if (!round.empty()) {
            put_in_place(round);
            continue;
        }
        // The front turn stays while it is reported (turns added behind it leave it where it
        // is); only this thread takes turns away.
        report(*front);
        {
            const std::lock_guard lock(mutex_);
            turns_.pop_front();
            ++first_held_;
        }
        changed_.notify_all();
        let_go_of_freed_memory();
    }
}

// Every so many files, the memory that the threads' allocators keep free goes back to the
// system, so that what the batch holds does not creep up with the files it has been through.
void Batch::let_go_of_freed_memory() {
    constexpr std::size_t every = 1024;
    if (++reported_ % every == 0)
        return_free_memory();
}

// A worker takes the files in order; a file waits while an earlier file with the same
// document is still in progress, so that the later one's document is the one left.
void Batch::work(std::size_t worker) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || workers_allowed_.has_value(); });
        if (worker >= workers_allowed_.value_or(0))
            return;
    }
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            // Each file in hand (read, or written and not yet done) holds a file open.
            changed_.wait(lock, [this] {
                return stopping_ || (turns_.size() < most_turns_held &&
                                     in_hand_ < options_.jobs + documents_waiting_);
            });
            if (stopping_)
                return;
            const std::optional<std::size_t> begun = begin_next_turn();
            if (!begun) {
                lock.unlock();
                changed_.notify_all();  // the reporter may be waiting for the end
                return;
            }
            ++in_hand_;
            turn(*begun).in_hand = true;
            index = *begun;
            changed_.wait(lock, [this, index] {
                return stopping_ || !same_document_in_progress_before(index);
            });
            if (stopping_)
                return;
        }
        convert(index);
    }
}

bool Batch::same_document_in_progress_before(std::size_t index) {
    const auto& unfinished = unfinished_by_document_.at(turn(index).written_file);
    return *unfinished.begin() < index;
}

// Whether the document of `pdf_file` is one this program wrote from this very PDF (its
// tag), and newer than the PDF.
bool document_up_to_date(const std::filesystem::path& pdf_file,
                         const std::filesystem::path& docx_file_path, const std::string& tag) {
    if (tag.empty())
        return false;
    std::error_code error;
    const auto pdf_written = std::filesystem::last_write_time(pdf_file, error);
    if (error)
        return false;
    const auto docx_written = std::filesystem::last_write_time(docx_file_path, error);
    if (error || docx_written <= pdf_written)
        return false;
    const std::optional<docx::DocumentOrigin> origin = docx::origin_of(docx_file_path);
    return origin && origin->written_here && origin->source_tag == tag;
}

// Reads the file and saves its document; the outcome waits in the turn for its report.
void Batch::convert(std::size_t index) {
    Turn* current = nullptr;
    {
        const std::lock_guard lock(mutex_);
        current = &turn(index);
        current->state = Turn::State::running;
        running_.insert(index);
        publish_progress();
    }
    Turn& turn = *current;
    const auto started = std::chrono::steady_clock::now();
    std::optional<WrittenFile> written;
    std::optional<Notice> failure;
    ErrorCategory category = ErrorCategory::other;
    std::string words;
    bool skipped = false;
    std::size_t pages = 0;
    std::size_t characters = 0;
    try {
        if (turn.refusal)
            throw *turn.refusal;
        // A PDF whose name ends in .docx, converted into its own folder (or a link there
        // that leads to it), would be lost to its own conversion: so too one that came to be
        // there since the batch began.
        if (same_file(turn.pdf_file, turn.docx_file_path))
            throw refusal_to_write(turn.docx_file_path, failures::phrase("document_over_its_pdf"));
        WritingOptions writing = options_.writing;
        writing.source_tag = source_tag_of(turn.pdf_file);
        if (options_.skip_up_to_date &&
            document_up_to_date(turn.pdf_file, turn.docx_file_path, writing.source_tag)) {
            skipped = true;
        } else {
            HeldPages pages_text = read_held_pdf_pages(
                turn.pdf_file, pool(), [this, index](std::size_t read, std::size_t count) {
                    update_pages(index, read, count);
                });
            pages = pages_text.size();
            characters = characters_of(pages_text);
            written.emplace(written_docx(std::move(pages_text), turn.docx_file_path, writing));
        }
    } catch (const std::exception& error) {
        failure = failure_notice(turn.pdf_file, error);
        category = category_of(error);
        words = failure_words(error);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    {
        const std::lock_guard lock(mutex_);
        turn.failure = std::move(failure);
        turn.category = category;
        turn.words = std::move(words);
        turn.skipped = skipped;
        turn.pages = pages;
        turn.characters = characters;
        turn.seconds = took.count();
        turn.started = started;
        running_.erase(index);
        pages_read_in_progress_ -= turn.pages_read;
        pages_total_in_progress_ -= turn.page_count;
        if (written) {
            turn.written = std::move(written);
            turn.state = Turn::State::written;
            if (written_.empty())
                first_written_ = std::chrono::steady_clock::now();
            written_.push_back(index);
        } else {
            end_turn(index);
        }
        publish_progress();
    }
    changed_.notify_all();
}

// The turn is done: a later file with the same document may begin.
void Batch::end_turn(std::size_t index) {
    Turn& ended = turn(index);
    ended.state = Turn::State::done;
    if (ended.in_hand)
        --in_hand_;
    auto unfinished = unfinished_by_document_.find(ended.written_file);
    unfinished->second.erase(index);
    if (unfinished->second.empty())
        unfinished_by_document_.erase(unfinished);
    ++files_done_;
}

// Whether the documents written make a round now: half as many as may wait (so that the
// jobs go on while the round is made), or the last of the batch's files are written (no more
// will come).
bool Batch::round_due() const {
    return !written_.empty() &&
           (written_.size() >= std::max<std::size_t>(documents_waiting_ / 2, 1) ||
            (!pdfs_left_ && written_.size() >= in_hand_));
}

std::vector<std::size_t> Batch::take_written() {
    const std::lock_guard lock(mutex_);
    return std::exchange(written_, {});
}

// A round: each written document is flushed to disk and put in place, then the names of
// each folder they went into are flushed, once for the round, and only then are they done,
// to be reported. A failure of either step fails the file, as a failed save does.
void Batch::put_in_place(const std::vector<std::size_t>& round) {
    if (round.empty())
        return;
    std::vector<Turn*> turns;
    {
        const std::lock_guard lock(mutex_);
        for (const std::size_t index : round)
            turns.push_back(&turn(index));
    }
    // Only this thread touches a written turn until it is done.
    const auto fail = [](Turn& failed, const std::exception& error) {
        failed.failure = failure_notice(failed.pdf_file, error);
        failed.category = category_of(error);
        failed.words = failure_words(error);
    };
    for (Turn* placed : turns)
        placed->written->start_flushing();
    std::map<std::filesystem::path, std::vector<Turn*>> by_folder;
    for (Turn* placed : turns) {
        try {
            placed->written->put_in_place();
            by_folder[placed->written->folder()].push_back(placed);
        } catch (const SystemFailure& failure) {
            fail(*placed, failures::worded(failure));
        }
    }
    for (const auto& [folder, placed] : by_folder) {
        if (const std::error_code error = flush_names_in(folder)) {
            for (Turn* unsure : placed)
                fail(*unsure, failures::worded(SystemFailure(SystemOperation::write_file,
                                                             unsure->docx_file_path, error)));
        }
    }
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < round.size(); ++i) {
            turns[i]->written.reset();
            turns[i]->seconds = std::chrono::duration<double>(now - turns[i]->started).count();
            end_turn(round[i]);
        }
        publish_progress();
    }
    changed_.notify_all();
}

// The readers start once for the whole batch and serve one file after another. Files read
// at once share the cores through the pool's places: each file has a reader of its own, and
// further readers only where places are free. A pool that cannot be made (the reader
// program is missing) fails the file that asked for it, and the next one asks again.
ReaderPool& Batch::pool() {
    const std::lock_guard lock(mutex_);
    if (!pool_) {
        pool_.emplace(options_.reading, options_.jobs);
    }
    return *pool_;
}

void Batch::update_pages(std::size_t index, std::size_t read, std::size_t count) {
    const std::lock_guard lock(mutex_);
    Turn& updated = turn(index);
    pages_read_in_progress_ += read - updated.pages_read;
    pages_total_in_progress_ += count - updated.page_count;
    updated.pages_read = read;
    updated.page_count = count;
    publish_progress();
}

// Kept up as files begin and end, so that a report costs the same however long the batch.
void Batch::publish_progress() {
    BatchProgress progress;
    progress.files_done = files_done_;
    progress.files_total = files_total_;
    progress.pages_read = pages_read_in_progress_;
    progress.pages_total = pages_total_in_progress_;
    if (!running_.empty())
        progress.oldest_in_progress = turn(*running_.begin()).pdf_file;
    observer_.progress(progress);
}

// The file's line, or its failure, then its record. A line that cannot be written fails the
// file after all; the failure is reported outside the handler, so that a failure of the
// report itself is not taken for the file's.
void Batch::report(Turn& turn) {
    FileRecord record;
    record.pdf_file = turn.pdf_file;
    record.docx_file_path = turn.docx_file_path;
    record.pages = turn.pages;
    record.characters = turn.characters;
    record.seconds = turn.seconds;
    if (!turn.failure) {
        try {
            if (turn.skipped) {
                record.outcome = FileRecord::Outcome::skipped;
                observer_.skipped("Skipped " + path_to_utf8(turn.pdf_file) + ": " +
                                  path_to_utf8(turn.docx_file_path) + " is up to date");
            } else {
                observer_.converted("Converted " + path_to_utf8(turn.pdf_file) + " to " +
                                    path_to_utf8(turn.docx_file_path));
            }
            observer_.file_ended(record);
            return;
        } catch (const std::exception& error) {
            turn.failure = failure_notice(turn.pdf_file, error);
            turn.category = category_of(error);
            turn.words = failure_words(error);
        }
    }
    observer_.failed(*turn.failure, turn.category);
    record.outcome = FileRecord::Outcome::failed;
    record.category = turn.category;
    record.words = turn.words;
    observer_.file_ended(record);
}

}  // namespace

std::filesystem::path base_name_of(const std::filesystem::path& pdf_file) {
    const std::filesystem::path file_name = file_name_as_opened(pdf_file);
    const auto& name = file_name.native();
    const auto dot = name.rfind('.');
    return dot == name.npos ? name : name.substr(0, dot);
}

std::filesystem::path docx_path_for(const std::filesystem::path& pdf_file,
                                    const std::filesystem::path& save_dir) {
    std::filesystem::path output_name = base_name_of(pdf_file);
    output_name += ".docx";
    std::filesystem::path docx = save_dir / output_name;
    // A name that the join does not keep as a file of the folder (on Windows one that starts
    // with a drive, "c:escaped.docx", would replace the folder) follows the folder's path as
    // text: the path a refusal names.
    if (docx.filename() != output_name) {
        docx = (save_dir / "x").parent_path();
        docx += std::filesystem::path::preferred_separator;
        docx += output_name.native();
    }
    return docx.make_preferred();
}

namespace {

// The PDFs of a list held whole (the window's selection).
class PdfList final : public PdfSource {
  public:
    explicit PdfList(const std::vector<std::filesystem::path>& files) : files_(files) {}
    std::optional<std::filesystem::path> next() override {
        if (next_ == files_.size())
            return std::nullopt;
        return files_[next_++];
    }
    void rewind() override { next_ = 0; }

  private:
    const std::vector<std::filesystem::path>& files_;
    std::size_t next_ = 0;
};

}  // namespace

void convert_pdfs_to_word(const Selection& selection, BatchObserver& observer,
                          const BatchOptions& options) {
    if (selection.pdf_files.empty()) {
        observer.warn(no_file_selected);
        return;
    }
    PdfList pdfs(selection.pdf_files);
    convert_pdfs_to_word(pdfs, selection.save_dir, observer, options);
}

void convert_pdfs_to_word(PdfSource& pdfs, const std::filesystem::path& save_dir,
                          BatchObserver& observer, const BatchOptions& options) {
    if (save_dir.empty()) {
        observer.warn(no_directory_selected);
        return;
    }
    Batch batch(pdfs, save_dir, observer, options);
    if (batch.files_total() == 0) {
        observer.warn(no_file_selected);
        return;
    }
    batch.run();
    batch.finish();
    observer.finished(batch_done);
}

std::string source_tag_of(const std::filesystem::path& pdf_file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(pdf_file, error).lexically_normal();
    if (error)
        return {};
    const std::uintmax_t size = std::filesystem::file_size(pdf_file, error);
    if (error)
        return {};
    const auto written = std::filesystem::last_write_time(pdf_file, error);
    if (error)
        return {};
    std::string key = path_to_utf8(absolute);
    key += '\0';
    key += std::to_string(size);
    key += '\0';
    key += std::to_string(written.time_since_epoch().count());
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string tag(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        tag[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return tag;
}

}  // namespace quillmere
