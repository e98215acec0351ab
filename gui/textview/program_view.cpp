/*
 * Carries what a program view does apart from drawing: the selection, keys, commands, context menu
 * and each view's own specifier display. Keys, menu entries and display callbacks end in a change
 * to m_Selection or the program, after which selectionTouched brings the display, listeners and
 * command states up to date, and repaintDocument refreshes the document's views when the program
 * changed. Work that records undo steps runs inside a HistoryScope for this document. Views of all
 * documents sit in one shared list, which they join when built and leave when retired or
 * destroyed. A retired view outlives the event it is handling and is deleted afterwards.
 */
#include "gui/textview/program_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/commands/commands.h"
#include "core/commands/context_menu.h"
#include "core/edit/clipboard.h"
#include "core/edit/double_click.h"
#include "core/edit/edit_commands.h"
#include "core/edit/external_control.h"
#include "core/graphic/graphic_navigation.h"
#include "core/layout/module_layout.h"
#include "core/prefs/colours.h"
#include "core/prefs/remembered.h"
#include "core/program/caption_box.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/textview/text_edit.h"
#include "core/undo/undo.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/dialogs/go_to_module_dialog.h"
#include "gui/edit/edit_actions.h"
#include "gui/graphic/graphic_print.h"
#include "gui/graphic/overview_window.h"
#include "gui/graphic/picture_export.h"
#include "gui/help/help_window.h"
#include "gui/moduleeditors/module_editor.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/prefs/desktop_look.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/supermod/supermod_actions.h"
#include "gui/textview/bubble_window.h"

namespace morvelin {

namespace {

QColor toQColor(uint32_t c) { return ToQColor(c); }

// These two are shared by all views: the setting is read on the first call of GetBackgroundColour
// and kept for the rest of the run, so a later change of the stored value is not picked up here.
bool g_BackColourRead = false;
bool g_SysBackColour = false;

}  // namespace

// The selection gets its program before the document and the shared list learn of the view, so a
// caller that finds the view there can already use its selection.
ProgramView::ProgramView(CMorvelinDoc* doc, QWidget* parent)
    : NScrollView(parent), m_Document(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_ShowLineNumbers = ReadIntSetting(kQuentaraSection, kLineNumbersKey, 0) != 0;
    m_Font.Load(kNodrelFontSection);
    m_Selection.SetProgram(doc->Program());
    doc->AddView(this);

    // A little room between the window's edge and the text.
    setViewportMargins(6, 4, 0, 0);
    // Virtual calls made during construction stop at this class, so this first call does not reach
    // a derived view's lookChanged.
    takeLook();
    setAutoFillBackground(true);
    // The margins follow the desktop's light or dark look with the view.
    connect(DesktopLook::Instance(), &DesktopLook::Changed, this, &ProgramView::takeLook);

    m_Bubble = new BubbleWind(viewport());
    // What the bubble names moves away under a still pointer.
    connect(this, &NScrollView::ShownAreaMoved, m_Bubble, &QWidget::hide);
    m_Spec = new SpecDialog(this, this);
    // Undo and Redo typed in the display undo in this view's document (the
    // display shows only for the view in front, where the commands go).
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame())
            for (int id : {cmd::kEditUndo, cmd::kEditRedo})
                if (QAction* a = f->Action(id)) m_Spec->addAction(a);
    AllViews().push_back(this);
    // Only the interval is set here; the timer starts in showEvent, and only if the bubble setting
    // allows it.
    m_BubbleTimer.setInterval(500);
    connect(&m_BubbleTimer, &QTimer::timeout, this, &ProgramView::BubbleTick);
}

// The order matters: the view leaves the shared list first, so nothing walking that list meets it
// half destroyed, and the display goes while the selection and the document are still usable for
// its last commit. Erasing is harmless when Retire has already done it.
ProgramView::~ProgramView() {
    std::erase(AllViews(), this);
    m_BubbleTimer.stop();
    // The display commits an open edit into this view's program: it goes
    // while the view still stands.
    delete m_Spec;
    // Methods that use the display test this pointer, so a call that still arrives during the rest
    // of the destruction skips it.
    m_Spec = nullptr;
    // The editor's events must no longer pass through this view, whose members are about to go.
    if (m_Editor) m_Editor->removeEventFilter(this);
    // A retired view left its document (which may be gone by now).
    if (m_Retired) return;
    m_Font.Save();
    if (m_Document) m_Document->RemoveView(this);
}

