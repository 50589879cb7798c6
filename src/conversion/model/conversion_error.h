// The failures of a conversion: a message for the user, and beside it what kind of failure
// it is, so that callers and tests can tell the kinds apart without reading the words.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmere {

// Each category also has its row in the table of conversion_error.cpp.
enum class ErrorCategory : char {
    input_file = 'i',     // the PDF cannot be opened or read from the file system
    not_a_pdf = 'n',      // the file holds no PDF at all
    damaged_pdf = 'd',    // a PDF the engine cannot read, wholly or in part
    password = 'p',       // a PDF that needs a password
    memory_budget = 'm',  // reading went over its memory budget
    time_budget = 't',    // a page went over its time budget
    reader_unavailable =
        'r',                // the reader program is missing, cannot start or be held to its budgets
    output_file = 'o',      // the document cannot be written
    standard_output = 's',  // the console line cannot be written
    recognition_unavailable = 'l',  // text recognition's library or language data is missing
    recognition_failed = 'f',       // the recogniser could not read a page's picture
    encoding_data_missing = 'e',    // a font's text needs encoding data that is not installed
    other = '?',                    // anything else, such as running out of memory in the converter
};

// Thrown for every failure the conversion knows; what() is the user's text, unchanged. The
// words come from the failure catalogue (failure_catalogue.h).
class ConversionError : public std::runtime_error {
  public:
    ConversionError(ErrorCategory category, const std::string& message)
        : std::runtime_error(message), category_(category) {}

    ErrorCategory category() const { return category_; }

  private:
    ErrorCategory category_;
};

// The category of any exception: its own for a ConversionError, its row's in the failure
// catalogue for a SystemFailure, `other` for the rest.
ErrorCategory category_of(const std::exception& error);

// What a failure says to the user: a ConversionError's own words, the catalogue's for what
// the system refused (a SystemFailure), and for what the C++ library names in its own terms
// ("std::bad_alloc" when memory ran out).
std::string failure_words(const std::exception& error);

// The category a letter stands for (the letters are the enumerators' values), for failures
// that cross a process boundary; nullopt for a letter that is none.
std::optional<ErrorCategory> category_from_letter(char letter);

// A short English name of the category, for test reports.
std::string_view category_name(ErrorCategory category);

}  // namespace quillmere
