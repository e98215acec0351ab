// Texts the user sees, ready for translation and for assistive
// technology.
//
// Every text goes through the core's one translation call (Translate):
// the boxes, captions and status texts of the core through QtUi, the
// editor's own texts through Tr, and the texts of every dialog and window
// once, when it is first shown (the UiTexts filter), so a dialog needs no
// call of its own. The editor fills the core's hook from the Qt
// translators installed (LoadTranslations: share/morvelin/translations).
// The filter also gives each input control of a window an accessible name
// from its label, where it has none, and makes each window as wide as its
// translated title needs (FitTitle, gui/app/title_fit.h).
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QWidget;

namespace morvelin {

// The translation of a text, or the text as it is.
QString Tr(const char* text);
QString Tr(const QString& text);
// A text of the core (UTF-8, or Latin-1 bytes where it is no UTF-8).
QString Tr(const std::string& text);

// Loads the catalog for the user's language from the shipped data's
// translations folder (morvelin_LANG.qm) and installs it; false when there
// is none.
bool LoadTranslations();

// Translates the texts of `w` and its children that are not translated yet
// and names the input controls among them (what the filter does on show).
void PrepareTexts(QWidget* w);

// The application-wide filter; also installs the core's translation hook.
// One lives as long as the editor's application object.
class UiTexts : public QObject {
    Q_OBJECT
public:
    explicit UiTexts(QObject* parent = nullptr);
    ~UiTexts() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace morvelin
