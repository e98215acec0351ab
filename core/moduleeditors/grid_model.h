// The rules of GridWind, a general table control, without a window: the
// row and column layout with fixed header rows, hit-testing with the
// column-border grips, the rectangular selection, moving the current cell
// with the keys, scrolling by whole rows and columns, the remembered
// column widths and the in-place cell editor's state. All content comes
// from virtual hooks that a derived class overrides. The widget that shows
// a grid implements GridSurface, paints the cells that Paint computed and
// hands its mouse and key events to the grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/setting_names.h"
#include "core/textview/scroll_geometry.h"

namespace morvelin {

inline constexpr const char* kGridDefaultName = "GridWind";
inline constexpr const char* kBadSelectionText = "Bad Selection !!";
// SetColumnWidth ignores this width.
inline constexpr int kIgnoredColumnWidth = 0x7FFF;
// A column is never narrower than its two text insets and one pixel, so
// each column keeps a hit area between its grips.
inline constexpr int kMinColumnWidth = 9;
// Stored column indices beyond this are not taken from the settings file.
inline constexpr int kMaxStoredColumn = 1024;
// FitColumns measures grids of at most this many columns and rows.
inline constexpr int kMaxFittedColumns = 64;
inline constexpr int kMaxFittedRows = 4096;

// Colours as 0x00RRGGBB.
inline constexpr uint32_t GridRgb(int r, int g, int b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const GridRect&) const = default;
    GridRect grown(int d) const { return {left - d, top - d, right + d, bottom + d}; }
};

enum class GridHit { Outside, LeftGrip, RightGrip, Inside };

// Keys the grid and its editor know.
enum class GridKey { Other, Up, Down, Left, Right, Enter, Escape };

// What the editor does with a key press.
enum class EditorKeyAction {
    Ignore,         // a held key: no repeat
    Edit,           // the edit box handles it
    CommitForward,  // commit, then the grid's KeyDown
    CancelForward,  // end without commit, then the grid's KeyDown
};

// The window side of a grid.
class GridSurface {
public:
    virtual ~GridSurface() = default;
    // Repaint a rectangle (client pixels); the empty rectangle repaints all.
    virtual void Invalidate(const GridRect& rect, bool erase) = 0;
    // Put the edit box on the rectangle with the text, all of it
    // selected, and focus it.
    virtual void OpenEditor(const GridRect& rect, const std::string& text) = 0;
    virtual void MoveEditor(const GridRect& rect) = 0;
    virtual void SetEditorVisible(bool visible) = 0;
    virtual std::string EditorText() const = 0;
    virtual void TakeFocus() = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual void SetSizingCursor(bool sizing) = 0;
    virtual void SetScrollBars(bool horizontal, bool vertical, int hThumb, int vThumb) = 0;
    // The width of a text as a cell draws it; 0 where the surface cannot
    // measure texts (the columns then keep the default width).
    virtual int TextWidth(const std::string& text) const {
        (void)text;
        return 0;
    }
};

// One cell of a paint, with everything needed to draw it.
struct GridCell {
    int row = 0, column = 0;
    GridRect rect;  // the cell rectangle
    GridRect fill;  // the filled part
    GridRect text;  // where the text is drawn (clipped)
    std::string value;
    uint32_t textColour = 0, backColour = 0, lineColour = 0;
    bool fixed = false, selected = false, centred = false;
    // Borders drawn with the two-pixel pen: top, right, bottom, left.
    bool thick[4] = {false, false, false, false};
};

class GridModel {
public:
    GridModel();
    virtual ~GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // ---- hooks ----
    virtual bool MultiRowSelect() const { return false; }
    virtual bool MultiColumnSelect() const { return false; }
    virtual void BeforeCreate() {}
    // The text of the current cell; base: "column,row".
    virtual void GetCellText(std::string& text, int16_t& state);
    virtual bool SetCellText(const std::string& text, int column, int row);
    virtual int RowHeight(int row) const;
    virtual uint32_t CellTextColour(int16_t state) const;
    virtual uint32_t CellBackColour(int16_t state) const;
    // Centred for a fixed current row.
    virtual bool CellTextCentred() const;
    virtual void ActivateCell(unsigned keyFlags, int mode);
    // Returns whether the key was one of the grid's.
    virtual bool KeyDown(GridKey key);
    virtual uint32_t SelectedTextColour() const { return m_SelectedTextColour; }
    virtual int ColumnCount() const { return 9999; }
    virtual int RowCount() const { return 9999; }
    virtual bool IsFixedRow(int) const { return false; }
    virtual bool IsFixedColumn(int) const { return false; }
    // Applies the text to every selected cell; "Bad Selection !!" when
    // nothing is selected.
    virtual void ApplyToSelection(const std::string& text);

    // ---- life ----
    // Takes the name (settings section of the column widths), reads the
    // widths. The surface may be null (no window: nothing is painted).
    void Create(GridSurface* surface, const std::string& name);
    // Writes the column widths when there are any (the grid's destruction).
    void Destroy();
    // The window is going: nothing is painted any more.
    void Detach() { m_Surface = nullptr; }
    void SetClientSize(int width, int height);
    const std::string& Name() const { return m_Name; }

    // ---- columns ----
    // A column the user sized keeps that width; any other is as wide as
    // its widest text (header and rows, as FitColumns last measured them),
    // and never narrower than the default width.
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // "c,w,c,w" of the columns whose entry is not -1.
    std::string ColumnWidthsText() const;
    void ReadColumnWidths(const std::string& text);
    // Measures every cell's text through the surface: the widths the
    // columns need for their texts. Called when the content or the font
    // changes. The current cell stays where it was.
    void FitColumns();
    // The width a column's texts need, 0 when not measured.
    int FittedWidth(int column) const;

