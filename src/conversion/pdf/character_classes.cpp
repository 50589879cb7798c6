/*
 * Looks up letters beyond ASCII in utf8proc's category table.
 */
#include "conversion/pdf/character_classes.h"

#include <utf8proc.h>

namespace quillmere {

bool is_letter_beyond_ascii(char32_t c) {
    if (c > 0x10FFFF)
        return false;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    // Lu, Ll, Lt, Lm and Lo are consecutive in utf8proc's enumeration.
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

}  // namespace quillmere
