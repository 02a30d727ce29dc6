// The host bars object of the .NET add-ins (met by the stand-in of tools/hostbarsstandin) and
// the product's buttons in a plain host toolbar: what each receives, the rules of when, and
// that their commands reach the target.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>

#include "edit/win/EditChoiceWin.h"
#include "attach/win/EditorDocks.h"
#include "attach/win/HostBars.h"
#include "attach/win/HostMenu.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/hostbarsstandin/HostBarsStandIn.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

int gBoxes = 0;
std::wstring gLastBox;

// A host target served through the bars: its menu is a small table build.
struct BarsTarget : IMenuTarget {
    HWND wnd;
    TTargetType code;
    TTargetPref pref{nullptr};
    explicit BarsTarget(HWND w, TTargetType c) : wnd(w), code(c) {}
    HWND TargetWindow() override { return wnd; }
    TTargetType TargetCode() override { return code; }
    TProductMenu BuildProductMenu(bool) override { return {}; }
    const TTargetPref* MenuPref() override { return &pref; }
    void FillBars(THostBarsSink& sink) override {
        TMenuSource s;
        s.hasTarget = true;
        s.code = code;
        s.pref = &pref;
        s.state = [](uint32_t cmd) { return cmd == 60965 ? 3 : 0; };
        s.pad = PadCaption;
        s.snippets = {{L"sel", L"select"}};
        BuildBarsMenu(s, sink);
    }
};

