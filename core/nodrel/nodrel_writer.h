// Writing a program in the two Nodrel forms.
#pragma once

#include <string>
#include <vector>

#include "core/archive/object_archive.h"

namespace morvelin {

class Module;
class ModuleList;
class NdrFile;

inline constexpr const char* kSavingNodrelCaption = "Saving Nodrel";
inline constexpr const char* kSavingNodrelText =
    "Saving a file with a .NDR extension will mean that some design features (for example "
    "visibility attributes) will be lost. Save as .NDX to preserve the entire design.";
inline constexpr const char* kNullSourceText = "null-source";
inline constexpr const char* kCannotStoreProgramCaption = "Cannot save file";

// Writes the program to `path` (which becomes its path), or to its path
// when `path` is empty: the extended form when the upper-cased path
// contains ".NDX", otherwise the plain form after the suppressible
// "Saving Nodrel" box. The data goes to a temporary file in the same
// folder that replaces the target only when it is complete, so a failed
// save leaves the previous file untouched; stale temporary files of
// interrupted saves of the same file are removed. A file without any
// write permission is not written, also by root. False when nothing could
// be written; `reason`, when given, then says why (empty when a box has
// already said it).
//
// A program beyond what the extended form can hold is refused before
// anything is written, with the numbers and the way out (the plain form).
bool WriteProgramFile(const std::string& path, NdrFile& program, std::string* reason = nullptr);
// The first half of WriteProgramFile: the bytes of the file for `path`
// (which becomes the program's path), with the same boxes and refusals;
// nothing is written. The caller replaces the file with them
// (ReplaceFileSafely), after whatever must come first (a backup).
bool PrepareProgramFile(const std::string& path, NdrFile& program, std::string& data,
                        std::string* reason = nullptr);
// Whether a path names the extended form (".NDX" in it, any case).
bool IsExtendedPath(const std::string& path);

// What the extended form of a program needs: archive numbers (classes and
// objects; the form holds kMaxArchiveIndex) and bytes, or the archive's
// error for another item it cannot hold (a text longer than 65 535
// characters, say). Nothing is kept; the program is not changed.
struct ExtendedFormSize {
    size_t objects = 0;
    size_t bytes = 0;
    std::string error;
    bool Fits() const { return error.empty() && objects <= kMaxArchiveIndex; }
};
ExtendedFormSize MeasureExtendedForm(NdrFile& program);
// The words of a refusal: what the program needs, what the form holds and
// the way out; empty when it fits.
std::string ExtendedFormRefusal(const ExtendedFormSize& size);
// Measures the program; when it does not fit, the warning box "Cannot
// save file" with `what` (a path, a name) and the refusal, and false.
bool CheckExtendedForm(NdrFile& program, const std::string& what);

// Whether the module contributes anything to the plain form: pass-through
// nodes do not, nor does a SuperModule holding nothing else (its group
// line could not say how many lines follow it).
bool WritesText(const Module& module);

// The module's line(s) in the plain form, appended to `out`; a SuperModule's
// group line and inner lines through its registered form (group_form.h).
void WriteModuleText(const Module& module, std::string& out);
// The plain form of every module of the list, appended to `out`.
void WriteModules(std::string& out, const ModuleList& modules);
// The plain form of the whole program.
std::string ProgramText(const NdrFile& program);
// The extended form of the whole program (file version 3; the program's
// version becomes 3). False, with `error` telling why, when the program
// cannot be stored.
bool ProgramArchive(NdrFile& program, std::string& out, std::string& error);

// The layout trailer of a module line: " ;=left,top,width,0" for a placed
// box (one with a width), then (unless `withFields` is false) " f= i,1,..." for the fields
// hidden by their level. Empty when there is nothing to say.
std::string LayoutTrailer(const Module& module, bool withFields);

// A text in the group line's item syntax: quoted when it holds a blank, a
// comma, a semicolon or nothing, so that it reads back as one item. Line
// ends become blanks, as the group line ends at the first of them.
std::string GroupItem(const std::string& text);

}  // namespace morvelin
