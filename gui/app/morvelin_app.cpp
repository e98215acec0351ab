#include "gui/app/morvelin_app.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/commands/commands.h"
#include "core/dbase/database_file.h"
#include "core/document/document_rules.h"
#include "core/edit/text_writeback.h"
#include "core/library/library.h"
#include "core/prefs/remembered.h"
#include "core/program/ndr_file.h"
#include "core/recovery/recovery_store.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "gui/app/child_frame.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/app/text_frame.h"
#include "gui/app/ui_texts.h"
#include "gui/dialogs/about_dialog.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "gui/prefs/desktop_look.h"
#include "gui/prefs/user_setup_dialog.h"
#include "gui/textdoc/text_document.h"
#include "gui/textview/morvelin_view.h"

static void initResources() { Q_INIT_RESOURCE(morvelin); }

namespace morvelin {

namespace {
CMorvelinApp* g_App = nullptr;
}  // namespace

DocTemplate::DocTemplate(const char* templateString)
    : m_Fields(QString::fromLatin1(templateString).split(QLatin1Char('\n'))) {}

QString DocTemplate::field(int index) const {
    return index >= 0 && index < m_Fields.size() ? m_Fields[index] : QString();
}

CMorvelinApp::CMorvelinApp(bool qtUi) : m_InstallQtUi(qtUi) {
    g_App = this;
    initResources();
    m_UiTexts = std::make_unique<UiTexts>();
}

CMorvelinApp::~CMorvelinApp() {
    // Windows go before the documents they show.
    if (m_MainFrame) m_MainFrame->DestroyChildWindows();
    m_Documents.clear();
    m_MainFrame.reset();
    // A clean end: this run's copies and its session go.
    m_Recovery.reset();
    m_Ui.reset();
    if (g_App == this) g_App = nullptr;
}

CMorvelinApp* CMorvelinApp::Instance() { return g_App; }

void CMorvelinApp::SetApplicationNames() {
    QApplication::setApplicationName(QStringLiteral("Morvelin"));
    QApplication::setDesktopFileName(QStringLiteral("morvelin"));
}

bool CMorvelinApp::InitInstance(const QStringList& files) {
    if (m_InstallQtUi) m_Ui = std::make_unique<QtUi>();

    // 1. The 3-D look is a setting of its own: kept and passed on, but the
    //    platform style draws the dialogs either way.
    m_Use3D = ReadIntSetting(kModeSection, kUse3DKey, 0);
    m_TextOnly = ReadIntSetting(kModeSection, kTextOnlyKey, 0);
    m_ViewText = ReadIntSetting(kModeSection, kViewTextKey, 0);
    // Programs are seen as a graphic unless the settings say otherwise.
    SetDefaultViewMode(m_TextOnly ? 0 : 2);

    // 2. The look: the Fusion style on the desktop's palette, light or
    //    dark, followed while the editor runs; dialogs are light grey with
    //    black text in the light look.
    DesktopLook::Follow();

    // 3. The recent-file list.
    LoadRecentFileList();

    // 4. The program template. 5. The general text template when
    //    [Mode] ViewText is set.
    m_Templates.clear();
    m_Templates.emplace_back(kProgramTemplate);
    if (m_ViewText != 0) m_Templates.emplace_back(kTextDocTemplate);

    // 6. The main frame.
    m_MainFrame = std::make_unique<CMainFrame>(this);
    if (!m_MainFrame->Create()) {
        m_MainFrame.reset();
        return false;
    }

    // 8. Show the frame (it accepts dropped files) first, so that the
    //    windows opened next are sized in its area as it really is.
    m_MainFrame->show();

    // This run's recovery session: it also tells other editors which files
    // this one has open.
    m_Recovery = std::make_unique<RecoveryStore>();
    if (!m_Recovery->Begin()) m_Recovery.reset();

    // 9. Documents named on the command line, or a new one.
    bool opened = false;
    for (const QString& f : files)
        if (!f.isEmpty()) {
            OpenDocumentFile(f);
            opened = true;
        }
    if (!opened) newProgramDocument();
    // With none open (a file that did not open) the commands say so.
    m_MainFrame->UpdateCommandStates();

    // Unsaved work of an earlier run that ended abnormally, then the
    // autosave of this run's modified documents.
    OfferRecovery();
    const int seconds = ReadIntSetting(kModeSection, kAutosaveSecondsKey, kDefaultAutosaveSeconds);
    if (m_Recovery && seconds > 0) {
        m_AutosaveTimer.setInterval(seconds * 1000);
        connect(&m_AutosaveTimer, &QTimer::timeout, this, &CMorvelinApp::AutosaveNow,
                Qt::UniqueConnection);
        m_AutosaveTimer.start();
    }

    // 10. Clean the stored recent-file list, and the list in memory with
    //     it (it would otherwise write the entries back at exit).
    CleanRecentFileSettings();
    m_RecentFiles.removeIf([](const QString& f) {
        return f.contains(QLatin1String("SUPERMOD")) || f.contains(QLatin1String("UNTITLED.TXT"));
    });
    m_Started = true;
    return true;
}

void CMorvelinApp::ExitInstance() {
    SaveRecentFileList();
    if (m_LibraryScanned) SaveLibraryIndex();
    m_LibraryScanned = false;
}

void CMorvelinApp::AutosaveNow() {
    if (!m_Recovery) return;
    // A modal dialog or box may stand in the middle of a command, with the
    // program between two of its steps: the next tick takes the copy.
    if (QApplication::activeModalWidget()) return;
    for (const auto& d : m_Documents) d->UpdateRecoveryCopy(*m_Recovery);
    for (CTextFrame* t : TextFrames()) t->Document()->UpdateRecoveryCopy(*m_Recovery);
}

void CMorvelinApp::OfferRecovery() {
    if (!m_Recovery) return;
    const std::vector<RecoveryEntry> found = m_Recovery->ClaimOrphans();
    if (found.empty()) {
        m_Recovery->ReleaseClaimed();
        return;
    }
    const BoxAnswer a = ui().messageBox(RecoveryQuestion(found), kRecoverCaption, BoxIcon::Question,
                                        BoxButtons::YesNo);
    for (const RecoveryEntry& e : found) {
        if (a != BoxAnswer::Yes) {
            m_Recovery->Discard(e);
            continue;
        }
        if (e.kind == RecoveryKind::Text) {
            recoverText(e);
            continue;
        }
        // The file may be open already (named on the command line): the
        // recovered work takes the place of that unchanged window, so the
        // file is open once.
        for (const auto& d : m_Documents)
            if (!d->IsModified() && d->GetPathName() == e.originalPath) {
                closeDocumentWindows(d.get());
                break;
            }
        CMorvelinDoc* doc = newDocumentObject();
        if (!doc->OnOpenDocument(e.copyPath)) {
            // The reader said why; the copy is kept aside for the user.
            DocumentClosed(doc);
            m_Recovery->SetAside(e);
            continue;
        }
        // Titled like the original and changed, so Save writes the
        // original file; its copy now belongs to this run. The file as it
        // is now is the one the recovered work replaces.
        doc->SetPathName(e.originalPath, false);
        doc->KnowFileOnDisk(e.originalPath);
        doc->HoldFile(e.originalPath);
        doc->SetModifiedFlag(true);
        // No step of its history gives back the file's program: undoing
        // the steps taken from here on leaves it changed.
        doc->ClearHistory();
        CreateView(doc);
        doc->UpdateRecoveryCopy(*m_Recovery);
        if (doc->HasRecoveryCopy()) m_Recovery->Discard(e);
    }
    m_Recovery->ReleaseClaimed();
}

void CMorvelinApp::recoverText(const RecoveryEntry& e) {
    auto doc = std::make_unique<CTextDocument>();
    if (!doc->OpenRecovered(e.copyPath, e.originalPath)) {
        ui().messageBox(e.copyPath, kCannotOpenCaption, BoxIcon::Error, BoxButtons::Ok);
        m_Recovery->SetAside(e);
        return;
    }
    CTextDocument* text = doc.get();
    auto* frame = new CTextFrame(std::move(doc));
    m_MainFrame->AddTextWindow(frame);
    frame->UpdateTitle();
    text->UpdateRecoveryCopy(*m_Recovery);
    if (text->HasRecoveryCopy()) m_Recovery->Discard(e);
}

bool CMorvelinApp::EnsureDatabase(bool showMessage) {
    if (!m_MainFrame) return false;
    const bool ok = morvelin::EnsureDatabase(m_MainFrame->Database(), showMessage);
    // The library's names and groups are known once the database is: its
    // components are programs read against it.
    if (ok && !m_LibraryScanned) {
        m_LibraryScanned = true;
        ScanLibrary(m_MainFrame->Database(), [this](const std::vector<std::string>& groups) {
            return ChooseLibraryGroup(groups, m_MainFrame.get());
        });
    }
    return ok;
}

CMorvelinDoc* CMorvelinApp::newDocumentObject() {
    m_Documents.push_back(std::make_unique<CMorvelinDoc>(this));
    return m_Documents.back().get();
}

CMorvelinDoc* CMorvelinApp::OnFileNew() {
    if (m_Templates.size() < 2) return newProgramDocument();
    const int kind = ChooseDocumentKind();
    if (kind == 0) return newProgramDocument();
    if (kind == 1) NewTextDocument();
    return nullptr;
}

int CMorvelinApp::ChooseDocumentKind() {
    QDialog dlg(m_MainFrame.get());
    dlg.setObjectName(QStringLiteral("NewDialog"));
    dlg.setWindowTitle(QStringLiteral("New"));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("DocumentKinds"));
    for (const DocTemplate& t : m_Templates) list->addItem(t.documentName());
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return list->currentRow();
}

