// The object-information page as a table: the information text (tab-separated lines, "*Header*"
// sections) read into rows of cells, the "Columns" section joined with the object's columns,
// and the column layout of each block of rows. Portable; explorer/win/ObjectInfoPan paints it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// One column of the object as the catalogue cache holds it.
struct TInfoColumn {
    std::wstring name, type;
    char isNull = 0, key = 0, index = 0; // the one-letter flags of the cache row
};

// Cell kinds: 0 a line without tabs, 1.. the n-th tab field of a line, the column cells, a header.
enum : uint16_t {
    oiLine = 0,
    oiColKey = 0xFFF0,
    oiColName = 0xFFF1,
    oiColType = 0xFFF2,
    oiColNull = 0xFFF3,
    oiColComment = 0xFFF4,
    oiHeader = 0xFFFF
};

struct TInfoCell {
    uint16_t code = oiLine;
    std::wstring text;
    bool line = false;  // a header after the first row: a separator above it
    char keyLetter = 0; // oiColKey: "P", "U" or "F" for a key icon, else the index letter "I"
};
// A row: one cell (a line or a header) or a group of fields side by side.
struct TInfoRow {
    bool group = false;
    std::vector<TInfoCell> cells;
};

// Never throws on odd text: an unclosed header ends with the line. With columns, a header
// "Columns" (any case) collects its lines as name TAB comment pairs and shows the columns
// instead, in cache order; without columns it is an ordinary header.
std::vector<TInfoRow> ParseObjectInfo(const std::wstring& text, const std::vector<TInfoColumn>* columns);
// The nullability text of a column flag: nothing for "Y" (nullable), "not null" for "N".
std::wstring NullabilityText(char flag);

// The x offset of each cell of each row: consecutive groups form a block (ended by a header or
// a line) whose field k is as wide as its widest field k, every field but the last of a row
// widened by the gap. width(cell) measures a cell.
std::vector<std::vector<int>> LayoutInfoRows(const std::vector<TInfoRow>& rows,
                                             const std::function<int(const TInfoCell&)>& width, int gap = 5);

} // namespace qv
