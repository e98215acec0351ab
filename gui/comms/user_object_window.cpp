/*
 * Builds six read-only lines and, when handed a record while the window is on screen, overwrites
 * them with the texts FormatUserObject makes from it. Labels, object names and texts are matched
 * by index alone.
 */
#include "gui/comms/user_object_window.h"

#include <QFormLayout>
#include <QLineEdit>

#include "core/device/device_receiver.h"

namespace morvelin {

UserObjectWindow::UserObjectWindow() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Userobj Dialog"));
    setObjectName(QStringLiteral("UserObjectWindow"));
    auto* form = new QFormLayout(this);
    const char* labels[] = {"Path", "Command", "ID", "Type", "Dsize", "Data"};
    const int ids[] = {1029, 1030, 1009, 1010, 1011, 1012};
    for (int i = 0; i < 6; ++i) {
        m_Fields[i] = new QLineEdit(this);
        m_Fields[i]->setReadOnly(true);
        m_Fields[i]->setObjectName(QString::number(ids[i]));
        form->addRow(QString::fromLatin1(labels[i]), m_Fields[i]);
    }
}

void UserObjectWindow::Show(const UserObjectRecord& record) {
    if (!isVisible()) return;
    const UserObjectTexts t = FormatUserObject(record);
    // The order must follow the labels: texts[2] is t.id, so it lands in m_Fields[2], the line
    // labelled ID.
    const std::string* texts[] = {&t.path, &t.command, &t.id, &t.type, &t.dsize, &t.data};
    for (int i = 0; i < 6; ++i) m_Fields[i]->setText(QString::fromStdString(*texts[i]));
}

}  // namespace morvelin
