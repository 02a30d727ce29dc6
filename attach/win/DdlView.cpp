#include "attach/win/DdlView.h"

#include "ui/TabIcons.h"

#include "module/TextCompare.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <map>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/Subclass.h"
#include "ui/PanBmp.h"
#include "ui/PanMenu.h"
#include "ui/win/PanWnd.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {

namespace {

// Scintilla's messages the panes use.
enum : UINT {
    sciSelectAll = 2013,
    sciGotoPos = 2025,
    sciStyleSetBack = 2052,
    sciStyleSetSize = 2055,
    sciStyleSetFont = 2056,
    sciGetLineEndPosition = 2136,
    sciGetFirstVisibleLine = 2152,
    sciGetLineCount = 2154,
    sciPointXFromPosition = 2164,
    sciCopy = 2178,
    sciSetReadOnly = 2171,
    sciSetWrapMode = 2268,
    sciSetEdgeMode = 2363,
    sciSetCursor = 2386,
    sciSetXOffset = 2397,
    sciGetXOffset = 2398,
    sciSetScrollWidthTracking = 2516,
    sciSetFirstVisibleLine = 2613,
};
constexpr COLORREF kCream = 0xF0FBFF;
constexpr int kWmNullView = 55; // WM_NULL wParam: which view is this memo's

// The views by memo window: a memo's view is looked up here, never taken from a message.
std::map<HWND, TDdlView*>& Views() {
    static std::map<HWND, TDdlView*> v;
    return v;
}

// The six corner images in three looks (normal, hot, disabled), from the resource pictures
// "bmpBfB", "bmpBfF" (back and forward, each with its disabled look), "bmpSysCopy",
// "bmpSysCopyEd", "bmpDiffE" and "bmpDiffF" (never disabled: their normal look stands in), put
// once on cream.
class TCornerImages {
public:
    HDC dc = nullptr;
    TCornerImages() {
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bmp = ::CreateCompatibleBitmap(screen, kDdlButtonsW, 14 * 3);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc, bmp);
        RECT all{0, 0, kDdlButtonsW, 14 * 3};
        HBRUSH bg = ::CreateSolidBrush(kCream);
        ::FillRect(dc, &all, bg);
        ::DeleteObject(bg);
        static const wchar_t* const kNames[6] = {L"bmpBfB",       L"bmpBfF",   L"bmpSysCopy",
                                                 L"bmpSysCopyEd", L"bmpDiffE", L"bmpDiffF"};
        for (int look = 0; look < 3; ++look)
            for (int b = 1; b <= 6; ++b) {
                const int state = look == 2 && b > dbForward ? 0 : look;
                if (const TPixmap* p = FindBitmapResource(kNames[b - 1] + std::to_wstring(state)))
                    Put(*p, (b - 1) * kDdlButtonW, look * 14);
            }
    }
    ~TCornerImages() {
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }

private:
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    // The picture's white ground becomes cream.
    void Put(const TPixmap& p, int x, int y) {
        for (int py = 0; py < p.height && py < 14; ++py)
            for (int px = 0; px < p.width && px < kDdlButtonW; ++px) {
                const TColor c = p.Pixel(px, py);
                ::SetPixel(dc, x + px, y + py, c == clWhite ? kCream : COLORREF(c));
            }
    }
};

TCornerImages& CornerImages() {
    static TCornerImages images;
    return images;
}

} // namespace

// The memo's messages, through the pane: taken over once the memo exists and given back
// before the pane goes.
class TPlainTextView::TMemoHook : public TSubclass {
public:
    TMemoHook(HWND w, TPlainTextView& v) : TSubclass(w, true), view(v) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT res = 0;
        if (view.MemoPre(msg, wParam, lParam, res)) return res;
        res = TSubclass::WndProc(msg, wParam, lParam);
        view.MemoPost(msg, wParam, lParam, res);
        return res;
    }
    TPlainTextView& view;
};

TPlainTextView::~TPlainTextView() { hook.reset(); }

