/*
 * Draws a bar of small buttons and turns a click on one into a row operation on the linked grid. A
 * mouse release goes through ButtonAt to Press, which asks OnButtonClick, checks ButtonEnabled and
 * then works the tree's grid itself or hands over to PressEd for the editable grid; when both are
 * set, the editable grid wins. No button state is stored: Paint asks ButtonEnabled afresh, so
 * EnableButtons just repaints. ButtonRect alone knows the layout and serves painting and hit
 * testing alike.
 */
#include "ui/vtv/win/GridToolbar.h"

#include <windowsx.h>

#include <stdexcept>

namespace qv {

namespace {
constexpr int kButton = 22;
}

QV_IMPLEMENT_CLASS(TGridToolbar);
void TGridToolbar::DefineProps(TClassBuilder<TGridToolbar>& b) {
    b.Prop(L"Grid", &TGridToolbar::EdGrid, &TGridToolbar::SetEdGrid);
    b.Prop(L"ButtonsAlign", &TGridToolbar::ButtonsAlign, &TGridToolbar::SetButtonsAlign).Default(alTop);
    b.Prop(L"Buttons", &TGridToolbar::ButtonSet, &TGridToolbar::SetButtonSet)
        .Default(TGridButtonSet::FromBits(kDefaultGridButtons));
    b.Prop(L"Numeration", &TGridToolbar::Numeration, &TGridToolbar::SetNumeration).Default(false);
    b.Prop(L"OnButtonClick", &TGridToolbar::OnButtonClick);
    b.Prop(L"OnNewRow", &TGridToolbar::OnNewRow);
}

TGridToolbar::TGridToolbar(TComponent* owner) : TCustomControl(owner) { FShowHint = true; }

TGridToolbar::~TGridToolbar() {
    if (FEdGrid) {
        FEdGrid->OnSelectionMoved = nullptr;
        FEdGrid->RemoveFreeNotification(this);
    }
}

std::function<HIMAGELIST()>& TGridToolbar::DefaultImages() {
    static std::function<HIMAGELIST()> images;
    return images;
}

void TGridToolbar::SetGrid(TStringGrid* grid) {
    FGrid = grid;
    if (!grid) return;
    // The handler found here is kept and runs first, so whoever listened to the grid's focus
    // before still hears it.
    auto before = grid->OnFocusChanged;
    grid->OnFocusChanged = [this, before](TVirtualStringTree& t, PVirtualNode n) {
        if (before) before(t, n);
        Invalidate();
    };
}

void TGridToolbar::SetEdGrid(TrStringGridEd* grid) {
    if (grid == FEdGrid) return;
    // This comes before the old grid is let go, so a refused grid leaves the present link whole.
    // The same grid was sorted out above, since its handler is the bar's own and would look taken.
    if (grid && grid->OnSelectionMoved) throw std::runtime_error("The grid is already linked to another grid toolbar.");
    if (FEdGrid) {
        FEdGrid->OnSelectionMoved = nullptr;
        FEdGrid->RemoveFreeNotification(this);
    }
    FEdGrid = grid;
    if (grid) {
        grid->FreeNotification(this);
        grid->OnSelectionMoved = [this](TObject*) { EnableButtons(); };
    }
    EnableButtons();
    Renumber();
}

void TGridToolbar::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FEdGrid) {
        FEdGrid = nullptr; // the grid is going: its handler goes with it
        EnableButtons();
    }
}

void TGridToolbar::SetButtons(TGridButtons buttons) {
    if (buttons == FButtons) return;
    FButtons = buttons;
    EnableButtons();
}

void TGridToolbar::SetButtonsAlign(TAlign align) {
    if (align == FButtonsAlign) return;
    FButtonsAlign = align;
    EnableButtons();
}

void TGridToolbar::SetNumeration(bool on) {
    FNumeration = on;
    Renumber();
}

// Slots count shown buttons, not button numbers. Slot 2 on a top bar gives x = 2 + 2 * 24 = 50, so
// the button spans 50 to 72 across and 2 to 24 down.
RECT TGridToolbar::ButtonRect(int slot) const {
    const int step = slot * (kButton + 2);
    int x = 2, y = 2;
    switch (FButtonsAlign) {
        case alTop:
            x += step;
            break;
        case alBottom:
            x += step;
            y = Height() - kButton - 2;
            break;
        case alRight:
            x = Width() - kButton - 2;
            y += step;
            break;
        default: // alLeft and anything else: a column at the left
            y += step;
            break;
    }
    return RECT{x, y, x + kButton, y + kButton};
}

int TGridToolbar::ButtonAt(int x, int y) const {
    int slot = 0;
    for (int b = gbNew; b <= gbMoveDown; ++b) {
        // A hidden button takes no slot: with the default set gbEdit is off, so gbCopy, number 3,
        // sits in slot 2. Paint must count the same way, or clicks would land on the wrong button.
        if (!(FButtons & GridButtonBit(TGridButton(b)))) continue;
        const RECT r = ButtonRect(slot++);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return b;
    }
    return -1;
}

// FEdGrid must be set; ButtonEnabled checks that before it calls.
bool TGridToolbar::EdButtonEnabled(TGridButton b) const {
    const TrStringGridEd& g = *FEdGrid;
    const int data = g.RowCount() - g.FixedRows(), row = g.Row();
    switch (b) {
        case gbNew:
        case gbEdit:
            return true;
        case gbDelete:
        case gbCopy:
            return data > 1 || (data == 1 && !g.RowEmpty(g.FixedRows()));
        case gbMoveUp:
            return row > g.FixedRows();
        case gbMoveDown:
            return row < g.RowCount() - 1;
    }
    return false;
}

