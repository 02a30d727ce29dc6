// The document tab strip on a real MDI client of a stand-in frame: tabs follow the documents,
// documents stay maximized, the client's arrange requests do nothing while the strip exists,
// clicks and drags reach the documents and the frame, and removing the strip undoes it all.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ui/tests/win/TestHostProcess.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/MdiTabsWin.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// A document window that is a control of this module's forms layer.
class TMdiPanelDoc : public TPanel {
public:
    explicit TMdiPanelDoc(HWND client) : TPanel(nullptr) { FParentWindow = client; }

protected:
    void CreateParams(TCreateParams& p) override {
        TPanel::CreateParams(p);
        p.ExStyle |= WS_EX_MDICHILD;
        p.Style |= WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
    }
};

// A forms-layer panel made a document of client, with its caption and hint; *keep holds the
// object for FreeVclMdiDoc.
HWND MakeVclMdiDoc(HWND client, const std::wstring& caption, const std::wstring& hint, void** keep) {
    auto* d = new TMdiPanelDoc(client);
    d->SetBounds(0, 0, 200, 150);
    d->SetCaption(caption);
    d->SetHint(hint);
    *keep = d;
    return d->Handle();
}

void FreeVclMdiDoc(void* keep) { delete static_cast<TMdiPanelDoc*>(keep); }

std::vector<std::pair<WPARAM, LPARAM>> moves;
const wchar_t* const docFile = L"C:\\work\\Query1.sql";

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    static HWND client = nullptr;
    if (m == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{nullptr, 1000};
        client = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                                   0, 100, 100, w, reinterpret_cast<HMENU>(103), nullptr, &ccs);
        return 0;
    }
    if (m == WM_APP_TABMOVED) moves.emplace_back(wp, lp);
    return ::DefFrameProcW(w, ::GetDlgItem(w, 103), m, wp, lp);
}

LRESULT CALLBACK DocProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DOC_ISMODIFIED) return ::GetWindowLongPtrW(w, GWLP_USERDATA) & 1;
    if (m == WM_DOC_FILENAME)
        return (::GetWindowLongPtrW(w, GWLP_USERDATA) & 2) ? reinterpret_cast<LRESULT>(docFile) : 0;
    return ::DefMDIChildProcW(w, m, wp, lp);
}

struct TMdiFrame {
    HWND frame = nullptr, client = nullptr;
    explicit TMdiFrame(bool show = true) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvMdiTestFrame";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
        ::RegisterClassW(&wc);
        WNDCLASSW dc{};
        dc.lpfnWndProc = DocProc;
        dc.hInstance = wc.hInstance;
        dc.lpszClassName = L"QvMdiTestDoc";
        dc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&dc);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"MDI frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 30, 30, 640,
                                  480, nullptr, nullptr, wc.hInstance, nullptr);
        client = ::GetDlgItem(frame, 103);
        if (show) ::ShowWindow(frame, SW_SHOW);
        PumpQueued();
    }
    ~TMdiFrame() {
        ShowMdiTabsImpl(client, false);
        ::DestroyWindow(frame);
    }
    HWND NewDoc(const wchar_t* title, LONG_PTR flags = 0) {
        MDICREATESTRUCTW mcs{};
        mcs.szClass = L"QvMdiTestDoc";
        mcs.szTitle = title;
        mcs.hOwner = ::GetModuleHandleW(nullptr);
        mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
        mcs.style = WS_OVERLAPPEDWINDOW;
        HWND d = reinterpret_cast<HWND>(::SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
        ::SetWindowLongPtrW(d, GWLP_USERDATA, flags);
        PumpQueued();
        return d;
    }
    RECT ClientArea() const {
        RECT r{};
        ::GetClientRect(client, &r);
        return r;
    }
};

