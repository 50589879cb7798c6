// Tesseract's language and script names, as its data files are named, with the Debian
// package of each (Debian 12's tesseract-ocr-* packages).
#include "conversion/ocr/recognition_languages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "conversion/model/failure_catalogue.h"

namespace quillmere {
namespace {

// The languages: the Debian package is tesseract-ocr- and the name with "-" for "_".
constexpr std::array<std::string_view, 124> languages = {
    "afr",      "amh",      "ara",          "asm",      "aze",          "aze_cyrl", "bel",
    "ben",      "bod",      "bos",          "bre",      "bul",          "cat",      "ceb",
    "ces",      "chi_sim",  "chi_sim_vert", "chi_tra",  "chi_tra_vert", "chr",      "cos",
    "cym",      "dan",      "deu",          "div",      "dzo",          "ell",      "eng",
    "enm",      "epo",      "est",          "eus",      "fao",          "fas",      "fil",
    "fin",      "fra",      "frk",          "frm",      "fry",          "gla",      "gle",
    "glg",      "grc",      "guj",          "hat",      "heb",          "hin",      "hrv",
    "hun",      "hye",      "iku",          "ind",      "isl",          "ita",      "ita_old",
    "jav",      "jpn",      "jpn_vert",     "kan",      "kat",          "kat_old",  "kaz",
    "khm",      "kir",      "kmr",          "kor",      "kor_vert",     "lao",      "lat",
    "lav",      "lit",      "ltz",          "mal",      "mar",          "mkd",      "mlt",
    "mon",      "mri",      "msa",          "mya",      "nep",          "nld",      "nor",
    "oci",      "ori",      "pan",          "pol",      "por",          "pus",      "que",
    "ron",      "rus",      "san",          "sin",      "slk",          "slv",      "snd",
    "spa",      "spa_old",  "sqi",          "srp",      "srp_latn",     "sun",      "swa",
    "swe",      "syr",      "tam",          "tat",      "tel",          "tgk",      "tha",
    "tir",      "ton",      "tur",          "uig",      "ukr",          "urd",      "uzb",
    "uzb_cyrl", "vie",      "yid",          "yor",
};

// The scripts, by the names of their data files, and the code in their package's name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 37> scripts = {{
    {"Arabic", "arab"},      {"Armenian", "armn"},    {"Bengali", "beng"},
    {"Canadian_Aboriginal", "cans"}, {"Cherokee", "cher"}, {"Cyrillic", "cyrl"},
    {"Devanagari", "deva"},  {"Ethiopic", "ethi"},    {"Fraktur", "frak"},
    {"Georgian", "geor"},    {"Greek", "grek"},       {"Gujarati", "gujr"},
    {"Gurmukhi", "guru"},    {"Hangul", "hang"},      {"Hangul_vert", "hang-vert"},
    {"HanS", "hans"},        {"HanS_vert", "hans-vert"}, {"HanT", "hant"},
    {"HanT_vert", "hant-vert"}, {"Hebrew", "hebr"},   {"Japanese", "jpan"},
    {"Japanese_vert", "jpan-vert"}, {"Kannada", "knda"}, {"Khmer", "khmr"},
    {"Lao", "laoo"},         {"Latin", "latn"},       {"Malayalam", "mlym"},
    {"Myanmar", "mymr"},     {"Oriya", "orya"},       {"Sinhala", "sinh"},
    {"Syriac", "syrc"},      {"Tamil", "taml"},       {"Telugu", "telu"},
    {"Thaana", "thaa"},      {"Thai", "thai"},        {"Tibetan", "tibt"},
    {"Vietnamese", "viet"},
}};

// The match is exact, letter case included: "eng" is found and "Eng" is not, which leaves the
// latter to suggestion_for. "osd" is not in the table, so it does not count as a language here.
bool is_language(std::string_view name) {
    return std::find(languages.begin(), languages.end(), name) != languages.end();
}

