#include "core/textview/print_wrap.h"

#include <algorithm>

namespace morvelin {

PrintedText WrapForPrint(const std::vector<TextLine>& lines, int pageWidth,
                         const std::function<int(const std::string&)>& width) {
    PrintedText out;
    int row = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const TextLine& line = lines[l];
        if (line.items.empty()) {
            ++row;  // a blank line keeps its place
            continue;
        }
        // Where the line's fields begin: the indent of its further rows.
        int indent = 0;
        for (const TextItem& it : line.items)
            if (it.kind == TextItemKind::Field) {
                indent = it.x - line.items.front().x;
                break;
            }
        if (indent * 2 > pageWidth) indent = 0;
        const int origin = line.items.front().x;
        int shift = 0;  // what this row's items move left by
        int rowStart = origin;
        for (size_t i = 0; i < line.items.size(); ++i) {
            const TextItem& it = line.items[i];
            int x = it.x - origin - shift;
            const int w = width(it.text);
            if (x + w > pageWidth && it.x > rowStart) {
                // The next row: this item starts at the indent.
                ++row;
                shift = it.x - origin - indent;
                rowStart = it.x;
                x = indent;
            }
            out.items.push_back({l, i, std::max(0, x), row});
        }
        ++row;
    }
    out.rows = row;
    return out;
}

int RowsPerPage(int pageHeight, int rowHeight) {
    return rowHeight > 0 ? std::max(1, pageHeight / rowHeight) : 1;
}

int PagesFor(int rows, int rowsPerPage) {
    if (rows <= 0 || rowsPerPage <= 0) return 1;
    return (rows + rowsPerPage - 1) / rowsPerPage;
}

}  // namespace morvelin
