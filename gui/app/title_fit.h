// Windows wide enough for their titles.
//
// A window manager draws a window's title in its title bar, beside the
// window's icon and its buttons, and cuts what does not fit. Small dialogs
// and message boxes size themselves to their contents, which is often
// narrower than their title: the title is then shown cut ("Up... te").
// TitleWidth is what a title needs; every window is widened to it when it
// shows (by the UiTexts filter, once the title is translated), and
// MessageBox, the editor's one message box, keeps its own fixed size at
// least that wide. A window is never made wider than its screen: only a
// title longer than the screen is still cut, by the window manager.
#pragma once

#include <QMessageBox>

class QWidget;

namespace morvelin {

// The width `window` needs for its title: the title in the title bar's
// font (the application's, bold, as title bars mostly draw it) with room
// for the window's icon and its three buttons; at most the width of the
// window's screen.
int TitleWidth(const QWidget* window);

// Widens `window` when it is narrower than its title needs; a window of a
// fixed width gets that width.
void FitTitle(QWidget* window);

// A message box that is at least as wide as its title needs, and wide
// enough for its detail lines up to the width at which it wraps its text.
// A QMessageBox fixes its own size whenever its layout changes, from its
// main text and a narrow allowance for the title; this one widens that
// size afterwards.
class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitWidth();
};

}  // namespace morvelin
