// "Communications": the six settings of the serial line. The port list
// offers the system's ports (ttyS*, ttyUSB*, ttyACM*, serial/by-id) and
// the port last used, and takes a typed path (a pseudo-terminal).
#pragma once

#include <QDialog>
#include <functional>

#include "core/link/serial_line.h"

class QComboBox;
class QLabel;

namespace morvelin {

class SerialDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialDialog(QWidget* parent);
    void accept() override;
    // The settings as the lists show them now.
    SerialSettings Chosen() const;

    // Test: sends a request with the settings shown (not yet stored) and
    // says what came back or why nothing could. The device link sets the
    // way while it exists; without one the dialog has no Test button.
    using Tester = std::function<QString(const SerialSettings&)>;
    static void SetTester(Tester tester);
    QComboBox* Port() const { return m_Port; }
    QLabel* TestResult() const { return m_Result; }
    void Test();

private:
    static Tester& TheTester();
    QLabel* m_Result = nullptr;
    QComboBox* m_Port;
    QComboBox* m_Baud;
    QComboBox* m_DataBits;
    QComboBox* m_StopBits;
    QComboBox* m_Parity;
    QComboBox* m_Flow;
};

}  // namespace morvelin