void TPlainTextView::OnResize() {
    TDockableDataPan::OnResize();
    if (memo && ::IsWindow(memo))
        ::SetWindowPos(memo, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TPlainTextView::MakeMemo(int dbType) {
    if (memo) return true;
    if (!RegisterSynMemoClasses()) return false;
    memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                             PanelWidth(), PanelHeight(), Window(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!memo) return false;
    TSqlDialect d;
    if (dbType >= 0 && SqlDialectFor(dbType, d)) SetMemoSqlLexer(memo, d);
    SetMemoGutter(memo, false);
    for (int style = 0; style < 64; ++style) {
        ::SendMessageW(memo, sciStyleSetBack, style, kCream);
        ::SendMessageA(memo, sciStyleSetFont, style, LPARAM("Courier New"));
        ::SendMessageW(memo, sciStyleSetSize, style, 8);
    }
    ::SendMessageW(memo, sciSetWrapMode, 0, 0);
    ::SendMessageW(memo, sciSetEdgeMode, 0, 0);
    ::SendMessageW(memo, sciSetScrollWidthTracking, 1, 0);
    ::SendMessageW(memo, sciSetReadOnly, 1, 0);
    hook = std::make_unique<TMemoHook>(memo, *this);
    return true;
}

void TPlainTextView::SetPage(const std::wstring& text, int dbType) {
    if (!MakeMemo(dbType)) return;
    ::SendMessageW(memo, sciSetReadOnly, 0, 0);
    ::SetWindowTextW(memo, text.c_str());
    ::SendMessageW(memo, sciSetReadOnly, 1, 0);
    ::SendMessageW(memo, sciGotoPos, 0, 0);
}

std::wstring TPlainTextView::Text() const {
    if (!memo) return {};
    std::wstring s(size_t(::GetWindowTextLengthW(memo)) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(memo, s.data(), int(s.size()))));
    return s;
}

bool TPlainTextView::SaveData(const std::wstring& fileName, int format) {
    if (format != 0 && format != 1) return false;
    return WriteUserText(fileName, Text()).empty();
}

void TPlainTextView::MenuClick(int code) {
    if (!memo) return;
    if (code == 1) ::SendMessageW(memo, sciCopy, 0, 0);
    if (code == 2) ::SendMessageW(memo, sciSelectAll, 0, 0);
}

void TPlainTextView::ShowPopup(int x, int y) {
    TPanMenu menu;
    menu.AddItem(1, L"Copy\tCtrl+C");
    menu.AddItem(2, L"Select All\tCtrl+A");
    AddCustomCommands(menu, L"", true, false);
    HMENU h = BuildPanMenu(menu);
    const int code = int(TrackMenuWithPictures(h, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, memo));
    ::DestroyMenu(h);
    if (code <= 0) return;
    if (RunCustomCommandItem(code)) return;
    MenuClick(code);
}

bool TPlainTextView::MemoPre(UINT msg, WPARAM, LPARAM lParam, LRESULT& res) {
    if (msg == WM_CONTEXTMENU) {
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (p.x == -1 && p.y == -1) {
            p = {10, 10};
            ::ClientToScreen(memo, &p);
        }
        ShowPopup(p.x, p.y);
        res = 0;
        return true;
    }
    return false;
}

void TPlainTextView::MemoPost(UINT, WPARAM, LPARAM, LRESULT&) {}

// The DDL view.

TDdlView::~TDdlView() {
    // The list owns its targets: one it freed already (a list going first) is not freed again.
    if (reditTrm && TargetList && TargetList->Remove(reditTrm)) delete reditTrm;
    reditTrm = nullptr;
    if (memo) Views().erase(memo);
    if (memoTip && ::IsWindow(memoTip)) ::DestroyWindow(memoTip);
    memoTip = nullptr;
    hook.reset();
}

void TDdlView::SetMemoHint(const wchar_t* text) {
    if (!memo) return;
    if (!memoTip) {
        if (!text || !*text) return;
        memoTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                                    0, 0, 0, memo, nullptr, nullptr, nullptr);
        if (!memoTip) return;
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        ti.hwnd = memo;
        ti.uId = UINT_PTR(memo);
        ti.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(memoTip, TTM_ADDTOOLW, 0, LPARAM(&ti));
    }
    ::SendMessageW(memoTip, TTM_POP, 0, 0);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = memo;
    ti.uId = UINT_PTR(memo);
    ti.lpszText = const_cast<wchar_t*>(text ? text : L"");
    ::SendMessageW(memoTip, TTM_UPDATETIPTEXTW, 0, LPARAM(&ti));
    ::SendMessageW(memoTip, TTM_ACTIVATE, text && *text ? TRUE : FALSE, 0);
}

