// Every command of the editor in one place: its id, and one row of the
// command table with its menu text, status text, keys, icon and the menus
// it stands in. Menu, toolbar, accelerator and context-menu actions carry
// these ids, so a command is routed and its state updated by number,
// whichever of them triggered it. The GUI only turns the rows into
// QActions and QMenus.
//
// Adding a command: an id below, a row in CommandTable() (commands.cpp)
// naming its menu, and a handler in the OnCommand/OnUpdateCommand of the
// target that runs it (view, document, frame or application). A command
// of the views' pop-up menu also has a row in ContextMenuTable()
// (core/commands/context_menu.cpp), which takes the menu text from here
// unless it names its own.
#pragma once

#include <vector>

namespace morvelin::cmd {

// clang-format off
// Application and frame.
inline constexpr int kFileNew          = 57600;
inline constexpr int kFileOpen         = 57601;
inline constexpr int kFileClose        = 57602;
inline constexpr int kFileSave         = 57603;
inline constexpr int kFileSaveAs       = 57604;
inline constexpr int kFilePrintSetup   = 57606;
inline constexpr int kFilePrint        = 57607;
inline constexpr int kFilePrintPreview = 57608;
inline constexpr int kFileMru1         = 57616;  // 57616 .. 57619: the four recent files
inline constexpr int kAppAbout         = 57664;
inline constexpr int kAppExit          = 57665;
inline constexpr int kHelpIndex        = 57666;
inline constexpr int kHelpUsing        = 57667;
inline constexpr int kContextHelp      = 57668;
inline constexpr int kHelp             = 57669;
inline constexpr int kDefaultHelp      = 57670;
inline constexpr int kWindowNew        = 57648;
inline constexpr int kWindowArrange    = 57649;
inline constexpr int kWindowCascade    = 57650;
inline constexpr int kWindowTileHorz   = 57651;
inline constexpr int kWindowTileVert   = 57652;
inline constexpr int kNextPane         = 57680;
inline constexpr int kViewToolbar      = 59392;
inline constexpr int kViewStatusBar    = 59393;

// Editing (program views).
inline constexpr int kEditCut              = 57635;
inline constexpr int kEditCopy             = 57634;
inline constexpr int kEditPaste            = 57637;
inline constexpr int kEditUndo             = 57643;
inline constexpr int kEditRedo             = 57644;
inline constexpr int kEditFind             = 57636;  // Find... in text windows and program views
inline constexpr int kEditReplace          = 57641;  // Replace... in text windows
inline constexpr int kAddModule            = 32773;
inline constexpr int kDeleteModule         = 32774;
inline constexpr int kAddComment           = 32775;
inline constexpr int kRemoveCommentsToo    = 32776;  // no menu item
inline constexpr int kFind                 = 32778;  // F2
inline constexpr int kFindNext             = 32779;  // F3
inline constexpr int kViewOverview         = 32882;  // View > Overview
inline constexpr int kGoToModule           = 32881;  // Go to module... (Ctrl+M)
inline constexpr int kAddRepeatingField    = 32780;
inline constexpr int kDeleteRepeatingField = 32781;
inline constexpr int kSelectAll            = 32815;
inline constexpr int kHideField            = 32809;
inline constexpr int kToggleConnection     = 32800;  // Alt+H in the program view
inline constexpr int kCombineModules       = 32798;
inline constexpr int kBreakApart           = 32801;
inline constexpr int kCreateFromFile       = 32802;
inline constexpr int kSaveToFile           = 32803;
inline constexpr int kAddToLibrary         = 32804;
inline constexpr int kRename               = 32808;
inline constexpr int kEditSuperModule      = 32814;
inline constexpr int kHideInternals        = 32816;
inline constexpr int kModuleSpecific       = 32838;
inline constexpr int kOnModules            = 32836;
inline constexpr int kSetTitleAuthor       = 32839;
inline constexpr int kRemoveConstants      = 32843;
inline constexpr int kReOrder              = 32848;
inline constexpr int kRemoveComments       = 32852;
inline constexpr int kDeleteKey            = 4;      // Delete (accelerator)
inline constexpr int kCtrlA                = 32794;  // Ctrl+A (accelerator)

// View menu.
inline constexpr int kViewAsNodrel    = 32785;
inline constexpr int kViewAsText      = 32786;
inline constexpr int kViewAsGraphic   = 32787;
inline constexpr int kShowAudio       = 32788;
inline constexpr int kShowControl     = 32789;
inline constexpr int kShowMisc        = 32790;
inline constexpr int kReposition      = 32791;
inline constexpr int kShowUnconnects  = 32797;
inline constexpr int kZoomIn          = 32792;
inline constexpr int kZoomOut         = 32793;
inline constexpr int kFont            = 32796;
inline constexpr int kZoomToFit       = 32813;
inline constexpr int kRedraw          = 32830;
inline constexpr int kZoomSelected    = 32834;
inline constexpr int kUndoTree        = 32835;
inline constexpr int kShowLineNumbers = 32851;
inline constexpr int kAlignTop        = 32828;
inline constexpr int kAlignLeft       = 32829;
// File ▸ Export Picture... (ours).
inline constexpr int kExportPicture   = 32872;
// File ▸ Compare with File... / Compare with Saved (ours).
inline constexpr int kCompareWithFile  = 32874;
inline constexpr int kCompareWithSaved = 32875;
inline constexpr int kCompareWithKept  = 32877;  // a program from the device kept apart
inline constexpr int kCompareWithDevice = 32878;

// Midi and Preferences.
inline constexpr int kMidiSend         = 32771;
inline constexpr int kMidiGet          = 32772;
inline constexpr int kAddController   = 32783;
inline constexpr int kMidiConfig       = 32784;
inline constexpr int kGetDbase         = 32799;
inline constexpr int kUpdateParams     = 32810;
inline constexpr int kSequenceEnable   = 32811;
inline constexpr int kCommsType        = 32841;
inline constexpr int kDisconnect       = 32842;
inline constexpr int kGetUserFiles     = 32844;
inline constexpr int kGetSetup         = 32845;
inline constexpr int kSendUserFiles    = 32846;
inline constexpr int kSendSetup        = 32847;
inline constexpr int kMidiMonitor      = 32873;  // ours
inline constexpr int kConnect          = 32880;  // ours
inline constexpr int kAddRemote        = 32831;
inline constexpr int kEditRemote       = 32832;  // no menu item
inline constexpr int kUserConfig       = 32840;
inline constexpr int kKeyboardShortcuts = 32876;  // ours
inline constexpr int kHighSampleRates  = 32853;
inline constexpr int kNormalSampleRates = 32854;
// clang-format on

// A separator row of a menu, toolbar or context-menu table.
inline constexpr int kSeparator = -1;

}  // namespace morvelin::cmd

