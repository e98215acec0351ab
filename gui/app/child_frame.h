// The MDI child window of a program view. Closing the last window of a
// document asks the save question first and then releases the document.
#pragma once

#include <QMdiSubWindow>

namespace morvelin {

class CMorvelinView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(CMorvelinView* view);
    // The window title: the document's title, with ":n" when the document
    // has more than one window.
    void UpdateTitle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMorvelinView* m_View;
};

}  // namespace morvelin
