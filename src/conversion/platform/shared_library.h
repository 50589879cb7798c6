// The platform seam for libraries loaded while the program runs: the text recognition
// library is loaded only by the readers that recognise text, as loading it doubles the time
// a reader takes to start.
#pragma once

#include <string>

namespace quillmere {

class SharedLibrary {
  public:
    // Loads the library of that file name (found the way the system finds libraries).
    // Throws a SystemFailure (load_library) with the system's reason when it cannot.
    explicit SharedLibrary(const std::string& file_name);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of a function the library exports; throws a SystemFailure (find_function,
    // missing_function) when it has none of that name.
    void* function(const char* name) const;

    // The same, as a pointer of the function's own type.
    template <typename Function>
    Function* function_of(const char* name) const {
        return reinterpret_cast<Function*>(function(name));
    }

  private:
    std::string file_name_;
    void* handle_;
};

}  // namespace quillmere