TEST(MdiTabStrip, TabsFollowTheDocumentsWhichStayMaximized) {
    TMdiFrame f;
    HWND d1 = f.NewDoc(L"Query1.sql", 2);
    HWND d2 = f.NewDoc(L"Query2.sql", 1);
    const RECT before = f.ClientArea();
    EXPECT_EQ(ShowMdiTabsImpl(nullptr, true) == nullptr, ::GetForegroundWindow() != f.frame);
    HWND strip = ShowMdiTabsImpl(f.client, true);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(ShowMdiTabsImpl(f.client, true), strip) << "one strip per client";
    PumpUntil([&] {
        TMdiClient* m = FindMdiClient(f.client);
        return m && m->tabs->TabCount() == 2 && ::IsWindowVisible(strip);
    });
    TMdiClient* c = FindMdiClient(f.client);
    ASSERT_NE(c, nullptr);
    TMdiTabsPan* tabs = c->tabs;
    ASSERT_EQ(tabs->TabCount(), 2);
    EXPECT_TRUE(::IsWindowVisible(strip));
    EXPECT_EQ(f.ClientArea().bottom, before.bottom - (MdiStripHeight() - 1)) << "the strip takes the client's top";
    RECT sr{}, cr{};
    ::GetWindowRect(strip, &sr);
    ::GetWindowRect(f.client, &cr);
    EXPECT_EQ(sr.top, cr.top + 2) << "inside the client's edge";
    EXPECT_TRUE(c->IsMaximized());
    EXPECT_EQ(tabs->activeTab->Doc(), reinterpret_cast<std::uintptr_t>(d2));

    // A new document gets a tab, no system menu and the maximized style.
    HWND d3 = f.NewDoc(L"Scratch");
    ASSERT_EQ(tabs->TabCount(), 3);
    EXPECT_EQ(tabs->Tab(2)->caption, L"Scratch");
    EXPECT_FALSE(::GetWindowLongW(d3, GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(c->IsMaximized());
    ::SetWindowTextW(d3, L"Scratch (renamed)");
    EXPECT_EQ(tabs->Tab(2)->caption, L"Scratch (renamed)");

    // Arrange requests do nothing while the strip exists.
    ::SendMessageW(f.client, WM_MDITILE, 0, 0);
    ::SendMessageW(f.client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(d3), 0);
    ::SendMessageW(d3, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(c->IsMaximized());

    // The tabs come in the client's z-order, the active document first.
    EXPECT_EQ(tabs->Tab(0)->Doc(), reinterpret_cast<std::uintptr_t>(d2));
    EXPECT_EQ(tabs->Tab(1)->Doc(), reinterpret_cast<std::uintptr_t>(d1));
    EXPECT_FALSE(::GetWindowLongW(d1, GWL_STYLE) & WS_SYSMENU);
    // A click on d1's tab activates it (posted to the client).
    TMdiTab* t1 = tabs->Tab(1);
    const int x = t1->left - tabs->offs.x + 20, y = t1->top + 6;
    ::SendMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpUntil([&] { return c->GetActiveWnd() == d1 && tabs->activeTab == tabs->Tab(1); });
    EXPECT_EQ(c->GetActiveWnd(), d1);
    EXPECT_EQ(tabs->activeTab, tabs->Tab(1));

    // Dragging the first tab over the second tells the frame.
    moves.clear();
    TMdiTab* t0 = tabs->Tab(0);
    const int x0 = t0->left - tabs->offs.x + 20, y0 = t0->top + 6;
    ::SendMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
    ::SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    TMdiTab* t2 = tabs->Tab(1);
    const int x2 = t2->left - tabs->offs.x + 30;
    ::SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, y0));
    ::SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(x2, y0));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (std::pair<WPARAM, LPARAM>{1, 0}));
    EXPECT_EQ(tabs->Tab(0)->Doc(), reinterpret_cast<std::uintptr_t>(d1));

    // The menu knows the document's file and its modified state.
    EXPECT_EQ(c->FileName(reinterpret_cast<std::uintptr_t>(d1)), docFile);
    EXPECT_EQ(c->FileName(reinterpret_cast<std::uintptr_t>(d3)), L"");
    EXPECT_TRUE(c->IsModified(reinterpret_cast<std::uintptr_t>(d2)));

    // Closing a document removes its tab.
    ::SendMessageW(f.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d3), 0);
    PumpUntil([&] { return tabs->TabCount() == 2; });
    EXPECT_EQ(tabs->TabCount(), 2);

    // Without the strip everything works as before.
    EXPECT_EQ(ShowMdiTabsImpl(f.client, false), nullptr);
    PumpUntil([&] { return !::IsWindow(strip); });
    EXPECT_FALSE(::IsWindow(strip));
    EXPECT_EQ(FindMdiClient(f.client), nullptr);
    EXPECT_EQ(f.ClientArea().bottom, before.bottom);
    EXPECT_TRUE(::GetWindowLongW(d1, GWL_STYLE) & WS_SYSMENU) << "the system menu comes back";
    ::SendMessageW(f.client, WM_MDIRESTORE, static_cast<WPARAM>(::SendMessageW(f.client, WM_MDIGETACTIVE, 0, 0)), 0);
    PumpUntil([&] {
        BOOL m = TRUE;
        ::SendMessageW(f.client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&m));
        return !m;
    });
    BOOL max = TRUE;
    ::SendMessageW(f.client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max));
    EXPECT_FALSE(max) << "restore works again";
}

