// The main window: an MDI frame holding the program windows, with the
// menus, the toolbar, the status bar, the module database of the run and
// the sample-rate mode.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "core/commands/commands.h"
#include "core/commands/key_bindings.h"
#include "gui/app/command_target.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace morvelin {

class CMorvelinApp;
class CMorvelinDoc;
class ProgramView;
class CTextFrame;
class DeviceController;
struct DeviceCommandScope;
class NdrDbase;

inline constexpr const char* kFrameTitle = "Morvelin Windows Application";

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CMorvelinApp* app);
    ~CMainFrame() override;

    // The frame's create step: bars, menus, and the module database loaded
    // once (without the "No Module Database Loaded" box). False when the
    // window cannot be made.
    bool Create();

    NdrDbase& Database() { return *m_Database; }
    // The device link with its transport and the device commands.
    DeviceController* Device() const { return m_Device.get(); }
    // The status-bar field of the link.
    QLabel* LinkPane() const { return m_LinkPane; }
    QMdiArea* MdiArea() const { return m_MdiArea; }
    // [Mode] SampleMode: read when the frame is made, written back when it
    // goes; in between the process-wide mode of the attribute expressions.
    int SampleMode() const;
    void SetSampleMode(int mode);

    // The view of the active child window, or nullptr.
    ProgramView* ActiveView() const;
    CMorvelinDoc* ActiveDocument() const;
    // Puts a view in a new child window and shows it.
    QMdiSubWindow* AddChildWindow(ProgramView* view);
    // Views were swapped for views of another kind: the specifier display,
    // the command states and whoever follows the active view catch up.
    void ViewsSwapped();
    // The active general text window, or nullptr.
    CTextFrame* ActiveTextFrame() const;
    // The child window the user works in: the active one, or the one
    // active last while the program itself is not (a dialog, another
    // program in front).
    QMdiSubWindow* WorkingSubWindow() const;
    // Shows a general text window and makes it active.
    QMdiSubWindow* AddTextWindow(CTextFrame* child);
    // Destroys every child window (and so the views that refer to
    // documents) without asking; documents go after their windows.
    void DestroyChildWindows();

    // Adds a command to a menu of the program-document set (the menu is
    // made, before the Window menu, when that set has none of this title)
    // at run time. Commands of the editor itself get a row in the command
    // table (core/commands/commands.h) instead. Returns the command's action
    // (the existing one when the id has one already).
    QAction* AddProgramCommand(const QString& menuTitle, int id, const QString& text,
                               const QKeySequence& keys = QKeySequence());

    // The action that carries a command id (nullptr when the menus hold
    // none: commands that are not built are not in the menus).
    QAction* Action(int id) const { return m_Actions.value(id); }
    // The commands' keys in use ([Keys] over the table's).
    const KeyBindings& Keys() const { return m_KeyBindings; }
    // Gives the actions the keys and keeps them in [Keys].
    void SetKeys(const KeyBindings& keys);
    // The menu of the current menu set whose title, ignoring one leading
    // '&' and letter case, is `title`.
    QMenu* FindMenu(const QString& title) const;
    // The menus of both sets: resource 2 (no document) and resource 3
    // (a program document is active).
    const QList<QMenu*>& FrameMenus() const { return m_FrameMenus; }
    const QList<QMenu*>& ProgramMenus() const { return m_ProgramMenus; }
    // Refreshes the state of every action (after a command or a selection
    // change, and before a menu shows).
    void UpdateCommandStates();
    // Runs a command through the routing chain.
    bool RouteCommand(int id);

    // The window caption: the title string, " - " and the active
    // document's title.
    void UpdateCaption();

    // Deletes the optional program-menu items the settings switch off
    // (once per run, on the first focus of a program view).
    void PruneProgramMenu();

    // CommandTarget
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    void activeViewChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepInside(QMdiSubWindow* child) const;
    // Window > Cascade: the windows staggered, each keeping its size.
    void cascadeKeepingSizes();
    // The size a new program window opens at in the area as it is now.
    QSize programWindowSize(QMdiSubWindow* child, ProgramView* view) const;
    void createActions();
    // Puts the bindings' keys on the actions; a command given other keys
    // than the table's shows them in its menu text.
    void applyKeyBindings();
    void createMenus();
    // A menu of the table, with its rows and submenus.
    QMenu* buildMenu(MenuId id);
    void fillMenu(QMenu* menu, MenuId id);
    void createToolBar();
    // The commands' pictures, for the current light or dark look.
    void applyIcons();
    void createStatusBar();
    QAction* makeAction(int id, const QString& text, const QKeySequence& keys = {});
    void showMenuSet(bool program);
    void updateRecentFileActions();
    void updateWindowMenu();
    void onSubWindowActivated(QMdiSubWindow* w);
    void updateLockPanes(QKeyEvent* e);
    // The active windows a device command acts on.
    DeviceCommandScope deviceScope();

    CMorvelinApp* m_App;
    std::unique_ptr<NdrDbase> m_Database;
    std::unique_ptr<DeviceController> m_Device;  // refers to the database: goes first
    QMdiArea* m_MdiArea = nullptr;
    QToolBar* m_ToolBar = nullptr;
    QLabel* m_CapPane = nullptr;
    QLabel* m_NumPane = nullptr;
    QLabel* m_LinkPane = nullptr;
    QLabel* m_ScrlPane = nullptr;
    QHash<int, QAction*> m_Actions;
    KeyBindings m_KeyBindings;
    std::vector<int> m_Rebound;    // commands whose keys were changed this run
    QList<QMenu*> m_FrameMenus;    // resource 2: no document open
    QList<QMenu*> m_ProgramMenus;  // resource 3: a program document is active
    bool m_ProgramMenuShown = false;
    QMenu* m_WindowMenu = nullptr;
    QMenu* m_RecentMenuFrame = nullptr;
    QList<QAction*> m_RecentActions[2];
    QPointer<QMdiSubWindow> m_LastActive;
    bool m_Pruned = false;
};

}  // namespace morvelin
