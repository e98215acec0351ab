#include "gui/textview/morvelin_view.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "core/commands/commands.h"
#include "core/commands/context_menu.h"
#include "core/edit/clipboard.h"
#include "core/edit/double_click.h"
#include "core/edit/edit_commands.h"
#include "core/edit/external_control.h"
#include "core/nodrel/field_text.h"
#include "core/prefs/colours.h"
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
#include "gui/edit/edit_actions.h"
#include "gui/graphic/graphic_print.h"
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

class QtTextMetrics : public TextMetrics {
public:
    explicit QtTextMetrics(const QFont& f) : m_Fm(f) {}
    int TextWidth(const std::string& t) const override { return m_Fm.horizontalAdvance(toQ(t)); }
    int TextHeight(const std::string&) const override { return m_Fm.height(); }

private:
    QFontMetrics m_Fm;
};

unsigned keyFlagsOf(Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (mods & Qt::ShiftModifier) k |= kKeyShift;
    if (mods & Qt::ControlModifier) k |= kKeyControl;
    return k;
}

bool g_BackColourRead = false;
bool g_SysBackColour = false;

}  // namespace

CMorvelinView::CMorvelinView(CMorvelinDoc* doc, QWidget* parent)
    : NScrollView(parent), m_Document(doc) {
    setObjectName(QStringLiteral("MorvelinView"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setWhatsThis(
        Tr("The program as Nodrel text: one line per module with its field values. "
           "Click a module name or a field to select it, Shift+click to select a range, "
           "Ctrl+click to add or remove a module. Double-click a value, or press Enter, "
           "to edit it. Drag modules onto another module to move them after it."));
    m_ShowLineNumbers = ReadIntSetting(kQuentaraSection, kLineNumbersKey, 0) != 0;
    m_Font.Load(kNodrelFontSection);
    m_Selection.SetProgram(doc->Program());
    doc->AddView(this);

    // A little room between the window's edge and the text.
    setViewportMargins(6, 4, 0, 0);
    takeLook();
    setAutoFillBackground(true);
    // The margins follow the desktop's light or dark look with the view.
    connect(DesktopLook::Instance(), &DesktopLook::Changed, this, &CMorvelinView::takeLook);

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
    m_BubbleTimer.setInterval(500);
    connect(&m_BubbleTimer, &QTimer::timeout, this, &CMorvelinView::BubbleTick);
}

CMorvelinView::~CMorvelinView() {
    std::erase(AllViews(), this);
    m_BubbleTimer.stop();
    // The display commits an open edit into this view's program: it goes
    // while the view still stands.
    delete m_Spec;
    m_Spec = nullptr;
    if (m_Editor) m_Editor->removeEventFilter(this);
    m_Font.Save();
    if (m_Document) m_Document->RemoveView(this);
}

QFont CMorvelinView::GetFont() const { return ToQFont(m_Font); }

QColor CMorvelinView::GetBackgroundColour() const {
    if (!g_BackColourRead) {
        g_SysBackColour = ReadIntSetting(kDisplaySection, kSysBackColourKey, 0) != 0;
        g_BackColourRead = true;
    }
    return toQColor(ViewBackgroundColour(
        g_SysBackColour, FromQColor(QApplication::palette().color(QPalette::Base)), DarkLook()));
}

void CMorvelinView::takeLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, GetBackgroundColour());
    setPalette(pal);
    // The kept layout holds the colours of the look it was made in.
    m_LayoutValid = false;
    viewport()->update();
}

TextLayoutOptions CMorvelinView::layoutOptions() const {
    TextLayoutOptions o;
    o.lineNumbers = m_ShowLineNumbers;
    o.showOutputs = m_Selection.m_ShowOutputs;
    o.level = m_Document->NestingLevel();
    o.skipHeadTail = m_Document->ParentView() != nullptr;
    o.textMode = ShowsText();
    if (!m_Document->OutsideTexts().empty()) o.shownTexts = &m_Document->OutsideTexts();
    return o;
}

bool CMorvelinView::ShowsText() const {
    // Mode 0 is text; this view shows a program stored in graphic mode (2)
    // as text too, keeping its stored mode.
    const NdrFile* p = m_Document->Program();
    return p && p->ShownAsText();
}

