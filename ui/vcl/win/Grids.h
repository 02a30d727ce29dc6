// The draw grid of the forms layer: cells drawn by their owner, fixed title rows and columns,
// columns sized and moved with the mouse, and an editor laid over the current cell: a plain
// edit, an edit with a "..." button, a pick list (editable or a drop-down list) or a control
// of the owner's. The geometry and the key moves are the portable ui/vcl/GridModel.h; this
// class knows nothing of what its cells hold.
//
// Keys: arrows, Page Up/Down, Home/End and Ctrl+Home/End move the current cell; Tab too with
// goTabs. With goEditing, Enter or F2 puts the focus into the cell's editor (Enter is kept from
// the form's default button while the cell has none), a typed character starts editing with it;
// in an editor Enter commits and gives the focus back, Esc restores the text, Up and Down commit
// and move (a drop-down list changes its choice instead). With goAlwaysShowEditor the editor
// lies over the current cell whenever the grid shows, also without the focus.
#pragma once
#include "ui/vcl/GridModel.h"
#include "ui/vcl/win/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goColSizing,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
QV_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving, goEditing,
        goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking);
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
QV_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed);
using TGridDrawState = TSet<TGridDrawStateItem>;

// The editor a cell takes: none (the cell is not edited), a plain edit, an edit with a "..."
// button, an editable pick list, a drop-down list of fixed choices, or the owner's control.
enum TEditStyle { esNone, esSimple, esEllipsis, esPickList, esPickListReadOnly, esCustom };
QV_ENUM(TEditStyle, esNone, esSimple, esEllipsis, esPickList, esPickListReadOnly, esCustom);

QV_EVENT_TYPE(TDrawCellEvent, void(TObject* Sender, int ACol, int ARow, HDC DC, const RECT& Rect, TGridDrawState State),
              L"Sender", L"ACol", L"ARow", L"DC", L"Rect", L"State");
QV_EVENT_TYPE(TSelectCellEvent, void(TObject* Sender, int ACol, int ARow, bool& CanSelect), L"Sender", L"ACol", L"ARow",
              L"CanSelect");
QV_EVENT_TYPE(TFixedCellClickEvent, void(TObject* Sender, int ACol, int ARow), L"Sender", L"ACol", L"ARow");
QV_EVENT_TYPE(TMovedEvent, void(TObject* Sender, int FromIndex, int ToIndex), L"Sender", L"FromIndex", L"ToIndex");
QV_EVENT_TYPE(TGetEditEvent, void(TObject* Sender, int ACol, int ARow, std::wstring& Value), L"Sender", L"ACol",
              L"ARow", L"Value");
QV_EVENT_TYPE(TSetEditEvent, void(TObject* Sender, int ACol, int ARow, const std::wstring& Value), L"Sender", L"ACol",
              L"ARow", L"Value");
QV_EVENT_TYPE(TGetEditStyleEvent, void(TObject* Sender, int ACol, int ARow, TEditStyle& Style), L"Sender", L"ACol",
              L"ARow", L"Style");
QV_EVENT_TYPE(TGetPickListEvent, void(TObject* Sender, int ACol, int ARow, std::vector<std::wstring>& Items), L"Sender",
              L"ACol", L"ARow", L"Items");
QV_EVENT_TYPE(TGetCustomEditorEvent, void(TObject* Sender, int ACol, int ARow, TWinControl*& Editor), L"Sender",
              L"ACol", L"ARow", L"Editor");

