// An editable grid of strings over the virtual tree: the header is its title row, each other
// row a list of cells; a column holds plain text (word-wrapped text edits the same way), a pick
// list or a check box ("1" or "0"). In selection mode whole rows are selected and nothing is
// edited; in edit mode a click edits the cell: text in the in-place editor, a pick list through
// the list of its choices, a check box by flipping it. TGridToolbar works its rows.
#pragma once
#include "ui/vtv/win/VirtualTreeView.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TStringGrid : public TVirtualStringTree {
    QV_CLASS(TStringGrid, TVirtualStringTree)
public:
    explicit TStringGrid(TComponent* owner);
    enum TColKind { gcText, gcPickList, gcCheck };
    struct TCol {
        std::wstring title;
        int width = 100;
        TColKind kind = gcText;
        std::vector<std::wstring> picks; // a pick list's choices
    };
    void SetColumns(const std::vector<TCol>& cols);
    const std::vector<TCol>& Columns() const { return FCols; }

    // The data rows (the title row not among them); Refill shows them after a change.
    std::vector<std::vector<std::wstring>> rows;
    void Refill();
    // The current data row, -1 when none.
    int Row() const;
    void SetRow(int row);
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool on);
    // Row operations; each keeps the current row on the row it acted on.
    void InsertRow(int at, std::vector<std::wstring> cells);
    void DeleteRow(int row);
    void MoveRow(int from, int to);
    // A cell's change in edit mode (the in-place editor, a pick or a flipped box).
    void SetCell(int row, int col, const std::wstring& text);
    // A cell clicked in edit mode, as the mouse does it (tests and keyboard).
    void EditCell(int row, int col);

    std::function<void()> OnRowDblClick; // selection mode only
    std::function<void()> OnCellChanged;
    void WndProc(TMessage& m) override;

private:
    std::vector<TCol> FCols;
    bool FEditMode = false;
    PVirtualNode NodeOf(int row);
    void PickFor(int row, int col);
};

} // namespace qv