void CMorvelinView::buildLayout() {
    NdrFile* program = m_Document->Program();
    m_Selection.SetProgram(program);
    m_Selection.Prune();
    if (!program) return;
    const TextLayoutOptions o = layoutOptions();
    const QFont font = GetFont();
    LayoutKey key{ModelGeneration(), program->Generation(),
                  o.lineNumbers,     o.showOutputs,
                  o.skipHeadTail,    o.textMode,
                  o.level,           font.key()};
    if (m_LayoutValid && key == m_LayoutKey) return;
    // Built without the selection: the selection's colours are applied
    // while drawing, so selecting needs no new layout.
    m_Layout.Build(*program, nullptr, QtTextMetrics(font), o);
    Geometry().SetExtent(m_Layout.ExtentX(), m_Layout.ExtentY());
    m_LayoutKey = key;
    m_LayoutValid = true;
}

void CMorvelinView::RefreshLayout() {
    buildLayout();
    Geometry().SetClientSize(viewport()->width(), viewport()->height());
}

QSize CMorvelinView::ContentSizeHint() {
    buildLayout();
    const float r = Geometry().Ratio();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * frameWidth();
    // Room for a little margin right and below, and for both scroll bars
    // (the vertical one shows whenever the lines do not fit).
    const int w = int(float(Geometry().ExtentX()) * r) + frame + bar + 16;
    const int h = int(float(Geometry().ExtentY()) * r) + frame + bar + 16;
    return {w, h};
}

void CMorvelinView::DrawProgram(QPainter& p) {
    buildLayout();
    const QFontMetrics fm(PaintFont());
    const int ascent = fm.ascent();
    const QColor selBack = toQColor(ViewInkColour(ViewInk::SelectionBand));
    const QColor selText = toQColor(DrawColour(kSelectionColour));
    // Only the lines that meet the area being painted.
    QRect area = PaintRect();
    if (area.isEmpty()) area = viewport()->rect();
    const QRectF logical = p.transform().inverted().mapRect(QRectF(area));
    const std::vector<TextLine>& lines = m_Layout.Lines();
    auto first = std::lower_bound(lines.begin(), lines.end(), logical.top(),
                                  [](const TextLine& l, double y) { return l.top + l.height < y; });
    for (auto it = first; it != lines.end() && it->top <= logical.bottom(); ++it) {
        const TextLine& line = *it;
        for (const TextItem& item : line.items) {
            const QString text = toQ(item.text);
            if (item.greyBackground)
                p.fillRect(QRect(item.x, item.y, fm.horizontalAdvance(text), line.height),
                           toQColor(ViewInkColour(ViewInk::HiddenFieldBack)));
            const bool selected =
                item.kind == TextItemKind::Field
                    ? item.field.get() && item.field.get() == m_Selection.SelectedField()
                    : item.kind == TextItemKind::Name && !m_Selection.SelectedField() &&
                          m_Selection.Contains(item.module.get());
            if (selected) {
                // A soft band behind the selected text makes it easy to spot.
                p.fillRect(QRect(item.x - 2, item.y, fm.horizontalAdvance(text) + 4, line.height),
                           selBack);
            }
            p.setPen(selected ? selText : toQColor(item.colour));
            p.drawText(QPoint(item.x, item.y + ascent), text);
        }
    }
}

void CMorvelinView::InvalidateSelection(bool) {
    for (Module* m : m_Selection.Modules()) InvalidateLogical(m_Layout.InvalidateBand(m));
}

void CMorvelinView::RefreshSpecifierDisplay() {
    if (m_Spec) m_Spec->Refresh(m_Selection, m_Document->Program());
}

std::vector<CMorvelinView*>& CMorvelinView::AllViews() {
    static std::vector<CMorvelinView*> views;
    return views;
}

