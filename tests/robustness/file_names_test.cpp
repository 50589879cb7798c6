// Robustness of file names: names of every kind through the command-line converter, names
// that Windows keeps for its devices or takes without their trailing dots and spaces, the
// document's path in the console line, and names a FAT file system forbids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/platform/files.h"
#include "robustness/robustness.h"
#include "support/docx_inspection.h"
#include "support/named_cases.h"
#include "support/pdf_fixtures.h"
#include "support/processes.h"
#include "support/special_files.h"
#include "support/system_words.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

using testing::entries_of;
using testing::named_cases::CaseName;
using testing::named_cases::PrintTo;

using robustness::UsbStickTest;

// ---------------------------------------------------------------------------------------
// File names, through the command-line converter run in the inputs' directory with
// relative names after "--".

struct NameCase {
    std::string name;
    std::string base;     // the input is {base}.pdf, its document {base}.docx
    std::string failure;  // a fragment of its message, or "" when it converts
};

// The longest name the file system takes is 255 bytes: an input of 251 + 4 bytes fits, its
// document of 251 + 5 does not; 250 + 5 is the longest document name that fits.
const std::vector<NameCase> name_cases = {
    {"Accents", "Café résumé à l’œuvre", ""},
    {"Cjk", "報告書 第二版", ""},
    {"Emoji", "notes 📄✨", ""},
    {"Spaces", " two  spaces and a trailing one ", ""},
    {"LeadingDash", "-o looks like an option", ""},
    {"LongestOutputNameThatFits", std::string(250, 'n'), ""},
    {"OutputNameTooLong", std::string(251, 'n'),
     testing::system_words(std::errc::filename_too_long)},
    // Names that Windows keeps for its devices, whatever follows them and in any case, and
    // characters it does not allow in names: ordinary names elsewhere, which convert.
    {"DeviceName", "con", testing::windows_refusal_words("CON is reserved for a device")},
    {"DeviceNameInUpperCaseWithAnotherExtension", "NUL.tar",
     testing::windows_refusal_words("NUL is reserved for a device")},
    {"DeviceNameEndingInASpace", "aux ",
     testing::windows_refusal_words("AUX is reserved for a device")},
    {"NumberedPortName", "com1", testing::windows_refusal_words("COM1 is reserved for a device")},
    {"PrinterPortName", "Lpt9", testing::windows_refusal_words("LPT9 is reserved for a device")},
    {"PortNameWithASuperscriptDigit", "COM³",
     testing::windows_refusal_words("COM³ is reserved for a device")},
    {"PortNumberAboveNine", "com10", ""},
    {"LongerThanADeviceName", "console", ""},
    {"VerticalBar", "a|b", testing::windows_refusal_words("it holds the character |")},
    {"AngleBrackets", "<a>", testing::windows_refusal_words("it holds the character <")},
    {"DoubleQuotes", "\"quoted\"", testing::windows_refusal_words("it holds the character \"")},
    {"ControlCharacter", "tab\there",
     testing::windows_refusal_words("it holds a control character")},
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, ConvertsOrGivesOneClearMessageAndTheBatchGoesOn) {
    const NameCase& row = GetParam();
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const std::string input = row.base + ".pdf";
    const fs::path document = out / path_from_utf8(row.base + ".docx");
    // In the form the system takes as it is: on Windows "con.pdf" is then a file. A name
    // that the system does not allow at all cannot be made there: its file fails all the
    // same, for the name of its document.
    try {
        testing::write_bytes(testing::verbatim(in / path_from_utf8(input)),
                             testing::make_pdf({{"named"}}));
    } catch (const std::runtime_error&) {
        if (row.failure.empty())
            throw;
    }
    testing::write_bytes(in / "good.pdf", testing::make_pdf({{"good"}}));

    const testing::CommandResult result = testing::run_command(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", out.string(), "--", input, "good.pdf"}, in);

    const std::string good_line = "Converted good.pdf to " + (out / "good.docx").string() + "\n";
    if (row.failure.empty()) {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out,
                  "Converted " + input + " to " + path_to_utf8(document) + "\n" + good_line);
        EXPECT_EQ(result.err, "");
        std::vector<std::string> expected{row.base + ".docx", "good.docx"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries_of(out), expected);
        EXPECT_EQ(testing::document_lines(document), std::vector<std::string>{"named"});
    } else {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, good_line);
        EXPECT_THAT(result.err, StartsWith("Error converting " + input + ": "));
        EXPECT_THAT(result.err, HasSubstr(row.failure));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(entries_of(out), std::vector<std::string>{"good.docx"});
    }
    EXPECT_EQ(testing::document_lines(out / "good.docx"), std::vector<std::string>{"good"});
}