HWND Plain(HWND parent = nullptr) {
    return ::CreateWindowExW(0, L"STATIC", L"editor", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 300,
                             200, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

UINT_PTR PostedCommand(HWND wnd) {
    MSG m;
    UINT_PTR id = 0;
    while (::PeekMessageW(&m, wnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) id = m.wParam;
    return id;
}

} // namespace

TEST(HostBars, TheAddInsObjectGetsTheMenuToolbarAndTarget) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // S_FALSE when the thread has it already
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        ++gBoxes;
        gLastBox = text;
        return 1;
    };
    FreePopupUnit();
    HWND top = Plain();
    HWND edA = Plain(top), edB = Plain(top);

    // No add-in for Access here: one warning per process (another test may have had it), and
    // the target keeps working.
    {
        BarsTarget access(edA, tmAccess);
        UpdateHostMenu(access, tiFull, false, false);
        const int first = gBoxes;
        EXPECT_LE(first, 1);
        if (first == 1) {
            EXPECT_NE(gLastBox.find(L" failed to load Quorvane.Mso.dll."), std::wstring::npos)
                << std::string(gLastBox.begin(), gLastBox.end());
        }
        UpdateHostMenu(access, tiFull, false, false);
        EXPECT_EQ(gBoxes, first) << "once per process";
        EXPECT_EQ(HostBars(), nullptr);
        ForgetMenuTarget(&access);
    }

    TBarsStandIn bars;
    ASSERT_TRUE(RegisterBarsStandIn(bars, HostBarsClassId(hbSms))); // this program is no devenv.exe
    BarsTarget a(edA, tmVsEdit), b(edB, tmVsEdit);
    a.pref.integr = tiContext;
    a.pref.showToolbar = true;
    a.pref.tbCommands = {60894, 0, 60899};
    UpdateHostMenu(a, tiContext, false, true);
    ASSERT_EQ(HostBars(), static_cast<IQvHostBars*>(&bars));
    EXPECT_FALSE(bars.showMenu);
    EXPECT_TRUE(bars.showCtx);
    EXPECT_TRUE(bars.showToolbar);
    EXPECT_EQ(bars.target, edA);
    ASSERT_GE(bars.calls.size(), 3u);
    EXPECT_EQ(bars.calls[0], L"ShowBars");
    EXPECT_EQ(bars.calls[1], L"SetTarget") << "focus counts only once the object exists";
    EXPECT_EQ(bars.calls[2], L"AddToolbarItem") << "the toolbar before the menu";
    ASSERT_EQ(bars.toolbar.size(), 3u);
    EXPECT_EQ(bars.toolbar[0].text, L"Show Code Assistance");
    EXPECT_TRUE(bars.toolbar[0].bitmap);
    EXPECT_TRUE(bars.toolbar[1].text.empty() && bars.toolbar[1].cmd == 0 && !bars.toolbar[1].bitmap);

    // The menu the host shows: the product items in table order, submenus under their holders.
    const auto& menu0 = bars.menus[0];
    ASSERT_GT(menu0.size(), 20u);
    EXPECT_EQ(menu0[0].text.substr(0, 20), L"Show Code Assistance");
    EXPECT_TRUE(menu0[0].bitmap) << "the row's picture by the menu drawing's lookup";
    int snippetsMenu = 0;
    for (const auto& it : menu0)
        if (it.cmd == 60960) snippetsMenu = it.subNo;
    ASSERT_NE(snippetsMenu, 0);
    bool padded = false;
    for (const auto& it : bars.menus[snippetsMenu])
        if (it.cmd == int(CmdValue(60963, 1))) {
            padded = it.text.size() > 10 && it.text.substr(0, 4) == L"sel " && it.text.ends_with(L"select");
            EXPECT_EQ(it.text.find(L'\t'), std::wstring::npos);
        }
    EXPECT_TRUE(padded) << "the snippet caption padded with blanks to its right caption";
    HMENU shown = bars.MakeMenu(0);
    EXPECT_EQ(::GetMenuItemCount(shown), int(menu0.size()));
    ::DestroyMenu(shown);
    // A chosen item sends its command to the active editor.
    PostedCommand(edA);
    ASSERT_TRUE(bars.Click(0, 0));
    EXPECT_EQ(PostedCommand(edA), UINT_PTR(60894));

    // Focus moving to another editor only retargets; the menu is not rebuilt.
    bars.Clear();
    UpdateHostMenu(b, tiContext, false, true);
    ASSERT_EQ(bars.calls.size(), 1u);
    EXPECT_EQ(bars.calls[0], L"SetTarget focus");
    EXPECT_EQ(bars.target, edB);
    // B losing the focus outside devenv.exe keeps it as the bars' target; destroyed, it detaches.
    UpdateHostMenu(b, tiContext, true, true);
    EXPECT_EQ(bars.target, edB);
    UpdateHostMenu(b, tiContext, true, false);
    EXPECT_EQ(bars.target, nullptr);
    EXPECT_EQ(bars.calls.back(), L"SetTarget(none)");

    // Unloading finishes and releases the object once.
    const long refs = bars.refs;
    ForgetMenuTarget(&a);
    ForgetMenuTarget(&b);
    FreePopupUnit();
    EXPECT_EQ(bars.finished, 1);
    EXPECT_EQ(bars.refs, refs - 1);
    EXPECT_EQ(HostBars(), nullptr);
    RevokeBarsStandIn();
    ::DestroyWindow(top);
    SysSeams().msgBox = nullptr;
}

namespace {

int gCountAtClose = -1;
HWND gToolbar = nullptr;
// The host's own handling of WM_CLOSE sees the toolbar as the product leaves it.
LRESULT CALLBACK NppProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) gCountAtClose = int(::SendMessageW(gToolbar, TB_BUTTONCOUNT, 0, 0));
    return ::DefWindowProcW(w, msg, wp, lp);
}

