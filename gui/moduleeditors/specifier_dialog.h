// The specifier display of a program view (dialog 110, "Morvelin
// Specifier Display"): a resizable, modeless window with the table of the
// first selected module's fields, the "++" and "--" buttons that grow and
// shrink a repeated group, and "Info" for the module's help. The view
// refreshes it on every selection change and shows it on a double click
// of a module; the display's requests go straight back to the view.
#pragma once

#include <QDialog>
#include <memory>

#include "core/moduleeditors/specifier_grid.h"

class QPushButton;

namespace morvelin {

class GridWind;
class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;
class UndoGroup;

// What a program view offers its specifier display.
class SpecViewHost {
public:
    virtual ~SpecViewHost() = default;
    // A value changed (mark the document modified) or nothing did.
    virtual void SpecValueChanged(bool modified) = 0;
    // Select the field; action 3 acts as a double click on it.
    virtual void SpecPointAt(int action, ModuleField* field) = 0;
    // Runs a command of the view.
    virtual bool OnCommand(int id) = 0;
    // The display became active: its edits go to the view's document.
    virtual void SpecActivated() = 0;
    // The history the display's edits record into.
    virtual UndoGroup* SpecHistory() = 0;
};

class SpecDialog : public QDialog, private SpecHost {
    Q_OBJECT
public:
    // Created hidden; `parent` only keeps it with the view's window.
    SpecDialog(SpecViewHost* view, QWidget* parent);
    ~SpecDialog() override;

    void Refresh(const ModuleSelection& selection, NdrFile* program);
    // Applies a value typed into the table and not yet entered (before the
    // document is saved or closed).
    void CommitEdit();
    SpecGrid& Grid() { return *m_Model; }
    GridWind* GridWindow() const { return m_Grid; }
    QPushButton* PlusButton() const { return m_Plus; }
    QPushButton* MinusButton() const { return m_Minus; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // SpecHost
    void ValueChanged(bool modified) override;
    void PointAt(int action, ModuleField* field) override;
    void RunViewCommand(int id) override;
    void ShowCountButtons(bool plus, bool minus) override;
    void HideDisplay() override;

    void info();
    // The width that shows every column at its width, at most the screen's.
    int tableWidth() const;

    SpecViewHost* m_View;
    std::unique_ptr<SpecGrid> m_Model;
    GridWind* m_Grid = nullptr;
    QPushButton* m_Plus = nullptr;
    QPushButton* m_Minus = nullptr;
    QPushButton* m_Info = nullptr;
    // Set while the display's own request runs in the view: the selection
    // it changes is the display's, not a new one to show.
    bool m_InRequest = false;
};

}  // namespace morvelin