// Counts the events of this view being handled; the last one done lets a
// retired view go. An event may delete the view itself (its deferred
// deletion): then there is nothing left to count.
struct ProgramView::Handling {
    explicit Handling(ProgramView* v) : view(v) { ++view->m_HandlingEvents; }
    ~Handling() {
        if (!view) return;
        // Handlers nest, so only the outermost one may delete. A context menu event counts 1, an
        // event handled while its menu is open makes it 2 and then 1 again, and a view retired by
        // the chosen command is released only when the count reaches 0.
        if (--view->m_HandlingEvents == 0 && view->m_DeleteWhenDone) {
            view->m_DeleteWhenDone = false;
            view->deleteLater();
        }
    }
    // Becomes null when the view is destroyed during the event, which is what the destructor above
    // tests before touching the counter.
    QPointer<ProgramView> view;
};

// Mouse, paint and context menu events of the viewport come through here and not through event(),
// so both functions have to count.
bool ProgramView::viewportEvent(QEvent* event) {
    Handling handling(this);
    return NScrollView::viewportEvent(event);
}

// Takes the view out of use at once but leaves its deletion for later. The flag is set first, so a
// second call returns immediately and the destructor knows that the font is saved and the document
// left. A value half typed in the in-place editor is dropped, while one in the display is
// committed, which is why the document is left only after that.
void ProgramView::Retire() {
    if (m_Retired) return;
    m_Retired = true;
    std::erase(AllViews(), this);
    m_BubbleTimer.stop();
    m_Bubble->hide();
    CancelFieldEdit();
    if (m_Spec) {
        m_Spec->CommitEdit();
        delete m_Spec;
        m_Spec = nullptr;
    }
    m_Font.Save();
    if (m_Document) m_Document->RemoveView(this);
    hide();
    // Inside an event of its own (a command chosen from its context menu)
    // the widget stays until that event is done.
    if (m_HandlingEvents > 0)
        m_DeleteWhenDone = true;
    else
        deleteLater();
}

// Makes this view continue where another view of the same document stood. The selection is copied
// as pointers to modules and fields, so both views must show the same program. The selection is in
// place before enteredMode and the scrolling run, and the display is moved last because it is
// filled from that selection.
void ProgramView::TakeOver(ProgramView& from) {
    NdrFile* p = m_Document->Program();
    const ModuleSelection& was = from.Selection();
    m_Selection.SetProgram(p);
    m_Selection.Clear();
    m_Selection.m_ShowOutputs = was.m_ShowOutputs;
    if (ModuleField* f = was.SelectedField()) {
        m_Selection.SelectField(f);
    } else {
        // The Control flag makes each module join those already selected; with 0, as RevealModule
        // passes, each would replace the one before and only the last would remain.
        for (Module* m : was.Modules()) m_Selection.SelectModule(m, kKeyControl);
    }
    m_Selection.Prune();
    enteredMode();
    if (Module* m = from.moduleInView()) bringIntoView(m);
    // The display on screen stays where it was, now this view's.
    if (from.m_Spec && from.m_Spec->isVisible() && m_Spec) {
        const QRect at = from.m_Spec->geometry();
        // Committed before hiding and before this view's display is filled, so the new display
        // reads the value just typed.
        from.m_Spec->CommitEdit();
        from.m_Spec->hide();
        RefreshSpecifierDisplay();
        m_Spec->setGeometry(at);
        m_Spec->show();
    }
    viewport()->update();
    selectionTouched();
}

// A selected field counts before selected modules, so its owner is the answer even when modules
// are selected too. Callers must expect null when nothing is selected.
Module* ProgramView::FocusModule() const {
    if (ModuleField* f = m_Selection.SelectedField()) return f->owner();
    return m_Selection.First();
}

