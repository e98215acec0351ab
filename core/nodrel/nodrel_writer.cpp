// Writing programs: the plain token text and the extended archive.
#include "core/nodrel/nodrel_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/caption_box.h"
#include "core/program/module_list.h"
#include "core/program/ndr_file.h"

namespace morvelin {

namespace {

// The file a save to `target` replaces (a symbolic link is followed), or
// an empty path when it cannot be written: a folder, a file the user may
// not write (although the folder would let a new one take its place), or
// a folder that takes no new file.
std::filesystem::path WritableTarget(const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(target);
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::canonical(path, ec);
        if (!ec) path = resolved;
    }
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    if (fs::is_directory(path, ec)) {
        errno = EISDIR;
        return {};
    }
    if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) return {};
    if (::access(dir.c_str(), W_OK) != 0) return {};
    return path;
}

// Writes `data` to a new temporary file in the target's folder and renames
// it over the target. The previous file stays as it was unless the whole
// new content reached the disk.
bool ReplaceFile(const std::string& target, const std::string& data) {
    namespace fs = std::filesystem;
    const fs::path path = WritableTarget(target);
    if (path.empty()) return false;
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    const std::string tmp(name.data());

    // The new file gets the permissions of the one it replaces, or the
    // usual ones for a new file.
    struct stat st {};
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    bool ok = true;
    int error = 0;  // the first failure's errno, which the caller reports
    size_t done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            error = n < 0 ? errno : ENOSPC;
        } else {
            done += size_t(n);
        }
    }
    if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = error;
    }
    return ok;
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string GroupItem(const std::string& text) {
    bool plain = !text.empty();
    for (unsigned char c : text)
        if (c <= 32 || c >= 128 || c == ',' || c == ';' || c == '"') plain = false;
    if (plain) return text;
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '"'), t.end());
    for (char& c : t)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return "\"" + t + "\"";
}

void WriteModules(std::string& out, const ModuleList& modules) {
    for (const auto& m : modules.modules()) m->WriteText(out);
}

std::string ProgramText(const NdrFile& program) {
    std::string out;
    WriteModules(out, program);
    return out;
}

bool ProgramArchive(NdrFile& program, std::string& out, std::string& error) {
    RegisterProgramClasses();
    ObjectArchive ar;
    // 1. the modules
    ar.WriteObjectList(program.modules());
    // 2.-5. version, zoom, show flags, path
    ar.WriteWord(uint16_t(kNdxVersion));
    ar.WriteFloat(program.m_ZoomRatio);
    ar.WriteWord(program.m_ShowFlags);
    ar.WriteString(program.m_Path);
    // 6.-9. head, tail, null field, null-object field
    const Module* head = program.m_Head;
    ar.WriteShort(int16_t(head ? program.IndexOf(head) : -1));
    ar.WriteShort(int16_t(program.m_Tail ? program.IndexOf(program.m_Tail) : -1));
    ar.WriteShort(
        int16_t(head && program.m_NullField ? head->FieldIndex(program.m_NullField) : -1));
    ar.WriteShort(
        int16_t(head && program.m_NullObjField ? head->FieldIndex(program.m_NullObjField) : -1));
    // 10. the references of every module
    for (const auto& m : program.modules()) {
        if (!ar.Ok()) break;
        m->ExchangeReferences(ar, program, program.database(), kNdxVersion);
    }
    // 11. the leading I/O positions that are set
    size_t n = 0;
    while (n < program.m_IoPositions.size() && program.m_IoPositions[n] != -1) ++n;
    ar.WriteCount(n);
    for (size_t i = 0; i < n; ++i) ar.WriteShort(program.m_IoPositions[i]);

    if (!ar.Ok()) {
        error = ar.ErrorText();
        return false;
    }
    program.m_FileVersion = uint16_t(kNdxVersion);
    out = ar.TakeData();
    return true;
}

bool WriteProgramFile(const std::string& path, NdrFile& program) {
    if (!path.empty()) program.m_Path = path;
    const std::string target = program.m_Path;
    if (target.empty()) return false;
    std::string data;
    if (UpperAscii(target).find(".NDX") != std::string::npos) {
        std::string error;
        if (!ProgramArchive(program, data, error)) {
            messageBox(target + "\n" + error, kCannotStoreProgramCaption, BoxIcon::Warning,
                       BoxButtons::Ok);
            return false;
        }
    } else {
        // Nothing to warn about when the file cannot be written at all.
        if (WritableTarget(target).empty()) return false;
        CaptionBox(kSavingNodrelCaption, kSavingNodrelText);
        data = ProgramText(program);
    }
    return ReplaceFile(target, data);
}

}  // namespace morvelin
