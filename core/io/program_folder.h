// The folder of the program file, and where the shipped data and the
// user's own files live.
//
// A build tree (the build writes kBuildTreeMarker beside the
// executables) keeps everything beside its executables, so build/morvelin
// runs on the demo data. An installed copy reads the shipped data from
// share/morvelin of its prefix, found relative to the executable, and
// keeps the user's files (the library, an uploaded module database and its
// backup) in $XDG_DATA_HOME/morvelin; it never writes into the prefix.
#pragma once

#include <string>

namespace morvelin {

// The file the build writes beside the executables.
inline constexpr const char* kBuildTreeMarker = "morvelin-build-tree";

// The program's version, from the project's version in the build.
const char* ProgramVersion();

// The folder of the running executable (from /proc/self/exe), without a
// trailing separator; the current folder when that cannot be found.
// SetProgramFolder overrides it.
std::string ProgramFolder();
// Sets the folder ProgramFolder returns (the Qt layer, tests); the empty
// text returns to the executable's folder.
void SetProgramFolder(const std::string& folder);

// `folder` joined with `name` by the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// A base folder of the XDG rules: the variable `variable` when it holds an
// absolute path, otherwise $HOME (the password entry's home when unset)
// joined with `homeRelative` (".local/share", ".local/state").
std::string XdgFolder(const char* variable, const char* homeRelative);

// Where the data live for an executable in `programFolder`.
struct DataFolders {
    bool buildTree = false;
    std::string shipped;  // read only: the module database, demos, the demo library
    std::string user;     // the user's library, uploaded database and its backup
};
// The rule itself: a build tree has both beside its executables; an
// installed copy has `programFolder`/kShippedFromProgram and
// `dataHome`/morvelin (`dataHome` is the XDG data folder).
DataFolders DataFoldersFor(const std::string& programFolder, const std::string& dataHome);
// The folders for ProgramFolder() and the process's environment.
DataFolders CurrentDataFolders();

// Makes `folder` and its parents (for the user's folder before a write);
// false with `reason` when it cannot.
bool MakeFolder(const std::string& folder, std::string* reason = nullptr);

}  // namespace morvelin