INSTANTIATE_TEST_SUITE_P(Robustness, FileNameTest, ::testing::ValuesIn(name_cases), CaseName());

// The names of devices in paths that Windows takes as they are (\\?\), through which it would
// write a file "con.docx" that other programs cannot open: refused there as well, and
// ordinary elsewhere.
TEST(DeviceNameTest, RefusedInPathsThatWindowsTakesAsTheyAre) {
    TempDir root;
    const fs::path out = testing::verbatim(root / "out");
    fs::create_directory(root / "in");
    fs::create_directory(out);
    std::vector<std::string> arguments{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out), "--"};
    const std::vector<std::pair<std::string, std::string>> names = {
        {"con", testing::windows_refusal_words("CON is reserved for a device")},
        {"prn.tar", testing::windows_refusal_words("PRN is reserved for a device")},
        {"console", ""},
    };
    std::string expected_out;
    std::string expected_err;
    std::vector<std::string> expected_entries;
    for (const auto& [base, failure] : names) {
        const fs::path pdf = testing::verbatim(root / "in" / path_from_utf8(base + ".pdf"));
        testing::write_bytes(pdf, testing::make_pdf({{base}}));
        arguments.push_back(path_to_utf8(pdf));
        const std::string document = path_to_utf8(out / path_from_utf8(base + ".docx"));
        if (failure.empty()) {
            expected_out += "Converted " + path_to_utf8(pdf) + " to " + document + "\n";
            expected_entries.push_back(base + ".docx");
        } else {
            expected_err += "Error converting " + path_to_utf8(pdf) + ": Cannot write " + document +
                            ": " + failure + "\n";
        }
    }

    const testing::CommandResult result = testing::run_command(arguments);

    EXPECT_EQ(result.exit_code, expected_err.empty() ? 0 : 1);
    EXPECT_EQ(result.out, expected_out);
    EXPECT_EQ(result.err, expected_err);
    std::sort(expected_entries.begin(), expected_entries.end());
    EXPECT_EQ(entries_of(out), expected_entries);
}

// A name that ends in dots or spaces: Windows opens the file of the name without them
// ("x.pdf." opens x.pdf), and the document is named after the file it opened, x.docx;
// elsewhere such a name is a file of its own ("x.pdf." gives x.pdf.docx). Either way the
// document is named after the file whose pages it holds. Each name has a sibling of the
// name without them, in the form the system takes as it is.
TEST(TrailingDotsAndSpacesTest, DocumentIsNamedAfterTheFileItHoldsThePagesOf) {
    TempDir root;
    const fs::path in = root / "in";
    const fs::path out = root / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    struct Name {
        std::string given;
        std::string trimmed;
    };
    const std::vector<Name> names = {
        {"x.pdf.", "x.pdf"}, {"y.pdf ", "y.pdf"}, {"z.pdf. .", "z.pdf"}};
    std::vector<std::string> arguments{QUILLMERE_CONVERT_EXECUTABLE, "-o", path_to_utf8(out), "--"};
    for (const Name& name : names) {
        testing::write_bytes(testing::verbatim(in / name.given),
                             testing::make_pdf({{"as given " + name.given}}));
        testing::write_bytes(testing::verbatim(in / name.trimmed),
                             testing::make_pdf({{"trimmed " + name.trimmed}}));
        arguments.push_back(name.given);
    }

    const testing::CommandResult result = testing::run_command(arguments, in);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The PDF's name less the text from its last dot on, and .docx.
    const auto document_of = [](const std::string& pdf) {
        return pdf.substr(0, pdf.rfind('.')) + ".docx";
    };
    std::set<std::string> documents;
    for (const Name& name : names) {
        SCOPED_TRACE(name.given);
        const std::string as_given = document_of(name.given);
        const std::string trimmed = document_of(name.trimmed);
        if (fs::exists(out / trimmed) &&
            testing::document_lines(out / trimmed) ==
                std::vector<std::string>{"trimmed " + name.trimmed}) {
            documents.insert(trimmed);
        } else {
            ASSERT_TRUE(fs::exists(out / as_given)) << ::testing::PrintToString(entries_of(out));
            EXPECT_EQ(testing::document_lines(out / as_given),
                      std::vector<std::string>{"as given " + name.given});
            documents.insert(as_given);
        }
    }
    EXPECT_EQ(entries_of(out), std::vector<std::string>(documents.begin(), documents.end()));
}

