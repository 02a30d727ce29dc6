/*
 * Lays a Scintilla memo out on pages and draws them on a printer, into metafiles or into a bitmap
 * for the preview window. Everything goes through RenderMemoPages, which first formats the whole
 * text to count the pages and then, if asked, formats it again while drawing. The callers differ
 * in the device context, the page box and whether one page or all are wanted. The printer choice
 * is held in two static handles shared by the page set-up, printer set-up and print dialogs, so a
 * choice in one shows in the next. Measures are in device pixels, derived from margins in inches.
 */
#include "editors/win/EditorPrint.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "Scintilla.h"
#include "editors/win/EditFrm.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

// Null until a dialog is confirmed, which makes the system dialogs start from the default printer.
// A dialog may replace the memory block, so its handles are stored back after OK.
HGLOBAL& DevMode() {
    static HGLOBAL h = nullptr;
    return h;
}
HGLOBAL& DevNames() {
    static HGLOBAL h = nullptr;
    return h;
}

HFONT LineFont(const TPrintSetup& setup, int dpiY) {
    // A negative height asks for the character height without internal leading. The set-up's size
    // is in pixels at 96 dpi: 16 becomes 100 on a 600 dpi printer.
    return ::CreateFontW(-MulDiv(setup.fontPixels, dpiY, 96), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                         DEFAULT_QUALITY, FIXED_PITCH, setup.font.c_str());
}

// One header or footer line across the text's width: left, centred and right parts.
void DrawLine(HDC dc, const RECT& r, const TPrintLine& l) {
    RECT box = r;
    const UINT f = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_END_ELLIPSIS;
    if (!l.left.empty()) ::DrawTextW(dc, l.left.c_str(), -1, &box, f | DT_LEFT);
    if (!l.centre.empty()) ::DrawTextW(dc, l.centre.c_str(), -1, &box, f | DT_CENTER);
    if (!l.right.empty()) ::DrawTextW(dc, l.right.c_str(), -1, &box, f | DT_RIGHT);
}

} // namespace

TPrintSetup& EditorPrintSetup() {
    static TPrintSetup s;
    return s;
}

bool EditorPageSetup(HWND owner, TPrintSetup& setup) {
    PAGESETUPDLGW ps{sizeof(ps)};
    ps.hwndOwner = owner;
    ps.hDevMode = DevMode();
    ps.hDevNames = DevNames();
    ps.Flags = PSD_INTHOUSANDTHSOFINCHES | PSD_MARGINS;
    // The dialog counts in thousandths of an inch, so a margin of 0.75 is passed as 750 and
    // divided by 1000 on the way back. Cancel returns before the set-up is touched.
    ps.rtMargin = {LONG(setup.marginLeft * 1000), LONG(setup.marginTop * 1000), LONG(setup.marginRight * 1000),
                   LONG(setup.marginBottom * 1000)};
    if (!::PageSetupDlgW(&ps)) return false;
    DevMode() = ps.hDevMode;
    DevNames() = ps.hDevNames;
    setup.marginLeft = ps.rtMargin.left / 1000.0;
    setup.marginTop = ps.rtMargin.top / 1000.0;
    setup.marginRight = ps.rtMargin.right / 1000.0;
    setup.marginBottom = ps.rtMargin.bottom / 1000.0;
    if (ps.hDevMode) {
        // The orientation is not in the dialog's own structure but in the printer's DEVMODE, which
        // is movable memory and must be locked to be read.
        if (auto* dm = static_cast<DEVMODEW*>(::GlobalLock(ps.hDevMode))) {
            setup.landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
            ::GlobalUnlock(ps.hDevMode);
        }
    }
    return true;
}

bool EditorPrinterSetup(HWND owner) {
    PRINTDLGW pd{sizeof(pd)};
    pd.hwndOwner = owner;
    pd.hDevMode = DevMode();
    pd.hDevNames = DevNames();
    pd.Flags = PD_PRINTSETUP;
    if (!::PrintDlgW(&pd)) return false;
    DevMode() = pd.hDevMode;
    DevNames() = pd.hDevNames;
    return true;
}