// A program that makes its documents and the strip before it shows its frame (the tabbed editor
// opening its command line's files): the strip holds its place at the client's top all the same.
TEST(MdiTabStrip, AStripMadeWhileTheFrameIsHiddenTakesItsRoomWhenTheFrameShows) {
    TMdiFrame f(false);
    // Laid out while hidden, as such a program does: showing the frame moves nothing.
    RECT fr{};
    ::GetClientRect(f.frame, &fr);
    ::MoveWindow(f.client, 0, 0, fr.right, fr.bottom, TRUE);
    HWND strip = ShowMdiTabsImpl(f.client, true);
    ASSERT_NE(strip, nullptr);
    f.NewDoc(L"Query1.sql");
    f.NewDoc(L"Query2.sql");
    ::ShowWindow(f.frame, SW_SHOW);
    PumpQueued();
    ASSERT_TRUE(::IsWindowVisible(strip));
    RECT sr{}, cr{};
    ::GetWindowRect(strip, &sr);
    ::GetWindowRect(f.client, &cr);
    const int edge = ::GetSystemMetrics(SM_CYEDGE);
    EXPECT_EQ(f.ClientArea().bottom, cr.bottom - cr.top - 2 * edge - (MdiStripHeight() - 1))
        << "the strip takes the client's top";
    EXPECT_EQ(sr.top, cr.top + edge) << "inside the client's edge";
    EXPECT_EQ(sr.right - sr.left, f.ClientArea().right) << "as wide as the client";
}

TEST(MdiTabStrip, ActiveTabPaintsOverTheDocumentsEdge) {
    TMdiFrame f;
    f.NewDoc(L"First.sql");
    f.NewDoc(L"Second.sql");
    HWND strip = ShowMdiTabsImpl(f.client, true);
    PumpUntil([&] {
        TMdiClient* m = FindMdiClient(f.client);
        return m && m->tabs->TabCount() == 2 && m->tabs->activeTab;
    });
    TMdiTabsPan* tabs = FindMdiClient(f.client)->tabs;
    RECT r{};
    ::GetClientRect(strip, &r);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, r.right, r.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::PrintWindow(strip, dc, 0);
    TMdiTab* act = tabs->activeTab;
    TMdiTab* other = tabs->Tab(0) == act ? tabs->Tab(1) : tabs->Tab(0);
    const int bottomRow = r.bottom - 1;
    EXPECT_EQ(::GetPixel(dc, act->left + act->Width / 2, bottomRow), RGB(255, 255, 255))
        << "the active tab opens into the document";
    EXPECT_NE(::GetPixel(dc, other->left + other->Width / 2, bottomRow), RGB(255, 255, 255))
        << "the edge line under others";
    EXPECT_EQ(::GetPixel(dc, act->left + act->Width / 2, act->top + 4), RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

// A tab's tooltip is its document's own hint when the document is a control of our forms
// layer with one, else the tab's caption; it shows after the hint pause, not before.
TEST(MdiTabStrip, TabTooltipIsTheDocumentsOwnHintAfterThePause) {
    TMdiFrame f;
    HWND plain = f.NewDoc(L"Plain.sql");
    void *keepVcl = nullptr, *keepNoHint = nullptr;
    HWND vcl = MakeVclMdiDoc(f.client, L"Designer", L"Orders: table design", &keepVcl);
    HWND noHint = MakeVclMdiDoc(f.client, L"Notes", L"", &keepNoHint);
    ASSERT_NE(vcl, nullptr);
    ASSERT_NE(noHint, nullptr);
    HWND strip = ShowMdiTabsImpl(f.client, true);
    PumpUntil([&] {
        TMdiClient* m = FindMdiClient(f.client);
        return m && m->tabs->TabCount() >= 3;
    });
    TMdiTabsPan* tabs = FindMdiClient(f.client)->tabs;
    ASSERT_GE(tabs->TabCount(), 3);
    TPanHint& h = TPanHint::Shared();
    const struct {
        HWND doc;
        const wchar_t* text;
    } cases[] = {{vcl, L"Orders: table design"}, {plain, L"Plain.sql"}, {noHint, L"Notes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << std::string(c.text, c.text + wcslen(c.text)));
        TMdiTab* tab = nullptr;
        for (int i = 0; i < tabs->TabCount(); ++i)
            if (tabs->Tab(i)->Doc() == reinterpret_cast<std::uintptr_t>(c.doc)) tab = tabs->Tab(i);
        ASSERT_NE(tab, nullptr);
        RECT sr{};
        ::GetClientRect(strip, &sr);
        ::SendMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(sr.right - 2, 1)); // off every tab
        PumpQueued();
        h.HideHint();
        ::SendMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(tab->left - tabs->offs.x + 12, tab->top + 6));
        PumpMessages(350); // time for a hint that must not come yet
        EXPECT_FALSE(h.IsShown()) << "not before the pause";
        PumpUntil([&] { return h.IsShown(); });
        EXPECT_TRUE(h.IsShown());
        EXPECT_EQ(h.owner, strip);
        EXPECT_EQ(h.txt, c.text);
    }
    h.HideHint();
    ShowMdiTabsImpl(f.client, false);
    FreeVclMdiDoc(keepVcl);
    FreeVclMdiDoc(keepNoHint);
}

} // namespace

} // namespace qv
