// write_extraction_fixtures DIR: writes every extraction case as DIR/NAME.pdf and its
// expected page text as DIR/NAME.txt (pages joined by form feeds, no final line feed);
// prints the case names in order, one per line.
#include <exception>
#include <filesystem>
#include <iostream>

#include "pages_joined.h"
#include "support/extraction_fixtures.h"
#include "support/pdf_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_extraction_fixtures DIR\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& extraction_case : quillmere::testing::extraction_cases()) {
            quillmere::testing::write_bytes(dir / (extraction_case.name + ".pdf"),
                                            extraction_case.pdf);
            quillmere::testing::write_bytes(dir / (extraction_case.name + ".txt"),
                                            quillmere::tools::join_pages(extraction_case.expected));
            std::cout << extraction_case.name << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "write_extraction_fixtures: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
