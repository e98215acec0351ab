#include "gui/graphic/graphic_print.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/document/document_rules.h"
#include "core/graphic/graphic_layout.h"
#include "core/io/safe_write.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "gui/app/morvelin_doc.h"
#include "gui/dialogs/print_control_dialog.h"
#include "gui/graphic/graphic_view.h"

namespace morvelin {

// --------------------------------------------------------------- graphic

namespace {
int g_Overlap = 0;  // kept between print jobs
}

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

void PrintGraphicPages(GrafView& view, QPrinter& printer, const GraphicPrintJob& job) {
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int count = job.pagesAcross * job.pagesDown;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) printer.newPage();
        const PageWindow w = PageOrigin(n, job.pagesAcross, job.stepX, job.stepY);
        painter.save();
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
    view.RefreshLayout();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The lines at the size they have on a 96 dpi screen.
    const double scale = printer.resolution() / 96.0;
    const int pageH = int(page.height() / scale);
    const int total = std::max(1, view.Geometry().ExtentY());
    for (int top = 0, n = 0; top < total; top += pageH, ++n) {
        if (n > 0) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -top);
        painter.setClipRect(QRect(0, top, int(page.width() / scale), pageH));
        view.DrawLinesForPrint(painter);
        painter.restore();
    }
    painter.end();
}

void RunPrint(CMorvelinView& view, bool preview) {
    QPrinter printer(QPrinter::HighResolution);
    auto* graf = qobject_cast<GrafView*>(&view);
    const bool graphic = graf && graf->GraphicMode();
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
            QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &view,
                             [graf, job](QPrinter* pr) { PrintGraphicPages(*graf, *pr, job); });
            dlg.exec();
        } else {
            PrintGraphicPages(*graf, printer, job);
        }
        return;
    }
    if (preview) {
        QPrintPreviewDialog dlg(&printer, &view);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &view,
                         [&view](QPrinter* pr) { PrintTextPages(view, *pr); });
        dlg.exec();
        return;
    }
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        QPrintDialog dlg(&printer, &view);
        if (dlg.exec() != QDialog::Accepted) return;
    }
    PrintTextPages(view, printer);
}

}  // namespace morvelin