// Returns false without a message when there is no program; a failed export shows a box with the
// error and its reason. This view is refreshed in either case.
bool ProgramView::ExportPicture(const std::string& path) {
    NdrFile* p = GetDocument()->Program();
    if (!p) return false;
    std::string error, reason;
    const bool ok = ExportProgramPicture(*p, path, error, &reason);
    if (!ok) detailBox(error, kExportPictureCaption, reason);
    ModelChanged();
    return ok;
}

void ProgramView::showGoneTo(Module* module) { RevealModule(module); }

void ProgramView::goToModuleCommand() {
    NdrFile* p = GetDocument()->Program();
    if (!p) return;
    GoToModuleDialog dialog(GoToCompletions(*p), this);
    if (dialog.exec() != QDialog::Accepted) return;
    Module* m = ResolveGoTo(*p, dialog.Name(), FocusModule());
    if (!m) {
        messageBox("No module or operator is named \"" + dialog.Name() + "\".", "Go to module",
                   BoxIcon::Information, BoxButtons::Ok);
        return;
    }
    showGoneTo(m);
}

QFont ProgramView::GetFont() const { return ToQFont(m_Font); }

// Only the setting is cached. The palette's base colour and the dark look are asked for on each
// call, so a change of the desktop's look takes effect at the next paint.
QColor ProgramView::GetBackgroundColour() const {
    if (!g_BackColourRead) {
        g_SysBackColour = ReadIntSetting(kDisplaySection, kSysBackColourKey, 0) != 0;
        g_BackColourRead = true;
    }
    return toQColor(ViewBackgroundColour(
        g_SysBackColour, FromQColor(QApplication::palette().color(QPalette::Base)), DarkLook()));
}

// The paint code fills only the viewport, so the margins around it get their colour from the
// widget's own Window role. Both use GetBackgroundColour, which keeps the margin and the text area
// the same colour.
void ProgramView::takeLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, GetBackgroundColour());
    setPalette(pal);
    lookChanged();
    viewport()->update();
}

void ProgramView::RefreshSpecifierDisplay() {
    if (m_Spec) m_Spec->Refresh(m_Selection, m_Document->Program());
}

// A function-local static exists from the first call on, so the list is ready whenever the first
// view is built. It holds plain pointers and owns nothing: a view has to remove itself.
std::vector<ProgramView*>& ProgramView::AllViews() {
    static std::vector<ProgramView*> views;
    return views;
}

// Hands the one visible display from the view that had it to the view now in front. If view A
// shows its display and B comes to the front, A's edit is committed, its rectangle kept and its
// display hidden, and B's opens at that rectangle. If B has no module to show, the rectangle waits
// for a later call.
void ProgramView::DisplayFollows(ProgramView* front) {
    if (!front || !front->m_Spec) return;
    // Where the display stood when a switch took it away, until a view in
    // front has a module to show there.
    static std::optional<QRect> pending;
    // Nothing called in this loop may create or retire a view, since that would change the list
    // being walked. Should several displays be visible, the last one in the list gives the
    // rectangle.
    for (ProgramView* v : AllViews()) {
        if (v == front || !v->m_Spec || !v->m_Spec->isVisible()) continue;
        v->m_Spec->CommitEdit();
        pending = v->m_Spec->geometry();
        v->m_Spec->hide();
    }
    if (!pending || front->m_Spec->isVisible()) return;
    front->RefreshSpecifierDisplay();
    if (!front->m_Spec->Grid().ShownModule()) return;
    front->m_Spec->setGeometry(*pending);
    pending.reset();
    front->m_Spec->show();
    front->m_Spec->raise();
}

void ProgramView::KeepDisplayInFront() {
    if (m_Spec && m_Spec->isVisible()) m_Spec->raise();
}

// Brings the selection down to one whole module after a value changed in the display: with three
// modules selected, or with a field selected, only the first module stays selected. The old
// selection is invalidated before that, while the area it covers is still known.
void ProgramView::SpecValueChanged(bool /*modified*/) {
    InvalidateSelection();
    if (Module* first = m_Selection.First()) {
        if (m_Selection.Count() != 1 || m_Selection.SelectedField())
            m_Selection.SelectModule(first, 0);
    }
    repaintDocument();
    selectionTouched();
}

