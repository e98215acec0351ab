// The MDI child window of a general text document: an ordinary text file,
// or a program edited as Nodrel text ("as Text"), whose text is written
// back into the program on Save and, after its question, on close.
#pragma once

#include <QMdiSubWindow>
#include <memory>

#include "gui/app/command_target.h"

namespace morvelin {

class CTextDocument;
class CTextVw;

class CTextFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    // Takes the document over (it becomes the window's child); the view is
    // made here.
    explicit CTextFrame(std::unique_ptr<CTextDocument> doc);

    CTextDocument* Document() const { return m_Doc; }
    CTextVw* View() const { return m_View; }
    void UpdateTitle();

    // Save: the write-back of a program's text, or the file (Save As for
    // a text that has no file yet). False when nothing was saved.
    bool Save();
    bool SaveAs();

    // CommandTarget: Save, Save As, Close and the text editing commands.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTextDocument* m_Doc;
    CTextVw* m_View;
};

}  // namespace morvelin
