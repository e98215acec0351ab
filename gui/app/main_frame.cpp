#include "gui/app/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <optional>

#include "core/commands/commands.h"
#include "core/dbase/ndr_dbase.h"
#include "core/help/help_pages.h"
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/undo/undo.h"
#include "gui/app/child_frame.h"
#include "gui/app/command_icons.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/text_frame.h"
#include "gui/app/ui_texts.h"
#include "gui/app/window_icon_guard.h"
#include "gui/comms/device_controller.h"
#include "gui/comms/midi_controller_dialog.h"
#include "gui/comms/user_object_window.h"
#include "gui/diff/compare_window.h"
#include "gui/graphic/graphic_print.h"
#include "gui/graphic/graphic_view.h"
#include "gui/graphic/overview_window.h"
#include "gui/help/help_window.h"
#include "gui/prefs/desktop_look.h"
#include "gui/prefs/key_shortcuts_dialog.h"
#include "gui/textdoc/text_view.h"
#include "gui/textview/program_view.h"

namespace morvelin {

namespace {

// The keys of a command row: key names joined by '|', "<Name>" for the
// desktop's own keys of a standard action.
QList<QKeySequence> keySequences(const char* keys) { return KeySequencesOf(SplitKeys(keys)); }

QString stripAmpersand(QString t) {
    if (t.startsWith(QLatin1Char('&'))) t.remove(0, 1);
    return t;
}
}  // namespace

CMainFrame::CMainFrame(CMorvelinApp* app) : m_App(app), m_Database(std::make_unique<NdrDbase>()) {
    setObjectName(QStringLiteral("MainFrame"));
    // The mode of the run: the attribute expressions and the High/Normal
    // Samp Rates commands read and change it.
    morvelin::SetSampleMode(ReadIntSetting(kModeSection, kSampleModeKey, 0) != 0 ? 1 : 0);
}

int CMainFrame::SampleMode() const { return morvelin::SampleMode(); }
void CMainFrame::SetSampleMode(int mode) { morvelin::SetSampleMode(mode); }

CMainFrame::~CMainFrame() {
    // Controller windows still open record themselves, then the link goes.
    for (auto* w : findChildren<MidiControllerDialog*>()) delete w;
    m_Device.reset();
    WriteIntSetting(kModeSection, kSampleModeKey, morvelin::SampleMode());
    morvelin::ClearSampleMode();
    if (auto* qtUi = dynamic_cast<QtUi*>(&ui())) qtUi->setStatusBar(nullptr);
    // Child windows (and so the views that refer to documents) go first.
    DestroyChildWindows();
    // A comparison holds a program of its own whose fields read the
    // database: it goes before the database does (the frame's members
    // go before Qt deletes the frame's children).
    for (auto* w : findChildren<CompareWindow*>()) delete w;
}

void CMainFrame::DestroyChildWindows() {
    if (!m_MdiArea) return;
    // The area owns its windows; they are destroyed now, without their
    // close question.
    qDeleteAll(m_MdiArea->subWindowList());
}

bool CMainFrame::Create() {
    m_MdiArea = new QMdiArea(this);
    m_MdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_MdiArea->setViewMode(QMdiArea::SubWindowView);
    m_MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_MdiArea);
    connect(m_MdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::onSubWindowActivated);
    // Back from another program: the front document's file may have been
    // made read-only, or writable, meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            if (CMorvelinDoc* d = ActiveDocument()) d->CheckFileWritable();
    });

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    // The device link: piece size, address, the transport (asked for at
    // the first start) and the configuration notice.
    m_Device = std::make_unique<DeviceController>(this, *m_Database);
    m_Device->SetProgramOpener(
        [this](const std::string& text) { return m_App->OpenArrivedProgram(text) != nullptr; });
    m_Device->ConfigureLink();
    RestoreControllerWindows(this, m_Device->Link());
    showMenuSet(false);
    setAcceptDrops(true);
    setWindowIcon(QIcon(QStringLiteral(":/morvelin/morvelin.png")));
    qApp->installEventFilter(this);
    // A comfortable share of the screen, never more than it has.
    QSize size(1100, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = QSize(std::max(std::min(640, avail.width()), avail.width() * 4 / 5),
                     std::max(std::min(480, avail.height()), avail.height() * 4 / 5));
    }
    resize(size);
    UpdateCaption();

    // The module database of the run, loaded once without its message:
    // the first New or Open reports a missing database.
    m_App->EnsureDatabase(false);
    return true;
}

