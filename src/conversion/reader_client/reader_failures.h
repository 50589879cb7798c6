// Every failure the converter's side of the reader reports, as the failure catalogue words
// it (model/failure_catalogue.h): what the budgets stopped, readers that ended or never
// started, and answers that make no sense.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/model/conversion_error.h"
#include "conversion/model/reading_options.h"
#include "conversion/platform/child_process.h"

namespace quillmere::reader_failures {

// The reader program is in none of the places it was looked for; `folder_unknown`: this
// program could not tell which folder it runs from, so only the installed place was tried.
ConversionError program_missing(const std::vector<std::filesystem::path>& places,
                                const std::string& program_name, bool folder_unknown);
// A reader could not be started, or ended before it said it had started (its last line on
// standard error says why, where it wrote one).
ConversionError cannot_start(const std::system_error& error);
ConversionError cannot_start(std::string error_output, const ChildProcess::Ending& ending);
// The readers cannot be waited for or talked to.
ConversionError cannot_talk(const std::system_error& error);
ConversionError unreadable_answer();

// A reader broke a budget, or ended while reading a page.
ConversionError memory_exceeded(const ReaderBudget& budget);
ConversionError processor_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page);
ConversionError wall_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page);
// The budget by the clock, where the system keeps no processor time.
ConversionError clock_time_exceeded(std::chrono::nanoseconds limit, std::uint64_t page);
ConversionError stopped_unexpectedly(std::uint64_t page, const ChildProcess::Ending& ending);
// A reader killed while reading a page by someone other than this program: the system's
// out-of-memory killer, as a rule.
ConversionError killed_by_the_system(std::uint64_t page, const ChildProcess::Ending& ending);

// The file is not the one the reading began with.
ConversionError changed_while_read();

// Recognition cannot be used: the reader's own words, or none.
ConversionError recognition_unavailable(std::string error_output);

}  // namespace quillmere::reader_failures