// Returns the number of pages whether or not it draws. The context comes by value because the page
// number and the count are filled in here for the header and footer fields.
int RenderMemoPages(HDC dc, const TPageBox& page, HWND memo, const TPrintSetup& setup, TPrintContext ctx, int onlyPage,
                    bool draw, bool withPages) {
    const auto sci = [memo](UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(memo, m, w, l); };
    sci(SCI_SETPRINTCOLOURMODE, SC_PRINT_COLOURONWHITE);
    sci(SCI_SETPRINTWRAPMODE, setup.wordWrap ? SC_WRAP_WORD : SC_WRAP_NONE);
    sci(SCI_SETPRINTMAGNIFICATION, 0);
    HFONT font = LineFont(setup, page.dpiY);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const int lineH = tm.tmHeight + tm.tmExternalLeading;
    ::SelectObject(dc, oldFont);
    // The text's box: the margins, less what the printer cannot print at the sheet's edges.
    RECT text{int(setup.marginLeft * page.dpiX) - page.offsetX, int(setup.marginTop * page.dpiY) - page.offsetY,
              page.width - int(setup.marginRight * page.dpiX) + page.offsetX,
              page.height - int(setup.marginBottom * page.dpiY) + page.offsetY};
    // A margin smaller than the unprintable edge would give a negative position, so the box is
    // held to the area the device can print.
    text.left = std::max<LONG>(text.left, 0);
    text.top = std::max<LONG>(text.top, 0);
    text.right = std::min<LONG>(text.right, page.width);
    text.bottom = std::min<LONG>(text.bottom, page.height);
    const int headerH = lineH * static_cast<int>(setup.header.size());
    const int footerH = lineH * static_cast<int>(setup.footer.size());
    RECT body = text;
    body.top += headerH;
    body.bottom -= footerH;
    if (body.bottom - body.top < lineH * 2) body = text; // no room: the text only
    const Sci_Position length = static_cast<Sci_Position>(sci(SCI_GETLENGTH));

    // Pass 1 counts the pages, so that "#pages#" is known on the first one.
    auto layout = [&](bool drawing, int wanted) {
        int n = 0;
        Sci_Position pos = 0;
        do {
            ++n;
            const bool now = drawing && (wanted == 0 || wanted == n);
            if (now && withPages) ::StartPage(dc);
            if (now) {
                ctx.page = n;
                HGDIOBJ of = ::SelectObject(dc, font);
                ::SetBkMode(dc, TRANSPARENT);
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                RECT r{text.left, text.top, text.right, text.top + lineH};
                for (const std::wstring& l : setup.header) {
                    DrawLine(dc, r, LayPrintLine(l, ctx));
                    ::OffsetRect(&r, 0, lineH);
                }
                r = {text.left, body.bottom, text.right, body.bottom + lineH};
                for (const std::wstring& l : setup.footer) {
                    DrawLine(dc, r, LayPrintLine(l, ctx));
                    ::OffsetRect(&r, 0, lineH);
                }
                ::SelectObject(dc, of);
            }
            Sci_RangeToFormatFull fr{};
            fr.hdc = dc;
            fr.hdcTarget = dc;
            fr.rc = {body.left, body.top, body.right, body.bottom};
            fr.rcPage = {0, 0, page.width, page.height};
            fr.chrg = {pos, length};
            // The memo leaves its own mapping and font on the device: the header's are kept apart.
            const int saved = ::SaveDC(dc);
            const Sci_Position next =
                static_cast<Sci_Position>(sci(SCI_FORMATRANGEFULL, now ? 1 : 0, reinterpret_cast<LPARAM>(&fr)));
            ::RestoreDC(dc, saved);
            if (now && withPages) ::EndPage(dc);
            // An empty memo leaves here as well, after its single page has been counted, so the
            // count is at least 1.
            if (next <= pos) break; // nothing fitted: stop rather than loop
            pos = next;
        } while (pos < length && n < 100000);
        sci(SCI_FORMATRANGEFULL, 0, 0); // frees the cached layout
        return n;
    };
    ctx.pages = layout(false, 0);
    if (draw) layout(true, onlyPage);
    ::DeleteObject(font);
    return ctx.pages;
}

