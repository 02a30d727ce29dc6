// The button bar of an editable string grid: New, Delete, Edit, Copy, Move up and Move down, each
// a picture of the grid toolbar's list (the enabled glyph on the left half of an image, the
// greyed one on the right), laid out in a row, or in a column when the bar stands at the grid's
// right side. It works the grid's rows itself; OnNewRow follows a row it added.
#pragma once
#include "ui/vtv/win/StringGrid.h"

#include <commctrl.h>

#include <cstdint>
#include <functional>

namespace qv {

enum TGridButton : uint8_t { gbNew, gbDelete, gbEdit, gbCopy, gbMoveUp, gbMoveDown };
using TGridButtons = uint8_t; // bit n = TGridButton n
constexpr TGridButtons GridButtonBit(TGridButton b) { return TGridButtons(1u << b); }

class TGridToolbar : public TCustomControl {
    QV_CLASS(TGridToolbar, TCustomControl)
public:
    explicit TGridToolbar(TComponent* owner);
    // The bar follows the grid's current row (its buttons' states).
    void SetGrid(TStringGrid* grid);
    void SetButtons(TGridButtons buttons);
    TGridButtons Buttons() const { return FButtons; }
    // alRight: one column of buttons; anything else: one row.
    void SetButtonsAlign(TAlign align);
    // The 28 x 14 images (not owned): image n for the button n.
    void SetImages(HIMAGELIST images) { FImages = images; }
    // What a button does to the grid (clicking it does the same); Edit opens the current row's
    // first cell.
    void Press(TGridButton b);
    bool ButtonEnabled(TGridButton b) const;
    // The button at a client point; -1 none.
    int ButtonAt(int x, int y) const;
    std::function<void(int row)> OnNewRow;

    void WndProc(TMessage& m) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    TStringGrid* FGrid = nullptr;
    TGridButtons FButtons = 0;
    bool FVertical = false;
    HIMAGELIST FImages = nullptr;
    RECT ButtonRect(int slot) const;
};

} // namespace qv
