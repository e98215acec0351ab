// The Find and the Replace window of a text view.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace morvelin {

class CTextVw;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(CTextVw* view, bool replace);
    QLineEdit* FindEdit() const { return m_What; }
    QLineEdit* ReplaceEdit() const { return m_With; }
    QCheckBox* MatchCase() const { return m_Case; }

private:
    CTextVw* m_View;
    QLineEdit* m_What;
    QLineEdit* m_With;
    QCheckBox* m_Case;
};

}  // namespace morvelin