bool PrintMemo(HWND owner, HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, const std::wstring&,
               std::wstring& error) {
    error.clear();
    PRINTDLGW pd{sizeof(pd)};
    pd.hwndOwner = owner;
    pd.hDevMode = DevMode();
    pd.hDevNames = DevNames();
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE |
               (::SendMessageW(memo, SCI_GETSELECTIONEMPTY, 0, 0) ? PD_NOSELECTION : 0);
    if (!::PrintDlgW(&pd)) {
        // PrintDlgW returns false for Cancel and for a failure alike; the extended error is 0
        // after Cancel, and the error text then stays empty so that the caller shows nothing.
        if (const DWORD e = ::CommDlgExtendedError())
            error = L"The printer cannot be used (error " + std::to_wstring(e) + L").";
        return false;
    }
    DevMode() = pd.hDevMode;
    DevNames() = pd.hDevNames;
    HDC dc = pd.hDC;
    DOCINFOW di{sizeof(di)};
    di.lpszDocName = ctx.title.c_str();
    if (::StartDocW(dc, &di) <= 0) {
        ::DeleteDC(dc);
        error = L"The printer refused the document.";
        return false;
    }
    // HORZRES and VERTRES give the printable area, while margins are measured from the sheet's
    // edge; the physical offsets make up the difference.
    const TPageBox page{::GetDeviceCaps(dc, HORZRES),         ::GetDeviceCaps(dc, VERTRES),
                        ::GetDeviceCaps(dc, LOGPIXELSX),      ::GetDeviceCaps(dc, LOGPIXELSY),
                        ::GetDeviceCaps(dc, PHYSICALOFFSETX), ::GetDeviceCaps(dc, PHYSICALOFFSETY)};
    RenderMemoPages(dc, page, memo, setup, ctx, 0, true, true);
    ::EndDoc(dc);
    ::DeleteDC(dc);
    return true;
}

int PrintMemoToFiles(HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, const std::wstring& base,
                     std::wstring& error) {
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    // A4: 210 x 297 mm (the other way round in landscape).
    const int wMm = setup.landscape ? 297 : 210, hMm = setup.landscape ? 210 : 297;
    // Millimetres to pixels: at 96 dpi the 210 mm side becomes 210 * 960 / 254, rounded to 794.
    // The offsets stay 0, as a metafile has no unprintable edge.
    const TPageBox page{MulDiv(wMm, dpiX * 10, 254), MulDiv(hMm, dpiY * 10, 254), dpiX, dpiY};
    // The count is taken on the screen's device context with the same page box the metafiles use,
    // so the breaks are meant to fall alike.
    const int pages = RenderMemoPages(screen, page, memo, setup, ctx, 0, false, false);
    ::ReleaseDC(nullptr, screen);
    for (int n = 1; n <= pages; ++n) {
        const std::wstring name = base + L"-" + std::to_wstring(n) + L".emf";
        const RECT frame{0, 0, wMm * 100, hMm * 100}; // 0.01 mm
        HDC dc = ::CreateEnhMetaFileW(nullptr, name.c_str(), &frame, L"Quorvane\0Page\0");
        if (!dc) {
            error = L"Cannot write " + name;
            return 0;
        }
        RECT all{0, 0, page.width, page.height};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // StartPage and EndPage are left out, because the metafile itself is the page.
        RenderMemoPages(dc, page, memo, setup, ctx, n, true, false);
        // Closing completes the file on disk; deleting the returned handle afterwards frees the
        // handle and leaves the file.
        HENHMETAFILE mf = ::CloseEnhMetaFile(dc);
        if (!mf) {
            error = L"Cannot write " + name;
            return 0;
        }
        ::DeleteEnhMetaFile(mf);
    }
    return pages;
}

