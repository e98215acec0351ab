/*
 * Lets the user draw a list of points with the mouse or reshape it with harmonic bars, on one
 * PointTable shared by the graph, the dialog and the panel. A mouse edit changes the table and
 * emits pointChanged; the dialog answers by repainting, enabling OK and refreshing the panel if it
 * is visible. The other way round, a bar or a typed value goes through Harmonics, and the panel
 * then repaints the graph and enables OK itself. The table must be opened before the graph and the
 * panel are built on it.
 */
#include "gui/moduleeditors/point_editor.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/prefs/colours.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/prefs/qt_prefs.h"

namespace morvelin {

namespace {

// Moves a bar's thumb without it counting as the user's move: the bar
// would otherwise report a slider move, which scrolls or rebuilds again.
void PlaceThumb(QScrollBar* bar, int position) {
    const QSignalBlocker block(bar);
    bar->setSliderPosition(position);
}

// Turns Qt's slider action into the scroll code that Harmonics takes. SliderNoAction is the one
// action left to the default.
ScrollCode BarCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Bottom;
    default: return ScrollCode::EndScroll;
    }
}

QString Id(int id) { return QString::number(id); }

}  // namespace

// ---------------------------------------------------------------- graph

WaveformGraph::WaveformGraph(PointTable& table, QWidget* parent) : QWidget(parent), m_Table(table) {
    setObjectName(QStringLiteral("WaveformGraph"));
    // Without tracking, Qt sends move events only while a button is down, and the read-out would
    // not follow a pointer that merely hovers.
    setMouseTracking(true);
    setMinimumSize(200, 120);
    setCursor(Qt::CrossCursor);
}

// Worked out anew at each call from the current size and point count, so a resize or an added
// point leaves no stale layout behind.
GraphGeometry WaveformGraph::Geometry() const {
    const PointSource& s = m_Table.Source();
    return GraphGeometry::Compute(width(), height(), m_Table.m_NumPoints, s.minimum, s.maximum);
}

QPoint WaveformGraph::PointPos(int i) const {
    const GraphGeometry g = Geometry();
    const int n = m_Table.m_NumPoints;
    // Index n wraps to point 0 while its x stays in column n: with 8 points, i = 8 reads the value
    // of point 0 and draws it at the right end. The test on n avoids a modulo by zero; element 0
    // is read even then, so the data must not be empty.
    const double v = m_Table.m_WaveData[size_t(n > 0 ? (i % n) : 0)];
    return QPoint(g.X(i), g.ValueToY(v));
}

void WaveformGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The look's colours, at every paint: the graph follows a change of
    // the desktop's light or dark look at once.
    p.fillRect(rect(), ToQColor(ViewInkColour(ViewInk::EditorBack)));
    p.setRenderHint(QPainter::Antialiasing, true);
    const GraphGeometry g = Geometry();
    const int n = m_Table.m_NumPoints;
    const QPen grid(ToQColor(ViewInkColour(ViewInk::EditorInk)), 1);
    const QPen wave(ToQColor(ViewInkColour(ViewInk::EditorWave)), 4, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin);
    const QPen wrap(ToQColor(ViewInkColour(ViewInk::LineNumber)), 4, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin);
    QPoint previous;
    // Runs one step past the last point. With n = 4 there are five grid lines and four segments;
    // the fourth, in the wrap pen, leads from point 3 back to the value of point 0.
    for (int i = 0; i <= n; ++i) {
        const int x = g.X(i);
        p.setPen(grid);
        p.drawLine(x, g.m, x, height() - g.m);
        const QPoint here = PointPos(i);
        if (i >= 1) {
            p.setPen(i == n ? wrap : wave);
            p.drawLine(previous, here);
        }
        previous = here;
    }
    // The zero line is left out when the range starts above zero: 0.5 to 1 has none, -1 to 1 has
    // one.
    if (!(g.minimum > 0.0)) {
        p.setPen(grid);
        const int y = g.ValueToY(0.0);
        p.drawLine(0, y, width(), y);
    }
}

void WaveformGraph::edit(const QPoint& pos, int tolerance) {
    const GraphGeometry g = Geometry();
    // A negative index means that no point was edited, so there is no repaint and no signal.
    const int i = EditPointAt(m_Table, g, pos.x(), pos.y(), tolerance);
    if (i < 0) return;
    // Moving a point bends only the segments on either side of it, so a strip around its column is
    // enough. The extra 2 is half the wave pen's width: with x = 100 and g.w = 20 the strip runs
    // from 78 to 122.
    const int x = g.X(i);
    if (i == 0)
        update();  // the closing segment moves too
    else
        update(QRect(QPoint(x - g.w - 2, g.m), QPoint(x + g.w + 2, height() - g.m)));
    emit pointChanged(i);
    emit hoverValue(i, m_Table.m_WaveData[size_t(i)]);
}

void WaveformGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Start of the first stretch that a following drag hands to EditPointsAlong.
    m_Last = event->position().toPoint();
    edit(m_Last, 4);
}

void WaveformGraph::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // Every point the pointer passed since the last event, however fast.
        const GraphGeometry g = Geometry();
        const std::vector<int> changed =
            EditPointsAlong(m_Table, g, m_Last.x(), m_Last.y(), pos.x(), pos.y());
        // Moved on before the empty case returns, so the next stretch starts here whether or not
        // this one changed a point.
        m_Last = pos;
        // A short move may pass no point; the pointer's own position is then tried, with a wider
        // tolerance than the 4 of a press.
        if (changed.empty()) {
            edit(pos, 8);
            return;
        }
        update();
        // One signal stands for the whole stretch and carries only the last index, so a receiver
        // must not take it for the only point that changed.
        emit pointChanged(changed.back());
        emit hoverValue(changed.back(), m_Table.m_WaveData[size_t(changed.back())]);
        return;
    }
    const GraphGeometry g = Geometry();
    // With no button down the read-out gives the value at the pointer's height, not the stored
    // one. Halving a g.w of 1 gives 0, hence the minimum of 1.
    const int i = g.HitColumn(pos.x(), std::max(1, g.w / 2));
    emit hoverValue(i, g.YToValue(g.ClampY(pos.y())));
}

// ---------------------------------------------------------------- editor

