// The seam between one file's reading and the readers it uses: a reader as a source of
// frames, and the supply of readers. The pool's readers are runs of the reader program;
// a test's can be scripted, so that the rules of a file's reading are tried without
// processes or clocks.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/model/reading_options.h"
#include "conversion/platform/child_process.h"
#include "conversion/reader_client/reader_protocol.h"

namespace quillmere {

using ReaderClock = ChildProcess::Clock;
using ReaderEnding = ChildProcess::Ending;

// One reader, as a file's reading talks to it.
class ReaderLink {
  public:
    virtual ~ReaderLink() = default;

    // Sends it a frame, with an open file's descriptor where one goes along (-1: none);
    // false when it has gone.
    virtual bool send(std::string_view frame, int descriptor = -1) = 0;
    // Its next frame, once one has come in whole.
    virtual std::optional<reader_protocol::Decoded> take_frame() = 0;
    // Whether its outputs have closed: it has ended, or is ending.
    virtual bool outputs_closed() const = 0;
    // Waits until more of its output comes in, it ends, or the deadline passes; false at the
    // deadline or once its outputs have closed.
    virtual bool wait_for_output(ReaderClock::time_point deadline) = 0;
    // Waits for it to end, and says how it did.
    virtual ReaderEnding wait() = 0;
    // What it wrote on its standard error so far.
    virtual std::string error_output() = 0;
    // Ends it now and waits for it.
    virtual void stop() = 0;
    // The processor time it has used so far, where the system keeps it (otherwise a page's
    // budget is measured by the clock).
    virtual ReaderClock::duration processor_time() = 0;
    virtual bool processor_time_known() const { return true; }

    // Whether it has said that it started, as every reader does once, before anything else.
    bool ready = false;
};

// How many readers one file has: `most`, or with `as_many_as_pay` as many as pay for
// themselves, up to `most`.
struct ReadersPerFile {
    std::size_t most = 1;
    bool as_many_as_pay = true;
};

// Where a file's readers come from, and go back to.
class ReaderSupply {
  public:
    virtual ~ReaderSupply() = default;

    virtual const ReaderBudget& budget() const = 0;
    virtual ReadersPerFile readers_per_file() const = 0;

    // A file's first reader, waiting for a place if need be. Throws a ConversionError when
    // no reader can start.
    virtual std::unique_ptr<ReaderLink> take_first() = 0;
    // A further reader, where a place is free; none when all are taken. May throw as
    // take_first does.
    virtual std::unique_ptr<ReaderLink> take_further() = 0;
    // A reader done with its file, ready for the next one.
    virtual void give_back(std::unique_ptr<ReaderLink> reader) = 0;
    // A reader that is gone (ended, stopped): its place is free again.
    virtual void lose(std::unique_ptr<ReaderLink> reader) = 0;

    // Waits until one of `readers` (all taken from here) has output or ends, or until the
    // deadline. Throws a ConversionError when the readers cannot be waited for.
    virtual void wait_for_any(const std::vector<ReaderLink*>& readers,
                              ReaderClock::time_point deadline) = 0;
};

}  // namespace quillmere
