#include "gui/app/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_command_ids.h"
#include "core/edit/external_control.h"
#include "core/edit/reorder.h"
#include "core/program/field_attributes.h"
#include "core/settings/settings.h"
#include "core/undo/undo.h"
#include "core/view/command_ids.h"
#include "gui/app/child_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/text_frame.h"
#include "gui/textview/morvelin_view.h"

namespace morvelin {

namespace {
constexpr const char* kModeSection = "Mode";

QIcon themedIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}
// The desktop theme's icon, or one of our own.
QIcon themedIcon(const char* name, const char* resource) {
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(resource)));
}

// Toolbar pictures for Cut, Copy and Paste when the desktop theme has
// none: drawn once, in the palette's text colour.
QIcon drawnIcon(const char* what) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    p.setPen(QPen(ink, 1.4));
    const QString w = QString::fromLatin1(what);
    if (w == QLatin1String("cut")) {
        p.drawEllipse(QRectF(3, 12, 5, 5));
        p.drawEllipse(QRectF(12, 12, 5, 5));
        p.drawLine(QPointF(7, 12.5), QPointF(14, 2));
        p.drawLine(QPointF(13, 12.5), QPointF(6, 2));
    } else if (w == QLatin1String("copy")) {
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(3, 2, 10, 12));
        p.drawRect(QRectF(7, 6, 10, 12));
        for (int y = 9; y <= 15; y += 3) p.drawLine(QPointF(9, y), QPointF(15, y));
    } else {
        p.setBrush(QColor(200, 160, 100));
        p.drawRoundedRect(QRectF(3, 3, 12, 15), 1.5, 1.5);
        p.setBrush(QApplication::palette().color(QPalette::Base));
        p.drawRect(QRectF(8, 7, 9, 11));
        p.setBrush(ink);
        p.drawRect(QRectF(6, 1.5, 6, 3));
    }
    return QIcon(pm);
}
QIcon themedIcon(const char* name, QIcon fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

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
    WriteIntSetting(kModeSection, kSampleModeKey, morvelin::SampleMode());
    morvelin::ClearSampleMode();
    if (auto* qtUi = dynamic_cast<QtUi*>(&ui())) qtUi->setStatusBar(nullptr);
    // Child windows (and so the views that refer to documents) go first.
    if (m_MdiArea) {
        for (QMdiSubWindow* w : m_MdiArea->subWindowList()) delete w;
    }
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

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    showMenuSet(false);
    setAcceptDrops(true);
    setWindowIcon(QIcon(QStringLiteral(":/morvelin/morvelin.png")));
    qApp->installEventFilter(this);
    resize(1100, 720);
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
        UpdateCommandStates();
    });
    m_Actions.insert(id, a);
    return a;
}

