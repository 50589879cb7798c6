// Encoding and decoding the reader program's arguments and the frames between the converter
// and the reader program.
#include "conversion/reader_client/reader_protocol.h"

#include <charconv>
#include <system_error>

#include "conversion/model/failure_catalogue.h"
#include "conversion/platform/files.h"

namespace quillmere::reader_protocol {
namespace {

// One byte of kind and eight of payload length. encode writes this layout and take_frame reads the
// length from byte 1 on, so the three must change together.
constexpr std::size_t header_size = 9;

// Shifting the value instead of copying its memory gives the same bytes on any machine: 258, which
// is 0x0102, goes out as 02 01 and six zero bytes.
void append_u64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads bytes[0] to bytes[7] without checking that they are there, so each caller tests the size
// first. It starts at the last byte because that one is the most significant and has to be shifted
// furthest. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over
// the bits above it.
std::uint64_t read_u64(std::string_view bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

using Task = ReaderArguments::Task;

// The reader's options and tasks as its command line spells them.
constexpr std::string_view memory_limit_option = "--memory-limit";
constexpr std::string_view parent_option = "--parent";
constexpr std::string_view recognise_option = "--recognise";
constexpr std::string_view serve_task = "--serve";
constexpr std::string_view check_languages_task = "--check-languages";
constexpr std::string_view file_follows = "--";
constexpr std::string_view read_file_task = "-- PDF";  // as messages name it

std::string in_quotes(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The arguments as decode_arguments reads them, one at a time.
class ArgumentReader {
  public:
    // Holds a view, not a copy: the strings must outlive the reader, and so must they outlive the
    // references that take and value_of return.
    explicit ArgumentReader(std::span<const std::string> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    // Must not be called once done() is true, as nothing here checks it.
    const std::string& take() { return arguments_[next_++]; }
    std::size_t left() const { return arguments_.size() - next_; }

    // The value that follows `option`.
    const std::string& value_of(std::string_view option, std::string_view what) {
        // Only a missing value is caught here. Whatever comes next counts as the value, even
        // another option: in "--memory-limit --serve" the second word is taken as the number, and
        // number_of then refuses it.
        if (done())
            throw ArgumentsError(std::string(option) + " needs " + std::string(what));
        return take();
    }

    std::uint64_t number_of(std::string_view option, std::string_view what) {
        const std::string& text = value_of(option, what);
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Tested before the general case to get a message of its own: 18446744073709551616, one
        // above the largest value, ends up here and not among the texts that are no number.
        if (error == std::errc::result_out_of_range) {
            throw ArgumentsError(std::string(option) + " needs " + std::string(what) +
                                 " no larger than " + std::to_string(UINT64_MAX) + ", not " +
                                 in_quotes(text));
        }
        // from_chars stops at the first character that is no digit and still reports success, so
        // "12x" is refused by the comparison of `end`. An empty text and "-1" come back as errors,
        // since an unsigned number takes no sign.
        if (error != std::errc() || end != text.data() + text.size())
            throw ArgumentsError(std::string(option) + " needs " + std::string(what) +
                                 " in digits, not " + in_quotes(text));
        return value;
    }

    std::string languages_of(std::string_view option) {
        const std::string& text = value_of(option, "languages");
        if (!is_language_list(text))
            throw ArgumentsError(std::string(option) +
                                 " needs languages in Tesseract's form, such as eng+deu, not " +
                                 in_quotes(text));
        return text;
    }

  private:
    std::span<const std::string> arguments_;
    std::size_t next_ = 0;
};

// Notes that `option` is given, refusing it the second time.
void given_once(bool& given, std::string_view option) {
    if (given)
        throw ArgumentsError(std::string(option) + " is given twice");
    given = true;
}

}  // namespace

std::vector<std::string> encode_arguments(const ReaderArguments& arguments) {
    const ReadingOptions& reading = arguments.reading;
    // The languages are this task's whole command line, as decode_arguments refuses any other
    // option beside it. A memory budget or parent set in `arguments` is therefore not passed on.
    if (arguments.task == Task::check_languages)
        return {std::string(check_languages_task), reading.recognition_languages};
    std::vector<std::string> encoded{std::string(memory_limit_option),
                                     std::to_string(reading.budget.memory_bytes)};
    if (arguments.parent)
        encoded.insert(encoded.end(),
                       {std::string(parent_option), std::to_string(*arguments.parent)});
    // An empty list is left out instead of being sent as an empty value; the decoder then leaves
    // the languages as ReadingOptions sets them.
    if (!reading.recognition_languages.empty())
        encoded.insert(encoded.end(),
                       {std::string(recognise_option), reading.recognition_languages});
    // The task goes last because "--" must be followed by the path and nothing else. A serving
    // reader with a budget of 1000 bytes, parent 42 and eng gets "--memory-limit 1000 --parent 42
    // --recognise eng --serve".
    if (arguments.task == Task::serve) {
        encoded.emplace_back(serve_task);
    } else {
        encoded.insert(encoded.end(), {std::string(file_follows), path_to_utf8(arguments.pdf)});
    }
    return encoded;
}

ReaderArguments decode_arguments(std::span<const std::string> arguments) {
    ReaderArguments decoded;
    ArgumentReader reader(arguments);
    // The task as messages name it, empty until one is given. decoded.task cannot show that,
    // because it starts out as serve.
    std::optional<std::string_view> task;
    bool memory_limit = false;
    bool parent = false;
    bool recognise = false;
    const auto task_is = [&task](std::string_view given) {
        if (task) {
            throw ArgumentsError(task == given ? std::string(given) + " is given twice"
                                               : std::string(*task) + " and " + std::string(given) +
                                                     " ask for two tasks at once");
        }
        task = given;
    };
    while (!reader.done()) {
        const std::string& argument = reader.take();
        if (argument == file_follows) {
            task_is(read_file_task);
            // `--` itself has been taken already, so this counts what follows it. Exactly one
            // argument may be left, which also ends the loop, and a path that starts with dashes
            // is taken as a path, not as an option.
            if (reader.left() != 1) {
                throw ArgumentsError("-- needs one PDF after it, not " +
                                     std::to_string(reader.left()) + " arguments");
            }
            decoded.task = Task::read_file;
            decoded.pdf = path_from_utf8(reader.take());
        } else if (argument == serve_task) {
            task_is(serve_task);
            decoded.task = Task::serve;
        } else if (argument == check_languages_task) {
            task_is(check_languages_task);
            decoded.task = Task::check_languages;
            decoded.reading.recognition_languages = reader.languages_of(check_languages_task);
        } else if (argument == memory_limit_option) {
            // The check comes before the value is read, so a repeated option is reported as such
            // even when its second value is missing or malformed.
            given_once(memory_limit, memory_limit_option);
            decoded.reading.budget.memory_bytes =
                reader.number_of(memory_limit_option, "a number of bytes");
        } else if (argument == parent_option) {
            given_once(parent, parent_option);
            decoded.parent = reader.number_of(parent_option, "a process id");
        } else if (argument == recognise_option) {
            given_once(recognise, recognise_option);
            decoded.reading.recognition_languages = reader.languages_of(recognise_option);
        } else {
            throw ArgumentsError("unknown argument " + in_quotes(argument));
        }
    }
    if (!task)
        throw ArgumentsError("no task: --serve, -- PDF or --check-languages");
    // What goes with what can be judged only after the loop, as the options may stand before or
    // after the task. The refusal also matters for the languages: --recognise writes the same
    // field as --check-languages, and the later one would replace the earlier.
    if (decoded.task == Task::check_languages) {
        if (memory_limit || parent || recognise)
            throw ArgumentsError("--check-languages takes no other argument");
    } else if (!memory_limit) {
        throw ArgumentsError(std::string(*task) + " needs --memory-limit");
    }
    return decoded;
}

// The length counts the payload alone, without the header: a payload of 8 bytes makes a frame of
// 17.
std::string encode(Frame kind, std::string_view payload) {
    std::string out;
    out.reserve(header_size + payload.size());
    out.push_back(static_cast<char>(kind));
    append_u64(out, payload.size());
    out += payload;
    return out;
}

std::string encode_count(std::uint64_t count) {
    std::string payload;
    append_u64(payload, count);
    return encode(Frame::page_count, payload);
}

// A payload of any other size gives 0, which the caller cannot tell from a count of zero that was
// sent.
std::uint64_t decode_count(std::string_view payload) {
    return payload.size() == 8 ? read_u64(payload) : 0;
}

// The page index is part of the payload, so the frame's length includes its 8 bytes: with "ab" as
// the rest, the length is 10 and the frame 19 bytes.
std::string encode_with_page(Frame kind, std::uint64_t page, std::string_view rest) {
    std::string payload;
    payload.reserve(8 + rest.size());
    append_u64(payload, page);
    payload += rest;
    return encode(kind, payload);
}

// The rest is a view into `payload`, which must outlive the result. A payload too short for an
// index gives no_page and an empty rest.
PagePayload decode_page(std::string_view payload) {
    if (payload.size() < 8)
        return {no_page, {}};
    return {read_u64(payload.substr(0, 8)), payload.substr(8)};
}

// The category crosses as its one-byte value, placed between the index and the message, where
// decode_failure looks for its letter.
std::string encode_failure(std::uint64_t page, ErrorCategory category, std::string_view message) {
    return encode_with_page(Frame::failure, page,
                            static_cast<char>(category) + std::string(message));
}

PageFailure decode_failure(std::string_view payload) {
    const PagePayload decoded = decode_page(payload);
    const std::string_view rest = decoded.rest;
    // The test for emptiness must come first, since front() may not be called on an empty view.
    const auto category = rest.empty() ? std::nullopt : category_from_letter(rest.front());
    // The words are the reader's, from the catalogue on its side.
    if (!category)
        return {decoded.page, failures::passed_on(ErrorCategory::other, std::string(rest))};
    return {decoded.page, failures::passed_on(*category, std::string(rest.substr(1)))};
}

std::string encode_request(std::uint64_t first, std::uint64_t count) {
    std::string payload;
    append_u64(payload, first);
    append_u64(payload, count);
    return encode(Frame::read_pages, payload);
}

// A payload of the wrong size becomes a request for zero pages from page 0.
Request decode_request(std::string_view payload) {
    if (payload.size() != 16)
        return {};
    return {read_u64(payload.substr(0, 8)), read_u64(payload.substr(8, 8))};
}

// `offset` belongs to the caller and marks where the next frame starts. It must be kept together
// with `buffer` between calls, because both may change here, and must never exceed the buffer's
// size.
std::optional<Decoded> take_frame(std::string& buffer, std::size_t& offset) {
    if (buffer.size() - offset < header_size)
        return std::nullopt;
    const std::string_view rest = std::string_view(buffer).substr(offset);
    const std::uint64_t length = read_u64(rest.substr(1, 8));
    // The header is subtracted from what is there, not added to `length`, because a huge length
    // could wrap around in the sum and pass. The first test ensures that the subtraction itself
    // cannot wrap.
    if (rest.size() - header_size < length)
        return std::nullopt;
    // The payload is copied out because `rest` looks into the buffer, which the erase below may
    // change.
    Decoded frame{static_cast<Frame>(rest[0]),
                  std::string(rest.substr(header_size, static_cast<std::size_t>(length)))};
    offset += header_size + static_cast<std::size_t>(length);
    // Drop what has been read once it is most of the buffer, so that a reader serving file
    // after file holds little more than the frame it is given.
    if (offset > (64U << 10) && offset * 2 > buffer.size()) {
        // With 70000 bytes read of 100000, both conditions hold and the last 30000 move to the
        // front. Less is moved than was read, so the moving stays cheap over many frames.
        buffer.erase(0, offset);
        offset = 0;
    }
    return frame;
}

}  // namespace quillmere::reader_protocol
