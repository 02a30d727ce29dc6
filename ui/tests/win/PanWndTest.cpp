// The pane windows under Wine: painting and scrolling seen through PrintWindow, popup menus
// by code, tabs with real child windows, the hint against another program's active window,
// the grip splitter and the owner-drawn menu items.
#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

#include <string>

#include "tools/pngshot/PngShot.h"
#include "ui/MenuIcons.h"
#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/win/PanFilterCombo.h"
#include "ui/TabsPan.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/MenuIconsWin.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"
#include "ui/win/PaneBounds.h"
#include "ui/win/BaseForm.h"
#include "ui/win/SplitterEx.h"

namespace qv {

namespace {

// The test host as Wine sees the build tree (its root is drive Z:).
std::wstring TestHostExe() {
    // The path in QV_TESTHOST_EXE is taken to be absolute with forward slashes, so "/b/host.exe"
    // comes out as "Z:\b\host.exe".
    std::wstring w = L"Z:";
    // Each byte becomes one wide character with no decoding, so the build path is expected to be
    // plain ASCII.
    for (char c : std::string(QV_TESTHOST_EXE)) w += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return w;
}

// The window's own picture as PrintWindow gets it, one pixel at a time.
struct TShot {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    // The bitmap is as large as the whole window, frame included, and PrintWindow draws from the
    // window's corner. Coordinates given to At therefore count from that corner and not from the
    // client area. The picture is taken once, here: a later change of the window needs a new
    // TShot.
    explicit TShot(HWND wnd) {
        RECT r{};
        ::GetWindowRect(wnd, &r);
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        // Made compatible with the screen and not with dc: a new memory DC holds a monochrome
        // bitmap, and one compatible with it would lose the colours the tests compare.
        bmp = ::CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc, bmp);
        ::PrintWindow(wnd, dc, 0);
    }
    // The first bitmap goes back into the DC before bmp is deleted, because GDI does not delete a
    // bitmap that is still selected.
    ~TShot() {
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    // A point outside the picture gives CLR_INVALID, so a wrong coordinate fails a comparison and
    // does not match a colour by chance.
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

// A top-level window of this process to put panes on.
struct TParent {
    HWND wnd;
    TParent() {
        // WS_CLIPCHILDREN keeps the parent's own painting off the panes placed on it.
        wnd = ::CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 420, 340, nullptr,
                                nullptr, nullptr, nullptr);
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    }
    // Destroying the parent destroys its child windows too, so a pane still on it goes here. A
    // test that frees its pane itself has to do so before this runs.
    ~TParent() { ::DestroyWindow(wnd); }
};

// Rows that paint themselves in a colour that is their own index, so a pixel tells the row.
struct TIndexRow : TPanNode {
    // With every row 16 pixels high, row i covers the content from 16 * i to 16 * i + 15, which is
    // what the tests' divisions by 16 rely on.
    TIndexRow(std::uint32_t c, TPNGroup* p, TPNData d) : TPanNode(c, p, d) { Resize(300, 16); }
    void _Paint(TPaintData& pd) override {
        // The node's integer is used directly as a colour: row 300 (0x12C) is painted with red
        // 0x2C and green 0x01. pntData points at this local, so the base class has to paint before
        // the function returns.
        TColor c = static_cast<TColor>(Data.int_);
        pd.pntType = ptColorRect;
        pd.pntData = &c;
        TPanNode::_Paint(pd);
    }
};

// Turns the colour at x = 40 back into the row's index. y counts from the window's top, where the
// border takes one pixel, so y = 9 is 8 pixels into the rows.
int RowAt(const TShot& s, int y) { return static_cast<int>(s.At(40, y)); }

// A 320 by 200 pane with 10000 coloured rows and a vertical scroll bar, made anew for each test.
// The rows are 160000 pixels high together, so there is far more to scroll than the pane shows.
struct PaneWindow : ::testing::Test {
    TParent parent;
    TPan* pan = nullptr;
    HWND wnd = nullptr;
    void SetUp() override {
        pan = TPanWnd::Create<TPan>(parent.wnd, 1, 0);
        wnd = PanWindow(pan);
        pan->Move(10, 10);
        pan->Resize(320, 200);
        for (int i = 0; i < 10000; ++i) pan->root->AddKid<TIndexRow>(0, PNDataInt(i));
        pan->AddScrollBars(0, 0, 0, true);
        pan->Refresh(false);
        pan->Show(true);
        // Handles what creating and showing the pane has queued, so that the test bodies start
        // from a settled window.
        PumpQueued();
    }
    // Runs before parent's destructor, and the order matters: destroying the parent's window would
    // take the pane along and leave pan pointing at a freed object.
    void TearDown() override { TPanWnd::Free(pan); }
    // The cast rests on the scroll bar being registered under pnScrollV. The result is null if the
    // pane has no such kid.
    TPNScroll* VBar() { return static_cast<TPNScroll*>(pan->scroll->FindKid(pnScrollV)); }
};

TEST_F(PaneWindow, PaintsWithoutErasingAndScrollsByWheelAndKeys) {
    EXPECT_EQ(::SendMessageW(wnd, WM_ERASEBKGND, 0, 0), 1) << "the system never erases a pane";
    wchar_t cls[64];
    ::GetClassNameW(wnd, cls, 64);
    // cbSize must be filled in, or GetClassInfoExW fails for that reason and the first check below
    // would pass without proving anything.
    WNDCLASSEXW wc{sizeof(wc)};
    EXPECT_FALSE(::GetClassInfoExW(nullptr, cls, &wc)) << "the class is the module's, not global";
    EXPECT_TRUE(::GetClassInfoExW(TPanWnd::Module(), cls, &wc));
    {
        TShot s(wnd);
        // One pixel of border and half a row: y = 9 is the middle of row 0, and y = 25 the middle
        // of row 1.
        EXPECT_EQ(RowAt(s, 1 + 8), 0);
        EXPECT_EQ(RowAt(s, 1 + 16 + 8), 1);
        EXPECT_EQ(s.At(0, 50), RGB(0x80, 0x80, 0x80)) << "the border";
    }
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 50));
    // Scroll steps are whole text lines, whose height depends on the font, so the expected offsets
    // are computed from charSize and not written as numbers.
    const int line = pan->charSize.y;
    EXPECT_EQ(pan->offs.y, 3 * line);
    {
        TShot s(wnd);
        // Window y 9 is 8 pixels into the view. With a line of 13 pixels, for example, the wheel
        // moved 39, and (8 + 39) / 16 shows row 2.
        EXPECT_EQ(RowAt(s, 9), (9 - 1 + 3 * line) / 16);
    }
    ::SendMessageW(wnd, WM_KEYDOWN, VK_NEXT, 0);
    // Page Down moves by the whole lines that fit into 200 pixels, not by 200: with 13-pixel lines
    // that is 15 * 13 = 195, so the offset goes from 39 to 234.
    EXPECT_EQ(pan->offs.y, 3 * line + (200 / line) * line);
    ::SendMessageW(wnd, WM_KEYDOWN, VK_UP, 0);
    // Up takes one of the wheel's three lines back: 234 - 13 = 221 in the same example.
    EXPECT_EQ(pan->offs.y, 2 * line + (200 / line) * line);
    TShot s(wnd);
    EXPECT_EQ(RowAt(s, 9), (9 - 1 + pan->offs.y) / 16);
}

