// quillmere-convert's command line: its options read into the batch's options (and the
// reading and writing options these hold), the files it names, and the text of --help.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion/batch_conversion.h"
#include "file_list.h"
#include "shard.h"

namespace quillmere {

// Where the files to convert come from, in the order of the command line.
struct FileSource {
    enum class Kind { argument, list } kind;
    std::string text;  // the file or the list, as given
};

// What the command line asks for: the files and where the documents go, how the batch runs
// (its reading and writing options among them), and whether to show the progress line, the
// help or the version.
struct ConvertArguments {
    std::filesystem::path output_dir = ".";
    std::vector<FileSource> sources;
    ListSeparator list_separator = ListSeparator::line;
    bool recursive = false;     // a folder among the FILEs stands for the PDFs under it
    bool follow_links = false;  // links under such a folder are followed
    std::optional<Shard> shard;
    std::filesystem::path report;  // empty: none
    BatchOptions batch;
    std::optional<bool> progress;  // unset: when standard error is a terminal
    bool help = false;
    bool version = false;
};

// An argument that makes no sense, and what to say about it.
struct UsageError {
    std::string message;
};

// The command line's arguments after the program's name, as the user gave them. Throws
// UsageError for an option that is not known or lacks what it needs, and when no file is
// named (unless the help or the version is asked for).
ConvertArguments parse_arguments(std::span<const std::string> args);

// What --help shows.
std::string help_text();

}  // namespace quillmere
