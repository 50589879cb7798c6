// The reader program's arguments: what the converter's side encodes is what the reader
// decodes, the command lines the converter and the tools give mean what they always meant,
// and arguments that encode nothing are refused, saying why.
#include "conversion/reader_client/reader_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/platform/files.h"
#include "conversion/reader_client/reader_launch.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using reader_protocol::ArgumentsError;
using reader_protocol::decode_arguments;
using reader_protocol::encode_arguments;
using reader_protocol::ReaderArguments;
using Task = ReaderArguments::Task;
using Arguments = std::vector<std::string>;

// The parent has no default here, so each caller states whether there is one. No parent (nullopt)
// and process id 0 are different values, and the round trip below has a case for both.
ReaderArguments serving(std::uint64_t memory_bytes, std::string languages,
                        std::optional<std::uint64_t> parent) {
    ReaderArguments arguments;
    arguments.task = Task::serve;
    arguments.parent = parent;
    arguments.reading.budget.memory_bytes = memory_bytes;
    arguments.reading.recognition_languages = std::move(languages);
    return arguments;
}

// The memory budget stays at its default. A case whose command line gives another limit has to set
// it on the result afterwards.
ReaderArguments reading_file(const std::filesystem::path& pdf, std::string languages = {}) {
    ReaderArguments arguments;
    arguments.task = Task::read_file;
    arguments.pdf = pdf;
    arguments.reading.recognition_languages = std::move(languages);
    return arguments;
}

// Leaves the memory budget and the parent at their defaults, which the comparisons rely on:
// --check-languages takes no other argument, so a changed budget could not travel with it and
// would be lost in decoding.
ReaderArguments checking(std::string languages) {
    ReaderArguments arguments;
    arguments.task = Task::check_languages;
    arguments.reading.recognition_languages = std::move(languages);
    return arguments;
}

// Each case goes through encode_arguments and then decode_arguments, and must come back equal. The
// cases sit at the edges of the format: optional parts left out, the largest 64-bit numbers, and
// file names such as "--serve" that would read as options if the decoder did not take what follows
// "--" literally.
TEST(ReaderArgumentsTest, DecodingTheEncodingGivesTheArgumentsBack) {
    const struct {
        const char* name;
        ReaderArguments arguments;
    } cases[] = {
        {"the defaults", ReaderArguments{}},
        {"served as the converter starts it", serving(512 << 20, "", 4242)},
        {"no languages, no parent", serving(512 << 20, "", std::nullopt)},
        {"one language", serving(512 << 20, "eng", 1)},
        {"several languages", serving(192 << 20, "eng+deu+chi_sim+Latin", 77)},
        {"the largest budget and process id", serving(UINT64_MAX, "eng", UINT64_MAX)},
        {"nothing at all", serving(0, "", 0)},
        {"a file", reading_file("book.pdf")},
        {"a file recognised", reading_file("scans/page one.pdf", "eng+fra")},
        {"a file whose name is not ASCII", reading_file(path_from_utf8("Bücher/Ωμέγα 報告.pdf"))},
        {"a file whose name is an option", reading_file("--serve")},
        {"a file whose name starts with a dash", reading_file("-x.pdf")},
        {"a file with an empty name", reading_file("")},
        {"languages checked", checking("eng")},
        {"several languages checked", checking("eng+deu+osd")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Kept in a variable because it is used twice: as the decoder's input, and as the expected
        // result when the decoded arguments are encoded again.
        const Arguments encoded = encode_arguments(row.arguments);
        const ReaderArguments decoded = decode_arguments(encoded);
        // Equality of the whole structure is the real check, but on failure it reports only false.
        // The field comparisons after it show which value was lost and what it became.
        EXPECT_TRUE(decoded == row.arguments);
        EXPECT_EQ(path_to_utf8(decoded.pdf), path_to_utf8(row.arguments.pdf));
        EXPECT_EQ(decoded.reading.budget.memory_bytes, row.arguments.reading.budget.memory_bytes);
        EXPECT_EQ(decoded.reading.recognition_languages,
                  row.arguments.reading.recognition_languages);
        EXPECT_EQ(decoded.parent, row.arguments.parent);
        // Encoding must also be stable: the decoded arguments give the same strings in the same
        // order, not merely a command line of equal meaning.
        EXPECT_EQ(encode_arguments(decoded), encoded);
    }
}

// The converter's own command lines are those it has always given, and the tools' (the
// benchmarks', the installer's check, the tests') still mean what they did; the options may
// come in any order.
TEST(ReaderArgumentsTest, CommandLinesOfTheConverterAndTheToolsKeepTheirMeaning) {
    // These comparisons pin the exact order, with the task last, while the decoder accepts other
    // orders. A change to the encoder's order therefore fails here even though the round trip
    // would still pass.
    EXPECT_EQ(encode_arguments(serving(536870912, "eng", 4242)),
              (Arguments{"--memory-limit", "536870912", "--parent", "4242", "--recognise", "eng",
                         "--serve"}));
    // Empty languages drop --recognise altogether. Passing it with an empty value would not do,
    // since the decoder refuses that.
    EXPECT_EQ(encode_arguments(serving(536870912, "", 4242)),
              (Arguments{"--memory-limit", "536870912", "--parent", "4242", "--serve"}));
    EXPECT_EQ(encode_arguments(checking("eng+deu")),
              (Arguments{"--check-languages", "eng+deu"}));

    // Checked in the decoding direction only, because a command line written by hand need not be
    // in the encoder's order: the last row starts with --serve, which the encoder puts at the end.
    const struct {
        Arguments given;
        ReaderArguments meant;
    } cases[] = {
        {{"--memory-limit", "4000000000", "--", "BOOK.pdf"}, [] {
             // The function is called on the spot to build the expected value inside the table, as
             // reading_file has no parameter for the budget.
             ReaderArguments book = reading_file("BOOK.pdf");
             book.reading.budget.memory_bytes = 4000000000;
             return book;
         }()},
        {{"--memory-limit", "1000000000", "--serve"}, serving(1000000000, "", std::nullopt)},
        {{"--memory-limit", "536870912", "--recognise", "eng", "--", "scan.pdf"}, [] {
             ReaderArguments scan = reading_file("scan.pdf", "eng");
             scan.reading.budget.memory_bytes = 536870912;
             return scan;
         }()},
        {{"--check-languages", "eng+deu"}, checking("eng+deu")},
        {{"--serve", "--recognise", "deu", "--parent", "9", "--memory-limit", "5"},
         serving(5, "deu", 9)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.given));
        EXPECT_TRUE(decode_arguments(row.given) == row.meant);
    }
}