namespace morvelin {

// The menus, as bits: a command row names every menu it stands in. The
// frame's set (no document open) and the program set are separate menus
// even where they share a title.
enum MenuId : unsigned {
    kMenuNone = 0,
    kMenuFrameFile = 1u << 0,
    kMenuFrameView = 1u << 1,
    kMenuFrameHelp = 1u << 2,
    kMenuFile = 1u << 3,
    kMenuEdit = 1u << 4,
    kMenuView = 1u << 5,
    kMenuZoom = 1u << 6,  // a submenu of kMenuView
    kMenuMidi = 1u << 7,
    kMenuPrefs = 1u << 8,
    kMenuWindow = 1u << 9,
    kMenuHelp = 1u << 10,
    kMenuFrameMidi = 1u << 11,
    kMenuFramePrefs = 1u << 12,
    kMenuAlign = 1u << 13,  // a submenu of kMenuView
    kMenuSuperModule = 1u << 14,
};

enum CommandFlag : unsigned {
    kCmdCheckable = 1u << 0,
    kCmdSeparatorBefore = 1u << 1,  // a separator precedes it in its menus
    kCmdHidden = 1u << 2,           // shown only once given a text (the recent files)
    kCmdFrameKey = 1u << 3,         // a key of the frame without a menu item
    kCmdQuitRole = 1u << 4,         // the platform's Quit item
    kCmdAboutRole = 1u << 5,        // the platform's About item
};

struct CommandInfo {
    int id;
    const char* text;       // the menu text, '&' before the mnemonic, "\t" and the keys shown
    const char* statusTip;  // nullptr: none
    // The keys, the first the one shown: key names joined by '|' ("Ctrl+Z|Alt+Backspace"),
    // "<Name>" for the desktop's own keys of a standard action (<New>, <Open>, <Close>,
    // <SaveAs>, <Quit>, <ZoomIn>, <ZoomOut>, <NextChild>). nullptr: none.
    const char* keys;
    const char* icon;  // the desktop theme's icon name, nullptr: none
    unsigned flags;    // CommandFlag bits
    unsigned menus;    // MenuId bits
};

// Every command with an action, in menu order: within each menu its rows
// stand in table order.
const std::vector<CommandInfo>& CommandTable();
// The row of a command, or nullptr.
const CommandInfo* FindCommand(int id);

struct MenuInfo {
    MenuId id;
    const char* title;
    const char* objectName;  // nullptr: none
    MenuId parent;           // kMenuNone for a menu of the menu bar
};
const std::vector<MenuInfo>& MenuTable();
const MenuInfo* FindMenuInfo(MenuId id);

// The menu bar of the frame's own set and of the program set.
const std::vector<MenuId>& FrameMenuBar();
const std::vector<MenuId>& ProgramMenuBar();

// One row of a built menu: a command, a separator or a submenu.
struct MenuRow {
    enum Kind { kCommand, kSeparatorRow, kSubmenu } kind;
    int command;     // kCommand
    MenuId submenu;  // kSubmenu
    bool operator==(const MenuRow&) const = default;
};
// The rows of a menu: its commands in table order, a separator where a
// row asks for one (never first, last or doubled), and each submenu where
// its first command stands.
std::vector<MenuRow> MenuRows(MenuId menu);

// The text a command has in one menu where it differs from its row's
// (the program's Preferences menu says "Comms" for Comms Type); nullptr
// when the row's text stands.
const char* MenuTextIn(MenuId menu, int id);

// The toolbar's buttons, cmd::kSeparator between groups.
const std::vector<int>& ToolbarCommands();

}  // namespace morvelin
