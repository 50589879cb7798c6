// Filling the catalogue's rows, and the words of what the system refused.
#include "conversion/model/failure_catalogue.h"

#include <stdexcept>
#include <utility>

namespace quillmere::failures {

namespace {

// A mistake of the caller's: `what` about the blank `blank` of `words`.
[[noreturn]] void misfilled(std::string_view what, std::string_view blank, std::string_view words) {
    // With `what` "no fill for", blank "path" and words "Open {path}", the message reads: no fill
    // for {path} in "Open {path}".
    std::string text(what);
    text.append(" {").append(blank).append("} in \"").append(words).push_back('"');
    // A logic_error is no ConversionError, so category_of reports it as `other`.
    throw std::logic_error(text);
}

}  // namespace

// Copies the words and puts a value in place of each {blank}, in one pass. For "Open {path}" with
// path "a.pdf", `open` is 5 and `close` is 10: "Open " is copied, then "a.pdf", and `at` becomes
// 11, the end. Values are not scanned again, so a brace in a file's name stays as it is. Blanks
// and fills must match both ways, or misfilled throws.
std::string filled(std::string_view words, std::span<const Fill> fills) {
    std::string text;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t open = words.find('{', at);
        // No further blank: the rest is copied whole, including a '}' that stands alone.
        if (open == std::string_view::npos) {
            text.append(words.substr(at));
            break;
        }
        const std::size_t close = words.find('}', open);
        if (close == std::string_view::npos)
            misfilled("no end to the blank", words.substr(open + 1), words);
        text.append(words.substr(at, open - at));
        const std::string_view blank = words.substr(open + 1, close - open - 1);
        // The search runs through to the end, so of two fills for the same blank the later one
        // counts.
        const Fill* fill = nullptr;
        for (const Fill& candidate : fills) {
            if (candidate.blank == blank)
                fill = &candidate;
        }
        if (fill == nullptr)
            misfilled("no fill for", blank, words);
        text.append(fill->value);
        at = close + 1;
    }
    // Every fill has a blank of its own (a blank may come more than once).
    for (const Fill& fill : fills) {
        // The blank is looked for with its braces and in the original words, not in the filled
        // text, where a value could happen to contain the same characters.
        std::string blank(1, '{');
        blank.append(fill.blank).push_back('}');
        if (words.find(blank) == std::string_view::npos)
            misfilled("no blank", fill.blank, words);
    }
    return text;
}

// The category and the words come from the same row, so a caller cannot pair one failure's words
// with another's category.
ConversionError failure(RowName name, Fills fills) {
    const Row& row = name.row();
    return ConversionError(row.category, filled(row.words, fills));
}

std::string words(RowName name, Fills fills) {
    return filled(name.row().words, fills);
}

std::string phrase(PhraseName name, Fills fills) {
    return filled(name.phrase().words, fills);
}

// For words that are already finished: they do not go through `filled`, so braces in them are
// plain text and raise no error.
ConversionError passed_on(ErrorCategory category, std::string words) {
    return ConversionError(category, words);
}