    // ---- layout ----
    // The top of each row shown from y = 0: fixed rows first, then from
    // the top row; rows whose top lies below the client bottom are left out.
    struct Band {
        int index, start, end;
    };
    std::vector<Band> RowBands() const;
    std::vector<Band> ColumnBands() const;
    GridRect CellRect(int row, int column);
    // Hit-tests a point; sets the current row and column. Outside when no
    // row contains it (row -1) or no column (column -1).
    struct HitResult {
        int row = -1, column = -1;
        GridHit where = GridHit::Outside;
    };
    HitResult HitTest(int x, int y);

    // ---- paint ----
    // The cells to draw, and the bookkeeping a paint does (last full row
    // and column, the editor kept on its cell, the scroll bars).
    std::vector<GridCell> Paint();

    // ---- mouse and keys ----
    // mode 1: left button press; mode 3: double click.
    void ButtonDown(unsigned keyFlags, int x, int y, int mode);
    void MouseMove(int x, int y, bool leftHeld);
    void ButtonUp();
    void MoveCurrent(int dx, int dy);
    // Scrolls the horizontal (columns) or vertical (rows) bar.
    void Scroll(bool horizontal, ScrollCode code, int thumb);

    // ---- editor ----
    void BeginEdit();
    void EndEdit(bool commit);
    int EditorState() const { return m_EditorState; }
    int EditorRow() const { return m_EditorRow; }
    int EditorColumn() const { return m_EditorColumn; }
    EditorKeyAction EditorKeyDown(GridKey key, int keyCode);
    void EditorKeyUp(int keyCode);
    // The edit box lost the focus (or is destroyed): commit.
    void EditorFocusLost() { EndEdit(true); }

    // ---- state ----
    int SelFirstRow() const { return m_Selection[0]; }
    int SelFirstColumn() const { return m_Selection[1]; }
    int SelLastRow() const { return m_Selection[2]; }
    int SelLastColumn() const { return m_Selection[3]; }
    bool HasSelection() const;
    void SetSelection(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void ClearSelection();
    int CurrentRow() const { return m_CurrentRow; }
    int CurrentColumn() const { return m_CurrentColumn; }
    void SetCurrent(int row, int column) {
        m_CurrentRow = row;
        m_CurrentColumn = column;
    }
    int TopRow() const { return m_TopRow; }
    int FirstColumn() const { return m_FirstColumn; }
    int LastFullRow() const { return m_LastFullRow; }
    int LastFullColumn() const { return m_LastFullColumn; }
    bool Resizing() const { return m_Resizing; }
    int ResizeColumn() const { return m_ResizeColumn; }
    bool HorizontalBarShown() const { return m_HBar; }
    bool VerticalBarShown() const { return m_VBar; }
    GridSurface* Surface() const { return m_Surface; }
    const GridRect& CurrentCellRect() const { return m_CurrentRect; }
    // The rectangle around the selected cells on screen (empty: none).
    GridRect SelectionRect() const;

    uint32_t m_TextColour = GridRgb(0, 0, 0);
    uint32_t m_BackColour = GridRgb(255, 255, 255);
    uint32_t m_FixedBackColour = GridRgb(224, 224, 224);
    uint32_t m_LineColour = GridRgb(128, 128, 128);
    uint32_t m_FixedTextColour = GridRgb(128, 128, 128);
    uint32_t m_CellLineColour = GridRgb(0, 0, 0);
    uint32_t m_SelectedTextColour = GridRgb(0, 0, 255);
    bool m_Dark = false;
    // Takes the header, line and selection colours of the light or dark
    // look; the value cells' text and background are the window's to set.
    void TakeLook(bool dark);
    int m_RowHeight = 20;
    int m_DefaultColumnWidth = 100;
    int m_EdgeZone = 4;

protected:
    void invalidate(const GridRect& r, bool erase = true) {
        if (m_Surface) m_Surface->Invalidate(r, erase);
    }
    void invalidateAll(bool erase = true) { invalidate(GridRect{}, erase); }
    int ClientWidth() const { return m_ClientWidth; }
    int ClientHeight() const { return m_ClientHeight; }

private:
    // Largest value the bars may take: maximum - 2, never below 0.
    int scrollLimit(bool horizontal) const;
    void updateScrollBars();

    GridSurface* m_Surface = nullptr;
    std::string m_Name = kGridDefaultName;
    int m_AnchorColumn = -1, m_AnchorRow = -1;
    int m_LastFullRow = 0, m_LastFullColumn = 0;
    int m_TopRow = 0, m_FirstColumn = 0;
    int m_Selection[4] = {-1, -1, -1, -1};
    int m_CurrentColumn = 0, m_CurrentRow = 0;
    int m_LastMouseX = 0;
    bool m_Resizing = false;
    int m_ResizeColumn = -1;
    GridRect m_CurrentRect;
    std::vector<int> m_ColumnWidths;
    std::vector<int> m_FittedWidths;
    int m_ClientWidth = 0, m_ClientHeight = 0;
    bool m_HBar = false, m_VBar = false;
    bool m_Created = false;

    // Cell editor: 0 never opened, 1 idle, 2 editing.
    int m_EditorState = 0;
    int m_EditorRow = -1, m_EditorColumn = -1;
    GridRect m_EditorRect;
    std::string m_EditorInitial;
    int m_LastKey = 0;
    bool m_KeyHeld = false;
};

}  // namespace morvelin
