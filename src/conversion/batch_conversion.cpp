// The Convert command: the checks, the per-file loop and every text the batch reports. One
// job converts the files one after another on the calling thread; more jobs convert several
// at once on threads of their own, while the calling thread reports them in order.
#include "conversion/batch_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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
    enum class State { waiting, running, done } state = State::waiting;
    std::optional<Notice> failure;
    ErrorCategory category = ErrorCategory::other;
    std::size_t pages_read = 0;
    std::size_t page_count = 0;
};

// What tells the files that saves write apart as their file system does: two saves write one
// document when their keys are equal. The key is the file a save writes, links followed,
// case-folded where its folder ignores case (FAT, exFAT and NTFS on a USB stick, say), so
// that Report.docx and report.docx there are one document. Folding more than the file system
// does costs only files converted at once. Each folder is asked once, and none when files
// are converted one after another, which the keys then never hold back.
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
    }
    const OpenFileRoom room = open_file_room(chosen.jobs, chosen.jobs * readers);
    if (room.files == 0) {
        chosen.no_room =
            Notice{"Error", failures::words("no_file_convertible",
                                            {{"limit", room.limit}, {"needed", room.needed}})};
    }
    chosen.jobs = std::max<std::size_t>(1, std::min(chosen.jobs, room.files));
    return chosen;
}

class Batch {
  public:
    Batch(const Selection& selection, BatchObserver& observer, const BatchOptions& options)
        : observer_(observer), options_(options), turns_(selection.pdf_files.size()) {
        const FilesAtOnce chosen = files_at_once(options_);
        options_.jobs = chosen.jobs;
        no_room_ = chosen.no_room;
        DocumentKeys keys(options_.jobs > 1 && turns_.size() > 1);
        for (std::size_t i = 0; i < turns_.size(); ++i) {
            Turn& turn = turns_[i];
            turn.pdf_file = selection.pdf_files[i];
            turn.docx_file_path = docx_path_for(turn.pdf_file, selection.save_dir);
            if (const auto why =
                    why_no_document_may_be_named(turn.docx_file_path, selection.save_dir)) {
                turn.refusal = refusal_to_write(turn.docx_file_path, *why);
            }
            turn.written_file = keys.key_of(turn.docx_file_path);
            unfinished_by_document_[turn.written_file].insert(i);
        }
        refuse_documents_over_inputs();
    }

    void run();
    // Lets the readers end.
    void finish() {
        if (pool_)
            pool_->finish();
    }

  private:
    void refuse_documents_over_inputs();
    void run_one_after_another();
    void run_on_threads();
    void no_threads(const std::string& why);
    void work(std::size_t worker);
    bool same_document_in_progress_before(std::size_t index) const;
    void convert(std::size_t index);
    void update_pages(std::size_t index, std::size_t read, std::size_t count);
    void publish_progress();  // with mutex_ held
    ReaderPool& pool();
    void report(Turn& turn);

    BatchObserver& observer_;
    BatchOptions options_;
    std::optional<Notice> no_room_;
    std::optional<ReaderPool> pool_;
    std::vector<Turn> turns_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_to_start_ = 0;
    std::size_t files_done_ = 0;
    bool stopping_ = false;
    // How many of the workers started may convert files; none yet until all have started.
    std::optional<std::size_t> workers_allowed_;
    // The turns not done yet, by the file their documents write.
    std::map<std::filesystem::path, std::set<std::size_t>> unfinished_by_document_;
    // The files in progress, and their pages, for the progress reports.
    std::set<std::size_t> running_;
    std::size_t pages_read_in_progress_ = 0;
    std::size_t pages_total_in_progress_ = 0;
};

void Batch::run() {
    if (no_room_) {
        observer_.batch_failed(*no_room_);
        return;
    }
    if (options_.jobs > 1) {
        run_on_threads();
        return;
    }
    run_one_after_another();
}

// A document written over a file that the batch converts too would lose that file, or have
// it read half written: such a file fails before anything is written (its own PDF, named
// .docx in its own folder, as much as another of the batch).
void Batch::refuse_documents_over_inputs() {
    std::map<FileIdentity, std::size_t> inputs;
    for (std::size_t i = 0; i < turns_.size(); ++i) {
        if (const auto identity = identity_of(turns_[i].pdf_file))
            inputs.emplace(*identity, i);  // the first of the batch to name it
    }
    for (Turn& turn : turns_) {
        if (turn.refusal)
            continue;
        const auto identity = identity_of(turn.docx_file_path);
        const auto input = identity ? inputs.find(*identity) : inputs.end();
        if (input == inputs.end())
            continue;
        const Turn& other = turns_[input->second];
        const bool itself = identity == identity_of(turn.pdf_file);
        turn.refusal =
            refusal_to_write(turn.docx_file_path,
                             itself ? failures::phrase("document_over_its_pdf")
                                    : failures::phrase("document_over_another_pdf",
                                                       {{"path", path_to_utf8(other.pdf_file)}}));
    }
}

