/*
 * Draws one small lettered tile per engine and hands the four out as a shared image list.
 */
#include "scs/win/ScsIconCombo.h"

#include "ui/vcl/win/ImgList.h"

namespace qv {

namespace {

// An engine's picture: a rounded tile in the engine's colour with its initial in white.
void DrawEngine(HDC dc, int index) {
    // Colours and letters share one index, and the mask keeps it within the four entries: 5 would
    // give entry 1.
    static const COLORREF kTile[4] = {RGB(40, 100, 190), RGB(120, 60, 170), RGB(220, 80, 40), RGB(20, 140, 130)};
    static const wchar_t kLetter[4] = {L'S', L'T', L'G', L'P'};
    HBRUSH b = ::CreateSolidBrush(kTile[index & 3]);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kTile[index & 3]);
    // The previous objects are kept and selected back, since GDI objects must not be deleted while
    // selected into a device context.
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
    // Built on the first call; later calls return the same handle, so callers must not destroy it.
    static HIMAGELIST list = MakeDrawnImageList(4, DrawEngine);
    return list;
}

} // namespace qv
