/*
 * Checks the command table, the menus built from it and the context menu against one another. The
 * first test walks the table and the toolbar row by row, the second compares whole menus with
 * literal lists of ids, and the third looks up the context menu's commands in the same table. The
 * tests share no state and can run in any order. The helper below turns a menu's rows into plain
 * integers, so that a menu can be compared with a list in a single expectation.
 */
#include "core/commands/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/commands/context_menu.h"

namespace morvelin::testing {
namespace {

// Flattens a menu to one integer per row, in menu order. A submenu row has no command to report,
// so it becomes -100 minus its MenuId: a submenu whose id is 3 gives -103. This keeps it distinct
// from command ids as long as none of those is -100 or lower.
std::vector<int> Commands(MenuId menu) {
    std::vector<int> out;
    for (const MenuRow& r : MenuRows(menu))
        out.push_back(r.kind == MenuRow::kSubmenu ? -100 - static_cast<int>(r.submenu) : r.command);
    return out;
}

TEST(CommandTable, IdsAreUniqueAndEveryRowHasAText) {
    std::set<int> ids;
    for (const CommandInfo& c : CommandTable()) {
        // insert() reports false in second when the id is already in the set, so a duplicate fails
        // at its second row and the loop still goes on to the rest.
        EXPECT_TRUE(ids.insert(c.id).second) << "twice: " << c.id;
        // Fatal on purpose: the next check builds a std::string from this pointer, which must not
        // be null.
        ASSERT_NE(c.text, nullptr) << c.id;
        // Rows shown only once given a text are the recent files.
        EXPECT_EQ(std::string(c.text).empty(), (c.flags & kCmdHidden) != 0) << c.id;
        // A command stands in a menu or is a key of the frame.
        EXPECT_NE(c.menus == kMenuNone, (c.flags & kCmdFrameKey) == 0) << c.id;
    }
    // Wrapping one side in std::string makes this compare the characters, not the addresses of two
    // C strings.
    EXPECT_EQ(FindCommand(cmd::kReOrder)->statusTip,
              std::string("Change module ordering for best signal flow"));
    // The separator is only a marker in menu and toolbar lists and has no row of its own, which is
    // why loops that look up commands must skip it.
    EXPECT_EQ(FindCommand(cmd::kSeparator), nullptr);
    // Each toolbar button has a row and an icon.
    for (int id : ToolbarCommands()) {
        if (id == cmd::kSeparator) continue;
        // Stops the test here if the row is missing, since the next line dereferences the same
        // lookup.
        ASSERT_NE(FindCommand(id), nullptr) << id;
        EXPECT_NE(FindCommand(id)->icon, nullptr) << id;
    }
}

TEST(CommandTable, MenusInTableOrderWithSeparatorsAndSubmenus) {
    using namespace cmd;
    const int S = kSeparator;
    // Must use the same encoding as Commands(), or the View menu's submenu rows will not match.
    const int zoom = -100 - static_cast<int>(kMenuZoom);
    const int align = -100 - static_cast<int>(kMenuAlign);
    // Each case holds the complete contents of one menu. The vectors are compared whole, so
    // adding, removing or moving a command or separator in a listed menu means editing its case
    // too.
    const struct {
        MenuId menu;
        std::vector<int> rows;
    } cases[] = {
        {kMenuFrameFile,
         {kFileNew, kFileOpen, S, kFilePrintSetup, S, kFileMru1, kFileMru1 + 1, kFileMru1 + 2,
          kFileMru1 + 3, S, kAppExit}},
        {kMenuFile,
         {kFileNew, kFileOpen,        kFileClose,        kFileSave,          kFileSaveAs,
          S,        kFilePrintSetup,  kFilePrint,        kFilePrintPreview,  kExportPicture,
          S,        kCompareWithFile, kCompareWithSaved, kCompareWithDevice, kCompareWithKept,
          S,        kFileMru1,        kFileMru1 + 1,     kFileMru1 + 2,      kFileMru1 + 3,
          S,        kAppExit}},
        {kMenuEdit,
         {kEditUndo,
          kEditRedo,
          S,
          kEditCut,
          kEditCopy,
          kEditPaste,
          S,
          kAddModule,
          kDeleteModule,
          kAddComment,
          kRemoveComments,
          S,
          kAddRepeatingField,
          kDeleteRepeatingField,
          S,
          kEditFind,
          kGoToModule,
          kEditReplace,
          S,
          kSelectAll,
          kHideField,
          S,
          kModuleSpecific,
          S,
          kSetTitleAuthor,
          kRemoveConstants,
          kReOrder}},
        // A separator that would stand first is left out.
        {kMenuFrameView, {kViewToolbar, kViewStatusBar}},
        {kMenuView,
         {kViewAsNodrel,
          kViewAsGraphic,
          kViewAsText,
          kUndoTree,
          S,
          kShowAudio,
          kShowControl,
          kShowMisc,
          kShowUnconnects,
          S,
          kShowLineNumbers,
          S,
          kViewOverview,
          S,
          kReposition,
          kFont,
          zoom,
          align,
          kRedraw,
          S,
          kViewToolbar,
          kViewStatusBar}},
        {kMenuSuperModule,
         {kCombineModules, kBreakApart, S, kCreateFromFile, kSaveToFile, kAddToLibrary, S, kRename,
          kEditSuperModule, kHideInternals}},
        {kMenuZoom, {kZoomIn, kZoomOut, kZoomToFit, kZoomSelected}},
        {kMenuAlign, {kAlignLeft, kAlignTop}},
        {kMenuFramePrefs, {kUserConfig, kKeyboardShortcuts, kCommsType}},
        {kMenuPrefs,
         {kUserConfig, kKeyboardShortcuts, kMidiConfig, kCommsType, kHighSampleRates,
          kNormalSampleRates}},
        {kMenuWindow, {kWindowNew, kWindowCascade, kWindowTileHorz, kNextPane}},
        {kMenuFrameHelp,
         {kHelpIndex, kDefaultHelp, kOnModules, kHelpUsing, S, kHelp, kContextHelp, S, kAppAbout}},
        {kMenuHelp,
         {kHelpIndex, kDefaultHelp, kOnModules, kHelpUsing, S, kHelp, kContextHelp, S, kAppAbout}},
    };
    // The title is looked up only when the comparison fails, to name the menu in the message; a
    // mismatch does not stop the remaining cases.
    for (const auto& c : cases) EXPECT_EQ(Commands(c.menu), c.rows) << FindMenuInfo(c.menu)->title;
    // Every menu of both bars, and each submenu, is in the menu table.
    for (const auto* bar : {&FrameMenuBar(), &ProgramMenuBar()})
        for (MenuId m : *bar) EXPECT_NE(FindMenuInfo(m), nullptr) << m;
    EXPECT_EQ(FindMenuInfo(kMenuZoom)->parent, kMenuView);
}

// The context menu takes its commands from the same ids; those of its
// rows that have an action here name a command of the table.
TEST(CommandTable, ContextMenuRowsWithActionsAreInTheTable) {
    const std::set<int> notBuilt = {cmd::kModuleSpecific};
    for (const ContextMenuEntry& e : ContextMenuTable()) {
        if (e.command == cmd::kSeparator || notBuilt.count(e.command)) continue;
        EXPECT_NE(FindCommand(e.command), nullptr) << e.command;
    }
}

}  // namespace
}  // namespace morvelin::testing
