/*
 * Shows an InputChoice and feeds the user's actions back into it. The choice holds the state:
 * picking a source, an output or a value tells m_Choice, and refresh() then redraws the output
 * list, value box, limits and OK button from it after a change of source. accept() lets the choice
 * make the change and closes only if that works. m_Filling marks the times when the lists change
 * by program, so that their signals are not taken for the user's.
 */
#include "gui/dialogs/input_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/setting_names.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/prefs/window_placement.h"

namespace morvelin {

InputDlg::InputDlg(NdrFile& program, ModuleField& field, QWidget* parent)
    : QDialog(parent), m_Choice(program, field) {
    setObjectName(QStringLiteral("InputDlg"));
    setWindowTitle(toQ(m_Choice.Caption()));
    setSizeGripEnabled(true);
    m_Sources = new QListWidget(this);
    m_Sources->setObjectName(QStringLiteral("sourceList"));
    m_Sources->setWhatsThis(
        Tr("The modules of the program whose outputs can feed this input. Choose one to list its "
           "outputs."));
    m_Outputs = new QListWidget(this);
    m_Outputs->setObjectName(QStringLiteral("outputList"));
    m_Outputs->setWhatsThis(Tr("The chosen module's outputs: the one chosen feeds the input."));
    m_Value = new QLineEdit(this);
    m_Value->setObjectName(QStringLiteral("valueEdit"));
    m_Value->setWhatsThis(
        Tr("A value for a control input instead of a connection; it is checked against the field's "
           "limits."));
    m_MinLabel = new QLabel(QStringLiteral("Min"), this);
    m_MinLabel->setObjectName(QStringLiteral("minLabel"));
    m_MaxLabel = new QLabel(QStringLiteral("Max"), this);
    m_MaxLabel->setObjectName(QStringLiteral("maxLabel"));
    m_Min = new QLineEdit(this);
    m_Min->setObjectName(QStringLiteral("minEdit"));
    m_Min->setReadOnly(true);
    m_Min->setWhatsThis(Tr("The smallest value the field takes."));
    m_Max = new QLineEdit(this);
    m_Max->setObjectName(QStringLiteral("maxEdit"));
    m_Max->setReadOnly(true);
    m_Max->setWhatsThis(Tr("The largest value the field takes."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    m_Ok->setObjectName(QStringLiteral("ok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &InputDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputDlg::reject);

    // The value box and the limits stand over the output list's place.
    auto* right = new QVBoxLayout;
    right->addWidget(m_Value);
    auto* limits = new QGridLayout;
    limits->addWidget(m_MinLabel, 0, 0);
    limits->addWidget(m_Min, 0, 1);
    limits->addWidget(m_MaxLabel, 1, 0);
    limits->addWidget(m_Max, 1, 1);
    right->addLayout(limits);
    right->addWidget(m_Outputs, 1);
    // With the output list hidden, this spacer takes the free height and keeps the value box and
    // limits at the top. With the list visible its stretch of 0 yields to the list's 1.
    right->addStretch(0);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_Sources, 1);
    lists->addLayout(right, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(lists, 1);
    col->addWidget(buttons);
    resize(420, 300);

    m_Filling = true;
    for (const auto& s : m_Choice.Sources()) m_Sources->addItem(toQ(s.name));
    // Rows follow the order of Sources(), so the choice's index serves directly as the row.
    m_Sources->setCurrentRow(m_Choice.SelectedSource());
    m_Filling = false;
    // Fills the right side for the source already selected, since sourceChanged() is not connected
    // yet.
    refresh();
    connect(m_Sources, &QListWidget::currentRowChanged, this, &InputDlg::sourceChanged);
    // Refilling the list changes its current row too; without the test, the clear() in refresh()
    // could report -1 and lose the choice's selected output.
    connect(m_Outputs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_Filling) m_Choice.SelectOutput(row);
    });
    // A double click skips the OK button, which is why accept() tests OkEnabled() itself.
    connect(m_Outputs, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // textEdited fires for typing but not for setText(), so refresh() can write the box without
    // sending the text back.
    connect(m_Value, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_Choice.SetValueText(fromQ(t));
        m_Ok->setEnabled(m_Choice.OkEnabled());
    });
    new WindowPlacement(this, kInputDlgPlacementKey);
    // Opened on a number: it is what the user came to change, so typing
    // replaces it at once.
    if (m_Choice.ShowValue()) {
        m_Value->setFocus();
        m_Value->selectAll();
    } else {
        m_Sources->setFocus();
    }
}

// The choice must take the new source before refresh() runs, as the outputs, limits and visibility
// are all read from it.
void InputDlg::sourceChanged(int row) {
    if (m_Filling) return;
    m_Choice.SelectSource(row);
    refresh();
}

// Redraws everything that depends on the source. It changes no choice, so it may be called at any
// time after the widgets exist.
void InputDlg::refresh() {
    m_Filling = true;
    m_Outputs->clear();
    for (const auto& o : m_Choice.Outputs()) m_Outputs->addItem(toQ(o.tag));
    // For example, with three outputs and SelectedOutput() at 2, the third row is marked again
    // after the refill, and m_Filling keeps that from going back as a new selection.
    m_Outputs->setCurrentRow(m_Choice.SelectedOutput());
    m_Filling = false;
    m_Outputs->setVisible(m_Choice.ShowOutputs());
    m_Value->setVisible(m_Choice.ShowValue());
    m_Value->setText(toQ(m_Choice.ValueText()));
    m_MinLabel->setVisible(m_Choice.ShowMinimum());
    m_Min->setVisible(m_Choice.ShowMinimum());
    m_Min->setText(toQ(m_Choice.MinimumText()));
    m_MaxLabel->setVisible(m_Choice.ShowMaximum());
    m_Max->setVisible(m_Choice.ShowMaximum());
    m_Max->setText(toQ(m_Choice.MaximumText()));
    m_Ok->setEnabled(m_Choice.OkEnabled());
}

void InputDlg::accept() {
    if (!m_Choice.OkEnabled()) return;
    // The box's text is handed over once more, so text put there by setText(), which sends no
    // textEdited, counts as well.
    if (m_Choice.ShowValue()) m_Choice.SetValueText(fromQ(m_Value->text()));
    // A refused choice leaves the dialog open with its entries.
    if (!m_Choice.Accept()) return;
    QDialog::accept();
}

}  // namespace morvelin