// Selects the field pointed at in the display. The selection is invalidated before and after the
// change, so both the old and the new highlight are repainted. Action 3 goes on to do what a
// double click on the field does, which needs the field selected first.
void ProgramView::SpecPointAt(int action, ModuleField* field) {
    if (!field) return;
    InvalidateSelection();
    m_Selection.SetProgram(m_Document->Program());
    m_Selection.SelectField(field);
    InvalidateSelection();
    viewport()->update();
    selectionTouched();
    if (action == 3) DoubleClickSelection();
}

UndoGroup* ProgramView::SpecHistory() { return m_Document->UndoHistory(); }

void ProgramView::SpecActivated() { SetFrontHistory(m_Document->UndoHistory()); }

void ProgramView::ModelChanged() { viewport()->update(); }

void ProgramView::RefreshLayout() {
    Geometry().SetClientSize(viewport()->width(), viewport()->height());
}

// Extents are in logical units and are scaled by the zoom before the fixed parts are added: an
// extent of 400 at ratio 1.5 gives 600, plus the frame, the scroll bar and 16 pixels. The extent
// has to be current when this is called.
QSize ProgramView::ContentSizeHint() {
    const float r = Geometry().Ratio();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * frameWidth();
    // Room for a little margin right and below, and for both scroll bars
    // (the vertical one shows whenever the lines do not fit).
    const int w = int(float(Geometry().ExtentX()) * r) + frame + bar + 16;
    const int h = int(float(Geometry().ExtentY()) * r) + frame + bar + 16;
    return {w, h};
}

// Does nothing here, so in a view that does not override it the arrow keys are taken without
// effect.
void ProgramView::moveSelection(int, int) {}

void ProgramView::scrollToModuleLine(int) {}

// Has to run after each change of the selection, and after the change is complete, because the
// description, the display and the command states all read the selection as it is now. The
// comparison keeps an unchanged focus from being announced again.
void ProgramView::selectionTouched() {
    // Assistive technology hears which module and field has the focus.
    const QString focus = Tr(SelectionDescription(Selection()));
    if (focus != accessibleDescription()) {
        setAccessibleDescription(focus);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    RefreshSpecifierDisplay();
    emit selectionChanged();
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame()) f->UpdateCommandStates();
}

// For changes of the program itself: this view refreshes first, then the document updates its
// views and is told which one has already done so.
void ProgramView::repaintDocument() {
    ModelChanged();
    m_Document->UpdateAllViews(this);
}

void ProgramView::showExternalBox() { CaptionBox(kExternalCaption, kExternalText); }

// Has to be called before the press alters the selection, since it keeps the modules and the field
// as they are selected at that moment. The separate flag says whether a press time is held, so no
// time value needs a special meaning.
void ProgramView::rememberPress(QMouseEvent* event) {
    m_ButtonDown = true;
    m_PressPos = event->position().toPoint();
    m_ModulesBeforePress.clear();
    for (Module* m : m_Selection.Modules()) m_ModulesBeforePress.emplace_back(m);
    m_FieldBeforePress = LiveRef<ModuleField>(m_Selection.SelectedField());
    m_PressTime = event->timestamp();
    m_HavePressTime = true;
}

void ProgramView::DoubleClickSelection() {
    HistoryScope history(m_Document->UndoHistory());
    ModuleField* f = m_Selection.SelectedField();
    // The field can be null here, and the two cases that edit a value use it unchecked, so
    // DecideDoubleClick may choose them only while a field is selected. Remote editing goes
    // through OnCommand and so gets the same commit and undo grouping as the menu command.
    switch (DecideDoubleClick(editContext())) {
    case DoubleClickAction::kNothing: return;
    case DoubleClickAction::kEditRemote: OnCommand(cmd::kEditRemote); return;
    case DoubleClickAction::kShowSpecifier:
        if (m_Spec) {
            RefreshSpecifierDisplay();
            if (!m_Spec->isVisible()) m_Spec->show();
            m_Spec->raise();
        }
        return;
    case DoubleClickAction::kExternalBox: showExternalBox(); return;
    case DoubleClickAction::kUseAddRepeating:
        messageBox(kUseAddRepeatingText, kHelpfulCaption, BoxIcon::Information, BoxButtons::Ok);
        return;
    case DoubleClickAction::kEditValue: BeginFieldEdit(f); return;
    case DoubleClickAction::kEditInput: {
        NdrFile* program = m_Document->Program();
        if (program && RunEditInput(*program, *f, this)) repaintDocument();
        selectionTouched();
        return;
    }
    }
}

