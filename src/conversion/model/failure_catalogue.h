// Every failure a user reads, worded in one place: a row each, with its name, its category
// and its words, and beside the rows the phrases their words are made of (the reasons, the
// kinds of file, the names of things). The stages name a row and fill its blanks ({path},
// {reason}, {page}...); the platform seam words nothing and throws SystemFailures, which the
// catalogue words too (worded). A new failure is a new row here, which the catalogue's test
// (tests/failure_catalogue_test.cpp) walks with the others.
//
// The form every row keeps: one sentence without a full stop at its end, that starts with a
// capital letter (or a blank, or a sign such as *), where the clauses go after a colon or a
// semicolon; page numbers count from 1, sizes are in MB. The phrases go inside sentences:
// they start in lower case (but for the failure line and a proper noun such as Windows) and
// end without a full stop as well.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "conversion/model/conversion_error.h"
#include "conversion/model/system_failure.h"

namespace quillmere::failures {

struct Row {
    std::string_view name;
    ErrorCategory category;
    std::string_view words;
};

inline constexpr Row rows[] = {
    // What the system refused, as worded from a SystemFailure.
    {"file_unopenable", ErrorCategory::input_file, "Cannot open {path}: {reason}"},
    {"file_unreadable", ErrorCategory::input_file, "Cannot read {path}: {reason}"},
    {"document_unwritable", ErrorCategory::output_file, "Cannot write {path}: {reason}"},
    {"standard_output_unwritable", ErrorCategory::standard_output,
     "Cannot write to standard output: {reason}"},
    {"folder_unlistable", ErrorCategory::input_file, "Cannot list the files of {path}: {reason}"},
    {"pattern_matches_nothing", ErrorCategory::input_file, "No file matches this pattern"},
    {"pattern_matches_only_hidden_files", ErrorCategory::input_file,
     "No file matches this pattern; hidden and system files are left out"},
    {"wildcard_in_folder", ErrorCategory::input_file,
     "* and ? stand for characters of a file's name only, not of the folders it is in"},
    {"library_unloadable", ErrorCategory::other, "{library}: {reason}"},
    // The system's own sentence, which names the library itself (dlerror's).
    {"library_unloadable_as_said", ErrorCategory::other, "{reason}"},
    {"library_lacks_function", ErrorCategory::other, "{library} has no function {function}"},
    {"out_of_memory", ErrorCategory::other,
     "There was not enough memory left to convert this file"},

    // The reader program and its budgets (reader_client/, reader_program/).
    {"reader_missing", ErrorCategory::reader_unavailable,
     "Cannot read PDFs: the PDF reader program {program} is missing (looked for {places}); "
     "reinstall Quillmere"},
    {"reader_missing_folder_unknown", ErrorCategory::reader_unavailable,
     "Cannot read PDFs: this program cannot tell which folder it was started from (the system "
     "does not say, as where /proc is not mounted, and its name was given without one), and the "
     "PDF reader program {program} is not where it is installed ({places}); start it by its full "
     "path"},
    {"reader_unstartable", ErrorCategory::reader_unavailable,
     "Cannot start the PDF reader: {reason}"},
    {"reader_unreadable", ErrorCategory::reader_unavailable,
     "Cannot read from the PDF reader: {reason}"},
    {"reader_answer_unreadable", ErrorCategory::reader_unavailable,
     "The PDF reader sent an answer this program cannot read"},
    {"reader_unbudgeted", ErrorCategory::reader_unavailable,
     "Cannot hold the PDF reader to its memory budget: {reason}"},
    {"memory_budget_exceeded", ErrorCategory::memory_budget,
     "Reading this PDF needed more than {megabytes} MB of memory, so it was stopped; the file is "
     "damaged or made to exhaust memory"},
    {"processor_time_exceeded", ErrorCategory::time_budget,
     "Reading page {page} of this PDF took more than {duration} of processor time, so it was "
     "stopped; the file is damaged or made never to finish"},
    {"clock_time_exceeded", ErrorCategory::time_budget,
     "Reading page {page} of this PDF took longer than {duration}, so it was stopped; the file "
     "is damaged or made never to finish"},
    {"no_work_done", ErrorCategory::time_budget,
     "Reading page {page} of this PDF did no work for {duration}, so it was stopped; the file is "
     "damaged or made never to finish"},
    {"reader_stopped", ErrorCategory::damaged_pdf,
     "The PDF reader stopped unexpectedly on page {page} of this PDF ({ending}); the file may be "
     "damaged"},
    {"reader_killed", ErrorCategory::memory_budget,
     "The system stopped the PDF reader on page {page} of this PDF ({ending}), most likely "
     "because the system ran out of memory, not for anything in the file"},
    {"pdf_changed_while_read", ErrorCategory::damaged_pdf,
     "Cannot read this PDF: it changed while it was read"},

    // The PDF itself (pdf/).
    {"empty_file", ErrorCategory::not_a_pdf, "The file is empty, not a PDF document"},
    {"no_pdf_header", ErrorCategory::not_a_pdf,
     "The file is not a PDF document (it has no PDF header)"},
    {"password_needed", ErrorCategory::password,
     "This PDF is protected by a password; open it in a PDF viewer and save an unprotected copy "
     "to convert it"},
    {"pdf_unreadable", ErrorCategory::damaged_pdf, "Cannot read this PDF: {reason}"},
    {"page_unreadable", ErrorCategory::damaged_pdf, "Cannot read page {page} of this PDF"},
    {"page_unreadable_because", ErrorCategory::damaged_pdf,
     "Cannot read page {page} of this PDF: {reason}"},
    {"encoding_data_missing", ErrorCategory::encoding_data_missing,
     "Cannot read the text of page {page} of this PDF: its fonts need encoding data that is not "
     "installed here ({missing}); {remedy}"},
    {"line_too_long_to_read", ErrorCategory::other,
     "A line of more than 4 billion characters cannot be read"},

    // Text recognition (ocr/, page_text/).
    {"recognition_library_missing", ErrorCategory::recognition_unavailable,
     "Cannot recognise text: the Tesseract library could not be loaded ({reason}); install the "
     "package libtesseract5"},
    {"recognition_library_unloadable", ErrorCategory::recognition_unavailable,
     "Cannot recognise text: the recognition library could not be loaded"},
    {"recognition_languages_unusable", ErrorCategory::recognition_unavailable,
     "Cannot recognise text in {languages}: {reason}"},
    // The recogniser's own words, or recogniser_gave_no_reason; page_unrecognisable says
    // which page.
    {"picture_unreadable", ErrorCategory::recognition_failed, "{reason}"},
    {"page_unrecognisable", ErrorCategory::recognition_failed,
     "The text recogniser could not read page {page} of this PDF: {reason}"},
    {"page_too_large_to_recognise", ErrorCategory::memory_budget,
     "Recognising page {page} of this PDF needs more memory than the reader's budget of "
     "{megabytes} MB allows: the page is too large to be drawn finely enough to be read"},

    // The document (docx/).
    {"too_many_formats", ErrorCategory::other, "Too many different formats for one document"},
    {"line_too_long_to_write", ErrorCategory::other, "A line of more than 4 GB cannot be written"},
    {"too_many_blocks", ErrorCategory::other, "Too many blocks of text for one document"},

    // The batch (batch_conversion): a reason that holds for every file.
    {"no_file_convertible", ErrorCategory::other,
     "Cannot convert any file: this program may keep only {limit} files open at once, and "
     "reading a PDF needs {needed} here; raise the limit of open files (as ulimit -n does)"},
};

struct Phrase {
    std::string_view name;
    std::string_view words;
};

inline constexpr Phrase phrases[] = {
    // A file's failure as the batch reports it.
    {"failure_line", "Error converting {path}: {reason}"},
    {"standard_input", "standard input"},
    {"either", "{first} or {second}"},
    {"both", "{first}; {second}"},

    // Files: why the system refused.
    {"open_in_another_program", "it is open in another program"},
    {"read_only", "it is read-only"},
    {"not_a_file", "it is {kind}, not a file"},
    {"kind_named_pipe", "a named pipe (FIFO)"},
    {"kind_socket", "a socket"},
    {"kind_character_device", "a character device"},
    {"kind_block_device", "a block device"},
    {"kind_pipe", "a pipe"},
    {"kind_device", "a device"},
    {"kind_other", "not a file"},
    {"name_not_allowed", "Windows does not allow this name {problem}"},
    {"name_not_allowed_by_file_system",
     "the file system of its folder does not allow this name {problem}"},
    {"problem_control_character", "(it holds a control character)"},
    {"problem_character", "(it holds the character {character})"},
    {"problem_device", "({device} is reserved for a device)"},
    {"problem_ends_in_dot", "(it ends in a dot)"},
    {"problem_ends_in_space", "(it ends in a space)"},
    {"interrupted", "the program was interrupted"},
    {"cannot_be_loaded", "cannot be loaded"},

    // Documents the batch will not write.
    {"rename_the_pdf", "{reason}; rename the PDF"},
    {"name_outside_folder", "its name would not make a file in that folder; rename the PDF"},
    {"document_over_its_pdf", "the document would replace the PDF itself"},
    {"document_over_another_pdf",
     "the document would replace {path}, which this batch converts too"},
    {"one_after_another",
     "converting the files one after another, as no thread could be started to convert several "
     "at once ({reason})"},

    // How a reader ended, and the budgets' durations.
    {"signal", "signal {code}"},
    {"exit_status", "exit status {code}"},
    {"ended_by", "it ended by {ending}"},
    {"ended_with", "it ended with {ending}"},
    {"seconds", "{count} seconds"},
    {"milliseconds", "{count} milliseconds"},

    // The PDF: what the engine gave no reason for, and the encoding data a font lacks.
    {"structure_damaged", "the document structure is damaged"},
    {"page_list_damaged", "its list of pages is damaged"},
    {"collection_to_unicode", "the {collection} character collection's mapping to Unicode"},
    {"character_map", "the {collection} character map {map}"},
    {"unicode_map", "the mapping to Unicode {map}"},
    {"install_poppler_data", "install the Debian package poppler-data"},
    {"reinstall_for_encoding_data", "reinstall Quillmere, whose installation holds it"},

    // Text recognition: what stands in the way of a language.
    {"recogniser_gave_no_reason", "the recogniser gave no reason"},
    {"language_data_unloadable", "its data could not be loaded"},
    {"recogniser_data_folder", "the recogniser's data folder"},
    {"orientation_data",
     "{language}: not a language, but the data that tells which way a page is turned"},
    {"unknown_language", "{language}: not one of the recogniser's languages"},
    {"unknown_language_like",
     "{language}: not one of the recogniser's languages (did you mean {known}?)"},
    {"language_data_damaged",
     "{language}: its data {file} could not be loaded (damaged, or made for another version of "
     "the recogniser)"},
    {"language_data_missing_from_package",
     "{language}: its data is not in {folder} (Debian package {package})"},
    {"language_data_missing",
     "{language}: its data is not in {folder} (the file {language}.traineddata belongs there)"},
    {"recognition_unusable", "text recognition cannot use {reason}"},
};

namespace detail {

template <typename Entry, std::size_t count>
consteval std::size_t index_in(const Entry (&entries)[count], std::string_view name) {
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].name == name)
            return i;
    }
    // Not a constant expression: a name with no entry does not compile.
    throw "no entry of the catalogue has this name";
}

}  // namespace detail

