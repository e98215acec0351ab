#include "gui/graphic/graphic_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <unordered_map>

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
        // Not cosmetic, so the width scales with the painter: width 3 gives 0.6 mm. The floor
        // stays above zero because Qt treats a zero-width pen as cosmetic.
        pen.setWidthF(std::max(0.5, double(width)));
    } else {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1, width));
    }
    return pen;
}

QColor ink(ViewInk which, const GraphicPaintState& st) {
    // Printing overrides the dark look, so paper gets the light inks.
    return ToQColor(ViewInkColour(which, st.dark && !st.printing));
}

bool isSelectedField(const ModuleField* f, const GraphicPaintState& st) {
    // The null test on the target matters: without it a null field would match when nothing is
    // being dragged to.
    return (st.selection && st.selection->SelectedField() == f) || (st.target && st.target == f);
}

// Fitted fonts by text and room: a paint fits the same titles and names
// again and again, and measuring a text is the dearest part of a box.
class FitCache {
public:
    const QFont& Fit(const QFont& font, const QString& text, qreal room) {
        if (!(font == m_Base) || m_Fonts.size() > kMaxEntries) {
            m_Base = font;
            m_Fonts.clear();
        }
        QString key = text;
        key += QChar(0x1f);
        key += QString::number(room, 'f', 1);
        auto it = m_Fonts.find(key);
        if (it == m_Fonts.end()) it = m_Fonts.emplace(key, FontToFit(font, text, room)).first;
        return it->second;
    }

private:
    static constexpr size_t kMaxEntries = 200000;
    QFont m_Base;
    std::unordered_map<QString, QFont> m_Fonts;
};

const QFont& fitFont(const QFont& font, const QString& text, qreal room) {
    static FitCache cache;
    return cache.Fit(font, text, room);
}

QColor titleColourOf(const Module& m, const GraphicPaintState& st) {
    if (!st.printing) {
        if (m.UseCount() == 0) return ToQColor(DrawColour(kUnconnectColour));
        if (m.IsSuperModule()) return ToQColor(DrawColour(kSuperModColour));
    }
    return ink(ViewInk::LineNumber, st);
}

QPen outlinePen(bool selected, const GraphicPaintState& st) {
    return selected ? makePen(ToQColor(DrawColour(kSelectionColour)), 2, st)
                    : makePen(ink(ViewInk::BoxOutline, st), 1, st);
}

void drawConnector(QPainter& p, const ModuleField& f, const GraphicPaintState& st) {
    // In a SuperModule's window the connectors joined outside it (outputs
    // used outside, inputs fed from outside) are grey and filled.
    const bool outside = f.m_Flags & kFieldOutsideConnected;
    const QColor kc = outside ? ink(ViewInk::OutsideField, st) : ToQColor(KindColour(f));
    const bool dotted = st.level > 0 && st.level == f.m_Level;
    const bool thick = isSelectedField(&f, st) && !(f.m_Flags & kFieldExternal);
    p.setPen(makePen(kc, thick ? 3 : 1, st, dotted ? Qt::DotLine : Qt::SolidLine));
    p.setBrush(outside ? QBrush(kc) : QBrush(ink(ViewInk::BoxFill, st)));
    const QRectF r = toRectF(f.m_ConnRect);
    p.drawEllipse(r);
    const ModuleField* count = f.m_RepeatField;
    if (count && !IsFieldHidden(*count) && f.m_RepeatIndex > 0) {
        QFont small = st.font;
        small.setPixelSize(std::max(1, int(r.height() * 0.8)));
        p.setFont(small);
        p.setPen(ink(ViewInk::Text, st));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(f.m_RepeatIndex));
        p.setFont(st.font);
    }
}

