// The categories of failure, and their letters for the reader program's frames.
#include "conversion/model/conversion_error.h"

#include <array>

namespace quillmere {
namespace {

constexpr std::array all_categories = {
    ErrorCategory::input_file,
    ErrorCategory::not_a_pdf,
    ErrorCategory::damaged_pdf,
    ErrorCategory::password,
    ErrorCategory::memory_budget,
    ErrorCategory::time_budget,
    ErrorCategory::reader_unavailable,
    ErrorCategory::output_file,
    ErrorCategory::standard_output,
    ErrorCategory::recognition_unavailable,
    ErrorCategory::recognition_failed,
    ErrorCategory::other,
};

}  // namespace

ErrorCategory category_of(const std::exception& error) {
    if (const auto* conversion_error = dynamic_cast<const ConversionError*>(&error))
        return conversion_error->category();
    return ErrorCategory::other;
}

std::optional<ErrorCategory> category_from_letter(char letter) {
    for (const ErrorCategory category : all_categories) {
        if (static_cast<char>(category) == letter)
            return category;
    }
    return std::nullopt;
}

std::string_view category_name(ErrorCategory category) {
    switch (category) {
        case ErrorCategory::input_file:
            return "input file";
        case ErrorCategory::not_a_pdf:
            return "not a PDF";
        case ErrorCategory::damaged_pdf:
            return "damaged PDF";
        case ErrorCategory::password:
            return "password";
        case ErrorCategory::memory_budget:
            return "memory budget";
        case ErrorCategory::time_budget:
            return "time budget";
        case ErrorCategory::reader_unavailable:
            return "reader unavailable";
        case ErrorCategory::output_file:
            return "output file";
        case ErrorCategory::standard_output:
            return "standard output";
        case ErrorCategory::recognition_unavailable:
            return "recognition unavailable";
        case ErrorCategory::recognition_failed:
            return "recognition failed";
        case ErrorCategory::other:
            return "other";
    }
    return "other";
}

}  // namespace quillmere
