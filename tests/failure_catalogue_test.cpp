// The failure catalogue: every row and phrase in the project's form, the filling of their
// blanks, and the words of what the system refuses, Windows' refusals among them, as the
// README quotes them.
#include "conversion/model/failure_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/named_cases.h"
#include "support/system_words.h"

namespace quillmere {
namespace {

using testing::system_words;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

// The blanks of some words, in order: {path}, {reason}.
std::vector<std::string> blanks_of(std::string_view words) {
    // Names are kept as often as they stand: words with {language} in two places give it twice.
    // Nothing is judged here; "{}" gives an empty name, for expect_in_form to reject.
    std::vector<std::string> blanks;
    // The search resumes just past the opening brace, not past the closing one, so a brace inside
    // a blank is seen as well: "{a{b}" gives "a{b" and "b", and the first fails the lower-case
    // check in expect_in_form.
    for (std::size_t open = words.find('{'); open != std::string_view::npos;
         open = words.find('{', open + 1)) {
        const std::size_t close = words.find('}', open);
        // With no closing brace after this one, none can follow a later one either, so the scan is
        // over. The unclosed brace itself yields no name.
        if (close == std::string_view::npos)
            break;
        blanks.emplace_back(words.substr(open + 1, close - open - 1));
    }
    return blanks;
}

// The words with every blank filled by a sample of its own ("<path>").
std::string filled_with_samples(std::string_view words) {
    const std::vector<std::string> blanks = blanks_of(words);
    // A set, because one fill serves a blank wherever it stands: a name found twice still gets a
    // single fill.
    const std::set<std::string> distinct(blanks.begin(), blanks.end());
    std::vector<failures::Fill> fills;
    // Made from a well-formed name, a sample holds no brace, space, full stop, colon or semicolon,
    // so whatever expect_in_form finds of these was in the words themselves. "Cannot read {path}:
    // {reason}" becomes "Cannot read <path>: <reason>".
    for (const std::string& blank : distinct)
        fills.emplace_back(blank, "<" + blank + ">");
    return failures::filled(words, std::span<const failures::Fill>(fills));
}

// What every row's and phrase's words keep to once filled: words, with nothing left of a
// blank, no space at either end or twice, and no full stop at their end; each blank named
// in lower case.
void expect_in_form(std::string_view name, std::string_view words) {
    SCOPED_TRACE(std::string(name));
    for (const std::string& blank : blanks_of(words)) {
        // An empty name needs its own check: the loop over its characters would run no times and
        // pass.
        EXPECT_FALSE(blank.empty());
        for (const char c : blank)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << "{" << blank << "}";
    }
    const std::string text = filled_with_samples(words);
    // An assertion, since front() and back() below must not be called on an empty string. It
    // leaves this function only; the caller's loop goes on with the next row.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << text;
    EXPECT_NE(text.front(), ' ') << text;
    EXPECT_NE(text.back(), ' ') << text;
    EXPECT_EQ(text.find("  "), std::string::npos) << text;
    // The end is judged after filling: words that end in a blank end in the sample's ">" and pass,
    // whatever real fill may come there.
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text.back(), ':') << text;
    EXPECT_NE(text.back(), ';') << text;
}

// Goes over the whole of failures::rows, so a row added to the catalogue is checked without a
// change here. Callers ask for a row by its name in a string, which is why names must not repeat.
TEST(FailureCatalogueTest, EveryRowIsOneSentenceOfItsCategoryInTheProjectsForm) {
    std::set<std::string_view> names;
    for (const failures::Row& row : failures::rows) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(names.insert(row.name).second) << "a second row of this name";
        expect_in_form(row.name, row.words);
        // A category of its own, which the reader's frames can carry.
        EXPECT_EQ(category_from_letter(static_cast<char>(row.category)), row.category);
        EXPECT_FALSE(category_name(row.category).empty());
        // A sentence of its own: it starts with a capital letter, a blank or a sign, never in
        // the middle of one.
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(row.words.front()))) << row.words;
    }
}

// Unlike a row, a phrase is not held to a category or to how its first letter is written, since it
// stands within other words. The names are gathered in a set of their own, so a row and a phrase
// may share one.
TEST(FailureCatalogueTest, EveryPhraseFitsInsideASentence) {
    std::set<std::string_view> names;
    for (const failures::Phrase& phrase : failures::phrases) {
        EXPECT_TRUE(names.insert(phrase.name).second) << phrase.name << ": a second phrase";
        expect_in_form(phrase.name, phrase.words);
    }
}

