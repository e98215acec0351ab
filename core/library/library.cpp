// The SuperModule library: index, scan, components.
#include "core/library/library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/dbase/ndr_dbase.h"
#include "core/io/program_folder.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace fs = std::filesystem;

namespace {

constexpr char kSep = fs::path::preferred_separator;
// Group folders nested deeper than this are not scanned (a folder link
// that points back up would otherwise never end).
constexpr int kMaxScanDepth = 32;

// Lowers ASCII letters only, so the result does not depend on the locale and the bytes of other
// characters stay as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// "*.nd?": a name whose extension is "nd" and one more character.
bool MatchesComponentPattern(const std::string& name) {
    if (name.size() < 4) return false;
    // Takes three of the last four characters: "filter.ndx" gives ".nd", and the final character
    // is free.
    const std::string ext = Lower(name.substr(name.size() - 4, 3));
    return ext == ".nd";
}

void RegisterLibRecord() {
    // The static initializer runs once per process, so every function that reads or writes records
    // can call this first at no cost.
    static const bool done = [] {
        ClassRegistry::Global().Register<LibRecord>("LibRecord");
        return true;
    }();
    (void)done;
}

bool WritableFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

}  // namespace

// ---- records ----

// The index stores a record's path with "\" between the group folder and
// the file, as the device's tools write it; in memory the path uses the
// file system's separator. Both separators are read, so indexes written
// with "/" still load.
void LibRecord::Store(ObjectArchive& ar) const {
    std::string stored = path;
    for (char& c : stored)
        if (c == kSep) c = '\\';
    ar.WriteString(stored);
    ar.WriteString(name);
    ar.WriteDword(time);
}

void LibRecord::Load(ObjectArchive& ar) {
    path = ar.ReadString();
    for (char& c : path)
        if (c == '\\' || c == '/') c = kSep;
    name = ar.ReadString();
    time = ar.ReadDword();
    seen = false;
}

// The first folder of the relative path is the group: "Filters/low00.ndx" belongs to "filters",
// and so does a file in a subfolder of it. A path without a folder belongs to kLibraryGroup.
std::string RecordGroup(const LibRecord& record) {
    const size_t cut = record.path.find(kSep);
    if (cut == std::string::npos) return kLibraryGroup;
    return Lower(record.path.substr(0, cut));
}

// ---- location ----

