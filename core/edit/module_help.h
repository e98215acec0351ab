// What the module help window shows: the operator's own description from
// the module database and a table of its fields; for a SuperModule its
// description and its visible connectors.
#pragma once

#include <string>
#include <vector>

namespace morvelin {

class Module;
class OperatorDesc;

inline constexpr const char* kNoLibraryHelpText = "No help available on LIBRARY modules";
inline constexpr const char* kNoModuleHelpCaption = "No help available on this module";
inline constexpr const char* kModulesHelpText = "Modules Help";

struct HelpFieldRow {
    std::string name;
    std::string type;
    // "min .. max" as written, either side may be empty; where that reads
    // otherwise than the numbers the editor checks against now (for the
    // channel limit, the sample-rate mode and the module's own values),
    // followed by " (now MIN .. MAX)".
    std::string limits;
    std::string defaultValue;
    std::string description;
    std::string group;  // the repeated group the field belongs to
};

struct ModuleHelp {
    std::string title;      // the operator or SuperModule name
    std::string className;  // OPERATOR_CLASS
    std::string description;
    std::vector<HelpFieldRow> fields;
};

// The help of an operator; false when there is none to give (no operator).
bool OperatorHelp(const OperatorDesc* op, ModuleHelp& help);
// The help of a module: its operator's, with the limits evaluated for the
// module, or a SuperModule's description and its visible connectors.
// False for a comment line.
bool ModuleHelpFor(const Module& module, ModuleHelp& help);

}  // namespace morvelin
