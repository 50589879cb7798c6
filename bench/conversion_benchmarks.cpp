// Micro-benchmarks of the conversion stages that are ours: text cleaning, building the
// document part, and laying out and saving a whole document. Each runs at two sizes ten
// times apart, so that growth shows next to the rates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "conversion/document_layout.h"
#include "conversion/docx/docx_document.h"
#include "conversion/text/text_cleaning.h"

namespace {

// Mixed page text: mostly Latin words with accented letters, some Greek, Hebrew and CJK,
// tabs and carriage returns to remove, line feeds to keep.
std::string mixed_text(std::size_t bytes, unsigned seed) {
    static const char* const pieces[] = {"the ",
                                         "document ",
                                         "paragraph ",
                                         "conversion ",
                                         "margin ",
                                         "caf\xC3\xA9 ",
                                         "na\xC3\xAFve ",
                                         "\xCE\xB1\xCE\xB2\xCE\xB3 ",
                                         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ",
                                         "\xE4\xB8\xAD\xE6\x96\x87 ",
                                         "a\tb ",
                                         "end\r\n",
                                         "\n",
                                         "(1999) ",
                                         "\xE2\x80\x94 "};
    std::mt19937 random(seed);
    std::string text;
    text.reserve(bytes + 32);
    while (text.size() < bytes)
        text += pieces[random() % std::size(pieces)];
    return text;
}

// Pages of about forty lines of seventy characters, like a printed book.
quillmere::PagesText book_pages(std::size_t pages) {
    quillmere::PagesText result;
    for (std::size_t page = 0; page < pages; ++page) {
        std::string text;
        for (std::size_t line = 0; line < 40; ++line) {
            if (line > 0)
                text += '\n';
            text += quillmere::clean_text(mixed_text(70, static_cast<unsigned>(page * 40 + line)));
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
        }
        result.push_back(std::move(text));
    }
    return result;
}

std::size_t paragraph_count(const quillmere::PagesText& pages) {
    std::size_t count = 0;
    for (const std::string& page : pages)
        count += 1 + static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    return count;
}

void clean_text(benchmark::State& state) {
    const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(quillmere::clean_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(clean_text)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void document_xml(benchmark::State& state) {
    const quillmere::PagesText pages = book_pages(static_cast<std::size_t>(state.range(0)));
    const quillmere::docx::Document document = quillmere::layout_document(pages);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.document_xml());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paragraph_count(pages)));
}
BENCHMARK(document_xml)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void pages_to_docx(benchmark::State& state) {
    const quillmere::PagesText pages = book_pages(static_cast<std::size_t>(state.range(0)));
    const auto target = std::filesystem::temp_directory_path() / "quillmere-benchmark.docx";
    for (auto _ : state)
        quillmere::pages_to_docx(pages, target);
    std::filesystem::remove(target);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paragraph_count(pages)));
}
BENCHMARK(pages_to_docx)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
