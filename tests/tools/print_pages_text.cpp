// print_pages_text FILE: prints the page text of a PDF, pages joined by form feeds, with no
// final line feed.
#include <exception>
#include <iostream>

#include "conversion/pdf_reading.h"
#include "pages_joined.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: print_pages_text FILE\n";
        return 2;
    }
    try {
        std::cout << quillmere::tools::join_pages(quillmere::pdf_to_text(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "print_pages_text: " << error.what() << "\n";
        return 1;
    }
    return std::cout.flush() ? 0 : 1;
}
