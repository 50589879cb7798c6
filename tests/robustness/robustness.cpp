// What several of the robustness tests use.
#include "robustness/robustness.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "conversion/platform/build_features.h"
#include "support/hostile_fixtures.h"
#include "support/temp_dir.h"

namespace quillmere::robustness {

// Bytes become letters, letters lines, and lines pages; the last line and page may be short. 4,100
// letters make 51 full lines and one of 20, so a page of 50 lines and one of 2.
std::string incompressible_pdf(std::size_t letters) {
    const std::string noise = testing::random_bytes(letters, 7);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < noise.size(); at += 80) {
        std::string line;
        // The byte goes through unsigned char because a plain char may be negative, and its
        // remainder would then fall before 'a'.
        for (std::size_t i = at; i < std::min(at + 80, noise.size()); ++i)
            line.push_back(static_cast<char>('a' + static_cast<unsigned char>(noise[i]) % 26));
        lines.push_back(line);
    }
    std::vector<std::vector<std::string>> pages;
    for (std::size_t at = 0; at < lines.size(); at += 50)
        pages.emplace_back(
            lines.begin() + static_cast<std::ptrdiff_t>(at),
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(at + 50, lines.size())));
    return testing::make_pdf(pages);
}

std::string bomb_refused_by_a_budget() {
#ifdef QUILLMERE_ADDRESS_SANITIZER
    return testing::decompression_bomb_pdf(bomb_inflated_bytes);
#else
    // Read as an ordinary condition, so both returns must compile whichever way it goes.
    if (QUILLMERE_READER_MEMORY_UNHELD)
        return testing::decompression_bomb_pdf(bomb_inflated_bytes);
    return testing::pdf_with_large_font_maps(1, 1, std::uint64_t{512} << 20);
#endif
}

void make_encrypted(const fs::path& path) {
    // concat changes the path it is called on, hence the copy; "x.pdf" gives "x.pdf.plain" in the
    // same folder.
    const fs::path plain = fs::path(path).concat(".plain");
    testing::write_bytes(plain, testing::make_pdf({{"secret text"}}));
    testing::encrypt_pdf(plain, path, "user-secret");
    // Otherwise a test that lists the folder would find a second file there.
    fs::remove(plain);
}

// Two random draws make it unlikely that runs side by side count or signal each other's processes.
std::string run_mark() {
    return "QUILLMERE_TEST_RUN=" + std::to_string(std::random_device{}()) +
           std::to_string(std::random_device{}());
}

bool processes_gone(const std::string& mark) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Counting comes before the clock is looked at, so processes already gone give true at once.
    while (testing::processes_with_environment(mark) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> temporary_names_in(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& name : testing::entries_of(dir)) {
        if (name.starts_with(".qm"))
            found.push_back(name);
    }
    return found;
}

}  // namespace quillmere::robustness
