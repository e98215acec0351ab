/*
 * Holds the application's commands, menus and toolbar as fixed tables and turns them into menu
 * layouts. One command table carries texts, keys, icons, flags and a mask of the menus a command
 * stands in; a second table names the menus and says which are nested in another. MenuRows joins
 * the two: it walks the commands in table order and gives the rows of one menu, so moving a
 * command's line moves it in its menus. The two bar functions and the toolbar list fix their own
 * order. The tables are built on first use and never change afterwards, so references and pointers
 * into them stay valid while the program runs.
 */
#include "core/commands/commands.h"

namespace morvelin {

namespace {
// Masks for commands that stand both in the frame's menu and in the program's menu of the same
// title. One table row then serves both, because MenuRows tests the mask with & against a single
// menu. This needs a bit of its own for each MenuId.
constexpr unsigned kBothFile = kMenuFrameFile | kMenuFile;
constexpr unsigned kBothView = kMenuFrameView | kMenuView;
constexpr unsigned kBothHelp = kMenuFrameHelp | kMenuHelp;
// The two Midi menus share just part of their rows: kConnect and kMidiMonitor use this mask, while
// kGetDbase stands in the frame's menu alone and kMidiGet in the program's alone.
constexpr unsigned kBothMidi = kMenuFrameMidi | kMenuMidi;
}  // namespace

// The order of the rows is the order of the menus, so a new command goes where it should appear.
// The text is never null, though the four recent-file rows hold an empty one; status text, keys
// and icon may each be null. Alternative keys are split by "|", and "+" can be a key itself, as in
// "Alt++|Alt+=". A key shown after the tab in the text does not bind it: kAddModule and
// kAddRepeatingField both show Ctrl+A but have no keys, and the key belongs to kCtrlA, which acts
// on the active view.
const std::vector<CommandInfo>& CommandTable() {
    using namespace cmd;
    // Short names for two flags, to be joined with | where a row needs both, as kViewOverview
    // does. A checkable row is one that shows an on or off state.
    constexpr unsigned check = kCmdCheckable;
    // Asks for a separator above the command. It is a request rather than a fixed row: MenuRows
    // drops it where the command comes first in a menu.
    constexpr unsigned sep = kCmdSeparatorBefore;
    // clang-format off
    static const std::vector<CommandInfo> table = {
        // id, text, status text, keys, icon, flags, menus
        // File.
        {kFileNew, "&New\tCtrl+N", "Create a new program", "<New>", "document-new", 0, kBothFile},
        {kFileOpen, "&Open...\tCtrl+O", "Open an existing program", "<Open>", "document-open", 0, kBothFile},
        {kFileClose, "&Close", "Close the active program", "<Close>", nullptr, 0, kMenuFile},
        // Ctrl+S sends the program to the device in program views, so Save
        // keeps the menu without an accelerator of its own.
        {kFileSave, "&Save", "Save the active program", nullptr, "document-save", 0, kMenuFile},
        {kFileSaveAs, "Save &As...", "Save the active program under a new name", "<SaveAs>", nullptr, 0, kMenuFile},
        {kFilePrintSetup, "P&rint Setup...", "Choose the paper, its orientation and margins for printing", nullptr, nullptr, sep, kBothFile},
        {kFilePrint, "&Print...\tCtrl+P", "Print the active program", "Ctrl+P", "document-print", 0, kMenuFile},
        {kFilePrintPreview, "Print Pre&view", "Show the pages as they will print", nullptr, "document-print-preview", 0, kMenuFile},
        {kExportPicture, "Export Picture...", "Write the graphic as a PNG, SVG or PDF picture", nullptr, nullptr, 0, kMenuFile},
        {kCompareWithFile, "Compare with &File...", "Show what differs between the active program and another file", nullptr, nullptr, sep, kMenuFile},
        {kCompareWithSaved, "Compare with Sa&ved", "Show what differs between the active program and its saved file", nullptr, nullptr, 0, kMenuFile},
        {kCompareWithDevice, "Compare with the &Vortan's Program", "Get the program the Vortan holds into a comparison with the active program", nullptr, nullptr, 0, kMenuFile},
        {kCompareWithKept, "Compare with the Program Kept", "Show what differs between this program from the Vortan and the one it was kept apart from", nullptr, nullptr, 0, kMenuFile},
        {kFileMru1, "", nullptr, nullptr, nullptr, kCmdHidden | sep, kBothFile},
        {kFileMru1 + 1, "", nullptr, nullptr, nullptr, kCmdHidden, kBothFile},
        {kFileMru1 + 2, "", nullptr, nullptr, nullptr, kCmdHidden, kBothFile},
        {kFileMru1 + 3, "", nullptr, nullptr, nullptr, kCmdHidden, kBothFile},
        {kAppExit, "E&xit", "Quit the application; asks to save programs", "<Quit>", nullptr, kCmdQuitRole | sep, kBothFile},

        // Edit.
        {kEditUndo, "&Undo\tCtrl+Z", "Undo the last change", "Ctrl+Z|Alt+Backspace", nullptr, 0, kMenuEdit},
        {kEditRedo, "&Redo\tCtrl+Y", "Do the last undone change again", "Ctrl+Y|Ctrl+Shift+Z", nullptr, 0, kMenuEdit},
        {kEditCut, "Cu&t\tCtrl+X", "Cut the selected modules to the clipboard", "Ctrl+X|Shift+Del", "edit-cut", sep, kMenuEdit},
        {kEditCopy, "&Copy\tCtrl+C", "Copy the selected modules or value to the clipboard", "Ctrl+C|Ctrl+Ins", "edit-copy", 0, kMenuEdit},
        {kEditPaste, "&Paste\tCtrl+V", "Insert the clipboard's modules or value", "Ctrl+V|Shift+Ins", "edit-paste", 0, kMenuEdit},
        {kAddModule, "&Add Module\tCtrl+A", "Add modules after the selection", nullptr, nullptr, sep, kMenuEdit},
        {kDeleteModule, "&Delete Module\tDel", "Delete the selected modules", nullptr, nullptr, 0, kMenuEdit},
        {kAddComment, "Add comment", "Insert a comment line", nullptr, nullptr, 0, kMenuEdit},
        {kRemoveComments, "Remove all comments", "Delete every comment line", nullptr, nullptr, 0, kMenuEdit},
        {kAddRepeatingField, "Add Repeating Field\tCtrl+A", "Add one repeat of the selected field's group", nullptr, nullptr, sep, kMenuEdit},
        {kDeleteRepeatingField, "Delete Repeating Field\tDel", "Remove the selected field's repeat", nullptr, nullptr, 0, kMenuEdit},
        {kEditFind, "&Find...\tCtrl+F", "Find a module by name, or text in a text window", "Ctrl+F", "edit-find", sep, kMenuEdit},
        // Ctrl+G is Get: going to a module takes Ctrl+M.
        {kGoToModule, "&Go to module...\tCtrl+M", "Select a module by its name or its operator's name and show it", "Ctrl+M", nullptr, 0, kMenuEdit},
        {kEditReplace, "R&eplace...\tCtrl+H", "Replace text in a text window", "Ctrl+H", "edit-find-replace", 0, kMenuEdit},
        {kSelectAll, "Select All", "Select every module", nullptr, nullptr, sep, kMenuEdit},
        {kHideField, "Hide Field\tAlt+H", "Hide or show the selected connection", nullptr, nullptr, 0, kMenuEdit},
        {kModuleSpecific, "Module Specific..", "Open the editor of the selected module's table or text", nullptr, nullptr, sep, kMenuEdit},
        {kSetTitleAuthor, "Set title,author", "Edit the program's title and author", nullptr, nullptr, sep, kMenuEdit},
        {kRemoveConstants, "remove C_CONSTANTs", "Write constant values into the inputs they feed", nullptr, nullptr, 0, kMenuEdit},
        {kReOrder, "re-Order", "Change module ordering for best signal flow", nullptr, nullptr, 0, kMenuEdit},

        // SuperModule.
        {kCombineModules, "Combine Modules", "Make one SuperModule of the selected modules", nullptr, nullptr, 0, kMenuSuperModule},
        {kBreakApart, "Break Apart", "Dissolve the selected SuperModule into its modules", nullptr, nullptr, 0, kMenuSuperModule},
        {kCreateFromFile, "Create from File", "Insert a Nodrel file as one SuperModule", nullptr, nullptr, sep, kMenuSuperModule},
        {kSaveToFile, "Save to File", "Write the selected SuperModule as a Nodrel file", nullptr, nullptr, 0, kMenuSuperModule},
        {kAddToLibrary, "Add to Library", "Keep the selected SuperModule in the library", nullptr, nullptr, 0, kMenuSuperModule},
        {kRename, "Rename", "Rename the selected SuperModule", nullptr, nullptr, sep, kMenuSuperModule},
        {kEditSuperModule, "Edit", "Edit the selected SuperModule in a window of its own", nullptr, nullptr, 0, kMenuSuperModule},
        {kHideInternals, "Hide Internals", "Hide every connection inside the selected SuperModule", nullptr, nullptr, 0, kMenuSuperModule},

        // Keys of the frame without a menu item: they act on the active view.
        {kCtrlA, "Ctrl+A", nullptr, "Ctrl+A", nullptr, kCmdFrameKey, kMenuNone},
        {kDeleteKey, "Delete", nullptr, "Del", nullptr, kCmdFrameKey, kMenuNone},
        {kFind, "Find", nullptr, "F2", nullptr, kCmdFrameKey, kMenuNone},
        {kFindNext, "Find next", nullptr, "F3", nullptr, kCmdFrameKey, kMenuNone},
        // Alt+H is also the Help menu's mnemonic: the program view takes the
        // key while it has the focus (and then runs this command), elsewhere
        // it opens Help.
        {kToggleConnection, "Hide/Reveal Connection", nullptr, nullptr, nullptr, kCmdFrameKey, kMenuNone},

        // View.
        {kViewAsNodrel, "as Nodrel", nullptr, nullptr, nullptr, check, kMenuView},
        {kViewAsGraphic, "as Graphic", "Show the program as boxes joined by wires", nullptr, nullptr, check, kMenuView},
        {kViewAsText, "as Text", "Edit the program as Nodrel text", nullptr, nullptr, 0, kMenuView},
        {kUndoTree, "Undo Tree", "Show the recorded changes", nullptr, nullptr, 0, kMenuView},
        {kShowAudio, "show Audio", "Show the audio connections", nullptr, nullptr, check | sep, kMenuView},
        {kShowControl, "show Control", "Show the control connections", nullptr, nullptr, check, kMenuView},
        {kShowMisc, "show Misc", "Show the user-object connections", nullptr, nullptr, check, kMenuView},
        {kShowUnconnects, "show unconnects", "Show connectors that are not connected", nullptr, nullptr, check, kMenuView},
        {kShowLineNumbers, "show Line Numbers", nullptr, nullptr, nullptr, check | sep, kMenuView},
        {kViewOverview, "Overview", "Show the whole program in a small window; drag its rectangle to move the view", nullptr, nullptr, check | sep, kMenuView},
        {kReposition, "re-Position", "Lay the program out again from its connections", nullptr, nullptr, sep, kMenuView},
        {kFont, "Font", "Choose the font of the text view", nullptr, nullptr, 0, kMenuView},
        {kZoomIn, "In\tAlt+", "Enlarge the view", "Alt++|Alt+=|<ZoomIn>", "zoom-in", 0, kMenuZoom},
        {kZoomOut, "Out\tAlt-", "Reduce the view", "Alt+-|<ZoomOut>", "zoom-out", 0, kMenuZoom},
        {kZoomToFit, "to Fit", "Move the program to the margins and fit it in the window", nullptr, "zoom-fit-best", 0, kMenuZoom},
        {kZoomSelected, "Selected", "Fit the selected modules in the window", nullptr, nullptr, 0, kMenuZoom},
        {kAlignLeft, "Left", "Line the selected modules up on the first one's left edge", nullptr, nullptr, 0, kMenuAlign},
        {kAlignTop, "Top", "Line the selected modules up on the first one's top edge", nullptr, nullptr, 0, kMenuAlign},
        {kRedraw, "Redraw", "Paint the view again", nullptr, nullptr, 0, kMenuView},
        {kViewToolbar, "&Toolbar", nullptr, nullptr, nullptr, check | sep, kBothView},
        {kViewStatusBar, "&Status Bar", nullptr, nullptr, nullptr, check, kBothView},

        // Preferences ▸ User Config stands first in both Preferences menus.
        {kUserConfig, "User Config", "Set the options and the drawing colours", nullptr, nullptr, 0, kMenuPrefs | kMenuFramePrefs},
        {kKeyboardShortcuts, "Keyboard Shortcuts...", "Choose the keys of the commands", nullptr, nullptr, 0, kMenuPrefs | kMenuFramePrefs},

        // Midi. Config stands in the frame's Midi menu and the program's
        // Preferences menu; its text becomes the transport's ("MIDI config").
        {kMidiConfig, "Config", "Set up the transport to the Vortan", nullptr, nullptr, 0, kMenuFrameMidi | kMenuPrefs},
        {kMidiGet, "&Get\tCtrl+G", "Fetch the program from the Vortan", "Ctrl+G", nullptr, 0, kMenuMidi},
        {kMidiSend, "&Send\tCtrl+S", "Send the program to the Vortan", "Ctrl+S", nullptr, 0, kMenuMidi},
        {kAddController, "Add Controller", "Open a window that sends MIDI controller values", nullptr, nullptr, 0, kMenuMidi},
        {kUpdateParams, "Update params", "Take the parameter values of the Vortan's program", nullptr, nullptr, 0, kMenuMidi},
        {kGetDbase, "Get Dbase", "Fetch the module database from the Vortan", nullptr, nullptr, 0, kMenuFrameMidi},
        {kConnect, "Connect", "Open the connection to the Vortan", nullptr, nullptr, 0, kBothMidi},
        {kDisconnect, "Disconnect", "Close the connection to the Vortan", nullptr, nullptr, 0, kBothMidi},
        {kSequenceEnable, "Sequence enable", "Show the user-object changes the Vortan sends", nullptr, nullptr, check, kMenuMidi},
        {kAddRemote, "Add *remote*", "Add an external control to a knob or fader", nullptr, nullptr, 0, kMenuMidi},

        {kGetUserFiles, "Get User Files", "Fetch the user files of the Vortan into a file", nullptr, nullptr, sep, kBothMidi},
        {kGetSetup, "Get Setup", "Fetch the setup of the Vortan into a file", nullptr, nullptr, 0, kBothMidi},
        {kSendUserFiles, "Send User Files", "Send user files from a file to the Vortan", nullptr, nullptr, 0, kBothMidi},
        {kSendSetup, "Send Setup", "Send a setup from a file to the Vortan", nullptr, nullptr, 0, kBothMidi},

        {kMidiMonitor, "MIDI Monitor", "List the messages sent to and received from the Vortan", nullptr, nullptr, sep, kBothMidi},

        // Preferences.
        {kCommsType, "Comms Type", "Choose MIDI, a serial line or a file for the Vortan", nullptr, nullptr, 0, kMenuFramePrefs | kMenuPrefs},
        {kHighSampleRates, "High Samp Rates", "Allow sample rates above 50 kHz", nullptr, nullptr, check, kMenuPrefs},
        {kNormalSampleRates, "Normal Samp Rates", "Sample rates up to 50 kHz", nullptr, nullptr, check, kMenuPrefs},

        // Window (the open windows follow these rows).
        {kWindowNew, "&New Window", "Open another window for the active program", nullptr, nullptr, 0, kMenuWindow},
        {kWindowCascade, "&Cascade", nullptr, nullptr, nullptr, 0, kMenuWindow},
        {kWindowTileHorz, "&Tile", nullptr, nullptr, nullptr, 0, kMenuWindow},
        {kNextPane, "Ne&xt Window", nullptr, "Ctrl+F6|<NextChild>", nullptr, 0, kMenuWindow},

        // Help.
        {kHelpIndex, "&Index", "Find a page of the manual by a word", nullptr, nullptr, 0, kBothHelp},
        {kDefaultHelp, "&Contents", "Open the manual at its front page", nullptr, "help-contents", 0, kBothHelp},
        {kOnModules, "on &Modules", "Describe the selected module's operator and its fields", nullptr, nullptr, 0, kBothHelp},
        {kHelpUsing, "&Using Help", "How to find your way in the manual", nullptr, nullptr, 0, kBothHelp},
        {kHelp, "&Help\tF1", "Open the manual's page for the window you work in", "F1", nullptr, sep, kBothHelp},
        {kContextHelp, "What's &This?", "Click on a part of the window to learn about it", "Shift+F1", "help-contextual", 0, kBothHelp},
        {kAppAbout, "&About Morvelin...", "Show the program's version", nullptr, "help-about", kCmdAboutRole | sep, kBothHelp},
    };
    // clang-format on
    return table;
}

// Searches the command table from the start and gives the first row with this id, or nullptr when
// there is none, so callers must test the result. The pointer leads into the static table: it
// stays valid and must not be deleted.
const CommandInfo* FindCommand(int id) {
    // The loop variable has to be a reference. With a copy, &c would point at a local that is gone
    // when the function returns.
    for (const CommandInfo& c : CommandTable())
        if (c.id == id) return &c;
    return nullptr;
}

// Each row gives a menu's id, title, a name that may be null, and the menu it is nested in. Titles
// are not unique, as "&File" belongs to both kMenuFrameFile and kMenuFile, so look menus up by id.
// A parent of kMenuNone marks a menu that is not nested; kMenuZoom and kMenuAlign name kMenuView,
// and that is what makes MenuRows place them inside View.
const std::vector<MenuInfo>& MenuTable() {
    // clang-format off
    static const std::vector<MenuInfo> table = {
        {kMenuFrameFile, "&File",        nullptr,            kMenuNone},
        {kMenuFrameView, "&View",        nullptr,            kMenuNone},
        {kMenuFrameHelp, "&Help",        nullptr,            kMenuNone},
        {kMenuFrameMidi, "&Midi",        "FrameMidiMenu",    kMenuNone},
        {kMenuFramePrefs, "&Preferences", "FramePreferencesMenu", kMenuNone},
        {kMenuFile,      "&File",        nullptr,            kMenuNone},
        {kMenuEdit,      "&Edit",        "EditMenu",         kMenuNone},
        {kMenuSuperModule, "&SuperModule", "SuperModuleMenu", kMenuNone},
        {kMenuView,      "&View",        "ViewMenu",         kMenuNone},
        {kMenuZoom,      "&Zoom",        "ZoomMenu",         kMenuView},
        {kMenuAlign,     "&Align",       "AlignMenu",        kMenuView},
        {kMenuMidi,      "&Midi",        "MidiMenu",         kMenuNone},
        {kMenuPrefs,     "&Preferences", "PreferencesMenu",  kMenuNone},
        {kMenuWindow,    "&Window",      nullptr,            kMenuNone},
        {kMenuHelp,      "&Help",        nullptr,            kMenuNone},
    };
    // clang-format on
    return table;
}

// Compares the whole id, not single bits, so a joined mask such as kBothFile matches no row and
// gives nullptr. Like FindCommand, it returns a pointer into a static table.
const MenuInfo* FindMenuInfo(MenuId id) {
    for (const MenuInfo& m : MenuTable())
        if (m.id == id) return &m;
    return nullptr;
}

// The menus of the frame's bar in display order. This list decides the order, not MenuTable, where
// Help comes before Midi; here Help stands last.
const std::vector<MenuId>& FrameMenuBar() {
    static const std::vector<MenuId> bar = {kMenuFrameFile, kMenuFrameView, kMenuFrameMidi,
                                            kMenuFramePrefs, kMenuFrameHelp};
    return bar;
}

// The bar that goes with a program. Zoom and Align are left out on purpose of nesting: they have a
// parent, and MenuRows already gives them as submenu rows of View, so listing them here would show
// them twice.
const std::vector<MenuId>& ProgramMenuBar() {
    static const std::vector<MenuId> bar = {kMenuFile, kMenuEdit,  kMenuSuperModule, kMenuView,
                                            kMenuMidi, kMenuPrefs, kMenuWindow,      kMenuHelp};
    return bar;
}

// Builds the rows of one menu in a single pass over the command table. For kMenuFrameFile the
// result is New, Open, separator, Print Setup, separator, the four recent-file rows, separator,
// Exit: 11 rows. The recent-file rows come out although they are flagged hidden, since that flag
// is not looked at here and is left to the caller. A menu with no matching command gives an empty
// list.
std::vector<MenuRow> MenuRows(MenuId menu) {
    std::vector<MenuRow> rows;
    // Submenus that already have their row, so that later commands of the same submenu do not add
    // it again.
    std::vector<MenuId> placed;
    // Adds a separator unless the list is empty or already ends in one, so a menu never starts
    // with a separator or shows two in a row. In kMenuFrameView the first command is kViewToolbar,
    // which asks for a separator; the result is still just Toolbar and Status Bar.
    auto separator = [&rows] {
        if (!rows.empty() && rows.back().kind != MenuRow::kSeparatorRow)
            rows.push_back({MenuRow::kSeparatorRow, cmd::kSeparator, kMenuNone});
    };
    for (const CommandInfo& c : CommandTable()) {
        if (c.menus & menu) {
            // The separator is tied to a command that really is in this menu. kCompareWithFile
            // asks for one too, but it is not in the frame's File menu, so that menu gets none
            // from it.
            if (c.flags & kCmdSeparatorBefore) separator();
            rows.push_back({MenuRow::kCommand, c.id, kMenuNone});
            // A command standing directly in this menu is finished here. If its mask also named a
            // submenu of this menu, it would not be the one to place that submenu.
            continue;
        }
        // A submenu of this menu stands where its first command does.
        for (const MenuInfo& m : MenuTable()) {
            // Takes direct children of this menu that the command itself belongs to. A submenu
            // without commands of its own therefore gets no row, and its contents come from a
            // separate MenuRows call with its id.
            if (m.parent != menu || !(c.menus & m.id)) continue;
            bool seen = false;
            for (MenuId p : placed) seen = seen || p == m.id;
            // For kMenuView, kZoomIn places the Zoom row after Font; kZoomOut, kZoomToFit and
            // kZoomSelected then find it placed and add nothing. kAlignLeft does the same for
            // Align, and Redraw follows.
            if (seen) continue;
            placed.push_back(m.id);
            // The command id is a filler here, the same one a separator row carries, so readers
            // must go by the row's kind and not by its id. The submenu is named by the last field.
            rows.push_back({MenuRow::kSubmenu, cmd::kSeparator, m.id});
        }
    }
    while (!rows.empty() && rows.back().kind == MenuRow::kSeparatorRow) rows.pop_back();
    return rows;
}

// Gives a text that replaces the table's own in one particular menu, or nullptr when the table's
// text stands. kCommsType reads "Comms" in the program's Preferences menu but keeps "Comms Type"
// in the frame's, since the menu must match exactly.
const char* MenuTextIn(MenuId menu, int id) {
    if (menu == kMenuPrefs && id == cmd::kCommsType) return "Comms";
    return nullptr;
}

// The toolbar from left to right: 11 commands in groups, with kSeparator marking the 4 gaps.
// kSeparator has no row in the command table, so test for it before looking up an entry. Unlike in
// MenuRows, nothing removes doubled or outer separators, so the list must be written as it should
// appear. Each command here has an icon name in the table; keep that true when adding one.
const std::vector<int>& ToolbarCommands() {
    using namespace cmd;
    static const std::vector<int> bar = {kFileNew,   kFileOpen,  kFileSave,   kSeparator,
                                         kEditCut,   kEditCopy,  kEditPaste,  kSeparator,
                                         kFilePrint, kSeparator, kZoomIn,     kZoomOut,
                                         kSeparator, kAppAbout,  kContextHelp};
    return bar;
}

}  // namespace morvelin
