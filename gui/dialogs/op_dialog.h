// "Add Operator": choose an operator of the module database and how many
// instances to add.
#pragma once

#include <QDialog>
#include <memory>

#include "core/edit/op_choice.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace morvelin {

class Module;
class NdrDbase;
class OperatorDesc;

class OpDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpDialog(const NdrDbase& db, QWidget* parent = nullptr);
    ~OpDialog() override;

    // After OK: the chosen operator (nullptr when none) and the Num box.
    const OperatorDesc* ChosenOperator() const { return m_Chosen; }
    int Number() const { return m_Number; }
    // After OK on a library group: the chosen component's record position
    // (-1 otherwise).
    int ChosenComponent() const { return m_Component; }
    // One new module of the chosen operator (or library component), or
    // nullptr.
    std::unique_ptr<Module> CreateModule() const;

    QListWidget* GroupList() const { return m_Groups; }
    QListWidget* OperatorList() const { return m_Operators; }
    QLineEdit* SearchField() const { return m_Search; }
    QLineEdit* NumEdit() const { return m_Num; }

public slots:
    void accept() override;

private:
    void groupChanged(int row);
    void fillOperators();
    void showInfo();

    OpChoice m_Choice;
    QListWidget* m_Groups;
    QListWidget* m_Operators;
    QLineEdit* m_Search = nullptr;
    QLineEdit* m_Num;
    QPushButton* m_Info;
    bool libraryGroup() const;

    const OperatorDesc* m_Chosen = nullptr;
    int m_Component = -1;
    int m_Number = 1;
    bool m_Filling = false;
};

}  // namespace morvelin
