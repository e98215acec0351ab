/*
 * Keeps the state of a scrolling cell grid and turns it into rectangles, paint records and calls
 * on a surface. Layout is not stored: row and column bands are worked out on demand from the
 * client size, scroll position and column widths, and painting, hit testing and selection outlines
 * share them. GetCellText takes no coordinates, so callers set m_CurrentRow and m_CurrentColumn
 * before asking it. Paint notes the last fully visible row and column, which MoveCurrent needs for
 * scrolling by key. An edit runs from BeginEdit through the surface's editor to EndEdit, which
 * writes changed text to the whole selection.
 */
#include "core/moduleeditors/grid_model.h"

#include <algorithm>
#include <cstdlib>

#include "core/prefs/colours.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

GridModel::GridModel() = default;
GridModel::~GridModel() = default;

// The text puts the column before the row: column 3 of row 1 reads "3,1".
void GridModel::GetCellText(std::string& text, int16_t& state) {
    text = std::to_string(m_CurrentColumn) + "," + std::to_string(m_CurrentRow);
    state = 0;
}

// The base grid stores nothing and refuses each text. The two numbers are the column, then the
// row, as ApplyToSelection passes them.
bool GridModel::SetCellText(const std::string&, int, int) { return false; }

int GridModel::RowHeight(int) const { return m_RowHeight; }
uint32_t GridModel::CellTextColour(int16_t) const { return m_TextColour; }

namespace {
uint32_t gridInk(ViewInk ink, bool dark) {
    const uint32_t c = ViewInkColour(ink, dark);
    return GridRgb(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c)));
}
}  // namespace

// Leaves m_TextColour and m_BackColour alone, so the text and background of ordinary cells do not
// follow `dark` through this method.
void GridModel::TakeLook(bool dark) {
    m_Dark = dark;
    m_FixedBackColour = gridInk(ViewInk::GridFixedBack, dark);
    m_FixedTextColour = gridInk(ViewInk::GridFixedText, dark);
    m_LineColour = gridInk(ViewInk::GridFixedLine, dark);
    m_CellLineColour = gridInk(ViewInk::GridCellLine, dark);
    m_SelectedTextColour = gridInk(ViewInk::GridSelectedText, dark);
    invalidateAll();
}
uint32_t GridModel::CellBackColour(int16_t) const { return m_BackColour; }
// Answers for the current cell, which Paint has set by the time it asks. Fixed columns alone do
// not centre their text.
bool GridModel::CellTextCentred() const { return IsFixedRow(m_CurrentRow); }

void GridModel::Create(GridSurface* surface, const std::string& name) {
    m_EdgeZone = 4;
    m_Resizing = false;
    m_Surface = surface;
    // An empty name keeps the one already held. The name must be settled before the widths are
    // read, as it is the section they are stored under.
    if (!name.empty()) m_Name = name;
    // Runs with the surface and name in place but before the stored widths are read, so a stored
    // width replaces one set here.
    BeforeCreate();
    ReadColumnWidths(ReadTextSetting(m_Name, kColumnWidthsKey, std::string()));
    m_Created = true;
}

void GridModel::Destroy() {
    if (!m_Created) return;
    m_Created = false;
    // With no explicit width the text is empty and the stored setting stays as it was.
    const std::string text = ColumnWidthsText();
    if (!text.empty()) WriteTextSetting(m_Name, kColumnWidthsKey, text);
}

void GridModel::SetClientSize(int width, int height) {
    m_ClientWidth = std::max(0, width);
    m_ClientHeight = std::max(0, height);
}

// ---------------------------------------------------------------- columns

int GridModel::GetColumnWidth(int column) const {
    // -1 marks a column without an explicit width; it takes the larger of the default and the
    // fitted width. With a default of 50 and a fitted 72 the column is 72 wide, while an explicit
    // 30 stays 30 even if its text is wider.
    if (column >= 0 && size_t(column) < m_ColumnWidths.size() && m_ColumnWidths[column] != -1)
        return m_ColumnWidths[column];
    return std::max(m_DefaultColumnWidth, FittedWidth(column));
}