// Each blank takes its one fill, wherever and however often it stands; a fill's own braces
// are its text; a blank without a fill, or a fill without a blank, is a mistake of the
// caller's, never words with a hole.
TEST(FailureCatalogueTest, FillingPutsEachFillInItsBlanksAndNothingElse) {
    // The fill for path itself reads "{reason}.pdf", and its braces come out untouched though
    // there is a fill for reason: text put in is not searched again. The fills stand in another
    // order than the blanks, which makes no difference.
    EXPECT_EQ(failures::filled("Cannot read {path}: {reason}",
                               {{"reason", "gone"}, {"path", "{reason}.pdf"}}),
              "Cannot read {reason}.pdf: gone");
    EXPECT_EQ(failures::filled("{language}: its data is not in {folder} ({language})",
                               {{"language", "eng"}, {"folder", "/data"}}),
              "eng: its data is not in /data (eng)");
    EXPECT_EQ(failures::filled("page {page} of {count}", {{"page", 3}, {"count", std::size_t{12}}}),
              "page 3 of 12");
    EXPECT_EQ(failures::filled("no blank", {}), "no blank");
    // Three mistakes in turn: reason is left without a fill, page has no blank to go into, and
    // "{path" is no blank for want of its closing brace. They throw std::logic_error, not the
    // ConversionError that tells of a failed conversion.
    EXPECT_THROW(failures::filled("Cannot read {path}: {reason}", {{"path", "a.pdf"}}),
                 std::logic_error);
    EXPECT_THROW(failures::filled("Cannot read {path}", {{"path", "a.pdf"}, {"page", 1}}),
                 std::logic_error);
    EXPECT_THROW(failures::filled("Cannot read {path", {{"path", "a.pdf"}}), std::logic_error);
}

TEST(FailureCatalogueTest, ARowsFailureHasItsCategoryAndItsWords) {
    // The name selects the row, and with it both the category and the words; 2 and "no such
    // object" then go into the blanks.
    const ConversionError error =
        failures::failure("page_unreadable_because", {{"page", 2}, {"reason", "no such object"}});
    EXPECT_EQ(error.category(), ErrorCategory::damaged_pdf);
    EXPECT_STREQ(error.what(), "Cannot read page 2 of this PDF: no such object");
    EXPECT_EQ(failures::words("out_of_memory"),
              "There was not enough memory left to convert this file");
}

// What the system refused, worded: each operation, and each fact the system may give beside
// its code, those only Windows gives among them, so that their words are checked on every
// system.
struct RefusalCase {
    // Rows list the name, then {operation, what it was done to, fact}, the category and the full
    // words. The second part of the failure is empty where there is no path to name, as for
    // standard input.
    const char* name;
    SystemFailure failure;
    ErrorCategory category;
    std::string words;
};

// Members not set here keep the defaults of SystemFact, so the two helpers below add only what
// their kinds need.
SystemFact fact(SystemFact::Kind kind, std::string text = {}) {
    SystemFact made;
    made.kind = kind;
    made.text = std::move(text);
    return made;
}

// The file kind picks the noun in the words: FileKind::socket gives "it is a socket, not a file".
SystemFact not_a_file(FileKind kind) {
    SystemFact made = fact(SystemFact::Kind::not_a_file);
    made.file_kind = kind;
    return made;
}

// The fact's kind says who refuses the name, Windows or the file system of its folder, and problem
// says why. The subject is the offending part: "CON" gives "CON is reserved for a device", ":"
// gives "it holds the character :". It stays empty for a problem that needs none, such as a dot at
// the end.
SystemFact name_not_allowed(SystemFact::Kind kind, NameProblem::Kind problem,
                            std::string subject = {}) {
    SystemFact made = fact(kind);
    made.name = {problem, std::move(subject)};
    return made;
}

