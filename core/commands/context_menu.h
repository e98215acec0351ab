// The pop-up menu of the program views, built from a table of entries
// with mask bits: an entry needs its view kind and every state bit it
// names.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvelin {

class ModuleSelection;

enum ContextMask : unsigned {
    kMaskTextView = 0x1,
    kMaskGraphicView = 0x2,
    kMaskBothViews = 0x3,
    kMaskField = 0x4,         // a field is selected
    kMaskModule = 0x8,        // at least one module is selected
    kMaskSuperModule = 0x10,  // the first selected module is a SuperModule
    kMaskMany = 0x20,         // more than one module is selected
    kMaskPaste = 0x40,        // Paste is possible
    kMaskOne = 0x80,          // exactly one module is selected
    kMaskRepeating = 0x100,   // the selected field repeats, its count is not hidden
    kMaskNothing = 0x200,     // nothing is selected
};

struct ContextMenuEntry {
    int command;       // cmd::kSeparator for a separator row
    const char* text;  // own text, or nullptr: the main menu's text
    unsigned mask;
};

// The table, in menu order. The Module Specific.. entry carries mask 0:
// it is shown when its computed text is not empty.
const std::vector<ContextMenuEntry>& ContextMenuTable();

// The state bits of a selection.
unsigned ContextMenuState(const ModuleSelection& selection, bool pastePossible);

// The computed text of Module Specific..: empty unless exactly one module
// is selected and its type has a module-specific editor.
std::string ModuleSpecificText(const ModuleSelection& selection);

struct ContextMenuItem {
    int command;       // cmd::kSeparator for a separator
    std::string text;  // empty: take the main menu's text
};

// The rows of the menu for a view kind (kMaskTextView or kMaskGraphicView)
// and a state. Entries for which `available` answers false (commands this
// build does not have) are left out, and so are separators that would
// then stand first, last or next to another separator.
std::vector<ContextMenuItem> BuildContextMenuItems(unsigned viewKind, unsigned state,
                                                   const std::string& moduleSpecificText,
                                                   const std::function<bool(int)>& available);

}  // namespace morvelin
