// The Nodrel text view: one line per module. Layout, colours, hit-testing
// and the rules live in core/textview; this widget paints what they
// computed and turns the mouse into the selection and the drag of modules.
// What both program views share (the selection, the commands, the keyboard,
// the in-place editor, the bubble) is ProgramView's.
#pragma once

#include <QFont>
#include <cstdint>

#include "core/textview/text_layout.h"
#include "gui/textview/program_view.h"

namespace morvelin {

class CMorvelinView : public ProgramView {
    Q_OBJECT
public:
    explicit CMorvelinView(CMorvelinDoc* doc, QWidget* parent = nullptr);
    ~CMorvelinView() override;

    const TextLayout& Layout() const { return m_Layout; }
    // The font the lines are drawn in (what printing draws them in too).
    QFont PrintFont() const { return GetFont(); }

    void InvalidateSelection(bool erase = true) override;
    void ModelChanged() override;
    Module* ModuleAtViewport(const QPoint& at) override;
    void RefreshLayout() override;
    QSize ContentSizeHint() override;
    void BubbleTick() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

    // Draws the Nodrel lines (printing).
    void DrawLinesForPrint(QPainter& painter) { CMorvelinView::DrawProgram(painter); }

protected:
    void DrawProgram(QPainter& painter) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    LRect FieldEditArea(ModuleField* field) override;
    // Whether the program's view mode shows the Nodrel lines: 0, and 2
    // while this view stands for the graphic (the stored mode is kept).
    bool ShowsText() const override;
    void moveSelection(int dx, int dy) override;
    void scrollToModuleLine(int line) override;
    void lookChanged() override;
    Module* moduleInView() override;
    void bringIntoView(Module* module) override;

private:
    void buildLayout();
    void leftPress(const QPoint& pos, unsigned keyFlags);
    TextLayoutOptions layoutOptions() const;

    TextLayout m_Layout;
    // The layout is kept until the program, the options or the font change.
    struct LayoutKey {
        uint64_t model = 0, list = 0;
        bool lineNumbers = false, outputs = false, skipHeadTail = false, text = false;
        int level = 0;
        QString font;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey m_LayoutKey;
    bool m_LayoutValid = false;

    // Dragging modules.
    bool m_Dragging = false;
    LPoint m_MousePos;
};

}  // namespace morvelin
