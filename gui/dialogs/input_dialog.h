// "Edit Input Connection": where an input takes its value from, an output
// of another module or (for a control input) a number.
#pragma once

#include <QDialog>

#include "core/edit/op_choice.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morvelin {

class ModuleField;
class NdrFile;

class InputDlg : public QDialog {
    Q_OBJECT
public:
    InputDlg(NdrFile& program, ModuleField& field, QWidget* parent = nullptr);

    QListWidget* SourceList() const { return m_Sources; }
    QListWidget* OutputList() const { return m_Outputs; }
    QLineEdit* ValueEdit() const { return m_Value; }
    QPushButton* OkButton() const { return m_Ok; }

public slots:
    // Changes the field (recorded) when a valid choice is made.
    void accept() override;

private:
    void sourceChanged(int row);
    void refresh();

    InputChoice m_Choice;
    QListWidget* m_Sources;
    QListWidget* m_Outputs;
    QLineEdit* m_Value;
    QLabel* m_MinLabel;
    QLabel* m_MaxLabel;
    QLineEdit* m_Min;
    QLineEdit* m_Max;
    QPushButton* m_Ok;
    bool m_Filling = false;
};

}  // namespace morvelin
