/*
 * Words the failure with ENOENT's generic message, taken through system_words.
 */
#include "support/system_words.h"

namespace quillmere::testing {

std::string path_through_a_file_words() {
    return system_words(std::errc::no_such_file_or_directory);
}

}  // namespace quillmere::testing
