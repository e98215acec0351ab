/*
 * Shows a PrintControl in widgets and sends the user's edits to it as they are made. A handler
 * passes the change to the PrintControl, then show_() rereads the values from it, so the widgets
 * display what the control made of the change rather than what was typed. m_Updating is set while
 * show_() writes, which stops those writes from coming back as edits. The PrintControl is held by
 * reference and has to outlive the dialog.
 */
#include "gui/dialogs/print_control_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/app/ui_texts.h"

namespace morvelin {

PrintControlDialog::PrintControlDialog(PrintControl& control, QWidget* parent)
    : QDialog(parent), m_Control(control) {
    setObjectName(QStringLiteral("111"));
    setWindowTitle(QString::fromLatin1(kPrintControlCaption));
    auto* scaling = new QGroupBox(Tr("Scaling"), this);
    auto* grid = new QGridLayout(scaling);
    auto spin = [this](const char* name, int lo, int hi) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        return s;
    };
    m_Across = spin("1017", 1, kMaxPages);
    m_Across->setWhatsThis(Tr("How many pages wide the graphic is printed."));
    m_Down = spin("1018", 1, kMaxPages);
    m_Down->setWhatsThis(Tr("How many pages high the graphic is printed."));
    m_Overlap = spin("1023", 0, kMaxOverlap);
    m_Overlap->setWhatsThis(
        Tr("How much of each page is printed again on the next, so the pages can be joined."));
    m_OverlapLabel = new QLabel(Tr("Page Overlap"), this);
    m_PercentLabel = new QLabel(QStringLiteral("%"), this);
    m_Fit = new QRadioButton(QString::fromLatin1(kFitToOnePageText), this);
    m_Fit->setObjectName(QStringLiteral("1019"));
    // The mark must be able to go off again: show_() sets it to whatever FitMark() says after each
    // edit, so the button may not behave as one of a set in which one is always marked.
    m_Fit->setAutoExclusive(false);
    m_Fit->setWhatsThis(Tr("Prints the whole graphic on one page."));
    grid->addWidget(new QLabel(Tr("Pages Horizontally"), this), 0, 0);
    grid->addWidget(m_Across, 0, 1);
    grid->addWidget(new QLabel(Tr("Pages Vertically"), this), 1, 0);
    grid->addWidget(m_Down, 1, 1);
    grid->addWidget(m_OverlapLabel, 2, 0);
    grid->addWidget(m_Overlap, 2, 1);
    grid->addWidget(m_PercentLabel, 2, 2);
    grid->addWidget(m_Fit, 3, 0, 1, 3);
    auto* show = new QGroupBox(Tr("Show"), this);
    auto* sl = new QVBoxLayout(show);
    auto box = [this, sl](const char* text, const char* name) {
        auto* c = new QCheckBox(Tr(text), this);
        c->setObjectName(QString::fromLatin1(name));
        sl->addWidget(c);
        return c;
    };
    m_Signals = box("Signals", "1020");
    m_Control_ = box("Control", "1021");
    m_Misc = box("Misc", "1022");
    m_Signals->setWhatsThis(Tr("Print the audio connections."));
    m_Control_->setWhatsThis(Tr("Print the control connections."));
    m_Misc->setWhatsThis(Tr("Print the other connections (user objects)."));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print = buttons->addButton(Tr("Print"), QDialogButtonBox::AcceptRole);
    print->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addWidget(scaling);
    top->addWidget(show);
    top->addWidget(buttons);

    // The check boxes only show the flags; a click asks RecalcPages.
    auto toggled = [this](QCheckBox* c, void (PrintControl::*op)()) {
        // clicked comes from the user and not from setChecked(). The box's own new state is
        // ignored: the operation runs on the PrintControl, and show_() then sets the box from
        // Flags().
        connect(c, &QCheckBox::clicked, this, [this, op] {
            if (m_Updating) return;
            (m_Control.*op)();
            show_();
        });
    };
    toggled(m_Signals, &PrintControl::ToggleSignals);
    toggled(m_Control_, &PrintControl::ToggleControl);
    toggled(m_Misc, &PrintControl::ToggleMisc);
    // valueChanged also fires for setValue(), so without the m_Updating test show_() would feed
    // its own values back. Stepping from 1 to 2 calls SetPagesAcross(2) once; whatever show_()
    // then writes to the other boxes stops at their tests.
    connect(m_Across, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_Updating) return;
        m_Control.SetPagesAcross(v);
        show_();
    });
    connect(m_Down, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_Updating) return;
        m_Control.SetPagesDown(v);
        show_();
    });
    connect(m_Overlap, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_Updating) return;
        m_Control.SetOverlap(v);
        show_();
    });
    connect(m_Fit, &QRadioButton::clicked, this, [this] {
        if (m_Updating) return;
        m_Control.FitToOnePage();
        show_();
    });
    // Shown() comes first so that the first display reads the state it leaves. The handlers are
    // already connected, but m_Updating keeps this first fill from reaching the setters.
    m_Control.Shown();
    show_();
}

void PrintControlDialog::show_() {
    m_Updating = true;
    m_Across->setValue(m_Control.PagesAcross());
    m_Down->setValue(m_Control.PagesDown());
    m_Overlap->setValue(m_Control.Overlap());
    const bool overlap = m_Control.OverlapEnabled();
    m_Overlap->setEnabled(overlap);
    m_OverlapLabel->setEnabled(overlap);
    m_PercentLabel->setEnabled(overlap);
    m_Fit->setChecked(m_Control.FitMark());
    // Bit 0x1 is control, 0x2 signals and 0x4 misc, which is not the order of the boxes on screen.
    // Flags of 5 tick Control and Misc and leave Signals clear.
    m_Control_->setChecked(m_Control.Flags() & 0x1);
    m_Signals->setChecked(m_Control.Flags() & 0x2);
    m_Misc->setChecked(m_Control.Flags() & 0x4);
    m_Updating = false;
}

}  // namespace morvelin