// A row or a phrase named at the call, looked up as the program is compiled.
class RowName {
  public:
    consteval RowName(const char* name) : index_(detail::index_in(rows, name)) {}
    const Row& row() const { return rows[index_]; }

  private:
    std::size_t index_;
};

class PhraseName {
  public:
    consteval PhraseName(const char* name) : index_(detail::index_in(phrases, name)) {}
    const Phrase& phrase() const { return phrases[index_]; }

  private:
    std::size_t index_;
};

// What goes into one blank: {"path", path_to_utf8(pdf)}, {"page", page + 1}.
struct Fill {
    Fill(std::string_view blank_name, std::string text)
        : blank(blank_name), value(std::move(text)) {}
    template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
        Fill(std::string_view blank_name, Number number)
        : blank(blank_name), value(std::to_string(number)) {}

    std::string_view blank;
    std::string value;
};

using Fills = std::initializer_list<Fill>;

// The words with every blank filled. Each blank must have its fill and each fill its blank
// (std::logic_error otherwise); a fill's own braces are taken as they are.
std::string filled(std::string_view words, std::span<const Fill> fills);
inline std::string filled(std::string_view words, Fills fills) {
    return filled(words, std::span<const Fill>(fills.begin(), fills.size()));
}

// The failure of a row, as thrown.
ConversionError failure(RowName name, Fills fills = {});
// A row's words alone, for a failure that goes as a notice or as another exception.
std::string words(RowName name, Fills fills = {});
std::string phrase(PhraseName name, Fills fills = {});

// A failure worded in the reader program, passed on as it came.
ConversionError passed_on(ErrorCategory category, std::string words);

// The failure that what the system refused makes: its row, filled from the operation, the
// path, the system's words for its code and the facts beside it.
ConversionError worded(const SystemFailure& failure);

// "(it holds the character :)", "(CON is reserved for a device)".
std::string words_for(const NameProblem& problem);

}  // namespace quillmere::failures
