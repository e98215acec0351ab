// "Preferences": the transport of the device link (MIDI, Serial, To file).
#pragma once

#include <QDialog>

class QButtonGroup;

namespace morvelin {

class CommsTypeDialog : public QDialog {
    Q_OBJECT
public:
    // `current` -1 selects none.
    CommsTypeDialog(QWidget* parent, int current);
    // The transport chosen, -1 when none is selected.
    int Choice() const;

private:
    QButtonGroup* m_Group;
};

}  // namespace morvelin
