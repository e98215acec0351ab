// File ▸ Print Setup: the paper, its orientation and the margins every
// print and preview uses. The desktop's page setup dialog works only with
// an installed printer, and a machine without one prints into PDF files,
// so the choice is made here.
#pragma once

#include <QDialog>

#include "core/prefs/page_setup.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace morvelin {

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(const PageSetup& setup, QWidget* parent);
    PageSetup Setup() const;

private:
    QComboBox* m_Paper;
    QRadioButton* m_Portrait;
    QRadioButton* m_Landscape;
    QSpinBox* m_Margins[4];
};

}  // namespace morvelin
