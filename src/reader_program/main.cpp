// quillmere-reader: the reader program. It reads the page text of PDFs for the converter, in
// a process of its own held to a memory budget, and reports it as frames on standard output
// (conversion/reader_client/reader_protocol.h). With --serve it takes its work from the frames on
// standard input: a file handed to it, runs of that file's pages, the file closed, the next
// file; so that one reader serves many files, and several readers share one file's pages.
// Given a PDF on the command line it reads every page of it in order. With --recognise, the
// text of a page that has none but draws an image (a scanned page) is recognised from the
// page drawn in grey, at 300 dots per inch or as much less as its pictures hold or its
// memory budget leaves room for. --check-languages prints what stands in the way
// of each language of a list that cannot be used, a line each.
//
// With --parent it ends when that process, the converter that started it, ends, however it
// ends; and no page may take more than a few minutes of processor time, should the
// converter's budgets be gone with it.
//
// usage: quillmere-reader --memory-limit BYTES [--parent PID] [--recognise LANGUAGES]
//                         (--serve | -- PDF)
//        quillmere-reader --check-languages LANGUAGES
// The arguments are read by reader_protocol::decode_arguments, the inverse of the
// encode_arguments that the converter starts its readers with.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/model/failure_catalogue.h"
#include "conversion/model/reading_options.h"
#include "conversion/ocr/text_recognition.h"
#include "conversion/page_text/page_text.h"
#include "conversion/pdf/pdf_engine.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/files.h"
#include "conversion/platform/program_entry.h"
#include "conversion/platform/this_process.h"
#include "conversion/reader_client/reader_protocol.h"

#ifdef QUILLMERE_ADDRESS_SANITIZER
// AddressSanitizer cannot run under an address-space limit: it enforces a resident-memory
// limit of its own, and failed allocations throw instead of ending the process.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=1536:allocator_may_return_null=1";
}
#endif

namespace {

namespace protocol = quillmere::reader_protocol;
using protocol::Frame;
using Task = protocol::ReaderArguments::Task;

void send(const std::string& frame) {
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() ||
        std::fflush(stdout) != 0)
        std::exit(3);  // the converter has gone; nobody is left to read
}

// The frames on standard input, and the descriptors that came with them.
class Commands {
  public:
    // The next frame; nullopt once the converter has closed our input.
    std::optional<protocol::Decoded> next() {
        for (;;) {
            if (auto frame = protocol::take_frame(buffer_, offset_))
                return frame;
            if (quillmere::read_standard_input(buffer_, descriptors_) == 0)
                return std::nullopt;
        }
    }

    // The descriptor that came with an open_file frame, or -1 (Windows: always).
    int take_descriptor() {
        if (descriptors_.empty())
            return -1;
        const int descriptor = descriptors_.front();
        descriptors_.erase(descriptors_.begin());
        return descriptor;
    }

  private:
    std::string buffer_;
    std::size_t offset_ = 0;
    std::vector<int> descriptors_;
};

// The most processor time a page may take, far above what the converter's budgets allow (20
// seconds, a minute for a recognised page): a backstop that holds even without it.
constexpr std::chrono::seconds processor_time_per_page{300};

std::unique_ptr<quillmere::PdfDocument> open_document(int descriptor,
                                                      const std::filesystem::path& path) {
    if (descriptor >= 0) {
        try {
            return std::make_unique<quillmere::PdfDocument>(quillmere::InputFile(descriptor, path));
        } catch (const quillmere::SystemFailure& failure) {
            throw quillmere::failures::worded(failure);
        }
    }
    return std::make_unique<quillmere::PdfDocument>(path);
}

// The reader's work: the files it is handed and the runs of pages asked of them (--serve),
// or every page of one file, each page's text sent as a frame; read as `reading` says, with
// `memory_in_use` telling what of its memory budget is used.
class Server {
  public:
    Server(const quillmere::ReadingOptions& reading, std::function<std::uint64_t()> memory_in_use)
        : pages_(
              reading.recognition_languages,
              [](std::uint64_t page) {
                  send(protocol::encode_with_page(Frame::recognising, page));
              },
              quillmere::MemoryBudget{reading.budget.memory_bytes, std::move(memory_in_use)}) {}

    // The page being read; no_page between pages.
    std::uint64_t current_page() const { return current_page_; }

    void serve();
    void read_every_page(const std::filesystem::path& pdf);

    // Sends the failure of the file being read; the reader goes on with the next one.
    void send_failure(const std::exception& error) const {
        send(protocol::encode_failure(current_page_, quillmere::category_of(error),
                                      quillmere::failure_words(error)));
    }

  private:
    void open(Commands& commands, const std::string& path);
    void read_pages(const protocol::Request& request);
    void send_page(const quillmere::PdfDocument& document, std::uint64_t page);

    quillmere::PageTextReading pages_;
    std::unique_ptr<quillmere::PdfDocument> document_;
    std::uint64_t page_count_ = 0;
    std::uint64_t current_page_ = protocol::no_page;
    // The times the document's table was rebuilt by the last page sent (or by its opening).
    int tables_rebuilt_ = 0;
};