void CMainFrame::createActions() {
    QAction* a = makeAction(cmd::kFileNew, tr("&New\tCtrl+N"));
    a->setShortcuts(QKeySequence::New);
    a->setIcon(themedIcon("document-new", QStyle::SP_FileIcon));
    a->setStatusTip(tr("Create a new program"));
    a = makeAction(cmd::kFileOpen, tr("&Open...\tCtrl+O"));
    a->setShortcuts(QKeySequence::Open);
    a->setIcon(themedIcon("document-open", QStyle::SP_DialogOpenButton));
    a->setStatusTip(tr("Open an existing program"));
    a = makeAction(cmd::kFileClose, tr("&Close"));
    a->setShortcuts(QKeySequence::Close);
    a->setStatusTip(tr("Close the active program"));
    a = makeAction(cmd::kFileSave, tr("&Save"));
    a->setIcon(themedIcon("document-save", QStyle::SP_DialogSaveButton));
    a->setStatusTip(tr("Save the active program"));
    a = makeAction(cmd::kFileSaveAs, tr("Save &As..."));
    a->setShortcuts(QKeySequence::SaveAs);
    a->setStatusTip(tr("Save the active program under a new name"));
    for (int i = 0; i < CMorvelinApp::kRecentFileCount; ++i) {
        a = makeAction(cmd::kFileMru1 + i, QString());
        a->setVisible(false);
    }
    a = makeAction(cmd::kAppExit, tr("E&xit"));
    a->setShortcuts(QKeySequence::Quit);
    a->setMenuRole(QAction::QuitRole);
    a->setStatusTip(tr("Quit the application; asks to save programs"));

    a = makeAction(cmd::kViewToolbar, tr("&Toolbar"));
    a->setCheckable(true);
    a = makeAction(cmd::kViewStatusBar, tr("&Status Bar"));
    a->setCheckable(true);
    a = makeAction(cmd::kZoomIn, tr("In\tAlt+"));
    a->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Plus), QKeySequence(Qt::ALT | Qt::Key_Equal),
                     QKeySequence(QKeySequence::ZoomIn)});
    a->setIcon(themedIcon("zoom-in", ":/morvelin/zoom-in.png"));
    a->setStatusTip(tr("Enlarge the view"));
    a = makeAction(cmd::kZoomOut, tr("Out\tAlt-"));
    a->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)});
    a->setIcon(themedIcon("zoom-out", ":/morvelin/zoom-out.png"));
    a->setStatusTip(tr("Reduce the view"));

    a = makeAction(cmd::kWindowNew, tr("&New Window"));
    a->setStatusTip(tr("Open another window for the active program"));
    a = makeAction(cmd::kWindowCascade, tr("&Cascade"));
    a = makeAction(cmd::kWindowTileHorz, tr("&Tile"));
    a = makeAction(cmd::kNextPane, tr("Ne&xt Window"));
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(QKeySequence::NextChild)});
    a = makeAction(cmd::kAppAbout, tr("&About Morvelin..."));
    a->setIcon(themedIcon("help-about", QStyle::SP_MessageBoxInformation));
    a->setMenuRole(QAction::AboutRole);
    a->setStatusTip(tr("Show the program's version"));
    a = makeAction(cmd::kContextHelp, tr("What's &This?"));
    a->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    a->setIcon(themedIcon("help-contextual", QStyle::SP_TitleBarContextHelpButton));
    a->setStatusTip(tr("Click on a part of the window to learn about it"));

    // Save's keys: Ctrl+S sends the program to the device in program
    // views, so Save keeps the menu without an accelerator of its own.

    // Edit menu.
    a = makeAction(cmd::kEditUndo, tr("&Undo\tCtrl+Z"));
    a->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    a->setStatusTip(tr("Undo the last change"));
    a = makeAction(cmd::kEditCut, tr("Cu&t\tCtrl+X"));
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    a->setIcon(themedIcon("edit-cut", drawnIcon("cut")));
    a->setStatusTip(tr("Cut the selected modules to the clipboard"));
    a = makeAction(cmd::kEditCopy, tr("&Copy\tCtrl+C"));
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    a->setIcon(themedIcon("edit-copy", drawnIcon("copy")));
    a->setStatusTip(tr("Copy the selected modules or value to the clipboard"));
    a = makeAction(cmd::kEditPaste, tr("&Paste\tCtrl+V"));
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    a->setIcon(themedIcon("edit-paste", drawnIcon("paste")));
    a->setStatusTip(tr("Insert the clipboard's modules or value"));
    a = makeAction(cmd::kAddModule, tr("&Add Module\tCtrl+A"));
    a->setStatusTip(tr("Add modules after the selection"));
    a = makeAction(cmd::kDeleteModule, tr("&Delete Module\tDel"));
    a->setStatusTip(tr("Delete the selected modules"));
    makeAction(editcmd::kAddComment, tr("Add comment"))->setStatusTip(tr("Insert a comment line"));
    makeAction(editcmd::kRemoveComments, tr("Remove all comments"))
        ->setStatusTip(tr("Delete every comment line"));
    makeAction(cmd::kAddRepeatingField, tr("Add Repeating Field\tCtrl+A"))
        ->setStatusTip(tr("Add one repeat of the selected field's group"));
    makeAction(cmd::kDeleteRepeatingField, tr("Delete Repeating Field\tDel"))
        ->setStatusTip(tr("Remove the selected field's repeat"));
    makeAction(cmd::kSelectAll, tr("Select All"))->setStatusTip(tr("Select every module"));
    makeAction(cmd::kHideField, tr("Hide Field\tAlt+H"))
        ->setStatusTip(tr("Hide or show the selected connection"));
    makeAction(editcmd::kSetTitleAuthor, tr("Set title,author"))
        ->setStatusTip(tr("Edit the program's title and author"));
    makeAction(editcmd::kRemoveConstants, tr("remove C_CONSTANTs"))
        ->setStatusTip(tr("Write constant values into the inputs they feed"));
    makeAction(editcmd::kReOrder, tr("re-Order"))
        ->setStatusTip(QString::fromLatin1(kReorderStatusText));
    makeAction(editcmd::kAddRemote, tr("Add *remote*"))
        ->setStatusTip(QString::fromLatin1(kAddRemoteStatusText));

    // SuperModule menu.
    makeAction(cmd::kCombineModules, tr("Combine Modules"))
        ->setStatusTip(tr("Make one SuperModule of the selected modules"));
    makeAction(cmd::kBreakApart, tr("Break Apart"))
        ->setStatusTip(tr("Dissolve the selected SuperModule into its modules"));
    makeAction(editcmd::kCreateFromFile, tr("Create from File"))
        ->setStatusTip(tr("Insert a Nodrel file as one SuperModule"));
    makeAction(editcmd::kSaveToFile, tr("Save to File"))
        ->setStatusTip(tr("Write the selected SuperModule as a Nodrel file"));
    makeAction(editcmd::kAddToLibrary, tr("Add to Library"))
        ->setStatusTip(tr("Keep the selected SuperModule in the library"));
    makeAction(cmd::kRename, tr("Rename"))->setStatusTip(tr("Rename the selected SuperModule"));
    makeAction(cmd::kEditSuperModule, tr("Edit"))
        ->setStatusTip(tr("Edit the selected SuperModule in a window of its own"));
    makeAction(cmd::kHideInternals, tr("Hide Internals"))
        ->setStatusTip(tr("Hide every connection inside the selected SuperModule"));

    // Accelerators without a menu item: they act on the active view.
    a = makeAction(editcmd::kCtrlA, QStringLiteral("Ctrl+A"), QKeySequence(Qt::CTRL | Qt::Key_A));
    addAction(a);
    a = makeAction(editcmd::kDeleteKey, QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    addAction(a);
    a = makeAction(editcmd::kFind, QStringLiteral("Find"), QKeySequence(Qt::Key_F2));
    addAction(a);
    a = makeAction(editcmd::kFindNext, QStringLiteral("Find next"), QKeySequence(Qt::Key_F3));
    addAction(a);
    // Alt+H is also the Help menu's mnemonic: the program view takes the
    // key while it has the focus (and then runs this command), elsewhere
    // it opens Help.
    a = makeAction(editcmd::kToggleConnection, QStringLiteral("Hide/Reveal Connection"));
    addAction(a);

    // View menu.
    a = makeAction(cmd::kViewAsNodrel, tr("as Nodrel"));
    a->setCheckable(true);
    makeAction(cmd::kViewAsText, tr("as Text"))
        ->setStatusTip(tr("Edit the program as Nodrel text"));
    makeAction(cmd::kUndoTree, tr("Undo Tree"))->setStatusTip(tr("Show the recorded changes"));
    a = makeAction(cmd::kShowLineNumbers, tr("show Line Numbers"));
    a->setCheckable(true);
    makeAction(viewcmd::kFont, tr("Font"))->setStatusTip(tr("Choose the font of the text view"));
    makeAction(viewcmd::kRedraw, tr("Redraw"))->setStatusTip(tr("Paint the view again"));

    // Preferences menu.
    a = makeAction(editcmd::kHighSampleRates, tr("High Samp Rates"));
    a->setCheckable(true);
    a->setStatusTip(tr("Allow sample rates above 50 kHz"));
    a = makeAction(editcmd::kNormalSampleRates, tr("Normal Samp Rates"));
    a->setCheckable(true);
    a->setStatusTip(tr("Sample rates up to 50 kHz"));

    // Help.
    a = makeAction(cmd::kOnModules, tr("on &Modules"));
    a->setStatusTip(tr("Describe the selected module's operator and its fields"));
}