std::string DefaultLibraryFile() {
    const DataFolders folders = CurrentDataFolders();
    std::error_code ec;
    if (folders.buildTree) {
        // A build tree keeps its library beside the executables while it
        // may be written there.
        const fs::path folder = folders.user;
        const fs::path beside = folder / LibraryDirectoryOf(kLibraryFileName);
        if (fs::is_directory(beside, ec) ? WritableFolder(beside) : WritableFolder(folder))
            return (folder / kLibraryFileName).string();
        const fs::path data = XdgFolder("XDG_DATA_HOME", ".local/share");
        fs::create_directories(data / "morvelin", ec);
        return (data / "morvelin" / kLibraryFileName).string();
    }
    // An installed copy: the user's library, which starts as a copy of the
    // shipped demo library.
    const fs::path file = fs::path(folders.user) / kLibraryFileName;
    const fs::path dir = LibraryDirectoryOf(file.string());
    const fs::path shipped = fs::path(folders.shipped) / LibraryDirectoryOf(kLibraryFileName);
    fs::create_directories(folders.user, ec);
    if (!fs::exists(dir, ec) && fs::is_directory(shipped, ec)) {
        // Copied into a folder of its own, then renamed: a copy cut short
        // never passes for the library.
        const fs::path part = dir.string() + ".part";
        fs::remove_all(part, ec);
        fs::copy(shipped, part, fs::copy_options::recursive, ec);
        // The index knows its components by their times: the copies keep
        // them, so the first scan finds nothing changed.
        for (fs::recursive_directory_iterator it(shipped, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code ignored;
            if (it->is_regular_file(ignored))
                fs::last_write_time(part / fs::relative(it->path(), shipped, ignored),
                                    it->last_write_time(ignored), ignored);
        }
        if (!ec) fs::rename(part, dir, ec);
        if (ec) fs::remove_all(part, ec);
    }
    return file.string();
}

std::string LibraryFile() {
    const std::string set = ReadTextSetting(kLibrarySection, kLibraryKey, std::string());
    return set.empty() ? DefaultLibraryFile() : set;
}

// Cuts the file name at its first dot and keeps the parent folder, so "/data/parts.old.lib" gives
// "/data/parts".
std::string LibraryDirectoryOf(const std::string& oldFile) {
    const fs::path p(oldFile);
    std::string file = p.filename().string();
    const size_t dot = file.find('.');
    if (dot != std::string::npos) file.erase(dot);
    return p.has_parent_path() ? (p.parent_path() / file).string() : file;
}

bool FileStamp(const std::string& path, uint32_t& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const uint64_t ms =
        uint64_t(st.st_mtim.tv_sec) * 1000u + uint64_t(st.st_mtim.tv_nsec) / 1000000u;
    // Keeps the low 32 bits of the milliseconds, which wrap around after about 50 days. Stamps can
    // therefore be compared for equality only, never for older or newer.
    stamp = uint32_t(ms);
    return true;
}

// ---- index file ----

bool ReadLibraryIndex(std::string_view data, std::vector<std::unique_ptr<LibRecord>>& out) {
    RegisterLibRecord();
    out.clear();
    ObjectArchive ar(data);
    // A record needs at least its tag, two string lengths and the stamp.
    const size_t n = ar.ReadCount(2 + 1 + 1 + 4);
    // Records gather here first, so out stays empty when the data breaks off or is damaged
    // halfway.
    std::vector<std::unique_ptr<LibRecord>> read;
    for (size_t i = 0; i < n && ar.Ok(); ++i) {
        std::unique_ptr<LibRecord> r = ar.ReadObjectAs<LibRecord>();
        if (!ar.Ok() || !r) break;
        read.push_back(std::move(r));
    }
    // A count that promises more records than could be read also counts as a failure.
    if (!ar.Ok() || read.size() != n) return false;
    out = std::move(read);
    return true;
}

// The counterpart of ReadLibraryIndex; a change to the format of one needs the same change in the
// other.
std::string LibraryIndexData(const std::vector<std::unique_ptr<LibRecord>>& records) {
    RegisterLibRecord();
    ObjectArchive ar;
    ar.WriteObjectList(records);
    return ar.TakeData();
}

// ---- the index ----

LibraryIndex& LibraryIndex::Global() {
    static LibraryIndex index;
    return index;
}

// m_Dir is kept; only the records and the change count are reset.
void LibraryIndex::Clear() {
    m_Records.clear();
    m_Changes = 0;
}

std::string LibraryIndex::relative(const std::string& path) const {
    // The separator belongs to the prefix, so "/data/parts2/a.ndx" is not taken for a file inside
    // "/data/parts".
    const std::string prefix = m_Dir + kSep;
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
}

// Updates the record with this path or appends a new one. It is marked seen, which keeps it
// through the clean-up in Scan, and the change count makes the next Save write the index.
void LibraryIndex::updateRecord(const std::string& rel, const std::string& name, uint32_t time) {
    LibRecord* rec = nullptr;
    for (auto& r : m_Records)
        if (r->path == rel) rec = r.get();
    if (!rec) {
        m_Records.push_back(std::make_unique<LibRecord>());
        rec = m_Records.back().get();
    }
    rec->path = rel;
    rec->name = name;
    rec->time = time;
    rec->seen = true;
    ++m_Changes;
}

// Brings the records in line with the folder: it loads the stored index, lets scanFolder confirm,
// refresh or add records, then removes those whose file did not turn up. A library folder that
// does not exist yet is created and filled from the old library file instead.
void LibraryIndex::Scan(const NdrDbase& db, const std::string& oldFileIn,
                        const GroupChooser& choose, bool readIndex) {
    RegisterLibRecord();
    Clear();
    const std::string oldFile = oldFileIn.empty() ? LibraryFile() : oldFileIn;
    m_Dir = LibraryDirectoryOf(oldFile);
    std::error_code ec;
    const fs::path dir(m_Dir);
    bool created = false;
    // create_directory makes a single level only, so a missing parent is reported here. The scan
    // then finds no folder and leaves the index empty.
    if (dir.has_parent_path() && !fs::is_directory(dir.parent_path(), ec)) {
        messageBox(m_Dir, kCannotCreateLibraryCaption, BoxIcon::Warning, BoxButtons::Ok);
    } else if (!fs::exists(dir, ec)) {
        created = fs::create_directory(dir, ec) && !ec;
        if (!created)
            messageBox(m_Dir, kCannotCreateLibraryCaption, BoxIcon::Warning, BoxButtons::Ok);
    }
    if (created) {
        // The folder is new and empty, so there is neither an index to read nor a component to
        // scan.
        convertOldLibrary(oldFile, db, choose);
        return;
    }
    // An index that cannot be read counts as empty: the scan below makes
    // a record for every component file again.
    // Read as every outside file is: only a regular file, never blocking
    // on a FIFO put in its place, and within a size limit.
    const fs::path indexPath = dir / kLibraryIndexName;
    if (readIndex) {
        const FileRead file = ReadRegularFile(indexPath.string(), kMaxIndexBytes);
        std::vector<std::unique_ptr<LibRecord>> read;
        // ReadLibraryIndex leaves the list empty on failure, so its result needs no check.
        if (file.ok && file.data.size() > kMinIndexSize) ReadLibraryIndex(file.data, read);
        for (auto& r : read) m_Records.push_back(std::move(r));
    }
    if (fs::is_directory(dir, ec)) scanFolder(m_Dir, db, 0);
    // Still unseen are records whose file is gone, could not be read or no longer matches the
    // pattern. Each removal counts as a change, so the next Save writes the shorter list.
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        if (!(*it)->seen) {
            it = m_Records.erase(it);
            ++m_Changes;
        } else {
            ++it;
        }
    }
}

