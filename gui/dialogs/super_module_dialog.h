// Dialog 112: the name, description and string substitutions of a
// SuperModule ("Combine Modules" and "Rename"). OK stays grey while the
// typed name is taken by an operator, another module of the program or a
// library component.
#pragma once

#include <QDialog>
#include <array>

#include "core/edit/supermod_commands.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvelin {

class NdrFile;
class SModule;

class SuperModuleDialog : public QDialog {
    Q_OBJECT
public:
    SuperModuleDialog(const NdrFile& program, SModule& smod, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_Name; }
    QPushButton* OkButton() const { return m_Ok; }

public slots:
    void accept() override;

private:
    void refreshRows();

    SuperModuleNaming m_Naming;
    SModule& m_SModule;
    QLineEdit* m_Name;
    QPlainTextEdit* m_Description;
    std::array<QCheckBox*, 4> m_Ticks{};
    std::array<QLineEdit*, 4> m_Keys{};
    std::array<QLineEdit*, 4> m_Replacements{};
    QPushButton* m_Ok;
};

// Runs dialog 112 on the SuperModule; true on OK.
bool RunSuperModuleDialog(const NdrFile& program, SModule& smod, QWidget* parent);

}  // namespace morvelin