void CMainFrame::createMenus() {
    auto fileMenu = [this](bool program) {
        auto* m = new QMenu(tr("&File"), this);
        m->addAction(Action(cmd::kFileNew));
        m->addAction(Action(cmd::kFileOpen));
        if (program) {
            m->addAction(Action(cmd::kFileClose));
            m->addAction(Action(cmd::kFileSave));
            m->addAction(Action(cmd::kFileSaveAs));
        }
        m->addSeparator();
        for (int i = 0; i < CMorvelinApp::kRecentFileCount; ++i)
            m->addAction(Action(cmd::kFileMru1 + i));
        m->addSeparator();
        m->addAction(Action(cmd::kAppExit));
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateRecentFileActions);
        return m;
    };
    auto helpMenu = [this](bool program) {
        auto* m = new QMenu(tr("&Help"), this);
        if (program) m->addAction(Action(cmd::kOnModules));
        m->addAction(Action(cmd::kContextHelp));
        m->addSeparator();
        m->addAction(Action(cmd::kAppAbout));
        return m;
    };

    // No document open.
    QMenu* view = new QMenu(tr("&View"), this);
    view->addAction(Action(cmd::kViewToolbar));
    view->addAction(Action(cmd::kViewStatusBar));
    m_FrameMenus = {fileMenu(false), view, helpMenu(false)};

    // A program document is active.
    auto add = [this](QMenu* m, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == cmd::kSeparator)
                m->addSeparator();
            else
                m->addAction(Action(id));
        }
    };
    constexpr int sep = cmd::kSeparator;
    QMenu* edit = new QMenu(tr("&Edit"), this);
    edit->setObjectName(QStringLiteral("EditMenu"));
    add(edit, {cmd::kEditUndo,
               sep,
               cmd::kEditCut,
               cmd::kEditCopy,
               cmd::kEditPaste,
               sep,
               cmd::kAddModule,
               cmd::kDeleteModule,
               editcmd::kAddComment,
               editcmd::kRemoveComments,
               sep,
               cmd::kAddRepeatingField,
               cmd::kDeleteRepeatingField,
               sep,
               cmd::kSelectAll,
               cmd::kHideField,
               sep,
               editcmd::kSetTitleAuthor,
               editcmd::kRemoveConstants,
               editcmd::kReOrder});
    QMenu* smod = new QMenu(tr("&SuperModule"), this);
    smod->setObjectName(QStringLiteral("SuperModuleMenu"));
    add(smod, {cmd::kCombineModules, cmd::kBreakApart, sep, editcmd::kCreateFromFile,
               editcmd::kSaveToFile, editcmd::kAddToLibrary, sep, cmd::kRename,
               cmd::kEditSuperModule, cmd::kHideInternals});
    QMenu* pview = new QMenu(tr("&View"), this);
    pview->setObjectName(QStringLiteral("ViewMenu"));
    add(pview, {cmd::kViewAsNodrel, cmd::kViewAsText, cmd::kUndoTree, sep, cmd::kShowLineNumbers,
                viewcmd::kFont});
    QMenu* zoom = pview->addMenu(tr("&Zoom"));
    zoom->setObjectName(QStringLiteral("ZoomMenu"));
    zoom->addAction(Action(cmd::kZoomIn));
    zoom->addAction(Action(cmd::kZoomOut));
    add(pview, {viewcmd::kRedraw, sep, cmd::kViewToolbar, cmd::kViewStatusBar});
    QMenu* midi = new QMenu(tr("&Midi"), this);
    midi->setObjectName(QStringLiteral("MidiMenu"));
    add(midi, {editcmd::kAddRemote});
    QMenu* prefs = new QMenu(tr("&Preferences"), this);
    prefs->setObjectName(QStringLiteral("PreferencesMenu"));
    add(prefs, {editcmd::kHighSampleRates, editcmd::kNormalSampleRates});
    m_WindowMenu = new QMenu(tr("&Window"), this);
    connect(m_WindowMenu, &QMenu::aboutToShow, this, &CMainFrame::updateWindowMenu);
    updateWindowMenu();
    m_ProgramMenus = {fileMenu(true), edit, smod, pview, midi, prefs, m_WindowMenu, helpMenu(true)};

    for (QMenu* m : m_FrameMenus + m_ProgramMenus)
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    for (QMenu* m : {zoom}) connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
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