CTextFrame* CMorvelinApp::NewTextDocument() {
    auto* frame = new CTextFrame(std::make_unique<CTextDocument>());
    m_MainFrame->AddTextWindow(frame);
    return frame;
}

CTextFrame* CMorvelinApp::OpenTextFile(const QString& path) {
    auto doc = std::make_unique<CTextDocument>();
    if (!doc->OnOpenDocument(pathFromQ(path))) {
        detailBox(pathFromQ(path), kCannotOpenCaption, doc->OpenError(), BoxIcon::Error,
                  BoxButtons::Ok);
        return nullptr;
    }
    AddToRecentFileList(path);
    auto* frame = new CTextFrame(std::move(doc));
    m_MainFrame->AddTextWindow(frame);
    return frame;
}

CTextFrame* CMorvelinApp::OpenProgramAsText(CMorvelinDoc* source) {
    if (!source || !source->Program()) return nullptr;
    auto doc = std::make_unique<CTextDocument>();
    if (!doc->OpenFromProgram(source->Editing(), source->Program()->database())) return nullptr;
    source->AttachTextDocument(doc.get());
    QObject::connect(doc.get(), &CTextDocument::programWrittenBack, source,
                     [source] { source->UpdateAllViews(nullptr); });
    // The name of a text made from a program never stays in the list.
    m_RecentFiles.removeIf(
        [](const QString& f) { return f.contains(QLatin1String(kProgramTextSaveName)); });
    auto* frame = new CTextFrame(std::move(doc));
    m_MainFrame->AddTextWindow(frame);
    return frame;
}