// An overlay node that has another pane painted while its own pane composes its frame.
struct TNestingNode : TPanNode {
    HWND other = nullptr;
    // Starts as CLR_INVALID, so a nested paint that never took place cannot pass for a right
    // colour.
    COLORREF seen = CLR_INVALID; // the other pane's first row, as painted then
    TNestingNode(std::uint32_t c, TPNGroup* p, TPNData d) : TPanNode(c, p, d) {
        Resize(1, 1);
        canScroll = false;
    }
    void _Paint(TPaintData&) override {
        // PrintWindow has the other pane paint before it returns, on this same thread, so that
        // paint runs wholly inside the one that called this method.
        if (other) seen = TShot(other).At(40, 9);
    }
};

TEST_F(PaneWindow, PanesComposingOnTheSharedPictureShowOnlyTheirOwnPixels) {
    // A smaller pane with rows of other colours, composed on the picture the large one used.
    TPan* small = TPanWnd::Create<TPan>(parent.wnd, 1, 0);
    // The large pane ends at y = 210, so the two do not overlap and neither can cover the other's
    // pixels on the screen.
    small->Move(10, 230);
    small->Resize(150, 80);
    // The large pane's colours run from 0 to 9999 and these start at 0x400000, so a pixel from the
    // wrong pane cannot be mistaken for one of the right pane's rows.
    for (int i = 0; i < 100; ++i) small->root->AddKid<TIndexRow>(0, PNDataInt(0x400000 + i));
    small->Refresh(false);
    small->Show(true);
    PumpQueued();
    const HWND sw = PanWindow(small);
    // The second round has the large pane painted after the small one, so remains would show in
    // either direction.
    for (int round = 0; round < 2; ++round) {
        {
            TShot big(wnd);
            EXPECT_EQ(RowAt(big, 9), 0);
            // y = 185 lies below the small pane's 80 pixels of height, in a part of the large
            // picture that the small pane's frame does not reach.
            EXPECT_EQ(RowAt(big, 1 + 16 * 11 + 8), 11);
        }
        TShot s(sw);
        EXPECT_EQ(RowAt(s, 9), 0x400000) << round;
        // The point (140, 73) is close to the lower right corner of the 150 by 80 pane: 73 - 1 =
        // 72, and 72 / 16 gives row 4.
        EXPECT_EQ(static_cast<int>(s.At(140, 1 + 16 * 4 + 8)), 0x400004) << "the pane's own rows to its corner";
    }
    // The small pane painted in the middle of the large one's composition composes on a
    // picture of its own: the large pane's frame keeps its rows.
    auto* nest = pan->scroll->AddKid<TNestingNode>(pnFree, {});
    // Set once the node is in the tree. From here on, each paint of the large pane that reaches
    // the node paints the small one as well.
    nest->other = sw;
    {
        TShot big(wnd);
        EXPECT_EQ(nest->seen, COLORREF(0x400000)) << "the nested paint showed its own rows";
        EXPECT_EQ(RowAt(big, 9), 0) << "the nested paint wrote over the large pane's frame";
        // Row 4 is within the small pane's height, so its frame would show here if both had been
        // composed on one picture.
        EXPECT_EQ(RowAt(big, 1 + 16 * 4 + 8), 4);
    }
    // The link is cut before the small pane is freed: a later paint of the large pane would
    // otherwise take a shot of a window that is gone.
    nest->other = nullptr;
    TShot s(sw);
    EXPECT_EQ(RowAt(s, 9), 0x400000);
    // The fixture frees pan and nothing else, so a test's own second pane is freed here, while the
    // parent still exists.
    TPanWnd::Free(small);
}

TEST_F(PaneWindow, ThumbDragScrollsToTheEnd) {
    TPNScroll* v = VBar();
    // The positions below come from the bar's layout, which means nothing if the bar is hidden, so
    // the test stops here in that case.
    ASSERT_TRUE(v->is_visible);
    // A point a few pixels inside the thumb, so the press takes hold of the thumb and not of the
    // track around it. The move then goes to y = 400, twice the pane's height, to drag past the
    // end of the track.
    const int x = v->left + 4, y = v->pin->top + 5;
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 400));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, 400));
    // The drag has to stop exactly at the largest offset, although the pointer went on.
    EXPECT_EQ(pan->offs.y, pan->GetScrollMax(stScrollV));
    TShot s(wnd);
    EXPECT_EQ(RowAt(s, 9), (9 - 1 + pan->offs.y) / 16);
    // Row indexes end at 9999. A larger number would mean that something other than a row, such as
    // a light background, shows at the top.
    EXPECT_LT(RowAt(s, 9), 10000);
}

