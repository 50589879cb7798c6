// How the converter and the reader program talk. The reader's command line says what it is
// to do and carries the reading options it holds itself to (encode_arguments,
// decode_arguments). Then frames, each a one-byte kind, the payload's length as 8 bytes
// (least significant first), the payload: on the reader's standard input the converter
// hands it a file, asks for runs of its pages and closes it, and may then hand it the next
// file; the reader answers on its standard output, a frame per page in the order it was
// asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/model/reading_options.h"

namespace quillmere::reader_protocol {

enum class Frame : char {
    // From the reader:
    ready = 'Y',          // nothing: the reader has started and takes work (--serve)
    page_count = 'N',     // the count, as 8 bytes
    page_text = 'T',      // the page's index (8 bytes), then its cleaned text
    failure = 'E',        // the page's index (8 bytes, no_page before any page), the
                          // category letter, the failure's description
    out_of_memory = 'M',  // the page's index (8 bytes, or no_page)
    recognising = 'G',    // the page's index (8 bytes): its text is being recognised
    rebuilt = 'X',        // the page's index (8 bytes): reading it, the engine rebuilt the
                          // file's cross-reference table (a damaged file), so the pages
                          // after it may read otherwise than with the table the file gave
    done = 'D',           // nothing: the file is closed (or, reading a file named on the
                          // command line, every page was sent)
    // To the reader:
    open_file = 'O',   // the file's path, for messages; on POSIX the open file comes along
                       // as a descriptor, on Windows the reader opens the path
    read_pages = 'R',  // the first page's index and the number of pages, 8 bytes each
    close_file = 'C',  // nothing
};

// The page index of a failure before any page was read (opening the document).
inline constexpr std::uint64_t no_page = UINT64_MAX;

std::string encode(Frame kind, std::string_view payload = {});

std::string encode_count(std::uint64_t count);
std::uint64_t decode_count(std::string_view payload);

// A frame whose payload starts with a page index, and that index with the rest.
std::string encode_with_page(Frame kind, std::uint64_t page, std::string_view rest = {});
struct PagePayload {
    std::uint64_t page = no_page;
    std::string_view rest;
};
PagePayload decode_page(std::string_view payload);

// A failure frame for the page (or no_page), and the failure it stands for.
std::string encode_failure(std::uint64_t page, ErrorCategory category, std::string_view message);
struct PageFailure {
    std::uint64_t page;
    ConversionError error;
};
PageFailure decode_failure(std::string_view payload);

// A request for `count` pages from `first` on, and what it asks for.
std::string encode_request(std::uint64_t first, std::uint64_t count);
struct Request {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
};
Request decode_request(std::string_view payload);

struct Decoded {
    Frame kind;
    std::string payload;
};

// What a run of the reader program is started to do, and the reading options it holds to.
// Its command line:
//   quillmere-reader --memory-limit BYTES [--parent PID] [--recognise LANGUAGES]
//                    (--serve | -- PDF)
//   quillmere-reader --check-languages LANGUAGES
struct ReaderArguments {
    enum class Task {
        serve,            // --serve: the files handed to it in frames on standard input
        read_file,        // -- PDF: every page of `pdf`, in order
        check_languages,  // --check-languages: what stands in the way of each language
    };
    Task task = Task::serve;
    // Of the reading options, the memory budget and the recognition languages cross (for
    // check_languages the languages alone): the reader holds itself to them. The converter
    // keeps the time budgets and shares a file among its readers itself; the reader sees
    // their defaults.
    ReadingOptions reading;
    // The process it ends with, should that one end first: the converter that started it.
    std::optional<std::uint64_t> parent;
    std::filesystem::path pdf;  // the file of read_file

    friend bool operator==(const ReaderArguments&, const ReaderArguments&) = default;
};

// The reader program's arguments for `arguments`: the options in the order of the usage
// above, then the task. The languages must be in Tesseract's form (is_language_list), the
// only one the reader takes.
std::vector<std::string> encode_arguments(const ReaderArguments& arguments);

// Arguments that encode no ReaderArguments; what() says what is wrong with them.
class ArgumentsError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The ReaderArguments that `arguments` encode: decode_arguments(encode_arguments(a)) is `a`
// for every `a` that crosses whole. The options and the task may come in any order, each
// once; "--" is followed by the PDF and nothing else. Throws ArgumentsError, never taking
// them for something else, for an argument that is not known, an option without its value
// or given twice, a number that is not all digits or too large, languages not in
// Tesseract's form, no task or two, a serving or reading reader without its memory budget,
// and --check-languages with anything else.
ReaderArguments decode_arguments(std::span<const std::string> arguments);

// Takes the first complete frame off the front of `buffer`; nullopt while it is incomplete.
std::optional<Decoded> take_frame(std::string& buffer, std::size_t& offset);

}  // namespace quillmere::reader_protocol
