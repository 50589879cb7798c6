/*
 * Words the failure with ENOTDIR's generic message, taken through system_words.
 */
#include "support/system_words.h"

namespace quillmere::testing {

std::string path_through_a_file_words() {
    return system_words(std::errc::not_a_directory);
}

}  // namespace quillmere::testing