int GridModel::FittedWidth(int column) const {
    if (column < 0 || size_t(column) >= m_FittedWidths.size()) return 0;
    return m_FittedWidths[size_t(column)];
}

void GridModel::FitColumns() {
    // Cleared before the checks below, so a grid without a surface or with too many cells falls
    // back to the default widths instead of keeping old fitted ones.
    m_FittedWidths.clear();
    const int columns = ColumnCount(), rows = RowCount();
    if (!m_Surface || columns > kMaxFittedColumns || rows > kMaxFittedRows) return;
    // The loop borrows the current cell to walk the grid, as GetCellText knows no other way to be
    // told a cell; the old one is put back afterwards.
    const int row = m_CurrentRow, column = m_CurrentColumn;
    m_FittedWidths.assign(size_t(std::max(0, columns)), 0);
    std::string text;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            m_CurrentRow = r;
            m_CurrentColumn = c;
            int16_t state = 0;
            GetCellText(text, state);
            // A text 40 pixels wide with an edge zone of 4 asks for 40 + 8 + 2 = 50 pixels.
            const int width = m_Surface->TextWidth(text);
            if (width <= 0) continue;
            // The text stands between the two insets of a cell, whose
            // header cells give up one pixel more to their border.
            m_FittedWidths[size_t(c)] =
                std::max(m_FittedWidths[size_t(c)], width + 2 * m_EdgeZone + 2);
        }
    m_CurrentRow = row;
    m_CurrentColumn = column;
    // The hooks' view of the current cell as it was.
    int16_t state = 0;
    GetCellText(text, state);
    invalidateAll();
}

void GridModel::SetColumnWidth(int column, int width) {
    // kIgnoredColumnWidth means "change nothing", while -1 hands the column back to the automatic
    // width. Other values are clamped below kIgnoredColumnWidth, so a wide drag cannot turn into
    // the ignored value.
    if (width == kIgnoredColumnWidth || column < 0) return;
    if (width != -1) width = std::clamp(width, kMinColumnWidth, kIgnoredColumnWidth - 1);
    // Columns passed over by the growth get -1 and so stay automatic.
    if (size_t(column) >= m_ColumnWidths.size()) m_ColumnWidths.resize(size_t(column) + 1, -1);
    m_ColumnWidths[column] = width;
}

// Writes the format ReadColumnWidths reads: explicit widths of 80 for column 0 and 120 for column
// 3 give "0,80,3,120", and automatic columns are left out.
std::string GridModel::ColumnWidthsText() const {
    std::string out;
    for (size_t c = 0; c < m_ColumnWidths.size(); ++c) {
        if (m_ColumnWidths[c] == -1) continue;
        if (!out.empty()) out += ',';
        out += std::to_string(c) + "," + std::to_string(m_ColumnWidths[c]);
    }
    return out;
}

void GridModel::ReadColumnWidths(const std::string& text) {
    // Pairs of column and width; reading stops at the first missing ",".
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const long column = std::strtol(p, &end, 10);
        if (*end != ',') break;
        p = end + 1;
        // A width past kIgnoredColumnWidth is clamped to exactly that value, which SetColumnWidth
        // then ignores; one below -1 becomes -1, the automatic width.
        const long width = std::strtol(p, &end, 10);
        // A damaged value cannot make a column negative or absurdly far.
        if (width != -1 && column >= 0 && column <= kMaxStoredColumn)
            SetColumnWidth(int(column), int(std::clamp(width, -1L, long(kIgnoredColumnWidth))));
        if (*end != ',') break;
        p = end + 1;
    }
}

// ---------------------------------------------------------------- layout

std::vector<GridModel::Band> GridModel::RowBands() const {
    std::vector<Band> out;
    const int rows = RowCount();
    int y = 0;
    for (int r = 0; r < rows && y < m_ClientHeight;) {
        // Leading fixed rows stay at the top while the others scroll beneath them. With row 0
        // fixed and m_TopRow at 5 the bands are rows 0, 5, 6 and so on; the jump goes back through
        // the loop so that its bounds are checked again.
        if (!IsFixedRow(r) && r < m_TopRow) {
            r = m_TopRow;
            continue;
        }
        // A height of at least 1 keeps y growing, so a hook that returns 0 cannot produce a band
        // for each row of a long grid.
        const int h = std::max(1, RowHeight(r));
        out.push_back({r, y, y + h});
        y += h;
        ++r;
    }
    return out;
}

