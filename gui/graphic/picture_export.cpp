/*
 * Draws a whole program into a memory buffer as PNG, SVG or PDF and only then replaces the target
 * file, so a failed drawing leaves an existing file alone. ExportProgramPicture lays the program
 * out, works out the area to show and sets up the device for the format; paintInto does the
 * drawing for all three. RunExportPicture wraps this for the command line, loading the database
 * and the program first and turning failures into messages and exit codes.
 */
#include "gui/graphic/picture_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>

#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/document/document_io.h"
#include "core/graphic/graphic_layout.h"
#include "core/io/safe_write.h"
#include "core/prefs/font_setting.h"
#include "core/program/ndr_file.h"
#include "gui/graphic/graphic_painter.h"
#include "gui/prefs/qt_prefs.h"

namespace morvelin {

namespace {

// In logical units, so it grows with the scale: 50 pixels in a PNG drawn at 2.
constexpr int kMargin = 25;

void paintInto(QPainter& p, const GraphicLayout& layout, const NdrFile& program, const LRect& area,
               double scale) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // Coming after the scale, this shift is in logical units and brings the area's corner, which
    // may be negative, to the device's origin.
    p.translate(-area.left, -area.top);
    p.fillRect(QRect(area.left, area.top, area.width(), area.height()), Qt::white);
    FontSetting font;
    font.Load(kGraphicsFontSection);
    GraphicPaintState st;
    st.font = ToQFont(font);
    st.printing = false;
    st.allDetail = true;
    PaintGraphic(p, layout, program, st, area);
}

}  // namespace

bool ExportProgramPicture(NdrFile& program, const std::string& path, std::string& error,
                          std::string* reason) {
    const QString file = QString::fromLocal8Bit(path.c_str());
    // Lower case lets "OUT.PNG" pass. A refused name returns before any layout and leaves the
    // reason untouched.
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("svg") && ext != QLatin1String("pdf")) {
        error = "Cannot export \"" + path + "\": the name must end in .png, .svg or .pdf";
        return false;
    }
    GraphicLayout layout;
    GraphicOptions options;
    options.showFlags = program.m_ShowFlags;
    layout.Build(program, options);
    // Everything drawn: the modules, the I/O columns and the wires.
    LRect area{0, 0, layout.ExtentX(), layout.ExtentY()};
    // The area starts at 0,0, so only modules left of or above that widen it: a left edge at -40
    // gives -65 once the margin is off.
    for (Module* m : layout.Modules()) {
        area.left = std::min(area.left, int(m->m_Box.left));
        area.top = std::min(area.top, int(m->m_Box.top));
    }
    area.left -= kMargin;
    area.top -= kMargin;
    area.right += kMargin;
    area.bottom += kMargin;
    const int w = area.width(), h = area.height();
    bool ok = false;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (ext == QLatin1String("png")) {
        // Twice the logical size keeps the labels legible.
        const double scale = 2.0;
        QImage image(int(w * scale), int(h * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved. If the image could not
            // be allocated it is null, and save then returns false.
            QPainter p(&image);
            paintInto(p, layout, program, area, scale);
        }
        ok = image.save(&out, "PNG");
    } else if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(QString::fromLocal8Bit(program.Title().c_str()));
        QPainter p;
        ok = p.begin(&svg);
        if (ok) {
            paintInto(p, layout, program, area, 1.0);
            // Ending the painter completes the output in the buffer, so it must come before the
            // bytes are read; the PDF branch does the same.
            ok = p.end();
        }
    } else {
        QPdfWriter pdf(&out);
        pdf.setTitle(QString::fromLocal8Bit(program.Title().c_str()));
        pdf.setCreator(QStringLiteral("Morvelin"));
        // One module width as 20 mm, as on paper.
        pdf.setResolution(127);  // 100 units = 20 mm
        // At 127 dots per inch a millimetre is 5 dots, so a width of 1000 units makes a 200 mm
        // page of about 1000 dots.
        pdf.setPageSize(QPageSize(QSizeF(w * 0.2, h * 0.2), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        ok = p.begin(&pdf);
        if (ok) {
            // Taken from the width the page really got, so rounding of its size does not cut the
            // picture; this relies on the zero margins set above.
            const double scale = double(p.device()->width()) / w;
            paintInto(p, layout, program, area, scale);
            ok = p.end();
        }
    }
    std::string why = ok ? std::string() : std::string("the picture could not be drawn");
    if (ok) {
        const QByteArray& bytes = out.buffer();
        // The view points into the buffer without copying, so the buffer must stay unchanged
        // during the call.
        ok = ReplaceFileSafely(path, std::string_view(bytes.constData(), size_t(bytes.size())),
                               &why);
    }
    if (!ok) {
        error = "Cannot write to file \"" + path + "\"";
        if (reason) *reason = why;
        return false;
    }
    return true;
}

// Returns 2 when the database or the program cannot be loaded, 1 when the export fails and 0 on
// success. The database is declared first because the program is built on it and must be destroyed
// before it.
int RunExportPicture(const std::string& out, const std::string& file) {
    NdrDbase db;
    if (!EnsureDatabase(db, false)) {
        std::fprintf(stderr, "%s: %s\n", kNoDatabaseCaption, kNoDatabaseText);
        return 2;
    }
    NdrFile program(db);
    if (!OpenProgramFile(program, file)) {
        std::fprintf(stderr, "Cannot open file \"%s\"\n", file.c_str());
        return 2;
    }
    std::string error;
    std::string reason;
    if (!ExportProgramPicture(program, out, error, &reason)) {
        if (!reason.empty()) error += " (" + reason + ")";
        std::fprintf(stderr, "%s: %s\n", kExportPictureCaption, error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace morvelin
