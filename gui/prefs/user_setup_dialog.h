// The User Setup dialog (Preferences > User Config): the four options, the
// database line, the restart notice and the seven drawing colours. The
// rules live in UserSetup; the dialog shows them and passes clicks on.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "core/prefs/user_setup.h"

class QCheckBox;
class QLineEdit;

namespace morvelin {

class ColourSwatch;

class UserSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserSetupDialog(QWidget* parent = nullptr);
    // Stores the colours that were changed (also after Cancel).
    ~UserSetupDialog() override;

    QCheckBox* OptionBox(UserOption option) const { return m_Boxes[int(option)]; }
    QLineEdit* DatabaseEdit() const { return m_Database; }
    // The swatch of colour entry `index`; made when the dialog is shown.
    ColourSwatch* Swatch(int index) const { return m_Swatches[index]; }
    const UserSetup& Setup() const { return *m_Setup; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the database's path in a box as wide as the path needs.
    void showDatabase();

    std::unique_ptr<UserSetup> m_Setup;
    std::array<QCheckBox*, kUserOptionCount> m_Boxes{};
    std::array<QWidget*, kDrawColourCount> m_Placeholders{};
    std::array<ColourSwatch*, kDrawColourCount> m_Swatches{};
    QLineEdit* m_Database = nullptr;
};

}  // namespace morvelin