bool TGridToolbar::ButtonEnabled(TGridButton b) const {
    if (FEdGrid) return EdButtonEnabled(b);
    if (!FGrid || !FGrid->EditMode()) return false;
    const int row = FGrid->Row(), n = static_cast<int>(FGrid->rows.size());
    switch (b) {
        case gbNew:
            return true;
        case gbDelete:
        case gbEdit:
        case gbCopy:
            return row >= 0;
        case gbMoveUp:
            return row > 0;
        case gbMoveDown:
            return row >= 0 && row < n - 1;
    }
    return false;
}

void TGridToolbar::EnableButtons() {
    // the buttons are painted in the states the grid gives them now
    Invalidate();
}

// Needs a grid, Numeration on and at least one fixed column, because the numbers overwrite column
// 0. With one fixed row, row 1 gets 1 - 1 + 1 = 1.
void TGridToolbar::Renumber() {
    if (!FEdGrid || !FNumeration || FEdGrid->FixedCols() < 1) return;
    for (int r = FEdGrid->FixedRows(); r < FEdGrid->RowCount(); ++r)
        FEdGrid->SetCell(0, r, std::to_wstring(r - FEdGrid->FixedRows() + 1));
}

void TGridToolbar::PressEd(TGridButton b) {
    TrStringGridEd& g = *FEdGrid;
    const int row = g.Row();
    switch (b) {
        case gbNew:
            g.InsertRowEx(row, true);
            if (OnNewRow) OnNewRow(this);
            break;
        case gbDelete:
            g.DeleteRowEx(row);
            break;
        case gbEdit:
            break; // the event is the whole action
        case gbCopy:
            g.InsertRowEx(row, true);
            for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, row, g.Cell(c, row + 1));
            break;
        case gbMoveUp:
            g.MoveRowEx(row, row - 1);
            break;
        case gbMoveDown:
            g.MoveRowEx(row, row + 1);
            break;
    }
    // Inserting, deleting or moving shifts the rows, and Copy also copies column 0, so the numbers
    // are written anew after the action.
    Renumber();
    EnableButtons();
}

void TGridToolbar::Press(TGridButton b) {
    bool allow = true;
    if (OnButtonClick) OnButtonClick(this, b, allow);
    // The state is read after the handler, so what it changed in the grid counts. Passing this
    // test without an editable grid also proves that FGrid is set, which the code below relies on.
    if (!allow || !ButtonEnabled(b)) return;
    if (FEdGrid) {
        PressEd(b);
        return;
    }
    const int row = FGrid->Row();
    switch (b) {
        case gbNew: {
            const int at = static_cast<int>(FGrid->rows.size());
            FGrid->InsertRow(at, {});
            if (OnNewRow) OnNewRow(this);
            break;
        }
        case gbDelete:
            FGrid->DeleteRow(row);
            break;
        case gbEdit:
            FGrid->EditCell(row, 0);
            break;
        case gbCopy: {
            // The cells are copied out first, because InsertRow grows rows and a reference into it
            // could dangle.
            std::vector<std::wstring> copy = FGrid->rows[std::size_t(row)];
            FGrid->InsertRow(row + 1, std::move(copy));
            break;
        }
        case gbMoveUp:
            FGrid->MoveRow(row, row - 1);
            break;
        case gbMoveDown:
            FGrid->MoveRow(row, row + 1);
            break;
    }
    Invalidate();
    // InsertRow, DeleteRow and MoveRow do not report a change themselves, so it is reported here,
    // after the grid is up to date.
    if (FGrid->OnCellChanged) FGrid->OnCellChanged();
}

void TGridToolbar::Paint(HDC dc, const RECT& client) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HIMAGELIST images = FImages;
    // The function may be empty and may return no list; the bar then shows its frames without
    // glyphs.
    if (!images && DefaultImages()) images = DefaultImages()();
    int slot = 0;
    for (int b = gbNew; b <= gbMoveDown; ++b) {
        if (!(FButtons & GridButtonBit(TGridButton(b)))) continue;
        const RECT r = ButtonRect(slot++);
        const bool on = ButtonEnabled(TGridButton(b));
        RECT edge = r;
        ::DrawEdge(dc, &edge, on ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        if (!images) continue;
        // The image's left half is the enabled glyph, the right half the greyed one.
        IMAGELISTDRAWPARAMS p{};
        p.cbSize = sizeof(p);
        p.himl = images;
        p.i = b;
        p.hdcDst = dc;
        // Centres the 14 pixel glyph: (22 - 14) / 2 = 4 pixels from the button's edge.
        p.x = r.left + (kButton - 14) / 2;
        p.y = r.top + (kButton - 14) / 2;
        p.cx = 14;
        p.cy = 14;
        p.xBitmap = on ? 0 : 14;
        p.rgbBk = CLR_NONE;
        p.fStyle = ILD_TRANSPARENT;
        ::ImageList_DrawIndirect(&p);
    }
}

void TGridToolbar::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONUP) {
        const int b = ButtonAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        if (b >= 0) Press(TGridButton(b));
    } else if (m.Msg == WM_MOUSEMOVE) {
        // each button's hint: "Add new row", "Delete row" ...
        static const wchar_t* const hints[] = {L"Add new row", L"Delete row",  L"Edit row",
                                               L"Copy row",    L"Move row up", L"Move row down"};
        const int b = ButtonAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        // hints is indexed by button number, so its order must follow TGridButton. Off the buttons
        // the hint is emptied, or the last one would linger.
        SetHint(b >= 0 ? hints[b] : L"");
    }
    TCustomControl::WndProc(m);
}

} // namespace qv
