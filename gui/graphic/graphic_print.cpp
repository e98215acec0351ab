#include "gui/graphic/graphic_print.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/graphic/graphic_layout.h"
#include "core/io/safe_write.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/view/document_rules.h"
#include "gui/app/morvelin_doc.h"
#include "gui/graphic/graf_view.h"

namespace morvelin {

// ------------------------------------------------------------ the dialog

PrintControlDialog::PrintControlDialog(PrintControl& control, QWidget* parent)
    : QDialog(parent), m_Control(control) {
    setObjectName(QStringLiteral("111"));
    setWindowTitle(QString::fromLatin1(kPrintControlCaption));
    auto* scaling = new QGroupBox(tr("Scaling"), this);
    auto* grid = new QGridLayout(scaling);
    auto spin = [this](const char* name, int lo, int hi) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        return s;
    };
    m_Across = spin("1017", 1, kMaxPages);
    m_Down = spin("1018", 1, kMaxPages);
    m_Overlap = spin("1023", 0, kMaxOverlap);
    m_OverlapLabel = new QLabel(tr("Page Overlap"), this);
    m_PercentLabel = new QLabel(QStringLiteral("%"), this);
    m_Fit = new QRadioButton(QString::fromLatin1(kFitToOnePageText), this);
    m_Fit->setObjectName(QStringLiteral("1019"));
    m_Fit->setAutoExclusive(false);
    grid->addWidget(new QLabel(tr("Pages Horizontally"), this), 0, 0);
    grid->addWidget(m_Across, 0, 1);
    grid->addWidget(new QLabel(tr("Pages Vertically"), this), 1, 0);
    grid->addWidget(m_Down, 1, 1);
    grid->addWidget(m_OverlapLabel, 2, 0);
    grid->addWidget(m_Overlap, 2, 1);
    grid->addWidget(m_PercentLabel, 2, 2);
    grid->addWidget(m_Fit, 3, 0, 1, 3);
    auto* show = new QGroupBox(tr("Show"), this);
    auto* sl = new QVBoxLayout(show);
    auto box = [this, sl](const char* text, const char* name) {
        auto* c = new QCheckBox(tr(text), this);
        c->setObjectName(QString::fromLatin1(name));
        sl->addWidget(c);
        return c;
    };
    m_Signals = box("Signals", "1020");
    m_Control_ = box("Control", "1021");
    m_Misc = box("Misc", "1022");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print = buttons->addButton(tr("Print"), QDialogButtonBox::AcceptRole);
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
        connect(c, &QCheckBox::clicked, this, [this, op] {
            if (m_Updating) return;
            (m_Control.*op)();
            show_();
        });
    };
    toggled(m_Signals, &PrintControl::ToggleSignals);
    toggled(m_Control_, &PrintControl::ToggleControl);
    toggled(m_Misc, &PrintControl::ToggleMisc);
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
    m_Control_->setChecked(m_Control.Flags() & 0x1);
    m_Signals->setChecked(m_Control.Flags() & 0x2);
    m_Misc->setChecked(m_Control.Flags() & 0x4);
    m_Updating = false;
}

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
    // The job's name, and the title of a PDF it writes: the program's
    // title, or the document's where the program has none.
    if (CMorvelinDoc* doc = view.GetDocument()) {
        std::string title = doc->Program() ? doc->Program()->Title() : std::string();
        if (title.empty()) title = doc->GetTitle();
        printer.setDocName(QString::fromLocal8Bit(title.c_str()));
    }
    printer.setCreator(QStringLiteral("Morvelin"));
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
