// The platform seam for the wildcards of a command line. A POSIX shell expands * and ? before
// the program starts; on Windows the program gets them as typed (in cmd, PowerShell and the
// Run box alike) and expands them itself, as Windows programs do.
#pragma once

#include <filesystem>
#include <vector>

namespace quillmere {

// Whether the programs of this system expand the wildcards of their own command lines
// (Windows), rather than the shell before they start (POSIX).
bool programs_expand_wildcards();

// Appends to `files` what `argument`, a file named on the command line, stands for.
//
// POSIX: the argument itself, which the shell has expanded already (or left as it was: a
// pattern matching nothing stays as typed there, and fails as a missing file).
//
// Windows: the argument itself when its name has no * or ?, or when a file of that very
// name exists (no Windows file system takes such a name, but a share from another system
// can hold one). Otherwise the files whose names match its last part, as FindFirstFileExW
// finds them: case ignored, * standing for any run of characters and ? for any one (*.*
// for every name), by the files' own names only (Windows matches their short 8.3 names
// too, where the volume keeps them, and so `*.pdf` would take notes.pdfx, whose short
// name is NOTES~1.PDF). Folders are left out, and so are hidden and system files, as
// cmd's commands leave them out (name such a file as it is). Each match keeps the folder
// part as typed (`in\*.pdf` gives `in\a.pdf`, `C:*.pdf` gives `C:a.pdf`); the matches come
// sorted by name as NTFS orders a folder: code unit by code unit in upper case
// (CompareStringOrdinal ignoring case), whatever order the file system lists them in.
// Wildcards stand in the last part only: in a folder's name they are refused.
//
// Throws a SystemFailure when a pattern stands for no file (expand_pattern): it matches no
// file (no_match, or only_hidden_match when only hidden and system files match), or it has
// a wildcard before its last part (wildcard_in_folder); or when its folder cannot be read
// (list_folder, with the folder and the system's code). Nothing is appended then.
void expand_file_argument(const std::filesystem::path& argument,
                          std::vector<std::filesystem::path>& files);

}  // namespace quillmere
