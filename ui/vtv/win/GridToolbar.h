// The button bar of a string grid: New, Delete, Edit, Copy, Move up and Move down, each a
// picture of the grid toolbar's list (the enabled glyph on the left half of an image, the greyed
// one on the right). ButtonsAlign lays them out: a row along the top (alTop) or the bottom
// (alBottom), a column down the right side (alRight) or, for any other value, the left side; the
// chosen buttons close up without gaps. It works either of two grids' rows itself:
// - the tree's string grid (SetGrid(TStringGrid*)): buttons only in the grid's edit mode, a new
//   row appended at the end;
// - the editable string grid (Grid): a grid is linked to one bar only (the bar follows its
//   OnSelectionMoved), New and Copy insert at the current row (Copy takes the cells of the row
//   it pushed down), Delete and Copy need a row that is not the only empty one, and with
//   Numeration the first column numbers the data rows from 1.
// OnButtonClick comes first and may refuse the press; OnNewRow follows a row New added.
#pragma once
#include "ui/vcl/win/StrGridEd.h"
#include "ui/vtv/win/StringGrid.h"

#include <commctrl.h>

#include <cstdint>
#include <functional>

namespace qv {

enum TGridButton : uint8_t { gbNew, gbDelete, gbEdit, gbCopy, gbMoveUp, gbMoveDown };
QV_ENUM(TGridButton, gbNew, gbDelete, gbEdit, gbCopy, gbMoveUp, gbMoveDown);
using TGridButtonSet = TSet<TGridButton>;
using TGridButtons = uint8_t; // bit n = TGridButton n
constexpr TGridButtons GridButtonBit(TGridButton b) { return TGridButtons(1u << b); }
constexpr TGridButtons kDefaultGridButtons = GridButtonBit(gbNew) | GridButtonBit(gbDelete) | GridButtonBit(gbCopy) |
                                             GridButtonBit(gbMoveUp) | GridButtonBit(gbMoveDown);

QV_EVENT_TYPE(TGridButtonClickEvent, void(TObject* Sender, TGridButton Button, bool& Allow), L"Sender", L"Button",
              L"Allow");

class TGridToolbar : public TCustomControl {
    QV_CLASS(TGridToolbar, TCustomControl)
public:
    explicit TGridToolbar(TComponent* owner);
    // Lets go of the linked editable grid (its selection handler cleared).
    ~TGridToolbar() override;
    // The bar follows the grid's current row (its buttons' states).
    void SetGrid(TStringGrid* grid);
    // Links the editable grid (nullptr unlinks). A grid whose OnSelectionMoved is taken already
    // is refused with an error, the bar keeping its grid.
    void SetEdGrid(TrStringGridEd* grid);
    TrStringGridEd* EdGrid() const { return FEdGrid; }
    void SetButtons(TGridButtons buttons);
    TGridButtons Buttons() const { return FButtons; }
    TGridButtonSet ButtonSet() const { return TGridButtonSet::FromBits(FButtons); }
    void SetButtonSet(TGridButtonSet s) { SetButtons(TGridButtons(s.Bits())); }
    void SetButtonsAlign(TAlign align);
    TAlign ButtonsAlign() const { return FButtonsAlign; }
    bool Numeration() const { return FNumeration; }
    void SetNumeration(bool on);
    // The 28 x 14 images (not owned): image n for the button n. Without them the bar takes the
    // process's shared list (DefaultImages), when one is given.
    void SetImages(HIMAGELIST images) { FImages = images; }
    static std::function<HIMAGELIST()>& DefaultImages();
    // What a button does to the grid (clicking it does the same); Edit opens the current row's
    // first cell of the tree's grid and does nothing more on the editable one.
    void Press(TGridButton b);
    bool ButtonEnabled(TGridButton b) const;
    // Takes the buttons' states from the grid again (after a change made behind the bar).
    void EnableButtons();
    // Renumbers the editable grid's data rows when Numeration is on.
    void Renumber();
    // The button at a client point; -1 none.
    int ButtonAt(int x, int y) const;
    TGridButtonClickEvent OnButtonClick;
    TNotifyEvent OnNewRow;

    void WndProc(TMessage& m) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool EdButtonEnabled(TGridButton b) const;
    void PressEd(TGridButton b);
    TStringGrid* FGrid = nullptr;
    TrStringGridEd* FEdGrid = nullptr;
    TGridButtons FButtons = kDefaultGridButtons;
    TAlign FButtonsAlign = alTop;
    bool FNumeration = false;
    HIMAGELIST FImages = nullptr;
    RECT ButtonRect(int slot) const;
};

} // namespace qv