QList<CTextFrame*> CMorvelinApp::TextFrames() const {
    QList<CTextFrame*> out;
    if (!m_MainFrame) return out;
    for (QMdiSubWindow* w : m_MainFrame->MdiArea()->subWindowList())
        if (auto* t = qobject_cast<CTextFrame*>(w)) out << t;
    return out;
}

CMorvelinDoc* CMorvelinApp::OpenArrivedProgram(const std::string& text) {
    int open = 0;
    for (const auto& d : m_Documents) {
        std::string path = d->GetPathName();
        if (!path.empty() && path[0] == '~') path.erase(0, 1);
        if (path == kArrivedProgramPath) ++open;
    }
    if (open >= kMaxArrivedWindows) return nullptr;
    CMorvelinDoc* doc = newDocumentObject();
    if (!doc->OnNewDocument()) {
        DocumentClosed(doc);
        return nullptr;
    }
    if (!doc->LoadArrivedText(text)) {
        // The reader said what it could not read; nothing is lost, as the
        // caller offers the text for saving.
        DocumentClosed(doc);
        return nullptr;
    }
    // Opened behind the window the user works in: what the user types
    // and the commands given next stay with it.
    QPointer<QMdiSubWindow> working = m_MainFrame ? m_MainFrame->WorkingSubWindow() : nullptr;
    if (working)
        if (auto* v = qobject_cast<ProgramView*>(working->widget()))
            doc->SetArrivedFor(v->GetDocument());
    CreateView(doc);
    if (working) m_MainFrame->MdiArea()->setActiveSubWindow(working.data());
    return doc;
}