TDdlView* TDdlView::OfMemo(HWND wnd) {
    auto it = Views().find(wnd);
    return it == Views().end() ? nullptr : it->second;
}

void TDdlView::SetEditorWnd(HWND wnd) {
    TPlainTextView::SetEditorWnd(wnd);
    AttachTarget();
}

void TDdlView::AttachTarget() {
    if (reditTrm || !memo || !TargetList) return;
    TTargetManager* ref = TTargetManager::Get(GetEditorWnd());
    if (!ref || ref->code == tmDdlView) return;
    reditTrm = GuardBoundary(
        static_cast<TTargetManager*>(nullptr), [] { return std::wstring(L"DDL view target"); },
        [&] { return TTargetManager::CreateRef(ref, memo, true, nullptr); });
    if (!reditTrm) return;
    TargetList->trgList.push_back(reditTrm);
    TAssistManager* am = reditTrm->AssistMng();
    TSqlDialect d;
    if (am && am->dbm && SqlDialectFor(int(am->dbm->dbType), d)) SetMemoSqlLexer(memo, d);
}

TTargetManager* TDdlView::Redit() const {
    return reditTrm && TargetList && TargetList->Contains(reditTrm) ? reditTrm : nullptr;
}

TDdlPage TDdlView::Shown() const {
    TDdlPage p;
    p.body = Text();
    p.capt = FTabCaption;
    p.iconId = curIcon;
    if (memo) {
        p.scrollH = int(::SendMessageW(memo, sciGetXOffset, 0, 0));
        p.scrollV = int(::SendMessageW(memo, sciGetFirstVisibleLine, 0, 0));
    }
    return p;
}

void TDdlView::ReplacePage(const std::wstring& caption, const std::wstring& text, int icon) {
    hist.SaveCurrent(Shown());
    if (TTargetManager* t = Redit()) t->DoCmd(cmdClearBookmarks, 0);
    SetPage(text, -1);
    if (memo) {
        ::SendMessageW(memo, sciSetFirstVisibleLine, 0, 0);
        ::SendMessageW(memo, sciSetXOffset, 0, 0);
    }
    curIcon = icon;
    SetIcon(GetRsrcBmp(DdlTabIcon(curIcon), clBlack));
    SetCaption(caption);
    SetHint(DdlHintOf(caption));
    if (memo) ::InvalidateRect(memo, nullptr, FALSE);
}

