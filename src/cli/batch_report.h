// The report of `--report FILE`: one JSON object a line for each file as it ends (JSON
// Lines), then a line with the batch's counts and time. Each line reaches the file whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "conversion/batch_conversion.h"
#include "conversion/platform/line_file.h"

namespace quillmere {

class BatchReport {
  public:
    // Creates the file, or empties the one there. Throws ConversionError (output_file)
    // "Cannot write {path}: {the system's words}".
    explicit BatchReport(const std::filesystem::path& path);

    // {"input": ..., "output": ..., "outcome": "converted" | "failed" | "skipped", "pages": N,
    // "characters": N, "seconds": S, "category": ..., "words": ...}; a name that is not
    // UTF-8 also as "input_bytes" (or "output_bytes") in hexadecimal.
    void file(const FileRecord& record);
    // An argument that stands for no file: its text as the input, no output.
    void argument_failure(const std::string& argument, const std::string& words);
    // {"summary": {"converted": N, "failed": N, "skipped": N, "seconds": S}}
    void summary();

  private:
    void append(const std::string& line);

    std::filesystem::path path_;
    std::unique_ptr<LineFile> file_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::size_t converted_ = 0;
    std::size_t failed_ = 0;
    std::size_t skipped_ = 0;
};

}  // namespace quillmere