bool ProgramView::event(QEvent* event) {
    Handling handling(this);
    // Alt+H toggles the selected connection here; the menu bar would take
    // it as the Help menu's mnemonic.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but otherwise Alt must be the only modifier, so Ctrl+Alt+H
        // passes on. Accepting the override makes Qt deliver the key as a normal press, which
        // keyPressEvent turns into the command.
        if (k->key() == Qt::Key_H && (k->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            event->accept();
            return true;
        }
    }
    // What's This? over a module opens its operator's page; elsewhere the
    // view's own text says what the view is.
    if (event->type() == QEvent::WhatsThis || event->type() == QEvent::QueryWhatsThis) {
        // The event's position is relative to the whole widget, while hit-testing expects viewport
        // coordinates. With the margins of 6 and 4, the point (100, 50) becomes (94, 46).
        const QPoint at = viewport()->mapFrom(this, static_cast<QHelpEvent*>(event)->pos());
        if (Module* m = ModuleAtViewport(at)) {
            if (event->type() == QEvent::WhatsThis)
                HelpWindow::Instance()->ShowOperator(m->TypeName());
            event->accept();
            return true;
        }
    }
    return NScrollView::event(event);
}

// Keys handled here return without calling the base class, so the scroll area does not also scroll
// on arrows or page keys.
void ProgramView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_H &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        if (CMorvelinApp* app = CMorvelinApp::Instance())
            if (CMainFrame* f = app->MainFrame()) {
                f->RouteCommand(cmd::kToggleConnection);
                f->UpdateCommandStates();
            }
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: moveSelection(-1, 0); return;
    case Qt::Key_Right: moveSelection(1, 0); return;
    case Qt::Key_Up: moveSelection(0, -1); return;
    case Qt::Key_Down: moveSelection(0, 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: DoubleClickSelection(); return;
    case Qt::Key_Escape:
        // Invalidated before clearing, because an empty selection no longer tells which area was
        // highlighted.
        InvalidateSelection();
        m_Selection.Clear();
        viewport()->update();
        selectionTouched();
        return;
    case Qt::Key_PageDown:
        // Called only to move the position held in the geometry, so the bar values passed are
        // dummies and the result is ignored. ScrollTo with the position just reached then limits
        // it, updates the bars and shows the move.
        Geometry().Scroll(ScrollBarKind::Vertical, ScrollCode::PageDown, 0, 0, 1);
        ScrollTo(Geometry().ScrollX(), Geometry().ScrollY());
        return;
    case Qt::Key_PageUp:
        Geometry().Scroll(ScrollBarKind::Vertical, ScrollCode::PageUp, 0, 0, 1);
        ScrollTo(Geometry().ScrollX(), Geometry().ScrollY());
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            ScrollTo(0, 0);
        else
            ScrollTo(0, Geometry().ScrollY());
        return;
    case Qt::Key_End:
        // The full extent lies beyond the last scroll position, and ScrollTo limits it to the end
        // of the range. End without Ctrl is taken but does nothing.
        if (event->modifiers() & Qt::ControlModifier) ScrollTo(0, Geometry().ExtentY());
        return;
    default: break;
    }
    NScrollView::keyPressEvent(event);
}

void ProgramView::focusInEvent(QFocusEvent* event) {
    // Each view has its own display: the one of the view in use comes up.
    if (m_Spec && m_Spec->isVisible()) m_Spec->raise();
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame()) f->PruneProgramMenu();
    NScrollView::focusInEvent(event);
}

