/*
 * Compares a document's program with a second one and shows the differences in a dock window, from
 * which single differences or all that can be taken are applied to the document.
 * RunCompareCommand() and ShowDeviceComparison() obtain the second program, and ShowComparison()
 * hands it to a new CompareWindow, which owns it. The window keeps the result of DiffPrograms() in
 * m_Entries and uses a row's position as an index into it. Since entries point into programs that
 * can change, selecting or taking compares afresh before it follows a pointer. Takes run inside an
 * undo group on the document's history, then views and rows are refreshed.
 */
#include "gui/diff/compare_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/commands/commands.h"
#include "core/document/document_io.h"
#include "core/edit/text_writeback.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/prefs/remembered.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/undo/undo.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/comms/device_controller.h"
#include "gui/textview/program_view.h"

namespace morvelin {

namespace {

// The order has to match the header labels set in the constructor, as these values are used as
// column numbers.
enum Column { kChangeColumn, kModuleColumn, kFieldColumn, kThisColumn, kOtherColumn };

// The length is passed along, so the conversion does not stop at a zero byte.
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// What a row shows for one side of a difference.
QString SideText(const DiffEntry& e, bool first) {
    // These kinds speak of a field that may exist on one side only. A null field pointer shows as
    // "(none)", which keeps a missing field apart from one whose value is an empty text.
    const bool field = e.kind == DiffKind::kValue || e.kind == DiffKind::kConnection ||
                       e.kind == DiffKind::kVisibility;
    if (field && !(first ? e.firstField : e.secondField)) return QStringLiteral("(none)");
    // An added module exists only in the other program, so its operator name stands in the right
    // column and the left stays blank; a removed one is the reverse.
    switch (e.kind) {
    case DiffKind::kAdded: return first ? QString() : Text(e.operatorName);
    case DiffKind::kRemoved: return first ? Text(e.operatorName) : QString();
    case DiffKind::kRenamed: return Text(first ? e.module : e.newModule);
    default: return Text(first ? e.oldText : e.newText);
    }
}

// Two differences are the same row when they speak of the same thing.
bool SameRow(const DiffEntry& a, const DiffEntry& b) {
    // Only the kind and texts are compared, not the module or field pointers, because an entry
    // kept from an earlier comparison may point to something that is gone.
    return a.kind == b.kind && a.module == b.module && a.field == b.field &&
           a.oldText == b.oldText && a.newText == b.newText;
}

// Finds the document's comparison among the frame's children, where the constructor's parent
// argument puts it, so no separate list of open windows has to be kept.
CompareWindow* OpenWindowOf(CMorvelinDoc* doc, QMainWindow* frame) {
    for (CompareWindow* w : frame->findChildren<CompareWindow*>())
        if (w->Document() == doc) return w;
    return nullptr;
}

// Null when the document has no view or when its first view's top-level window is not a
// QMainWindow; callers have to test for it.
QMainWindow* FrameOf(CMorvelinDoc* doc) {
    if (doc->Views().isEmpty()) return nullptr;
    return qobject_cast<QMainWindow*>(doc->Views().first()->window());
}

// Takes over the second program. Without a frame nothing is shown, and the program is destroyed on
// return.
void ShowComparison(CMorvelinDoc* doc, std::unique_ptr<NdrFile> other, const std::string& what) {
    QMainWindow* frame = FrameOf(doc);
    if (!frame) return;
    // One comparison a program: a new one takes the place of the old.
    if (CompareWindow* old = OpenWindowOf(doc, frame)) {
        frame->removeDockWidget(old);
        // Deleted on the spot: close() would only schedule the deletion, and the old window would
        // remain a child of the frame for a while beside the new one.
        delete old;
    }
    auto* w = new CompareWindow(doc, std::move(other), what, frame);
    frame->addDockWidget(Qt::RightDockWidgetArea, w);
    // Wide enough for both programs' columns, never more than half the frame.
    frame->resizeDocks({w}, {std::min(480, frame->width() / 2)}, Qt::Horizontal);
    w->show();
    w->raise();
}

// Needs a document that has a program, whose database the second program is built on. Null means
// the file could not be opened.
std::unique_ptr<NdrFile> ReadOther(CMorvelinDoc* doc, const std::string& path) {
    auto other = std::make_unique<NdrFile>(doc->Program()->database());
    SuppressUndo quiet;
    if (!OpenProgramFile(*other, path)) return nullptr;  // the box says why
    return other;
}

}  // namespace

CompareWindow::CompareWindow(CMorvelinDoc* doc, std::unique_ptr<NdrFile> other,
                             const std::string& what, QWidget* parent)
    : QDockWidget(parent), m_Doc(doc), m_Other(std::move(other)) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(Text(std::string(kCompareCaption) + ": " + doc->GetTitle() + " with " + what));
    // Closing the window also frees the second program, which the window owns.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    m_Summary = new QLabel(body);
    m_Summary->setObjectName(QStringLiteral("CompareSummary"));
    m_Summary->setWordWrap(true);
    m_Summary->setTextFormat(Qt::PlainText);
    m_Rows = new QTreeWidget(body);
    m_Rows->setObjectName(QStringLiteral("CompareRows"));
    m_Rows->setRootIsDecorated(false);
    m_Rows->setUniformRowHeights(true);
    m_Rows->setAlternatingRowColors(true);
    m_Rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Rows->setHeaderLabels({QStringLiteral("Change"), QStringLiteral("Module"),
                             QStringLiteral("Field"), QStringLiteral("This program"), Text(what)});
    m_Rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_Rows->setAccessibleName(QStringLiteral("Differences"));
    auto* buttons = new QHBoxLayout;
    m_TakeOne = new QPushButton(QString::fromUtf8(kTakeOneCaption), body);
    m_TakeOne->setObjectName(QStringLiteral("TakeOne"));
    m_TakeAll = new QPushButton(QString::fromUtf8(kTakeAllCaption), body);
    m_TakeAll->setObjectName(QStringLiteral("TakeAll"));
    auto* refresh = new QPushButton(QStringLiteral("Compare Again"), body);
    refresh->setObjectName(QStringLiteral("CompareAgain"));
    buttons->addWidget(m_TakeOne);
    buttons->addWidget(m_TakeAll);
    buttons->addStretch(1);
    buttons->addWidget(refresh);
    layout->addWidget(m_Summary);
    layout->addWidget(m_Rows, 1);
    layout->addLayout(buttons);
    setWidget(body);

