// The graphic view: the program as boxes joined by wires, the view of a
// program in view mode 2. What it shares with the Nodrel text view (the
// selection, every editing command, the keyboard, the in-place editor) is
// ProgramView's, the base of both. The picture comes from core/graphic (kept until the program, the
// show flags or the window's level change); this widget paints the part a paint event asks for and
// turns the mouse into the core's editing rules.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <array>
#include <memory>

#include "core/graphic/free_place.h"
#include "core/graphic/graphic_drag.h"
#include "core/graphic/graphic_layout.h"
#include "core/graphic/graphic_navigation.h"
#include "core/prefs/font_setting.h"
#include "core/undo/live_ref.h"
#include "gui/textview/program_view.h"

class QRubberBand;
class QTimer;

namespace morvelin {

struct GraphicPaintState;
class UndoGroup;

class GrafView : public ProgramView {
    Q_OBJECT
public:
    explicit GrafView(CMorvelinDoc* doc, QWidget* parent = nullptr);
    ~GrafView() override;

    // The picture as it is now (laid out first when it is stale).
    const GraphicLayout& Graphic();
    // LayoutModule with the program's show flags for every module, then a
    // repaint of the whole window.
    void RecomputeLayout();
    // "as Graphic".
    void SwitchToGraphic();
    // "re-Position" with its question.
    void RepositionCommand();
    // The shape re-Position lays a program out for: the window's.
    double windowAspect() const;
    // "to Fit" (all) or "Selected".
    void ZoomToFit(bool selectedOnly);
    ModuleField* ConnectionTarget() const { return m_Drag.Target(); }
    // Draws the area of the graphic with the printing colours (printing).
    void PaintPrinted(QPainter& painter, const LRect& area, bool twoColours);
    bool Dragging() const { return m_Dragging; }
    // A module found by Find, Find Next or Go to module: shown in the
    // middle of the window at a zoom where it can be read, and marked for
    // a moment (FlashedModule while the mark lasts).
    void ShowFound(Module* module);
    Module* FlashedModule() const { return m_Flash.get(); }
    // The graphics font in logical units (the overview draws with it).
    QFont GraphicsFont() const;
    // Whether paints at a low zoom may copy from a picture of the whole
    // program drawn once (on unless switched off to compare with a paint
    // drawn directly), and whether the last paint did.
    void SetPictureCaching(bool on);
    bool LastPaintCopied() const { return m_LastPaintCopied; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    void ModelChanged() override;
    void InvalidateSelection(bool erase = true) override;
    void RevealModule(Module* module) override;
    Module* ModuleAtViewport(const QPoint& at) override;
    void BubbleTick() override;

protected:
    QFont GetFont() const override;
    void DrawProgram(QPainter& painter) override;
    LRect FieldEditArea(ModuleField* field) override;
    bool ShowsText() const override;
    const ModulePlacer* newModulePlacer() override;
    bool ScrollsByMoving() const override;
    Module* moduleInView() override;
    void bringIntoView(Module* module) override;
    void enteredMode() override;
    void showGoneTo(Module* module) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    GraphicOptions options() const;
    void ensureLayout();
    void dropLayout();
    // The fit (ZoomToFit) with the width of the output column it makes
    // room for; the picture is built again after it.
    void fitWith(bool selectedOnly, int rightColumnWidth);
    void invalidateField(const ModuleField* field);
    bool deleteAtConnector();
    void finishPress(const std::vector<Module*>& before);
    void align(bool left);
    void toggleShow(uint16_t bit);
    // The keyboard: an arrow goes to the nearest module that way, Tab to
    // the next in program order; Shift+arrows move the selected modules,
    // one "Move" command for a run of presses (it ends when Shift goes up,
    // another key or a click comes, the view loses the focus or a command
    // runs).
    bool graphicKey(QKeyEvent* event);
    void goTo(Module* module);
    void nudge(StepDirection direction);
    void endNudge();
    void drawMarks(QPainter& painter);
    // Scrolls what the last command placed into view.
    void revealPlaced();
    GraphicPaintState paintState();
    // Copies the area from the cached picture (made again when stale);
    // false when the zoom shows connectors or texts, or the picture would be
    // too large.
    bool paintFromPicture(QPainter& painter, const GraphicPaintState& state, const QRect& device);

    GraphicLayout m_Graphic;
    bool m_LayoutValid = false;
    uint64_t m_BuiltGeneration = 0;
    uint64_t m_BuiltListGeneration = 0;
    uint16_t m_BuiltFlags = 0;
    bool m_RedoLayout = true;
    // The program was read without places: the first fit lays it out by
    // re-Position for the window's shape (the window's size is known then).
    bool m_PlaceOnFirstFit = false;
    // Inside OnUpdateCommand: a command's availability is asked, nothing runs.
    bool m_QueryingStates = false;
    bool m_PaintEnabled = true;
    uint64_t m_LayoutBuilds = 0;  // grows with every build of m_Graphic

    // The whole program drawn without selection at a low zoom: a scroll, a
    // selection or an expose at that zoom copies pixels. It is made again
    // when the layout was built again (any edit), or the zoom, the font,
    // the colours or the look changed (by the second paint after that).
    struct Picture {
        QImage image;
        QPoint origin;  // device offset of the image's top left at scroll 0
        uint64_t builds = 0;
        float ratio = 0;
        bool dark = false;
        uint8_t level = 0;
        QFont font;
        std::array<uint32_t, 8> colours{};
        bool valid = false;
        // The layout and zoom of the last paint that found no picture.
        uint64_t seenBuilds = UINT64_MAX;
        float seenRatio = 0;
    };
    Picture m_Picture;
    bool m_PictureCaching = true;
    bool m_LastPaintCopied = false;

    // Mouse.
    bool m_Dragging = false;
    bool m_LeftDown = false;
    bool m_Rubber = false;
    QPoint m_RubberOrigin;
    QRubberBand* m_RubberBand = nullptr;
    unsigned m_PressKeys = 0;
    QPoint m_LastMove;
    LPoint m_Pointer;    // the pointer while a connection is dragged
    GraphicDrag m_Drag;  // modules, an I/O box or a connection
    FreeSpacePlacer m_Placer;
    LiveRef<ModuleField> m_PendingName;

    // Keyboard.
    GraphicDrag m_Nudge;  // a run of Shift+arrows
    LPoint m_NudgeAt;
    LiveRef<Module> m_Flash;  // the module just found, marked for a moment
    QTimer* m_FlashTimer = nullptr;

    FontSetting m_GraphicsFont;
    QPoint m_BubblePrev;
    std::string m_BubbleStatus;
};

}  // namespace morvelin
