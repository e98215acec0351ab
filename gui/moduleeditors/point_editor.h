// The point editor ("Waveform Module Editor") of the point-list modules:
// a graph of the points that the mouse draws, Zero, Add Point, and the
// modeless Harmonics panel that shows the table's harmonics and rebuilds
// the table from edited ones. The points, the geometry and the analysis
// live in core/moduleeditors/point_table.h.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <memory>

#include "core/moduleeditors/point_table.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace morvelin {

class HarmonicsPanel;

// The graph: grey background, one column per point, the blue waveform and
// the grey segment that closes it.
class WaveformGraph : public QWidget {
    Q_OBJECT
public:
    WaveformGraph(PointTable& table, QWidget* parent);
    GraphGeometry Geometry() const;
    // The widget position of point i.
    QPoint PointPos(int i) const;

signals:
    // A point was changed by the mouse.
    void pointChanged(int index);
    // The value under the pointer (for the editor's read-out).
    void hoverValue(int index, double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void edit(const QPoint& p, int tolerance);
    PointTable& m_Table;
    QPoint m_Last;  // where the pressed pointer was last
};

class PointEditor : public QDialog {
    Q_OBJECT
public:
    PointEditor(const PointSource& source, QWidget* parent);
    ~PointEditor() override;

    PointTable& Table() { return m_Table; }
    WaveformGraph* Graph() const { return m_Graph; }
    HarmonicsPanel* Panel() const { return m_Panel; }
    QPushButton* OkButton() const { return m_Ok; }
    QPushButton* AddPointButton() const { return m_AddPoint; }

    // The points changed (graph, Zero, panel): repaint and refresh.
    void PointsChanged(bool enableOk);

public slots:
    // Closes with OK; RunModuleSpecific then stores the table.
    void accept() override;

    // The Zero button.
    void Zero();

private:
    void toggleHarmonics();
    void addPoint();

    PointTable m_Table;
    WaveformGraph* m_Graph = nullptr;
    HarmonicsPanel* m_Panel = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_AddPoint = nullptr;
    QLabel* m_ReadOut = nullptr;
    bool m_PanelPlaced = false;
};

// The clipped indicator: black border, red while the last resynthesis was
// clipped, light grey otherwise.
class ClipIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ClipIndicator(QWidget* parent);
    void SetClipped(bool clipped);
    bool Clipped() const { return m_Clipped; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_Clipped = false;
};

class HarmonicsPanel : public QDialog {
    Q_OBJECT
public:
    HarmonicsPanel(PointEditor* editor, PointTable& table);

    // Runs the analysis and shows it (only while visible).
    void Refresh();
    Harmonics& Model() { return *m_Harmonics; }
    ClipIndicator* Indicator() const { return m_Clip; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A value typed into a level or phase box and entered.
    void typed(Harmonics::Bar bar, int h);
    struct RowWidgets {
        QScrollBar* level = nullptr;
        QLineEdit* levelBox = nullptr;
        QScrollBar* phase = nullptr;
        QLineEdit* phaseBox = nullptr;
    };
    void scrolled(Harmonics::Bar bar, int h, QScrollBar* scrollBar, int action);
    void showRow(int h);

    PointEditor* m_Editor;
    PointTable& m_Table;
    std::unique_ptr<Harmonics> m_Harmonics;
    std::array<RowWidgets, kHarmonicBars> m_Rows;
    QScrollBar* m_Overall = nullptr;
    ClipIndicator* m_Clip = nullptr;
};

}  // namespace morvelin
