// Writing a program in the two Nodrel forms.
#pragma once

#include <string>
#include <vector>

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
bool WriteProgramFile(const std::string& path, NdrFile& program, std::string* reason = nullptr);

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