    // selectRow() may compare again and replace m_Entries, so the buttons are worked out after it.
    connect(m_Rows, &QTreeWidget::itemSelectionChanged, this, [this] {
        selectRow();
        updateButtons();
    });
    // Activating a row that is already selected changes no selection, so this is what reveals its
    // module again.
    connect(m_Rows, &QTreeWidget::itemActivated, this, [this] { selectRow(); });
    connect(m_TakeOne, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem*> sel = m_Rows->selectedItems();
        if (!sel.isEmpty()) TakeRow(m_Rows->indexOfTopLevelItem(sel.first()));
    });
    connect(m_TakeAll, &QPushButton::clicked, this, [this] { TakeAll(); });
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    // The comparison goes with its program.
    connect(doc, &QObject::destroyed, this, [this] { close(); });
    // It follows every change of the program (commands, Undo, other
    // windows): the model's change counter is looked at a few times a
    // second, and a comparison made only when it moved.
    m_Watch.setInterval(250);
    // A hidden window does no comparing. Its m_ComparedAt stays behind meanwhile, so the first
    // tick after it is shown again catches up.
    connect(&m_Watch, &QTimer::timeout, this, [this] {
        if (isVisible() && ModelGeneration() != m_ComparedAt) Refresh();
    });
    m_Watch.start();
    Refresh();
}

// Defined here, where NdrFile is a complete type, because destroying the owned program needs that.
CompareWindow::~CompareWindow() = default;

// Replaces m_Entries without touching the rows; Refresh() is the one that refills them. With the
// document or either program missing, the list is left empty.
void CompareWindow::recompute() {
    m_Entries.clear();
    if (!m_Doc || !m_Doc->Program() || !m_Other) return;
    SuppressUndo quiet;
    m_Entries = DiffPrograms(*m_Doc->Program(), *m_Other);
    // Read after the comparison, so that a counter moved by the comparison itself does not make
    // the timer start another.
    m_ComparedAt = ModelGeneration();
}

// The reference is to the window's own list, whose contents the next comparison replaces; copy
// what has to last longer.
const std::vector<DiffEntry>& CompareWindow::Entries() {
    recompute();
    return m_Entries;
}