// A main window in the manner of Notepad++: a rebar holding the toolbar, an editor below.
struct NppHost {
    HWND main = nullptr, rebar = nullptr, toolbar = nullptr, edit = nullptr;
    HIMAGELIST images = nullptr;
    NppHost() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
        ::InitCommonControlsEx(&icc);
        WNDCLASSW wc{};
        wc.lpfnWndProc = NppProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = L"QvNppLikeMain";
        ::RegisterClassW(&wc);
        main = ::CreateWindowExW(0, wc.lpszClassName, L"new 1 - Notepad++", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                 760, 320, nullptr, nullptr, wc.hInstance, nullptr);
        rebar = ::CreateWindowExW(0, REBARCLASSNAMEW, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | RBS_VARHEIGHT | CCS_NODIVIDER, 0, 0, 0, 0,
                                  main, nullptr, wc.hInstance, nullptr);
        toolbar = ::CreateWindowExW(
            0, TOOLBARCLASSNAMEW, nullptr,
            WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
            0, 0, 700, 26, rebar, nullptr, wc.hInstance, nullptr);
        gToolbar = toolbar;
        ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        images = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
        ::SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        REBARBANDINFOW band{};
        band.cbSize = sizeof(band);
        band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
        band.fStyle = RBBS_CHILDEDGE | RBBS_NOGRIPPER;
        band.hwndChild = toolbar;
        band.cxMinChild = 0;
        band.cyMinChild = 26;
        band.cx = 740;
        ::SendMessageW(rebar, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band));
        edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"select * from customers",
                                 WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 34, 744, 240, main, nullptr, wc.hInstance,
                                 nullptr);
        ::SetWindowPos(rebar, nullptr, 0, 0, 744, 30, SWP_NOZORDER);
    }
    // The host's own buttons: a page and a disk, drawn plainly.
    void AddHostButtons() {
        for (int k = 0; k < 2; ++k) {
            HDC screen = ::GetDC(nullptr);
            HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
            HDC dc = ::CreateCompatibleDC(screen);
            ::ReleaseDC(nullptr, screen);
            HGDIOBJ old = ::SelectObject(dc, bmp);
            RECT rc{0, 0, 16, 16};
            ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            HBRUSH fill = ::CreateSolidBrush(k ? RGB(40, 90, 170) : RGB(250, 250, 235));
            RECT body = k ? RECT{2, 2, 14, 14} : RECT{3, 1, 13, 15};
            ::FillRect(dc, &body, fill);
            ::FrameRect(dc, &body, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            ::DeleteObject(fill);
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            ::ImageList_AddMasked(images, bmp, RGB(255, 255, 255));
            ::DeleteObject(bmp);
        }
        TBBUTTON b[2] = {};
        for (int k = 0; k < 2; ++k) {
            b[k].iBitmap = k;
            b[k].idCommand = 41001 + k;
            b[k].fsState = TBSTATE_ENABLED;
            b[k].fsStyle = BTNS_BUTTON;
            b[k].iString = -1;
        }
        ::SendMessageW(toolbar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(b));
    }
    int Count() const { return int(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)); }
    TBBUTTON Button(int i) const {
        TBBUTTON b{};
        ::SendMessageW(toolbar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&b));
        return b;
    }
    ~NppHost() {
        if (::IsWindow(main)) ::DestroyWindow(main);
        ::ImageList_Destroy(images);
    }
};

} // namespace