std::vector<GridModel::Band> GridModel::ColumnBands() const {
    std::vector<Band> out;
    const int columns = ColumnCount();
    int x = 0;
    // Fixed columns get no special place here: unlike fixed rows, they scroll away with the rest.
    // The last band may end beyond the client edge.
    for (int c = std::max(0, m_FirstColumn); c < columns && x < m_ClientWidth; ++c) {
        const int w = GetColumnWidth(c);
        out.push_back({c, x, x + w});
        x += w;
    }
    return out;
}

GridRect GridModel::CellRect(int row, int column) {
    GridRect r;
    for (const Band& rb : RowBands()) {
        if (rb.index != row) continue;
        for (const Band& cb : ColumnBands()) {
            if (cb.index != column) continue;
            r = {cb.start, rb.start, cb.end, rb.end};
            break;
        }
        break;
    }
    // Also the way to set m_CurrentRect: some callers want only this and drop the result. A cell
    // outside the visible bands leaves the default rectangle in both.
    m_CurrentRect = r;
    return r;
}

GridModel::HitResult GridModel::HitTest(int x, int y) {
    // The comparisons are strict, so a point exactly on a border belongs to no cell. For a column
    // from 0 to 50 with an edge zone of 4, x from 1 to 3 is the left grip, 4 to 46 the inside and
    // 47 to 49 the right grip.
    HitResult hit;
    for (const Band& rb : RowBands())
        if (y > rb.start && y < rb.end) {
            hit.row = rb.index;
            break;
        }
    for (const Band& cb : ColumnBands())
        if (x > cb.start && x < cb.end) {
            hit.column = cb.index;
            if (x < cb.start + m_EdgeZone)
                hit.where = GridHit::LeftGrip;
            else if (x > cb.end - m_EdgeZone)
                hit.where = GridHit::RightGrip;
            else
                hit.where = GridHit::Inside;
            break;
        }
    if (hit.row < 0 || hit.column < 0) hit.where = GridHit::Outside;
    // The current cell follows the pointer even on a miss, when it gets -1. A caller that must
    // keep its current cell has to save and restore it, as MouseMove does.
    m_CurrentRow = hit.row;
    m_CurrentColumn = hit.column;
    return hit;
}

// Covers just the cells in view; a selection scrolled out of sight gives an empty rectangle. It
// depends on the selection and scroll position of the moment, so old outlines must be invalidated
// before either changes.
GridRect GridModel::SelectionRect() const {
    if (!HasSelection()) return {};
    GridRect out;
    bool any = false;
    for (const Band& rb : RowBands()) {
        if (rb.index < m_Selection[0] || rb.index > m_Selection[2]) continue;
        for (const Band& cb : ColumnBands()) {
            if (cb.index < m_Selection[1] || cb.index > m_Selection[3]) continue;
            const GridRect c{cb.start, rb.start, cb.end, rb.end};
            if (!any) {
                out = c;
                any = true;
            } else {
                out.left = std::min(out.left, c.left);
                out.top = std::min(out.top, c.top);
                out.right = std::max(out.right, c.right);
                out.bottom = std::max(out.bottom, c.bottom);
            }
        }
    }
    // The outline's two-pixel pen reaches past the cells.
    return any ? out.grown(2) : GridRect{};
}

// ---------------------------------------------------------------- paint

