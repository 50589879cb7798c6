// The platform seam for the console: the lines a program writes to its standard output and
// standard error, and a status line rewritten in place on a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmere {

// Where lines of text go. write_line throws a SystemFailure (write_standard_output) when the
// line cannot be written; the failure catalogue words it.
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

// One line on standard error that is rewritten in place (progress), when standard error is a
// terminal; elsewhere it shows only where asked to, as lines ending in a carriage return.
class StatusLine {
  public:
    StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool on_terminal() const { return terminal_; }

    // Replaces what the line shows, cut to the terminal's width.
    void show(std::string_view text);
    // Empties the line, so that ordinary lines can be written.
    void clear();

  private:
    bool terminal_;
    std::size_t width_;
    std::size_t shown_ = 0;
};

}  // namespace quillmere
