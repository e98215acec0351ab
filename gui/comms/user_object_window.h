// "Userobj Dialog": the last user-object record the device sent, shown
// while the window is visible (Midi > Sequence enable).
#pragma once

#include <QWidget>

class QLineEdit;

namespace morvelin {

struct UserObjectRecord;

class UserObjectWindow : public QWidget {
    Q_OBJECT
public:
    UserObjectWindow();
    // Shows the record when visible; drops it when hidden.
    void Show(const UserObjectRecord& record);
    QLineEdit* Field(int index) const { return m_Fields[index]; }

private:
    QLineEdit* m_Fields[6];
};

}  // namespace morvelin