std::vector<GridCell> GridModel::Paint() {
    std::vector<GridCell> cells;
    m_LastFullColumn = 0;
    m_LastFullRow = 0;
    bool reachedRight = false, reachedBottom = false;
    int lastPaintedRow = -1;
    const std::vector<Band> rows = RowBands();
    const std::vector<Band> columns = ColumnBands();
    for (const Band& rb : rows) {
        lastPaintedRow = rb.index;
        // A row that ends exactly at the client edge counts as reaching it: at a height of 100, a
        // row from 80 to 100 is not fully visible. MoveCurrent therefore scrolls when the
        // selection enters it.
        if (rb.end >= m_ClientHeight)
            reachedBottom = true;
        else
            m_LastFullRow = std::max(m_LastFullRow, rb.index);
        for (const Band& cb : columns) {
            m_CurrentRow = rb.index;
            m_CurrentColumn = cb.index;
            GridCell cell;
            cell.row = rb.index;
            cell.column = cb.index;
            int16_t state = 0;
            GetCellText(cell.value, state);
            cell.rect = {cb.start, rb.start, cb.end, rb.end};
            m_CurrentRect = cell.rect;
            // An open editor follows its cell after a scroll or a width change; the comparison
            // avoids moving it on each paint.
            if (m_EditorState == 2 && m_EditorRow == rb.index && m_EditorColumn == cb.index &&
                !(m_EditorRect == cell.rect)) {
                m_EditorRect = cell.rect;
                if (m_Surface) m_Surface->MoveEditor(cell.rect);
            }
            cell.fixed = IsFixedRow(rb.index) || IsFixedColumn(cb.index);
            cell.fill = cell.rect;
            if (cell.fixed) {
                cell.textColour = m_FixedTextColour;
                cell.backColour = m_FixedBackColour;
                cell.lineColour = m_LineColour;
                cell.fill.top += 2;
                cell.fill.right -= 1;
            } else {
                cell.selected = HasSelection() && cb.index >= m_Selection[1] &&
                                cb.index <= m_Selection[3] && rb.index >= m_Selection[0] &&
                                rb.index <= m_Selection[2];
                cell.textColour = cell.selected ? SelectedTextColour() : CellTextColour(state);
                cell.backColour = CellBackColour(state);
                cell.lineColour = m_CellLineColour;
                if (cell.selected) {
                    // The thick edges run top, right, bottom, left, and only cells on the rim of
                    // the selection have them, so a range gets one outline.
                    cell.thick[0] = rb.index == m_Selection[0];
                    cell.thick[1] = cb.index == m_Selection[3];
                    cell.thick[2] = rb.index == m_Selection[2];
                    cell.thick[3] = cb.index == m_Selection[1];
                }
            }
            cell.text = {cell.fill.left + m_EdgeZone, cell.fill.top + 2,
                         cell.fill.right - m_EdgeZone, cell.fill.bottom};
            cell.centred = CellTextCentred();
            if (cb.end >= m_ClientWidth)
                reachedRight = true;
            else
                m_LastFullColumn = std::max(m_LastFullColumn, cb.index);
            cells.push_back(std::move(cell));
        }
    }
    // An editor whose row has scrolled away is hidden, not ended: m_EditorState stays 2, and a
    // later paint with the cell back in view shows it again.
    if (m_EditorState == 2 && m_Surface) {
        const bool inside = m_EditorColumn >= m_FirstColumn && m_EditorColumn < ColumnCount() &&
                            m_EditorRow >= m_TopRow && m_EditorRow <= lastPaintedRow;
        m_Surface->SetEditorVisible(inside);
    }
    // The second condition keeps a bar while the grid is scrolled. Without it, the bar would
    // vanish once the last rows no longer fill the window, leaving no bar to scroll back with.
    m_VBar = reachedBottom || m_TopRow != 0;
    m_HBar = m_FirstColumn != 0 || reachedRight;
    updateScrollBars();
    return cells;
}

void GridModel::updateScrollBars() {
    if (!m_Surface) return;
    // Positions are percentages of the same limit scrollLimit gives. With 23 rows the divisor is
    // 20, so a top row of 5 shows as 25; the lower bound of 1 prevents a division by zero in tiny
    // grids.
    const int hDiv = std::max(1, ColumnCount() - 1 - 2);
    const int vDiv = std::max(1, RowCount() - 1 - 2);
    m_Surface->SetScrollBars(m_HBar, m_VBar, m_FirstColumn * 100 / hDiv, m_TopRow * 100 / vDiv);
}

// ---------------------------------------------------------------- selection

