// The languages and scripts the recogniser (Tesseract 5) has data for, by the names it
// gives them, and what stands in the way of one, in the failure catalogue's words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere {

// Whether `name` is one of the recogniser's languages ("eng", "chi_sim") or scripts
// ("Latin", "HanS").
bool is_recognition_language(std::string_view name);

// What stands in the way of recognising text in `language`, which the recogniser could not
// load, worded for the user and starting with the language: its data is missing from
// `data_folder` (and which Debian package holds it, where the build says the data comes
// from Debian's packages), or is there but could not be loaded, or the name is none of the
// recogniser's languages (and what may have been meant), or it is the orientation data.
std::string language_problem(std::string_view language, const std::filesystem::path& data_folder);

}  // namespace quillmere