// Only the character and device problems have a subject to name; the other phrases are used
// without fills.
std::string words_for(const NameProblem& problem) {
    switch (problem.kind) {
        case NameProblem::Kind::control_character:
            return phrase("problem_control_character");
        case NameProblem::Kind::character:
            return phrase("problem_character", {{"character", problem.subject}});
        case NameProblem::Kind::device:
            return phrase("problem_device", {{"device", problem.subject}});
        case NameProblem::Kind::ends_in_dot:
            return phrase("problem_ends_in_dot");
        case NameProblem::Kind::ends_in_space:
            return phrase("problem_ends_in_space");
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new kind is left out.
    return phrase("problem_control_character");
}

namespace {

// The path's UTF-8 form comes as char8_t, which does not convert to std::string by itself; the
// same bytes are copied as char.
std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::string kind_words(FileKind kind) {
    switch (kind) {
        case FileKind::named_pipe:
            return phrase("kind_named_pipe");
        case FileKind::socket:
            return phrase("kind_socket");
        case FileKind::character_device:
            return phrase("kind_character_device");
        case FileKind::block_device:
            return phrase("kind_block_device");
        case FileKind::pipe:
            return phrase("kind_pipe");
        case FileKind::device:
            return phrase("kind_device");
        // Leaves the switch for the phrase below, which also serves a value outside the
        // enumerators.
        case FileKind::other:
            break;
    }
    return phrase("kind_other");
}

// Why the system refused: the fact it gave, or else its own words for its code.
std::string reason_of(const SystemFailure& failure) {
    const SystemFact& fact = failure.fact();
    switch (fact.kind) {
        case SystemFact::Kind::open_in_another_program:
            return phrase("open_in_another_program");
        case SystemFact::Kind::read_only:
            return phrase("read_only");
        case SystemFact::Kind::not_a_file:
            // The phrase for the kind of file is made first and then fills the blank of the larger
            // phrase.
            return phrase("not_a_file", {{"kind", kind_words(fact.file_kind)}});
        case SystemFact::Kind::name_not_allowed:
            return phrase("name_not_allowed", {{"problem", words_for(fact.name)}});
        case SystemFact::Kind::name_not_allowed_by_file_system:
            return phrase("name_not_allowed_by_file_system", {{"problem", words_for(fact.name)}});
        case SystemFact::Kind::interrupted:
            return phrase("interrupted");
        case SystemFact::Kind::described:
            return fact.text;
        // Also takes the kinds that only pattern_failure tells apart, such as only_hidden_match.
        default:
            return failure.code().message();
    }
}

// A described fact is used as the whole reason, with no library name passed, as `filled` rejects a
// fill that the row has no blank for. Otherwise the library's path is named beside the reason.
ConversionError library_failure(const SystemFailure& failure) {
    const std::string library = text_of(failure.path());
    if (failure.fact().kind == SystemFact::Kind::described)
        return failures::failure("library_unloadable_as_said", {{"reason", failure.fact().text}});
    // A code of zero means the system gave no error, and its message would not explain a failure;
    // a phrase stands in for it.
    const std::string reason =
        failure.code() ? failure.code().message() : phrase("cannot_be_loaded");
    // The parameter hides the function of the same name, hence the qualified call here and in the
    // functions below.
    return failures::failure("library_unloadable", {{"library", library}, {"reason", reason}});
}

// Reads just the kind of fact; neither the path nor the system's code gets into these messages.
ConversionError pattern_failure(const SystemFailure& failure) {
    switch (failure.fact().kind) {
        case SystemFact::Kind::only_hidden_match:
            return failures::failure("pattern_matches_only_hidden_files");
        case SystemFact::Kind::wildcard_in_folder:
            return failures::failure("wildcard_in_folder");
        default:
            return failures::failure("pattern_matches_nothing");
    }
}

}  // namespace

// The operation that failed picks the catalogue row, and the fact or the system's code supplies
// the reason. Each case has to pass exactly the fills its row has blanks for, or `filled` throws
// std::logic_error in place of the failure being reported.
ConversionError worded(const SystemFailure& failure) {
    const std::string path = text_of(failure.path());
    // Made before the switch, so the reason is worked out even for operations that do not use it.
    const Fills on_path = {{"path", path}, {"reason", reason_of(failure)}};
    switch (failure.operation()) {
        case SystemOperation::open_file:
            return failures::failure("file_unopenable", on_path);
        case SystemOperation::read_file:
            return failures::failure("file_unreadable", on_path);
        case SystemOperation::read_standard_input:
            // Standard input has no path to show, so a phrase takes its place in the row used for
            // unreadable files.
            return failures::failure("file_unreadable", {{"path", phrase("standard_input")},
                                                         {"reason", reason_of(failure)}});
        case SystemOperation::write_file:
            return failures::failure("document_unwritable", on_path);
        case SystemOperation::write_standard_output:
            return failures::failure("standard_output_unwritable",
                                     {{"reason", reason_of(failure)}});
        case SystemOperation::list_folder:
            return failures::failure("folder_unlistable", on_path);
        case SystemOperation::expand_pattern:
            return pattern_failure(failure);
        case SystemOperation::load_library:
            return library_failure(failure);
        case SystemOperation::find_function:
            // Here the fact's text is the name of the function that was not found, not a reason.
            return failures::failure("library_lacks_function",
                                     {{"library", path}, {"function", failure.fact().text}});
        // The only program the core starts, talks to and budgets is the PDF reader.
        case SystemOperation::start_program:
            return failures::failure("reader_unstartable", {{"reason", reason_of(failure)}});
        case SystemOperation::read_from_program:
            return failures::failure("reader_unreadable", {{"reason", reason_of(failure)}});
        case SystemOperation::limit_memory:
            return failures::failure("reader_unbudgeted", {{"reason", reason_of(failure)}});
    }
    // Reached only by an operation outside the enumerators, which is then reported as a failed
    // read.
    return failures::failure("file_unreadable", on_path);
}

}  // namespace quillmere::failures