void Server::send_page(const quillmere::PdfDocument& document, std::uint64_t page) {
    current_page_ = page;
    quillmere::limit_processor_time_from_now(processor_time_per_page);
    const std::string text = pages_.text_of(document, page);
    // The converter hears of a table rebuilt while reading the page before its text.
    if (const int rebuilt = document.tables_rebuilt(); rebuilt != tables_rebuilt_) {
        tables_rebuilt_ = rebuilt;
        send(protocol::encode_with_page(Frame::rebuilt, page));
    }
    send(protocol::encode_with_page(Frame::page_text, page, text));
}

void Server::open(Commands& commands, const std::string& path) {
    current_page_ = protocol::no_page;
    const int descriptor = commands.take_descriptor();
    try {
        document_ = open_document(descriptor, quillmere::path_from_utf8(path));
        page_count_ = static_cast<std::uint64_t>(document_->page_count());
        tables_rebuilt_ = document_->tables_rebuilt();
        send(protocol::encode_count(page_count_));
    } catch (const quillmere::ConversionError& error) {
        document_.reset();
        send_failure(error);
    }
}

void Server::read_pages(const protocol::Request& request) {
    try {
        for (std::uint64_t page = request.first;
             document_ && page < request.first + request.count && page < page_count_; ++page)
            send_page(*document_, page);
    } catch (const quillmere::ConversionError& error) {
        document_.reset();
        send_failure(error);
    }
}

void Server::serve() {
    send(protocol::encode(Frame::ready));
    Commands commands;
    while (auto command = commands.next()) {
        switch (command->kind) {
            case Frame::open_file:
                open(commands, command->payload);
                break;
            case Frame::read_pages:
                read_pages(protocol::decode_request(command->payload));
                break;
            case Frame::close_file:
                document_.reset();
                quillmere::return_free_memory();
                send(protocol::encode(Frame::done));
                break;
            default:
                break;  // nothing else is asked of a reader
        }
    }
}

void Server::read_every_page(const std::filesystem::path& pdf) {
    const quillmere::PdfDocument document(pdf);
    const auto page_count = static_cast<std::uint64_t>(document.page_count());
    tables_rebuilt_ = document.tables_rebuilt();
    send(protocol::encode_count(page_count));
    for (std::uint64_t page = 0; page < page_count; ++page)
        send_page(document, page);
    send(protocol::encode(Frame::done));
}

void hold_to_memory_budget(std::uint64_t bytes) {
    try {
        quillmere::limit_memory_of_this_process(bytes);
    } catch (const quillmere::SystemFailure& failure) {
        throw quillmere::failures::worded(failure);
    }
}

// Serves, or reads the one file, as `arguments` say. Anything but a failure of the
// conversion's own kinds ends the reader, which the converter sees; running out of memory is
// said first.
int run(const protocol::ReaderArguments& arguments) {
    std::optional<Server> server;
    try {
        const std::uint64_t memory_limit = arguments.reading.budget.memory_bytes;
        const std::uint64_t at_start = quillmere::memory_in_use_of_this_process();
        hold_to_memory_budget(memory_limit);
        quillmere::set_reading_memory_budget(memory_limit);
        const auto in_use = [at_start] {
            const std::uint64_t now = quillmere::memory_in_use_of_this_process();
            return now > at_start ? now - at_start : 0;
        };
        server.emplace(arguments.reading, in_use);
        if (arguments.task == Task::read_file) {
            server->read_every_page(arguments.pdf);
        } else {
            server->serve();
        }
    } catch (const std::bad_alloc&) {
        send(protocol::encode_with_page(Frame::out_of_memory,
                                        server ? server->current_page() : protocol::no_page));
    } catch (const std::exception& error) {
        if (server) {
            server->send_failure(error);
        } else {
            send(protocol::encode_failure(protocol::no_page, quillmere::category_of(error),
                                          quillmere::failure_words(error)));
        }
    }
#ifndef QUILLMERE_ADDRESS_SANITIZER
    // All the reader holds (a long document's objects and fonts, the engine's tables) goes
    // back with the process at once, far sooner than freed piece by piece, and the converter
    // waits for the reader's end. Every frame is written by then. Under the sanitizers it is
    // freed, for the leaks to be seen.
    std::_Exit(0);
#else
    return 0;
#endif
}

// Says what is wrong with the arguments, and how they go.
int usage(const char* wrong) {
    std::fprintf(stderr, "quillmere-reader: %s\n", wrong);
    std::fputs(
        "usage: quillmere-reader --memory-limit BYTES [--parent PID] [--recognise LANGUAGES] "
        "(--serve | -- PDF)\n"
        "       quillmere-reader --check-languages LANGUAGES\n",
        stderr);
    return 2;
}

// Prints what stands in the way of each language that cannot be used, a line each; fails
// when recognition cannot be loaded.
int check_languages(const std::string& languages) {
    try {
        for (const std::string& problem : quillmere::recognition_language_problems(languages))
            std::printf("%s\n", problem.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", quillmere::failure_words(error).c_str());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run_arguments(const std::vector<std::string>& args) {
    protocol::ReaderArguments arguments;
    try {
        arguments = protocol::decode_arguments(args);
    } catch (const protocol::ArgumentsError& error) {
        return usage(error.what());
    }
    if (arguments.task == Task::check_languages)
        return check_languages(arguments.reading.recognition_languages);
    if (arguments.parent)
        quillmere::end_with_parent(*arguments.parent);
    return run(arguments);
}

}  // namespace

int quillmere::program_main(const ProgramStart& start) {
    return run_arguments(start.arguments);
}