QAction* CMainFrame::makeAction(int id, const QString& text, const QKeySequence& keys) {
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    if (!keys.isEmpty()) a->setShortcut(keys);
    connect(a, &QAction::triggered, this, [this, id] {
        RouteCommand(id);
        if (ProgramView* v = ActiveView()) v->KeepDisplayInFront();
        UpdateCommandStates();
    });
    m_Actions.insert(id, a);
    return a;
}

void CMainFrame::createActions() {
    for (const CommandInfo& c : CommandTable()) {
        QAction* a = makeAction(c.id, Tr(c.text));
        if (c.keys) a->setShortcuts(keySequences(c.keys));
        if (c.statusTip) a->setStatusTip(Tr(c.statusTip));
        if (c.flags & kCmdCheckable) a->setCheckable(true);
        if (c.flags & kCmdHidden) a->setVisible(false);
        if (c.flags & kCmdQuitRole) a->setMenuRole(QAction::QuitRole);
        if (c.flags & kCmdAboutRole) a->setMenuRole(QAction::AboutRole);
        if (c.flags & kCmdFrameKey) addAction(a);
    }
    m_KeyBindings.Load();
    applyKeyBindings();
}

void CMainFrame::applyKeyBindings() {
    for (const CommandInfo& c : CommandTable()) {
        QAction* a = Action(c.id);
        if (!a || (c.flags & kCmdHidden)) continue;
        const bool rebound = std::find(m_Rebound.begin(), m_Rebound.end(), c.id) != m_Rebound.end();
        if (m_KeyBindings.IsDefault(c.id) && !rebound) continue;
        if (!rebound) m_Rebound.push_back(c.id);
        const QList<QKeySequence> keys = KeySequencesOf(m_KeyBindings.Keys(c.id));
        a->setShortcuts(keys);
        QString text = tr(c.text);
        if (!m_KeyBindings.IsDefault(c.id)) {
            if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) text.truncate(tab);
            if (!keys.isEmpty())
                text += QLatin1Char('\t') + keys.front().toString(QKeySequence::NativeText);
        }
        a->setText(text);
    }
}

void CMainFrame::SetKeys(const KeyBindings& keys) {
    m_KeyBindings = keys;
    m_KeyBindings.Save();
    applyKeyBindings();
    UpdateCommandStates();
}

QMenu* CMainFrame::buildMenu(MenuId id) {
    const MenuInfo* info = FindMenuInfo(id);
    auto* m = new QMenu(Tr(info->title), this);
    if (info->objectName) m->setObjectName(QString::fromLatin1(info->objectName));
    if (id == kMenuFrameFile || id == kMenuFile)
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateRecentFileActions);
    if (id == kMenuWindow) {
        m_WindowMenu = m;
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateWindowMenu);
    }
    fillMenu(m, id);
    connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    return m;
}

void CMainFrame::fillMenu(QMenu* menu, MenuId id) {
    for (const MenuRow& row : MenuRows(id)) {
        switch (row.kind) {
        case MenuRow::kCommand:
            if (const char* text = MenuTextIn(id, row.command)) {
                // The same command under this menu's own text: a second
                // action that runs it and follows its state.
                QAction* command = Action(row.command);
                auto* named = new QAction(QString::fromUtf8(text), menu);
                named->setData(row.command);
                named->setStatusTip(command->statusTip());
                connect(named, &QAction::triggered, command, &QAction::trigger);
                connect(command, &QAction::changed, named, [named, command] {
                    named->setEnabled(command->isEnabled());
                    named->setVisible(command->isVisible());
                });
                named->setEnabled(command->isEnabled());
                menu->addAction(named);
            } else {
                menu->addAction(Action(row.command));
            }
            break;
        case MenuRow::kSeparatorRow: menu->addSeparator(); break;
        case MenuRow::kSubmenu: menu->addMenu(buildMenu(row.submenu)); break;
        }
    }
}

