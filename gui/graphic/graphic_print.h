// Printing: the graphic over several pages at 20 mm per module width with
// the Print Control dialog ("111") choosing pages and overlap, and the
// text view's lines page after page. The arithmetic is core/graphic's
// print_layout; this file runs the dialog and draws the pages.
#pragma once

#include <QDialog>

#include "core/graphic/print_layout.h"

class QCheckBox;
class QLabel;
class QPrinter;
class QRadioButton;
class QSpinBox;

namespace morvelin {

class CMorvelinView;
class GrafView;

class PrintControlDialog : public QDialog {
    Q_OBJECT
public:
    PrintControlDialog(PrintControl& control, QWidget* parent);
    PrintControl& Control() { return m_Control; }

private:
    void show_();
    PrintControl& m_Control;
    QSpinBox* m_Across;
    QSpinBox* m_Down;
    QSpinBox* m_Overlap;
    QLabel* m_OverlapLabel;
    QLabel* m_PercentLabel;
    QRadioButton* m_Fit;
    QCheckBox* m_Signals;
    QCheckBox* m_Control_;
    QCheckBox* m_Misc;
    bool m_Updating = false;
};

// The pages of a graphic print job, from the printer's resolution and the
// dialog's answer.
struct GraphicPrintJob {
    int pagesAcross = 1, pagesDown = 1;
    int stepX = 0, stepY = 0;  // logical units one page advances
    int pageW = 0, pageH = 0;  // logical units one page covers
};

// Begin-printing: the scale, the Print Control dialog (unless `ask` is
// false, then the estimate as shown). False when cancelled.
bool PrepareGraphicPrint(GrafView& view, QPrinter& printer, bool ask, GraphicPrintJob& job);
// Draws every page of the job.
void PrintGraphicPages(GrafView& view, QPrinter& printer, const GraphicPrintJob& job);
// The text view's lines, page after page.
void PrintTextPages(CMorvelinView& view, QPrinter& printer);

// The File menu's Print and Print Preview for a program view. Without a
// printer installed the job goes to a PDF file the user names.
void RunPrint(CMorvelinView& view, bool preview);

}  // namespace morvelin