CMorvelinDoc* CMorvelinApp::newProgramDocument() {
    CMorvelinDoc* doc = newDocumentObject();
    if (!doc->OnNewDocument()) {
        DocumentClosed(doc);
        return nullptr;
    }
    CreateView(doc);
    return doc;
}

void CMorvelinApp::OnFileOpen() {
    std::vector<FileFilter> filters;
    for (const DocTemplate& t : m_Templates)
        filters.push_back({fromQ(t.filterName()), "*" + fromQ(t.filterExtension())});
    filters.push_back({"All Files (*.*)", "*"});
    const std::optional<std::string> path =
        ChooseRememberedOpenFile(kOpenFileFolderKey, "Open", filters);
    if (path) OpenDocumentFile(pathToQ(*path));
}

CMorvelinDoc* CMorvelinApp::OpenDocumentFile(const QString& qpath) {
    QString full = qpath;
    if (qpath.compare(QLatin1String(kSuperModulePath), Qt::CaseInsensitive) != 0) {
        const QFileInfo info(qpath);
        full = info.absoluteFilePath();
    }
    const std::string path = pathFromQ(full);
    // A document already open on this file (and not modified: a modified
    // one carries the path mark) is brought to the front.
    for (const auto& d : m_Documents) {
        if (d->GetPathName() == path && !d->Views().isEmpty()) {
            if (QWidget* w = d->Views().front()->parentWidget())
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                    m_MainFrame->MdiArea()->setActiveSubWindow(sub);
            return d.get();
        }
    }
    // Text files open as general text when that kind is registered.
    if (m_ViewText != 0 && qpath.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        OpenTextFile(full);
        return nullptr;
    }
    // Another running editor that has the file open would replace what is
    // saved here, or this one what it saves: said first, read-only offered.
    bool readOnly = false;
    if (m_Recovery && m_Recovery->OpenElsewhere(path)) {
        if (ui().messageBox(path + "\n" + kOpenElsewhereText, kOpenElsewhereCaption,
                            BoxIcon::Warning, BoxButtons::YesNo) != BoxAnswer::Yes)
            return nullptr;
        readOnly = true;
    }
    CMorvelinDoc* doc = newDocumentObject();
    if (!doc->OnOpenDocument(path)) {
        DocumentClosed(doc);
        return nullptr;
    }
    doc->SetPathName(path, true);
    if (readOnly)
        doc->SetReadOnly(true);
    else
        doc->HoldFile(path);
    CreateView(doc);
    return doc;
}

void CMorvelinApp::OpenHandedFiles(const QStringList& files) {
    if (!m_MainFrame || !m_Started || QApplication::activeModalWidget()) {
        QTimer::singleShot(300, this, [this, files] { OpenHandedFiles(files); });
        return;
    }
    for (const QString& f : files) {
        const std::string path = pathFromQ(QFileInfo(f).absoluteFilePath());
        bool open = false;
        for (const auto& d : m_Documents) {
            if (d->SavedPath() != path || d->Views().isEmpty()) continue;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(d->Views().front()->parentWidget()))
                m_MainFrame->MdiArea()->setActiveSubWindow(sub);
            open = true;
            break;
        }
        if (!open) OpenDocumentFile(f);
    }
    m_MainFrame->UpdateCommandStates();
    if (m_MainFrame->isMinimized()) m_MainFrame->showNormal();
    m_MainFrame->raise();
    m_MainFrame->activateWindow();
}