void CMainFrame::createMenus() {
    m_FrameMenus.clear();
    for (MenuId id : FrameMenuBar()) m_FrameMenus << buildMenu(id);
    m_ProgramMenus.clear();
    for (MenuId id : ProgramMenuBar()) m_ProgramMenus << buildMenu(id);
}

QAction* CMainFrame::AddProgramCommand(const QString& menuTitle, int id, const QString& text,
                                       const QKeySequence& keys) {
    QAction* a = Action(id);
    if (!a) a = makeAction(id, text, keys);
    QMenu* menu = nullptr;
    for (QMenu* m : m_ProgramMenus)
        if (stripAmpersand(m->title()).compare(stripAmpersand(menuTitle), Qt::CaseInsensitive) == 0)
            menu = m;
    if (!menu) {
        menu = new QMenu(menuTitle, this);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        const qsizetype at = m_ProgramMenus.indexOf(m_WindowMenu);
        m_ProgramMenus.insert(at < 0 ? m_ProgramMenus.size() : at, menu);
        if (m_ProgramMenuShown) showMenuSet(true);
    }
    menu->addAction(a);
    return a;
}

void CMainFrame::applyIcons() {
    for (const CommandInfo& c : CommandTable())
        if (c.icon)
            if (QAction* a = Action(c.id)) a->setIcon(commandIcon(c.icon));
    if (!m_ToolBar) return;
    for (QAction* a : m_ToolBar->actions())
        if (!a->isSeparator()) a->setIcon(withDisabledLook(a->icon(), m_ToolBar->iconSize()));
}

void CMainFrame::createToolBar() {
    m_ToolBar = addToolBar(Tr("Standard"));
    m_ToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_ToolBar->setMovable(false);
    m_ToolBar->setIconSize(QSize(20, 20));
    for (int id : ToolbarCommands()) {
        if (id == cmd::kSeparator)
            m_ToolBar->addSeparator();
        else
            m_ToolBar->addAction(Action(id));
    }
    applyIcons();
    // Pictures drawn in the palette's colours are drawn again when the
    // desktop switches between light and dark.
    connect(DesktopLook::Instance(), &DesktopLook::Changed, this, &CMainFrame::applyIcons);
    for (QAction* a : m_ToolBar->actions())
        if (!a->isSeparator()) {
            a->setToolTip(a->text()
                              .section(QLatin1Char('\t'), 0, 0)
                              .remove(QLatin1Char('&'))
                              .remove(QStringLiteral("...")));
        }
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_CapPane = new QLabel(QStringLiteral("CAP"), bar);
    m_NumPane = new QLabel(QStringLiteral("NUM"), bar);
    m_ScrlPane = new QLabel(QStringLiteral("SCRL"), bar);
    for (QLabel* l : {m_CapPane, m_NumPane, m_ScrlPane}) {
        l->setObjectName(l->text() + QStringLiteral("Pane"));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("CAPW")));
        l->setEnabled(false);  // shown dimmed while the lock is off
        bar->addPermanentWidget(l);
    }
    bar->showMessage(QString::fromLatin1(QtUi::kIdlePrompt));
    // Beside the progress of a transfer: Cancel ends a message being sent
    // with its tail, or stops receiving an answer.
    auto* cancel = new QToolButton(bar);
    cancel->setObjectName(QStringLiteral("CancelTransfer"));
    cancel->setText(Tr("Cancel"));
    cancel->setToolTip(Tr("End the message being sent to or received from the Vortan"));
    cancel->setVisible(false);
    bar->addPermanentWidget(cancel);
    connect(cancel, &QToolButton::clicked, this, [this] {
        if (m_Device) m_Device->CancelTransfer();
    });
    // The link as it stands: transport, port, state.
    m_LinkPane = new QLabel(bar);
    m_LinkPane->setObjectName(QStringLiteral("LinkPane"));
    m_LinkPane->setToolTip(Tr("The connection to the Vortan"));
    bar->insertPermanentWidget(0, m_LinkPane);
    auto* busyTimer = new QTimer(this);
    connect(busyTimer, &QTimer::timeout, this, [this, cancel] {
        cancel->setVisible(m_Device && m_Device->Link().Cancellable());
        if (m_Device) {
            const QString state = QString::fromStdString(m_Device->LinkStateText());
            if (m_LinkPane->text() != state) m_LinkPane->setText(state);
        }
    });
    busyTimer->start(100);
    if (auto* qtUi = dynamic_cast<QtUi*>(&ui())) qtUi->setStatusBar(bar);
}

