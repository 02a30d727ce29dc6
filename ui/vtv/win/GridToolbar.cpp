#include "ui/vtv/win/GridToolbar.h"

#include <windowsx.h>

namespace qv {

namespace {
constexpr int kButton = 22;
}

QV_IMPLEMENT_CLASS(TGridToolbar);
void TGridToolbar::DefineProps(TClassBuilder<TGridToolbar>&) {}

TGridToolbar::TGridToolbar(TComponent* owner) : TCustomControl(owner) {}

void TGridToolbar::SetGrid(TStringGrid* grid) {
    FGrid = grid;
    if (!grid) return;
    auto before = grid->OnFocusChanged;
    grid->OnFocusChanged = [this, before](TVirtualStringTree& t, PVirtualNode n) {
        if (before) before(t, n);
        Invalidate();
    };
}

void TGridToolbar::SetButtons(TGridButtons buttons) {
    FButtons = buttons;
    Invalidate();
}

void TGridToolbar::SetButtonsAlign(TAlign align) {
    FVertical = align == alRight;
    SetAlign(align);
    Invalidate();
}

RECT TGridToolbar::ButtonRect(int slot) const {
    const int x = FVertical ? 2 : 2 + slot * (kButton + 2), y = FVertical ? 2 + slot * (kButton + 2) : 2;
    return RECT{x, y, x + kButton, y + kButton};
}

int TGridToolbar::ButtonAt(int x, int y) const {
    int slot = 0;
    for (int b = gbNew; b <= gbMoveDown; ++b) {
        if (!(FButtons & GridButtonBit(TGridButton(b)))) continue;
        const RECT r = ButtonRect(slot++);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return b;
    }
    return -1;
}

bool TGridToolbar::ButtonEnabled(TGridButton b) const {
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

void TGridToolbar::Press(TGridButton b) {
    if (!ButtonEnabled(b)) return;
    const int row = FGrid->Row();
    switch (b) {
        case gbNew: {
            const int at = static_cast<int>(FGrid->rows.size());
            FGrid->InsertRow(at, {});
            if (OnNewRow) OnNewRow(at);
            break;
        }
        case gbDelete:
            FGrid->DeleteRow(row);
            break;
        case gbEdit:
            FGrid->EditCell(row, 0);
            break;
        case gbCopy: {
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
    if (FGrid->OnCellChanged) FGrid->OnCellChanged();
}

void TGridToolbar::Paint(HDC dc, const RECT& client) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    int slot = 0;
    for (int b = gbNew; b <= gbMoveDown; ++b) {
        if (!(FButtons & GridButtonBit(TGridButton(b)))) continue;
        const RECT r = ButtonRect(slot++);
        const bool on = ButtonEnabled(TGridButton(b));
        RECT edge = r;
        ::DrawEdge(dc, &edge, on ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        if (!FImages) continue;
        // The image's left half is the enabled glyph, the right half the greyed one.
        IMAGELISTDRAWPARAMS p{};
        p.cbSize = sizeof(p);
        p.himl = FImages;
        p.i = b;
        p.hdcDst = dc;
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
    }
    TCustomControl::WndProc(m);
}

} // namespace qv
