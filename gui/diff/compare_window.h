// File ▸ Compare with File... and Compare with Saved: the differences
// between the active program and another one, in a window beside the
// program. Selecting a row selects the module in the program's views and
// scrolls them to it; "Take this value" and "Take all" make the program
// hold what the other one holds, each take one undoable step.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/diff/program_diff.h"
#include "gui/app/command_target.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace morvelin {

class CMorvelinDoc;
class NdrFile;

inline constexpr const char* kCompareCaption = "Compare";
inline constexpr const char* kTakeOneCaption = "Take this value";
inline constexpr const char* kTakeAllCaption = "Take all";
inline constexpr const char* kTakeGroupName = "Take Difference";
inline constexpr const char* kNoDifferencesText = "The programs are the same.";

class CompareWindow : public QDockWidget {
    Q_OBJECT
public:
    // Compares the document's program with `other`, described by `what`
    // ("the saved file", a path).
    CompareWindow(CMorvelinDoc* doc, std::unique_ptr<NdrFile> other, const std::string& what,
                  QWidget* parent);
    ~CompareWindow() override;

    CMorvelinDoc* Document() const { return m_Doc; }
    // The differences as the rows show them (compared again first).
    const std::vector<DiffEntry>& Entries();
    // Compares again and fills the rows, keeping the selected row's place.
    void Refresh();
    // Takes the difference of row `row` (false when it cannot be taken).
    bool TakeRow(int row);
    int TakeAll();

private:
    void selectRow();
    void updateButtons();
    void recompute();

    QPointer<CMorvelinDoc> m_Doc;
    std::unique_ptr<NdrFile> m_Other;
    std::vector<DiffEntry> m_Entries;
    QLabel* m_Summary = nullptr;
    QTreeWidget* m_Rows = nullptr;
    QPushButton* m_TakeOne = nullptr;
    QPushButton* m_TakeAll = nullptr;
    QTimer m_Watch;
    uint64_t m_ComparedAt = 0;
};

// The Compare commands of a program document: runs `id` when it is one
// (true), with the file chooser or the saved file; the states likewise.
bool RunCompareCommand(CMorvelinDoc* doc, int id);
// A program the device sent for a comparison (its Nodrel text) shown
// beside the document.
void ShowDeviceComparison(CMorvelinDoc* doc, const std::string& text);
bool UpdateCompareCommand(CMorvelinDoc* doc, int id, CommandState& state);

}  // namespace morvelin
