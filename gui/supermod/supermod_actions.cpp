/*
 * Carries out the menu commands on SuperModules by calling the edit rules and handing them what
 * only the user can supply: a name from a dialog, a file from a chooser, a library group.
 * RunSuperModCommand performs a command and UpdateSuperModCommand says whether it is enabled; both
 * cover the ids that IsSuperModCommand lists, so that list and the switch have to stay in step.
 * The folders last used for opening and saving are kept apart, each under its own settings key.
 */
#include "gui/supermod/supermod_actions.h"

#include <filesystem>

#include "core/commands/commands.h"
#include "core/edit/supermod_commands.h"
#include "core/program/caption_box.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/supermod/smod_editor.h"
#include "core/supermod/smodule.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "gui/app/command_target.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/qt_ui.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/dialogs/super_module_dialog.h"
#include "gui/textview/program_view.h"

namespace morvelin {

namespace {

const std::vector<FileFilter>& SmodFilters() {
    static const std::vector<FileFilter> filters = {
        {"Morvelins", "*.ndx"}, {"Nodrels", "*.ndr"}, {"All Files", "*"}};
    return filters;
}

// A bare file name has no parent folder; the folder stored earlier then stays. "/a/b.ndx" stores
// "/a".
void RememberFolder(const char* key, const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty()) WriteTextSetting(kPlacementSection, key, folder);
}

// The callback keeps a reference to the program and the bare parent pointer, so it must not be
// kept longer than either of them.
SuperModuleNamer Namer(const NdrFile& program, QWidget* parent) {
    return [&program, parent](SModule& s) { return RunSuperModuleDialog(program, s, parent); };
}

}  // namespace

bool IsSuperModCommand(int id) {
    switch (id) {
    case cmd::kCombineModules:
    case cmd::kBreakApart:
    case cmd::kRename:
    case cmd::kEditSuperModule:
    case cmd::kHideInternals:
    case cmd::kCreateFromFile:
    case cmd::kSaveToFile:
    case cmd::kAddToLibrary: return true;
    default: return false;
    }
}

// True says that the id belongs here, not that something changed: a cancelled dialog or an
// unsuitable selection returns true as well.
bool RunSuperModCommand(int id, EditContext& ctx, ProgramView* view) {
    QWidget* parent = view;
    switch (id) {
    case cmd::kCombineModules:
        if (CanCombineModules(ctx)) CombineModules(ctx, Namer(ctx.program(), parent));
        return true;
    case cmd::kBreakApart: BreakApartSelected(ctx); return true;
    case cmd::kRename: RenameSuperModule(ctx, Namer(ctx.program(), parent)); return true;
    case cmd::kHideInternals: HideInternalsSelected(ctx); return true;
    case cmd::kCreateFromFile: {
        const std::string folder =
            ReadTextSetting(kPlacementSection, kSmodCreateFolderKey, std::string());
        const std::optional<std::string> path =
            ui().chooseOpenFile("Create from File", folder, SmodFilters());
        if (!path || path->empty()) return true;
        // Remembered as soon as a file is chosen, so the folder is kept even when creating from
        // that file fails.
        RememberFolder(kSmodCreateFolderKey, *path);
        CreateFromFile(ctx, *path);
        return true;
    }
    case cmd::kSaveToFile: {
        SModule* s = SelectedSuperModule(ctx);
        if (!s) return true;
        const std::string folder =
            ReadTextSetting(kPlacementSection, kSmodSaveFolderKey, std::string());
        // The extended form keeps the SuperModule whole; the plain form is
        // one filter further down, and choosing it gives the name ".ndr".
        const std::string start =
            folder.empty() ? s->TypeName() + ".ndx"
                           : (std::filesystem::path(folder) / (s->TypeName() + ".ndx")).string();
        // For a type name "ABC" and the folder "/p" the chooser starts at "/p/ABC.ndx"; with no
        // folder remembered it starts at "ABC.ndx".
        const std::optional<std::string> path =
            ui().chooseSaveFile("Save to File", start, SmodFilters(), ".ndx");
        if (!path || path->empty()) return true;
        RememberFolder(kSmodSaveFolderKey, *path);
        // Only a file that was really written enters the recent list.
        if (SaveSuperModuleToFile(ctx, *path))
            if (CMorvelinApp* app = CMorvelinApp::Instance())
                app->AddToRecentFileList(pathToQ(*path));
        return true;
    }
    case cmd::kAddToLibrary:
        AddSelectedToLibrary(ctx, [parent](const std::vector<std::string>& groups) {
            return ChooseLibraryGroup(groups, parent);
        });
        return true;
    case cmd::kEditSuperModule: {
        SModule* s = SelectedSuperModule(ctx);
        CMorvelinApp* app = CMorvelinApp::Instance();
        // The other commands use the view only as a dialog parent; this one opens the editor from
        // it, so a null view ends here.
        if (!s || !app || !view) return true;
        if (!app->OpenSuperModuleEditor(view, *s)) return true;
        // Cleared only once the editor is open: when opening fails, the user keeps the selection.
        ctx.selection.Clear();
        if (ctx.program().GetViewMode() == ViewMode::kGraphic)
            CaptionBox(kGraphicEditingCaption, kGraphicEditingText);
        else
            CaptionBox(kTextEditingCaption, kTextEditingText);
        return true;
    }
    default: return false;
    }
}

bool UpdateSuperModCommand(int id, const EditContext& ctx, CommandState& st) {
    if (!IsSuperModCommand(id)) return false;
    // RunSuperModCommand repeats this test, so a Combine that arrives while disabled does nothing.
    if (id == cmd::kCombineModules)
        st.enabled = CanCombineModules(ctx);
    else if (id == cmd::kCreateFromFile)
        st.enabled = ctx.selection.Count() > 0;
    else
        st.enabled = SelectedSuperModule(ctx) != nullptr;
    return true;
}

}  // namespace morvelin
