/*
 * Edits the settings of the serial line in six lists, filled from SerialSettings::Read(). Chosen()
 * turns the lists back into a SerialSettings: accept() stores that result, while Test() hands it
 * to the tester function without storing it. The tester is one static shared by all dialogs, and
 * it must be set before a dialog is built for that dialog to have a Test button.
 */
#include "gui/comms/serial_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/link/serial_line.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

namespace {
QComboBox* AddList(QGridLayout* grid, int row, int column, const char* title, const char* name,
                   const std::vector<std::string>& entries, const std::string& current) {
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* list = new QComboBox(box);
    list->setObjectName(QString::fromLatin1(name));
    for (const std::string& e : entries) list->addItem(QString::fromStdString(e));
    // A stored value that is not on offer, such as a port now unplugged, is added at the end
    // instead of being lost. With the entries A and B and the current value C, findText gives -1,
    // C becomes the third entry and at is 2.
    int at = list->findText(QString::fromStdString(current));
    if (at < 0 && !current.empty()) {
        list->addItem(QString::fromStdString(current));
        at = list->count() - 1;
    }
    // at is still -1 when the current value is empty and not listed; the first entry is then
    // selected.
    list->setCurrentIndex(std::max(at, 0));
    auto* l = new QVBoxLayout(box);
    l->addWidget(list);
    grid->addWidget(box, row, column);
    return list;
}
}  // namespace

SerialDialog::SerialDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Communications"));
    setObjectName(QStringLiteral("SerialDialog"));
    const SerialSettings s = SerialSettings::Read();
    const std::vector<std::string> ports = SystemSerialPorts();
    auto* grid = new QGridLayout;
    m_Port = AddList(grid, 0, 0, "&Port", "10001", ports, s.port);
    m_Port->setEditable(true);
    m_Port->setMinimumContentsLength(18);
    m_Port->setToolTip(QStringLiteral("A port of the system, or a typed path such as /dev/pts/3"));
    m_Baud = AddList(grid, 0, 1, "&Baud Rate", "10003", BaudTexts(), s.baud);
    m_DataBits = AddList(grid, 0, 2, "&Data Bits", "10002", DataBitsTexts(), s.dataBits);
    m_StopBits = AddList(grid, 1, 0, "&Stop Bits", "10004", StopBitsTexts(), s.stopBits);
    m_Parity = AddList(grid, 1, 1, "&Parity", "10005", ParityTexts(), s.parity);
    m_Flow = AddList(grid, 1, 2, "&Flow Control", "10006", FlowControlTexts(), s.flowControl);
    // Shown but not changeable. Chosen() still reads its text, so OK stores the flow control
    // selected here along with the rest.
    m_Flow->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept() is virtual, so this connection reaches SerialDialog::accept(), which stores the
    // settings first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    if (TheTester()) {
        QPushButton* test = buttons->addButton(Tr("&Test"), QDialogButtonBox::ActionRole);
        test->setObjectName(QStringLiteral("Test"));
        connect(test, &QPushButton::clicked, this, &SerialDialog::Test);
        m_Result = new QLabel(this);
        m_Result->setObjectName(QStringLiteral("TestResult"));
        m_Result->setWordWrap(true);
        layout->addWidget(m_Result);
    }
    layout->addWidget(buttons);
}

// A static inside the function is built at its first use, so SetTester() works however early it is
// called.
SerialDialog::Tester& SerialDialog::TheTester() {
    static Tester tester;
    return tester;
}

void SerialDialog::SetTester(Tester tester) { TheTester() = std::move(tester); }

void SerialDialog::Test() {
    // Both are checked because the tester may be taken away while the dialog is open, and m_Result
    // stays null when there was none at construction.
    if (!TheTester() || !m_Result) return;
    m_Result->setText(Tr("Testing..."));
    m_Result->setText(TheTester()(Chosen()));
}

void SerialDialog::accept() {
    // Stored before the dialog ends, so code that runs after exec() returns can already read the
    // new settings.
    Chosen().Write();
    QDialog::accept();
}

SerialSettings SerialDialog::Chosen() const {
    SerialSettings s;
    s.port = m_Port->currentText().trimmed().toStdString();
    s.baud = m_Baud->currentText().toStdString();
    s.dataBits = m_DataBits->currentText().toStdString();
    s.stopBits = m_StopBits->currentText().toStdString();
    s.parity = m_Parity->currentText().toStdString();
    s.flowControl = m_Flow->currentText().toStdString();
    return s;
}

}  // namespace morvelin
