// The categories of failure, and their letters for the reader program's frames.
#include "conversion/model/conversion_error.h"

#include <new>

#include "conversion/model/failure_catalogue.h"
#include "conversion/model/system_failure.h"

namespace quillmere {
namespace {

// Ties each failure category to its letter and name, and finds the category and the user's words
// for an exception by its dynamic type. What the system refused is first turned into a
// ConversionError by the failure catalogue, so its words and category come from the same row. The
// table serves the lookups in both directions.
struct CategoryRow {
    ErrorCategory category;  // its value is its letter
    std::string_view name;
};

// Every category, with its name: the letters and names below are looked up here.
constexpr CategoryRow categories[] = {
    {ErrorCategory::input_file, "input file"},
    {ErrorCategory::not_a_pdf, "not a PDF"},
    {ErrorCategory::damaged_pdf, "damaged PDF"},
    {ErrorCategory::password, "password"},
    {ErrorCategory::memory_budget, "memory budget"},
    {ErrorCategory::time_budget, "time budget"},
    {ErrorCategory::reader_unavailable, "reader unavailable"},
    {ErrorCategory::output_file, "output file"},
    {ErrorCategory::standard_output, "standard output"},
    {ErrorCategory::recognition_unavailable, "recognition unavailable"},
    {ErrorCategory::recognition_failed, "recognition failed"},
    {ErrorCategory::encoding_data_missing, "encoding data missing"},
    {ErrorCategory::other, "other"},
};

}  // namespace

// Running out of memory is tested first, because its what() is the library's own term; a
// ConversionError falls through to the last line with its text unchanged.
std::string failure_words(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return failures::words("out_of_memory");
    // The worded failure is a temporary, but its text is copied into the returned string before it
    // goes.
    if (const auto* refused = dynamic_cast<const SystemFailure*>(&error))
        return failures::worded(*refused).what();
    return error.what();
}

ErrorCategory category_of(const std::exception& error) {
    if (const auto* conversion_error = dynamic_cast<const ConversionError*>(&error))
        return conversion_error->category();
    if (const auto* refused = dynamic_cast<const SystemFailure*>(&error))
        return failures::worded(*refused).category();
    return ErrorCategory::other;
}

// The letter is compared with the enumerator's value, so 'p' gives password and 'x', which no row
// has, gives nullopt.
std::optional<ErrorCategory> category_from_letter(char letter) {
    for (const CategoryRow& row : categories) {
        if (static_cast<char>(row.category) == letter)
            return row.category;
    }
    return std::nullopt;
}

std::string_view category_name(ErrorCategory category) {
    for (const CategoryRow& row : categories) {
        if (row.category == category)
            return row.name;
    }
    // Reached only by a value without a row.
    return "other";
}

}  // namespace quillmere