void ProgramView::showEvent(QShowEvent* event) {
    NScrollView::showEvent(event);
    // The hover timer runs from the first show on, in either rendering.
    if (m_FirstUpdate) {
        m_FirstUpdate = false;
        // Only zero or non-zero counts here: zero leaves the bubble off, and the interval stays
        // the one set in the constructor.
        if (ReadIntSetting(kQuentaraSection, kBubbleKey, 500) != 0) m_BubbleTimer.start();
    }
    viewport()->update();
}

// The menu is owned by the returned pointer although it also has a parent, so the caller must let
// it go before the parent is destroyed. Entries take their enabled state, and their text unless
// they bring their own, from the main window's actions, which is why the command states are
// updated before the loop.
std::unique_ptr<QMenu> ProgramView::BuildContextMenu(QWidget* parent, unsigned viewMask) {
    CMorvelinApp* app = CMorvelinApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("ContextMenu"));
    const unsigned state = ContextMenuState(m_Selection, CanPaste(editContext()));
    const auto items =
        BuildContextMenuItems(viewMask, state, ModuleSpecificMenuText(m_Selection),
                              [frame](int id) { return frame && frame->Action(id) != nullptr; });
    if (frame) frame->UpdateCommandStates();
    for (const ContextMenuItem& item : items) {
        if (item.command == cmd::kSeparator) {
            menu->addSeparator();
            continue;
        }
        // Neither the frame nor the action is tested, because the filter given to
        // BuildContextMenuItems refuses commands without an action, and all commands when there is
        // no frame.
        QAction* main = frame->Action(item.command);
        QString text = item.text.empty() ? main->text() : toQ(item.text);
        QAction* a = menu->addAction(text);
        a->setData(item.command);
        a->setEnabled(main->isEnabled());
        const int id = item.command;
        // The connection ends with this view. The handler uses only the frame and the number, as
        // the command it runs may retire the view.
        connect(a, &QAction::triggered, this, [frame, id] {
            frame->RouteCommand(id);
            frame->UpdateCommandStates();
        });
    }
    return menu;
}

// Replies of kinds other than 8 and 10 are ignored. The selection is cleared before the text is
// loaded, so it holds no module that the loading might replace.
void ProgramView::OnDeviceReply(int kind, const std::string& data) {
    if (kind != 8 && kind != 10) return;
    HistoryScope history(m_Document->UndoHistory());
    InvalidateSelection();
    m_Selection.Clear();
    m_Document->LoadReceivedText(data);
    repaintDocument();
    selectionTouched();
}

// Built anew for each use, so it reflects the current document. The program is dereferenced, so
// the document must have one.
EditContext ProgramView::editContext() {
    return EditContext{m_Document->Editing(), m_Selection, m_Document->Program()->database(),
                       &m_Find, newModulePlacer()};
}

// Looks at modules first and at the field's owner second, the reverse of FocusModule. Null means
// the hit touched neither.
Module* ProgramView::ModuleOfHit(const ModuleSelection& hit) {
    if (Module* m = hit.First()) return m;
    const ModuleField* f = hit.SelectedField();
    return f ? f->owner() : nullptr;
}

// A module inside others is shown through the outermost one: for C inside B inside A, A is
// selected and scrolled to. The climb also stops at a module that is its own parent, which would
// otherwise loop forever. A module whose outermost one is not in this program changes nothing.
void ProgramView::RevealModule(Module* module) {
    NdrFile* p = m_Document->Program();
    if (!p || !module) return;
    Module* top = module;
    while (top->m_Parent && top->m_Parent != top) top = top->m_Parent;
    if (!p->Contains(top)) return;
    m_Selection.SelectModule(top, 0);
    InvalidateSelection();
    selectionTouched();
    scrollToModuleLine(p->IndexOf(top));
}

