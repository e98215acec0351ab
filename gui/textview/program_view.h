// The common base of the program views (the Nodrel text view and the
// graphic view): the document it shows, the selection, every editing
// command, the keyboard, the hover bubble, the in-place value editor, the
// specifier display and the context menu. A view draws the program in one
// rendering; the document window swaps it for a view of the other kind
// when the program's view mode changes.
#pragma once

#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "core/edit/edit_context.h"
#include "core/prefs/font_setting.h"
#include "core/textview/module_selection.h"
#include "gui/app/command_target.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/textview/nscroll_view.h"

class QLineEdit;
class QMenu;

namespace morvelin {

class CMorvelinDoc;
class BubbleWind;
class ModuleField;
struct LRect;

class ProgramView : public NScrollView, public CommandTarget, public SpecViewHost {
    Q_OBJECT
public:
    explicit ProgramView(CMorvelinDoc* doc, QWidget* parent = nullptr);
    ~ProgramView() override;

    CMorvelinDoc* GetDocument() const { return m_Document; }
    ModuleSelection& Selection() { return m_Selection; }
    const ModuleSelection& Selection() const { return m_Selection; }
    FontSetting& Font() { return m_Font; }
    bool ShowLineNumbers() const { return m_ShowLineNumbers; }

    // Repaints the modules of the selection.
    virtual void InvalidateSelection(bool erase = true) = 0;
    // The program changed (a command, Undo, another view): repaint; a view
    // that keeps a layout drops it.
    virtual void ModelChanged();
    // Selects the module alone (a module inside a SuperModule: the
    // SuperModule that shows it) and scrolls so that it can be seen.
    virtual void RevealModule(Module* module);
    // The module at a point of the viewport (the owner of a field hit
    // there), or nullptr.
    virtual Module* ModuleAtViewport(const QPoint& at) = 0;
    // Lays the program out now (tests and keyboard navigation use the
    // layout without waiting for a paint).
    virtual void RefreshLayout();
    // The size of the whole widget that shows the program in full at the
    // current zoom, as far as the rendering knows one.
    virtual QSize ContentSizeHint();
    // Opens the in-place editor over a field.
    void BeginFieldEdit(ModuleField* field);
    // Commits the in-place editor when it is open. False when its check
    // refused the typed value: the editor then stays open with that text
    // (after the check's box) so the user can fix it, and whatever was
    // about to happen (a close, a save, a command) should not go ahead.
    bool CommitFieldEdit();
    void CancelFieldEdit();
    QLineEdit* FieldEditor() const { return m_Editor; }
    // The device's answer to a request of this view: kinds 8 and 10 carry a
    // program as text, which replaces the document's program.
    void OnDeviceReply(int kind, const std::string& data);
    // The double-click rules for the current selection.
    void DoubleClickSelection();
    // The module the keyboard moves from and the focus mark is drawn on:
    // the selection's first module, or the owner of its field.
    Module* FocusModule() const;
    // File > Export Picture... to the path (the chooser's answer).
    bool ExportPicture(const std::string& path);

    // The program's view mode changed and this view, of the other kind,
    // takes the place of `from`: its selection, its specifier display on
    // screen and the module it showed come along.
    void TakeOver(ProgramView& from);
    // Leaves the document and the specifier display (a view of the other
    // kind has taken its place); the widget goes once no event of its own
    // is being handled any more.
    void Retire();
    bool Retired() const { return m_Retired; }

    // The hover bubble's tick (the timer calls it every 500 ms).
    virtual void BubbleTick() = 0;
    BubbleWind* Bubble() const { return m_Bubble; }
    bool BubbleTimerActive() const { return m_BubbleTimer.isActive(); }

    // The pop-up menu for the current selection (built from the mask table;
    // commands this build does not have are left out).
    std::unique_ptr<QMenu> BuildContextMenu(QWidget* parent, unsigned viewMask = 0x1);

