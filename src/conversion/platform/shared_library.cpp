// Loading a library and finding its functions: dlopen and dlsym, or LoadLibraryW and
// GetProcAddress on Windows.
#include "conversion/platform/shared_library.h"

#include <filesystem>
#include <system_error>

#include "conversion/model/system_failure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillmere {
namespace {

// File names are taken as UTF-8: through char8_t the path converts from that encoding, where plain
// char on Windows would be read in the active code page.
std::filesystem::path path_of(const std::string& file_name) {
    return std::filesystem::path(std::u8string(file_name.begin(), file_name.end()));
}

// Shared by both platform branches; the failure carries the library's name as its path and the
// wanted function's name as its text.
[[noreturn]] void fail_finding(const std::string& file_name, const char* name) {
    SystemFact fact;
    fact.kind = SystemFact::Kind::missing_function;
    fact.text = name;
    throw SystemFailure(SystemOperation::find_function, path_of(file_name), fact);
}

}  // namespace

#ifdef _WIN32

SharedLibrary::SharedLibrary(const std::string& file_name)
    : file_name_(file_name),
      handle_(LoadLibraryW(
          std::filesystem::path(std::u8string(file_name.begin(), file_name.end())).c_str())) {
    if (handle_ == nullptr) {
        throw SystemFailure(
            SystemOperation::load_library, path_of(file_name),
            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    }
}

// A constructor that throws never gets here, so the handle is not null. Addresses handed out by
// function() must not be used once the library is unloaded.
SharedLibrary::~SharedLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::function(const char* name) const {
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
    if (address == nullptr)
        fail_finding(file_name_, name);
    return address;
}

#else

// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
// not a later call; RTLD_LOCAL keeps its symbols from resolving those of libraries loaded
// afterwards.
SharedLibrary::SharedLibrary(const std::string& file_name)
    : file_name_(file_name), handle_(::dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        // The system says why in a sentence of its own, which names the library.
        SystemFact fact;
        // dlerror clears its message as it returns it, so one call both tests and fetches it.
        if (const char* reason = ::dlerror()) {
            fact.kind = SystemFact::Kind::described;
            fact.text = reason;
        }
        throw SystemFailure(SystemOperation::load_library, path_of(file_name), fact);
    }
}

SharedLibrary::~SharedLibrary() {
    ::dlclose(handle_);
}

void* SharedLibrary::function(const char* name) const {
    void* address = ::dlsym(handle_, name);
    // A null address counts as not found, so callers never receive one.
    if (address == nullptr)
        fail_finding(file_name_, name);
    return address;
}

#endif

}  // namespace quillmere