// The package code of a script's name, "" for none.
std::string_view script_code(std::string_view name) {
    // No script in the table has an empty code, so callers can take an empty result to mean that
    // the name is not a script's. A script added without a code would be refused by
    // is_recognition_language.
    for (const auto& [script, code] : scripts) {
        if (script == name)
            return code;
    }
    return {};
}

// The Debian package that holds a language's or a script's data.
[[maybe_unused]] std::string package_of(std::string_view name) {
    // Scripts go first because their package is named by the code, not by the data file:
    // "HanS_vert" gives "tesseract-ocr-script-hans-vert".
    if (!script_code(name).empty())
        return "tesseract-ocr-script-" + std::string(script_code(name));
    std::string package = "tesseract-ocr-";
    // A Debian package name cannot hold an underscore: "chi_sim_vert" becomes
    // "tesseract-ocr-chi-sim-vert". The name is not looked up here, so it must already be known to
    // be a language's.
    for (const char c : name)
        package.push_back(c == '_' ? '-' : c);
    return package;
}

// That a language's data is missing from `folder`, and where it comes from.
std::string missing_from(std::string_view name, const std::string& folder) {
    const std::string language(name);
#if QUILLMERE_RECOGNITION_DATA_FROM_DEBIAN
    // Only this branch calls package_of, which is why that function is marked as possibly unused.
    // Where the macro is undefined, the preprocessor takes it as 0 and the other branch is built.
    return failures::phrase(
        "language_data_missing_from_package",
        {{"language", language}, {"folder", folder}, {"package", package_of(name)}});
#else
    return failures::phrase("language_data_missing", {{"language", language}, {"folder", folder}});
#endif
}

// Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 characters pass
// through unaltered.
std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// What may have been meant by a name that is none of the recogniser's: the same in the
// letter case of its names.
std::optional<std::string> suggestion_for(std::string_view name) {
    // Languages are tried before scripts, which matters where two names differ only in case: "LAO"
    // suggests the language "lao", not the script "Lao".
    for (const std::string_view known : languages) {
        if (lower_case(known) == lower_case(name))
            return std::string(known);
    }
    // "hans_vert" gets this far and suggests "HanS_vert".
    for (const auto& [script, code] : scripts) {
        if (lower_case(script) == lower_case(name))
            return std::string(script);
    }
    // Only letter case is forgiven: "english" matches nothing and gets no suggestion.
    return std::nullopt;
}

}  // namespace

bool is_recognition_language(std::string_view name) {
    return is_language(name) || !script_code(name).empty();
}

std::string language_problem(std::string_view language, const std::filesystem::path& data_folder) {
    const std::string name(language);
    // This must come before the table check, since "osd" is in neither table and would be reported
    // as unknown. It also returns before data_folder is used, so problems_with can pass an empty
    // path for it.
    if (language == "osd")
        return failures::phrase("orientation_data", {{"language", name}});
    // Past this check the name is one from the tables, none of which holds a path separator, so
    // the file looked for below lies directly in data_folder.
    if (!is_recognition_language(language)) {
        if (const std::optional<std::string> known = suggestion_for(language))
            return failures::phrase("unknown_language_like",
                                    {{"language", name}, {"known", *known}});
        return failures::phrase("unknown_language", {{"language", name}});
    }
    // Going through u8string has the bytes read as UTF-8 rather than in the platform's narrow
    // encoding. concat adds the ending without a separator: "eng" gives "eng.traineddata".
    const std::filesystem::path file =
        data_folder / std::filesystem::path(std::u8string(language.begin(), language.end()))
                          .concat(".traineddata");
    std::error_code error;
    const std::u8string folder = data_folder.u8string();
    const std::string folder_text(folder.begin(), folder.end());
    // Nothing is loaded here: that the file is damaged follows from the caller's having failed to
    // load it. With the error_code form, a check that itself fails does not throw but counts as no
    // file, and the data is reported missing.
    if (std::filesystem::exists(file, error)) {
        const std::u8string file_name = file.u8string();
        return failures::phrase(
            "language_data_damaged",
            {{"language", name}, {"file", std::string(file_name.begin(), file_name.end())}});
    }
    return missing_from(language, folder_text);
}

}  // namespace quillmere
