// Facts about how this program was built that the code must take into account.
#pragma once

// Set when AddressSanitizer instruments this build (gcc and clang spell it differently).
#if defined(__SANITIZE_ADDRESS__)
#define QUILLMERE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMERE_ADDRESS_SANITIZER 1
#endif
#endif