void LibraryIndex::scanFolder(const std::string& dirPath, const NdrDbase& db, int depth) {
    std::error_code ec;
    std::vector<fs::path> dirs, files;
    for (fs::directory_iterator it(dirPath, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Has its own error code, so one entry that cannot be examined does not end the loop,
        // which stops on ec.
        std::error_code tec;
        if (it->is_directory(tec)) {
            if (!name.empty() && name[0] != '.') dirs.push_back(it->path());
        } else if (it->is_regular_file(tec) && MatchesComponentPattern(name)) {
            files.push_back(it->path());
        }
    }
    // The directory listing's order is the file system's; sorting makes
    // the order of new records the same on every machine.
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    // Subfolders come before the files of this folder. The top folder has depth 0, so folders at
    // depth 32 still have their files handled but are not descended into.
    if (depth < kMaxScanDepth)
        for (const fs::path& d : dirs) scanFolder(d.string(), db, depth + 1);
    for (const fs::path& f : files) handleFile(f.string(), db);
}

// Uses the stamp to avoid work: a file whose path and stamp match a record is marked seen without
// being opened. Only new or changed files are read for their title, which makes a repeated scan
// cheap.
void LibraryIndex::handleFile(const std::string& path, const NdrDbase& db) {
    const std::string rel = relative(path);
    uint32_t stamp = 0;
    const bool stamped = FileStamp(path, stamp);
    for (auto& r : m_Records)
        if (r->path == rel && stamped && r->time == stamp) {
            r->seen = true;
            return;
        }
    // Counts the files that had to be opened because no record matched.
    ++m_Opened;
    SuppressUndo quiet;
    NdrFile program(db);
    std::string reason;
    // On failure an older record of this file stays unseen, so Scan removes it and the component
    // is missing from the index.
    if (!stamped || !ReadProgramFile(path, db, true, program, &reason)) {
        detailBox(path, kCannotOpenComponentCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        return;
    }
    program.FindHeadTail();
    updateRecord(rel, program.Title(), stamp);
}

void LibraryIndex::convertOldLibrary(const std::string& oldFile, const NdrDbase& db,
                                     const GroupChooser& choose) {
    std::error_code ec;
    if (!fs::is_regular_file(oldFile, ec)) return;
    SuppressUndo quiet;
    NdrFile program(db);
    if (!ReadProgramFile(oldFile, db, true, program)) return;
    program.FindHeadTail();
    if (ResolveConnections(program, true) != 0) {
        messageBox(kFaultyOldLibraryText, std::string(kFaultyOldLibraryCaption) + oldFile,
                   BoxIcon::Warning, BoxButtons::Ok);
        // The next start tries again.
        fs::remove(m_Dir, ec);
        return;
    }
    for (const auto& m : program.modules()) {
        if (m.get() == program.m_Head || m.get() == program.m_Tail) continue;
        if (!m->IsSuperModule()) continue;
        Add(*m, db, choose);
    }
}

bool LibraryIndex::Save(bool always) {
    bool ok = true;
    // Before the first Scan m_Dir is empty and there is no place to write to, even with always
    // set.
    if ((always || m_Changes != 0) && !m_Dir.empty()) {
        const std::string path = (fs::path(m_Dir) / kLibraryIndexName).string();
        // Flushed to disk before it replaces the old index.
        ok = ReplaceFileSafely(path, LibraryIndexData(m_Records));
    }
    // The records go even when writing failed, so a new Scan must come before the next lookup. The
    // zeroed change count keeps a second Save without always from writing the empty list.
    Clear();
    return ok;
}

// Returns the first record whose name matches without regard to case. The index owns it, so the
// pointer is good only until the record is removed or Clear runs.
const LibRecord* LibraryIndex::FindComponent(const std::string& name) const {
    for (const auto& r : m_Records)
        if (EqualsIgnoreCase(r->name, name)) return r.get();
    return nullptr;
}

// Lists each group once, in the order of its first record. RecordGroup lowers folder names, so
// "Filters" and "filters" become one entry.
std::vector<std::string> LibraryIndex::Groups() const {
    std::vector<std::string> out;
    for (const auto& r : m_Records) {
        const std::string g = RecordGroup(*r);
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

// The numbers are positions in m_Records as LoadComponent takes them; a Scan or Clear makes them
// stale.
std::vector<size_t> LibraryIndex::ComponentsOf(const std::string& group) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (EqualsIgnoreCase(RecordGroup(*m_Records[i]), group)) out.push_back(i);
    return out;
}

std::string LibraryIndex::ComponentPath(const LibRecord& record) const {
    return m_Dir + kSep + record.path;
}

std::string LibraryIndex::NewComponentPath(const std::string& group,
                                           const std::string& name) const {
    std::string folder;
    if (!EqualsIgnoreCase(group, kLibraryGroup)) {
        // Groups are shown in lower case; a new component goes into the
        // folder the group's other components are in, whatever its case.
        folder = group;
        for (const auto& r : m_Records)
            if (RecordGroup(*r) == Lower(group)) {
                // This record's path does contain a separator: without one its group would be
                // kLibraryGroup, which the test above has excluded.
                folder = r->path.substr(0, r->path.find(kSep));
                break;
            }
        folder += kSep;
    }
    // File names are up to six characters of the name plus two digits: "LowPassFilter" becomes
    // "LowPas00.ndx", or "LowPas01.ndx" if that exists.
    const std::string stem = name.substr(0, std::min<size_t>(6, name.size()));
    std::error_code ec;
    for (int i = 0; i < 100; ++i) {
        char num[8];
        std::snprintf(num, sizeof num, "%02i", i);
        const std::string path = m_Dir + kSep + folder + stem + num + ".ndx";
        if (!fs::exists(path, ec)) return path;
    }
    // All hundred numbers are taken; Add treats the empty path as a failure.
    return std::string();
}

bool LibraryIndex::Add(const Module& module, const NdrDbase& db, const GroupChooser& choose) {
    if (!module.IsSuperModule()) return false;
    const SModule& smod = static_cast<const SModule&>(module);
    const std::string name = module.TypeName();
    {
        // A component is kept in the extended form: one it cannot hold is
        // refused before any question, file or folder.
        NdrFile probe(db);
        if (!MakeSuperModuleProgram(smod, name, probe) || !CheckExtendedForm(probe, name))
            return false;
    }
    std::string target;
    if (const LibRecord* r = FindComponent(name)) {
        if (messageBox(kOverwriteText, kAlreadyInLibraryCaption, BoxIcon::Question,
                       BoxButtons::OkCancel) != BoxAnswer::Ok)
            return false;
        target = ComponentPath(*r);
    } else {
        if (!choose) return false;
        const std::optional<std::string> group = choose(SaveToLibraryGroups(*this));
        if (!group || !IsPlainGroupName(*group)) return false;
        target = NewComponentPath(*group, name);
        if (target.empty()) return false;
        std::error_code ec;
        fs::create_directories(fs::path(target).parent_path(), ec);
    }
    if (!SaveAsProgram(smod, db, target, name)) return false;
    uint32_t stamp = 0;
    FileStamp(target, stamp);
    updateRecord(relative(target), name, stamp);
    return true;
}

std::unique_ptr<SModule> LibraryIndex::LoadComponent(size_t index, const NdrDbase& db) {
    if (index >= m_Records.size()) return nullptr;
    // No record changes here, but the raised count makes the next Save write the index.
    ++m_Changes;
    const std::string path = ComponentPath(*m_Records[index]);
    std::unique_ptr<SModule> s = BuildFromFile(path, db);
    if (!s) messageBox(path, kBadComponentCaption, BoxIcon::Warning, BoxButtons::Ok);
    return s;
}

bool IsPlainGroupName(const std::string& group) {
    // A leading dot is refused because scanFolder skips such folders, and that also rules out
    // "..". Separators would nest the folder or lead out of the library.
    return !group.empty() && group[0] != '.' && group.find_first_of("/\\") == std::string::npos;
}

std::vector<std::string> SaveToLibraryGroups(const LibraryIndex& index) {
    std::vector<std::string> groups = index.Groups();
    // An empty library still offers one group, so the first component has somewhere to go.
    if (groups.empty()) groups.push_back(kLibraryGroup);
    return groups;
}

// ---- the editor's entry points ----

void ScanLibrary(const NdrDbase& db, const GroupChooser& choose) {
    // The empty file name makes Scan use LibraryFile(), that is the setting or else the default
    // place.
    LibraryIndex::Global().Scan(db, std::string(), choose);
}

bool SaveLibraryIndex() { return LibraryIndex::Global().Save(); }

bool AddToLibrary(const Module& module, const NdrDbase& db, const GroupChooser& choose) {
    return LibraryIndex::Global().Add(module, db, choose);
}

bool IsNameFree(const std::string& name, const NdrFile& program, const SModule* smod,
                const LibraryIndex& library) {
    if (!program.database().NameIsFree(name)) return false;
    std::string cut = name;
    while (!cut.empty() && static_cast<unsigned char>(cut.back()) <= 32) cut.pop_back();
    // SuperModules nested in others count too: two different SuperModules
    // of one name could not be told apart in the library or in help.
    std::vector<Module*> all;
    for (const auto& m : program.modules()) m->CollectModules(all);
    for (const Module* m : all) {
        if (m == smod) continue;
        if (EqualsIgnoreCase(m->TypeName(), cut)) return false;
    }
    return library.FindComponent(cut) == nullptr;
}

}  // namespace morvelin
