// The application object: start-up in its fixed order, the document
// template, the recent-file list, the documents of the run and the
// application commands (New, Open, recent files, Exit, About).
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "gui/app/command_target.h"

namespace morvelin {

class CMainFrame;
class CMorvelinDoc;
class ProgramView;
class CTextFrame;
class QtUi;
class RecoveryStore;
class SModule;
struct RecoveryEntry;

// A document kind: the seven newline-separated fields of its template
// string (window title, document name, new-file name, filter name,
// filter extension, shell type id, shell type name).
struct DocTemplate {
    explicit DocTemplate(const char* templateString);
    QString field(int index) const;
    QString documentName() const { return field(2); }
    QString filterName() const { return field(3); }
    QString filterExtension() const { return field(4); }
    QStringList m_Fields;
};

inline constexpr const char* kOpenElsewhereCaption = "File open in another editor";
inline constexpr const char* kOpenElsewhereText =
    "This file is open in another running Morvelin editor. Saving it in both would replace "
    "the work of one with the other's.\n\nOpen it read-only here (Save then asks for another "
    "name)?";

inline constexpr const char* kSaveOpenElsewhereText =
    "This file is open in another running Morvelin editor. Saving here replaces it, and what "
    "is saved there later replaces this.\n\nReplace it?";

// The template string of program documents.
inline constexpr const char* kProgramTemplate =
    "\nMorvelin\nMorvelin Document\nNodrels (*.ndx,*.ndr)\n.nd?\nMorvelin.Document\nMorvelin "
    "Document";

class UiTexts;

class CMorvelinApp : public QObject, public CommandTarget {
    Q_OBJECT
public:
    static constexpr int kRecentFileCount = 4;

    // `qtUi` false leaves the Ui service that is installed (tests put a
    // scripted one in place first).
    explicit CMorvelinApp(bool qtUi = true);
    ~CMorvelinApp() override;

    static CMorvelinApp* Instance();

    // Start-up steps 1 to 10; `files` are the documents named on the
    // command line. False when the main frame cannot be created.
    bool InitInstance(const QStringList& files);
    // The application's names for the platform (before any window). No
    // display name is given: the platform would append it to every
    // caption, which must read exactly as the frame sets it.
    static void SetApplicationNames();
    // Exit processing: the recent-file list is written.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_MainFrame.get(); }
    const std::vector<DocTemplate>& Templates() const { return m_Templates; }
    bool Use3D() const { return m_Use3D != 0; }
    // [Mode] TextOnly as read at start-up: program documents open in the
    // Nodrel text view instead of the graphic view.
    bool TextOnly() const { return m_TextOnly != 0; }

    // EnsureDatabase on the frame's database.
    bool EnsureDatabase(bool showMessage);

    // Documents. New: with the general text kind registered the user picks
    // "Morvelin Document" or "Text file" first (nullptr unless a program
    // document was made).
    CMorvelinDoc* OnFileNew();
    // The New dialog: the index of the chosen template, -1 on Cancel.
    int ChooseDocumentKind();
    CTextFrame* NewTextDocument();
    CTextFrame* OpenTextFile(const QString& path);
    // "as Text": the program's Nodrel text in a text window of its own.
    CTextFrame* OpenProgramAsText(CMorvelinDoc* source);
    QList<CTextFrame*> TextFrames() const;
    void OnFileOpen();
    // Opens a path as a document in a new window; nullptr when the open
    // was abandoned (the reason has been shown).
    CMorvelinDoc* OpenDocumentFile(const QString& path);
    // A program from the device that no window waited for, in a new
    // window of its own; nullptr when it cannot be read or when
    // kMaxArrivedWindows such windows are open unsaved already (the
    // caller then offers to save it).
    CMorvelinDoc* OpenArrivedProgram(const std::string& text);
    static constexpr int kMaxArrivedWindows = 4;
    // Files a later start of the editor handed over: each opens as a file
    // named on the command line, one already open (changed or not) comes
    // forward, and the main window comes to the front. While a modal
    // window is up, or before the start-up is done, they wait.
    void OpenHandedFiles(const QStringList& files);
    // "Edit" on a SuperModule of the view's program: a SuperModule editing
    // document in a window of its own; nullptr when it cannot be made.
    CMorvelinDoc* OpenSuperModuleEditor(ProgramView* parent, SModule& smod);
    // Closes the SuperModule editing windows opened from the document's
    // views (deepest first, each asking its question). False when one was
    // answered Cancel and stays open: the parent must stay open too.
    bool CloseSuperModuleEditors(CMorvelinDoc* parent);
    // A new window on the document (Window > New Window).
    ProgramView* CreateView(CMorvelinDoc* doc);
    // The program's view mode changed: each window of the document whose
    // view is not of the kind for that mode gets one that is, with the
    // selection, the focus and the place in the program carried over.
    // True when a view was replaced.
    bool MatchViewsToMode(CMorvelinDoc* doc);
    const std::vector<std::unique_ptr<CMorvelinDoc>>& Documents() const { return m_Documents; }
    // Asks every modified document; false when the user cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();
    // The last window of a document was closed.
    void DocumentClosed(CMorvelinDoc* doc);

    // The recent-file list (most recent first; at most four).
    QStringList RecentFiles() const { return m_RecentFiles; }
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(int index);
    void LoadRecentFileList();
    void SaveRecentFileList() const;

    // Never losing work: the recovery store of this run (nullptr when its
    // folder cannot be used), the autosave timer ([Mode] AutosaveSeconds,
    // 0 or less turns it off) and what it does on each tick.
    RecoveryStore* Recovery() const { return m_Recovery.get(); }
    QTimer* AutosaveTimer() { return &m_AutosaveTimer; }
    void AutosaveNow();
    // Offers the copies of earlier runs that did not end normally: Yes
    // opens each as a modified document with its original path, No
    // deletes them. Done once at start-up.
    void OfferRecovery();

    // CommandTarget
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    // The main window closed (Exit, or its close button): every window is
    // gone and the run ends. The editor's main() ends its event loop on it.
    void runEnded();

private:
    // Whether the document's program is shown by the graphic view.
    bool wantsGraphic(const CMorvelinDoc* doc) const;
    // A view of the kind for the program's view mode.
    ProgramView* newView(CMorvelinDoc* doc) const;
    // Opens the recovered copy of a text document in a text window.
    void recoverText(const RecoveryEntry& entry);
    CMorvelinDoc* newDocumentObject();
    // Closes every window of the document (no question).
    void closeDocumentWindows(CMorvelinDoc* doc);
    CMorvelinDoc* newProgramDocument();

    std::unique_ptr<QtUi> m_Ui;
    std::unique_ptr<RecoveryStore> m_Recovery;
    QTimer m_AutosaveTimer;
    std::unique_ptr<CMainFrame> m_MainFrame;
    std::vector<DocTemplate> m_Templates;
    std::vector<std::unique_ptr<CMorvelinDoc>> m_Documents;
    QStringList m_RecentFiles;
    int m_Use3D = 0;
    int m_TextOnly = 0;
    int m_ViewText = 0;
    bool m_InstallQtUi = true;
    bool m_LibraryScanned = false;
    bool m_Started = false;  // InitInstance is done
    // The translation of every text shown, and the controls' names.
    std::unique_ptr<UiTexts> m_UiTexts;
};

}  // namespace morvelin
