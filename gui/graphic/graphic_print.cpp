/*
 * Prints a program as a graphic spread over several sheets or as wrapped text lines, and prints a
 * plain text editor, each to a printer, a PDF file or a preview window. Both print runs start by
 * putting the stored page setup on a fresh QPrinter, because the later page arithmetic reads the
 * paintable area from it. The graphic path has two stages: a question-and-measure stage fills a
 * GraphicPrintJob, then a drawing stage replays that job, so a preview can redraw without asking
 * again. The text path has no such job and works out its rows anew at each drawing. The overlap
 * between sheets is the one setting carried in memory from one graphic job to the next.
 */
#include "gui/graphic/graphic_print.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "core/document/document_rules.h"
#include "core/graphic/graphic_layout.h"
#include "core/io/safe_write.h"
#include "core/prefs/page_setup.h"
#include "core/program/ndr_file.h"
#include "core/textview/print_wrap.h"
#include "core/ui/ui.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/dialogs/page_setup_dialog.h"
#include "gui/dialogs/print_control_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/textview/morvelin_view.h"

namespace morvelin {

// --------------------------------------------------------------- graphic

namespace {
// Seeds the PrintControl of the next job and is overwritten only when a job is accepted, so a
// cancelled dialog leaves the former value.
int g_Overlap = 0;  // kept between print jobs
}

// Returns false with `job` untouched when there is no program, when a print scale cannot be
// computed or when the dialog is cancelled. The printer's paper, orientation and margins must be
// final by now, since the page size in logical units is derived from them.
bool PrepareGraphicPrint(GrafView& view, QPrinter& printer, bool ask, GraphicPrintJob& job) {
    NdrFile* p = view.GetDocument()->Program();
    if (!p) return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
    const PrintScale s = ComputePrintScale(page.width(), page.height(), mm.width(), mm.height());
    if (s.xFailed) assertionFailed("xRatio != (float)0", __LINE__, __FILE__);
    if (s.yFailed) assertionFailed("yRatio != (float)0", __LINE__, __FILE__);
    if (s.xFailed || s.yFailed) return false;
    std::vector<Module*> mods;
    for (Module* m : p->modules()) mods.push_back(m);
    // PrintControl gets a callback rather than one fixed size, so the extent can be measured again
    // for other show flags. Only right and bottom are handed over: the extent counts from the
    // origin, and empty space left of or above the first box takes up paper too.
    PrintControl pc(p->m_ShowFlags, s.pageWidth, s.pageHeight, g_Overlap, [&](uint16_t f) {
        const Rect16 r = ModulesBounds(mods, f, p->m_Head);
        return std::pair<int, int>{r.right, r.bottom};
    });
    bool accepted = true;
    if (ask) {
        PrintControlDialog dlg(pc, &view);
        accepted = dlg.exec() == QDialog::Accepted;
    } else {
        pc.Shown();
    }
    // The estimate laid the modules out with its own flags.
    view.RecomputeLayout();
    // Checked after the layout is recomputed, not before: a cancelled dialog has also measured,
    // and the view must get its own layout back either way.
    if (!accepted) return false;
    job.pagesAcross = pc.PagesAcross();
    job.pagesDown = pc.PagesDown();
    job.pageW = pc.PageWidth();
    job.pageH = pc.PageHeight();
    job.stepX = PageStep(job.pageW, job.pagesAcross, pc.Overlap());
    job.stepY = PageStep(job.pageH, job.pagesDown, pc.Overlap());
    g_Overlap = pc.Overlap();
    return true;
}

// Draws the same picture once per sheet, each time through a window moved by the job's steps. The
// scale comes from the printer passed in, not from the one the job was prepared with, so a preview
// may hand over its own.
void PrintGraphicPages(GrafView& view, QPrinter& printer, const GraphicPrintJob& job) {
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int count = job.pagesAcross * job.pagesDown;
    for (int n = 1; n <= count; ++n) {
        // The painter's begin() already opened the first page; a call for n = 1 would put out a
        // blank sheet first.
        if (n > 1) printer.newPage();
        const PageWindow w = PageOrigin(n, job.pagesAcross, job.stepX, job.stepY);
        painter.save();
        // Scale comes before translate so that the shift is in logical units. With a page 4000
        // pixels wide, pageW 1000 and w.left 900, the scale is 4: logical x 900 lands on pixel 0
        // and 1900 on pixel 4000.
        painter.scale(double(page.width()) / job.pageW, double(page.height()) / job.pageH);
        painter.translate(-w.left, -w.top);
        view.PaintPrinted(painter, LRect{w.left, w.top, w.left + job.pageW, w.top + job.pageH},
                          printer.colorMode() == QPrinter::GrayScale);
        painter.restore();
    }
    painter.end();
}

void PrintTextPages(CMorvelinView& view, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return;
    // Must come before Layout() is read below, so that the rows are wrapped from current lines.
    view.RefreshLayout();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The lines at the size they have on a 96 dpi screen; a line wider
    // than the page goes on in rows below it.
    const double scale = printer.resolution() / 96.0;
    // The page measured in 96 dpi pixels, the unit the wrapping and the drawing use. At 600 dpi
    // the scale is 6.25, so 4800 device pixels become 768.
    const int pageW = int(page.width() / scale);
    const int pageH = int(page.height() / scale);
    const QFont font = view.PrintFont();
    const QFontMetrics fm(font);
    const TextLayout& layout = view.Layout();
    const int rowH = std::max(1, layout.LineHeight());
    // Widths are measured with the same font that is set for drawing; with another one the wrapped
    // rows would not match the page width.
    const PrintedText text = WrapForPrint(layout.Lines(), pageW, [&fm](const std::string& s) {
        return fm.horizontalAdvance(toQ(s));
    });
    const int perPage = RowsPerPage(pageH, rowH);
    const int pages = PagesFor(text.rows, perPage);
    // Runs on across the pages and is not reset: each page takes up where the last one stopped.
    // This relies on the items being in row order, as the inner loop ends at the first item of a
    // later page.
    size_t next = 0;
    for (int n = 0; n < pages; ++n) {
        if (n > 0) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.setFont(font);
        const int firstRow = n * perPage;
        for (; next < text.items.size() && text.items[next].row < firstRow + perPage; ++next) {
            const PrintedItem& at = text.items[next];
            const TextItem& item = layout.Lines()[at.line].items[at.item];
            painter.setPen(printer.colorMode() == QPrinter::GrayScale ? QColor(Qt::black)
                                                                      : ToQColor(item.colour));
            // drawText takes the baseline, hence the ascent. With 50 rows a page, row 53 is the
            // fourth on the second page: at a row height of 16 and an ascent of 12 it is drawn at
            // y = 3 * 16 + 12 = 60.
            painter.drawText(at.x, (at.row - firstRow) * rowH + fm.ascent(), toQ(item.text));
        }
        painter.restore();
    }
    painter.end();
}

// Settings that were not chosen (empty paper, negative orientation, no margins) leave the
// printer's own values in place.
void ApplyPageSetup(QPrinter& printer) {
    const PageSetup s = ReadPageSetup();
    // The paper is stored as Qt's key for the size, such as "A4". A key Qt does not know matches
    // nothing and changes nothing.
    if (!s.paper.empty())
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
            if (QPageSize::key(QPageSize::PageSizeId(id)) == QString::fromStdString(s.paper)) {
                printer.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
                break;
            }
    if (s.orientation >= 0)
        printer.setPageOrientation(s.orientation == 1 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    if (s.HasMargins())
        printer.setPageMargins(QMarginsF(s.margins[0], s.margins[1], s.margins[2], s.margins[3]),
                               QPageLayout::Millimeter);
}

void RunPrintSetup(QWidget* parent) {
    PageSetupDialog dlg(ReadPageSetup(), parent);
    if (dlg.exec() == QDialog::Accepted) WritePageSetup(dlg.Setup());
}

// QPlainTextEdit does its own page breaking in print(), so this needs neither a job nor wrapping,
// just a printer set up for the preview, a PDF file or the dialog's choice.
void RunTextPrint(QPlainTextEdit& text, bool preview) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageSetup(printer);
    if (preview) {
        QPrintPreviewDialog dlg(&printer, &text);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &text,
                         [&text](QPrinter* pr) { text.print(pr); });
        dlg.exec();
        return;
    }
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const std::optional<std::string> file =
            ui().chooseSaveFile("Print to PDF", "", {{"PDF files (*.pdf)", "*.pdf"}}, "pdf");
        if (!file) return;
        if (std::string reason; !MayWriteFile(*file, &reason)) {
            detailBox(*file, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
            return;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(file->c_str()));
    } else {
        QPrintDialog dlg(&printer, &text);
        if (dlg.exec() != QDialog::Accepted) return;
    }
    text.print(&printer);
}