void drawModule(QPainter& p, Module& m, const GraphicPaintState& st, const GraphicDetail& d) {
    const Rect16& box = m.m_Box;
    const bool selected = st.selection && st.selection->Contains(&m);
    p.setPen(outlinePen(selected, st));
    p.setBrush(ink(ViewInk::BoxFill, st));
    p.drawRoundedRect(toRectF(box), 5, 5);
    if (!d.texts && !d.connectors) return;

    const QColor titleColour = titleColourOf(m, st);
    // The texts stay between the connector columns (w/12 into the box on
    // either side).
    const qreal room = box.width() - 2 * (box.width() / 12) - 2;
    if (d.texts) {
        const QString title = toQ(TitleText(m));
        p.setFont(fitFont(st.font, title, room));
        p.setPen(titleColour);
        p.drawText(toRectF(TitleBand(box)),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
    for (ModuleField* f : m.fields()) {
        if (f->m_ViewFlags & kLabelMark) {
            if (!d.texts) continue;
            const QString name = toQ(f->value());
            p.setFont(fitFont(st.font, name, room));
            p.setPen(titleColour);
            p.drawText(toRectF(f->m_ConnRect),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, name);
            continue;
        }
        if (f->m_Slot == 0 || !d.connectors) continue;
        drawConnector(p, *f, st);
    }
}

// Boxes of a few pixels: plain rectangles in two batches, the selected
// ones filled with the selection's colour (a wide outline would cover a
// box this small, and costs a stroke each).
// On screen (a thin cosmetic pen, a scale and a shift) rectangles and
// lines are mapped to whole device pixels here and drawn without a
// transformation: the raster engine then fills and strokes them on its
// fast path instead of transforming each one. Elsewhere (printing) they
// are drawn as given.
bool onScreenScale(const QPainter& p) {
    return p.pen().isCosmetic() && p.pen().widthF() <= 1.0 &&
           p.worldTransform().type() <= QTransform::TxScale;
}

// Draws `given` as it is, or on the screen mapped to device pixels first
// (`toDevice`) and drawn without the transformation.
template <class Given, class ToDevice>
void drawOnDevice(QPainter& p, const QVector<Given>& given, ToDevice toDevice) {
    auto draw = [&p](const auto& items) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(items)>::value_type, QRectF> ||
                      std::is_same_v<typename std::decay_t<decltype(items)>::value_type, QRect>)
            p.drawRects(items);
        else
            p.drawLines(items);
    };
    if (!onScreenScale(p)) {
        draw(given);
        return;
    }
    const QTransform t = p.worldTransform();
    QVector<decltype(toDevice(t, given.front()))> device;
    device.reserve(given.size());
    for (const Given& g : given) device.push_back(toDevice(t, g));
    p.save();
    p.resetTransform();
    draw(device);
    p.restore();
}

void drawRectsFast(QPainter& p, const QVector<QRectF>& rects) {
    drawOnDevice(p, rects, [](const QTransform& t, const QRectF& r) {
        const QPointF a = t.map(r.topLeft()), b = t.map(r.bottomRight());
        return QRect(QPoint(qRound(a.x()), qRound(a.y())),
                     QPoint(qRound(b.x()) - 1, qRound(b.y()) - 1));
    });
}

void drawLinesFast(QPainter& p, const QVector<QLineF>& lines) {
    drawOnDevice(p, lines, [](const QTransform& t, const QLineF& l) { return t.map(l).toLine(); });
}

void drawPlainBoxes(QPainter& p, const std::vector<Module*>& mods, const GraphicPaintState& st,
                    bool selectedOnly) {
    QVector<QRectF> plain, selected;
    plain.reserve(selectedOnly ? 0 : qsizetype(mods.size()));
    for (Module* m : mods) {
        const bool sel = st.selection && st.selection->Contains(m);
        if (sel)
            selected.push_back(toRectF(m->m_Box));
        else if (!selectedOnly)
            plain.push_back(toRectF(m->m_Box));
    }
    // Without antialiasing: it would cost more than the rest of the paint
    // and blur boxes this small into a grey.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!plain.isEmpty()) {
        p.setPen(outlinePen(false, st));
        p.setBrush(ink(ViewInk::BoxFill, st));
        drawRectsFast(p, plain);
    }
    if (!selected.isEmpty()) {
        const QColor c = ToQColor(DrawColour(kSelectionColour));
        p.setPen(makePen(c, 1, st));
        p.setBrush(c);
        drawRectsFast(p, selected);
    }
    p.restore();
}

void drawIo(QPainter& p, const IoBox& b, const GraphicPaintState& st, const GraphicDetail& d) {
    const QColor kc = ToQColor(KindColour(*b.field));
    p.setPen(makePen(kc, isSelectedField(b.field, st) ? 3 : 1, st));
    p.setBrush(ink(ViewInk::BoxFill, st));
    const QRectF r = toRectF(b.field->m_ConnRect);
    p.drawRoundedRect(r, 5, 5);
    if (!d.texts) return;
    p.setPen(ink(ViewInk::Text, st));
    p.setFont(st.font);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, toQ(b.label));
}

QPen wirePen(const Wire& w, const GraphicPaintState& st) {
    if (st.twoColours) {
        const Qt::PenStyle style = w.kind == ConnKind::Control ? Qt::DashLine
                                   : w.kind == ConnKind::Misc  ? Qt::DotLine
                                                               : Qt::SolidLine;
        return makePen(ink(ViewInk::Text, st), 1, st, style);
    }
    return makePen(ToQColor(KindColour(*w.input)), 1, st, w.dotted ? Qt::DotLine : Qt::SolidLine);
}

