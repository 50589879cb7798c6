// make_fuzz_corpus DIR: writes the fuzzers' seed inputs into DIR/<fuzz target>/. The PDF
// seeds are the text extraction cases of the test suite plus a few small files here that
// exercise structure those cases do not (compressed and encoded streams, a cross-reference
// stream with an object stream, an incremental update, wrong cross-reference offsets, an
// inherited page tree, the text operators, a truncated file, a document without pages).
// The text seeds are short strings that reach each branch of cleaning and XML writing.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/extraction_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"

namespace {

namespace fs = std::filesystem;
namespace pdf = quillmere::testing::pdf;
using quillmere::testing::make_pdf;
using quillmere::testing::make_pdf_from_contents;
using quillmere::testing::write_bytes;

using Seeds = std::vector<std::pair<std::string, std::string>>;  // file name, bytes

// A zlib stream of stored (uncompressed) deflate blocks: what /FlateDecode reads.
std::string zlib_stored(std::string_view data) {
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // Runs once even for empty data, since a deflate stream needs a final block. A block's length
    // has 16 bits, so 70000 bytes become blocks of 65535 and 4465.
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - pos, 0xFFFF);
        const bool last = pos + length == data.size();
        // Bit 0 marks the final block and type bits 00 mean stored. Stored data is byte-aligned,
        // so this header fills a whole byte.
        out.push_back(last ? '\x01' : '\x00');
        // The length and then its complement go low byte first: 5 is written as 05 00 FA FF.
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(data.substr(pos, length));
        pos += length;
    } while (pos < data.size());
    // Adler-32 of the uncompressed data: a sums the bytes from 1, b sums the values of a. The
    // single byte 0x61 gives a = b = 98, written high byte first as 00 62 00 62.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<char>((adler >> shift) & 0xFF));
    return out;
}

std::string ascii_hex(std::string_view data) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out + ">";
}

// Turns every four bytes, read as a big-endian number, into five base-85 digits counted from '!'.
// A tail is padded with zero bytes and keeps one digit more than it has bytes: "A" becomes
// 0x41000000, whose first digits are 20 and 75, giving 5l~>.
std::string ascii85(std::string_view data) {
    std::string out;
    for (std::size_t pos = 0; pos < data.size(); pos += 4) {
        const std::size_t count = std::min<std::size_t>(4, data.size() - pos);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto byte = i < count ? static_cast<unsigned char>(data[pos + i]) : 0u;
            group = group << 8 | byte;
        }
        // z stands for exactly four zero bytes, so a shorter tail of zeros is spelled out: one
        // zero byte gives !! instead.
        if (group == 0 && count == 4) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        out.append(digits, count + 1);
    }
    return out + "~>";
}

// A page whose font /F1 is object 3 and whose content stream is object `contents`.
std::string page_with_font_3(int contents) {
    return pdf::page(pdf::font_resources({3}), contents);
}

std::string encoded_streams() {
    const std::string text = "BT /F1 12 Tf 72 720 Td (Compressed and encoded text) Tj ET";
    // Objects are numbered from 1 by their place in the list. /Filter names the decoders in the
    // order they run, so the last stream, deflated first and ASCII85-encoded second, lists
    // /ASCII85Decode first.
    return pdf::assemble({
        pdf::catalog,
        "<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>",
        pdf::helvetica,
        page_with_font_3(5),
        pdf::stream(zlib_stored(text), "/Filter /FlateDecode"),
        page_with_font_3(7),
        pdf::stream(ascii_hex(text), "/Filter /ASCIIHexDecode"),
        page_with_font_3(9),
        pdf::stream(ascii85(zlib_stored(text)), "/Filter [/ASCII85Decode /FlateDecode]"),
    });
}