    // The view's specifier display (created hidden with the view).
    SpecDialog* SpecifierDisplay() const { return m_Spec; }
    // The view in front changed: a specifier display on screen is that
    // view's, showing its selection (or nothing) where the other one was;
    // the other views' displays go, so no click edits a program not in front.
    static void DisplayFollows(ProgramView* front);
    // Keeps a display on screen above the main window (after a command
    // from the main window's menu).
    void KeepDisplayInFront();
    // Hands the selection and the program to the specifier display.
    void RefreshSpecifierDisplay();

    // SpecViewHost
    void SpecValueChanged(bool modified) override;
    void SpecPointAt(int action, ModuleField* field) override;
    void SpecActivated() override;
    UndoGroup* SpecHistory() override;

    // CommandTarget
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    void selectionChanged();

protected:
    QFont GetFont() const override;
    QColor GetBackgroundColour() const override;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Where the in-place editor of a field goes, logical units.
    virtual LRect FieldEditArea(ModuleField* field) = 0;
    // Whether the view draws the program as Nodrel lines.
    virtual bool ShowsText() const = 0;
    // The arrow keys step the selection through what the view shows.
    virtual void moveSelection(int dx, int dy);
    // Scrolls to the line of the program's module of that index where the
    // view shows lines (a Find, Go to module, an added module).
    virtual void scrollToModuleLine(int line);

    // What the editing commands work on in this view.
    EditContext editContext();
    static Module* ModuleOfHit(const ModuleSelection& hit);
    // Where modules added by a command go (none: where the program puts them).
    virtual const ModulePlacer* newModulePlacer() { return nullptr; }
    bool runEditCommand(int id);
    void selectionTouched();
    void repaintDocument();
    void showExternalBox();
    // The selection as it was before the latest press (see below).
    void rememberPress(QMouseEvent* event);
    // The look of the desktop changed (a view that keeps colours drops them).
    virtual void lookChanged() {}
    // The module the view shows at its top (lines) or middle (a picture),
    // and scrolling so that a module can be seen if it cannot now.
    virtual Module* moduleInView() = 0;
    virtual void bringIntoView(Module* module) = 0;
    // A view made for a change of the program's view mode is in place.
    virtual void enteredMode() {}
    // Go to module found one.
    virtual void showGoneTo(Module* module);
    void goToModuleCommand();

    // The press that started what the mouse does now.
    bool m_ButtonDown = false;
    QPoint m_PressPos;
    // The selection as it was before the latest press, and that press's
    // time: when a double-click follows a second press of its own, the
    // double-click acts on what the first press selected.
    std::vector<LiveRef<Module>> m_ModulesBeforePress;
    LiveRef<ModuleField> m_FieldBeforePress;
    quint64 m_PressTime = 0;
    bool m_HavePressTime = false;

    // Hover bubble.
    QTimer m_BubbleTimer;
    BubbleWind* m_Bubble = nullptr;
    QPoint m_PrevMouse;
    std::string m_LastStatus;

private:
    // The margins around the drawing take the background colour.
    void takeLook();

    CMorvelinDoc* m_Document;
    ModuleSelection m_Selection;
    FontSetting m_Font;
    bool m_ShowLineNumbers = false;
    FindState m_Find;  // Find (F2) and Find next (F3)
    bool m_FirstUpdate = true;
    // Events of this view being handled (an event loop may run inside one:
    // a context menu), and whether it goes when the last is done.
    int m_HandlingEvents = 0;
    bool m_Retired = false;
    bool m_DeleteWhenDone = false;
    struct Handling;

    SpecDialog* m_Spec = nullptr;
    static std::vector<ProgramView*>& AllViews();

    // In-place editor.
    QLineEdit* m_Editor = nullptr;
    LiveRef<ModuleField> m_EditField;
    std::string m_EditShown;
    bool m_Committing = false;
};

}  // namespace morvelin