void CMainFrame::updateLockPanes(QKeyEvent* e) {
    // Qt tells no lock state; it shows in what the keys type. A letter
    // whose case disagrees with Shift means Caps Lock is on; a keypad key
    // that types a digit means Num Lock is on.
    // Scroll Lock types nothing: its pane follows the key's presses from
    // the state the run started in (off).
    if (e->key() == Qt::Key_ScrollLock && !e->isAutoRepeat()) {
        m_ScrlPane->setEnabled(!m_ScrlPane->isEnabled());
        return;
    }
    const QString t = e->text();
    if (t.size() != 1) {
        if ((e->modifiers() & Qt::KeypadModifier) && e->key() >= Qt::Key_Home &&
            e->key() <= Qt::Key_PageDown)
            m_NumPane->setEnabled(false);
        return;
    }
    const QChar c = t.front();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (c.isLetter() && c.isUpper() != c.isLower()) m_CapPane->setEnabled(c.isUpper() != shift);
    if (e->modifiers() & Qt::KeypadModifier) m_NumPane->setEnabled(c.isDigit());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_CapPane)
        updateLockPanes(static_cast<QKeyEvent*>(event));
    // F1 in a window of its own (a dialog, modal or not, a tool window)
    // opens that window's page; in the frame the Help command's key does.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* top = w ? w->window() : nullptr;
        if (k->key() == Qt::Key_F1 && k->modifiers() == Qt::NoModifier && top && top != this &&
            top != HelpWindow::Instance()) {
            HelpWindow::Instance()->ShowPageFor(w);
            return true;
        }
    }
    // Escape ends a transfer on its way, either way (only then: otherwise
    // it stays the views' and dialogs' key).
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_Device &&
        m_Device->Link().Cancellable() && !QApplication::activeModalWidget()) {
        m_Device->CancelTransfer();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::showMenuSet(bool program) {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->clear();
    for (QMenu* m : program ? m_ProgramMenus : m_FrameMenus) bar->addMenu(m);
    m_ProgramMenuShown = program;
}

QMenu* CMainFrame::FindMenu(const QString& title) const {
    for (QMenu* m : m_ProgramMenuShown ? m_ProgramMenus : m_FrameMenus)
        if (stripAmpersand(m->title()).compare(title, Qt::CaseInsensitive) == 0) return m;
    return nullptr;
}

void CMainFrame::PruneProgramMenu() {
    if (m_Pruned) return;
    m_Pruned = true;
    struct Rule {
        const char* menu;
        int id;
        const char* key;
    } rules[] = {{"view", cmd::kViewAsText, kViewTextKey},
                 {"view", cmd::kUndoTree, kShowUndoTreeKey},
                 {"midi", cmd::kSequenceEnable, kSequenceEnableKey}};
    for (const Rule& r : rules) {
        if (ReadIntSetting(kModeSection, r.key, 0) != 0) continue;
        for (QMenu* m : m_ProgramMenus) {
            if (stripAmpersand(m->title()).compare(QLatin1String(r.menu), Qt::CaseInsensitive) != 0)
                continue;
            for (QAction* a : m->actions())
                if (a->data().toInt() == r.id) m->removeAction(a);
        }
    }
}

ProgramView* CMainFrame::ActiveView() const {
    QMdiSubWindow* w = WorkingSubWindow();
    return w ? qobject_cast<ProgramView*>(w->widget()) : nullptr;
}

CTextFrame* CMainFrame::ActiveTextFrame() const {
    return qobject_cast<CTextFrame*>(WorkingSubWindow());
}

QMdiSubWindow* CMainFrame::WorkingSubWindow() const {
    QMdiSubWindow* w = m_MdiArea ? m_MdiArea->activeSubWindow() : nullptr;
    return w ? w : m_LastActive.data();
}

// The area places a new window beside the others where there is room for
// its left edge only, so a second window would reach past the right edge:
// it is moved back inside (as far as its size allows).
void CMainFrame::keepInside(QMdiSubWindow* child) const {
    if (child->isMaximized() || child->isMinimized()) return;
    const QSize area = m_MdiArea->viewport()->size();
    QRect g = child->geometry();
    const int x = std::max(0, std::min(g.x(), area.width() - g.width()));
    const int y = std::max(0, std::min(g.y(), area.height() - g.height()));
    if (x != g.x() || y != g.y()) child->move(x, y);
}

void CMainFrame::cascadeKeepingSizes() {
    // The area's cascade gives every window its size hint, which for a
    // program window is a few connectors wide: the windows keep the size
    // they had, as far as the area has room for it from the new place.
    // A maximized window comes back at the size of a new one.
    const QSize area = m_MdiArea->viewport()->size();
    QHash<QMdiSubWindow*, QSize> sizes;
    for (QMdiSubWindow* w : m_MdiArea->subWindowList())
        if (!w->isMinimized()) sizes.insert(w, w->isMaximized() ? area * 3 / 4 : w->size());
    m_MdiArea->cascadeSubWindows();
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        QMdiSubWindow* w = it.key();
        const QSize least = w->minimumSizeHint();
        const int width =
            std::max(least.width(), std::min(it.value().width(), area.width() - w->x()));
        const int height =
            std::max(least.height(), std::min(it.value().height(), area.height() - w->y()));
        w->resize(width, height);
    }
}

