// The workbooks of the spreadsheet stand-in as plain data: cells with their kinds, the range
// formats the engine sets (font, fill, borders, alignment), frozen panes, the auto filter,
// conditional formats, merged ranges and row heights; SaveXlsx writes a real .xlsx of a
// workbook with libxlsxwriter. Rows are kept in memory only while they are written: the
// rest waits in a temporary file, so a sheet of millions of cells holds a few hundred rows.
// Rows and columns are 1-based, as the program's object model counts them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

// The program's limits: cells beyond them, or a longer text, are refused (0x800A03EC).
constexpr int kSheetMaxRows = 1048576, kSheetMaxCols = 16384, kSheetMaxText = 32767;

enum TSheetCellKind : uint8_t { ckEmpty, ckNumber, ckBool, ckText, ckFormula, ckDate };

struct TSheetCell {
    TSheetCellKind kind = ckEmpty;
    bool quotePrefix = false; // a text typed after an apostrophe (the writer has no prefix style to keep it)
    double num = 0;           // number, date (days since 1899-12-30) or Boolean (0/1)
    std::wstring text;        // text or formula
};

struct TCellRect {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0; // inclusive, ordered
    bool Contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
};

// One format set on a range, in the order it was set (later ones win).
enum TRangeAttr : uint8_t {
    raBold,         // a: 0/1
    raFontSize,     // d
    raFillColor,    // a: colour index
    raFillPattern,  // a: 1 solid
    raBorderStyle,  // a: edge 7..12, b: line style
    raBorderWeight, // a: edge, b: weight
    raBorderColor,  // a: edge, b: colour index
    raHAlign,       // a: -4108 centre, -4131 left, -4152 right
    raVAlign,       // a: -4160 top, -4108 centre, -4107 bottom
};
struct TRangeRule {
    TCellRect rect;
    TRangeAttr attr;
    int a = 0, b = 0;
    double d = 0;
};

struct TCondFormat {
    TCellRect rect;
    int type = 0; // 2: expression
    std::wstring formula;
    int colorIndex = 0, pattern = 0;
};

class TSheetModel {
public:
    TSheetModel();
    ~TSheetModel();
    TSheetModel(const TSheetModel&) = delete;
    TSheetModel& operator=(const TSheetModel&) = delete;

    std::wstring name;
    // The cell as stored (an empty one for a cell never written).
    TSheetCell Cell(int r, int c);
    // The cells of row r (column c at index c - 1); null for a row never written. Valid until
    // the next call of any member. Reading leaves the rows in memory as they were: a row that
    // waits in the temporary file is read into a scratch row, so a save that reads every row in
    // order never writes rows out again.
    const std::vector<TSheetCell>* RowCells(int r);
    void SetCell(int r, int c, TSheetCell cell);
    // The cells of row r from column c on, moved from cells (one look-up of the row for all).
    void SetRowCells(int r, int c, std::vector<TSheetCell>& cells);
    // Rows at..at+count-1 become new empty rows; the rows from `at` on move down, with their
    // formats, merges and row heights.
    void InsertRows(int at, int count);
    int MaxRow() const { return maxRow_; }
    int MaxCol() const { return maxCol_; }
    // The block of written cells around (r, c): the used rows and columns from row 1 and
    // column 1 (what the program's auto filter of one cell takes).
    TCellRect UsedRect() const { return {1, 1, maxRow_ < 1 ? 1 : maxRow_, maxCol_ < 1 ? 1 : maxCol_}; }
    // The program's used range: the first to the last written row and column (the cell A1
    // alone for a sheet never written).
    TCellRect UsedBox() const {
        if (maxRow_ < 1) return {1, 1, 1, 1};
        return {minRow_, minCol_, maxRow_, maxCol_};
    }

    std::vector<TRangeRule> rules;
    std::vector<TCondFormat> condFormats;
    std::vector<TCellRect> merges;
    std::map<int, double> rowHeights;
    int freezeRows = 0, freezeCols = 0; // frozen above / left of
    bool hasAutoFilter = false;
    TCellRect autoFilter;
    std::vector<TCellRect> autoFormats; // ranges given the program's default table format

private:
    using TRow = std::vector<TSheetCell>;
    TRow& HotRow(int phys);
    // The spilled row phys decoded into row; false when the file cannot be read.
    bool ReadSpilled(int phys, TRow& row);
    void SpillSome(int32_t keep); // the oldest half of the rows in memory, never keep
    int PhysOf(int r, bool create);

    std::vector<int32_t> rowMap_;                       // logical row - 1 -> physical id, -1 none
    std::unordered_map<int32_t, TRow> hot_;             // rows in memory
    std::vector<std::pair<int64_t, uint32_t>> spilled_; // by physical id: file offset, bytes (-1: none)
    std::FILE* file_ = nullptr;
    int64_t fileEnd_ = 0;
    int64_t filePos_ = -1; // where the file stands (seeks are skipped when it stands right)
    int32_t nextPhys_ = 0;
    TRow scratch_;         // RowCells of a spilled row
    std::string rowBytes_; // one row's bytes as read or written
    int maxRow_ = 0, maxCol_ = 0;
    int minRow_ = 0, minCol_ = 0; // of written cells (0: none yet)
    void Widen(int r, int c1, int c2);
};

struct TSheetBook {
    std::vector<std::unique_ptr<TSheetModel>> sheets;
    bool closed = false;
};

// Writes the workbook as .xlsx (UTF-8 path); false with the reason in error. Rows are written
// by the stand-in itself as the library would write them; libraryRows has the library write
// every row through its own cell calls instead (the slower reference the files are compared to).
bool SaveXlsx(TSheetBook& book, const std::string& path, std::string& error, bool libraryRows = false);
// The colour of one of the program's 56 palette indices (0xRRGGBB); 0 for another index.
uint32_t PaletteColor(int index);

} // namespace qv
