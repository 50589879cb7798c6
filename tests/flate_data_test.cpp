// Content streams of deflate data, intact and damaged, read through the reader program: the
// engine inflates with zlib where it can, and where zlib stops short of the end (an error,
// or the data cut short) its own decoder reads the stream again and goes on past what zlib
// handed out, so a damaged stream gives what that decoder gives: it overlooks a wrong
// checksum or a missing one, a stored block whose length check is wrong and a distance
// that reaches before the start of the data, and hands out what it has where the data ends.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/pdf_reading.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using testing::TempDir;
using testing::write_bytes;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

constexpr int line_count = 6;

// Line `n` (from 1) of the page, in Helvetica, each below the one before, and after each a
// run of operators that draw nothing, so that the stream inflates to several times the
// engine's window of 32 KiB.
std::string line_operator(int n) {
    return "BT /F1 12 Tf 72 " + std::to_string(720 - 20 * n) + " Td (Line " + std::to_string(n) +
           ") Tj ET\n";
}

std::string padding(int n) {
    std::string out;
    for (int i = 0; out.size() < 12000; ++i)
        out += "q " + std::to_string(n * 7919 + i) + " w Q\n";
    return out;
}

std::string content() {
    std::string out;
    for (int n = 1; n <= line_count; ++n)
        out += line_operator(n) + padding(n);
    return out;
}

// Where line `n`'s operator ends in content().
std::size_t end_of_line_operator(int n) {
    std::size_t end = 0;
    for (int i = 1; i <= n; ++i)
        end += line_operator(i).size() + (i < n ? padding(i).size() : 0);
    return end;
}

std::string lines_up_to(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            out += '\n';
        out += "Line ";
        out += std::to_string(i);
    }
    return out;
}

void append_big_endian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t adler(const std::string& data) {
    return static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0),
                                              reinterpret_cast<const Bytef*>(data.data()),
                                              static_cast<uInt>(data.size())));
}

// The data compressed by zlib at its best (blocks of dynamic Huffman codes), with its
// header and checksum.
std::string compressed(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

constexpr std::size_t stored_block_size = 10000;

// The data in stored (uncompressed) blocks of stored_block_size bytes, with header and
// checksum: each block is a byte of its final flag and type, its length and the length's
// complement (little-endian), and its bytes.
std::string stored(const std::string& data) {
    std::string out = "\x78\x01";
    for (std::size_t at = 0; at < data.size(); at += stored_block_size) {
        const std::size_t length = std::min(stored_block_size, data.size() - at);
        out += static_cast<char>(at + length == data.size() ? 1 : 0);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out += data.substr(at, length);
    }
    append_big_endian32(out, adler(data));
    return out;
}

// Where the byte at `offset` of the data stands in stored(data).
std::size_t stored_position(std::size_t offset) {
    return 2 + (offset / stored_block_size + 1) * 5 + offset;
}

// Writes deflate data a bit at a time, least significant bit first; Huffman codes go most
// significant bit first, as the format stores them.
class BitWriter {
  public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    // A literal byte in the fixed Huffman codes.
    void literal(unsigned char byte) {
        if (byte < 144)
            code(0x30 + byte, 8);
        else
            code(0x190 + (byte - 144), 9);
    }
    std::string finish() {
        if (count_ > 0)
            out_ += static_cast<char>(pending_);
        return out_;
    }

  private:
    void bit(unsigned value) {
        pending_ |= value << count_;
        if (++count_ == 8) {
            out_ += static_cast<char>(pending_);
            pending_ = 0;
            count_ = 0;
        }
    }
    std::string out_;
    unsigned pending_ = 0;
    int count_ = 0;
};

// One final block of the fixed Huffman codes that starts with a copy of three bytes from
// one byte back, before the start of the data, and then has the data as literals.
std::string fixed_codes_starting_before_the_start(const std::string& data) {
    BitWriter writer;
    writer.bits(1, 1);  // final block
    writer.bits(1, 2);  // fixed Huffman codes
    writer.code(1, 7);  // length code 257: three bytes
    writer.code(0, 5);  // distance code 0: one byte back
    for (const char c : data)
        writer.literal(static_cast<unsigned char>(c));
    writer.code(0, 7);  // end of block
    std::string out = "\x78\x01" + writer.finish();
    append_big_endian32(out, adler(data));
    return out;
}

struct FlateCase {
    const char* name;
    std::function<std::string()> data;  // the content stream's FlateDecode data
    std::string text;                   // what the page reads
};

const std::vector<FlateCase>& flate_cases() {
    static const std::vector<FlateCase> cases = {
        {"Intact", [] { return compressed(content()); }, lines_up_to(line_count)},
        {"StoredBlocksIntact", [] { return stored(content()); }, lines_up_to(line_count)},
        {"ChecksumWrong",
         [] {
             std::string data = compressed(content());
             data.back() = static_cast<char>(data.back() ^ 0x5A);
             return data;
         },
         lines_up_to(line_count)},
        {"ChecksumMissing",
         [] {
             std::string data = compressed(content());
             return data.substr(0, data.size() - 4);
         },
         lines_up_to(line_count)},
        // Cut in the fifth line's padding, past two of the engine's windows.
        {"CutShortInAStoredBlock",
         [] { return stored(content()).substr(0, stored_position(end_of_line_operator(5) + 100)); },
         lines_up_to(5)},
        // zlib stops at the second block; the engine's decoder takes its length as it is.
        {"StoredBlockLengthCheckWrong",
         [] {
             std::string data = stored(content());
             data[stored_position(stored_block_size) - 2] ^= 0x01;
             return data;
         },
         lines_up_to(line_count)},
        // The bytes before the start read as the engine's decoder's empty window: zeros,
        // which a content stream takes for white space.
        {"DistanceBeforeTheStart", [] { return fixed_codes_starting_before_the_start(content()); },
         lines_up_to(line_count)},
    };
    return cases;
}

class FlateDataTest : public ::testing::TestWithParam<FlateCase> {};

TEST_P(FlateDataTest, ReadsAsTheEnginesOwnDecoderReadsIt) {
    namespace pdf = testing::pdf;
    pdf::Document document;
    const int font = document.add(pdf::helvetica);
    const int contents = document.add(pdf::stream(GetParam().data(), "/Filter /FlateDecode"));
    const int page = document.reserve();
    document.add_page_object(page, pdf::page(pdf::font_resources({font}), contents));
    TempDir dir;
    write_bytes(dir / "flate.pdf", document.pdf());
    EXPECT_EQ(pdf_to_text(dir / "flate.pdf"), PagesText{GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(DeflateData, FlateDataTest, ::testing::ValuesIn(flate_cases()),
                         CaseName());

}  // namespace
}  // namespace quillmere
