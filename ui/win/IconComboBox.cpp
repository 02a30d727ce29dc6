#include "ui/win/IconComboBox.h"

#include <string>

#include "ui/win/DrawnImages.h"

namespace qv {

QV_IMPLEMENT_CLASS(TIconComboBox);
void TIconComboBox::DefineProps(TClassBuilder<TIconComboBox>&) {}

void TIconComboBox::CreateParams(TCreateParams& p) {
    TComboBox::CreateParams(p);
    p.Style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
}

void TIconComboBox::CreateWnd() {
    TComboBox::CreateWnd();
    ::SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, 17);
}

bool TIconComboBox::DrawItem(const DRAWITEMSTRUCT& dis) {
    HDC dc = dis.hDC;
    RECT r = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis.itemID == UINT(-1)) return true;
    const int item = int(dis.itemID);
    const int image = ImageOf ? ImageOf(item) : -1;
    if (images && image >= 0) ImageList_Draw(images, image, dc, r.left + 2, r.top, ILD_TRANSPARENT);
    const std::wstring text = item < Items()->Count() ? Items()->Get(item) : std::wstring();
    RECT t{r.left + 23, r.top, r.right, r.bottom};
    HGDIOBJ old = ::SelectObject(dc, Font()->Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    if (dis.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
    return true;
}

HIMAGELIST DbKindImages() {
    static HIMAGELIST list = [] {
        HIMAGELIST l = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 16, 4);
        FillDbTypeImages(l);
        return l;
    }();
    return list;
}

} // namespace qv
