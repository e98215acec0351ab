// GridWind: the table control's window. It paints the cells its model
// computed (fixed header rows and columns, the selection outline), hands
// mouse, key and scroll-bar events to the model, and hosts the in-place
// cell editor. Every rule lives in the model (core/moduleeditors/grid_model.h).
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/moduleeditors/grid_model.h"

class QLineEdit;

namespace morvelin {

class UndoGroup;

class GridWind : public QAbstractScrollArea, public GridSurface {
    Q_OBJECT
public:
    // The model is not owned; it must outlive the window. `name` is the
    // settings section of the column widths.
    GridWind(GridModel* model, const std::string& name, QWidget* parent = nullptr);
    // Writes the column widths.
    ~GridWind() override;

    GridModel* Model() const { return m_Model; }
    QLineEdit* CellEditor() const { return m_Editor; }
    // Repaints everything.
    void Redraw() { viewport()->update(); }
    // The undo history that the edits made through this window record
    // into (its document's); none: the current one.
    void SetHistory(std::function<UndoGroup*()> history) { m_History = std::move(history); }

    // GridSurface
    void Invalidate(const GridRect& rect, bool erase) override;
    void OpenEditor(const GridRect& rect, const std::string& text) override;
    void MoveEditor(const GridRect& rect) override;
    void SetEditorVisible(bool visible) override;
    std::string EditorText() const override;
    void TakeFocus() override;
    void SetCapture(bool) override {}
    void SetSizingCursor(bool sizing) override;
    void SetScrollBars(bool horizontal, bool vertical, int hThumb, int vThumb) override;
    int TextWidth(const std::string& text) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The full text of a cut cell under the pointer, as its tool tip.
    bool showCellTip(const QPoint& at, const QPoint& global);
    // The cells' colours for the desktop's light or dark look.
    void takeLook();
    void scrollAction(bool horizontal, int action);

    UndoGroup* history() const;

    GridModel* m_Model;
    std::function<UndoGroup*()> m_History;
    QLineEdit* m_Editor = nullptr;
    bool m_Painting = false;
    // The cells of the last paint whose text was cut, with their texts.
    std::vector<std::pair<QRect, QString>> m_CutCells;
};

// The grid's key for a Qt key.
GridKey GridKeyOf(int qtKey);

}  // namespace morvelin
