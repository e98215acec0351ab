// The folder of the program file: where the module database and the
// SuperModule library are looked for by default.
#pragma once

#include <string>

namespace morvelin {

// The folder of the running executable (from /proc/self/exe), without a
// trailing separator; the current folder when that cannot be found.
// SetProgramFolder overrides it.
std::string ProgramFolder();
// Sets the folder ProgramFolder returns (the Qt layer, tests); the empty
// text returns to the executable's folder.
void SetProgramFolder(const std::string& folder);

// `folder` joined with `name` by the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace morvelin