PointEditor::PointEditor(const PointSource& source, QWidget* parent)
    : QDialog(parent), m_Table(source) {
    setObjectName(QStringLiteral("Waveform Module Editor"));
    setWindowTitle(toQ(kEditingTitlePrefix + source.EditorName()));
    setSizeGripEnabled(true);
    m_Table.Open();

    auto* layout = new QVBoxLayout(this);
    m_Graph = new WaveformGraph(m_Table, this);
    layout->addWidget(m_Graph, 1);
    m_ReadOut = new QLabel(this);
    m_ReadOut->setObjectName(QStringLiteral("ReadOut"));
    layout->addWidget(m_ReadOut);

    auto* row = new QHBoxLayout;
    auto* harmonics = new QPushButton(Tr("Harmonics"), this);
    harmonics->setObjectName(QStringLiteral("Harmonics"));
    auto* zeroButton = new QPushButton(Tr("Zero"), this);
    zeroButton->setObjectName(QStringLiteral("Zero"));
    m_AddPoint = new QPushButton(Tr("Add Point"), this);
    m_AddPoint->setObjectName(QStringLiteral("Add Point"));
    m_Ok = new QPushButton(Tr("OK"), this);
    m_Ok->setObjectName(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    for (QPushButton* b : {harmonics, zeroButton, m_AddPoint}) {
        // An auto-default button becomes the dialog's default when it gets the focus, and Enter
        // would then press it instead of OK.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    row->addWidget(m_Ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    // Stays disabled until a point changes, through PointsChanged or from the harmonics panel.
    m_Ok->setEnabled(false);
    m_Ok->setDefault(true);
    m_AddPoint->setVisible(m_Table.CanAddPoint());
    connect(m_Ok, &QPushButton::clicked, this, &PointEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &PointEditor::reject);
    connect(harmonics, &QPushButton::clicked, this, &PointEditor::toggleHarmonics);
    connect(zeroButton, &QPushButton::clicked, this, &PointEditor::Zero);
    connect(m_AddPoint, &QPushButton::clicked, this, &PointEditor::addPoint);
    connect(m_Graph, &WaveformGraph::pointChanged, this, [this] { PointsChanged(true); });
    connect(m_Graph, &WaveformGraph::hoverValue, this, [this](int i, double v) {
        // Points are counted from 1 for the user, so index 0 reads "point 1". A negative index
        // shows the value alone.
        m_ReadOut->setText(i >= 0 ? Tr("point %1: %2").arg(i + 1).arg(toQ(FormatPoint(v)))
                                  : toQ(FormatPoint(v)));
    });

    m_Panel = new HarmonicsPanel(this, m_Table);
    // Gives each point 14 pixels, with a floor of 420: 20 points would need 288 and get 420, 40
    // points get 568.
    resize(std::max(420, 8 + 14 * m_Table.m_NumPoints), 320);
}

PointEditor::~PointEditor() = default;

void PointEditor::PointsChanged(bool enableOk) {
    m_Graph->update();
    if (enableOk) m_Ok->setEnabled(true);
    // A hidden panel can be skipped because its showEvent refreshes it.
    if (m_Panel->isVisible()) m_Panel->Refresh();
}

void PointEditor::toggleHarmonics() {
    if (m_Panel->isVisible()) {
        m_Panel->hide();
    } else {
        // Placed on the first showing only; later the panel comes back where the user left it.
        if (!m_PanelPlaced) {
            // Beside the editor, so the graph stays in sight while the bars
            // move; on the left when the screen has no room on the right.
            m_PanelPlaced = true;
            m_Panel->adjustSize();
            const QRect me = frameGeometry();
            QPoint at(me.right() + 8, me.top());
            if (const QScreen* screen = this->screen()) {
                const QRect area = screen->availableGeometry();
                // On a screen ending at x = 1919, a panel 400 wide fits at 1508 (1908) but not at
                // 1608 (2008), and then goes to the left of the editor.
                if (at.x() + m_Panel->width() > area.right())
                    at.setX(std::max(area.left(), me.left() - 8 - m_Panel->width()));
                // The inner max keeps the upper bound from falling below the lower one, which
                // std::clamp does not allow; a panel taller than the screen starts at its top.
                at.setY(std::clamp(at.y(), area.top(),
                                   std::max(area.top(), area.bottom() - m_Panel->height())));
            }
            m_Panel->move(at);
        }
        m_Panel->show();
        m_Panel->raise();
    }
}

void PointEditor::Zero() {
    m_Table.Zero();
    // Zero changes the points: it counts as a change that OK can store.
    PointsChanged(true);
}

void PointEditor::addPoint() {
    if (!m_Table.AddPoint()) return;
    m_AddPoint->setVisible(m_Table.CanAddPoint());
    PointsChanged(true);
}

void PointEditor::accept() {
    // The caller stores the points once it knows the module is still there.
    m_Panel->hide();
    QDialog::accept();
}

// ---------------------------------------------------------------- panel

ClipIndicator::ClipIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(Id(kClippedId));
    setFixedSize(16, 16);
}

void ClipIndicator::SetClipped(bool clipped) {
    if (clipped == m_Clipped) return;
    m_Clipped = clipped;
    update();
}

void ClipIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(ToQColor(ViewInkColour(ViewInk::EditorInk)));
    p.setBrush(m_Clipped ? QColor(255, 0, 0) : ToQColor(ViewInkColour(ViewInk::EditorHandle)));
    // A one-pixel outline reaches one pixel beyond its rectangle on the right and below, so the
    // rectangle is shrunk to keep those edges in the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

HarmonicsPanel::HarmonicsPanel(PointEditor* editor, PointTable& table)
    : QDialog(editor, Qt::Tool), m_Editor(editor), m_Table(table) {
    setObjectName(QStringLiteral("Harmonics"));
    setWindowTitle(Tr("Harmonics"));
    setModal(false);
    const PointSource& s = table.Source();
    // The data and the range are handed over once, here; a later change of the point count arrives
    // through SetCount in Refresh.
    m_Harmonics =
        std::make_unique<Harmonics>(table.Data(), table.m_NumPoints, s.minimum, s.maximum);

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(Tr("level"), this), 0, 1);
    grid->addWidget(new QLabel(Tr("phase / pi"), this), 0, 3);
    const auto makeBar = [this](int id) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(Id(id));
        bar->setRange(0, 100);
        bar->setPageStep(25);
        bar->setMinimumWidth(140);
        return bar;
    };
    const auto makeBox = [this](int id) {
        auto* box = new QLineEdit(this);
        box->setObjectName(Id(id));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-0.000")) + 16);
        return box;
    };
    for (int h = 0; h < kHarmonicBars; ++h) {
        const HarmonicIds ids = HarmonicControlIds(h);
        RowWidgets& row = m_Rows[size_t(h)];
        grid->addWidget(new QLabel(QString::fromLatin1(HarmonicLabel(h)), this), h + 1, 0);
        row.level = makeBar(ids.levelBar);
        row.levelBox = makeBox(ids.levelBox);
        grid->addWidget(row.level, h + 1, 1);
        grid->addWidget(row.levelBox, h + 1, 2);
        // Qt emits actionTriggered after moving the slider position but before adopting it as the
        // value, so scrolled() can still put the thumb elsewhere.
        connect(row.level, &QAbstractSlider::actionTriggered, this, [this, h](int action) {
            scrolled(Harmonics::Bar::Level, h, m_Rows[size_t(h)].level, action);
        });
        connect(row.levelBox, &QLineEdit::returnPressed, this,
                [this, h] { typed(Harmonics::Bar::Level, h); });
        // A negative id marks a row without a phase; its two pointers stay null, and showRow tests
        // for that.
        if (ids.phaseBar >= 0) {
            row.phase = makeBar(ids.phaseBar);
            row.phaseBox = makeBox(ids.phaseBox);
            grid->addWidget(row.phase, h + 1, 3);
            grid->addWidget(row.phaseBox, h + 1, 4);
            connect(row.phase, &QAbstractSlider::actionTriggered, this, [this, h](int action) {
                scrolled(Harmonics::Bar::Phase, h, m_Rows[size_t(h)].phase, action);
            });
            connect(row.phaseBox, &QLineEdit::returnPressed, this,
                    [this, h] { typed(Harmonics::Bar::Phase, h); });
        }
    }
    const int last = kHarmonicBars + 1;
    grid->addWidget(new QLabel(Tr("Overall"), this), last, 0);
    m_Overall = makeBar(kOverallBarId);
    grid->addWidget(m_Overall, last, 1);
    connect(m_Overall, &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrolled(Harmonics::Bar::Overall, 0, m_Overall, action); });
    m_Clip = new ClipIndicator(this);
    auto* clipRow = new QHBoxLayout;
    clipRow->addWidget(new QLabel(Tr("clipped"), this));
    clipRow->addWidget(m_Clip);
    clipRow->addStretch(1);
    grid->addLayout(clipRow, last, 2, 1, 3);
    hide();
}

void HarmonicsPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The widget already counts as visible here, so the check in Refresh lets the analysis run.
    Refresh();
}

void HarmonicsPanel::showRow(int h) {
    const Harmonics::Row& r = m_Harmonics->RowAt(h);
    RowWidgets& w = m_Rows[size_t(h)];
    for (QWidget* c : {static_cast<QWidget*>(w.level), static_cast<QWidget*>(w.levelBox),
                       static_cast<QWidget*>(w.phase), static_cast<QWidget*>(w.phaseBox)})
        if (c) c->setEnabled(r.enabled);
    if (!r.enabled) return;  // disabled bars keep their last content
    PlaceThumb(w.level, std::clamp(r.levelPos, 0, 100));
    w.levelBox->setText(toQ(r.levelText));
    if (w.phase) {
        PlaceThumb(w.phase, std::clamp(r.phasePos, 0, 100));
        w.phaseBox->setText(toQ(r.phaseText));
    }
}

void HarmonicsPanel::Refresh() {
    if (!isVisible()) return;
    // Must come before the analysis, since Add Point may have changed the count.
    m_Harmonics->SetCount(m_Table.m_NumPoints);
    m_Harmonics->Refresh();
    for (int h = 0; h < kHarmonicBars; ++h) showRow(h);
    PlaceThumb(m_Overall, std::clamp(m_Harmonics->OverallPos(), 0, 100));
}

void HarmonicsPanel::scrolled(Harmonics::Bar bar, int h, QScrollBar* scrollBar, int action) {
    const ScrollCode code = BarCode(action);
    // The slider position is where Qt has just put the thumb; the model decides which value
    // results and whether the curve was clipped.
    const bool clipped = m_Harmonics->ScrollBar(bar, h, code, scrollBar->sliderPosition());
    // The thumb follows the new value.
    const Harmonics::Row& r = m_Harmonics->RowAt(h);
    // Overall is the case that falls through both tests; it passes h = 0 merely to have a valid
    // row.
    int pos = m_Harmonics->OverallPos();
    if (bar == Harmonics::Bar::Level) {
        pos = r.levelPos;
        m_Rows[size_t(h)].levelBox->setText(toQ(r.levelText));
    } else if (bar == Harmonics::Bar::Phase) {
        pos = r.phasePos;
        m_Rows[size_t(h)].phaseBox->setText(toQ(r.phaseText));
    }
    PlaceThumb(scrollBar, std::clamp(pos, 0, 100));
    m_Clip->SetClipped(clipped);
    // Repainted directly: PointsChanged would refresh this visible panel and repeat the analysis
    // in the middle of a drag.
    m_Editor->Graph()->update();
    m_Editor->OkButton()->setEnabled(true);
}

void HarmonicsPanel::typed(Harmonics::Bar bar, int h) {
    RowWidgets& w = m_Rows[size_t(h)];
    // Phase comes only from rows that have a phase box, as only those are connected, so box is not
    // null.
    QLineEdit* box = bar == Harmonics::Bar::Level ? w.levelBox : w.phaseBox;
    bool clipped = false;
    const bool taken = m_Harmonics->TypeValue(bar, h, box->text().toStdString(), clipped);
    // Refused: the box shows the value that holds again.
    const Harmonics::Row& r = m_Harmonics->RowAt(h);
    box->setText(toQ(bar == Harmonics::Bar::Level ? r.levelText : r.phaseText));
    // A refused value leaves the thumb, the clip indicator, the graph and OK as they were.
    if (!taken) return;
    QScrollBar* bar_ = bar == Harmonics::Bar::Level ? w.level : w.phase;
    PlaceThumb(bar_, std::clamp(bar == Harmonics::Bar::Level ? r.levelPos : r.phasePos, 0, 100));
    m_Clip->SetClipped(clipped);
    m_Editor->Graph()->update();
    m_Editor->OkButton()->setEnabled(true);
}

}  // namespace morvelin