TEST_F(PaneWindow, HeldArrowRepeatsOnItsTimer) {
    TPNScroll* down = VBar()->arrow2;
    ASSERT_NE(down, nullptr);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down->left + 3, down->top + 3));
    const int line = pan->charSize.y;
    // The press itself scrolls one line at once, inside the message. The timer is needed for the
    // steps after it.
    EXPECT_EQ(pan->offs.y, line);
    PumpMessages(300); // time for a step that must not come yet
    EXPECT_EQ(pan->offs.y, line) << "nothing more before the first delay";
    // Waits for the offset and not for a fixed time, so a slow machine does not fail the test.
    // Passing 3 lines takes at least three timer steps after the first one.
    PumpUntil([&] { return pan->offs.y > 3 * line; });
    EXPECT_GT(pan->offs.y, 3 * line) << "then every 50 ms";
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(down->left + 3, down->top + 3));
    PumpMessages(100); // a step under way ends
    const int stopped = pan->offs.y;
    PumpMessages(200); // time for a step that must not come
    EXPECT_EQ(pan->offs.y, stopped) << "released: no more steps";
}

TEST_F(PaneWindow, ClosingAsksAndTellsTheNotifyWindow) {
    // A message-only window: never shown, but with a queue in which the pane's notice can wait to
    // be read.
    HWND notify = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    pan->notifyOnClose.wnd = reinterpret_cast<std::uintptr_t>(notify);
    // An arbitrary number that has to come back as the lParam of the notice, which shows that the
    // notice belongs to this pane.
    pan->notifyOnClose.lpar = 77;
    EXPECT_TRUE(pan->CloseQuery()) << "a static window answers 0: closing allowed";
    EXPECT_EQ(GetPan(wnd), pan);
    // A pane pointer planted on another window is not taken for a pane.
    const std::wstring prop = L"Subclass.Pan" + SubclassSuffix();
    ::SetPropW(notify, prop.c_str(), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x12345678)));
    // Null although the property is set: the property alone does not make a window a pane.
    EXPECT_EQ(GetPan(notify), nullptr);
    ::RemovePropW(notify, prop.c_str());
    ::DestroyWindow(wnd); // the host destroys the window: the pane goes with it
    // The first pane is gone with its window, and TearDown frees whatever pan points at. A new
    // pane gives it a valid object.
    pan = TPanWnd::Create<TPan>(parent.wnd, 1, 0);
    MSG msg;
    bool got = false;
    // The WM_NULL pair is a filter of 0 to 0, which lets messages of any number through. The
    // notice is found here because it was posted: a sent one would have gone straight to the
    // window procedure and not into this queue.
    while (::PeekMessageW(&msg, notify, WM_NULL, WM_NULL, PM_REMOVE))
        if (msg.wParam == pnDestroyed && msg.lParam == 77) got = true;
    EXPECT_TRUE(got);
    ::DestroyWindow(notify);
}

// Sends the characters straight to the control, with no key messages and no need for the focus.
// Each one is handled before the next is sent, so the caller can check the effect right after.
void Type(HWND edit, const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ::SendMessageW(edit, WM_CHAR, *c, 0);
}

