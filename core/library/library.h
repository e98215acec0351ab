// The SuperModule library: a folder of component files (each a program in
// the extended form holding one SuperModule), optionally sorted into group
// subfolders, and the index "library.arc" that caches each component's
// relative path, SuperModule name and modification stamp, so that a start
// opens only the files that are new or changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/object_archive.h"

namespace morvelin {

class Module;
class NdrDbase;
class NdrFile;
class SModule;

inline constexpr const char* kLibraryFileName = "LIBRARY.NDX";
inline constexpr const char* kLibraryIndexName = "library.arc";
// The group of components directly in the library folder.
inline constexpr const char* kLibraryGroup = "library";
// Box texts and captions.
inline constexpr const char* kCannotCreateLibraryCaption = "Cannot create Library directory";
inline constexpr const char* kFaultyOldLibraryCaption = "Faulty old Library: ";
inline constexpr const char* kFaultyOldLibraryText = "Open as nodrel to repair";
inline constexpr const char* kCannotOpenComponentCaption = "Cannot open library component";
inline constexpr const char* kAlreadyInLibraryCaption = "Module with this name already in library";
inline constexpr const char* kOverwriteText = "Overwrite ?";
inline constexpr const char* kBadComponentCaption = "Bad Library Component";
// The index is at least this long before it is read at all.
inline constexpr size_t kMinIndexSize = 32;
// The largest index read: a record is a few dozen bytes, so this holds
// far more components than any library has; a larger file counts as
// unreadable (the scan rebuilds the records).
inline constexpr std::uint64_t kMaxIndexBytes = 64ull * 1024 * 1024;

// One component of the library.
class LibRecord : public Persistent {
public:
    const char* ClassName() const override { return "LibRecord"; }
    void Store(ObjectArchive& ar) const override;
    void Load(ObjectArchive& ar) override;

    std::string path;   // relative to the library folder: "file" or "group/file"
    std::string name;   // the component's SuperModule name
    uint32_t time = 0;  // the file's modification stamp
    bool seen = false;  // found by the running scan (not stored)
};

// The group of a record: the part of its path before the first separator,
// in lower case; "library" without a separator.
std::string RecordGroup(const LibRecord& record);

// Where the library lives. The old single-file library is [Library]
// Library, by default LIBRARY.NDX (its folder LIBRARY) in the user's data
// folder (CurrentDataFolders). An installed copy's user library starts as
// a copy of the shipped demo library the first time it is asked for. A
// build tree keeps it beside its executables while that folder (or its
// LIBRARY folder) may be written, otherwise in
// $XDG_DATA_HOME/morvelin (~/.local/share/... when unset).
std::string DefaultLibraryFile();
std::string LibraryFile();
// The library folder of an old library file: the path with the file part
// cut before its first "." (LIBRARY.NDX gives the folder LIBRARY beside
// it). Folders above keep their dots.
std::string LibraryDirectoryOf(const std::string& oldFile);

// A 32-bit stamp of the file's last modification (milliseconds, modulo
// 2^32); only compared for equality. False when the file cannot be read.
bool FileStamp(const std::string& path, uint32_t& stamp);

// The index file's contents. Reading fails (false, `out` left empty) on
// anything but a complete, well-formed index; a failed read counts as an
// empty index, which the scan then rebuilds from the component files.
bool ReadLibraryIndex(std::string_view data, std::vector<std::unique_ptr<LibRecord>>& out);
std::string LibraryIndexData(const std::vector<std::unique_ptr<LibRecord>>& records);

// Asked by AddToLibrary for the group of a new component: the groups the
// library has (at least "library"); the chosen one, or nothing to cancel.
using GroupChooser = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

class LibraryIndex {
public:
    // The process-wide index the editor uses.
    static LibraryIndex& Global();

    // The folder the records are relative to.
    void SetDirectory(const std::string& dir) { m_Dir = dir; }
    const std::string& Directory() const { return m_Dir; }

    // The start-up scan for the library file `oldFile` (LibraryFile() when
    // empty): creates the library folder; when it existed reads the index
    // and brings it up to date with the folder, opening only new or
    // changed files; when it was made now converts the old library file,
    // asking `choose` for the group of each SuperModule.
    // With `readIndex` false the stored index is ignored and every
    // component file is opened again (a rebuild).
    void Scan(const NdrDbase& db, const std::string& oldFile = std::string(),
              const GroupChooser& choose = GroupChooser(), bool readIndex = true);
    // Writes the index when anything changed since the scan, or `always`
    // (atomically: a temporary file renamed over the old one); then
    // forgets every record. False when a needed write failed.
    bool Save(bool always = false);
    void Clear();

    const std::vector<std::unique_ptr<LibRecord>>& Records() const { return m_Records; }
    // The first record of that name (letter case ignored), or nullptr.
    const LibRecord* FindComponent(const std::string& name) const;
    // Every group once, in lower case, in record order.
    std::vector<std::string> Groups() const;
    // The positions of the group's records, in list order.
    std::vector<size_t> ComponentsOf(const std::string& group) const;
    // The component file of a record.
    std::string ComponentPath(const LibRecord& record) const;
    // The first free file name for a new component called `name` in
    // `group`: the group's folder, the first six characters of the name
    // and a two-digit counter from 00 (".ndx").
    std::string NewComponentPath(const std::string& group, const std::string& name) const;

    // Adds the SuperModule to the library: over the component of the same
    // name after "Overwrite ?", otherwise as a new file in the group
    // `choose` picks. False when refused, cancelled or not written.
    bool Add(const Module& module, const NdrDbase& db, const GroupChooser& choose);
    // The SuperModule of the record at `index`, or nullptr after the "Bad
    // Library Component" box.
    std::unique_ptr<SModule> LoadComponent(size_t index, const NdrDbase& db);

    int ChangeCount() const { return m_Changes; }
    // Component files opened by scans so far (the tests count them).
    int FilesOpened() const { return m_Opened; }

private:
    void scanFolder(const std::string& dir, const NdrDbase& db, int depth);
    void handleFile(const std::string& path, const NdrDbase& db);
    void convertOldLibrary(const std::string& oldFile, const NdrDbase& db,
                           const GroupChooser& choose);
    std::string relative(const std::string& path) const;
    void updateRecord(const std::string& rel, const std::string& name, uint32_t time);

    std::string m_Dir;
    std::vector<std::unique_ptr<LibRecord>> m_Records;
    int m_Changes = 0;
    int m_Opened = 0;
};

// The editor's entry points on the global index.
void ScanLibrary(const NdrDbase& db, const GroupChooser& choose = GroupChooser());
bool SaveLibraryIndex();
bool AddToLibrary(const Module& module, const NdrDbase& db, const GroupChooser& choose);

// Whether a SuperModule may take `name`: no operator of the database has
// it (trailing blanks and control characters cut), no module of the
// program other than `smod` has it as type name, and no component of
// `library` has it (letter case ignored throughout).
bool IsNameFree(const std::string& name, const NdrFile& program, const SModule* smod,
                const LibraryIndex& library);

// A group is a folder of the library: a plain folder name, not empty, with
// no path separator ('/' or '\\') and not beginning with '.' (which would
// name the library folder itself, its parent or a hidden folder).
bool IsPlainGroupName(const std::string& group);

// The groups dialog 127 lists: the library's groups, or "library" alone
// when it has none.
std::vector<std::string> SaveToLibraryGroups(const LibraryIndex& index);

}  // namespace morvelin
