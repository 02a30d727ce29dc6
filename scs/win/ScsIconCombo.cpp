#include "scs/win/ScsIconCombo.h"

#include <string>

#include "ui/vcl/win/ImgList.h"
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

namespace {

// An engine's picture: a rounded tile in the engine's colour with its initial in white.
void DrawEngine(HDC dc, int index) {
    static const COLORREF kTile[4] = {RGB(40, 100, 190), RGB(120, 60, 170), RGB(220, 80, 40), RGB(20, 140, 130)};
    static const wchar_t kLetter[4] = {L'S', L'T', L'G', L'P'};
    HBRUSH b = ::CreateSolidBrush(kTile[index & 3]);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kTile[index & 3]);
    HGDIOBJ ob = ::SelectObject(dc, b), op = ::SelectObject(dc, pen);
    ::RoundRect(dc, 1, 1, 15, 15, 5, 5);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(b);
    ::DeleteObject(pen);
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Tahoma");
    HFONT f = ::CreateFontIndirectW(&lf);
    HGDIOBJ of = ::SelectObject(dc, f);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT r{1, 1, 15, 15};
    ::DrawTextW(dc, &kLetter[index & 3], 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, of);
    ::DeleteObject(f);
}

} // namespace

HIMAGELIST ScsEngineImages() {
    static HIMAGELIST list = MakeDrawnImageList(4, DrawEngine);
    return list;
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