HBITMAP RenderPagePicture(HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, int pageNo, int width,
                          int* pages) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    const int height = setup.landscape ? width * 210 / 297 : width * 297 / 210;
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The sheet's resolution that makes an A4 page this wide.
    const int dpi = MulDiv(width, 254, (setup.landscape ? 297 : 210) * 10);
    const TPageBox page{width, height, dpi, dpi};
    const int n = RenderMemoPages(dc, page, memo, setup, ctx, pageNo, true, false);
    if (pages) *pages = n;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bmp;
}

namespace {

constexpr const wchar_t* kPreviewClass = L"TScrivletPrintPreview";

// The preview, given to its window.
class TPreview final : public TSmallWnd {
public:
    TPreview(HWND m, const TPrintSetup& s, const TPrintContext& c)
        : TSmallWnd(L"TScrivletPrintPreview"), memo(m), setup(s), ctx(c) {}
    HWND Create(HWND owner) {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
        wc.lpszClassName = kPreviewClass;
        if (!CreateWnd(wc, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 700, 900, owner))
            return nullptr;
        ::SetWindowTextW(wnd, L"Print Preview");
        return wnd;
    }

private:
    HWND memo;
    TPrintSetup setup;
    TPrintContext ctx;
    int page = 1, pages = 1;

    void Paint(HDC dc) override {
        RECT rc;
        ::GetClientRect(wnd, &rc);
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_APPWORKSPACE));
        // The document may be closed while the preview stays open; then only the background is
        // painted.
        if (!memo || !::IsWindow(memo)) return;
        // Leaves 20 pixels above and below the sheet and takes the width from the height: 860 high
        // gives 608 wide in portrait.
        const int h = std::max<int>(rc.bottom - 40, 100);
        const int w = setup.landscape ? h * 297 / 210 : h * 210 / 297;
        HBITMAP bmp = RenderPagePicture(memo, setup, ctx, page, w, &pages);
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, bmp);
        BITMAP bm{};
        ::GetObjectW(bmp, sizeof(bm), &bm);
        const int x = std::max<int>(10, (rc.right - bm.bmWidth) / 2);
        ::BitBlt(dc, x, 20, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ::DeleteObject(bmp);
        const std::wstring caption = L"Print Preview - page " + std::to_wstring(page) + L" of " +
                                     std::to_wstring(pages) + L" (Page Up, Page Down; Esc closes)";
        ::SetWindowTextW(wnd, caption.c_str());
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_KEYDOWN) return TSmallWnd::Proc(msg, wParam, lParam);
        if (wParam == VK_ESCAPE) {
            ::DestroyWindow(wnd);
            return 0;
        }
        // The limit is the count found by the last paint, so paging stops at the last page even
        // after the text has changed and been repainted.
        if (wParam == VK_NEXT && page < pages)
            ++page;
        else if (wParam == VK_PRIOR && page > 1)
            --page;
        ::InvalidateRect(wnd, nullptr, TRUE);
        return 0;
    }
};

} // namespace

bool ShowPrintPreview(HWND owner, HWND memo, const TPrintSetup& setup, const TPrintContext& ctx, std::wstring& error) {
    auto* p = new TPreview(memo, setup, ctx);
    // Until the window exists the object belongs to this function and is deleted here on failure;
    // after that it is handed to its window.
    if (!p->Create(owner)) {
        delete p;
        error = L"The print preview could not be opened.";
        return false;
    }
    p->GiveToWnd();
    return true;
}

} // namespace qv