// Wires at a scale where a disc would be a dot: the lines only, in one
// batch per pen.
void drawPlainWires(QPainter& p, const std::vector<const Wire*>& wires,
                    const GraphicPaintState& st) {
    // One batch per pen: the pen follows from the wire's kind and whether
    // it is dotted. At this scale the stubs at either end are less than a
    // pixel: a wire is one line from its input to its source.
    struct Batch {
        bool used = false;
        QPen pen;
        QVector<QLineF> lines;
    };
    std::array<Batch, 8> batches;
    for (const Wire* w : wires) {
        if (w->pointCount < 2) continue;
        Batch& b = batches[size_t((int(w->kind) + 1) * 2 + (w->dotted ? 1 : 0)) % batches.size()];
        if (!b.used) {
            b.used = true;
            b.pen = wirePen(*w, st);
        }
        const LPoint& from = w->points[0];
        const LPoint& to = w->points[w->pointCount - 1];
        b.lines.push_back(QLineF(from.x, from.y, to.x, to.y));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Batch& b : batches) {
        if (!b.used) continue;
        p.setPen(b.pen);
        drawLinesFast(p, b.lines);
    }
    p.restore();
}

void drawWire(QPainter& p, const Wire& w, const GraphicPaintState& st) {
    p.setPen(wirePen(w, st));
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
    // With no room or no text the font comes back unshrunk.
    if (width <= 0 || text.isEmpty()) return f;
    // Metrics are not linear in the size: shrink by the ratio until it fits
    // or the font cannot get smaller.
    for (int tries = 0; tries < 8; ++tries) {
        const qreal w = QFontMetricsF(f).horizontalAdvance(text);
        if (w <= width) break;
        const qreal ratio = width / w;
        // Qt reports a pixel size of -1 for a font set in points, which then takes the other
        // branch.
        if (f.pixelSize() > 0) {
            // Taking at least one pixel off guarantees progress when rounding would keep the size.
            // For example, size 20 with text 150 wide and room for 98 gives int(13.07), so 13 is
            // measured next. At size 1 nothing changes and the loop ends, even if the text is
            // still too wide.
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

GraphicDetail DetailAt(double scale, const GraphicPaintState& st) {
    GraphicDetail d;
    if (st.allDetail || st.printing) return d;
    // Below about 4 pixels a text is a smudge and a connector a dot; below
    // 10 pixels a box has no room for rounded corners.
    d.texts = QFontMetricsF(st.font).height() * scale >= 4.0;
    d.connectors = 2.0 * (kS / 12) * scale >= 3.0;
    d.plainBoxes = kS * scale < 10.0;
    return d;
}

namespace {

double scaleOf(const QPainter& p) {
    const QTransform& t = p.worldTransform();
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

}  // namespace

void PaintGraphic(QPainter& p, const GraphicLayout& layout, const NdrFile& program,
                  const GraphicPaintState& st, const LRect& area) {
    (void)program;
    SetGlobalVisibilityLevel(st.level);
    const GraphicDetail d = DetailAt(scaleOf(p), st);
    const std::vector<Module*> mods = layout.ModulesMeeting(area);
    if (d.plainBoxes)
        drawPlainBoxes(p, mods, st, false);
    else
        for (Module* m : mods) drawModule(p, *m, st, d);
    for (const IoBox& b : layout.IoBoxes()) {
        const Rect16& r = b.field->m_ConnRect;
        if (RectsMeet(r, area.left, area.top, area.right, area.bottom)) drawIo(p, b, st, d);
    }
    if (!st.drawWires) return;
    const std::vector<const Wire*> wires = layout.WiresMeeting(area);
    if (d.plainBoxes)
        drawPlainWires(p, wires, st);
    else
        for (const Wire* w : wires) drawWire(p, *w, st);
}

void PaintGraphicSelection(QPainter& p, const GraphicLayout& layout, const GraphicPaintState& st,
                           const LRect& area) {
    SetGlobalVisibilityLevel(st.level);
    const GraphicDetail d = DetailAt(scaleOf(p), st);
    std::vector<Module*> mods;
    if (st.selection)
        for (Module* m : st.selection->Modules())
            if (RectsMeet(m->m_Box, area.left - kS / 12, area.top - kS / 12, area.right + kS / 12,
                          area.bottom + kS / 12))
                mods.push_back(m);
    if (d.plainBoxes) {
        drawPlainBoxes(p, mods, st, true);
    } else {
        p.setPen(outlinePen(true, st));
        p.setBrush(Qt::NoBrush);
        for (Module* m : mods) p.drawRoundedRect(toRectF(m->m_Box), 5, 5);
    }
    const ModuleField* marked[2] = {st.selection ? st.selection->SelectedField() : nullptr,
                                    st.target};
    for (const ModuleField* f : marked) {
        if (!f) continue;
        for (const IoBox& b : layout.IoBoxes())
            if (b.field == f) drawIo(p, b, st, d);
        if (d.connectors && f->m_Slot != 0 && !(f->m_ViewFlags & kLabelMark) &&
            RectsMeet(f->m_ConnRect, area.left, area.top, area.right, area.bottom))
            drawConnector(p, *f, st);
    }
}

}  // namespace morvelin
