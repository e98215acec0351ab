// Printing: the graphic over several pages at 20 mm per module width,
// pages and overlap chosen in the Print Control dialog
// (gui/dialogs/print_control_dialog.*), and the text view's lines page
// after page. The arithmetic is core/graphic's print_layout; this file
// runs the dialog and draws the pages.
#pragma once

#include "core/graphic/print_layout.h"

class QPlainTextEdit;
class QPrinter;
class QWidget;

namespace morvelin {

class CMorvelinView;
class ProgramView;
class GrafView;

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
void RunPrint(ProgramView& view, bool preview);
// The same for a general text window: the text wraps at the page's edge.
void RunTextPrint(QPlainTextEdit& text, bool preview);

// File ▸ Print Setup: the paper, orientation and margins, kept in the
// settings; ApplyPageSetup gives a printer what was chosen.
void RunPrintSetup(QWidget* parent);
void ApplyPageSetup(QPrinter& printer);

}  // namespace morvelin
