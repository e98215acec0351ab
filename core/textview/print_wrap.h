// The text view's lines on paper: a line wider than the page goes on in
// rows below it, indented to where its fields begin, and a page holds
// whole rows only, so nothing is cut at either edge.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/textview/text_layout.h"

namespace morvelin {

struct PrintedItem {
    size_t line = 0;  // index into the lines
    size_t item = 0;  // index into the line's items
    int x = 0;
    int row = 0;  // the row it stands in, from 0
};

struct PrintedText {
    std::vector<PrintedItem> items;
    int rows = 0;
};

// Places every item of the lines within `pageWidth` (logical units); an
// item that would pass the edge starts the next row at the indent of the
// line's first field (or at 0 when that is already past half the page).
// `width` measures an item's text.
PrintedText WrapForPrint(const std::vector<TextLine>& lines, int pageWidth,
                         const std::function<int(const std::string&)>& width);

// How many rows of `rowHeight` a page of `pageHeight` holds (at least 1),
// and how many pages `rows` need.
int RowsPerPage(int pageHeight, int rowHeight);
int PagesFor(int rows, int rowsPerPage);

}  // namespace morvelin
