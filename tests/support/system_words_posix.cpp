/*
 * Takes the expected words from the generic errno messages, and gives "" for names that Windows
 * alone refuses.
 */
#include "support/system_words.h"

namespace quillmere::testing {

std::string path_through_a_file_words() {
    return system_words(std::errc::not_a_directory);
}

std::string read_only_document_words() {
    return system_words(std::errc::permission_denied);
}

std::string windows_refusal_words(const std::string& /*why*/) {
    return "";
}

}  // namespace quillmere::testing