bool GridModel::HasSelection() const {
    return m_Selection[0] != -1 && m_Selection[1] != -1 && m_Selection[2] != -1 &&
           m_Selection[3] != -1;
}

void GridModel::SetSelection(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    m_Selection[0] = firstRow;
    m_Selection[1] = firstColumn;
    m_Selection[2] = lastRow;
    m_Selection[3] = lastColumn;
}

void GridModel::ClearSelection() {
    SetSelection(-1, -1, -1, -1);
    m_AnchorRow = m_AnchorColumn = -1;
}

// Gives the same text to each cell of the selection, both ends included, so editing one cell of a
// range fills the range. The answer of SetCellText is not examined.
void GridModel::ApplyToSelection(const std::string& text) {
    if (!HasSelection()) {
        messageBox(kBadSelectionText, std::string(), BoxIcon::Warning, BoxButtons::Ok);
        return;
    }
    // The bounds are copied: a hook may change the selection.
    const int r0 = m_Selection[0], c0 = m_Selection[1], r1 = m_Selection[2], c1 = m_Selection[3];
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) SetCellText(text, c, r);
}

// ---------------------------------------------------------------- mouse

void GridModel::ButtonDown(unsigned keyFlags, int x, int y, int mode) {
    const HitResult hit = HitTest(x, y);
    // Must come before ClearSelection: the commit writes to the old selection, and with none it
    // would show the warning box instead.
    EndEdit(true);
    invalidate(SelectionRect());
    ClearSelection();
    if (hit.where == GridHit::Outside) return;
    if (m_Surface) m_Surface->TakeFocus();
    m_Resizing = false;
    SetSelection(hit.row, hit.column, hit.row, hit.column);
    m_AnchorRow = hit.row;
    m_AnchorColumn = hit.column;
    m_CurrentRow = hit.row;
    m_CurrentColumn = hit.column;
    if (hit.where == GridHit::Inside) {
        // A fixed cell is selected but neither activated nor given the mouse capture.
        if (IsFixedRow(hit.row) || IsFixedColumn(hit.column)) return;
        CellRect(hit.row, hit.column);
        std::string text;
        int16_t state = 0;
        GetCellText(text, state);
        ActivateCell(keyFlags, mode);
        invalidate(SelectionRect());
        if (m_Surface) m_Surface->SetCapture(true);
        return;
    }
    // A border belongs to the column on its left, so the left grip of column 3 resizes column 2.
    // The left grip of column 0 has no such column and does nothing.
    const int column = hit.where == GridHit::LeftGrip ? hit.column - 1 : hit.column;
    if (column < 0) return;
    m_ResizeColumn = column;
    m_Resizing = true;
    m_LastMouseX = x;
    if (m_Surface) {
        m_Surface->SetCapture(true);
        m_Surface->SetSizingCursor(true);
    }
}

void GridModel::MouseMove(int x, int y, bool leftHeld) {
    if (m_Resizing) {
        // Applies the step since the last move: a width of 80 with the pointer going from 200 to
        // 207 becomes 87. The first step also turns an automatic width into an explicit one. The
        // repaint waits for ButtonUp.
        SetColumnWidth(m_ResizeColumn, GetColumnWidth(m_ResizeColumn) + x - m_LastMouseX);
        m_LastMouseX = x;
        return;
    }
    if (!leftHeld || !HasSelection() || m_AnchorRow < 0 || m_AnchorColumn < 0) return;
    const int keepRow = m_CurrentRow, keepColumn = m_CurrentColumn;
    const HitResult hit = HitTest(x, y);
    m_CurrentRow = keepRow;
    m_CurrentColumn = keepColumn;
    if (hit.row < 0 || hit.column < 0) return;
    int sel[4] = {m_Selection[0], m_Selection[1], m_Selection[2], m_Selection[3]};
    // Bounds are rebuilt from the anchor on each move, so the range can shrink and flip: an anchor
    // at row 5 with the pointer on row 2 selects rows 2 to 5.
    if (MultiRowSelect()) {
        sel[0] = std::min(m_AnchorRow, hit.row);
        sel[2] = std::max(m_AnchorRow, hit.row);
    }
    if (MultiColumnSelect()) {
        sel[1] = std::min(m_AnchorColumn, hit.column);
        sel[3] = std::max(m_AnchorColumn, hit.column);
    }
    if (std::equal(sel, sel + 4, m_Selection)) return;
    // Invalidated once with the old bounds and once with the new, so cells leaving the selection
    // lose their outline too.
    invalidate(SelectionRect());
    SetSelection(sel[0], sel[1], sel[2], sel[3]);
    invalidate(SelectionRect());
}