void TDdlView::ShowStored(const TDdlPage& p) {
    if (!memo) return;
    ::SendMessageW(memo, WM_SETREDRAW, FALSE, 0);
    if (TTargetManager* t = Redit()) t->DoCmd(cmdClearBookmarks, 0);
    curIcon = p.iconId;
    SetIcon(GetRsrcBmp(DdlTabIcon(curIcon), clBlack));
    SetCaption(p.capt);
    SetHint(DdlHintOf(p.capt));
    SetPage(p.body, -1);
    ::SendMessageW(memo, sciSetFirstVisibleLine, p.scrollV, 0);
    ::SendMessageW(memo, sciSetXOffset, p.scrollH, 0);
    ::SendMessageW(memo, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(memo, nullptr, TRUE);
}

void TDdlView::GoHistory(int d) {
    if (auto p = hist.Go(d, Shown())) ShowStored(*p);
}

void TDdlView::Compare(bool withFile) {
    std::wstring otherPath, otherTitle;
    // Files of this compare's own: a compare program still showing an earlier pair keeps it.
    auto tempFile = [](const wchar_t* side) {
        std::wstring error;
        const std::wstring f = NewTempFile(std::wstring(L"qvDdl_") + side + L"_", L".sql", error);
        if (f.empty())
            ShowError(error);
        else
            DeleteFileAtExit(f);
        return f;
    };
    const std::wstring mine = tempFile(L"view");
    if (mine.empty()) return;
    if (withFile) {
        wchar_t file[MAX_PATH] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = memo;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrFilter = L"SQL Files (*.sql)\0*.sql\0All Files (*.*)\0*.*\0";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        if (!::GetOpenFileNameW(&ofn)) return;
        otherPath = otherTitle = file;
    } else {
        HWND ed = Redit() ? Redit()->ddlTrm : GetEditorWnd();
        TTargetManager* t = TTargetManager::Get(ed);
        if (!t || !t->edit || !t->edit->ec) return;
        otherPath = tempFile(L"editor");
        if (otherPath.empty()) return;
        otherTitle = L"Editor";
        if (const std::wstring error = WriteUserText(otherPath, t->edit->ec->GetText()); !error.empty()) {
            ShowError(error);
            return;
        }
    }
    if (const std::wstring error = WriteUserText(mine, Text()); !error.empty()) {
        ShowError(error);
        return;
    }
    auto* root = TargetList && TargetList->prefs ? TargetList->prefs.get() : nullptr;
    const std::wstring tool = root && root->scsPrj ? root->scsPrj->GetDiffTool() : std::wstring();
    if (tool.empty()) {
        // Without a compare program of the user's the product's own compare shows them.
        if (ITextCompare* compare = TextCompare())
            compare->ShowFiles(mine, otherPath, FTabCaption, otherTitle);
        else
            ShowWarning(L"No compare program is set: choose one in the source control options.");
        return;
    }
    std::wstring cmd = FillToolCommand(tool, mine, otherPath, L"", FTabCaption, otherTitle);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ShowError(L"The compare program could not be started: " + cmd);
        return;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
}

void TDdlView::ButtonClick(int button) {
    switch (button) {
        case dbBack:
            GoHistory(-1);
            break;
        case dbForward:
            GoHistory(+1);
            break;
        case dbCopyAll:
            CopyTextToClipboard(Text());
            break;
        case dbCopyToEditor: {
            // Nothing when the opening editor's target is gone.
            TTargetManager* t = TTargetManager::Get(Redit() ? Redit()->ddlTrm : GetEditorWnd());
            if (t && TargetList && TargetList->Contains(t)) t->SetText(Text());
            break;
        }
        case dbCompareEditor:
            Compare(false);
            break;
        case dbCompareFile:
            Compare(true);
            break;
        default:
            break;
    }
}

void TDdlView::PaintButtons() {
    if (!memo) return;
    RECT rc{};
    ::GetClientRect(memo, &rc);
    bmOffs = 0;
    const int first = int(::SendMessageW(memo, sciGetFirstVisibleLine, 0, 0));
    const bool exists = first < int(::SendMessageW(memo, sciGetLineCount, 0, 0));
    const int lineEnd = int(::SendMessageW(memo, sciGetLineEndPosition, first, 0));
    const int lineW = int(::SendMessageW(memo, sciPointXFromPosition, 0, lineEnd));
    bottomBtns = DdlButtonsAtBottom(exists, rc.right, lineW);
    // A bookmark bar of the view's own target lies over the right edge: the buttons step aside.
    if (Redit()) {
        POINT test{rc.right - 8, bottomBtns ? rc.bottom - 8 : 10};
        ::ClientToScreen(memo, &test);
        if (HWND at = ::WindowFromPoint(test); at && at != memo) {
            bmOffs += 20;
            test.x -= 16;
            if (HWND at2 = ::WindowFromPoint(test); at2 && at2 != memo) bmOffs += 16;
        }
    }
    HDC dc = ::GetDC(memo);
    const TCornerImages& img = CornerImages();
    const int x0 = DdlButtonsX(rc.right, bmOffs), y0 = DdlButtonsY(rc.bottom, bottomBtns);
    for (int b = 1; b <= 6; ++b) {
        const int look = DdlButtonImage(b, curImg, hist);
        ::BitBlt(dc, x0 + (b - 1) * kDdlButtonW, y0, kDdlButtonW, 14, img.dc, (b - 1) * kDdlButtonW, look * 14,
                 SRCCOPY);
    }
    ::ReleaseDC(memo, dc);
}

void TDdlView::TrackButton(int x, int y, bool inside) {
    RECT rc{};
    ::GetClientRect(memo, &rc);
    const int b = inside ? DdlButtonAt(x, y, rc.right, rc.bottom, bmOffs, bottomBtns) : 0;
    if (b == curImg) return;
    curImg = b;
    ::InvalidateRect(memo, nullptr, FALSE);
    SetMemoHint(b ? DdlButtonHint(b) : nullptr);
    ::SendMessageW(memo, sciSetCursor, b ? 2 : WPARAM(-1), 0); // the arrow over a button, else the beam
}

bool TDdlView::MemoPre(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    if (msg == WM_LBUTTONDOWN && curImg > 0) {
        ButtonClick(curImg);
        res = 0;
        return true;
    }
    if (msg == WM_SHOWWINDOW && !wParam) {
        ::SendMessageW(memo, sciSetReadOnly, 0, 0);
        ::SetWindowTextW(memo, L"");
        ::SendMessageW(memo, sciSetReadOnly, 1, 0);
        hist.Clear();
        curImg = 0;
        SetMemoHint(nullptr);
    }
    return TPlainTextView::MemoPre(msg, wParam, lParam, res);
}

void TDdlView::MemoPost(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    switch (msg) {
        case WM_PAINT:
            PaintButtons();
            break;
        case WM_NULL:
            if (wParam == kWmNullView) res = 1; // a view's memo; the view itself is found by OfMemo
            break;
        case WM_MOUSEMOVE:
            TrackButton(short(LOWORD(lParam)), short(HIWORD(lParam)), true);
            break;
        case WM_KILLFOCUS:
        case WM_NCMOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_NCMOUSELEAVE:
            TrackButton(0, 0, false);
            break;
        default:
            break;
    }
}

TDdlView* ShowDdlView(HWND editorWnd, const std::wstring& caption, const std::wstring& text, int dbType,
                      const std::wstring& hint, TObjType kind) {
    if (TDdlView* v = TDdlView::OfMemo(editorWnd)) {
        v->ReplacePage(caption, text, DdlIconOf(kind));
        return v;
    }
    try {
        TDdlView* v = TDockablePan::CreateNew<TDdlView>(caption, hint.empty() ? DdlHintOf(caption) : hint,
                                                        &DdlTabIcon(DdlIconOf(kind)), editorWnd, 1, 0, dcEdBottom);
        v->curIcon = DdlIconOf(kind);
        v->SetPage(text, dbType);
        if (!v->memo) {
            LogWrite(L"DDL view of " + caption + L": its code view could not be made");
            return v;
        }
        Views()[v->memo] = v;
        v->SetEditorWnd(editorWnd);
        return v;
    } catch (const std::exception& e) {
        LogWrite(L"DDL view of " + caption + L": " + ExceptionText(e));
        return nullptr;
    }
}

TPlainTextView* ShowPlainTextView(HWND editorWnd, const std::wstring& caption, const std::wstring& hint, int) {
    try {
        return TDockablePan::CreateNew<TPlainTextView>(caption, hint, nullptr, editorWnd, 1, 0, dcEdBottom);
    } catch (const std::exception& e) {
        LogWrite(L"Text view " + caption + L": " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