CMorvelinDoc* CMorvelinApp::OpenSuperModuleEditor(ProgramView* parent, SModule& smod) {
    CMorvelinDoc* doc = newDocumentObject();
    if (!doc->OnOpenDocument(kSuperModulePath) || !doc->FillSuperModuleEditor(parent, smod)) {
        DocumentClosed(doc);
        return nullptr;
    }
    CreateView(doc);
    return doc;
}

void CMorvelinApp::closeDocumentWindows(CMorvelinDoc* doc) {
    // The last window that closes takes the document with it.
    for (ProgramView* v : QList<ProgramView*>(doc->Views()))
        if (auto* c = qobject_cast<CChildFrame*>(v->parentWidget())) c->close();
}

bool CMorvelinApp::CloseSuperModuleEditors(CMorvelinDoc* parent) {
    std::vector<CMorvelinDoc*> editors;
    for (const auto& d : m_Documents)
        if (d->ParentDocument() == parent) editors.push_back(d.get());
    for (CMorvelinDoc* e : editors) {
        // Still open (an editor closed earlier may have taken it along)?
        bool open = false;
        for (const auto& d : m_Documents) open = open || d.get() == e;
        if (!open) continue;
        if (!CloseSuperModuleEditors(e) || !e->SaveModified()) return false;
        closeDocumentWindows(e);
    }
    return true;
}

bool CMorvelinApp::wantsGraphic(const CMorvelinDoc* doc) const {
    // [Mode] TextOnly keeps programs in the Nodrel text view; otherwise
    // mode 2 is the graphic's and every other mode the text view's.
    const NdrFile* p = doc->Program();
    return !TextOnly() && p && p->GetViewMode() == ViewMode::kGraphic;
}

ProgramView* CMorvelinApp::newView(CMorvelinDoc* doc) const {
    if (wantsGraphic(doc)) return new GrafView(doc);
    return new CMorvelinView(doc);
}

bool CMorvelinApp::MatchViewsToMode(CMorvelinDoc* doc) {
    const bool graphic = wantsGraphic(doc);
    bool swapped = false;
    for (ProgramView* old : QList<ProgramView*>(doc->Views())) {
        if ((qobject_cast<GrafView*>(old) != nullptr) == graphic) continue;
        auto* child = qobject_cast<CChildFrame*>(old->parentWidget());
        if (!child) continue;
        ProgramView* view = newView(doc);
        doc->ReplaceView(old, view);
        // A SuperModule editing window opened from the old view belongs
        // to the new one.
        for (const auto& d : m_Documents)
            if (d->ParentView() == old) d->SetParentView(view);
        child->SwapView(view);
        swapped = true;
    }
    if (swapped && m_MainFrame) m_MainFrame->ViewsSwapped();
    return swapped;
}

ProgramView* CMorvelinApp::CreateView(CMorvelinDoc* doc) {
    ProgramView* view = newView(doc);
    m_MainFrame->AddChildWindow(view);
    for (ProgramView* v : doc->Views())
        if (auto* child = qobject_cast<CChildFrame*>(v->parentWidget())) child->UpdateTitle();
    m_MainFrame->UpdateCaption();
    return view;
}

bool CMorvelinApp::SaveAllModified() {
    // Texts first: writing one back changes its program's document.
    for (CTextFrame* t : TextFrames()) {
        if (!t->Document()->CanClose()) return false;
        // Asked once: it closes without a second question.
        t->Document()->SetModified(false);
    }
    // SuperModule editing windows first, deepest first: their changes go
    // into the documents asked after them.
    std::vector<CMorvelinDoc*> docs;
    for (const auto& d : m_Documents) docs.push_back(d.get());
    std::stable_sort(docs.begin(), docs.end(), [](CMorvelinDoc* a, CMorvelinDoc* b) {
        return a->NestingLevel() > b->NestingLevel();
    });
    for (CMorvelinDoc* d : docs)
        if (!d->SaveModified()) return false;
    return true;
}