// PDF 1.5 layout: the catalog, page tree, font and page inside an object stream, found
// through a cross-reference stream.
std::string cross_reference_stream() {
    // Item i becomes object i + 1, and the references inside rely on those numbers, so the order
    // must stay.
    const std::vector<std::string> packed = {
        pdf::catalog,
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        pdf::helvetica,
        page_with_font_3(5),
    };
    std::string header;
    std::string bodies;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        // Each pair is an object number and an offset counted from the first body; /First below
        // tells readers where the pairs end.
        header += std::to_string(i + 1) + " " + std::to_string(bodies.size()) + " ";
        bodies += packed[i] + "\n";
    }
    std::string file = pdf::header("1.5");
    std::vector<std::size_t> offsets(8, 0);
    const auto add = [&file, &offsets](std::size_t number, const std::string& body) {
        offsets[number] = file.size();
        file += pdf::indirect_object(number, body);
    };
    add(5, pdf::stream("BT /F1 12 Tf 72 720 Td (Read through an object stream) Tj ET"));
    add(6,
        pdf::stream(header + bodies, "/Type /ObjStm /N 4 /First " + std::to_string(header.size())));
    // The cross-reference stream lists itself, so its offset is needed before its entries are
    // built. Nothing may be appended to the file between here and add(7).
    offsets[7] = file.size();
    std::string entries;
    // An entry is 1 + 4 + 2 bytes, high byte first, to match /W [1 4 2]. Type 1 with offset 300 is
    // 01 00 00 01 2C 00 00.
    const auto entry = [&entries](int type, std::size_t field2, std::size_t field3) {
        entries.push_back(static_cast<char>(type));
        for (const int shift : {24, 16, 8, 0})
            entries.push_back(static_cast<char>((field2 >> shift) & 0xFF));
        entries.push_back(static_cast<char>((field3 >> 8) & 0xFF));
        entries.push_back(static_cast<char>(field3 & 0xFF));
    };
    // With no /Index, entries stand for objects 0 to 7 in turn, so these calls must keep that
    // order: the free entry, the packed objects 1 to 4 (stream 6 and the index in it), then 5 to 7
    // by offset.
    entry(0, 0, 0xFFFF);
    for (std::size_t i = 0; i < packed.size(); ++i)
        entry(2, 6, i);
    for (const std::size_t number : {std::size_t{5}, std::size_t{6}, std::size_t{7}})
        entry(1, offsets[number], 0);
    add(7, pdf::stream(entries, "/Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R"));
    return file + pdf::startxref(offsets[7]);
}

// A document saved once more with its page's content replaced by an appended object.
std::string incremental_update() {
    std::string file = make_pdf({{"The first version of this line"}});
    // The last startxref gives the offset of the existing table; 10 is the length of the keyword
    // with its line feed.
    const std::size_t keyword = file.rfind("startxref\n");
    const std::string previous =
        file.substr(keyword + 10, file.find('\n', keyword + 10) - (keyword + 10));
    const std::size_t object = file.size();
    // Reusing number 5 is what replaces the content, because readers prefer the newest section.
    // This relies on make_pdf giving that number to the content of a single page.
    file += pdf::indirect_object(5, pdf::stream("BT /F1 12 Tf 72 720 Td (The updated line) Tj ET"));
    const std::size_t xref = file.size();
    // The new section covers one object, number 5; /Prev leads to the older table for the others.
    return file + "xref\n5 1\n" + pdf::xref_entry(object) +
           pdf::trailer(6, xref, "/Prev " + previous);
}

// Every offset in the cross-reference table points a few bytes early: readers rebuild it.
std::string wrong_offsets() {
    std::string file = make_pdf({{"Offsets in the table are wrong"}, {"Second page"}});
    // Goes after the header line, which must stay first. The comment is 37 bytes long, so the
    // recorded offsets end up 37 too small.
    file.insert(file.find('\n') + 1, "% a comment that shifts every object\n");
    return file;
}

// Nested page tree; resources, media box and rotation inherited from the tree; a page whose
// content is an array of streams.
std::string page_tree() {
    // The root's /Count is 3 for two /Kids, since it counts pages and not nodes. Pages 4 and 5
    // inherit the rotation of node 3; page 6 hangs from the root and has its own media box.
    return pdf::assemble({
        pdf::catalog,
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 595 842] /Resources "
        "<< /Font << /F1 9 0 R >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /Rotate 90 >>",
        "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents [7 0 R 8 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R >>",
        pdf::stream("BT /F1 12 Tf 72 700 Td (Inherited resources) Tj ET"),
        pdf::stream("BT /F1 10 Tf 72 100 Td (Second stream) Tj ET"),
        pdf::helvetica,
    });
}

// The text operators and state: arrays with kerning, quote operators, spacing, scaling,
// rise, an invisible render mode, transforms, and a font with a differences encoding.
std::string text_operators() {
    // In a TJ array, numbers are thousandths of the font size taken off the position: at 12
    // points, -120 opens a gap of 1.44 and 300 pulls the next string back by 3.6.
    return make_pdf_from_contents({
        "q 1 0 0 1 10 20 cm BT /F1 12 Tf 14 TL 72 720 Td [(Kern) -120 (ed) 300 (text)] TJ "
        "T* 2 Tc 3 Tw (Spaced words) Tj 0 Tc 0 Tw 150 Tz 0 -14 TD (Wide) Tj 100 Tz "
        "4 Ts (Raised) Tj 0 Ts (Next line) ' 1 2 (Quoted) \" 3 Tr (Hidden) Tj 0 Tr "
        "1 0 0.3 1 72 600 Tm (Skewed) Tj ET Q",
        "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Turned) Tj ET BT /F1 -12 Tf 72 500 Td (Negative) Tj "
        "ET BT /F1 0 Tf 72 400 Td (Zero size) Tj ET",
        "BT /F1 12 Tf 72 720 Td <48656C6C6F> Tj (\\101\\102\\103\\(\\)\\\\) Tj ET",
    });
}