void GridModel::ButtonUp() {
    if (m_Resizing) {
        if (m_Surface) m_Surface->SetSizingCursor(false);
        invalidateAll();
        m_Resizing = false;
    }
    if (m_Surface) m_Surface->SetCapture(false);
}

// ---------------------------------------------------------------- keys

bool GridModel::KeyDown(GridKey key) {
    switch (key) {
    case GridKey::Down: MoveCurrent(0, 1); return true;
    case GridKey::Up: MoveCurrent(0, -1); return true;
    case GridKey::Left: MoveCurrent(-1, 0); return true;
    case GridKey::Right: MoveCurrent(1, 0); return true;
    case GridKey::Enter:
    case GridKey::Escape:
        // A move by nothing keeps the selection but still runs ActivateCell, which opens the
        // editor again on a cell that is not fixed.
        invalidate(SelectionRect());
        MoveCurrent(0, 0);
        return true;
    default: return false;
    }
}

void GridModel::MoveCurrent(int dx, int dy) {
    // With nothing selected there is no current cell to move.
    if (!HasSelection()) return;
    const int oldTop = m_TopRow, oldFirst = m_FirstColumn;
    invalidate(SelectionRect());

    const int rows = std::max(1, RowCount());
    const int oldLastRow = m_Selection[2];
    m_Selection[0] = std::clamp(m_Selection[0] + dy, 0, rows - 1);
    // The difference equals dy when the selection was a single row, which then moves whole: 4 to 4
    // with dy 1 becomes 5 to 5. For rows 2 to 5 it is 3 - 5 = -2, so only the first row moves and
    // the range becomes 3 to 5.
    if (m_Selection[0] - oldLastRow == dy) m_Selection[2] = m_Selection[0];
    if (m_Selection[2] < m_Selection[0]) m_Selection[2] = m_Selection[0];
    // Relies on m_LastFullRow from the latest Paint. Upwards the view jumps to the selected row;
    // downwards it advances one row for each call.
    if (m_Selection[0] < m_TopRow)
        m_TopRow = m_Selection[0];
    else if (m_Selection[0] > m_LastFullRow)
        ++m_TopRow;

    const int columns = std::max(1, ColumnCount());
    const int oldLastColumn = m_Selection[3];
    m_Selection[1] = std::clamp(m_Selection[1] + dx, 0, columns - 1);
    if (m_Selection[1] - oldLastColumn == dx) m_Selection[3] = m_Selection[1];
    if (m_Selection[3] < m_Selection[1]) m_Selection[3] = m_Selection[1];
    if (m_Selection[1] < m_FirstColumn)
        m_FirstColumn = m_Selection[1];
    else if (m_Selection[1] > m_LastFullColumn)
        ++m_FirstColumn;

    m_CurrentRow = m_Selection[0];
    m_CurrentColumn = m_Selection[1];
    CellRect(m_CurrentRow, m_CurrentColumn);
    std::string text;
    int16_t state = 0;
    GetCellText(text, state);
    ActivateCell(1, 1);
    // Without a scroll, the old outline was invalidated above and only the new cell is still to
    // do, grown by 2 for the pen. After a scroll each cell may have moved, so everything is
    // repainted.
    if (m_TopRow == oldTop && m_FirstColumn == oldFirst) {
        invalidate(CellRect(m_CurrentRow, m_CurrentColumn).grown(2), false);
    } else {
        updateScrollBars();
        invalidateAll();
    }
}

