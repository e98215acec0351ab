// What differs between two programs, spoken in modules, values and
// connections rather than in lines of text.
//
// Modules are matched by instance name (letter case ignored; the head with
// the head and the tail with the tail whatever their names). A module left
// over on both sides is matched to one of the same operator whose
// connections agree, and reported as renamed. The differences come in the
// first program's order; what only the second program has comes after the
// module it follows there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvelin {

class Module;
class ModuleField;
class NdrFile;

enum class DiffKind : uint8_t {
    kAdded,       // a module only the second program has
    kRemoved,     // a module only the first program has
    kRenamed,     // the same module under another instance name
    kOperator,    // the same name, another operator
    kValue,       // a field's value (or a repeated field that came or went)
    kConnection,  // an input fed by another output
    kComment,     // a comment line that came or went
    kStructure,   // which modules a SuperModule holds
    kPosition,    // a module's place (only when asked)
    kVisibility,  // a field's visibility level (only when asked)
};

// "added", "removed", "renamed", ...: the word the line and JSON forms use.
const char* DiffKindName(DiffKind kind);

struct DiffEntry {
    DiffKind kind = DiffKind::kValue;
    std::string module;     // instance name in the first program (the second's for kAdded)
    std::string newModule;  // kRenamed: the name in the second program
    std::string operatorName;
    std::string field;    // the field's name ("in3" for the third of a repeated group)
    std::string oldText;  // as the field shows it; empty when it has none
    std::string newText;
    // kConnection: the output that feeds the input in the second program,
    // named in the first program's terms (its module's name there, its tag).
    std::string sourceModule;
    std::string sourceTag;
    // Where the difference stands in each program (null where it has no
    // counterpart); valid while both programs are unchanged.
    Module* first = nullptr;
    Module* second = nullptr;
    ModuleField* firstField = nullptr;
    ModuleField* secondField = nullptr;
};

struct DiffOptions {
    bool positions = false;   // compare module boxes' places
    bool visibility = false;  // compare fields' visibility levels
};

std::vector<DiffEntry> DiffPrograms(NdrFile& first, NdrFile& second,
                                    const DiffOptions& options = {});

// One line a difference, for people and for scripts:
//   added MODULE (OPERATOR)
//   value MODULE FIELD: "OLD" -> "NEW"
// Texts are quoted with control characters escaped.
std::string FormatDiffLine(const DiffEntry& entry);
// The differences as a JSON array of objects (kind, module, field, old,
// new, and what else applies).
std::string FormatDiffJson(const std::vector<DiffEntry>& entries);

// Whether taking the difference into the first program is possible
// (values, connections, comments).
bool CanTakeDifference(const DiffEntry& entry);
// Makes the first program hold what the second holds for this difference,
// recording undo steps into the current group; false when it cannot.
bool TakeDifference(NdrFile& first, const DiffEntry& entry);

}  // namespace morvelin
