/*
 * Draws list items with a check box before each text and keeps the checks in a vector beside the
 * items. Reading or writing a check first calls Fit, which gives the vector the length of the item
 * list. A click on the box, or Space, runs the base handling and then ClickCheck, which flips the
 * check through SetChecked and calls OnClickCheck; SetChecked by itself calls no event. CheckRect,
 * DrawItem and the click test share the same left margin and box size, so they must change
 * together.
 */
#include "ui/vcl/win/CheckLst.h"

#include <windowsx.h>

namespace qv {

namespace {
constexpr int kBox = 13;
}

QV_IMPLEMENT_CLASS(TCheckListBox);
void TCheckListBox::DefineProps(TClassBuilder<TCheckListBox>& b) {
    b.Prop(L"OnClickCheck", &TCheckListBox::OnClickCheck);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {}

void TCheckListBox::CreateParams(TCreateParams& p) {
    TListBox::CreateParams(p);
    p.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

// Entries added here start unchecked. It is const because Checked needs it, hence the mutable
// vector.
void TCheckListBox::Fit() const { FChecked.resize(std::size_t(std::max(0, Items()->Count())), false); }

bool TCheckListBox::Checked(int i) const {
    Fit();
    return i >= 0 && i < int(FChecked.size()) && FChecked[std::size_t(i)];
}

void TCheckListBox::SetChecked(int i, bool v) {
    Fit();
    if (i < 0 || i >= int(FChecked.size()) || FChecked[std::size_t(i)] == v) return;
    FChecked[std::size_t(i)] = v;
    if (FHandle) {
        RECT r{};
        ::SendMessageW(FHandle, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        ::InvalidateRect(FHandle, &r, TRUE);
    }
}

void TCheckListBox::ClickCheck(int i) {
    if (i < 0 || i >= Items()->Count() || !Enabled()) return;
    SetChecked(i, !Checked(i));
    if (OnClickCheck) OnClickCheck(this);
}

RECT TCheckListBox::CheckRect(int i) const {
    RECT r{};
    if (FHandle) ::SendMessageW(FHandle, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    // Centres the box: in a row 19 high it starts (19 - 13) / 2 = 3 below the top.
    const int top = r.top + (r.bottom - r.top - kBox) / 2;
    return RECT{r.left + 2, top, r.left + 2 + kBox, top + kBox};
}

bool TCheckListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
    // The item is -1 when an empty list is drawn for its focus.
    if (int(dis.itemID) < 0) return false;
    HDC dc = dis.hDC;
    const bool selected = dis.itemState & ODS_SELECTED;
    RECT r = dis.rcItem;
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
    const int i = int(dis.itemID);
    RECT box{r.left + 2, r.top + (r.bottom - r.top - kBox) / 2, 0, 0};
    box.right = box.left + kBox;
    box.bottom = box.top + kBox;
    ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (Checked(i) ? DFCS_CHECKED : 0) | DFCS_FLAT);
    RECT t{box.right + 4, r.top, r.right, r.bottom};
    const std::wstring text = i < Items()->Count() ? Items()->Get(i) : std::wstring();
    SIZE ext{};
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &ext);
    // The highlight spans the text alone, cut at the row's right edge, and leaves the box clear.
    RECT hl{t.left - 1, r.top, std::min<LONG>(r.right, t.left + ext.cx + 2), r.bottom};
    if (selected) ::FillRect(dc, &hl, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : (Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
    ::DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (dis.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &hl);
    ::SelectObject(dc, old);
    return true;
}

void TCheckListBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        // A quick second click arrives as a double click and must flip the check too.
        case WM_LBUTTONDBLCLK: {
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            const LRESULT hit = ::SendMessageW(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
            const int i = int(LOWORD(hit));
            TListBox::WndProc(m);
            // Clicks count up to x = 16: the box and two pixels on either side.
            if (!HIWORD(hit) && x < 2 + kBox + 2) ClickCheck(i);
            return;
        }
        case WM_KEYDOWN:
            if (m.WParam == VK_SPACE) {
                TListBox::WndProc(m);
                ClickCheck(ItemIndex());
                return;
            }
            break;
        default:
            break;
    }
    TListBox::WndProc(m);
}

} // namespace qv
