/*
 * Checks a language list in one pass, with a flag for whether the current name has begun.
 */
#include "conversion/model/reading_options.h"

namespace quillmere {

bool is_language_list(std::string_view languages) {
    bool in_name = false;
    for (const char c : languages) {
        const bool name_character =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (name_character) {
            in_name = true;
        } else if (c == '+' && in_name) {
            in_name = false;
        } else {
            return false;
        }
    }
    // Still false for an empty list or after a last "+", as in "eng+".
    return in_name;
}

}  // namespace quillmere
