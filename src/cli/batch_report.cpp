/*
 * Records a batch run as JSON objects, one for each file or failed argument and one for the
 * totals. Each is built as a string and passed to append, which hands it to the LineFile opened by
 * the constructor. The three counters rise as outcomes are recorded and are only read by summary,
 * so summary belongs after the last file. A std::system_error from opening or writing the report
 * becomes a ConversionError of category output_file that names the report's path.
 */
#include "batch_report.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "conversion/model/conversion_error.h"
#include "conversion/platform/files.h"
#include "conversion/text/json.h"

namespace quillmere {

namespace {

std::unique_ptr<LineFile> open_report(const std::filesystem::path& path) {
    try {
        return std::make_unique<LineFile>(path);
    } catch (const std::system_error& error) {
        throw ConversionError(ErrorCategory::output_file,
                              "Cannot write " + path_to_utf8(path) + ": " + error.code().message());
    }
}

// A category's name as an identifier: "not a PDF" gives "not_a_pdf".
std::string category_identifier(ErrorCategory category) {
    std::string name(category_name(category));
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a signed char can hold.
    for (char& c : name)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Fixed notation with three decimals, so 1.23456 gives 1.235 and no exponent appears.
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// "name": "text", with "name_bytes" beside it where the text is not UTF-8.
std::string name_fields(std::string_view name, const std::filesystem::path& path) {
    const std::string text = path_to_utf8(path);
    // The key goes in unescaped, so it must be plain text such as "input"; only the path's text is
    // quoted.
    std::string fields;
    fields.append("\"").append(name).append("\": ").append(json::quoted(text));
    if (!json::is_well_formed(text))
        fields.append(", \"").append(name).append("_bytes\": \"").append(json::hex(text)).append("\"");
    return fields;
}

}  // namespace

// If opening fails the constructor throws, so a BatchReport that exists has had its file opened.
BatchReport::BatchReport(const std::filesystem::path& path)
    : path_(path), file_(open_report(path)) {}

void BatchReport::append(const std::string& line) {
    try {
        file_->append(line);
    } catch (const std::system_error& error) {
        throw ConversionError(ErrorCategory::output_file,
                              "Cannot write " + path_to_utf8(path_) + ": " + error.code().message());
    }
}

void BatchReport::file(const FileRecord& record) {
    const char* outcome = "converted";
    // A new Outcome value needs a case here: without one its line would read "converted" and no
    // counter would move. Counting comes before writing, so a failed write leaves the count
    // raised.
    switch (record.outcome) {
        case FileRecord::Outcome::converted:
            ++converted_;
            break;
        case FileRecord::Outcome::failed:
            outcome = "failed";
            ++failed_;
            break;
        case FileRecord::Outcome::skipped:
            outcome = "skipped";
            ++skipped_;
            break;
    }
    std::string line = "{";
    line.append(name_fields("input", record.pdf_file))
        .append(", ")
        .append(name_fields("output", record.docx_file_path))
        .append(", \"outcome\": \"")
        .append(outcome)
        .append("\", \"pages\": ")
        .append(std::to_string(record.pages))
        .append(", \"characters\": ")
        .append(std::to_string(record.characters))
        .append(", \"seconds\": ")
        .append(seconds_text(record.seconds));
    // The category and words of the record are used only for failures; other lines carry null, so
    // the keys stay the same.
    if (record.outcome == FileRecord::Outcome::failed) {
        line.append(", \"category\": ")
            .append(json::quoted(category_identifier(record.category)))
            .append(", \"words\": ")
            .append(json::quoted(record.words));
    } else {
        line.append(", \"category\": null, \"words\": null");
    }
    line.append("}");
    append(line);
}

// For an argument that failed without a FileRecord. It counts as failed and repeats the keys of
// file() by hand, so a key added there must be added here too.
void BatchReport::argument_failure(const std::string& argument, const std::string& words) {
    ++failed_;
    std::string line = "{";
    line.append(name_fields("input", path_from_utf8(argument)))
        .append(", \"output\": null, \"outcome\": \"failed\", \"pages\": 0, \"characters\": 0, "
                "\"seconds\": 0.000, \"category\": ")
        .append(json::quoted(category_identifier(ErrorCategory::input_file)))
        .append(", \"words\": ")
        .append(json::quoted(words))
        .append("}");
    append(line);
}

void BatchReport::summary() {
    // Time since started_, not the sum of the files' seconds; a steady clock is unaffected by
    // changes to the system time.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started_;
    std::string line = "{\"summary\": {\"converted\": ";
    line.append(std::to_string(converted_))
        .append(", \"failed\": ")
        .append(std::to_string(failed_))
        .append(", \"skipped\": ")
        .append(std::to_string(skipped_))
        .append(", \"seconds\": ")
        .append(seconds_text(took.count()))
        .append("}}");
    append(line);
}

}  // namespace quillmere
