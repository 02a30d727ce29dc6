// The editable string grid: the draw grid holding the text (and an object) of every cell,
// painting it (numbers right-aligned), editing it in place, and working whole rows and columns:
// insert, delete, move, sort, clear. Its owner colours cells, refuses edits, types cells and
// fills their pick lists through events; OnSelectionMoved tells of every new current cell and
// of every change of the rows (what a button bar over the grid follows).
#pragma once
#include "ui/vcl/win/Grids.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

enum TrStringGridEdDataType { sgdText, sgdNumber, sgdInteger, sgdDate, sgdTime };
QV_ENUM(TrStringGridEdDataType, sgdText, sgdNumber, sgdInteger, sgdDate, sgdTime);

QV_EVENT_TYPE(TCanEditEvent, void(TObject* Sender, int Col, int Row, bool& CanEdit), L"Sender", L"Col", L"Row",
              L"CanEdit");
QV_EVENT_TYPE(TGetCellParamsEvent,
              void(TObject* Sender, int Col, int Row, TFont* AFont, TColor& Background, bool& Highlight), L"Sender",
              L"Col", L"Row", L"AFont", L"Background", L"Highlight");
QV_EVENT_TYPE(TGetDataTypeEvent, void(TObject* Sender, int Col, int Row, TrStringGridEdDataType& DataType), L"Sender",
              L"Col", L"Row", L"DataType");
QV_EVENT_TYPE(TGetNumFormat, void(TObject* Sender, int Col, int Row, std::wstring& NumFormat), L"Sender", L"Col",
              L"Row", L"NumFormat");
QV_EVENT_TYPE(TrStringGridEdCellEvent, void(TObject* Sender, int Col, int Row), L"Sender", L"Col", L"Row");
QV_EVENT_TYPE(TrStringGridEdDropdownEvent, void(TObject* Sender, int Col, int Row, TStringList*& PickList), L"Sender",
              L"Col", L"Row", L"PickList");

class TrStringGridEd : public TDrawGrid {
    QV_CLASS(TrStringGridEd, TDrawGrid)
public:
    explicit TrStringGridEd(TComponent* owner);
    ~TrStringGridEd() override;

    // Cells outside the grid read as empty and take no text.
    std::wstring Cell(int col, int row) const;
    void SetCell(int col, int row, const std::wstring& text);
    TObject* Object(int col, int row) const;
    void SetObject(int col, int row, TObject* obj);
    // A live list of the column's (row's) texts: changing it changes the cells.
    TStrings* Cols(int col);
    TStrings* Rows(int row);
    void SetColCount(int n);
    void SetRowCount(int n);
    int GetColCount() const { return ColCount(); }
    int GetRowCount() const { return RowCount(); }
    int GetFixedCols() const { return FixedCols(); }
    int GetFixedRows() const { return FixedRows(); }
    void SetCol(int col) { FocusCell(col, Row()); }
    void SetRow(int row) { FocusCell(Col(), row); }
    bool EditorMode() const { return EditorShowing(); }
    void SetEditorMode(bool on);

    // Every cell emptied, the fixed ones too when asked.
    void ClearEntireTable(bool includingFixedCells = false);
    // An empty row (column) at the index, current when activated; indexes past the end append.
    void InsertRowEx(int row, bool activate = true);
    void DeleteRowEx(int row);
    void MoveRowEx(int from, int to);
    void InsertColumnEx(int col, bool activate = true);
    void DeleteColumnEx(int col);
    void MoveColumnEx(int from, int to);
    // The data rows ordered by the column's text (numbers by value when the column holds
    // numbers), stable; the current row follows its data unless the selection is reset to the
    // first data row.
    void SortData(int col, bool desc = false, bool resetSelection = false);
    // A data row is empty when every cell after the fixed columns is.
    bool RowEmpty(int row) const;

    // The cell's data type (OnGetDataType; text by default).
    TrStringGridEdDataType DataType(int col, int row);
    // The cell's text as painted: a number with its format's decimals (OnGetNumFormat, "0.00").
    std::wstring DisplayText(int col, int row);

    bool FReadOnly = false;
    TCanEditEvent OnCanEdit;
    TGetCellParamsEvent OnGetCellParams;
    TGetDataTypeEvent OnGetDataType;
    TGetNumFormat OnGetNumFormat;
    TrStringGridEdCellEvent OnEllipsisClick;
    TrStringGridEdDropdownEvent OnGetPickListItems;
    TNotifyEvent OnSelectionMoved;

protected:
    TEditStyle StyleOf(int col, int row) override;
    void GetEditText(int col, int row, std::wstring& text) override;
    void SetEditText(int col, int row, const std::wstring& value) override;
    void GetPickList(int col, int row, std::vector<std::wstring>& items) override;
    void EditButtonClick() override;
    void CellMoved() override;
    void DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st) override;
    void Loaded() override;

private:
    void Fit();
    void SelectionMoved();
    void SyncLists();
    std::vector<std::vector<std::wstring>> FCells; // [row][col]
    std::vector<std::vector<TObject*>> FObjects;
    std::unique_ptr<TStringList> FColList, FRowList;
    int FColListIndex = -1, FRowListIndex = -1;
    bool FSyncing = false;
};

} // namespace qv
