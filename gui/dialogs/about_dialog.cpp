/*
 * Builds a small box of fixed size with an icon, a text holding the program's version and an OK
 * button that closes it.
 */
#include "gui/dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "core/io/program_folder.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(Tr("About Morvelin"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/morvelin/morvelin.png")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextFormat(Qt::RichText);
    // The tags need the rich text format set above; with plain text they would show as typed.
    // ProgramVersion() takes the place of %1.
    text->setText(QStringLiteral("<h3>Morvelin Version %1</h3>"
                                 "<p>Nodrel Editor for the programs of the<br>"
                                 "Vortan effects processor.</p>")
                      .arg(QString::fromLatin1(ProgramVersion())));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row);
    col->addWidget(buttons);
    // Comes last because sizeHint() depends on the filled layout; measured earlier, the fixed size
    // would leave out the widgets added later.
    setFixedSize(sizeHint());
}

}  // namespace morvelin