void CMorvelinApp::CloseAllDocuments() {
    if (m_MainFrame) m_MainFrame->DestroyChildWindows();
    m_Documents.clear();
}

void CMorvelinApp::DocumentClosed(CMorvelinDoc* doc) {
    std::erase_if(m_Documents,
                  [doc](const std::unique_ptr<CMorvelinDoc>& d) { return d.get() == doc; });
    if (m_MainFrame) {
        m_MainFrame->UpdateCaption();
        // The last window may be gone: its commands go with it.
        m_MainFrame->UpdateCommandStates();
    }
}

void CMorvelinApp::AddToRecentFileList(const QString& path) {
    std::vector<std::string> list;
    for (const QString& f : m_RecentFiles) list.push_back(pathFromQ(f));
    AddToRecentFiles(list, pathFromQ(path));
    QStringList updated;
    for (const std::string& f : list) updated << pathToQ(f);
    if (updated == m_RecentFiles) return;
    m_RecentFiles = updated;
    // Written at once: a run that ends by a kill keeps the list too.
    SaveRecentFileList();
}

void CMorvelinApp::RemoveFromRecentFileList(int index) {
    if (index < 0 || index >= m_RecentFiles.size()) return;
    m_RecentFiles.removeAt(index);
    SaveRecentFileList();
}

void CMorvelinApp::LoadRecentFileList() {
    m_RecentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string f =
            ReadTextSetting(kRecentFileSection, kRecentFileKeyPrefix + std::to_string(i), "");
        if (!f.empty()) m_RecentFiles << pathToQ(f);
    }
}

void CMorvelinApp::SaveRecentFileList() const {
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString f = i < m_RecentFiles.size() ? m_RecentFiles[i] : QString();
        const std::string key = kRecentFileKeyPrefix + std::to_string(i + 1);
        // An empty list leaves no keys behind that it did not have.
        if (f.isEmpty() && ReadTextSetting(kRecentFileSection, key, "").empty()) continue;
        WriteTextSetting(kRecentFileSection, key, pathFromQ(f));
    }
}

bool CMorvelinApp::OnCommand(int id) {
    if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + kRecentFileCount) {
        const int i = id - cmd::kFileMru1;
        if (i >= m_RecentFiles.size()) return true;
        const QString path = m_RecentFiles[i];
        if (path.compare(QLatin1String(kSuperModulePath), Qt::CaseInsensitive) != 0 &&
            !QFileInfo::exists(path)) {
            // A file that is gone: said so, and its entry leaves the list.
            detailBox(pathFromQ(path), kCannotOpenCaption, std::strerror(ENOENT), BoxIcon::Error,
                      BoxButtons::Ok);
            RemoveFromRecentFileList(i);
            return true;
        }
        OpenDocumentFile(path);
        return true;
    }
    switch (id) {
    case cmd::kFileNew: OnFileNew(); return true;
    case cmd::kFileOpen: OnFileOpen(); return true;
    case cmd::kAppExit:
        if (m_MainFrame) m_MainFrame->close();
        return true;
    case cmd::kUserConfig: {
        UserSetupDialog dlg(m_MainFrame.get());
        dlg.exec();
        return true;
    }
    case cmd::kAppAbout: {
        AboutDialog dlg(m_MainFrame.get());
        dlg.exec();
        return true;
    }
    default: return false;
    }
}

bool CMorvelinApp::OnUpdateCommand(int id, CommandState& st) {
    switch (id) {
    case cmd::kFileNew:
    case cmd::kFileOpen:
    case cmd::kAppExit:
    case cmd::kUserConfig:
    case cmd::kAppAbout: st.enabled = true; return true;
    default: return false;
    }
}

}  // namespace morvelin
