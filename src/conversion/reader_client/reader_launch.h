// The reader program as the converter finds it, starts it and asks it things.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/model/reading_options.h"
#include "conversion/platform/child_process.h"

namespace quillmere {

// The reader program: beside this program in the build tree, in the reader's folder once
// installed (the build gives both places). Throws a ConversionError (reader_unavailable)
// naming the places looked at when it is in none of them.
std::filesystem::path find_reader_program();

// A run of the reader program that serves one file after another, reading as `reading`
// says: held to its memory budget, and recognising the text of scanned pages in its
// languages (none: no recognition). A start that fails throws std::system_error, so that a
// passing shortage of open files can be told from a reader that cannot start at all.
ChildProcess start_serving_reader(const std::filesystem::path& program,
                                  const ReadingOptions& reading);

// What stands in the way of each language of a list (Tesseract's form) that cannot be used,
// a sentence each, as the reader program finds it; none when all can be. Throws a
// ConversionError (reader_unavailable, or recognition_unavailable when the recognition
// library is missing) when it cannot tell.
std::vector<std::string> language_problems_the_reader_finds(const std::string& languages);

}  // namespace quillmere
