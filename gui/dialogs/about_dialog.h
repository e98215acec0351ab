// Help > About: the program's name, version and purpose (dialog 100).
#pragma once

#include <QDialog>

namespace morvelin {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace morvelin
