// The Print Control dialog ("111"): how many pages across and down the
// graphic is printed on, their overlap, fitting to one page and which
// signal kinds are drawn. The choices are kept in a PrintControl.
#pragma once

#include <QDialog>

#include "core/graphic/print_layout.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace morvelin {

class PrintControlDialog : public QDialog {
    Q_OBJECT
public:
    PrintControlDialog(PrintControl& control, QWidget* parent);
    PrintControl& Control() { return m_Control; }

private:
    void show_();
    PrintControl& m_Control;
    QSpinBox* m_Across;
    QSpinBox* m_Down;
    QSpinBox* m_Overlap;
    QLabel* m_OverlapLabel;
    QLabel* m_PercentLabel;
    QRadioButton* m_Fit;
    QCheckBox* m_Signals;
    QCheckBox* m_Control_;
    QCheckBox* m_Misc;
    bool m_Updating = false;
};

}  // namespace morvelin