void CMorvelinView::DisplayFollows(CMorvelinView* front) {
    if (!front || !front->m_Spec) return;
    // Where the display stood when a switch took it away, until a view in
    // front has a module to show there.
    static std::optional<QRect> pending;
    for (CMorvelinView* v : AllViews()) {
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

void CMorvelinView::KeepDisplayInFront() {
    if (m_Spec && m_Spec->isVisible()) m_Spec->raise();
}

void CMorvelinView::SpecValueChanged(bool /*modified*/) {
    InvalidateSelection();
    if (Module* first = m_Selection.First()) {
        if (m_Selection.Count() != 1 || m_Selection.SelectedField())
            m_Selection.SelectModule(first, 0);
    }
    repaintDocument();
    selectionTouched();
}

void CMorvelinView::SpecPointAt(int action, ModuleField* field) {
    if (!field) return;
    InvalidateSelection();
    m_Selection.SetProgram(m_Document->Program());
    m_Selection.SelectField(field);
    InvalidateSelection();
    viewport()->update();
    selectionTouched();
    if (action == 3) DoubleClickSelection();
}

UndoGroup* CMorvelinView::SpecHistory() { return m_Document->UndoHistory(); }

void CMorvelinView::SpecActivated() { SetFrontHistory(m_Document->UndoHistory()); }

void CMorvelinView::ModelChanged() {
    m_LayoutValid = false;
    viewport()->update();
}

void CMorvelinView::selectionTouched() {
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

void CMorvelinView::repaintDocument() {
    ModelChanged();
    m_Document->UpdateAllViews(this);
}

void CMorvelinView::showExternalBox() { CaptionBox(kExternalCaption, kExternalText); }

void CMorvelinView::leftPress(const QPoint& pos, unsigned keyFlags) {
    InvalidateSelection();
    m_Selection.SetProgram(m_Document->Program());
    // Hit-testing starts the change count afresh: still 0, nothing was hit.
    m_Layout.HitTest(m_Selection, DeviceToLogical(pos), keyFlags);
    if (m_Selection.ChangeCount() == 0) m_Selection.Clear();
    CommitFieldEdit();
    if (ModuleField* f = m_Selection.SelectedField(); f && (f->m_Flags & kFieldExternal))
        showExternalBox();
    InvalidateSelection();
    viewport()->update();
    selectionTouched();
}

void CMorvelinView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        rememberPress(event);
        leftPress(m_PressPos, keyFlagsOf(event->modifiers()));
        event->accept();
        return;
    }
    NScrollView::mousePressEvent(event);
}

void CMorvelinView::rememberPress(QMouseEvent* event) {
    m_ButtonDown = true;
    m_PressPos = event->position().toPoint();
    m_ModulesBeforePress.clear();
    for (Module* m : m_Selection.Modules()) m_ModulesBeforePress.emplace_back(m);
    m_FieldBeforePress = LiveRef<ModuleField>(m_Selection.SelectedField());
    m_PressTime = event->timestamp();
    m_HavePressTime = true;
}

void CMorvelinView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_MousePos = DeviceToLogical(pos);
    if (ShowsText() && m_ButtonDown && (event->buttons() & Qt::LeftButton) && !m_Dragging &&
        (pos - m_PressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The mouse is held by this widget while the button is down.
        viewport()->setCursor(Qt::CrossCursor);
        m_Dragging = true;
    }
    NScrollView::mouseMoveEvent(event);
}

void CMorvelinView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        NScrollView::mouseReleaseEvent(event);
        return;
    }
    m_ButtonDown = false;
    if (m_Dragging && m_Selection.Count() > 0 && !m_Selection.SelectedField()) {
        ModuleSelection scratch;
        NdrFile* program = m_Document->Program();
        scratch.SetProgram(program);
        m_Layout.HitTest(scratch, DeviceToLogical(event->position().toPoint()), 0);
        // A field selects its module too: a drop on it moves the dragged
        // modules after that module, as a drop on the module's name does.
        Module* target = scratch.First();
        if (target && program) {
            const MoveResult r =
                MoveModulesOnto(*program, m_Selection, target, m_Document->UndoHistory());
            if (r == MoveResult::Moved) repaintDocument();
        }
    }
    viewport()->unsetCursor();
    m_Dragging = false;
    selectionTouched();
    event->accept();
}

void CMorvelinView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The first press has already selected what the double-click acts on;
    // hit-testing again would toggle a Ctrl+click back. Where the second
    // press was delivered too (same time as this event), its change is
    // taken back. A double-click that no press came before (synthesized)
    // is hit-tested as a press.
    const QPoint pos = event->position().toPoint();
    const bool afterPress =
        m_HavePressTime && event->timestamp() >= m_PressTime &&
        event->timestamp() - m_PressTime <= quint64(QApplication::doubleClickInterval()) &&
        (pos - m_PressPos).manhattanLength() < QApplication::startDragDistance() + 2;
    if (!afterPress) {
        leftPress(pos, keyFlagsOf(event->modifiers()));
    } else if (event->timestamp() == m_PressTime) {
        InvalidateSelection();
        m_Selection.SetProgram(m_Document->Program());
        m_Selection.Clear();
        if (ModuleField* f = m_FieldBeforePress.get()) {
            m_Selection.SelectField(f);
        } else {
            for (const LiveRef<Module>& m : m_ModulesBeforePress)
                if (Module* mod = m.get()) m_Selection.SelectModule(mod, kKeyControl);
        }
        m_Selection.Prune();
        InvalidateSelection();
        viewport()->update();
        selectionTouched();
    }
    m_HavePressTime = false;
    DoubleClickSelection();
    event->accept();
}