std::string truncated() {
    const std::string file = make_pdf({{"This file was cut short"}, {"Page two"}});
    return file.substr(0, file.size() * 3 / 5);
}

std::string no_pages() {
    return pdf::assemble({pdf::catalog, "<< /Type /Pages /Kids [] /Count 0 >>"});
}

Seeds pdf_seeds() {
    Seeds seeds;
    for (const auto& extraction_case : quillmere::testing::extraction_cases())
        seeds.emplace_back(extraction_case.name + ".pdf", extraction_case.pdf);
    seeds.emplace_back("encoded_streams.pdf", encoded_streams());
    seeds.emplace_back("cross_reference_stream.pdf", cross_reference_stream());
    seeds.emplace_back("incremental_update.pdf", incremental_update());
    seeds.emplace_back("wrong_offsets.pdf", wrong_offsets());
    seeds.emplace_back("page_tree.pdf", page_tree());
    seeds.emplace_back("text_operators.pdf", text_operators());
    seeds.emplace_back("truncated.pdf", truncated());
    seeds.emplace_back("no_pages.pdf", no_pages());
    return seeds;
}

// Seeds holding zero bytes need the s suffix: built from a plain literal, a std::string stops at
// the first zero, and code_points would come out empty.
Seeds text_seeds() {
    using namespace std::string_literals;
    // In code_points, read three bytes at a time, 00 D8 00 is the surrogate U+D800 and 01 F6 00 is
    // U+1F600. In utf16, low byte first, 3D D8 00 DE is a pair for U+1F600, while the D800 before
    // the A and the DC00 after it stand alone.
    return {
        {"ascii", "Plain text, two lines\nand the second one."},
        {"controls", "tab\there, cr\r\nnul\0 bell\a esc\x1B del\x7F end"s},
        {"scripts",
         "caf\xC3\xA9 \xCE\xBA\xCE\xB1\xCE\xBB\xCE\xAE \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
         "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
        {"c1_controls", "\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0\xC2\xBF"},
        {"surrogates", "\xED\xA0\x80\xED\xB0\x80\xED\x9F\xBF\xEE\x80\x80"},
        {"ill_formed", "\xC0\xAF\xE0\x80\xAF\xF4\x90\x80\x80\xE2\x82\xF0\x9F\x98\xFE\x80"},
        {"code_points",
         "\x00\x00\x41\x00\x00\x85\x00\xD8\x00\x01\xF6\x00\x10\xFF\xFF\x00\x00\x0A"s},
        {"utf16", "\x3D\xD8\x00\xDE\x00\xD8\x41\x00\x00\xDC\x0A\x00"s},
    };
}

// The fuzz target splits these at 0xFF. The pages seed gives four pages, the third empty, and one
// line feed, so 1 + 4 + 3 = 8 paragraphs. Of not_xml only the ( is left as text.
Seeds document_seeds() {
    return {
        {"lines", "First line\nsecond line\n\nafter an empty one"},
        {"pages", "Page one\nline two\xFFPage two\xFF\xFFPage four"},
        {"markup", "<w:p> & </w:t> ]]> \"quoted\" 'single' &amp; &#13;\xFF<![CDATA[x]]>"},
        {"whitespace", "  leading\ttab\r\ncarriage\n   \n\xFF \xFF\n"},
        {"not_xml", "\x01\x02\x0B\x0C\xEF\xBF\xBE\xEF\xBF\xBF\xED\xA0\x80\xC3\x28\xF0\x90\x80"},
        {"unicode",
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87\n"
         "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\n\xEF\xB7\x90\xF4\x8F\xBF\xBF"},
    };
}

void write_seeds(const fs::path& dir, const Seeds& seeds) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : seeds)
        write_bytes(dir / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_corpus DIR\n";
        return 2;
    }
    try {
        const fs::path dir = argv[1];
        // Each directory gets seeds in the byte format its target reads. The PDF seeds are built
        // last, so a failure there leaves the other two directories filled.
        write_seeds(dir / "fuzz_clean_text", text_seeds());
        write_seeds(dir / "fuzz_document_writer", document_seeds());
        write_seeds(dir / "fuzz_pdf_to_text", pdf_seeds());
    } catch (const std::exception& error) {
        std::cerr << "make_fuzz_corpus: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