// The category follows the operation, not the fact: open_in_another_program is input_file under
// open_file but output_file under write_file. The words need not name what the failure carries:
// ProgramUnstartable expects "the PDF reader", not the program's path, and the expand_pattern rows
// leave the pattern out.
std::vector<RefusalCase> refusal_cases() {
    using Op = SystemOperation;
    using Kind = SystemFact::Kind;
    // Asked of the running system, as are the other reasons that come from an errno value: their
    // wording differs between systems, so a literal here would tie the table to one of them.
    const std::string missing = system_words(std::errc::no_such_file_or_directory);
    // The load_library rows show three forms: a described fact is the whole sentence, since its
    // text names the library already; a code's message is put after the library's name; a default
    // SystemFact, which gives no reason, becomes "cannot be loaded".
    return {
        {"OpenMissing",
         {Op::open_file, "/tmp/a.pdf", errno_code(ENOENT)},
         ErrorCategory::input_file,
         "Cannot open /tmp/a.pdf: " + missing},
        {"OpenHeldByAnotherProgram",
         {Op::open_file, "in\\report.pdf", fact(Kind::open_in_another_program)},
         ErrorCategory::input_file,
         "Cannot open in\\report.pdf: it is open in another program"},
        {"OpenNameNotAllowed",
         {Op::open_file, "in\\con.pdf",
          name_not_allowed(Kind::name_not_allowed, NameProblem::Kind::device, "CON")},
         ErrorCategory::input_file,
         "Cannot open in\\con.pdf: Windows does not allow this name (CON is reserved for a "
         "device)"},
        {"ReadFolder",
         {Op::read_file, "in/x.pdf", errno_code(EISDIR)},
         ErrorCategory::input_file,
         "Cannot read in/x.pdf: " + system_words(std::errc::is_a_directory)},
        {"ReadNamedPipe",
         {Op::read_file, "in/x.pdf", not_a_file(FileKind::named_pipe)},
         ErrorCategory::input_file,
         "Cannot read in/x.pdf: it is a named pipe (FIFO), not a file"},
        {"ReadSocket",
         {Op::read_file, "x.pdf", not_a_file(FileKind::socket)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is a socket, not a file"},
        {"ReadCharacterDevice",
         {Op::read_file, "x.pdf", not_a_file(FileKind::character_device)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is a character device, not a file"},
        {"ReadBlockDevice",
         {Op::read_file, "x.pdf", not_a_file(FileKind::block_device)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is a block device, not a file"},
        {"ReadPipe",
         {Op::read_file, "x.pdf", not_a_file(FileKind::pipe)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is a pipe, not a file"},
        {"ReadDevice",
         {Op::read_file, "x.pdf", not_a_file(FileKind::device)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is a device, not a file"},
        {"ReadOther",
         {Op::read_file, "x.pdf", not_a_file(FileKind::other)},
         ErrorCategory::input_file,
         "Cannot read x.pdf: it is not a file, not a file"},
        {"ReadStandardInput",
         {Op::read_standard_input, {}, errno_code(EIO)},
         ErrorCategory::input_file,
         "Cannot read standard input: " + system_words(std::errc::io_error)},
        {"WriteReadOnly",
         {Op::write_file, "out\\a.docx", fact(Kind::read_only)},
         ErrorCategory::output_file,
         "Cannot write out\\a.docx: it is read-only"},
        {"WriteHeldByAnotherProgram",
         {Op::write_file, "out\\report.docx", fact(Kind::open_in_another_program)},
         ErrorCategory::output_file,
         "Cannot write out\\report.docx: it is open in another program"},
        {"WriteDeviceName",
         {Op::write_file, "out\\con.docx",
          name_not_allowed(Kind::name_not_allowed, NameProblem::Kind::device, "CON")},
         ErrorCategory::output_file,
         "Cannot write out\\con.docx: Windows does not allow this name (CON is reserved for a "
         "device)"},
        {"WriteNameTheFileSystemRefuses",
         {Op::write_file, "usb/a:b.docx",
          name_not_allowed(Kind::name_not_allowed_by_file_system, NameProblem::Kind::character,
                           ":")},
         ErrorCategory::output_file,
         "Cannot write usb/a:b.docx: the file system of its folder does not allow this name (it "
         "holds the character :)"},
        {"WriteNameWithAControlCharacter",
         {Op::write_file, "a.docx",
          name_not_allowed(Kind::name_not_allowed, NameProblem::Kind::control_character)},
         ErrorCategory::output_file,
         "Cannot write a.docx: Windows does not allow this name (it holds a control character)"},
        {"WriteNameEndingInADot",
         {Op::write_file, "a.",
          name_not_allowed(Kind::name_not_allowed, NameProblem::Kind::ends_in_dot)},
         ErrorCategory::output_file,
         "Cannot write a.: Windows does not allow this name (it ends in a dot)"},
        {"WriteNameEndingInASpace",
         {Op::write_file, "a ",
          name_not_allowed(Kind::name_not_allowed, NameProblem::Kind::ends_in_space)},
         ErrorCategory::output_file,
         "Cannot write a : Windows does not allow this name (it ends in a space)"},
        {"WriteInterrupted",
         {Op::write_file, "a.docx", fact(Kind::interrupted)},
         ErrorCategory::output_file,
         "Cannot write a.docx: the program was interrupted"},
        {"WriteFull",
         {Op::write_file, "a.docx", errno_code(ENOSPC)},
         ErrorCategory::output_file,
         "Cannot write a.docx: " + system_words(std::errc::no_space_on_device)},
        {"WriterSaysWhy",
         {Op::write_file, "a.docx", fact(Kind::described, "Malloc failure")},
         ErrorCategory::output_file,
         "Cannot write a.docx: Malloc failure"},
        {"StandardOutput",
         {Op::write_standard_output, {}, errno_code(EPIPE)},
         ErrorCategory::standard_output,
         "Cannot write to standard output: " + system_words(std::errc::broken_pipe)},
        {"FolderUnlistable",
         {Op::list_folder, "in", errno_code(EACCES)},
         ErrorCategory::input_file,
         "Cannot list the files of in: " + system_words(std::errc::permission_denied)},
        {"NoMatch",
         {Op::expand_pattern, "in\\*.pdf", fact(Kind::no_match)},
         ErrorCategory::input_file,
         "No file matches this pattern"},
        {"OnlyHiddenMatch",
         {Op::expand_pattern, "in\\*.pdf", fact(Kind::only_hidden_match)},
         ErrorCategory::input_file,
         "No file matches this pattern; hidden and system files are left out"},
        {"WildcardInFolder",
         {Op::expand_pattern, "in*\\a.pdf", fact(Kind::wildcard_in_folder)},
         ErrorCategory::input_file,
         "* and ? stand for characters of a file's name only, not of the folders it is in"},
        {"LibraryAsTheSystemSays",
         {Op::load_library, "libx.so.5",
          fact(Kind::described, "libx.so.5: cannot open shared object file")},
         ErrorCategory::other,
         "libx.so.5: cannot open shared object file"},
        {"LibraryWithACode",
         {Op::load_library, "x.dll", errno_code(ENOENT)},
         ErrorCategory::other,
         "x.dll: " + missing},
        {"LibraryWithoutAReason",
         {Op::load_library, "libx.so.5", SystemFact{}},
         ErrorCategory::other,
         "libx.so.5: cannot be loaded"},
        {"LibraryWithoutAFunction",
         {Op::find_function, "libx.so.5", fact(Kind::missing_function, "XInit")},
         ErrorCategory::other,
         "libx.so.5 has no function XInit"},
        {"ProgramUnstartable",
         {Op::start_program, "/opt/quillmere-reader", errno_code(ENOENT)},
         ErrorCategory::reader_unavailable,
         "Cannot start the PDF reader: " + missing},
        {"ProgramUnreadable",
         {Op::read_from_program, {}, errno_code(EINVAL)},
         ErrorCategory::reader_unavailable,
         "Cannot read from the PDF reader: " + system_words(std::errc::invalid_argument)},
        {"MemoryUnlimited",
         {Op::limit_memory, {}, errno_code(EPERM)},
         ErrorCategory::reader_unavailable,
         "Cannot hold the PDF reader to its memory budget: " +
             system_words(std::errc::operation_not_permitted)},
    };
}

class SystemRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SystemRefusalTest, IsWordedByItsRow) {
    const RefusalCase& row = GetParam();
    // The failure is worded in two ways, as a ConversionError here and through failure_words() and
    // category_of() below. Both are held against the same row, so they cannot drift apart.
    const ConversionError worded = failures::worded(row.failure);
    EXPECT_EQ(worded.category(), row.category);
    EXPECT_EQ(worded.what(), row.words);
    // Wherever it is caught as any exception.
    EXPECT_EQ(failure_words(row.failure), row.words);
    EXPECT_EQ(category_of(row.failure), row.category);
}

// ValuesIn copies the rows, so the temporary vector from refusal_cases() may go. GoogleTest takes
// only letters, digits and underscores in the name of a parameterised test, and each name once, so
// the rows' names must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, SystemRefusalTest, ::testing::ValuesIn(refusal_cases()),
                         CaseName());

}  // namespace
}  // namespace quillmere