void CMorvelinView::DoubleClickSelection() {
    HistoryScope history(m_Document->UndoHistory());
    ModuleField* f = m_Selection.SelectedField();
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

void CMorvelinView::moveSelection(int dx, int dy) {
    buildLayout();
    const TextLayout::Step s = m_Layout.Neighbour(m_Selection, dx, dy);
    if (!s.module) return;
    InvalidateSelection();
    if (s.field)
        m_Selection.SelectField(s.field);
    else
        m_Selection.SelectModule(s.module, 0);
    const TextLine* line = m_Layout.LineOf(m_Selection.First());
    if (line) {
        LRect r = s.field ? m_Layout.FieldRect(s.field) : line->nameRect;
        r.top = line->top;
        r.bottom = line->top + line->height;
        EnsureVisible(r);
    }
    viewport()->update();
    selectionTouched();
}

bool CMorvelinView::event(QEvent* event) {
    // Alt+H toggles the selected connection here; the menu bar would take
    // it as the Help menu's mnemonic.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_H && (k->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            event->accept();
            return true;
        }
    }
    // What's This? over a module opens its operator's page; elsewhere the
    // view's own text says what the view is.
    if (event->type() == QEvent::WhatsThis || event->type() == QEvent::QueryWhatsThis) {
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

Module* CMorvelinView::ModuleAtViewport(const QPoint& at) {
    NdrFile* p = m_Document->Program();
    if (!p || !viewport()->rect().contains(at)) return nullptr;
    buildLayout();
    ModuleSelection scratch;
    scratch.SetProgram(p);
    const LPoint l = DeviceToLogical(at);
    if (!m_Layout.HitTest(scratch, l, 0)) return nullptr;
    return ModuleOfHit(scratch);
}

void CMorvelinView::keyPressEvent(QKeyEvent* event) {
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
        InvalidateSelection();
        m_Selection.Clear();
        viewport()->update();
        selectionTouched();
        return;
    case Qt::Key_PageDown:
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
        if (event->modifiers() & Qt::ControlModifier) ScrollTo(0, Geometry().ExtentY());
        return;
    default: break;
    }
    NScrollView::keyPressEvent(event);
}

void CMorvelinView::focusInEvent(QFocusEvent* event) {
    // Each view has its own display: the one of the view in use comes up.
    if (m_Spec && m_Spec->isVisible()) m_Spec->raise();
    if (CMorvelinApp* app = CMorvelinApp::Instance())
        if (CMainFrame* f = app->MainFrame()) f->PruneProgramMenu();
    NScrollView::focusInEvent(event);
}

void CMorvelinView::showEvent(QShowEvent* event) {
    NScrollView::showEvent(event);
    // The hover timer runs from the first show on, in either rendering.
    if (m_FirstUpdate) {
        m_FirstUpdate = false;
        if (ReadIntSetting(kQuentaraSection, kBubbleKey, 500) != 0) m_BubbleTimer.start();
    }
    viewport()->update();
}

void CMorvelinView::BubbleTick() {
    CMorvelinApp* app = CMorvelinApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame || frame->ActiveView() != this || !m_Bubble->MayShow()) {
        m_Bubble->hide();
        return;
    }
    const QPoint now = viewport()->mapFromGlobal(QCursor::pos());
    if (BubbleMouseMoved(LPoint{m_PrevMouse.x(), m_PrevMouse.y()}, LPoint{now.x(), now.y()})) {
        m_Bubble->hide();
    } else {
        const HoverTexts t = HoverTextsAt(m_Layout, m_Document->Program(), DeviceToLogical(now));
        if (t.status != m_LastStatus) {
            m_LastStatus = t.status;
            ui().setStatusText(t.status);
        }
        const LPoint a = Geometry().LogicalToDevice(t.anchor);
        m_Bubble->ShowAt(QPoint(a.x, a.y), toQ(t.bubble), LogicalToDevice(t.item));
    }
    m_PrevMouse = now;
}

std::unique_ptr<QMenu> CMorvelinView::BuildContextMenu(QWidget* parent, unsigned viewMask) {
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
        QAction* main = frame->Action(item.command);
        QString text = item.text.empty() ? main->text() : toQ(item.text);
        QAction* a = menu->addAction(text);
        a->setData(item.command);
        a->setEnabled(main->isEnabled());
        const int id = item.command;
        connect(a, &QAction::triggered, this, [frame, id] {
            frame->RouteCommand(id);
            frame->UpdateCommandStates();
        });
    }
    return menu;
}