class TDrawGrid : public TCustomControl {
    QV_CLASS(TDrawGrid, TCustomControl)
public:
    explicit TDrawGrid(TComponent* owner);
    ~TDrawGrid() override;
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }

    int ColCount() const { return FGeo.ColCount(); }
    int RowCount() const { return FGeo.RowCount(); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedCols() const { return FGeo.fixedCols; }
    int FixedRows() const { return FGeo.fixedRows; }
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    // Every row's height (new rows take it too).
    void SetDefaultRowHeight(int height);
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    // Fills cells and draws the grid lines before OnDrawCell; off, the owner draws everything.
    bool FDefaultDrawing = true;
    // The "..." button of esEllipsis at the cell's left edge instead of its right.
    bool FEllipsisLeft = false;
    // The "..." button's hint (empty: none).
    std::wstring FEllipsisHint;
    // Scroll bars only while there is something to scroll (off: always shown, disabled when
    // everything fits).
    bool FAutoHideScrollBars = false;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
    void SetOptions(TGridOptions o);

    // The current cell; FocusCell asks OnSelectCell first and scrolls it into view.
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    bool FocusCell(int col, int row);
    int TopRow() const { return FGeo.topRow; }
    int LeftCol() const { return FGeo.leftCol; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // The cell's rectangle in client coordinates (empty when scrolled away).
    RECT CellRect(int col, int row) const;
    bool MouseToCell(int x, int y, int& col, int& row) const;
    void InvalidateCell(int col, int row);
    const TGridGeometry& Geometry() const { return FGeo; }
    // Moves a column (as a drag in the title row does): widths go with it, OnColumnMoved tells.
    void MoveColumn(int from, int to);

    // The editor of the current cell: shown over it (with the focus when asked), hidden with
    // or without committing its text (OnSetEditText).
    void ShowEditor(bool focus);
    void HideEditor(bool commit);
    // Lays the shown editor over the current cell again (after sizing, scrolling, a change of
    // the cell's style).
    void UpdateEditor();
    bool EditorShowing() const { return FEditor != nullptr; }
    TWinControl* Editor() const { return FEditor; }
    TEditStyle EditorStyle() const { return FEditorStyle; }
    std::wstring EditorText() const;
    TButton* EllipsisButton() const { return FButton; }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TMovedEvent OnColumnMoved;
    // A press on a fixed cell (not a title drag).
    TFixedCellClickEvent OnFixedCellClick;
    TNotifyEvent OnColWidthsChanged;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TGetEditStyleEvent OnGetEditStyle;
    TGetPickListEvent OnGetPickList;
    TNotifyEvent OnEditButtonClick;
    TGetCustomEditorEvent OnGetCustomEditor;
    // A drop-down list's choice changed (committed at once).
    TNotifyEvent OnPickListSelect;

    void WndProc(TMessage& m) override;
    bool DialogKey(WORD key, TShiftState shift) override;

    // What the editors hand to the grid (their keys and focus).
    void EditorKey(WORD& key, TShiftState shift);
    void EditorLostFocus();

protected:
    void CreateParams(TCreateParams& p) override;
    void Paint(HDC dc, const RECT& client) override;
    void BoundsChanged() override;

    // What a grid holding its own cells answers; the defaults ask the events.
    virtual TEditStyle StyleOf(int col, int row);
    virtual void GetEditText(int col, int row, std::wstring& text);
    virtual void SetEditText(int col, int row, const std::wstring& value);
    virtual void GetPickList(int col, int row, std::vector<std::wstring>& items);
    virtual void EditButtonClick();
    virtual void FixedCellClick(int col, int row);
    // The current cell moved (after FCol and FRow changed).
    virtual void CellMoved() {}
    virtual void DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st);
    int FCol = 1, FRow = 1;

private:
    void UpdateScrollBars();
    void Scrolled();
    void Move(TGridMove m);
    void PlaceEditor();
    TGridGeometry FGeo;
    // Mouse: sizing a column, dragging a title, or none.
    enum { mdNone, mdSizing, mdMoving } FMouse = mdNone;
    int FMouseCol = -1, FDownX = 0, FDownWidth = 0, FMoveTarget = -1;
    TWinControl* FEditor = nullptr; // the shown editor (one of the three below, or the owner's)
    TEditStyle FEditorStyle = esNone;
    TEdit* FEdit = nullptr;
    TComboBox* FPick = nullptr;
    TComboBox* FList = nullptr;
    TButton* FButton = nullptr;
    std::wstring FEditorOrigin; // the text the editor began with (Esc restores it)
    bool FPlacing = false;
    std::unique_ptr<class TSubclass> FPickEditSub;
};

} // namespace qv
