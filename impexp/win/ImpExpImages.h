// The pictures of the import, export and transfer window, 16 x 16, drawn in code: the data
// structure tree's nodes, the mapping grids' tables and columns, their keys and the tables'
// states. The tree and both grids share the one list; the mark of a mapped attribute is its
// overlay image 1.
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace qv {

enum TImpExpImage : int {
    iiElement,      // an XML element or a JSON object
    iiAttribute,    // an attribute or a JSON member of plain value
    iiValue,        // an element's text
    iiTable,        // a node or layout segment mapped to a table
    iiNumberColumn, // a column of the number class
    iiTextColumn,   // a column of the text class
    iiOtherColumn,  // any other column
    iiMappedMark,   // over an attribute that a column reads (overlay 1)
    iiPrimaryKey,   // beside a column's picture: key letter P
    iiForeignKey,   // F or R
    iiUniqueKey,    // U
    iiIndex,        // I
    iiTableError,   // over a table whose mapping has a problem
    iiTablePartly,  // over a table with columns left unmapped
    iiTableNew,     // over a table the run creates
    iiImageCount
};

// The list, made on first use and kept for the process.
HIMAGELIST ImpExpImages();
// The key picture of a column's key letter (P, F, R, U, I); -1 for none.
int ImpExpKeyImage(wchar_t key);

} // namespace qv
