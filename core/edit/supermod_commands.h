// The SuperModule commands of the program views: Combine Modules, Break
// Apart, Create from File, Save to File, Add to Library, Rename, Hide
// Internals, with their enabling rules. Dialogs are passed in as
// callbacks, so the rules run without a window.
#pragma once

#include <functional>
#include <string>

#include "core/edit/edit_context.h"
#include "core/library/library.h"

namespace morvelin {

class SModule;

// Undo group names.
inline constexpr const char* kMakeSuperModGroup = "Make SuperMod";
inline constexpr const char* kBreakApartGroup = "BreakApart";
inline constexpr const char* kLoadSuperModGroup = "loadSuperMod";
inline constexpr const char* kHideAllFieldsGroup = "Hide All Fields";
// Box texts.
inline constexpr const char* kCannotLoadNodrelText = "Cannot load nodrel";
inline constexpr const char* kSmodFileFilter =
    "Morvelins |*.ndx | Nodrels |*.ndr | All Files |*.* ||";

// Dialog 112 on a SuperModule: true on OK (the dialog stored what was
// typed into the SuperModule).
using SuperModuleNamer = std::function<bool(SModule&)>;

// Combine Modules (32798): more than one module is selected.
bool CanCombineModules(const EditContext& ctx);
// Exactly one module is selected and it is a SuperModule (Break Apart,
// Save to File, Add to Library, Rename, Edit, Hide Internals).
SModule* SelectedSuperModule(const EditContext& ctx);

// Makes a SuperModule of the selected modules (without the head and the
// tail) after the namer accepted it, in the group "Make SuperMod", and
// selects it. nullptr when cancelled or nothing could be combined.
SModule* CombineModules(EditContext& ctx, const SuperModuleNamer& name);
// Dissolves the selected SuperModule into its modules at program
// coordinates (group "BreakApart") and selects them. The number released.
int BreakApartSelected(EditContext& ctx);
// Builds a SuperModule from the program file and inserts it after the
// first selected module (group "loadSuperMod"); "Cannot load nodrel" when
// the file gives none.
SModule* CreateFromFile(EditContext& ctx, const std::string& path);
// Writes the selected SuperModule as a program file.
bool SaveSuperModuleToFile(EditContext& ctx, const std::string& path);
// Hands the selected SuperModule to the library.
bool AddSelectedToLibrary(EditContext& ctx, const GroupChooser& choose);
// Dialog 112 on the selected SuperModule.
bool RenameSuperModule(EditContext& ctx, const SuperModuleNamer& name);
// Hides every connector of the selected SuperModule that only serves its
// inside (group "Hide All Fields").
bool HideInternalsSelected(EditContext& ctx);

// The rules of dialog 112, without a window.
class SuperModuleNaming {
public:
    SuperModuleNaming(const NdrFile& program, const SModule& smod);

    // Edits.
    std::string name, description;
    std::array<std::string, 4> keys, replacements;
    std::array<bool, 4> ticked{};

    // A row's check box is enabled while its replacement holds text; its
    // key edit while the row is ticked.
    bool RowEnabled(int i) const { return !replacements[size_t(i)].empty(); }
    bool KeyEnabled(int i) const { return ticked[size_t(i)]; }
    // Typing a replacement ticks its row exactly when it is not empty.
    void SetReplacement(int i, const std::string& text);
    // OK is enabled unless the name is not free (on opening: unless it is
    // still "new_SUPERMOD").
    bool OkEnabled() const { return m_Ok; }
    void SetName(const std::string& text);
    // OK: false (after "Key string has zero length") while a key is empty
    // or while the name is not free; otherwise the edits are stored into
    // the SuperModule, the name as typed.
    bool Accept(SModule& smod) const;

private:
    const NdrFile& m_Program;
    const SModule& m_SModule;
    bool m_Ok = false;
};

}  // namespace morvelin
