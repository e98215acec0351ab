/*
 * Presents the user settings held in m_Setup and passes each change straight to it. Option boxes
 * write through SetOption, and a chosen colour goes through ChooseColour and is repainted at once,
 * before OK. The constructor only reserves places for the colours; showEvent puts the swatches
 * over them. OK calls m_Setup->Ok() before closing, while Cancel closes without that call.
 */
#include "gui/prefs/user_setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/prefs/screen_window.h"

namespace morvelin {

UserSetupDialog::UserSetupDialog(QWidget* parent)
    : QDialog(parent), m_Setup(std::make_unique<UserSetup>()) {
    setObjectName(QStringLiteral("UserSetupDialog"));
    setWindowTitle(QString::fromLatin1(kUserSetupCaption));

    auto* options = new QVBoxLayout;
    for (int i = 0; i < kUserOptionCount; ++i) {
        const auto option = static_cast<UserOption>(i);
        const UserOptionDef& def = UserOptionDefinition(option);
        auto* box = new QCheckBox(QString::fromLatin1(def.label), this);
        box->setObjectName(QStringLiteral("option%1").arg(def.controlId));
        box->setChecked(m_Setup->Option(option));
        box->setWhatsThis(Tr(
            "An option of the editor, kept in its settings; some take effect at the next start."));
        // The clicked signal answers the user and not setChecked, so filling in the initial state
        // above writes nothing back.
        connect(box, &QCheckBox::clicked, this, [this, option](bool on) {
            m_Setup->SetOption(option, on);
            // This option bears on the database text, so the line is read again after the change.
            if (option == UserOption::OldHead) showDatabase();
        });
        m_Boxes[i] = box;
        options->addWidget(box);
    }

    m_Database = new QLineEdit(this);
    m_Database->setObjectName(QStringLiteral("database1057"));
    m_Database->setEnabled(false);
    showDatabase();
    m_Database->setWhatsThis(
        Tr("The module database the editor loads; \" *\" marks one that is not the default."));
    auto* dbRow = new QFormLayout;
    dbRow->addRow(QStringLiteral("Database"), m_Database);

    auto* notice = new QLabel(QString::fromLatin1(kRestartNotice), this);
    notice->setObjectName(QStringLiteral("restartNotice"));
    notice->setWordWrap(true);

    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    colours->setObjectName(QStringLiteral("colours"));
    colours->setWhatsThis(Tr("The colours the views draw in; click a colour to choose another."));
    auto* grid = new QGridLayout(colours);
    for (int i = 0; i < kDrawColourCount; ++i) {
        const DrawColourDef& def = DrawColourDefinition(i);
        auto* label = new QLabel(QString::fromLatin1(def.label), colours);
        // In line with the swatch, which stands in the lower part of its place.
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The placeholder the swatch is drawn over when the dialog opens.
        auto* place = new QWidget(colours);
        // ColourSwatch::Create builds the swatch's own object name from this one, so it must be
        // set before the dialog is shown.
        place->setObjectName(QString::number(def.swatchId));
        // The swatch leaves out the top 10 pixels, so 24 of the 34 are drawn.
        place->setFixedSize(48, 34);
        m_Placeholders[i] = place;
        // Fills four rows downwards, then moves on by one pair of columns, label and swatch: entry
        // 5 lands in row 1 with its label in column 2 and its swatch in column 3.
        const int row = i % 4, col = (i / 4) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(place, row, col + 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &UserSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UserSetupDialog::reject);

    auto* col = new QVBoxLayout(this);
    col->addLayout(options);
    col->addLayout(dbRow);
    col->addWidget(notice);
    col->addWidget(colours);
    col->addWidget(buttons);
}

void UserSetupDialog::showDatabase() {
    // The path whole where the screen allows (a long one would be cut
    // inside the box); a path wider still shows whole in its tool tip.
    const QString path = toQ(m_Setup->DatabaseText());
    m_Database->setText(path);
    m_Database->setToolTip(path);
    const QFontMetrics fm = m_Database->fontMetrics();
    const int want = fm.horizontalAdvance(path) + 2 * fm.averageCharWidth() + 8;
    const QScreen* s = screen();
    const int most = s ? s->availableGeometry().width() * 2 / 3 : 640;
    // On a screen 1920 wide the limit is 1280. On one 400 wide two thirds would be 266, below the
    // lower bound, and std::clamp needs bounds in order, hence the inner max.
    m_Database->setMinimumWidth(std::clamp(want, 320, std::max(320, most)));
    // A path too long for the box shows its beginning rather than its end.
    m_Database->setCursorPosition(0);
}

// m_Setup is destroyed before the base class deletes the child widgets, so a child must not reach
// for it while it is being destroyed.
UserSetupDialog::~UserSetupDialog() = default;

void UserSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    for (int i = 0; i < kDrawColourCount; ++i) {
        // A dialog can be shown more than once; a swatch already made is kept, so MakeSwatch is
        // not called for it again. Swatches wait for this event because the layouts have not
        // placed the placeholders while the constructor runs.
        if (m_Swatches[i]) continue;
        const uint32_t colour = m_Setup->MakeSwatch(i);
        m_Swatches[i] = ColourSwatch::Create(m_Placeholders[i], colour, [this, i](uint32_t c) {
            m_Setup->ChooseColour(i, c);
            // Every view repaints with the new colour at once (a window's
            // update leaves its opaque children as they are).
            for (QWidget* w : QApplication::allWidgets())
                if (w->isVisible()) w->update();
        });
    }
}

void UserSetupDialog::accept() {
    m_Setup->Ok();
    QDialog::accept();
}

}  // namespace morvelin
