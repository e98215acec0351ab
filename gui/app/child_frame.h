// The MDI child window of a program view. Closing the last window of a
// document asks the save question first and then releases the document.
#pragma once

#include <QMdiSubWindow>

namespace morvelin {

class ProgramView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(ProgramView* view);
    // The window title: the document's title, with ":n" when the document
    // has more than one window.
    void UpdateTitle();
    // Shows `view` in place of the current view, which retires; the
    // selection, the focus and the place in the program carry over.
    void SwapView(ProgramView* view);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramView* m_View;
};

}  // namespace morvelin
