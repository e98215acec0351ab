/*
 * Fills a form from a PageSetup and reads the widgets back into a new one. The constructor copies
 * the paper, orientation and margins into the widgets and keeps no reference to the setup, so the
 * caller's value stays as it was while the user edits. Setup() reads the widgets whichever button
 * closed the dialog, so only the dialog's result tells whether the choice was confirmed.
 */
#include "gui/dialogs/page_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSize>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace morvelin {

namespace {
// A4 has to stay at index 1: the constructor selects that row when it does not find the setup's
// paper.
const QPageSize::PageSizeId kPapers[] = {QPageSize::A3,     QPageSize::A4,     QPageSize::A5,
                                         QPageSize::B5,     QPageSize::Letter, QPageSize::Legal,
                                         QPageSize::Tabloid};
const char* const kMarginNames[4] = {"Left", "Top", "Right", "Bottom"};
}  // namespace

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(tr("Print Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_Paper = new QComboBox(this);
    m_Paper->setObjectName(QStringLiteral("paper"));
    for (QPageSize::PageSizeId id : kPapers)
        m_Paper->addItem(QPageSize::name(id), QPageSize::key(id));
    // The rows carry QPageSize keys as their data, and the lookup goes by key, not by the name
    // shown. An empty paper is looked up as A4; a key outside kPapers gives -1 and lands on row 1,
    // which is A4 again.
    const int chosen =
        m_Paper->findData(QString::fromStdString(setup.paper.empty() ? "A4" : setup.paper));
    m_Paper->setCurrentIndex(chosen >= 0 ? chosen : 1);
    m_Paper->setWhatsThis(tr("The paper the pages are printed on."));
    form->addRow(tr("&Paper:"), m_Paper);
    layout->addLayout(form);

    auto* orientation = new QGroupBox(tr("Orientation"), this);
    auto* o = new QHBoxLayout(orientation);
    m_Portrait = new QRadioButton(tr("P&ortrait"), orientation);
    m_Portrait->setObjectName(QStringLiteral("portrait"));
    m_Portrait->setWhatsThis(tr("Print with the page standing upright."));
    m_Landscape = new QRadioButton(tr("&Landscape"), orientation);
    m_Landscape->setObjectName(QStringLiteral("landscape"));
    m_Landscape->setWhatsThis(tr("Print across the page: wide programs need fewer pages."));
    (setup.orientation == 1 ? m_Landscape : m_Portrait)->setChecked(true);
    o->addWidget(m_Portrait);
    o->addWidget(m_Landscape);
    layout->addWidget(orientation);

    auto* margins = new QGroupBox(tr("Margins (mm)"), this);
    auto* m = new QFormLayout(margins);
    for (int i = 0; i < 4; ++i) {
        m_Margins[i] = new QSpinBox(margins);
        m_Margins[i]->setObjectName(QString::fromLatin1(kMarginNames[i]).toLower());
        m_Margins[i]->setRange(0, kMaxMarginMm);
        // A setup without margins starts at 10 mm on each side, and Setup() then returns these
        // numbers as it would any typed ones.
        m_Margins[i]->setValue(setup.HasMargins() ? setup.margins[i] : 10);
        m_Margins[i]->setWhatsThis(tr("The blank edge of the page, in millimetres."));
        m->addRow(tr(kMarginNames[i]) + QLatin1Char(':'), m_Margins[i]);
    }
    layout->addWidget(margins);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PageSetup PageSetupDialog::Setup() const {
    PageSetup s;
    s.paper = m_Paper->currentData().toString().toStdString();
    // Only 1 is shown as landscape, so a setup with any other number comes back as 0.
    s.orientation = m_Landscape->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i) s.margins[i] = m_Margins[i]->value();
    return s;
}

}  // namespace morvelin