TEST(HostBars, PlainToolbarButtonsOnceTheToolbarFillsAndATargetExists) {
    InstallWin32EditAdapters();
    mainWindowHostExe = L"notepad++.exe";
    NppHost h;
    TTargetPref pref{nullptr};
    pref.showToolbar = true;
    TMainWindowSub* sub = TMainWindowSub::Get(h.main, &pref);
    ASSERT_NE(sub, nullptr);
    h.AddHostButtons();
    PumpMessages(700); // the fill timer's time, which must add nothing yet
    EXPECT_EQ(h.Count(), 2) << "no target yet";

    auto* list = new TTargetList();
    TTargetManager* trm = new TTargetManager(&pref, h.edit, ecStandard, list);
    list->trgList.push_back(trm);
    int expected = 2 + 1;
    for (int32_t c : DefaultToolbarCommands) {
        HBITMAP pic = c ? ToolbarButtonBitmap(uint32_t(c)) : nullptr;
        if (c == 0 || pic) ++expected;
        if (pic) ::DeleteObject(pic);
    }
    PumpUntil([&] { return h.Count() == expected; });
    ASSERT_EQ(h.Count(), expected) << "the host's two, a separator, the default toolbar";
    EXPECT_TRUE(sub->FNppToolbar);
    EXPECT_EQ(h.Button(1).idCommand, 41002);
    EXPECT_TRUE(h.Button(2).fsStyle & BTNS_SEP);
    EXPECT_EQ(h.Button(3).idCommand, DefaultToolbarCommands[0]);
    PumpMessages(700); // the timer's time again, which must add nothing more
    EXPECT_EQ(h.Count(), expected) << "the timer ran out: added once";

    ::RedrawWindow(h.main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    PumpQueued();
    RECT wr{};
    ::GetWindowRect(h.main, &wr);
    EXPECT_TRUE(SaveScreenPng((std::filesystem::temp_directory_path() / "qv_npp_toolbar.png").wstring(), wr));

    // The product's buttons tell their command's caption as their tooltip; the host's own do not
    // get one from us.
    HWND tips = reinterpret_cast<HWND>(::SendMessageW(h.toolbar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    auto tipOf = [&](int id) {
        NMTTDISPINFOW di{};
        di.hdr.hwndFrom = tips;
        di.hdr.idFrom = UINT_PTR(id);
        di.hdr.code = TTN_GETDISPINFOW;
        di.lpszText = di.szText; // as the tooltip asks
        ::SendMessageW(h.toolbar, WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&di));
        const wchar_t* text = di.lpszText && !IS_INTRESOURCE(di.lpszText) ? di.lpszText : di.szText;
        return std::wstring(text);
    };
    EXPECT_EQ(tipOf(DefaultToolbarCommands[0]), ToolbarTip(uint32_t(DefaultToolbarCommands[0])));
    EXPECT_FALSE(tipOf(DefaultToolbarCommands[0]).empty());
    EXPECT_EQ(tipOf(41001), L"") << "the host's own button";
    // Resting the pointer on the first product button shows its tooltip.
    RECT br{};
    ::SendMessageW(h.toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&br));
    POINT over{(br.left + br.right) / 2, (br.top + br.bottom) / 2};
    ::ClientToScreen(h.toolbar, &over);
    ::SetForegroundWindow(h.main);
    EXPECT_TRUE(MovePointerTo(over));
    PumpUntil([&] { return ::IsWindowVisible(tips) != FALSE; });
    EXPECT_TRUE(::IsWindowVisible(tips)) << "the tooltip shows";
    RECT shot = wr;
    RECT tr{};
    ::GetWindowRect(tips, &tr);
    ::UnionRect(&shot, &shot, &tr);
    EXPECT_TRUE(SaveScreenPng((std::filesystem::temp_directory_path() / "qv_npp_toolbar_tip.png").wstring(), shot));
    MovePointerTo({wr.right + 50, wr.bottom + 50});

    // A product button's command runs on the target: "Reset" of the statistics.
    RemoveToolbarButtons(h.toolbar);
    EXPECT_EQ(h.Count(), 2) << "removal stops at the host's own buttons";
    pref.tbCommands = {60936};
    AddToolbarButtons(h.toolbar, pref.tbCommands);
    ASSERT_EQ(h.Count(), 4);
    pref.statist.typedUser = 12;
    RECT rc{};
    ::SendMessageW(h.toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc));
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(h.toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(h.toolbar, WM_LBUTTONUP, 0, at);
    PumpUntil([&] { return pref.statist.typedUser == 0; });
    EXPECT_EQ(pref.statist.typedUser, 0);

    // Closing the main window takes the product's buttons away first.
    ::SendMessageW(h.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(gCountAtClose, 2);
    EXPECT_FALSE(::IsWindow(h.main));
    delete list;
    mainWindowHostExe.clear();
}

} // namespace qv