void CMorvelinView::contextMenuEvent(QContextMenuEvent* event) {
    ModuleSelection scratch;
    scratch.SetProgram(m_Document->Program());
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    if (m_Layout.HitTest(scratch, DeviceToLogical(pos), 0) && m_Selection.Count() <= 1) {
        InvalidateSelection();
        if (ModuleField* f = scratch.SelectedField())
            m_Selection.SelectField(f);
        else
            m_Selection.SelectModule(scratch.First(), 0);
        viewport()->update();
        selectionTouched();
    }
    const std::unique_ptr<QMenu> menu = BuildContextMenu(this);
    if (!menu->isEmpty()) {
        QPoint at = event->globalPos();
        if (pos.x() >= viewport()->width() / 2) at.rx() -= menu->sizeHint().width();
        menu->exec(at);
    }
}

void CMorvelinView::OnDeviceReply(int kind, const std::string& data) {
    if (kind != 8 && kind != 10) return;
    HistoryScope history(m_Document->UndoHistory());
    InvalidateSelection();
    m_Selection.Clear();
    m_Document->LoadReceivedText(data);
    repaintDocument();
    selectionTouched();
}

EditContext CMorvelinView::editContext() {
    return EditContext{m_Document->Editing(), m_Selection, m_Document->Program()->database(),
                       &m_Find, newModulePlacer()};
}

bool CMorvelinView::textMode() const { return ShowsText(); }

Module* CMorvelinView::ModuleOfHit(const ModuleSelection& hit) {
    if (Module* m = hit.First()) return m;
    const ModuleField* f = hit.SelectedField();
    return f ? f->owner() : nullptr;
}

void CMorvelinView::RevealModule(Module* module) {
    NdrFile* p = m_Document->Program();
    if (!p || !module) return;
    Module* top = module;
    while (top->m_Parent && top->m_Parent != top) top = top->m_Parent;
    if (!p->Contains(top)) return;
    m_Selection.SelectModule(top, 0);
    InvalidateSelection();
    selectionTouched();
    if (ShowsText()) scrollToModuleLine(p->IndexOf(top));
}

void CMorvelinView::scrollToModuleLine(int line) {
    // `line` counts the program's modules; the view shows one line each
    // (a SuperModule window leaves out the head and the tail). A graphic
    // shows its found module itself.
    if (!ShowsText()) return;
    buildLayout();
    NdrFile* p = m_Document->Program();
    Module* m = p && line >= 0 && size_t(line) < p->Count() ? p->At(size_t(line)) : nullptr;
    if (const TextLine* l = m ? m_Layout.LineOf(m) : nullptr)
        ScrollTo(Geometry().ScrollX(), l->top);
    else if (line == 0)
        ScrollTo(Geometry().ScrollX(), 0);
}

bool CMorvelinView::runEditCommand(int id) {
    CommitFieldEdit();
    InvalidateSelection();
    EditContext ctx = editContext();
    if (IsSuperModCommand(id)) {
        RunSuperModCommand(id, ctx, this);
    } else if (id == cmd::kEditRemote) {
        // The dialog's changes are one entry in the history.
        Module* m = m_Selection.First();
        if (!m || !CanEditRemote(ctx)) return true;
        ScopedUndoGroup group("Edit remote");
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

bool CMorvelinView::OnCommand(int id) {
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
        if (SwitchToNodrelMode(m_Document->Program())) {
            ScrollTo(0, 0);
            Geometry().ResetRatio();
            repaintDocument();
        }
        return true;
    }
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
        CommitFieldEdit();
        RunPrint(*this, id == cmd::kFilePrintPreview);
        return true;
    case cmd::kViewAsText:
        CommitFieldEdit();
        if (CMorvelinApp* app = CMorvelinApp::Instance()) app->OpenProgramAsText(m_Document);
        return true;
    case cmd::kShowLineNumbers:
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

bool CMorvelinView::OnUpdateCommand(int id, CommandState& st) {
    if (id == cmd::kEditFind) id = cmd::kFind;
    if (IsSuperModCommand(id)) return UpdateSuperModCommand(id, editContext(), st);
    if (id == cmd::kEditRemote || IsEditCommand(id)) {
        const EditContext ctx = editContext();
        if (id == cmd::kEditRemote)
            st.enabled = CanEditRemote(ctx);
        else
            UpdateEditCommand(id, ctx, st);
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
    case cmd::kViewAsNodrel:
        st.enabled = true;
        st.checkable = true;
        st.checked =
            m_Document->Program() && m_Document->Program()->GetViewMode() == ViewMode::kNodrel;
        return true;
    case cmd::kShowLineNumbers:
        st.enabled = textMode();
        st.checkable = true;
        st.checked = m_ShowLineNumbers;
        return true;
    default: return false;
    }
}

}  // namespace morvelin