// Mode 1 opens the editor, other modes only repaint the cell. Fixed cells are passed over, so they
// are never edited.
void GridModel::ActivateCell(unsigned, int mode) {
    if (IsFixedRow(m_CurrentRow) || IsFixedColumn(m_CurrentColumn)) return;
    if (mode == 1) BeginEdit();
    invalidate(CellRect(m_CurrentRow, m_CurrentColumn));
}

// ---------------------------------------------------------------- scrolling

int GridModel::scrollLimit(bool horizontal) const {
    // The limit leaves the last three rows or columns in reach: 23 rows give 20, with rows 20 to
    // 22 at the end, and grids of three or fewer do not scroll.
    const int maximum = (horizontal ? ColumnCount() : RowCount()) - 1;
    return std::max(0, maximum - 2);
}

void GridModel::Scroll(bool horizontal, ScrollCode code, int thumb) {
    int& value = horizontal ? m_FirstColumn : m_TopRow;
    const int limit = scrollLimit(horizontal);
    int v = value;
    switch (code) {
    case ScrollCode::LineUp: v = value - 1; break;
    case ScrollCode::LineDown: v = value + 1; break;
    case ScrollCode::PageUp: v = value - 2; break;
    case ScrollCode::PageDown: v = value + 2; break;
    // Turns the percentage back into a position: with a limit of 20, a thumb at 25 gives 5.
    case ScrollCode::ThumbTrack: v = limit * std::clamp(thumb, 0, 100) / 100; break;
    case ScrollCode::Top: v = 0; break;
    case ScrollCode::Bottom: v = limit; break;
    case ScrollCode::EndScroll:
    case ScrollCode::Resync: break;
    }
    v = std::min(std::max(v, 0), limit);
    if (v == value) return;
    value = v;
    updateScrollBars();
    invalidateAll(true);
}

// ---------------------------------------------------------------- editor

void GridModel::BeginEdit() {
    // Commits an editor still open to the selection as it stands now, so a caller that moves the
    // selection should end the edit first, as ButtonDown and EditorKeyDown do.
    EndEdit(true);
    m_EditorRow = m_CurrentRow;
    m_EditorColumn = m_CurrentColumn;
    m_EditorRect = CellRect(m_CurrentRow, m_CurrentColumn);
    int16_t state = 0;
    m_EditorInitial.clear();
    GetCellText(m_EditorInitial, state);
    // The key that moved here may still be held: it stays remembered, so
    // its repeats do not move on.
    if (m_Surface) m_Surface->OpenEditor(m_EditorRect, m_EditorInitial);
    m_EditorState = 2;
}

void GridModel::EndEdit(bool commit) {
    if (m_EditorState != 2) return;
    // Changed before the commit, so a hook or message box that leads back into EndEdit returns at
    // once and the text is not applied twice.
    m_EditorState = 1;
    if (commit && m_Surface) {
        const std::string text = m_Surface->EditorText();
        // Unchanged text is not written; otherwise opening and leaving the editor on a range would
        // overwrite its other cells with the first one's text.
        if (text != m_EditorInitial) ApplyToSelection(text);
    }
    if (m_Surface) m_Surface->SetEditorVisible(false);
}

EditorKeyAction GridModel::EditorKeyDown(GridKey key, int keyCode) {
    // Holding a key does not repeat it.
    if (m_KeyHeld && keyCode == m_LastKey) return EditorKeyAction::Ignore;
    m_LastKey = keyCode;
    m_KeyHeld = true;
    switch (key) {
    case GridKey::Enter:
    case GridKey::Up:
    case GridKey::Down:
    case GridKey::Left:
    // The commit is finished before the answer is returned, so the text reaches the old selection
    // before a forwarded key can move it.
    case GridKey::Right: EndEdit(true); return EditorKeyAction::CommitForward;
    case GridKey::Escape: EndEdit(false); return EditorKeyAction::CancelForward;
    default: return EditorKeyAction::Edit;
    }
}

void GridModel::EditorKeyUp(int keyCode) {
    // Only releasing the latest key ends the hold; letting go of an earlier one while a second is
    // down changes nothing.
    if (keyCode == m_LastKey) m_KeyHeld = false;
}

}  // namespace morvelin
