// quillmere-reader: the reader program. It reads the page text of one PDF for the converter,
// in a process of its own held to a memory budget, and reports it as frames on standard
// output (conversion/reader/reader_protocol.h). With --pages-on-request it reads the runs of
// pages that the converter asks for on standard input, so that several readers can share
// one file's pages; otherwise it reads every page in order.
//
// usage: quillmere-reader --memory-limit BYTES [--pages-on-request]
//                         (--descriptor N NAME | -- PDF)
//
// With --descriptor the PDF is the file open as descriptor N (POSIX), handed down by the
// converter, and NAME is its path for messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/pdf/pdf_engine.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/files.h"
#include "conversion/platform/this_process.h"
#include "conversion/reader/reader_protocol.h"
#include "conversion/text/text_cleaning.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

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

struct Arguments {
    std::uint64_t memory_limit = 0;
    bool pages_on_request = false;
    int descriptor = -1;
    std::filesystem::path pdf;
};

void send(const std::string& frame) {
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() ||
        std::fflush(stdout) != 0)
        std::exit(3);  // the converter has gone; nobody is left to read
}

// The next request from the converter; nullopt once it has closed our input.
std::optional<protocol::Request> next_request() {
    static std::string buffer;
    static std::size_t offset = 0;
    for (;;) {
        if (auto frame = protocol::take_frame(buffer, offset)) {
            if (frame->kind == Frame::read_pages)
                return protocol::decode_request(frame->payload);
            continue;  // nothing else is asked of a reader
        }
        // A raw read returns whatever has come, where stdio would wait for a whole buffer.
        char chunk[4096];
#ifdef _WIN32
        const int got = _read(0, chunk, sizeof chunk);
#else
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
#endif
        if (got <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// The page being read, for the failure frames.
std::uint64_t current_page = protocol::no_page;

void send_page(const quillmere::PdfDocument& document, std::uint64_t page) {
    current_page = page;
    send(protocol::encode_with_page(
        Frame::page_text, page, quillmere::clean_text(document.page_text(static_cast<int>(page)))));
}

quillmere::PdfDocument open_document(const Arguments& arguments) {
    if (arguments.descriptor >= 0)
        return quillmere::PdfDocument(quillmere::InputFile(arguments.descriptor, arguments.pdf));
    return quillmere::PdfDocument(arguments.pdf);
}

void send_pages(const Arguments& arguments) {
    quillmere::limit_memory_of_this_process(arguments.memory_limit);
    const quillmere::PdfDocument document = open_document(arguments);
    const auto page_count = static_cast<std::uint64_t>(document.page_count());
    send(protocol::encode_count(page_count));
    if (arguments.pages_on_request) {
        while (const auto request = next_request()) {
            for (std::uint64_t page = request->first;
                 page < request->first + request->count && page < page_count; ++page)
                send_page(document, page);
        }
    } else {
        for (std::uint64_t page = 0; page < page_count; ++page)
            send_page(document, page);
    }
    send(protocol::encode(Frame::done));
}

int read_pages(const Arguments& arguments) {
    try {
        send_pages(arguments);
    } catch (const std::bad_alloc&) {
        send(protocol::encode_with_page(Frame::out_of_memory, current_page));
    } catch (const std::exception& error) {
        send(protocol::encode_failure(current_page, quillmere::category_of(error), error.what()));
    }
    return 0;
}

int usage() {
    std::fputs(
        "usage: quillmere-reader --memory-limit BYTES [--pages-on-request]\n"
        "                        (--descriptor N NAME | -- PDF)\n",
        stderr);
    return 2;
}

std::optional<Arguments> parse(const std::vector<std::u8string>& args) {
    Arguments parsed;
    std::size_t i = 0;
    const auto text = [&args](std::size_t at) {
        return std::string(args[at].begin(), args[at].end());
    };
    if (args.size() < 2 || text(0) != "--memory-limit")
        return std::nullopt;
    parsed.memory_limit = std::strtoull(text(1).c_str(), nullptr, 10);
    i = 2;
    if (i < args.size() && text(i) == "--pages-on-request") {
        parsed.pages_on_request = true;
        ++i;
    }
    if (i + 3 == args.size() && text(i) == "--descriptor") {
        parsed.descriptor = std::atoi(text(i + 1).c_str());
        parsed.pdf = std::filesystem::path(args[i + 2]);
        return parsed;
    }
    if (i + 2 == args.size() && text(i) == "--") {
        parsed.pdf = std::filesystem::path(args[i + 1]);
        return parsed;
    }
    return std::nullopt;
}

int run(const std::vector<std::u8string>& args) {
    const auto arguments = parse(args);
    return arguments ? read_pages(*arguments) : usage();
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    quillmere::open_null_device_on_closed_standard_streams();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::u8string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(std::filesystem::path(argv[i]).u8string());
    return run(args);
}
#else
int main(int argc, char** argv) {
    quillmere::open_null_device_on_closed_standard_streams();
    std::vector<std::u8string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        args.emplace_back(arg.begin(), arg.end());
    }
    return run(args);
}
#endif
