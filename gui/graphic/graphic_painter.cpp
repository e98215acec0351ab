#include "gui/graphic/graphic_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "core/graphic/graphic_geometry.h"
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "gui/app/qt_ui.h"
#include "gui/prefs/qt_prefs.h"

namespace morvelin {

namespace {

QRectF toRectF(const Rect16& r) { return QRectF(r.left, r.top, r.width(), r.height()); }

// A pen `width` device pixels wide on the screen; on paper the width is
// in logical units (one unit is a fifth of a millimetre).
QPen makePen(const QColor& c, int width, const GraphicPaintState& st,
             Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(c);
    pen.setStyle(style);
    if (st.printing) {
        pen.setWidthF(std::max(0.5, double(width)));
    } else {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1, width));
    }
    return pen;
}

QColor ink(ViewInk which, const GraphicPaintState& st) {
    return ToQColor(ViewInkColour(which, st.dark && !st.printing));
}

bool isSelectedField(const ModuleField* f, const GraphicPaintState& st) {
    return (st.selection && st.selection->SelectedField() == f) || (st.target && st.target == f);
}

void drawModule(QPainter& p, Module& m, const NdrFile& program, const GraphicPaintState& st) {
    const Rect16& box = m.m_Box;
    const bool selected = st.selection && st.selection->Contains(&m);
    p.setPen(selected ? makePen(ToQColor(DrawColour(kSelectionColour)), 2, st)
                      : makePen(ink(ViewInk::BoxOutline, st), 1, st));
    p.setBrush(ink(ViewInk::BoxFill, st));
    p.drawRoundedRect(toRectF(box), 5, 5);

    QColor titleColour = ink(ViewInk::LineNumber, st);
    if (!st.printing) {
        if (m.UseCount() == 0)
            titleColour = ToQColor(DrawColour(kUnconnectColour));
        else if (m.IsSuperModule())
            titleColour = ToQColor(DrawColour(kSuperModColour));
    }
    // The texts stay between the connector columns (w/12 into the box on
    // either side).
    const qreal room = box.width() - 2 * (box.width() / 12) - 2;
    const QString title = toQ(TitleText(m));
    p.setFont(FontToFit(st.font, title, room));
    p.setPen(titleColour);
    p.drawText(toRectF(TitleBand(box)), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               title);
    for (ModuleField* f : m.fields()) {
        if (f->m_ViewFlags & kLabelMark) {
            const QString name = toQ(f->value());
            p.setFont(FontToFit(st.font, name, room));
            p.setPen(titleColour);
            p.drawText(toRectF(f->m_ConnRect),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, name);
            continue;
        }
        if (f->m_Slot == 0) continue;
        const QColor kc = ToQColor(KindColour(*f));
        const bool dotted = st.level > 0 && st.level == f->m_Level;
        const bool thick = isSelectedField(f, st) && !(f->m_Flags & kFieldExternal);
        QPen pen = makePen(kc, thick ? 3 : 1, st, dotted ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush((f->m_Flags & kFieldOutsideConnected) ? QBrush(kc)
                                                         : QBrush(ink(ViewInk::BoxFill, st)));
        const QRectF r = toRectF(f->m_ConnRect);
        p.drawEllipse(r);
        const ModuleField* count = f->m_RepeatField;
        if (count && !IsFieldHidden(*count) && f->m_RepeatIndex > 0) {
            QFont small = st.font;
            small.setPixelSize(std::max(1, int(r.height() * 0.8)));
            p.setFont(small);
            p.setPen(ink(ViewInk::Text, st));
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(f->m_RepeatIndex));
            p.setFont(st.font);
        }
    }
    (void)program;
}

void drawIo(QPainter& p, const IoBox& b, const GraphicPaintState& st) {
    const QColor kc = ToQColor(KindColour(*b.field));
    p.setPen(makePen(kc, isSelectedField(b.field, st) ? 3 : 1, st));
    p.setBrush(ink(ViewInk::BoxFill, st));
    const QRectF r = toRectF(b.field->m_ConnRect);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(ink(ViewInk::Text, st));
    p.setFont(st.font);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, toQ(b.label));
}

void drawWire(QPainter& p, const Wire& w, const GraphicPaintState& st) {
    QPen pen;
    if (st.twoColours) {
        const Qt::PenStyle style = w.kind == ConnKind::Control ? Qt::DashLine
                                   : w.kind == ConnKind::Misc  ? Qt::DotLine
                                                               : Qt::SolidLine;
        pen = makePen(ink(ViewInk::Text, st), 1, st, style);
    } else {
        pen =
            makePen(ToQColor(KindColour(*w.input)), 1, st, w.dotted ? Qt::DotLine : Qt::SolidLine);
    }
    p.setPen(pen);
    QPointF pts[4];
    for (int i = 0; i < w.pointCount; ++i) pts[i] = QPointF(w.points[i].x, w.points[i].y);
    p.drawPolyline(pts, w.pointCount);
    if (w.disc) {
        const QColor sc = st.twoColours ? ink(ViewInk::Text, st) : ToQColor(KindColour(*w.source));
        p.setBrush(sc);
        p.setPen(makePen(sc, 2, st));
        p.drawEllipse(toRectF(w.discRect));
    }
}

}  // namespace

QFont FontToFit(const QFont& font, const QString& text, qreal width) {
    QFont f = font;
    if (width <= 0 || text.isEmpty()) return f;
    // Metrics are not linear in the size: shrink by the ratio until it fits
    // or the font cannot get smaller.
    for (int tries = 0; tries < 8; ++tries) {
        const qreal w = QFontMetricsF(f).horizontalAdvance(text);
        if (w <= width) break;
        const qreal ratio = width / w;
        if (f.pixelSize() > 0) {
            const int px = std::max(1, std::min(f.pixelSize() - 1, int(f.pixelSize() * ratio)));
            if (px == f.pixelSize()) break;
            f.setPixelSize(px);
        } else {
            const qreal pt = std::max(1.0, std::min(f.pointSizeF() - 0.5, f.pointSizeF() * ratio));
            if (pt >= f.pointSizeF()) break;
            f.setPointSizeF(pt);
        }
    }
    return f;
}

void PaintGraphic(QPainter& p, const GraphicLayout& layout, const NdrFile& program,
                  const GraphicPaintState& st, const LRect& area) {
    SetGlobalVisibilityLevel(st.level);
    for (Module* m : layout.ModulesMeeting(area)) drawModule(p, *m, program, st);
    for (const IoBox& b : layout.IoBoxes()) {
        const Rect16& r = b.field->m_ConnRect;
        if (RectsMeet(r, area.left, area.top, area.right, area.bottom)) drawIo(p, b, st);
    }
    if (!st.drawWires) return;
    for (const Wire* w : layout.WiresMeeting(area)) drawWire(p, *w, st);
}

}  // namespace morvelin