TEST(FilterStrip, TypingFiltersEscapeRestoresEnterKeepsHistory) {
    TParent parent;
    TPan* pan = TPanWnd::Create<TPan>(parent.wnd, 1, 0);
    HWND pw = PanWindow(pan);
    pan->Resize(300, 200);
    auto* f = pan->scroll->AddKid<TFilterPanNode>(0, {});
    std::vector<std::wstring> seen;
    // The callback holds seen by reference, so the pane is freed at the end while seen still
    // exists.
    f->OnChange = [&](TFilterPanNode* n) { seen.push_back(n->Filter()); };
    pan->Refresh(false);
    pan->Show(true);
    // The strip gets the pane's width while messages are handled, not inside Resize. A wait that
    // runs out does not stop the test, hence the check after it.
    PumpUntil([&] { return f->Width == 300; });
    EXPECT_EQ(f->Width, 300);
    ::SendMessageW(pw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    ::SendMessageW(pw, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    // Read after the click that opens the box. The pane's window object owns it, so this plain
    // pointer is good until Free.
    auto* box = static_cast<TPanWnd*>(pan->site)->filterBox.get();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(::GetFocus(), box->edit);
    Type(box->edit, L"emp");
    EXPECT_EQ(f->Filter(), L"emp") << "the list filters while the user types";
    ::SendMessageW(box->edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(f->Filter(), L"") << "Escape restores the filter in force before";
    EXPECT_FALSE(box->Visible());
    ::SendMessageW(pw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    // The same box object serves the second click; it was hidden by Escape, not freed.
    Type(box->edit, L"dept");
    ::SendMessageW(box->edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(f->Filter(), L"dept");
    // "emp" was typed too but left with Escape, so the text confirmed with Enter is the one entry.
    EXPECT_EQ(box->history, std::vector<std::wstring>{L"dept"});
    EXPECT_EQ(::SendMessageW(box->combo, CB_GETCOUNT, 0, 0), 1);
    ASSERT_FALSE(seen.empty());
    TPanWnd::Free(pan);
}

TEST(PanePopup, MenuItemsCarryTheirCodes) {
    TPanMenu m;
    m.AddItem(5, L"Copy");
    m.AddSeparator();
    auto* sub = m.AddItem(6, L"View");
    sub->AddItem(7, L"Grid")->checked = true;
    // The third argument makes the item invisible. Such an item is left out of the built menu, so
    // the items after it move up one position.
    m.AddItem(8, L"Hidden", false);
    m.AddItem(9, L"Off")->enabled = false;
    HMENU h = BuildPanMenu(m);
    // Copy, the separator, View and Off: five entries were added at the top level, less the hidden
    // one. View is therefore at position 2.
    ASSERT_EQ(::GetMenuItemCount(h), 4);
    EXPECT_EQ(::GetMenuItemID(h, 0), 5u);
    HMENU hs = ::GetSubMenu(h, 2);
    ASSERT_NE(hs, nullptr);
    EXPECT_EQ(::GetMenuItemID(hs, 0), 7u);
    // For a code that is not in the menu GetMenuState returns a value with every bit set, which
    // would pass this test too. The check above that item 7 is there gives this one its meaning.
    EXPECT_TRUE(::GetMenuState(hs, 7, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(h, 9, MF_BYCOMMAND) & MF_GRAYED);
    ::DestroyMenu(h);
}

// Controls under tabs: plain child windows with a colour of their own.
TEST(TabPaneWindow, OneControlPerTabAndTheCloseButton) {
    TParent parent;
    auto* tp = TPanWnd::Create<TTabsPan>(parent.wnd, 1, tpBottom);
    HWND pw = PanWindow(tp);
    tp->Move(0, 0);
    tp->Resize(400, 300);
    HWND ctrls[3];
    for (int i = 0; i < 3; ++i) {
        // The controls start as hidden children of the parent, not of the pane, so the parent and
        // visibility seen later are the pane's work.
        ctrls[i] = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent.wnd, nullptr, nullptr, nullptr);
        tp->TabAdd(reinterpret_cast<std::uintptr_t>(ctrls[i]), L"Tab " + std::to_wstring(i + 1), L"", nullptr, i == 0);
    }
    tp->Show(true);
    // TabAdd does not promise the new parent at once: the test handles messages until the three
    // controls have moved.
    PumpUntil(
        [&] { return ::GetParent(ctrls[0]) == pw && ::GetParent(ctrls[1]) == pw && ::GetParent(ctrls[2]) == pw; });
    for (HWND c : ctrls) {
        EXPECT_EQ(::GetParent(c), pw);
        // This holds for the controls of unselected tabs as well, so visibility does not tell
        // which tab is current.
        EXPECT_TRUE(::IsWindowVisible(c));
        RECT r{};
        ::GetWindowRect(c, &r);
        // One pixel of border at the left and one at the right. The height below loses one border
        // pixel and the tab strip: with a strip of 20, 300 - 1 - 20 = 279.
        EXPECT_EQ(r.right - r.left, 400 - 2);
        EXPECT_EQ(r.bottom - r.top, 300 - 1 - tp->tabs->distV);
    }
    // The selected tab is drawn in the content's colour, the others in the strip's.
    TPanTab* t2 = tp->Tab(1);
    tp->TabSel(t2);
    {
        TShot s(pw);
        EXPECT_NE(s.At(t2->left + t2->Width / 2, t2->top + 2), RGB(0x80, 0x80, 0x80));
        // The close button: 9 x 9 at 14 from the right edge, 3 below the caption; its cross meets in the middle.
        EXPECT_EQ(s.At(t2->Right() - 14 + 4, t2->top + 3 + 4), RGB(0x60, 0x60, 0x60)) << "the close button";
    }
    ASSERT_TRUE(t2->showX);
    // The button covers Right() - 14 to Right() - 6, so Right() - 8 is inside it. The move comes
    // before the press, as with a real mouse, so the pane knows what the pointer is over.
    const LPARAM x = MAKELPARAM(t2->Right() - 8, t2->top + t2->Height / 2);
    ::SendMessageW(pw, WM_MOUSEMOVE, 0, x);
    ::SendMessageW(pw, WM_LBUTTONDOWN, MK_LBUTTON, x);
    ::SendMessageW(pw, WM_LBUTTONUP, 0, x);
    EXPECT_EQ(tp->TabCount(), 2);
    EXPECT_FALSE(::IsWindow(ctrls[1])) << "the tab's control is freed with it";
    // With the selected second tab gone, the one after it becomes current, not the first.
    EXPECT_EQ(tp->CurTab()->ctrl, reinterpret_cast<std::uintptr_t>(ctrls[2]));
    TPanWnd::Free(tp);
    EXPECT_FALSE(::IsWindow(pw));
}

TEST(TabPaneWindow, APanelTabAndTheHiddenControlsKeptForReuse) {
    TParent parent;
    auto* tp = TPanWnd::Create<TTabsPan>(parent.wnd, 1, tpBottom);
    HWND pw = PanWindow(tp);
    tp->Move(0, 0);
    tp->Resize(400, 300);
    tp->Show(true);

    // A plain panel in its colour, behind what the pane holds, freed with its tab.
    HWND other =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, pw, nullptr, nullptr, nullptr);
    // A TColor keeps blue in the high byte and red in the low one. Both are 0x40 here, so the
    // value reads the same in either order.
    const TColor green = 0x40C040;
    TPanTab* t = tp->TabAddPanel(L"Panel", L"the panel's hint", green, false);
    ASSERT_NE(t, nullptr);
    HWND panel = reinterpret_cast<HWND>(t->ctrl);
    EXPECT_EQ(::GetParent(panel), pw);
    EXPECT_TRUE(::IsWindowVisible(panel));
    EXPECT_EQ(t->color, green) << "the tab is drawn in its panel's colour";
    EXPECT_EQ(t->hint, L"the panel's hint");
    // GW_CHILD gives the child at the top of the Z order, so finding the older window here means
    // the panel was put below it.
    EXPECT_EQ(::GetWindow(pw, GW_CHILD), other) << "the panel goes behind the pane's other children";
    ::DestroyWindow(other);
    tp->TabSel(t);
    EXPECT_EQ(tp->CurTab(), t);
    ::RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    {
        TShot s(panel);
        EXPECT_EQ(s.At(30, 30), RGB(0x40, 0xC0, 0x40));
    }

    // A pane's tab closed with its control kept: the hidden pane is found by its class, as is a
    // hidden control by its window class; what is shown is not.
    TPan* inner = TPanWnd::Create<TPan>(parent.wnd, 2, 0);
    TPanTab* kept = tp->TabAdd(reinterpret_cast<std::uintptr_t>(PanWindow(inner)), L"Inner", L"", nullptr, false);
    EXPECT_EQ(tp->TabFindHidden<TPan>(), nullptr) << "shown under its tab";
    // With this off, TabDel leaves the control alive as a hidden child of the pane. The searches
    // below look for exactly such windows.
    kept->ctrlFree = false;
    tp->TabDel(kept);
    EXPECT_EQ(tp->TabFindHidden<TPan>(), inner);
    EXPECT_EQ(tp->TabFindHidden<TTabsPan>(), nullptr);
    EXPECT_EQ(tp->TabFindHidden(L"Static"), 0u);
    // Created without WS_VISIBLE, which is what makes it count as hidden. It belongs to no tab, so
    // the search goes by the pane's child windows and not by its tabs.
    HWND hiddenStatic = ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 10, 10, pw, nullptr, nullptr, nullptr);
    EXPECT_EQ(tp->TabFindHidden(L"Static"), reinterpret_cast<std::uintptr_t>(hiddenStatic));

    tp->TabDel(t);
    EXPECT_FALSE(::IsWindow(panel)) << "the panel is freed with its tab";
    // The kept pane and the hidden control are child windows of this pane, so they are destroyed
    // along with its window.
    TPanWnd::Free(tp);
}

// Window trees a pane is put into: which window's children get the clip-siblings style.
TEST(PaneWindowRoutines, ClipStylesGoToTheChildrenOfTheNearestCaptionOrDialogControl) {
    // The styles given to the outer and the inner window, and which of the two is expected to be
    // chosen as the one whose children are clipped.
    struct Case {
        const char* name;
        DWORD topStyle, midStyle;
        int host; // 0 top, 1 mid
    };
    static const Case cases[] = {
        {"a plain container inside a captioned window", WS_OVERLAPPEDWINDOW, 0, 0},
        {"a dialog control inside it", WS_OVERLAPPEDWINDOW, DS_CONTROL, 1},
        {"a captioned child inside it", WS_OVERLAPPEDWINDOW, WS_CAPTION, 1},
        {"no caption anywhere: the parent itself", WS_POPUP, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own windows, since a style set in one case would stay on the window
        // and spoil the next.
        HWND top =
            ::CreateWindowExW(0, L"STATIC", L"top", c.topStyle, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        HWND mid =
            ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | c.midStyle, 0, 0, 200, 100, top, nullptr, nullptr, nullptr);
        HWND sibling = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
        HWND editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 20, 20, mid, nullptr, nullptr, nullptr);
        HWND nearChild = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 20, 20, mid, nullptr, nullptr, nullptr);
        auto clips = [](HWND w) { return (::GetWindowLongPtrW(w, GWL_STYLE) & WS_CLIPSIBLINGS) != 0; };
        // The search starts above the editor and returns the window it stopped at: in the first
        // case it passes mid, which has neither style, and ends at top.
        EXPECT_EQ(SetClipStyles(editor), c.host == 0 ? top : mid);
        EXPECT_EQ(clips(mid) && clips(sibling), c.host == 0) << "the top window's children";
        // editor and nearChild are children of mid, so the style on nearChild shows that the
        // window's siblings get it and not just the window that was handed in.
        EXPECT_EQ(clips(editor) && clips(nearChild), c.host == 1) << "the container's children";
        ::DestroyWindow(top);
    }
    HWND top = ::CreateWindowExW(0, L"STATIC", L"top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
    // A window with no parent is its own result, and gets WS_CLIPCHILDREN itself.
    EXPECT_EQ(SetClipStyles(top), top);
    EXPECT_NE(::GetWindowLongPtrW(top, GWL_STYLE) & WS_CLIPCHILDREN, 0);
    ::DestroyWindow(top);
    EXPECT_EQ(SetClipStyles(nullptr), nullptr);
}

// The control-placing form: a point of another window is converted to the parent's; near the
// lower right of a small parent the control flips up and left (3), near the upper left it is cut
// to the parent's edges (0).
TEST(PanWnd, FitPaneBoundsPlacesTheControlInsideItsParent) {
    // A popup without a frame, so its client area is the full 200 by 200 pixels that the numbers
    // below count on.
    HWND top = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND from = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 50, 40, 100, 100, top, nullptr, nullptr, nullptr);
    HWND ctl = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // Gives left, top, width and height of ctl in the parent's coordinates. The rectangle is
    // mapped as two points, from the screen to top.
    auto bounds = [&] {
        RECT r{};
        ::GetWindowRect(ctl, &r);
        ::MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
        return std::vector<long>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    // from lies at (50, 40), so the point is (150, 160) in the parent. 150 + 60 and 160 + 50 both
    // pass 200, so the control flips both ways: left is 150 - 60 = 90, and top is 160 - 50 less 18
    // more, 92.
    EXPECT_EQ(FitPaneBounds(100, 120, 60, 50, ctl, from), 3);
    EXPECT_EQ(bounds(), (std::vector<long>{90, 92, 60, 50}));
    // Without a source window the point is already the parent's. The size is cut to leave 2 pixels
    // free at the far edges: 200 - 10 - 2 = 188 and 200 - 5 - 2 = 193.
    EXPECT_EQ(FitPaneBounds(10, 5, 300, 300, ctl, nullptr), 0);
    EXPECT_EQ(bounds(), (std::vector<long>{10, 5, 188, 193}));
    EXPECT_EQ(FitPaneBounds(10, 5, 30, 30, top, nullptr), 0) << "a window without parent stays";
    ::DestroyWindow(top);
}

// A table's pictures into an image list, white masked, one image per entry.
TEST(PaneWindowRoutines, RsrcImagesKeepTheirPlacesWithMissingOrSmallPictures) {
    const TBmpRsrc table[] = {{1, true, L"bmpViewData", nullptr, nullptr},
                              {1, true, L"bmpNoSuchPicture", nullptr, nullptr},
                              {2, false, L"bmpTabClose", nullptr, nullptr}, // 9 x 9
                              {1, true, L"bmpViewInfo", nullptr, nullptr}};
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    // 3 is the index of the table's last entry, not the number of entries. The two numbers at the
    // end are the first and last entry wanted, and -1 sets no upper end.
    LoadRsrcImages(table, 3, il, 0, -1);
    // The later checks draw by index, so a list of another length ends the test here.
    ASSERT_EQ(ImageList_GetImageCount(il), 4);
    HIMAGELIST part = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    LoadRsrcImages(table, 3, part, 3, 3);
    EXPECT_EQ(ImageList_GetImageCount(part), 1) << "only the entries asked for";

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16 * 5, 16);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const RECT all{0, 0, 16 * 5, 16};
    // Magenta under the images makes masked pixels tell apart: white there would look the same
    // whether it was drawn or left out.
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    for (int i = 0; i < 4; ++i) ImageList_Draw(il, i, dc, 16 * i, 0, ILD_TRANSPARENT);
    // The single image of the second list is at index 0, although it is entry 3 of the table. It
    // goes into the fifth cell, beside the four above.
    ImageList_Draw(part, 0, dc, 16 * 4, 0, ILD_TRANSPARENT);
    // The pictures are stored under the table's name with an index added, here 0.
    const TPixmap* data = FindBitmapResource(L"bmpViewData0");
    const TPixmap* info = FindBitmapResource(L"bmpViewInfo0");
    ASSERT_TRUE(data && info);
    auto rgb = [](TColor c) { return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    EXPECT_EQ(::GetPixel(dc, 1, 2), rgb(data->Pixel(1, 2))) << "the picture's own colour";
    EXPECT_EQ(::GetPixel(dc, 3, 6), RGB(255, 0, 255)) << "its white is the mask";
    EXPECT_EQ(::GetPixel(dc, 16 + 8, 8), RGB(255, 0, 255)) << "a missing picture: an empty image";
    // Cell 2 starts at x = 32, and the point (12, 12) in it lies outside the 9 by 9 picture. The
    // rest of the cell is filled with white, which is masked.
    EXPECT_EQ(::GetPixel(dc, 32 + 12, 12), RGB(255, 0, 255)) << "a small picture: white past its size";
    EXPECT_EQ(::GetPixel(dc, 48 + 1, 8), rgb(info->Pixel(1, 8))) << "the last entry in its own place";
    EXPECT_EQ(::GetPixel(dc, 64 + 1, 8), rgb(info->Pixel(1, 8)));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ImageList_Destroy(il);
    ImageList_Destroy(part);
}

// Pictures held as pixels go into a list masked on their clear colour, all or none: a missing
// one empties the list rather than move the later ones onto its index.
TEST(PaneWindowRoutines, PixmapImagesGoInWholeOrNotAtAll) {
    TPixmap red(16, 16, RGBColor(0xFF, 0x00, 0xFF));
    // The square covers 4 to 11 in both directions; the rim around it keeps the clear colour. The
    // two pictures differ in the square alone, so its colour tells which one was drawn.
    red.Fill(4, 4, 8, 8, RGBColor(0xC0, 0x20, 0x20));
    TPixmap blue = red;
    blue.Fill(4, 4, 8, 8, RGBColor(0x20, 0x20, 0xC0));
    const TPixmap* pictures[] = {&red, &blue, nullptr};
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    EXPECT_TRUE(AddPixmapImages(
        il, 2, [&](int i) { return pictures[i]; }, RGBColor(0xFF, 0x00, 0xFF)));
    ASSERT_EQ(ImageList_GetImageCount(il), 2);
    const std::vector<COLORREF> px =
        PaintedPixels([&](HDC dc, const RECT&) { ImageList_Draw(il, 1, dc, 0, 0, ILD_TRANSPARENT); });
    // The pixels come row by row, 16 to a row. Index 136 is (8, 8), inside the square, and index
    // 17 is (1, 1), on the rim, where the white background shows through.
    EXPECT_EQ(px[8 * 16 + 8], RGB(0x20, 0x20, 0xC0)) << "the picture";
    EXPECT_EQ(px[1 * 16 + 1], RGB(255, 255, 255)) << "its clear colour is the mask";
    EXPECT_FALSE(AddPixmapImages(
        il, 3, [&](int i) { return pictures[i]; }, RGBColor(0xFF, 0x00, 0xFF)));
    // The failed call has emptied the list of the two images from the earlier call too, so a
    // caller must load them again after a failure.
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
    EXPECT_FALSE(AddPixmapImages(
        nullptr, 1, [&](int i) { return pictures[i]; }, clWhite));
    ImageList_Destroy(il);
}

// The test host running as a program of its own, so that activation and focus belong to another
// process, as they do for a hint over a foreign editor. main stays null if the start fails, so
// tests check it first.
struct THostProcess {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr, edit = nullptr;
    THostProcess() {
        // This process's id in the title keeps FindWindowW from picking up the host of another
        // run.
        const std::wstring title = L"QvPaneHost " + std::to_wstring(::GetCurrentProcessId());
        // Kept in a variable because CreateProcessW may write into the command line it is given,
        // so a constant string must not be passed.
        std::wstring cmd = L"\"" + TestHostExe() + L"\" --title \"" + title + L"\"";
        STARTUPINFOW si{sizeof(si)};
        if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        ::WaitForInputIdle(pi.hProcess, 10000);
        // The lambda stores the handle as well as testing it, so main is set as soon as the window
        // turns up and stays null if the wait runs out.
        PumpUntil([&] { return (main = ::FindWindowW(L"QvTestHostMain", title.c_str())) != nullptr; });
        edit = main ? ::GetDlgItem(main, 101) : nullptr;
    }
    // Asks the host to close and gives it 5 seconds before ending it by force, so that no host
    // stays behind to hold the foreground in later tests. Without a started process there are no
    // handles to close.
    ~THostProcess() {
        if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (pi.hProcess) {
            if (::WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
    }
    // GetFocus sees just the calling thread's windows. GetGUIThreadInfo reads the focus of another
    // process's thread, and needs cbSize set. If it fails, the result is null.
    HWND Focus() const {
        GUITHREADINFO gi{sizeof(gi)};
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &gi);
        return gi.hwndFocus;
    }
};

LRESULT CALLBACK StayProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // 1 tells the hint to stay. DefWindowProcW would answer 0 to this message.
    if (m == wmHintStay) return 1;
    return ::DefWindowProcW(w, m, wp, lp);
}

TEST(PaneHint, NeverTakesActivationOrFocusFromTheHostEditor) {
    THostProcess host;
    ASSERT_NE(host.main, nullptr);
    ::SetForegroundWindow(host.main);
    ::PostMessageW(host.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); // the user clicks into the editor
    ::PostMessageW(host.edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The clicks are posted to another process, so their effect comes some time later.
    PumpUntil([&] { return ::GetForegroundWindow() == host.main && host.Focus() == host.edit; });
    const HWND fg = ::GetForegroundWindow(), focus = host.Focus();
    // Without the host in front and its editor focused, the comparisons after the hint is shown
    // would prove nothing, so the test stops here.
    ASSERT_EQ(fg, host.main);
    ASSERT_EQ(focus, host.edit);

    // One object shared by the tests of this process, so what is changed in it is put back at the
    // end: data becomes null and the hint is hidden.
    TPanHint& h = TPanHint::Shared();
    std::wstring words;
    while (words.size() < 2000) words += L"column ";
    const TRect r = h.CalcHintRect(100, words, nullptr);
    EXPECT_LE(r.right, 500 + 6 + 10) << "wrapped at 500 pixels whatever the maximum asked";
    EXPECT_GT(r.right, 400);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Asks for 200 by 60 pixels starting 20 inside the lower right corner, which would reach 180
    // past the right edge and 40 past the bottom. The hint has to move itself back.
    h.ActivateHint({work.right - 20, work.bottom - 20, work.right - 20 + 200, work.bottom - 20 + 60},
                   L"Column list of the table");
    PumpUntil([&] { return h.IsShown(); });
    PumpMessages(100); // time for an activation that must not come
    ASSERT_TRUE(h.IsShown());
    RECT hr{};
    ::GetWindowRect(h.wnd, &hr);
    EXPECT_LE(hr.right, work.right) << "moved fully onto the screen";
    EXPECT_LE(hr.bottom, work.bottom);
    // Asks the window directly what a click would do: MA_NOACTIVATE lets the click through without
    // activating the hint.
    EXPECT_EQ(
        ::SendMessageW(h.wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(h.wnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
        MA_NOACTIVATE);
    EXPECT_EQ(::GetForegroundWindow(), fg);
    EXPECT_EQ(host.Focus(), focus);
    EXPECT_TRUE(::GetWindowLongW(h.wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The data window keeps the hint up; without it, the hide tick is taken.
    WNDCLASSW wc{};
    wc.lpfnWndProc = StayProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvHintStay";
    ::RegisterClassW(&wc);
    HWND stay = ::CreateWindowW(L"QvHintStay", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    h.data = stay;
    // Cleared first, so that the checks show whether ShouldHideHint wrote a tick: it must leave 0
    // when the hint stays and set a value when the hint goes.
    PanHintHideTick = 0;
    EXPECT_FALSE(h.ShouldHideHint());
    EXPECT_EQ(PanHintHideTick, 0u);
    h.data = nullptr;
    EXPECT_TRUE(h.ShouldHideHint());
    EXPECT_NE(PanHintHideTick, 0u);
    h.HideHint();
    ::DestroyWindow(stay);
}

TEST(PaneHint, PaneShowsItsNodeHintWithoutActivation) {
    // The pointer goes out of the way first: where an earlier test left it over the new window,
    // the system's own mouse moves would take the hover away.
    MovePointerTo({::GetSystemMetrics(SM_CXSCREEN) - 5, ::GetSystemMetrics(SM_CYSCREEN) - 5});
    THostProcess host;
    ASSERT_NE(host.main, nullptr);
    ::SetForegroundWindow(host.main);
    PumpUntil([&] { return ::GetForegroundWindow() == host.main; });
    const HWND fg = ::GetForegroundWindow();
    TParent parent;
    auto* tp = TPanWnd::Create<TTabsPan>(parent.wnd, 1, tpBottom);
    HWND pw = PanWindow(tp);
    tp->Resize(300, 200);
    // A tab with no control (0), since just its hint matters here. The tab character in the hint
    // is there to see how it is shown.
    TPanTab* t = tp->TabAdd(0, L"Explorer", L"Objects\tof the database", nullptr, false);
    tp->TabSel(t);
    tp->Show(true);
    ::SendMessageW(pw, WM_MOUSEMOVE, 0, MAKELPARAM(t->left + 5, t->top + 5));
    // The tab character becomes four spaces.
    EXPECT_EQ(tp->HintText(), L"Objects    of the database");
    // ActivePanHint may be null until a pane shows a hint, so it is tested before it is used.
    PumpUntil([] { return ActivePanHint && ActivePanHint->IsShown(); });
    PumpMessages(300); // time for an activation that must not come
    ASSERT_NE(ActivePanHint, nullptr);
    EXPECT_TRUE(ActivePanHint->IsShown());
    EXPECT_EQ(ActivePanHint->txt, L"Objects    of the database");
    EXPECT_EQ(::GetForegroundWindow(), fg);
    ActivePanHint->HideHint();
    TPanWnd::Free(tp);
}

// A splitter of other code that derives from the plain one: it keeps its own painting.
class TOwnSplitter : public TSplitter {
public:
    using TSplitter::TSplitter;
};

// A form's plain splitters become grip splitters in place; dragging one resizes the control
// beside it, never below its minimum.
TEST(GripSplitter, FormsSplittersGetTheGripAndResizeTheirNeighbour) {
    // The same steps for both directions: a splitter beside a left panel changes its width, one
    // under a top panel its height.
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "left" : "top");
        auto* f = new TBaseForm(nullptr);
        f->SetBounds(20, 20, 420, 320);
        f->HandleNeeded();
        auto* side = NewControl<TPanel>(f, f, L"pnlSide", 0, 0, 100, 100);
        side->SetAlign(vertical ? alLeft : alTop);
        // Placed at 100, right after the panel's 0 to 100: controls with the same alignment line
        // up by position, and the splitter resizes the one before it.
        auto* sp = NewControl<TSplitter>(f, f, L"Splitter1", vertical ? 100 : 0, vertical ? 0 : 100, 6, 6);
        sp->SetAlign(vertical ? alLeft : alTop);
        (vertical ? sp->SetWidth(6) : sp->SetHeight(6));
        // A value other than the default, to see that it is carried over to the replacing
        // splitter.
        sp->FMinSize = 40;
        int moved = 0;
        sp->OnMoved = [&](TObject*) { ++moved; };
        auto* own = NewControl<TOwnSplitter>(f, f, L"Splitter2", 0, 0, 3, 3);
        own->SetAlign(vertical ? alRight : alBottom);
        auto* rest = NewControl<TPanel>(f, f, L"pnlRest", 0, 0, 10, 10);
        rest->SetAlign(alClient);

        f->InitForm(nullptr, L"splitters", 0);
        // Looked up again by name, because InitForm has put a new object in the place of sp. sp is
        // not used after this.
        auto* ex = dynamic_cast<TSplitterEx*>(f->FindComponent(L"Splitter1"));
        ASSERT_NE(ex, nullptr) << "converted in place, under its name";
        EXPECT_EQ(dynamic_cast<TSplitterEx*>(f->FindComponent(L"Splitter2")), nullptr) << "a descendant stays";
        EXPECT_EQ(ex->FMinSize, 40);
        EXPECT_EQ(ex->Align(), vertical ? alLeft : alTop);
        EXPECT_EQ(vertical ? ex->Left() : ex->Top(), 100) << "beside the control it resizes";
        EXPECT_EQ(ex->ResizeControl(), side);
        f->Show();
        PumpQueued();

        TShot s(ex->Handle());
        const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        int dots = 0;
        // Each comparison adds 1 or 0, so dots counts the grip points that have the shadow colour.
        for (const TPoint& p : GripDots(ex->Width(), ex->Height(), vertical)) dots += s.At(p.x, p.y) == shadow;
        EXPECT_EQ(dots, 5);
        EXPECT_EQ(s.At(0, 0), ColorToRGB(ex->Color()));

        // Dragging by 30 grows the control; far the other way stops at the minimum.
        HWND w = ex->Handle();
        ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, vertical ? MAKELPARAM(32, 2) : MAKELPARAM(2, 32));
        // From 2 to 32 is a drag of 30, so 100 becomes 130 while the button is still down. The
        // next move asks for far less than nothing and ends at the minimum of 40.
        EXPECT_EQ(vertical ? side->Width() : side->Height(), 130);
        EXPECT_EQ(vertical ? ex->Left() : ex->Top(), 130) << "the splitter follows";
        ::SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, vertical ? MAKELPARAM(-300, 2) : MAKELPARAM(2, -300));
        EXPECT_EQ(vertical ? side->Width() : side->Height(), 40);
        ::SendMessageW(w, WM_LBUTTONUP, 0, 0);
        // One call for the whole drag, not one for each move. It also shows that the handler set
        // on the plain splitter was carried over.
        EXPECT_EQ(moved, 1);
        if (vertical) {
            ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            PumpQueued();
            SaveWindowPng(L"grip_splitter_form.png", f->Handle());
        }
        // Takes the controls along: the form is their owner.
        delete f;
    }
}

// Stands in for the program's icon table. Null means that the command has no icon.
const wchar_t* TestIcons(std::uint32_t cmd) {
    return cmd == 60899 ? L"bmpMenuSuspend" : cmd == 60950 ? L"bmpMenuTable" : nullptr;
}

TEST(MenuIcons, OwnerDrawnItemsShowTheirIconInClassicAndThemedMenus) {
    // The lookup is global to the process, so it is set back to null at the end of the test.
    SetMenuIconLookup(&TestIcons);
    HMENU m = ::CreatePopupMenu();
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    mi.fType = MFT_STRING;
    mi.wID = 60899;
    // An array and not a literal, because dwTypeData is a pointer to writable text. The part after
    // the tab is the shortcut.
    wchar_t resume[] = L"Resume\tCtrl+R";
    mi.dwTypeData = resume;
    ASSERT_TRUE(PutMenuItem(m, 0, true, mi));
    mi.wID = 60950;
    wchar_t table[] = L"Tables";
    mi.dwTypeData = table;
    ASSERT_TRUE(PutMenuItem(m, 1, true, mi));
    // No id is given: the check below shows that PutMenuItem assigns cmdProductSeparator itself.
    MENUITEMINFOW sep{sizeof(sep)};
    sep.fMask = MIIM_FTYPE;
    sep.fType = MFT_SEPARATOR;
    ASSERT_TRUE(PutMenuItem(m, 2, true, sep));
    MENUITEMINFOW got{sizeof(got)};
    got.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
    ::GetMenuItemInfoW(m, 2, TRUE, &got);
    EXPECT_EQ(got.wID, cmdProductSeparator);
    EXPECT_EQ(got.fType, static_cast<UINT>(MFT_SEPARATOR | MFT_OWNERDRAW));
    ::GetMenuItemInfoW(m, 0, TRUE, &got);
    EXPECT_TRUE(got.fType & MFT_OWNERDRAW);
    EXPECT_EQ(got.dwItemData, reinterpret_cast<ULONG_PTR>(m)) << "the item knows its menu for reading its caption";

    // Width and height go in as 0 and are filled in by the call. The last field is the menu, from
    // which the caption to be measured is read.
    MEASUREITEMSTRUCT ms{ODT_MENU, 0, 60899, 0, 0, reinterpret_cast<ULONG_PTR>(m)};
    ASSERT_TRUE(MeasureMenuIconItem(ms, nullptr));
    EXPECT_GE(ms.itemHeight, 16u);
    EXPECT_GT(ms.itemWidth, 60u);
    // Neither a product command nor a menu in its data, so the result is false, which leaves the
    // item to its own owner.
    MEASUREITEMSTRUCT other{ODT_MENU, 0, 100, 0, 0, 0};
    EXPECT_FALSE(MeasureMenuIconItem(other, nullptr)) << "not a product item";

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 22);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    // Both ways of drawing, each with an enabled and a disabled item. The switch is global and is
    // put back after the loops.
    for (bool classic : {true, false}) {
        menuIconsForceClassic = classic;
        for (bool enabled : {true, false}) {
            DRAWITEMSTRUCT di{ODT_MENU,
                              0,
                              60899,
                              ODA_DRAWENTIRE,
                              UINT(enabled ? 0 : ODS_DISABLED),
                              nullptr,
                              dc,
                              {0, 0, 200, 22},
                              reinterpret_cast<ULONG_PTR>(m)};
            ASSERT_TRUE(DrawMenuIconItem(di));
            // The icon at (4, 3): "Resume" shows the alternate (red) picture, disabled the grey one.
            int red = 0, grey = 0;
            for (int y = 3; y < 17; ++y)
                for (int x = 4; x < 20; ++x) {
                    // Counts exact colours over the icon's place, x 4 to 19 and y 3 to 16. More
                    // than 10 matches are asked for, so a few stray pixels of that colour do not
                    // pass as the icon.
                    const COLORREF c = ::GetPixel(dc, x, y);
                    red += c == RGB(0xC8, 0x30, 0x30);
                    grey += c == RGB(0x99, 0x99, 0x99);
                }
            if (enabled)
                EXPECT_GT(red, 10) << classic;
            else
                EXPECT_GT(grey, 10) << classic;
        }
    }
    menuIconsForceClassic = false;
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::DestroyMenu(m);
    SetMenuIconLookup(nullptr);
}

} // namespace

} // namespace qv