void Batch::no_threads(const std::string& why) {
    observer_.note(failures::phrase("one_after_another", {{"reason", why}}));
}

void Batch::run_one_after_another() {
    for (Turn& turn : turns_) {
        convert(static_cast<std::size_t>(&turn - turns_.data()));
        report(turn);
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
    for (std::size_t i = 0; i < std::min(options_.jobs, turns_.size()); ++i) {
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
    for (Turn& turn : turns_) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&turn] { return turn.state == Turn::State::done; });
        }
        report(turn);
    }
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
            if (stopping_ || next_to_start_ == turns_.size())
                return;
            index = next_to_start_++;
            changed_.wait(lock, [this, index] {
                return stopping_ || !same_document_in_progress_before(index);
            });
            if (stopping_)
                return;
        }
        convert(index);
    }
}

bool Batch::same_document_in_progress_before(std::size_t index) const {
    const auto& unfinished = unfinished_by_document_.at(turns_[index].written_file);
    return *unfinished.begin() < index;
}

// Reads the file and saves its document; the outcome waits in the turn for its report.
void Batch::convert(std::size_t index) {
    Turn& turn = turns_[index];
    {
        const std::lock_guard lock(mutex_);
        turn.state = Turn::State::running;
        running_.insert(index);
        publish_progress();
    }
    std::optional<Notice> failure;
    ErrorCategory category = ErrorCategory::other;
    try {
        if (turn.refusal)
            throw *turn.refusal;
        // A PDF whose name ends in .docx, converted into its own folder (or a link there
        // that leads to it), would be lost to its own conversion: so too one that came to be
        // there since the batch began.
        if (same_file(turn.pdf_file, turn.docx_file_path))
            throw refusal_to_write(turn.docx_file_path, failures::phrase("document_over_its_pdf"));
        PagesText pages_text =
            read_pdf_pages(turn.pdf_file, pool(), [this, index](std::size_t read, std::size_t count) {
                update_pages(index, read, count);
            });
        pages_to_docx(std::move(pages_text), turn.docx_file_path, options_.writing);
    } catch (const std::exception& error) {
        failure = failure_notice(turn.pdf_file, error);
        category = category_of(error);
    }
    {
        const std::lock_guard lock(mutex_);
        turn.failure = std::move(failure);
        turn.category = category;
        turn.state = Turn::State::done;
        unfinished_by_document_.at(turn.written_file).erase(index);
        running_.erase(index);
        pages_read_in_progress_ -= turn.pages_read;
        pages_total_in_progress_ -= turn.page_count;
        ++files_done_;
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
    Turn& turn = turns_[index];
    pages_read_in_progress_ += read - turn.pages_read;
    pages_total_in_progress_ += count - turn.page_count;
    turn.pages_read = read;
    turn.page_count = count;
    publish_progress();
}

// Kept up as files begin and end, so that a report costs the same however long the batch.
void Batch::publish_progress() {
    BatchProgress progress;
    progress.files_done = files_done_;
    progress.files_total = turns_.size();
    progress.pages_read = pages_read_in_progress_;
    progress.pages_total = pages_total_in_progress_;
    if (!running_.empty())
        progress.oldest_in_progress = turns_[*running_.begin()].pdf_file;
    observer_.progress(progress);
}

// The file's line, or its failure. A line that cannot be written fails the file after all;
// the failure is reported outside the handler, so that a failure of the report itself is
// not taken for the file's.
void Batch::report(Turn& turn) {
    if (!turn.failure) {
        try {
            observer_.converted("Converted " + path_to_utf8(turn.pdf_file) + " to " +
                                path_to_utf8(turn.docx_file_path));
            return;
        } catch (const std::exception& error) {
            turn.failure = failure_notice(turn.pdf_file, error);
            turn.category = category_of(error);
        }
    }
    observer_.failed(*turn.failure, turn.category);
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

void convert_pdfs_to_word(const Selection& selection, BatchObserver& observer,
                          const BatchOptions& options) {
    if (selection.pdf_files.empty()) {
        observer.warn(no_file_selected);
        return;
    }
    if (selection.save_dir.empty()) {
        observer.warn(no_directory_selected);
        return;
    }
    Batch batch(selection, observer, options);
    batch.run();
    batch.finish();
    observer.finished(batch_done);
}

}  // namespace quillmere
