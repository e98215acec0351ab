// Which editor a double-click (or Enter) on the selection opens.
#pragma once

namespace morvelin {

struct EditContext;

enum class DoubleClickAction {
    kNothing,
    kEditRemote,       // a module alone that is an external control: its *remote* dialog
    kShowSpecifier,    // any other module alone: the specifier display
    kExternalBox,      // a field fed from outside the SuperModule: the box that says so
    kUseAddRepeating,  // a repeat count other fields depend on: the hint box
    kEditValue,        // a number or a string: the in-place value editor
    kEditInput,        // an input connection: the Edit Input Connection dialog
};

// The decision for the selection: with no field selected, the first
// module decides (an external control opens its *remote* dialog, any other
// module the specifier display); otherwise the
// selected field does, in the order of the actions above.
DoubleClickAction DecideDoubleClick(const EditContext& ctx);

}  // namespace morvelin
