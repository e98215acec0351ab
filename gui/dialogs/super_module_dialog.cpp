/*
 * Edits the name, description and substitution rows of an SModule through a SuperModuleNaming,
 * which holds the working values and the rules. Name and row edits go into m_Naming as they are
 * typed, and refreshRows() or the OK button then shows the state it reports; the description is
 * collected only in accept(). The SModule is handed to m_Naming.Accept() when OK is pressed, and
 * the dialog closes only if that succeeds. The SModule is held by reference and must outlive the
 * dialog.
 */
#include "gui/dialogs/super_module_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/supermod/smodule.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

namespace {
constexpr int kNameLength = 20;
// Control numbers of the rows: check box, key edit, replacement edit.
constexpr int kTickIds[4] = {1043, 1044, 1045, 1046};
// The numbers do not rise with the rows: the third key is 1051 and the fourth 1050, and the
// replacements start at 1042 and go on from 1009. Take them from the tables by row, never by
// adding to the first.
constexpr int kKeyIds[4] = {1048, 1049, 1051, 1050};
constexpr int kReplacementIds[4] = {1042, 1009, 1010, 1011};
QString number(int id) { return QString::number(id); }
}  // namespace

SuperModuleDialog::SuperModuleDialog(const NdrFile& program, SModule& smod, QWidget* parent)
    : QDialog(parent), m_Naming(program, smod), m_SModule(smod) {
    setObjectName(QStringLiteral("SuperModuleDialog"));
    setWindowTitle(QStringLiteral("Enter the name for the new SuperModule "));
    m_Name = new QLineEdit(toQ(m_Naming.name), this);
    m_Name->setObjectName(number(1028));
    m_Name->setMaxLength(kNameLength);
    m_Name->setWhatsThis(
        Tr("The SuperModule's name: the title of its box, and its name in the library and in "
           "files. It must not be the name of an operator or of another SuperModule."));
    m_Description = new QPlainTextEdit(toQ(m_Naming.description), this);
    m_Description->setObjectName(number(1041));
    m_Description->setTabChangesFocus(true);
    m_Description->setWhatsThis(
        Tr("A description kept with the SuperModule and shown by its help."));

    auto* subs = new QGroupBox(QStringLiteral("String Substitutions"), this);
    auto* grid = new QGridLayout(subs);
    grid->addWidget(new QLabel(QStringLiteral("Key"), subs), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replacement"), subs), 0, 2);
    for (int i = 0; i < 4; ++i) {
        m_Ticks[size_t(i)] = new QCheckBox(subs);
        m_Ticks[size_t(i)]->setObjectName(number(kTickIds[i]));
        m_Ticks[size_t(i)]->setChecked(m_Naming.ticked[size_t(i)]);
        m_Ticks[size_t(i)]->setWhatsThis(Tr("Use this substitution when the program is written."));
        m_Keys[size_t(i)] = new QLineEdit(toQ(m_Naming.keys[size_t(i)]), subs);
        m_Keys[size_t(i)]->setObjectName(number(kKeyIds[i]));
        m_Keys[size_t(i)]->setWhatsThis(
            Tr("A text that stands in the inner modules' values, such as ^1."));
        m_Replacements[size_t(i)] = new QLineEdit(toQ(m_Naming.replacements[size_t(i)]), subs);
        m_Replacements[size_t(i)]->setObjectName(number(kReplacementIds[i]));
        m_Replacements[size_t(i)]->setWhatsThis(
            Tr("What the key is replaced by in the text written for the device."));
        grid->addWidget(m_Ticks[size_t(i)], i + 1, 0);
        grid->addWidget(m_Keys[size_t(i)], i + 1, 1);
        grid->addWidget(m_Replacements[size_t(i)], i + 1, 2);
        // Connected after the first values are set, so filling the row does not call back.
        // refreshRows() walks all four rows, and the pointers of later rows are still null while
        // this loop runs.
        connect(m_Ticks[size_t(i)], &QCheckBox::toggled, this, [this, i](bool on) {
            m_Naming.ticked[size_t(i)] = on;
            refreshRows();
        });
        // A key is stored as it is, and no refresh follows because no other widget is redrawn from
        // it.
        connect(m_Keys[size_t(i)], &QLineEdit::textChanged, this,
                [this, i](const QString& t) { m_Naming.keys[size_t(i)] = fromQ(t); });
        connect(m_Replacements[size_t(i)], &QLineEdit::textChanged, this,
                [this, i](const QString& t) {
                    // The replacement goes through SetReplacement() instead of a plain store, and
                    // refreshRows() then picks up whatever ticks and enabled states the naming
                    // reports.
                    m_Naming.SetReplacement(i, fromQ(t));
                    refreshRows();
                });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    m_Ok->setObjectName(QStringLiteral("IDOK"));
    // Goes to this class's accept(), not QDialog's, so the naming gets its say before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &SuperModuleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SuperModuleDialog::reject);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    form->addWidget(m_Name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0, Qt::AlignTop);
    form->addWidget(m_Description, 1, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addWidget(subs);
    auto* note = new QLabel(QStringLiteral("The 'OK' button will be gray if the above name exists "
                                           "in the current file or in the Library."),
                            this);
    note->setWordWrap(true);
    col->addWidget(note);
    col->addWidget(buttons);

    // The name must reach m_Naming before OkEnabled() is asked, or the button would answer for the
    // previous text.
    connect(m_Name, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_Naming.SetName(fromQ(t));
        m_Ok->setEnabled(m_Naming.OkEnabled());
    });
    // The text given to the constructor of the name box emitted nothing that is connected here, so
    // the button and rows get their first state directly.
    m_Ok->setEnabled(m_Naming.OkEnabled());
    refreshRows();
    m_Name->setFocus();
    m_Name->selectAll();
}

// Brings the rows in line with m_Naming. It only reads the naming, so it can run after any edit.
void SuperModuleDialog::refreshRows() {
    for (int i = 0; i < 4; ++i) {
        QCheckBox* tick = m_Ticks[size_t(i)];
        tick->setEnabled(m_Naming.RowEnabled(i));
        if (tick->isChecked() != m_Naming.ticked[size_t(i)]) {
            // Without the blocker setChecked() would emit toggled, whose handler calls
            // refreshRows() again from inside this loop.
            const QSignalBlocker quiet(tick);
            tick->setChecked(m_Naming.ticked[size_t(i)]);
        }
        m_Keys[size_t(i)]->setEnabled(m_Naming.KeyEnabled(i));
    }
}

void SuperModuleDialog::accept() {
    // accept() is a public slot and can be called without the button, so the button's state is
    // tested here too.
    if (!m_Ok->isEnabled()) return;
    // No signal carries the description into m_Naming, so it has to be read before Accept() is
    // called.
    m_Naming.description = fromQ(m_Description->toPlainText());
    // A refusal leaves the dialog open with the user's entries in place.
    if (!m_Naming.Accept(m_SModule)) return;
    QDialog::accept();
}

// On Cancel m_Naming.Accept() is not called, and the edits go away with the dialog's own m_Naming.
bool RunSuperModuleDialog(const NdrFile& program, SModule& smod, QWidget* parent) {
    SuperModuleDialog dlg(program, smod, parent);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace morvelin
