// Preferences ▸ Keyboard Shortcuts: every command of the command table
// with its keys, a key editor for the chosen one, the keys two commands
// share, "Desktop habits" and "Defaults". OK keeps the choices in [Keys].
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <string>

#include "core/commands/key_bindings.h"

class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace morvelin {

// The key sequences of key texts ("Ctrl+S", "<Open>" for the desktop's
// own keys of a standard action; a standard action alone takes all of the
// desktop's keys for it). Texts that name no key are left out.
QList<QKeySequence> KeySequencesOf(const KeyList& keys);
// A command's name as the list shows it: "Edit ▸ Undo".
QString CommandDisplayName(int id);

class KeyShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    KeyShortcutsDialog(const KeyBindings& keys, QWidget* parent = nullptr);

    const KeyBindings& Bindings() const { return m_Keys; }
    QTableWidget* Table() const { return m_Table; }
    QKeySequenceEdit* KeyEdit() const { return m_Edit; }
    QLabel* ConflictText() const { return m_Conflicts; }

private:
    void fill();
    void rowChosen();
    void keyTyped();
    void showConflicts();

    KeyBindings m_Keys;
    std::vector<int> m_Ids;
    QTableWidget* m_Table = nullptr;
    QKeySequenceEdit* m_Edit = nullptr;
    QLabel* m_Conflicts = nullptr;
    QPushButton* m_Ok = nullptr;
    bool m_Filling = false;
};

}  // namespace morvelin
