// Loading a library and finding its functions: dlopen and dlsym, or LoadLibraryW and
// GetProcAddress on Windows.
#include "conversion/platform/shared_library.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <system_error>
#else
#include <dlfcn.h>
#endif

namespace quillmere {

#ifdef _WIN32

SharedLibrary::SharedLibrary(const std::string& file_name)
    : file_name_(file_name),
      handle_(LoadLibraryW(
          std::filesystem::path(std::u8string(file_name.begin(), file_name.end())).c_str())) {
    // A constructor that throws never gets its destructor run, so handle_ is non-null in every
    // finished object.
    if (handle_ == nullptr) {
        throw std::runtime_error(file_name + ": " +
                                 std::system_category().message(static_cast<int>(GetLastError())));
    }
}

SharedLibrary::~SharedLibrary() {
    // Addresses handed out by function() point into the library and must not be called after this.
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::function(const char* name) const {
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
    if (address == nullptr)
        throw std::runtime_error(file_name_ + " has no function " + name);
    return address;
}

#else

// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
// not a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
SharedLibrary::SharedLibrary(const std::string& file_name)
    : file_name_(file_name), handle_(::dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        // dlerror clears its message as it returns it, so it is called once and the result kept.
        const char* reason = ::dlerror();
        throw std::runtime_error(reason != nullptr ? reason : file_name + ": cannot be loaded");
    }
}

SharedLibrary::~SharedLibrary() {
    ::dlclose(handle_);
}

void* SharedLibrary::function(const char* name) const {
    void* address = ::dlsym(handle_, name);
    // A null address counts as a missing function, so callers need no check.
    if (address == nullptr)
        throw std::runtime_error(file_name_ + " has no function " + name);
    return address;
}

#endif

}  // namespace quillmere