void CMainFrame::createToolBar() {
    m_ToolBar = addToolBar(tr("Standard"));
    m_ToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_ToolBar->setMovable(false);
    m_ToolBar->setIconSize(QSize(20, 20));
    m_ToolBar->addAction(Action(cmd::kFileNew));
    m_ToolBar->addAction(Action(cmd::kFileOpen));
    m_ToolBar->addAction(Action(cmd::kFileSave));
    m_ToolBar->addSeparator();
    m_ToolBar->addAction(Action(cmd::kEditCut));
    m_ToolBar->addAction(Action(cmd::kEditCopy));
    m_ToolBar->addAction(Action(cmd::kEditPaste));
    m_ToolBar->addSeparator();
    m_ToolBar->addAction(Action(cmd::kZoomIn));
    m_ToolBar->addAction(Action(cmd::kZoomOut));
    m_ToolBar->addSeparator();
    m_ToolBar->addAction(Action(cmd::kAppAbout));
    m_ToolBar->addAction(Action(cmd::kContextHelp));
    for (QAction* a : m_ToolBar->actions())
        if (!a->isSeparator())
            a->setToolTip(a->text()
                              .section(QLatin1Char('\t'), 0, 0)
                              .remove(QLatin1Char('&'))
                              .remove(QStringLiteral("...")));
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_CapPane = new QLabel(QStringLiteral("CAP"), bar);
    m_NumPane = new QLabel(QStringLiteral("NUM"), bar);
    for (QLabel* l : {m_CapPane, m_NumPane}) {
        l->setObjectName(l->text() + QStringLiteral("Pane"));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("CAPW")));
        l->setEnabled(false);  // shown dimmed while the lock is off
        bar->addPermanentWidget(l);
    }
    bar->showMessage(QString::fromLatin1(QtUi::kIdlePrompt));
    if (auto* qtUi = dynamic_cast<QtUi*>(&ui())) qtUi->setStatusBar(bar);
}

