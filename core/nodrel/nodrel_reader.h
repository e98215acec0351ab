// Reading a program from a Nodrel file, text or extended archive.
//
// The plain form (.ndr) is a token text: one line per module, the operator
// name followed by the field values, ";Ss=GROUP " lines for SuperModules,
// ";=" layout items, and comment lines. The extended form (.ndx) is an
// object archive of the whole model. A file is taken for the extended form
// when one of its first ten bytes is 0x00 or 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/ui.h"

namespace morvelin {

class Module;
class NdrDbase;
class NdrFile;
class TokenSource;

inline constexpr const char* kGroupPrefix = ";Ss=GROUP ";
inline constexpr std::size_t kGroupPrefixLength = 10;
// Highest extended-form version this reader knows.
inline constexpr int kNdxVersion = 3;

inline constexpr const char* kUnknownOperatorText = "Unknown Operator";
inline constexpr const char* kUnknownErrorText = "Unknown Error";
inline constexpr const char* kCannotAllocateText = "Cannot allocate memory";
inline constexpr const char* kInLineText = " in line: ";
inline constexpr const char* kProblemLoadingCaption = "Problem loading file";
inline constexpr const char* kCannotLoadFileCaption = "Cannot load file";
inline constexpr const char* kCannotFindModuleCaption = "Cannot find module in dbase";

// Status of ReadModuleOrGroup beyond those of BuildModule: a group line
// without a count.
inline constexpr int kGroupWithoutCount = 5;
// Status of a group nested deeper than the system keeps.
inline constexpr int kGroupTooDeep = 6;

// What a read has to tell the user, one box each, in the order the read
// met them: an unknown operator, an extended file too new or damaged, an
// operator the database lacks. Given a ReadNotes, a reader returns them
// there and shows nothing; the editor and the command line show them
// (ShowReadNotes). Without one, the reader shows them itself before it
// returns.
struct ReadNote {
    std::string text;
    std::string caption;
    std::string detail;  // the reason line of a detail box, or empty
    BoxIcon icon = BoxIcon::Warning;
};
using ReadNotes = std::vector<ReadNote>;
// Shows each note as a box with an Ok button, in order.
void ShowReadNotes(const ReadNotes& notes);

// The largest program file read. The device's programs are far smaller;
// a larger file is refused before any of it is read.
inline constexpr std::uint64_t kMaxProgramFileBytes = 64ull * 1024 * 1024;

// Reads a file of either form into the program (emptied first). The
// program's path becomes `path` in upper case. Only a regular file of at
// most kMaxProgramFileBytes is read (a folder, a FIFO or a device is
// refused without blocking); when it cannot be read the function fails
// without a message and `reason`, when given, says why. The form is told
// from the first ten bytes. A plain program's connections are left as
// text; the caller resolves them (ResolveConnections in head_upgrade.h). With
// `quiet` the plain form says nothing of what it met; the extended form's
// notes come in any case.
//
// An input that has neither a source nor a value means nothing and cannot
// be written again (older versions wrote such inputs as ""): it is read as
// unconnected, connected to the head's null output of its kind or given
// "0" as a control input; their number is kept in m_EmptyInputsRead.
bool ReadProgramFile(const std::string& path, const NdrDbase& db, bool quiet, NdrFile& program,
                     std::string* reason = nullptr, ReadNotes* notes = nullptr);
// CompleteEmptyInputs (module.h) over every module, nothing recorded for
// undo; the number of inputs completed.
int CompleteEmptyInputs(NdrFile& program);
// Whether bytes beginning a program file are the extended form: a zero or
// 0xFF byte among the first ten.
bool IsExtendedForm(std::string_view firstBytes);

// Reads plain text into the program (emptied first); `db`, when given,
// becomes the program's database. Returns the number of modules in the
// program, 0 for failure.
int ReadProgramText(std::string_view text, const NdrDbase* db, bool quiet, NdrFile& program,
                    ReadNotes* notes = nullptr);

// One module or one group (a SuperModule and its inner items) from the
// token source. `status` is a BuildModule status (2 built, 4 text ended, 1
// operator not found ...) or kGroupWithoutCount. `depth` counts the groups
// the item stands in. A group holding only comments gives no module with
// status 2 (it is dropped, as its comments are).
std::unique_ptr<Module> ReadModuleOrGroup(const NdrDbase& db, TokenSource& tokens, int& status,
                                          int depth = 0);

// Reads the extended form from memory into the program (emptied first).
// `path` is the text of the "Problem loading file" note.
bool ReadProgramArchive(std::string_view bytes, const std::string& path, NdrFile& program,
                        ReadNotes* notes = nullptr);

// Registers "Module" and "ModuleField" with their extended forms (and the
// database classes) with the global class registry. Idempotent. "SModule"
// is registered by core/supermod with its forms (group_form.h).
void RegisterProgramClasses();

}  // namespace morvelin
