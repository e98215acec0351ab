// "Module Specific..": the editor of the single selected module's type
// (the text block editor or the point editor), run modally inside one
// undo group that OK records and Cancel drops.
#pragma once

#include <string>

class QWidget;

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;

// The menu text: "edit " and the type ("edit MULTITAP(delay)" for the
// multi-taps), or empty when the command is not available.
std::string ModuleSpecificMenuText(const ModuleSelection& selection);
// Runs the editor of the module; true when OK stored its values.
bool RunModuleSpecific(Module& module, const ModuleField* selected, QWidget* parent);

}  // namespace morvelin