bool ProgramView::runEditCommand(int id) {
    CommitFieldEdit();
    InvalidateSelection();
    // Made after the commit above, so the command sees the value just confirmed.
    EditContext ctx = editContext();
    if (IsSuperModCommand(id)) {
        RunSuperModCommand(id, ctx, this);
    } else if (id == cmd::kEditRemote) {
        // The dialog's changes are one entry in the history.
        Module* m = m_Selection.First();
        if (!m || !CanEditRemote(ctx)) return true;
        ScopedUndoGroup group("Edit remote");
        // The group is committed only if the dialog reports success and something was recorded, so
        // a cancelled or unchanged dialog puts no empty entry in the history.
        if (RunEditRemote(*m, this) && group.group()->HasSteps()) group.commit();
    } else {
        EditHost host;
        host.parent = this;
        host.scrollToLine = [this](int line) { scrollToModuleLine(line); };
        RunEditCommand(id, ctx, host);
    }
    if (id == cmd::kSelectAll)
        // Only this view's selection changed: what it covers is painted
        // again, the program is not laid out again.
        InvalidateSelection();
    else
        repaintDocument();
    selectionTouched();
    return true;
}

// Returns true when the command is dealt with, even if there was nothing to do, and false to let
// the caller look elsewhere. The commands tested first run before an open edit is committed; those
// after the commit see the typed value in the program.
bool ProgramView::OnCommand(int id) {
    if (id == cmd::kGoToModule) {
        goToModuleCommand();
        return true;
    }
    if (id == cmd::kViewOverview) {
        OverviewWindow* o = OverviewWindow::Instance(window());
        o->setVisible(!o->isVisible());
        if (o->isVisible()) {
            o->raise();
            o->Follow();
        }
        return true;
    }
    if (id == cmd::kExportPicture) {
        // The program's own name with .png, in the folder pictures went last.
        std::string name = std::filesystem::path(GetDocument()->GetPathName()).stem().string();
        // A document without a path is named after its title, and the stem is taken again because
        // a title may carry an extension: \"mill.ndr\" gives \"mill\" and so \"mill.png\".
        if (name.empty()) name = GetDocument()->GetTitle();
        name = std::filesystem::path(name).stem().string();
        if (name.empty()) name = "picture";
        const std::optional<std::string> file =
            ChooseRememberedSaveFile(kExportPictureFolderKey, "Export Picture", name + ".png",
                                     {{"PNG pictures (*.png)", "*.png"},
                                      {"SVG drawings (*.svg)", "*.svg"},
                                      {"PDF documents (*.pdf)", "*.pdf"}},
                                     "png");
        if (file) ExportPicture(*file);
        return true;
    }
    if (id == cmd::kShowUnconnects) {
        if (NdrFile* p = m_Document->Program()) {
            // The flag belongs to the program and not to the view, so the other views of the
            // document have to be refreshed too.
            p->m_ShowFlags ^= kShowUnconnected;
            repaintDocument();
        }
        return true;
    }
    // Edit ▸ Find... is the program's Find here.
    if (id == cmd::kEditFind) id = cmd::kFind;
    // The command records into this document's history, whichever
    // document is in front.
    HistoryScope history(m_Document->UndoHistory());
    // A value typed but not yet confirmed is part of the program before
    // any command runs; a refused one stops the command.
    if (!CommitFieldEdit()) return true;
    if (IsEditCommand(id) || id == cmd::kEditRemote || IsSuperModCommand(id))
        return runEditCommand(id);
    switch (id) {
    case cmd::kModuleSpecific: {
        CommitFieldEdit();
        Module* m = m_Selection.First();
        if (!m || ModuleSpecificMenuText(m_Selection).empty()) return true;
        if (RunModuleSpecific(*m, m_Selection.SelectedField(), this)) repaintDocument();
        selectionTouched();
        return true;
    }
    case cmd::kZoomIn: ZoomIn(); return true;
    case cmd::kZoomOut: ZoomOut(); return true;
    case cmd::kViewAsNodrel: {
        if (!SwitchToNodrelMode(m_Document->Program())) return true;
        // A graphic view gives its place to a text view, which starts at
        // its own zoom and takes over what this one showed.
        if (CMorvelinApp* app = CMorvelinApp::Instance();
            app && app->MatchViewsToMode(m_Document)) {
            // This view may have been retired by the call above. Its deletion is deferred, so
            // m_Document can still be read, and no view is named as already refreshed.
            m_Document->UpdateAllViews(nullptr);
            return true;
        }
        ScrollTo(0, 0);
        Geometry().ResetRatio();
        repaintDocument();
        return true;
    }
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
        CommitFieldEdit();
        RunPrint(*this, id == cmd::kFilePrintPreview);
        return true;
    // The edit is committed first so that the text opened contains it.
    case cmd::kViewAsText:
        CommitFieldEdit();
        if (CMorvelinApp* app = CMorvelinApp::Instance()) app->OpenProgramAsText(m_Document);
        return true;
    case cmd::kShowLineNumbers:
        // Changes this view and the stored setting. Other open views keep their own flag, and
        // views built later start from the stored value.
        m_ShowLineNumbers = !m_ShowLineNumbers;
        WriteIntSetting(kQuentaraSection, kLineNumbersKey, m_ShowLineNumbers ? 1 : 0);
        viewport()->update();
        return true;
    case cmd::kFont:
        if (ChooseFont(m_Font, this)) {
            m_Font.Save();
            viewport()->update();
        }
        return true;
    case cmd::kRedraw: viewport()->update(); return true;
    default: return false;
    }
}

