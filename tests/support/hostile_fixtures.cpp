// Broken and hostile inputs: cut and damaged PDFs, page trees made by hand, a bomb, large
// fonts.
#include "support/hostile_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "support/pdf_fixtures.h"
#include "support/pdf_writer.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere::testing {
namespace {

// The bomb's content stream: the prefix, the chunk repeated, the suffix. Each "(A)'" moves
// to the next line (with no leading, so to the same place) and shows one glyph; its four
// bytes repeat at a distance that deflate codes without extra bits, which gives deflate's
// best ratio of about 1000 to 1.
constexpr std::string_view bomb_prefix = "BT /F1 12 Tf 0 TL 72 720 Td\n";
constexpr std::string_view bomb_operator = "(A)'";
constexpr std::size_t bomb_chunk_repeats = std::size_t{1} << 20;  // a chunk of 4 MiB
constexpr std::string_view bomb_suffix = "\nET\n";

std::string bomb_chunk() {
    std::string chunk;
    chunk.reserve(bomb_operator.size() * bomb_chunk_repeats);
    for (std::size_t i = 0; i < bomb_chunk_repeats; ++i)
        chunk += bomb_operator;
    return chunk;
}

std::uint64_t bomb_chunk_count(std::uint64_t inflated_bytes) {
    const std::uint64_t chunk_size = bomb_operator.size() * bomb_chunk_repeats;
    return std::max<std::uint64_t>(1, (inflated_bytes + chunk_size - 1) / chunk_size);
}

// Feeds `input` to the compressor with the given flush mode and returns what it wrote.
std::string deflate_step(z_stream& stream, std::string_view input, int flush) {
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[1 << 16];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        if (deflate(&stream, flush) == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

// The Adler-32 of two pieces joined, from theirs. The combination depends on the second
// piece's length only modulo 65521, so lengths beyond z_off_t still combine correctly.
uLong adler_join(uLong first, uLong second, std::uint64_t second_length) {
    return adler32_combine(first, second, static_cast<z_off_t>(second_length % 65521));
}

// The one page of a document made by hand, whose font is object 3 and content stream
// object 5.
std::string page_with_contents_5() {
    return pdf::page(pdf::font_resources({3}), 5);
}

}  // namespace

std::string random_bytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);  // its output sequence is fixed by the standard
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string truncated_at_percent(std::string_view bytes, std::size_t percent) {
    return std::string(bytes.substr(0, bytes.size() * percent / 100));
}

std::string truncated_before_eof_marker(std::string_view pdf) {
    const auto marker = pdf.rfind("%%EOF");
    if (marker == std::string_view::npos)
        throw std::invalid_argument("no %%EOF marker");
    return std::string(pdf.substr(0, marker));
}

std::string with_shifted_offsets(std::string_view pdf) {
    const auto header_end = pdf.find('\n');
    if (header_end == std::string_view::npos)
        throw std::invalid_argument("no header line");
    return std::string(pdf.substr(0, header_end + 1)) + "% shifted\n" +
           std::string(pdf.substr(header_end + 1));
}

std::string pdf_with_missing_page() {
    const std::string content = "BT /F1 12 Tf 72 720 Td (first page) Tj ET";
    return pdf::assemble({pdf::catalog, "<< /Type /Pages /Kids [4 0 R 9 0 R] /Count 2 >>",
                          pdf::helvetica, page_with_contents_5(), pdf::stream(content)});
}

std::string pdf_with_page_tree(const std::string& pages_entry, const std::string& object_2) {
    const std::string content = "BT /F1 12 Tf 72 720 Td (lost page) Tj ET";
    return pdf::assemble({"<< /Type /Catalog " + pages_entry + " >>", object_2, pdf::helvetica,
                          page_with_contents_5(), pdf::stream(content)});
}

std::string linearized(std::string_view pdf) {
    require_program(QPDF_EXECUTABLE, "qpdf");
    const TempDir dir;
    write_bytes(dir / "in.pdf", pdf);
    const CommandResult result = run_command(
        {QPDF_EXECUTABLE, "--linearize", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
    if (result.exit_code != 0)
        throw std::runtime_error("qpdf --linearize failed: " + result.err);
    return read_bytes(dir / "out.pdf");
}

std::vector<ObjectSpan> objects_in_file_order(std::string_view pdf) {
    std::vector<ObjectSpan> objects;
    for (std::size_t at = pdf.find(" 0 obj"); at != std::string_view::npos;
         at = pdf.find(" 0 obj", at + 1)) {
        std::size_t start = at;
        while (start > 0 && pdf[start - 1] >= '0' && pdf[start - 1] <= '9')
            --start;
        if (start == at || (start > 0 && pdf[start - 1] != '\n' && pdf[start - 1] != '\r'))
            continue;  // " 0 obj" inside some other text
        const std::size_t body = at + 6;
        const std::size_t end_marker = pdf.find("endobj", body);
        if (end_marker == std::string_view::npos)
            break;
        const std::size_t line_end = pdf.find('\n', end_marker);
        objects.push_back({start, line_end == std::string_view::npos ? pdf.size() : line_end + 1,
                           pdf.substr(body, end_marker - body)});
    }
    return objects;
}

std::string decompression_bomb_content(std::uint64_t inflated_bytes) {
    const std::string chunk = bomb_chunk();
    std::string content(bomb_prefix);
    for (std::uint64_t i = 0; i < bomb_chunk_count(inflated_bytes); ++i)
        content += chunk;
    return content + std::string(bomb_suffix);
}

namespace {

// The bomb's content stream object: a small FlateDecode stream that inflates to at least
// `inflated_bytes` of text-showing operators.
std::string decompression_bomb_stream(std::uint64_t inflated_bytes) {
    const std::string chunk = bomb_chunk();
    const std::uint64_t chunks = bomb_chunk_count(inflated_bytes);

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    // After a full flush the compressor starts afresh on a byte boundary, so the block it
    // writes for the second chunk stands for that chunk wherever it is placed.
    const std::string head = deflate_step(stream, std::string(bomb_prefix) + chunk, Z_FULL_FLUSH);
    const std::string block = deflate_step(stream, chunk, Z_FULL_FLUSH);
    std::string tail = deflate_step(stream, bomb_suffix, Z_FINISH);
    deflateEnd(&stream);

    // The checksum zlib wrote covers the data it saw; replace it with that of the whole.
    uLong repeated = adler32(0L, Z_NULL, 0);
    uLong power = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(chunk.data()),
                          static_cast<uInt>(chunk.size()));
    std::uint64_t power_length = chunk.size();
    for (std::uint64_t n = chunks; n != 0; n >>= 1) {
        if ((n & 1) != 0)
            repeated = adler_join(repeated, power, power_length);
        power = adler_join(power, power, power_length);
        power_length *= 2;
    }
    const auto adler_of = [](std::string_view text) {
        return adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uInt>(text.size()));
    };
    uLong checksum = adler_join(adler_of(bomb_prefix), repeated, chunks * chunk.size());
    checksum = adler_join(checksum, adler_of(bomb_suffix), bomb_suffix.size());
    tail.resize(tail.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        tail.push_back(static_cast<char>((checksum >> shift) & 0xFF));

    std::string data = head;
    data.reserve(head.size() + block.size() * (chunks - 1) + tail.size());
    for (std::uint64_t i = 1; i < chunks; ++i)
        data += block;
    data += tail;
    return pdf::stream(data, "/Filter /FlateDecode");
}

}  // namespace

std::string decompression_bomb_pdf(std::uint64_t inflated_bytes) {
    return pdf::assemble({pdf::catalog, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                          pdf::helvetica, page_with_contents_5(),
                          decompression_bomb_stream(inflated_bytes)});
}

std::string pdf_with_slow_and_missing_page(std::size_t pages, std::size_t slow_page,
                                           std::uint64_t inflated_bytes) {
    // 1 catalog, 2 page tree, 3 font, then per page: the page and its content stream.
    std::vector<std::string> objects = {pdf::catalog, "", pdf::helvetica};
    std::vector<int> kids;
    for (std::size_t i = 0; i < pages; ++i) {
        const int page = static_cast<int>(4 + 2 * i);
        kids.push_back(page);
        objects.push_back(pdf::page(pdf::font_resources({3}), page + 1));
        objects.push_back(i == slow_page
                              ? decompression_bomb_stream(inflated_bytes)
                              : pdf::stream("BT /F1 12 Tf 72 720 Td (page " +
                                            std::to_string(i + 1) + ") Tj ET"));
    }
    objects[1] = pdf::page_tree(kids, pages + 1);
    return pdf::assemble(objects);
}

std::string pdf_whose_table_is_rebuilt_at(std::size_t pages, std::size_t broken_page) {
    const auto font = [](const char* glyph) {
        return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                           "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /") +
               glyph + "] >> >>";
    };
    // 1 catalog, 2 page tree, 3 the font, then per page: the page and its content stream.
    std::vector<std::string> objects{pdf::catalog, "", font("X")};
    std::vector<int> kids;
    for (std::size_t i = 0; i < pages; ++i) {
        const int page = static_cast<int>(4 + 2 * i);
        kids.push_back(page);
        objects.push_back(pdf::page(pdf::font_resources({3}), page + 1));
        objects.push_back(pdf::stream("BT /F1 12 Tf 72 720 Td (AAA) Tj ET"));
    }
    objects[1] = pdf::page_tree(kids, pages);
    std::string file = pdf::assemble(objects);
    // The table's entry for the broken page's content stream (object 5 + 2 k) points into
    // the middle of the font object instead.
    const std::size_t broken_object = 5 + 2 * broken_page;
    const std::size_t table = file.rfind("xref\n0 ");
    const std::size_t entry = file.find("0000000000 65535 f \n", table) + 20 * broken_object;
    const std::size_t font_offset = file.find("3 0 obj");
    file.replace(entry, 20, pdf::xref_entry(font_offset + 20));
    return file + pdf::indirect_object(3, font("Y"));
}

std::string pdf_with_large_font_maps(std::size_t pages, std::size_t fonts,
                                     std::uint64_t map_bytes) {
    // The map: zeros deflated a mebibyte at a time.
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string map;
    for (std::uint64_t left = map_bytes; left > 0;) {
        const std::uint64_t step = std::min<std::uint64_t>(left, zeros.size());
        map += deflate_step(stream, std::string_view(zeros).substr(0, step), Z_NO_FLUSH);
        left -= step;
    }
    map += deflate_step(stream, "", Z_FINISH);
    deflateEnd(&stream);

    // 1 catalog, 2 page tree, 3 the map, then per font the font and its descendant, then
    // per page its contents and the page.
    std::vector<std::string> objects = {pdf::catalog, "", pdf::stream(map, "/Filter /FlateDecode")};
    for (std::size_t font = 0; font < fonts; ++font) {
        const std::string name = "/Crafted" + std::to_string(font);
        objects.push_back("<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                          " /Encoding /Identity-H /DescendantFonts [" +
                          std::to_string(objects.size() + 2) + " 0 R] >>");
        objects.push_back("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                          "/Supplement 0 >> /DW 500 /CIDToGIDMap 3 0 R >>");
    }
    std::vector<int> kids;
    for (std::size_t page = 0; page < pages; ++page) {
        std::string codes;
        for (const char c : "page " + std::to_string(page + 1))
            codes += "00" + pdf::hex2(static_cast<unsigned char>(c));
        objects.push_back(pdf::stream("BT /F1 12 Tf 72 720 Td <" + codes + "> Tj ET"));
        const int contents = static_cast<int>(objects.size());
        objects.push_back(
            pdf::page(pdf::font_resources({static_cast<int>(4 + 2 * (page % fonts))}), contents));
        kids.push_back(static_cast<int>(objects.size()));
    }
    objects[1] = pdf::page_tree(kids, pages);
    return pdf::assemble(objects);
}

}  // namespace quillmere::testing