// A window's own menu carries Close with Ctrl+W and Ctrl+F4, the keys of
// File > Close: both at once are an ambiguous shortcut, and then neither
// works. The keys stay with the File menu.
static void dropSystemMenuKeys(QMdiSubWindow* child) {
    if (QMenu* m = child->systemMenu())
        for (QAction* a : m->actions()) a->setShortcuts({});
}

QMdiSubWindow* CMainFrame::AddTextWindow(CTextFrame* child) {
    m_MdiArea->addSubWindow(child);
    dropSystemMenuKeys(child);
    KeepOpenOnIconDoubleClick(child);
    CTextVw* view = child->View();
    connect(view, &CTextVw::sendRequested, this, [this, view](const std::string& text) {
        if (m_Device) m_Device->SendText(view, text);
    });
    child->setWindowIcon(windowIcon());
    const QSize area = m_MdiArea->viewport()->size();
    child->resize(std::max(480, area.width() * 3 / 4), std::max(320, area.height() * 3 / 4));
    child->show();
    keepInside(child);
    m_MdiArea->setActiveSubWindow(child);
    child->widget()->setFocus();
    return child;
}

CMorvelinDoc* CMainFrame::ActiveDocument() const {
    ProgramView* v = ActiveView();
    return v ? v->GetDocument() : nullptr;
}

QSize CMainFrame::programWindowSize(QMdiSubWindow* child, ProgramView* view) const {
    // Three quarters of the area, wider and taller where the program's
    // lines need it and the area has room.
    const QSize area = m_MdiArea->viewport()->size();
    const QSize decoration = child->size() - child->contentsRect().size();
    const QSize content = view->ContentSizeHint() + decoration;
    const int w = std::min(std::max(area.width() * 3 / 4, content.width()), area.width());
    const int h = std::min(std::max(area.height() * 3 / 4, content.height()), area.height());
    return {std::max(480, w), std::max(320, h)};
}

QMdiSubWindow* CMainFrame::AddChildWindow(ProgramView* view) {
    auto* child = new CChildFrame(view);
    m_MdiArea->addSubWindow(child);
    dropSystemMenuKeys(child);
    KeepOpenOnIconDoubleClick(child);
    connect(child, &QMdiSubWindow::windowStateChanged, this,
            [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCaption); });
    child->setWindowIcon(windowIcon());
    child->resize(programWindowSize(child, view));
    child->show();
    keepInside(child);
    view->setFocus();
    m_MdiArea->setActiveSubWindow(child);
    return child;
}