// The time budgets and the readers of a file are the converter's to keep: they do not reach
// the reader, which sees their defaults.
TEST(ReaderArgumentsTest, TheConverterKeepsTheTimeBudgetsAndTheReadersOfAFile) {
    ReaderArguments arguments = serving(256 << 20, "eng", 1);
    // Encoded before the fields below change, as the baseline. Any of them that reached the
    // command line would make the second encoding differ.
    const Arguments plain = encode_arguments(arguments);
    arguments.reading.budget.page_time = std::chrono::seconds(1);
    arguments.reading.budget.recognised_page_time = std::chrono::seconds(2);
    arguments.reading.budget.wall_time_factor = 9;
    arguments.reading.readers = 3;
    EXPECT_EQ(encode_arguments(arguments), plain);
    // Decoding the baseline stands for decoding the changed arguments too, since the line above
    // showed both encodings to be equal.
    EXPECT_TRUE(decode_arguments(plain).reading.budget.page_time == ReaderBudget{}.page_time);
    EXPECT_EQ(decode_arguments(plain).reading.readers, 0u);
}

TEST(ReaderArgumentsTest, ArgumentsThatEncodeNothingAreRefusedSayingWhy) {
    // Messages are compared whole, so rewording one means changing its row. An option takes the
    // next argument as its value even when that looks like an option: "--memory-limit --serve"
    // complains about the number, not about a missing task. 18446744073709551616 is one more than
    // the largest 64-bit value, which the round trip above accepts, so the two tests fix the limit
    // from both sides.
    const struct {
        Arguments given;
        const char* why;
    } cases[] = {
        {{}, "no task: --serve, -- PDF or --check-languages"},
        {{"--memory-limit", "5"}, "no task: --serve, -- PDF or --check-languages"},
        {{"--serve"}, "--serve needs --memory-limit"},
        {{"--", "book.pdf"}, "-- PDF needs --memory-limit"},
        {{"--memory-limit"}, "--memory-limit needs a number of bytes"},
        {{"--memory-limit", "12abc", "--", "book.pdf"},
         "--memory-limit needs a number of bytes in digits, not '12abc'"},
        {{"--memory-limit", "", "--serve"},
         "--memory-limit needs a number of bytes in digits, not ''"},
        {{"--memory-limit", "-1", "--serve"},
         "--memory-limit needs a number of bytes in digits, not '-1'"},
        {{"--memory-limit", "+5", "--serve"},
         "--memory-limit needs a number of bytes in digits, not '+5'"},
        {{"--memory-limit", " 5", "--serve"},
         "--memory-limit needs a number of bytes in digits, not ' 5'"},
        {{"--memory-limit", "--serve"},
         "--memory-limit needs a number of bytes in digits, not '--serve'"},
        {{"--memory-limit", "18446744073709551616", "--serve"},
         "--memory-limit needs a number of bytes no larger than 18446744073709551615, not "
         "'18446744073709551616'"},
        {{"--memory-limit", "5", "--parent", "0x10", "--serve"},
         "--parent needs a process id in digits, not '0x10'"},
        {{"--memory-limit", "5", "--memory-limit", "6", "--serve"},
         "--memory-limit is given twice"},
        {{"--memory-limit", "5", "--recognise", "", "--serve"},
         "--recognise needs languages in Tesseract's form, such as eng+deu, not ''"},
        {{"--memory-limit", "5", "--recognise", "eng+", "--serve"},
         "--recognise needs languages in Tesseract's form, such as eng+deu, not 'eng+'"},
        {{"--memory-limit", "5", "--recognise", "../eng", "--serve"},
         "--recognise needs languages in Tesseract's form, such as eng+deu, not '../eng'"},
        {{"--memory-limit", "5", "--recognise"}, "--recognise needs languages"},
        {{"--memory-limit", "5", "--serve", "--serve"}, "--serve is given twice"},
        {{"--memory-limit", "5", "--serve", "--", "book.pdf"},
         "--serve and -- PDF ask for two tasks at once"},
        {{"--memory-limit", "5", "--"}, "-- needs one PDF after it, not 0 arguments"},
        {{"--memory-limit", "5", "--", "a.pdf", "b.pdf"},
         "-- needs one PDF after it, not 2 arguments"},
        {{"--check-languages"}, "--check-languages needs languages"},
        {{"--check-languages", "eng deu"},
         "--check-languages needs languages in Tesseract's form, such as eng+deu, not 'eng deu'"},
        {{"--check-languages", "eng", "--memory-limit", "5"},
         "--check-languages takes no other argument"},
        {{"--memory-limit", "5", "--check-languages", "eng", "--serve"},
         "--check-languages and --serve ask for two tasks at once"},
        {{"--memory-limit", "5", "--verbose", "--serve"}, "unknown argument '--verbose'"},
        {{"book.pdf"}, "unknown argument 'book.pdf'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.given));
        try {
            decode_arguments(row.given);
            // Reached only when decoding did not throw. It records the failure under the row's
            // trace, and the loop goes on to the next row.
            ADD_FAILURE() << "decoded";
        } catch (const ArgumentsError& error) {
            EXPECT_STREQ(error.what(), row.why);
        }
    }
}

// The reader program itself refuses what it cannot decode: it says why and how it is used,
// exits with 2, and reads nothing (a number it once read as far as it went, 12 of "12abc",
// would have read the file under a budget of 12 bytes).
TEST(ReaderArgumentsTest, ReaderProgramRefusesArgumentsItCannotDecode) {
    testing::TempDir dir;
    // The PDF exists, so a missing file cannot be what makes the reader fail.
    testing::write_bytes(dir / "book.pdf", testing::make_pdf({{"a page"}}));
    const testing::CommandResult result = testing::run_command(
        {path_to_utf8(find_reader_program()), "--memory-limit", "12abc", "--",
         path_to_utf8(dir / "book.pdf")});
    EXPECT_EQ(result.exit_code, 2);
    // Nothing on standard output shows that no page text was written before the refusal.
    EXPECT_EQ(result.out, "");
    // Without a line feed, find gives npos and the whole of the error output is taken as the first
    // line.
    std::string first_line = result.err.substr(0, result.err.find('\n'));
    if (first_line.ends_with('\r'))
        first_line.pop_back();  // a console's line end
    // After the program's name comes the same text that decode_arguments gives for "12abc" in the
    // table above, so a change of wording has to be made in both places.
    EXPECT_EQ(first_line,
              "quillmere-reader: --memory-limit needs a number of bytes in digits, not '12abc'");
    // Only the start of the usage text is looked for, anywhere in the error output, so the rest of
    // it can change without breaking this test.
    EXPECT_NE(result.err.find("usage: quillmere-reader --memory-limit BYTES"), std::string::npos);
}

}  // namespace
}  // namespace quillmere