void CMainFrame::updateLockPanes(QKeyEvent* e) {
    // Qt tells no lock state; it shows in what the keys type. A letter
    // whose case disagrees with Shift means Caps Lock is on; a keypad key
    // that types a digit means Num Lock is on.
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
    } rules[] = {{"view", cmd::kViewAsText, "ViewText"},
                 {"view", cmd::kUndoTree, "ShowUndoTree"},
                 {"midi", cmd::kSequenceEnable, "SequenceEnable"}};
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

CMorvelinView* CMainFrame::ActiveView() const {
    QMdiSubWindow* w = m_MdiArea ? m_MdiArea->activeSubWindow() : nullptr;
    if (!w) w = m_LastActive;
    return w ? qobject_cast<CMorvelinView*>(w->widget()) : nullptr;
}

CTextFrame* CMainFrame::ActiveTextFrame() const {
    QMdiSubWindow* w = m_MdiArea ? m_MdiArea->activeSubWindow() : nullptr;
    if (!w) w = m_LastActive;
    return qobject_cast<CTextFrame*>(w);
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

QMdiSubWindow* CMainFrame::AddTextWindow(CTextFrame* child) {
    m_MdiArea->addSubWindow(child);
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
    CMorvelinView* v = ActiveView();
    return v ? v->GetDocument() : nullptr;
}

QMdiSubWindow* CMainFrame::AddChildWindow(CMorvelinView* view) {
    auto* child = new CChildFrame(view);
    m_MdiArea->addSubWindow(child);
    connect(child, &QMdiSubWindow::windowStateChanged, this,
            [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCaption); });
    child->setWindowIcon(windowIcon());
    const QSize area = m_MdiArea->viewport()->size();
    child->resize(std::max(480, area.width() * 3 / 4), std::max(320, area.height() * 3 / 4));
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
    // Commands record into the history of the document shown in front,
    // as when one of its views gets the focus.
    if (CMorvelinDoc* d = ActiveDocument()) SetCurrentUndoGroup(d->UndoHistory());
    UpdateCaption();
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
        caption += QStringLiteral(" - ") + toQ(doc->GetTitle());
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
    m_WindowMenu->addAction(Action(cmd::kWindowNew));
    m_WindowMenu->addAction(Action(cmd::kWindowCascade));
    m_WindowMenu->addAction(Action(cmd::kWindowTileHorz));
    m_WindowMenu->addAction(Action(cmd::kNextPane));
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
            if (CMorvelinView* v = ActiveView()) handled = v->OnUpdateCommand(id, st);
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
    if (CTextFrame* t = ActiveTextFrame(); t && t->OnCommand(id)) return true;
    if (CMorvelinView* v = ActiveView(); v && v->OnCommand(id)) return true;
    if (CMorvelinDoc* d = ActiveDocument(); d && d->OnCommand(id)) return true;
    if (OnCommand(id)) return true;
    return m_App->OnCommand(id);
}

bool CMainFrame::OnCommand(int id) {
    switch (id) {
    case cmd::kViewToolbar: m_ToolBar->setVisible(!m_ToolBar->isVisible()); return true;
    case cmd::kViewStatusBar: statusBar()->setVisible(!statusBar()->isVisible()); return true;
    case cmd::kWindowCascade: m_MdiArea->cascadeSubWindows(); return true;
    case cmd::kWindowTileHorz: m_MdiArea->tileSubWindows(); return true;
    case cmd::kNextPane: m_MdiArea->activateNextSubWindow(); return true;
    case cmd::kContextHelp: QWhatsThis::enterWhatsThisMode(); return true;
    default: return false;
    }
}

bool CMainFrame::OnUpdateCommand(int id, CommandState& st) {
    switch (id) {
    case cmd::kViewToolbar: st.checked = m_ToolBar->isVisibleTo(this); return true;
    case cmd::kViewStatusBar: st.checked = statusBar()->isVisibleTo(this); return true;
    case cmd::kWindowCascade:
    case cmd::kWindowTileHorz:
    case cmd::kNextPane: st.enabled = !m_MdiArea->subWindowList().isEmpty(); return true;
    case cmd::kContextHelp: return true;
    default: return false;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_App->SaveAllModified()) {
        event->ignore();
        return;
    }
    m_App->CloseAllDocuments();
    event->accept();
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