// The file's line names the PDF as it was given, and its document by the path the converter
// formed, with the system's separator throughout: "out\\docs\\a.docx" on Windows for
// -o out/docs.
TEST(ConsoleLineTest, DocumentPathHasTheSystemsSeparatorAndThePdfsIsAsGiven) {
    TempDir root;
    fs::create_directories(root / "in");
    fs::create_directories(root / "out" / "docs");
    testing::write_bytes(root / "in" / "a.pdf", testing::make_pdf({{"a"}}));

    const testing::CommandResult result = testing::run_command(
        {QUILLMERE_CONVERT_EXECUTABLE, "-o", "out/docs", "in/a.pdf"}, root.path());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converted in/a.pdf to " +
                              path_to_utf8(fs::path("out/docs/a.docx").make_preferred()) + "\n");
}

// ---------------------------------------------------------------------------------------
// Names on a USB stick's FAT file system (UsbStickTest: robustness.h).

// Names FAT forbids fail each with words that say so and why, in one batch with names it
// takes; a name refused for another reason (one too long) keeps the system's own words.
TEST_F(UsbStickTest, NamesTheFileSystemForbidsFailEachSayingSo) {
    const auto forbidden = [](const std::string& character) {
        return "the file system of its folder does not allow this name (it holds the character " +
               character + ")";
    };
    const std::string too_long(251, 'n');
    const std::vector<std::pair<std::string, std::string>> names = {
        {"colon a:b", forbidden(":")},     {"question?", forbidden("?")},
        {"quote \"q\"", forbidden("\"")},   {"star*", forbidden("*")},
        {"angle <a>", forbidden("<")},     {"bar a|b", forbidden("|")},
        {"back\\slash", forbidden("\\")}, {"plain name", ""},
        {too_long, "system"},
    };
    std::vector<std::string> arguments{"-o", "usb", "--"};
    for (const auto& [base, failure] : names) {
        testing::write_bytes(root_ / path_from_utf8(base + ".pdf"), testing::make_pdf({{base}}));
        arguments.push_back(base + ".pdf");
    }

    const testing::CommandResult result = convert(arguments);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Converted plain name.pdf to usb/plain name.docx\n");
    std::string expected_err;
    for (const auto& [base, failure] : names) {
        if (!failure.empty() && failure != "system") {
            expected_err += "Error converting " + base + ".pdf: Cannot write usb/" + base +
                            ".docx: " + failure + "\n";
        }
    }
    // The long name comes last: the system's words for it differ between FAT's
    // implementations ("File name too long", or FUSE's "Operation not permitted").
    const std::string long_line =
        "Error converting " + too_long + ".pdf: Cannot write usb/" + too_long + ".docx: ";
    const std::string too_long_words = testing::system_words(std::errc::filename_too_long);
    const std::string refused_words = testing::system_words(std::errc::operation_not_permitted);
    EXPECT_THAT(result.err, AnyOf(expected_err + long_line + too_long_words + "\n",
                                  expected_err + long_line + refused_words + "\n"));
    EXPECT_EQ(entries_of(usb_), std::vector<std::string>{"plain name.docx"});
    EXPECT_EQ(testing::document_lines(usb_ / "plain name.docx"),
              std::vector<std::string>{"plain name"});
}

}  // namespace
}  // namespace quillmere