// The order matters: page setup, then the orientation guess, then the destination, and only then
// the measuring and drawing that depend on them. A cancelled file choice or dialog ends the run
// with nothing drawn.
void RunPrint(ProgramView& view, bool preview) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageSetup(printer);
    // The job's name, and the title of a PDF it writes: the program's
    // title, or the document's where the program has none.
    if (CMorvelinDoc* doc = view.GetDocument()) {
        std::string title = doc->Program() ? doc->Program()->Title() : std::string();
        if (title.empty()) title = doc->GetTitle();
        printer.setDocName(QString::fromLocal8Bit(title.c_str()));
    }
    printer.setCreator(QStringLiteral("Morvelin"));
    auto* graf = qobject_cast<GrafView*>(&view);
    const bool graphic = graf != nullptr;
    // With no orientation chosen, a program wider than tall prints across
    // the page.
    if (graphic && ReadPageSetup().orientation < 0)
        if (NdrFile* p = view.GetDocument()->Program()) {
            std::vector<Module*> mods(p->modules().begin(), p->modules().end());
            const Rect16 r = ModulesBounds(mods, p->m_ShowFlags, p->m_Head);
            // A program 900 wide and 400 high turns the page; a square one does not. This has to
            // happen before PrepareGraphicPrint, which divides the picture by the page's width and
            // height.
            if (r.right - r.left > r.bottom - r.top)
                printer.setPageOrientation(QPageLayout::Landscape);
        }
    if (!preview && QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer installed: print to a PDF file.
        const std::optional<std::string> file =
            ui().chooseSaveFile("Print to PDF", "", {{"PDF files (*.pdf)", "*.pdf"}}, "pdf");
        if (!file) return;
        // The printer writes the file itself: a folder, a FIFO (which would
        // block it) or a read-only file is refused first, with the reason.
        if (std::string reason; !MayWriteFile(*file, &reason)) {
            detailBox(*file, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
            return;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(file->c_str()));
    }
    if (graphic) {
        GraphicPrintJob job;
        if (!PrepareGraphicPrint(*graf, printer, true, job)) return;
        if (preview) {
            QPrintPreviewDialog dlg(&printer, &view);
            // The preview emits this whenever it needs its pages again. The job is captured by
            // value, so the answers given once in the print control dialog serve each redraw.
            QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &view,
                             [graf, job](QPrinter* pr) { PrintGraphicPages(*graf, *pr, job); });
            dlg.exec();
        } else {
            PrintGraphicPages(*graf, printer, job);
        }
        return;
    }
    auto* text = qobject_cast<CMorvelinView*>(&view);
    if (!text) return;
    if (preview) {
        QPrintPreviewDialog dlg(&printer, &view);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &view,
                         [text](QPrinter* pr) { PrintTextPages(*text, *pr); });
        dlg.exec();
        return;
    }
    // When the output already goes to a PDF file chosen above, there is no printer left to ask
    // for.
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        QPrintDialog dlg(&printer, &view);
        if (dlg.exec() != QDialog::Accepted) return;
    }
    PrintTextPages(*text, printer);
}

}  // namespace morvelin
