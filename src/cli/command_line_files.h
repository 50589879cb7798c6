// The PDFs a command line names, handed to the batch one at a time: its file arguments (on
// Windows their wildcards expanded), the folders among them walked with --recursive, and the
// names of its lists, each where it stands, less those of other shards with --shard.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "conversion/batch_conversion.h"
#include "convert_arguments.h"
#include "printing_observer.h"

namespace quillmere {

class CommandLineFiles final : public PdfSource {
  public:
    // The arguments that stand for no file (a pattern that matches none, a folder that
    // cannot be walked) go to `failures`, in their places, as the files are first gone
    // through. Throws FileListError from `next` for a list that cannot be read.
    CommandLineFiles(const ConvertArguments& arguments, std::vector<ArgumentFailure>& failures);
    ~CommandLineFiles() override;

    std::optional<std::filesystem::path> next() override;
    void rewind() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillmere
