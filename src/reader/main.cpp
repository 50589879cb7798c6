// quillmere-reader: the reader program. It reads the page text of one PDF for the converter,
// in a process of its own held to a memory budget, and reports it as frames on standard
// output (conversion/reader/reader_protocol.h).
//
// usage: quillmere-reader --memory-limit BYTES -- PDF
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "conversion/model/conversion_error.h"
#include "conversion/pdf/pdf_engine.h"
#include "conversion/platform/build_features.h"
#include "conversion/platform/this_process.h"
#include "conversion/reader/reader_protocol.h"
#include "conversion/text/text_cleaning.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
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

void send(const std::string& frame) {
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() ||
        std::fflush(stdout) != 0)
        std::exit(3);  // the converter has gone; nobody is left to read
}

void send_pages(const std::filesystem::path& pdf, std::uint64_t memory_limit) {
    quillmere::limit_memory_of_this_process(memory_limit);
    const quillmere::PdfDocument document(pdf);
    const int page_count = document.page_count();
    send(protocol::encode_count(static_cast<std::uint64_t>(page_count)));
    for (int index = 0; index < page_count; ++index) {
        send(protocol::encode(protocol::Frame::page_text,
                              quillmere::clean_text(document.page_text(index))));
    }
    send(protocol::encode(protocol::Frame::done));
}

int read_pages(const std::filesystem::path& pdf, std::uint64_t memory_limit) {
    try {
        send_pages(pdf, memory_limit);
    } catch (const std::bad_alloc&) {
        send(protocol::encode(protocol::Frame::out_of_memory));
    } catch (const std::exception& error) {
        send(protocol::encode_failure(quillmere::category_of(error), error.what()));
    }
    return 0;
}

int usage() {
    std::fputs("usage: quillmere-reader --memory-limit BYTES -- PDF\n", stderr);
    return 2;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    quillmere::open_null_device_on_closed_standard_streams();
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 5 || std::wstring_view(argv[1]) != L"--memory-limit" ||
        std::wstring_view(argv[3]) != L"--")
        return usage();
    return read_pages(std::filesystem::path(argv[4]), std::wcstoull(argv[2], nullptr, 10));
}
#else
int main(int argc, char** argv) {
    quillmere::open_null_device_on_closed_standard_streams();
    if (argc != 5 || std::string_view(argv[1]) != "--memory-limit" ||
        std::string_view(argv[3]) != "--")
        return usage();
    return read_pages(std::filesystem::path(argv[4]), std::strtoull(argv[2], nullptr, 10));
}
#endif