// The counterpart of OnCommand: it fills in the state of a command without running it, and returns
// false for commands it does not know. A command added to one usually needs an entry in the other.
bool ProgramView::OnUpdateCommand(int id, CommandState& st) {
    if (id == cmd::kEditFind) id = cmd::kFind;
    if (IsSuperModCommand(id)) return UpdateSuperModCommand(id, editContext(), st);
    if (id == cmd::kEditRemote || IsEditCommand(id)) {
        const EditContext ctx = editContext();
        if (id == cmd::kEditRemote)
            st.enabled = CanEditRemote(ctx);
        else
            UpdateEditCommand(id, ctx, st);
        // Used when the history supplied no text of its own, so the entry never appears blank.
        if (id == cmd::kEditUndo && st.text.isEmpty()) st.text = QStringLiteral("&Undo\tCtrl+Z");
        return true;
    }
    switch (id) {
    case cmd::kModuleSpecific: {
        const std::string text = ModuleSpecificMenuText(m_Selection);
        st.enabled = !text.empty();
        st.text = text.empty() ? QStringLiteral("Module Specific..") : toQ(text);
        return true;
    }
    // If the editor was filled with 12 and now reads 125, Save is offered although the document is
    // still unmodified; typing it back to 12 withdraws the offer.
    case cmd::kFileSave:
        // In a program view Save is offered while there is something to
        // save, a value typed and not yet confirmed included. (A
        // SuperModule editing window saves into its SuperModule when it
        // closes.)
        st.enabled = !m_Document->IsSuperModuleEditor() &&
                     (m_Document->IsModified() || (m_Editor && m_Editor->isVisible() &&
                                                   fromQ(m_Editor->text()) != m_EditShown));
        return true;
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
    case cmd::kZoomIn:
    case cmd::kZoomOut:
    case cmd::kViewAsText:
    case cmd::kFont:
    case cmd::kRedraw: st.enabled = true; return true;
    case cmd::kGoToModule:
        st.enabled = m_Document->Program() && !NavigableModules(*m_Document->Program()).empty();
        return true;
    case cmd::kViewOverview: {
        // Here only to close it: it shows graphic views.
        const OverviewWindow* o = OverviewWindow::Existing();
        st.checkable = true;
        st.checked = o && o->isVisible();
        st.enabled = st.checked;
        return true;
    }
    case cmd::kExportPicture: st.enabled = m_Document->Program() != nullptr; return true;
    case cmd::kShowUnconnects:
        st.enabled = true;
        st.checkable = true;
        st.checked =
            m_Document->Program() && (m_Document->Program()->m_ShowFlags & kShowUnconnected);
        return true;
    case cmd::kViewAsNodrel:
        st.enabled = true;
        st.checkable = true;
        st.checked =
            m_Document->Program() && m_Document->Program()->GetViewMode() == ViewMode::kNodrel;
        return true;
    case cmd::kShowLineNumbers:
        // Line numbers exist only in the text lines, so the command is disabled while the view
        // does not show them, though its check mark still gives the stored choice.
        st.enabled = ShowsText();
        st.checkable = true;
        st.checked = m_ShowLineNumbers;
        return true;
    default: return false;
    }
}

}  // namespace morvelin
