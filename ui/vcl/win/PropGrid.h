// The property grid control: a two-column name/value grid over a TPropGridModel (one grid row
// per model row; a row of height 0 is kept but not shown). The name column is fixed; the value
// column edits each row with its own editor: text, a pick list (the row's entries, or the
// owner's for lists that depend on other things), Yes/No, or a "..." button that asks the
// owner to open something (a group, a dialog). Rows that open a group show a marker and a dark
// red caption; group rows are indented.
#pragma once
#include <functional>
#include <vector>

#include "ui/vcl/PropGrid.h"
#include "ui/vcl/win/Grids.h"

namespace qv {

class TPropGrid : public TDrawGrid {
    QV_CLASS(TPropGrid, TDrawGrid)
public:
    explicit TPropGrid(TComponent* owner);
    ~TPropGrid() override;

    TPropGridModel Model;
    // Shows the model's rows again (after the owner changed them); the current row stays.
    void Reload();
    // The name column's width; the value column fills the rest.
    void SetKeyWidth(int w);
    // The name column at least `least` wide and wide enough for the longest caption shown
    // (measured again on each Reload), but never more than three fifths of the grid.
    void FitKeyWidth(int least);
    int KeyWidth() const { return FKeyWidth; }

    // The "..." button (or a click on the marker) of row.
    std::function<void(int row)> OnOpen;
    // The entries of a list that depends on the tree; left empty: the row's own entries.
    std::function<void(int row, std::vector<TPropPick>& picks)> OnPicks;
    // The user changed the row's value.
    std::function<void(int row)> OnEdited;
    // A key pressed on a key cell (not one that moves between cells): its virtual key and the
    // shift flags (1 Shift, 2 Ctrl, 4 Alt).
    std::function<void(int row, unsigned vk, unsigned shift)> OnKey;
    void WndProc(TMessage& m) override;

protected:
    TEditStyle StyleOf(int col, int row) override;
    void GetEditText(int col, int row, std::wstring& text) override;
    void SetEditText(int col, int row, const std::wstring& value) override;
    void GetPickList(int col, int row, std::vector<std::wstring>& items) override;
    void EditButtonClick() override;
    void FixedCellClick(int col, int row) override;
    void DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st) override;
    void BoundsChanged() override;

private:
    int FKeyWidth = 200;
    int FFitLeast = 0; // 0: the width set stays
    int CaptionsWidth();
};

} // namespace qv
