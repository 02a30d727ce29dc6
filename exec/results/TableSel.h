// The selection of a results grid, and the writer that turns a selection or a whole result set
// into text: delimited or column-formatted text, INSERT scripts, XML and JSON, through an
// export writer. The grid's copy, its files and its custom commands all write through here.
// Cells are (column, row), 1-based; the header row and the row-number column (0) are never part
// of a rectangle. Portable: the clipboard and the file dialogs are in win/TablePanCopy.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace qv {

class IExportWriter;
class TTableData;
struct TExportFormat;

class TTableSel {
public:
    // Each rectangle as built: left/top the corner where it started, right/bottom where it ends
    // (not ordered). The last one is the current one.
    std::vector<TRect> arr;
    // Column text widths of the last column-formatted output, one per column of its range.
    std::vector<std::int32_t> cols;

    void SetSel(const TRect& r);    // the selection becomes r
    void SetCurSel(const TRect& r); // replaces the current rectangle (sets it when empty)
    TRect GetCurSel() const;        // all -1 when empty
    void AddCurSel(const TRect& r); // appended; the new current one
    void DelSel();
    bool IsEmpty() const { return arr.empty(); }
    bool IsRange() const; // more than one rectangle, or one whose corners differ
    bool IsPointInSel(int x, int y) const;
    bool IsXInSel(int x) const;
    bool IsYInSel(int y) const;
    TRect GetRange() const; // the ordered bounding rectangle; all 0 when empty

    // Writes the range as text (separ ',' CSV, '\t' tab, ' ' column-formatted); fmt may be null
    // (no settings); dstDB -1 is the result's own kind. Returns 1 when a header line was written.
    // Writer errors pass to the caller.
    std::uint8_t SelToStr(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt, wchar_t separ, bool isAll,
                          bool asScript, bool withHeader, bool beautifyCode, bool splitRows, int dstDB, int fromRow);
    // The range (or all; every cell of it, selected or not) as XML or JSON: well-formed, valid
    // unique names, the declaration naming what the writer writes (UTF-16 for code pages 1200
    // and 1201, else UTF-8); an 8-bit writer gets pure ASCII (character references or \u
    // escapes), so its bytes are UTF-8 whatever its code page. JSON writes NULL as null,
    // booleans and numbers bare.
    void SaveToXML(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt, bool isJSON, bool isAll,
                   bool withDeclaration = true);
    // What Copy puts on the clipboard: the selection as tab-separated text, the header line only
    // for whole rows or columns; the result is the clipboard marker (1: header written).
    std::uint8_t CopyText(IExportWriter& exp, TTableData& tbl, const TExportFormat* fmt);
    // The statistics hint of the selected range ("" when nothing is selected).
    std::wstring SelectionStats(TTableData& tbl) const;
};

// The element and key names of SaveToXML, one per column: identifier characters only, never
// empty, never beginning with a digit or "xml", unique.
std::vector<std::wstring> XmlColumnNames(const std::vector<std::wstring>& colNames);
// The separator of a file's extension: tab for "txt", blank for "tbl", comma otherwise.
wchar_t SeparatorOfExt(const std::wstring& ext);

// The data-pane operation of the custom commands: the whole result with its header into
// fileName in the settings' code page, by fmt: 0 and 3 comma-separated, 1 tab-separated,
// 2 XML, 4 JSON. False, and no file, for any other fmt. EExportFileError when the file
// cannot be made or the code page cannot hold the data: the earlier file then stays as it was.
bool SaveTableData(TTableData& tbl, const std::wstring& fileName, int fmt, const TExportFormat& expFmt);
// What Save As writes for a chosen name, by its extension (ignoring case).
enum TSaveFileKind { sfkText, sfkXml, sfkJson, sfkWorkbook };
TSaveFileKind SaveFileKindOf(const std::wstring& fileName);
// Save As of a whole result into a file that is no workbook: XML, JSON, or text with the
// separator of the extension, the header, beautified, one line per row; in the settings' code
// page. EExportFileError when the file cannot be made or the code page cannot hold the data:
// the earlier file then stays as it was.
void SaveTableToFile(TTableData& tbl, const std::wstring& fileName, const TExportFormat& expFmt);

} // namespace qv