// Compares again and rebuilds the rows, keeping the selection by position. If the last of five
// rows, index 4, has been taken, four remain and min(4, 3) selects the new last row, so repeated
// takes can go on from there.
void CompareWindow::Refresh() {
    int keep = -1;
    if (const QList<QTreeWidgetItem*> sel = m_Rows->selectedItems(); !sel.isEmpty())
        keep = m_Rows->indexOfTopLevelItem(sel.first());
    recompute();
    // clear() and setCurrentItem() would otherwise emit itemSelectionChanged, and selectRow()
    // would run on half-filled rows and could call back into Refresh(). The buttons are therefore
    // updated by hand at the end.
    const QSignalBlocker quiet(m_Rows);
    m_Rows->clear();
    for (const DiffEntry& e : m_Entries) {
        auto* item = new QTreeWidgetItem(m_Rows);
        item->setText(kChangeColumn, QString::fromLatin1(DiffKindName(e.kind)));
        item->setText(kModuleColumn, Text(e.module));
        item->setText(kFieldColumn, Text(e.field));
        item->setText(kThisColumn, SideText(e, true));
        item->setText(kOtherColumn, SideText(e, false));
        item->setToolTip(kChangeColumn, Text(FormatDiffLine(e)));
    }
    m_Summary->setText(m_Entries.empty() ? QString::fromUtf8(kNoDifferencesText)
                       : m_Entries.size() == 1
                           ? QStringLiteral("1 difference")
                           : QStringLiteral("%1 differences").arg(int(m_Entries.size())));
    if (keep >= 0 && m_Rows->topLevelItemCount() > 0)
        m_Rows->setCurrentItem(
            m_Rows->topLevelItem(std::min(keep, m_Rows->topLevelItemCount() - 1)));
    updateButtons();
}

// Take One follows the selected row, while Take All is enabled as soon as one entry anywhere can
// be taken.
void CompareWindow::updateButtons() {
    const QList<QTreeWidgetItem*> sel = m_Rows->selectedItems();
    const int row = sel.isEmpty() ? -1 : m_Rows->indexOfTopLevelItem(sel.first());
    m_TakeOne->setEnabled(row >= 0 && size_t(row) < m_Entries.size() &&
                          CanTakeDifference(m_Entries[size_t(row)]));
    m_TakeAll->setEnabled(std::any_of(m_Entries.begin(), m_Entries.end(), CanTakeDifference));
}

void CompareWindow::selectRow() {
    const QList<QTreeWidgetItem*> sel = m_Rows->selectedItems();
    if (sel.isEmpty() || !m_Doc) return;
    const int row = m_Rows->indexOfTopLevelItem(sel.first());
    if (row < 0 || size_t(row) >= m_Entries.size()) return;
    // The program may have changed since the rows were filled: find the
    // row's difference in a fresh comparison, so no gone module is used.
    const DiffEntry wanted = m_Entries[size_t(row)];
    // The wanted entry was copied out first, because this call clears the list it came from.
    recompute();
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const DiffEntry& e) { return SameRow(e, wanted); });
    // The difference no longer exists, so the list is rebuilt instead of revealing anything.
    if (found == m_Entries.end()) {
        Refresh();
        return;
    }
    // A difference without a module on this side, such as an added one, has nothing to reveal
    // here.
    if (Module* m = found->first)
        for (ProgramView* v : m_Doc->Views()) v->RevealModule(m);
}

// Returns whether the document was changed. A row out of range, a difference that has meanwhile
// gone and one that cannot be taken all give false.
bool CompareWindow::TakeRow(int row) {
    if (!m_Doc || row < 0 || size_t(row) >= m_Entries.size()) return false;
    const DiffEntry wanted = m_Entries[size_t(row)];
    recompute();
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const DiffEntry& e) { return SameRow(e, wanted); });
    bool taken = false;
    if (found != m_Entries.end() && CanTakeDifference(*found)) {
        // The history is set before the group opens, and the group, declared later, ends first,
        // while that history is still in place.
        HistoryScope history(m_Doc->UndoHistory());
        ScopedUndoGroup group(kTakeGroupName);
        taken = TakeDifference(*m_Doc->Program(), *found);
        // The recorded command marks the document modified.
        if (taken) group.commit();
    }
    // The views are updated after the group and history scopes have ended, not in the middle of
    // the recorded change.
    if (taken) m_Doc->UpdateAllViews(nullptr);
    // Needed even when nothing was taken, since m_Entries has been replaced and the rows must be
    // built from the new list.
    Refresh();
    return taken;
}

// Returns how many differences were taken. They share one undo group, so the whole take is a
// single named step.
int CompareWindow::TakeAll() {
    if (!m_Doc) return 0;
    // Starts from a fresh comparison, so the entries' pointers belong to the program as it is now.
    recompute();
    int taken = 0;
    {
        HistoryScope history(m_Doc->UndoHistory());
        ScopedUndoGroup group(kTakeGroupName);
        // Each take leaves the other differences' fields as they were, so
        // one comparison serves them all.
        for (const DiffEntry& e : m_Entries)
            if (CanTakeDifference(e) && TakeDifference(*m_Doc->Program(), e)) ++taken;
        // With nothing taken the group is not committed.
        if (taken) group.commit();
    }
    if (taken) m_Doc->UpdateAllViews(nullptr);
    Refresh();
    return taken;
}

