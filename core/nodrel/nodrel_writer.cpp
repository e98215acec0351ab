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
#include "core/io/safe_write.h"
#include "core/nodrel/ndx_module.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/caption_box.h"
#include "core/program/module_list.h"
#include "core/program/ndr_file.h"

namespace morvelin {

namespace {

// Only the ASCII letters change, so the bytes of other characters pass through as they are,
// whatever the locale.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

// A double quote inside the text is dropped, not escaped, so `a "b"` is written as `"a b"` and
// reads back without its inner quotes. Bytes from 128 up force the quotes too, since TokenSource
// passes them as blanks.
std::string GroupItem(const std::string& text) {
    // An empty text starts out as not plain, so it is written as `""` and still counts as one
    // item.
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
    for (const auto& m : modules.modules()) WriteModuleText(*m, out);
}

std::string ProgramText(const NdrFile& program) {
    std::string out;
    // Room for a line of usual length per module, so the text is seldom
    // moved as it grows.
    out.reserve(program.Count() * 48);
    WriteModules(out, program);
    return out;
}

namespace {

// The order of the writes is the file format; moving one shifts all that follows it. Errors gather
// in `ar` and nothing is returned, so a caller has to ask ar.Ok() afterwards before using the
// result.
void StoreProgram(ObjectArchive& ar, NdrFile& program) {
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
    // Both null fields are stored as positions among the head module's fields. Without a head
    // there is nothing to count in, so -1 is written even when the pointers are set.
    ar.WriteShort(
        int16_t(head && program.m_NullField ? head->FieldIndex(program.m_NullField) : -1));
    ar.WriteShort(
        int16_t(head && program.m_NullObjField ? head->FieldIndex(program.m_NullObjField) : -1));
    // 10. the references of every module
    for (const auto& m : program.modules()) {
        // Once the archive has failed its data will not be used, so the remaining modules are not
        // walked.
        if (!ar.Ok()) break;
        ExchangeReferences(*m, ar, program, program.database(), kNdxVersion);
    }
    // 11. the leading I/O positions that are set
    size_t n = 0;
    while (n < program.m_IoPositions.size() && program.m_IoPositions[n] != -1) ++n;
    ar.WriteCount(n);
    for (size_t i = 0; i < n; ++i) ar.WriteShort(program.m_IoPositions[i]);
}

std::string Digits(size_t n) {
    // Grouped by thousands, as large counts are read.
    std::string d = std::to_string(n);
    // Working from the right keeps the positions still to come valid: 1234567 becomes "1234 567"
    // at 4, then "1 234 567" at 1.
    for (int at = int(d.size()) - 3; at > 0; at -= 3) d.insert(size_t(at), " ");
    return d;
}

}  // namespace

// Runs the same StoreProgram as a real save on an archive that only counts, so the figures cannot
// drift from what ProgramArchive would write.
ExtendedFormSize MeasureExtendedForm(NdrFile& program) {
    RegisterProgramClasses();
    ObjectArchive ar{ObjectArchive::MeasureOnly{}};
    // Kept and put back around the storing, so that measuring leaves the program's version as it
    // found it.
    const uint16_t version = program.m_FileVersion;
    StoreProgram(ar, program);
    program.m_FileVersion = version;
    ExtendedFormSize size;
    size.objects = ar.NumbersUsed();
    size.bytes = ar.BytesMeasured();
    if (!ar.Ok()) size.error = ar.ErrorText();
    return size;
}

std::string ExtendedFormRefusal(const ExtendedFormSize& size) {
    // Tested before the error text, because a program with too many objects may have both, and the
    // numbers tell the user more. The two tests mirror Fits(), so the answer is empty exactly when
    // the program fits.
    if (size.objects > kMaxArchiveIndex)
        return "This program is too large for the extended form (.ndx): it needs " +
               Digits(size.objects) + " archive objects, and the form holds at most " +
               Digits(kMaxArchiveIndex) +
               ". Nothing was written. Save it in the plain form (.ndr), which has no such "
               "limit.";
    if (!size.error.empty())
        return "This program cannot be stored in the extended form (.ndx): " + size.error +
               ". Nothing was written. Save it in the plain form (.ndr).";
    return std::string();
}

bool ProgramArchive(NdrFile& program, std::string& out, std::string& error) {
    RegisterProgramClasses();
    ObjectArchive ar;
    StoreProgram(ar, program);
    // On failure only `error` is set; `out` and the program's version change after the whole
    // archive has succeeded.
    if (!ar.Ok()) {
        error = ar.ErrorText();
        return false;
    }
    program.m_FileVersion = uint16_t(kNdxVersion);
    out = ar.TakeData();
    return true;
}

bool IsExtendedPath(const std::string& path) {
    // The match may lie anywhere in the path, not just at its end: "song.ndx.bak" counts as
    // extended, and so does a plain name inside a folder called "old.ndx".
    return UpperAscii(path).find(".NDX") != std::string::npos;
}

bool CheckExtendedForm(NdrFile& program, const std::string& what) {
    const ExtendedFormSize size = MeasureExtendedForm(program);
    if (size.Fits()) return true;
    messageBox(what + "\n" + ExtendedFormRefusal(size), kCannotStoreProgramCaption,
               BoxIcon::Warning, BoxButtons::Ok);
    return false;
}

bool PrepareProgramFile(const std::string& path, NdrFile& program, std::string& data,
                        std::string* reason) {
    if (reason) reason->clear();
    // Set before any check, so the program keeps the new path even when the save is then refused.
    if (!path.empty()) program.m_Path = path;
    const std::string target = program.m_Path;
    if (target.empty()) {
        if (reason) *reason = "no file name was given";
        return false;
    }
    if (IsExtendedPath(target)) {
        std::string error;
        if (!ProgramArchive(program, data, error)) {
            // Said here with what it needs and the way out; `reason` stays
            // empty.
            const ExtendedFormSize size = MeasureExtendedForm(program);
            // The refusal with its numbers is preferred; it is empty when the measured size fits,
            // and then the archive's own error is shown instead.
            const std::string why = ExtendedFormRefusal(size);
            messageBox(target + "\n" + (why.empty() ? error : why), kCannotStoreProgramCaption,
                       BoxIcon::Warning, BoxButtons::Ok);
            return false;
        }
    } else {
        // Nothing to warn about when the file cannot be written at all.
        if (!MayWriteFile(target, reason)) return false;
        // Only informs: no answer is taken from the box, and the plain text is built after it in
        // either case.
        CaptionBox(kSavingNodrelCaption, kSavingNodrelText);
        data = ProgramText(program);
    }
    return true;
}

bool WriteProgramFile(const std::string& path, NdrFile& program, std::string* reason) {
    std::string data;
    if (!PrepareProgramFile(path, program, data, reason)) return false;
    // Uses m_Path rather than `path`, which may be empty; PrepareProgramFile has already put the
    // right target there.
    return ReplaceFileSafely(program.m_Path, data, reason);
}

}  // namespace morvelin