void CMainFrame::onSubWindowActivated(QMdiSubWindow* w) {
    if (w)
        m_LastActive = w;
    else if (m_MdiArea->subWindowList().isEmpty())
        m_LastActive = nullptr;
    // A text window edits too: it shows the program set, whose program
    // commands it leaves disabled.
    const bool program = ActiveView() != nullptr || ActiveTextFrame() != nullptr;
    if (program != m_ProgramMenuShown) showMenuSet(program);
    // Between commands the history of the document shown in front is
    // current (each command makes its own document's history current).
    if (CMorvelinDoc* d = ActiveDocument()) {
        SetFrontHistory(d->UndoHistory());
        // The file may have been made read-only, or writable, meanwhile.
        d->CheckFileWritable();
    }
    ProgramView::DisplayFollows(ActiveView());
    UpdateCaption();
    UpdateCommandStates();
    emit activeViewChanged();
}

void CMainFrame::ViewsSwapped() {
    ProgramView::DisplayFollows(ActiveView());
    if (OverviewWindow* o = OverviewWindow::Existing()) o->Follow();
    UpdateCommandStates();
    emit activeViewChanged();
}

void CMainFrame::UpdateCaption() {
    QString caption = QString::fromLatin1(kFrameTitle);
    // A maximized child window puts its title into the frame's caption
    // itself, as " - [title]" (the platform's way); otherwise the caption
    // names the active document.
    QMdiSubWindow* active = m_MdiArea ? m_MdiArea->activeSubWindow() : nullptr;
    const bool maximized = active && active->isMaximized();
    if (CMorvelinDoc* doc = ActiveDocument(); doc && !maximized)
        caption += QStringLiteral(" - ") + toQ(doc->Caption());
    else if (CTextFrame* t = ActiveTextFrame(); t && !maximized)
        caption += QStringLiteral(" - ") + t->windowTitle();
    setWindowTitle(caption);
}

void CMainFrame::updateRecentFileActions() {
    const QStringList files = m_App->RecentFiles();
    for (int i = 0; i < CMorvelinApp::kRecentFileCount; ++i) {
        QAction* a = Action(cmd::kFileMru1 + i);
        const QString path = i < files.size() ? files[i] : QString();
        a->setVisible(!path.isEmpty());
        if (path.isEmpty()) continue;
        QString shown = path;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        a->setStatusTip(path);
    }
}

void CMainFrame::updateWindowMenu() {
    m_WindowMenu->clear();
    fillMenu(m_WindowMenu, kMenuWindow);
    if (!m_MdiArea) return;
    const QList<QMdiSubWindow*> windows = m_MdiArea->subWindowList();
    if (!windows.isEmpty()) m_WindowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        QString t = w->windowTitle();
        t.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_WindowMenu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(t) : t);
        a->setCheckable(true);
        a->setChecked(w == m_MdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { m_MdiArea->setActiveSubWindow(w); });
    }
}

void CMainFrame::UpdateCommandStates() {
    updateRecentFileActions();
    for (auto it = m_Actions.begin(); it != m_Actions.end(); ++it) {
        const int id = it.key();
        if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + CMorvelinApp::kRecentFileCount) continue;
        CommandState st;
        st.checkable = it.value()->isCheckable();
        bool handled = false;
        if (CTextFrame* t = ActiveTextFrame()) handled = t->OnUpdateCommand(id, st);
        if (!handled)
            if (ProgramView* v = ActiveView()) handled = v->OnUpdateCommand(id, st);
        if (!handled)
            if (CMorvelinDoc* d = ActiveDocument()) handled = d->OnUpdateCommand(id, st);
        if (!handled) handled = OnUpdateCommand(id, st);
        if (!handled) handled = m_App->OnUpdateCommand(id, st);
        if (!handled) st.enabled = false;
        it.value()->setEnabled(st.enabled);
        if (st.checkable) it.value()->setChecked(st.checked);
        if (!st.text.isEmpty()) it.value()->setText(st.text);
    }
}