// A copy of a document's program, through its plain text (what a
// comparison needs: modules, values, connections, places).
std::unique_ptr<NdrFile> CopyOfProgram(CMorvelinDoc* doc) {
    std::string text;
    if (!doc->Program() || !ProgramToText(*doc->Program(), text)) return nullptr;
    auto copy = std::make_unique<NdrFile>(doc->Program()->database());
    SuppressUndo quiet;
    if (ReadProgramText(text, &doc->Program()->database(), true, *copy) <= 0) return nullptr;
    // Comes after the read, when the modules that connections refer to are present in the copy.
    ResolveConnections(*copy, false);
    return copy;
}

// Shows a program text from the device beside the document. A text without a zero byte is used
// whole, because find() then gives npos; "AB", a zero byte and "CD" would be cut to "AB". A text
// that does not read as a program ends here without a window.
void ShowDeviceComparison(CMorvelinDoc* doc, const std::string& text) {
    if (!doc || !doc->Program()) return;
    auto other = std::make_unique<NdrFile>(doc->Program()->database());
    SuppressUndo quiet;
    // The device's text, up to a zero byte, as a received program is read.
    const std::string program = text.substr(0, text.find('\0'));
    if (ReadProgramText(program, &doc->Program()->database(), false, *other) <= 0) return;
    ResolveConnections(*other, true);
    ShowComparison(doc, std::move(other), "the Vortan's program");
}

// The result says whether the id is one of the compare commands, not whether a comparison
// appeared: a cancelled file choice or a missing file also returns true.
bool RunCompareCommand(CMorvelinDoc* doc, int id) {
    if (id == cmd::kCompareWithDevice) {
        // Opens no window itself, but asks the device controller for the program; if any link of
        // this chain is missing, nothing happens.
        if (CMorvelinApp* app = CMorvelinApp::Instance())
            if (CMainFrame* frame = app->MainFrame())
                if (DeviceController* device = frame->Device()) device->GetForComparison(doc);
        return true;
    }
    if (id == cmd::kCompareWithKept) {
        // The comparison stands beside the program worked on, so that its
        // values can be taken from the one that came from the device.
        CMorvelinDoc* kept = doc->ArrivedFor();
        if (!kept) return true;
        // The two change places: the kept document gets the window, and this one supplies the
        // second program as a copy, which later edits here do not alter.
        if (auto copy = CopyOfProgram(doc)) ShowComparison(kept, std::move(copy), doc->GetTitle());
        return true;
    }
    if (id == cmd::kCompareWithSaved) {
        const std::string path = doc->SavedPath();
        std::error_code ec;
        // The error_code form reports a failed lookup as false instead of throwing, so an unsaved
        // program or a deleted file ends the command quietly.
        if (!std::filesystem::is_regular_file(path, ec)) return true;
        if (auto other = ReadOther(doc, path))
            ShowComparison(doc, std::move(other), "the saved file");
        return true;
    }
    if (id == cmd::kCompareWithFile) {
        const std::vector<FileFilter> filters = {{"Nodrel Files", "*.ndr;*.ndx"},
                                                 {"All Files (*.*)", "*"}};
        const std::optional<std::string> path =
            ChooseRememberedOpenFile(kOpenFileFolderKey, "Compare with", filters);
        if (!path) return true;
        // The column is headed by the file name alone: "songs/bass.ndr" appears as "bass.ndr".
        if (auto other = ReadOther(doc, *path))
            ShowComparison(doc, std::move(other), std::filesystem::path(*path).filename().string());
        return true;
    }
    return false;
}

// Sets the enabled state for the same four ids that RunCompareCommand() handles, and returns false
// for others without touching the state.
bool UpdateCompareCommand(CMorvelinDoc* doc, int id, CommandState& st) {
    if (id == cmd::kCompareWithDevice) {
        CMorvelinApp* app = CMorvelinApp::Instance();
        CMainFrame* frame = app ? app->MainFrame() : nullptr;
        // The order of the tests matters: the frame and its device are checked before the link is
        // asked, so a missing one disables the command instead of being dereferenced.
        st.enabled = !doc->IsSuperModuleEditor() && frame && frame->Device() &&
                     !frame->Device()->Link().Busy();
        return true;
    }
    if (id == cmd::kCompareWithKept) {
        // Enabled only for a document that has a counterpart to be compared with, the same test
        // the command makes before it runs.
        st.enabled = doc->ArrivedFor() != nullptr;
        return true;
    }
    if (id == cmd::kCompareWithSaved) {
        std::error_code ec;
        st.enabled =
            !doc->IsSuperModuleEditor() && std::filesystem::is_regular_file(doc->SavedPath(), ec);
        return true;
    }
    if (id == cmd::kCompareWithFile) {
        st.enabled = !doc->IsSuperModuleEditor();
        return true;
    }
    return false;
}

}  // namespace morvelin
