// Robustness: broken and hostile inputs, a decompression bomb, failures on the output side,
// file names of every kind, interruptions, small machines, and inputs left as they were.
// Whatever a batch is fed, each bad file gives one message, the next file still converts,
// and nothing appears in the output directory but complete documents. A file for each
// concern (hostile_input_test.cpp, output_side_test.cpp, file_names_test.cpp,
// interruptions_test.cpp, small_machines_test.cpp); here what several of them use.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fat_mount.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere::robustness {

namespace fs = std::filesystem;

// The document from before that a batch must leave as it was: every byte, and its time.
inline const std::string previous_document = "the document from before, not to be lost";

// What the decompression bomb of the tests inflates to: a page that takes its reader
// minutes of processor time.
inline constexpr std::uint64_t bomb_inflated_bytes = std::uint64_t{4} << 30;

// A decompression bomb that a reader's budget refuses within a second or so, however busy
// the machine: one that takes memory rather than time, a page in a font whose map of glyphs
// (a CIDToGIDMap of half a megabyte) inflates to 512 MiB, which the engine would hold as a
// table of 1 GiB, far more than any reader's memory budget (the program's own is 512 MB),
// and reads in a small part of any time budget. Under AddressSanitizer the reader has no
// memory budget of its own, only the sanitizer's limit of 1.5 GB of resident memory, which
// that table stays within: there it is the bomb of time (bomb_inflated_bytes), which the
// budget of processor time refuses; so too under Wine, which holds no reader to its memory
// budget (QUILLMERE_READER_MEMORY_UNHELD).
std::string bomb_refused_by_a_budget();

// A PDF of `letters` random lower-case letters, 80 to a line and 50 lines to a page: text
// that compresses little, so that its document is well over half that size.
std::string incompressible_pdf(std::size_t letters);

// An encrypted PDF at `path` that needs a password (qpdf; Unavailable without it).
void make_encrypted(const fs::path& path);

// A mark in the environment of one converter, which its readers inherit.
std::string run_mark();

// Whether processes with `mark` are gone within a few seconds.
bool processes_gone(const std::string& mark);

// The names in `dir` of the temporary files a save makes.
std::vector<std::string> temporary_names_in(const fs::path& dir);

// A USB stick's folder: a FAT file system, which takes names that differ in case only for
// one, keeps no permission bits, makes no unnamed files and forbids some characters in
// names. Each test mounts its own at root/usb (through FUSE, as root), runs the
// command-line converter in root, and is skipped, saying why, where it cannot mount one.

class UsbStickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(usb_);
        SKIP_IF_UNAVAILABLE(mount_.emplace(root_ / "stick.img", usb_));
    }

    testing::CommandResult convert(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{QUILLMERE_CONVERT_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testing::run_command(argv, root_.path());
    }

    testing::TempDir root_;
    const fs::path usb_ = root_ / "usb";
    std::optional<testing::FatMount> mount_;  // unmounted before root_ goes
};

}  // namespace quillmere::robustness
