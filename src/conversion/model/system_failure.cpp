// The system's refusals, with a plain description of the step for anyone who reads what()
// (the user reads the catalogue's words instead).
#include "conversion/model/system_failure.h"

#include <string_view>
#include <utility>

namespace quillmere {
namespace {

// No default case, so a compiler that warns about unhandled enumerators can point at a new
// operation without its words here.
std::string_view step_of(SystemOperation operation) {
    switch (operation) {
        case SystemOperation::open_file:
            return "open";
        case SystemOperation::read_file:
            return "read";
        case SystemOperation::read_standard_input:
            return "read standard input";
        case SystemOperation::write_file:
            return "write";
        case SystemOperation::write_standard_output:
            return "write standard output";
        case SystemOperation::list_folder:
            return "list";
        case SystemOperation::expand_pattern:
            return "expand";
        case SystemOperation::load_library:
            return "load";
        case SystemOperation::find_function:
            return "look up a function in";
        case SystemOperation::start_program:
            return "start";
        case SystemOperation::read_from_program:
            return "read from a program";
        case SystemOperation::limit_memory:
            return "limit memory";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "";
}

// "open /tmp/a.pdf", "look up a function in libx.so (f)".
std::string step(SystemOperation operation, const std::filesystem::path& path,
                 const SystemFact& fact) {
    std::string text(step_of(operation));
    if (!path.empty()) {
        // Kept in a variable because both iterators below must come from the same string; its
        // char8_t units are copied one by one into the plain string as UTF-8 bytes.
        const std::u8string name = path.u8string();
        text.push_back(' ');
        text.append(name.begin(), name.end());
    }
    // Only the fact's text gets into what(); its kind, file kind and name problem do not, so code
    // that needs them reads fact().
    if (!fact.text.empty()) {
        text.append(" (").append(fact.text).push_back(')');
    }
    return text;
}

}  // namespace

// The base class is initialised before the members, so step() reads the path and the fact while
// they are still whole; the moves that empty them come after.
SystemFailure::SystemFailure(SystemOperation operation, std::filesystem::path path,
                             std::error_code code, SystemFact fact)
    : std::system_error(code, step(operation, path, fact)),
      operation_(operation),
      path_(std::move(path)),
      fact_(std::move(fact)) {}

// The default error code has the value 0, so code() tests as false and the fact alone tells what
// went wrong.
SystemFailure::SystemFailure(SystemOperation operation, std::filesystem::path path, SystemFact fact)
    : SystemFailure(operation, std::move(path), std::error_code(), std::move(fact)) {}

}  // namespace quillmere
