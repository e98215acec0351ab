// "Communications": the six settings of the serial line. The port list
// offers the system's ports and takes a typed path (pseudo-terminals are
// not listed).
#pragma once

#include <QDialog>

class QComboBox;

namespace morvelin {

class SerialDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialDialog(QWidget* parent);
    void accept() override;

private:
    QComboBox* m_Port;
    QComboBox* m_Baud;
    QComboBox* m_DataBits;
    QComboBox* m_StopBits;
    QComboBox* m_Parity;
    QComboBox* m_Flow;
};

}  // namespace morvelin