bool CMainFrame::RouteCommand(int id) {
    // Each command records into its own document's history: the view's
    // commands and the core's editing commands open it themselves.
    if (CTextFrame* t = ActiveTextFrame(); t && t->OnCommand(id)) return true;
    if (ProgramView* v = ActiveView(); v && v->OnCommand(id)) return true;
    if (CMorvelinDoc* d = ActiveDocument(); d && d->OnCommand(id)) return true;
    if (OnCommand(id)) return true;
    return m_App->OnCommand(id);
}

bool CMainFrame::OnCommand(int id) {
    if (m_Device && m_Device->OnCommand(id, deviceScope())) return true;
    switch (id) {
    case cmd::kKeyboardShortcuts: {
        KeyShortcutsDialog dlg(m_KeyBindings, this);
        if (dlg.exec() == QDialog::Accepted) SetKeys(dlg.Bindings());
        return true;
    }
    case cmd::kViewToolbar: m_ToolBar->setVisible(!m_ToolBar->isVisible()); return true;
    case cmd::kViewStatusBar: statusBar()->setVisible(!statusBar()->isVisible()); return true;
    case cmd::kWindowCascade: cascadeKeepingSizes(); return true;
    case cmd::kWindowTileHorz: m_MdiArea->tileSubWindows(); return true;
    case cmd::kNextPane: m_MdiArea->activateNextSubWindow(); return true;
    case cmd::kContextHelp: QWhatsThis::enterWhatsThisMode(); return true;
    case cmd::kFilePrintSetup: RunPrintSetup(this); return true;
    case cmd::kHelpIndex: HelpWindow::Instance()->ShowIndex(); return true;
    case cmd::kDefaultHelp: HelpWindow::Instance()->ShowPage(QString()); return true;
    case cmd::kHelpUsing:
        HelpWindow::Instance()->ShowPage(QLatin1String(kUsingHelpPage));
        return true;
    case cmd::kHelp: {
        // The page of the window worked in: the active program view's (text
        // or graphic) or the frame's front page.
        ProgramView* v = ActiveView();
        if (qobject_cast<GrafView*>(v))
            HelpWindow::Instance()->ShowPage(QStringLiteral("graphic-view.html"));
        else if (v)
            HelpWindow::Instance()->ShowPage(QStringLiteral("text-view.html"));
        else
            HelpWindow::Instance()->ShowPage(QString());
        return true;
    }
    // With a program view active the view answers it for its selection.
    case cmd::kOnModules: HelpWindow::Instance()->ShowModules(); return true;
    default: return false;
    }
}

DeviceCommandScope CMainFrame::deviceScope() {
    DeviceCommandScope scope;
    scope.document = ActiveDocument();
    scope.view = ActiveView();
    scope.textFrame = ActiveTextFrame();
    return scope;
}

bool CMainFrame::OnUpdateCommand(int id, CommandState& st) {
    if (m_Device && m_Device->OnUpdateCommand(id, deviceScope(), st)) return true;
    switch (id) {
    case cmd::kViewToolbar: st.checked = m_ToolBar->isVisibleTo(this); return true;
    case cmd::kViewStatusBar: st.checked = statusBar()->isVisibleTo(this); return true;
    case cmd::kWindowCascade:
    case cmd::kWindowTileHorz:
    case cmd::kNextPane: st.enabled = !m_MdiArea->subWindowList().isEmpty(); return true;
    case cmd::kFilePrintSetup:
    case cmd::kContextHelp:
    case cmd::kHelpIndex:
    case cmd::kDefaultHelp:
    case cmd::kHelpUsing:
    case cmd::kHelp:
    case cmd::kOnModules:
    case cmd::kKeyboardShortcuts: return true;
    default: return false;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_App->SaveAllModified()) {
        event->ignore();
        return;
    }
    m_App->CloseAllDocuments();
    // The run ends with this window. The open controller windows are kept
    // for the next start ([Midi] Controllers) and go now, so that nothing
    // sends any more; every other window of the editor (the MIDI Monitor,
    // MIDI Data windows) closes; the run's event loop ends, whatever
    // windows Qt still counts.
    for (auto* w : findChildren<MidiControllerDialog*>()) delete w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    event->accept();
    emit m_App->runEnded();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) m_App->OpenDocumentFile(url.toLocalFile());
}

}  // namespace morvelin
