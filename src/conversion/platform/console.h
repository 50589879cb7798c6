// The platform seam for the console: the lines a program writes to its standard output and
// standard error.
#pragma once

#include <string_view>

namespace quillmere {

// Where lines of text go. write_line throws a ConversionError (standard_output) when the
// line cannot be written.
class ConsoleOutput {
  public:
    virtual ~ConsoleOutput() = default;
    virtual void write_line(std::string_view line) = 0;
};

// The process's standard output. One that was closed when the program started fails every
// line, as a closed pipe does.
class StandardOutput final : public ConsoleOutput {
  public:
    explicit StandardOutput(bool closed_at_start = false) : closed_at_start_(closed_at_start) {}
    void write_line(std::string_view line) override;

  private:
    bool closed_at_start_;
};

// The process's standard error; a line that cannot be written is dropped, as there is
// nowhere left to report it.
class StandardError final : public ConsoleOutput {
  public:
    void write_line(std::string_view line) override;
};

}  // namespace quillmere
