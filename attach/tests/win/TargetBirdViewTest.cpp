// The bird's view of an attached editor: "Show Bird's Eye View" docks the pane at the editor's
// left once per editor and fills its picture with the text's shape from the editor's paints; the
// pane-state query reports it open; a jump to a bookmark out of view brings the frame and the
// captured page there.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "aids/win/BirdViewPan.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/EditorMarksWin.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "assist/EditUnit.h"
#include "edit/EditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 600;
// Line i's length: blocks of 20 lines of 0, 10, 20 or 30 characters.
int LenOf(int i) { return ((i / 20) % 4) * 10; }

class TargetBirdView : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_target_bird";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    int lineH = 0, charW = 0;

    void SetUp() override {
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return 1; };
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        std::error_code ec;
        fs::remove(dir / "log.txt", ec);
        main = ::CreateWindowExW(0, L"STATIC", L"bird host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30,
                                 760, 520, nullptr, nullptr, nullptr, nullptr);
        std::wstring text;
        for (int i = 0; i < kLines; ++i) {
            text.append(size_t(LenOf(i)), L'M');
            if (i + 1 < kLines) text += L"\r\n";
        }
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0,
                                 0, 740, 480, main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(ANSI_FIXED_FONT)), TRUE);
        ::SetWindowTextW(edit, text.c_str());
        // The character width from where the editor puts the characters of line 60 (30 of them).
        const LRESULT at = ::SendMessageW(edit, EM_LINEINDEX, 60, 0);
        charW = (short(LOWORD(::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(at + 10), 0))) -
                 short(LOWORD(::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(at), 0)))) /
                10;
        ::SetForegroundWindow(main);
        ::SetFocus(edit);
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->edit, nullptr);
        lineH = t->edit->ec->GetLineHeight();
        PumpQueued();
    }
    void TearDown() override {
        if (edit && ::IsWindow(edit)) AttachDetachWindow(edit);
        if (main) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        SysSeams().msgBox = nullptr;
    }
    int TopLine() const { return int(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    // The rightmost ink in the picture rows of line i's middle (and one either side), -1 none.
    static int InkEnd(const TBirdViewWnd& v, int i, int lineH) {
        const TBirdPicture& p = v.Picture();
        const int mid = (i * lineH + lineH / 2) / v.Scale();
        int end = -1;
        for (int y = mid - 1; y <= mid + 1; ++y)
            for (int x = 0; x < p.Width(); ++x)
                if ((p.Pixel(x, y) & 0xFF) < 0xE0) end = std::max(end, x);
        return end;
    }
    // Lines sampled from..to whose ink does not end where their text does (a message per line).
    std::string WrongLines(const TBirdViewWnd& v, int from, int to, int step, int& checked) const {
        std::string wrong;
        for (int i = from; i < to; i += step) {
            if (i % 20 == 0 || i % 20 == 19) continue; // block borders share rows with a neighbour
            const int want = LenOf(i) ? LenOf(i) * charW / v.Scale() : -1;
            const int got = InkEnd(v, i, lineH);
            ++checked;
            if (want < 0 ? got >= 0 : got < want - 3 || got > want + 3)
                wrong += "line " + std::to_string(i) + ": ink to " + std::to_string(got) + ", text to " +
                         std::to_string(want) + "; ";
        }
        return wrong;
    }
    std::wstring Log() const {
        std::wstring s;
        LoadFileText((dir / "log.txt").wstring(), s);
        return s;
    }
};

} // namespace

TEST_F(TargetBirdView, ShowCommandDocksThePaneLeftOfTheEditorWithThePictureOfTheText) {
    ASSERT_GT(lineH, 0);
    EXPECT_EQ(GetBirdViewPan(edit), nullptr);
    EXPECT_EQ(t->DoCmd(cmdPaneStates, 0) & 2, 0) << "no bird's view yet";
    EXPECT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    TBirdViewPan* p = GetBirdViewPan(edit);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->View(), nullptr);
    EXPECT_EQ(p->Docked(), dcEdLeft);
    EXPECT_EQ(p->Caption(), L"Bird's View");
    EXPECT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    EXPECT_EQ(GetBirdViewPan(edit), p) << "brought forward, not made again";
    PumpMessages(200);
    RECT pr{}, er{}, vr{};
    ::GetWindowRect(p->Window(), &pr);
    ::GetWindowRect(edit, &er);
    ::GetWindowRect(p->View()->Handle(), &vr);
    EXPECT_LE(pr.right, er.left + 2) << "the pane sits left of the editor";
    EXPECT_GT(pr.bottom - pr.top, 100);
    EXPECT_EQ(vr.right - vr.left, pr.right - pr.left) << "the picture window fills the pane";
    EXPECT_EQ(t->DoCmd(cmdPaneStates, 0) & 2, 2);
    // A text of 600 lines is captured whole when the pane is shown.
    const TBirdViewWnd& v = *p->View();
    EXPECT_NEAR(v.Picture().Height(), ((kLines - 1) * lineH + (er.bottom - er.top)) / 4, 8);
    int checked = 0;
    const std::string wrong = WrongLines(v, 2, kLines, 7, checked);
    EXPECT_GT(checked, 70);
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(TopLine(), 0) << "the editor is back where it was";
    // What a user sees: the pane shows the picture's darkest ink of line 70 (30 characters)
    // where the picture has it, and blank where line 10 (empty) is.
    ::InvalidateRect(v.Handle(), nullptr, FALSE);
    PumpUntil([&] { return ::GetUpdateRect(v.Handle(), nullptr, FALSE) == FALSE; });
    const int inkY = (70 * lineH + lineH / 2) / 4, blankY = (10 * lineH + lineH / 2) / 4;
    int inkX = 0;
    for (int x = 0; x < v.Picture().Width(); ++x)
        if ((v.Picture().Pixel(x, inkY) & 0xFF) < (v.Picture().Pixel(inkX, inkY) & 0xFF)) inkX = x;
    HDC dc = ::GetDC(v.Handle());
    const COLORREF ink = ::GetPixel(dc, TBirdViewWnd::kPicX + inkX, TBirdViewWnd::kPicY + inkY - v.Offset());
    const COLORREF blank = ::GetPixel(dc, TBirdViewWnd::kPicX + inkX, TBirdViewWnd::kPicY + blankY - v.Offset());
    ::ReleaseDC(v.Handle(), dc);
    EXPECT_LT(GetRValue(ink), 0xC0) << std::hex << ink;
    EXPECT_GE(GetRValue(blank), 0xE0) << std::hex << blank;
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_birdview_docked.png").wstring(), wr));
    EXPECT_EQ(Log().find(L"Command 60923 not run"), std::wstring::npos) << Log();
    EXPECT_EQ(Log().find(L"pane layer"), std::wstring::npos) << Log();
}

TEST_F(TargetBirdView, BookmarkJumpOutOfViewBringsTheFrameAndThePageThere) {
    ASSERT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    TBirdViewPan* p = GetBirdViewPan(edit);
    ASSERT_TRUE(p && p->View());
    PumpMessages(100);
    AddBookmark(*t, 4, 450);
    t->edit->ec->ScrollTopLine(0);
    ::UpdateWindow(edit);
    PumpQueued();
    TBirdViewWnd& v = *p->View();
    v.Clear(); // only the jump's paints fill the picture now
    ::UpdateWindow(edit);
    EXPECT_LT(v.Frame().y, 10);
    JumpBookmark(*t, 4, false);
    ::UpdateWindow(edit);
    PumpQueued();
    const int top = TopLine();
    EXPECT_GT(top, 350);
    EXPECT_LE(top, 450);
    EXPECT_NEAR(v.Frame().y, top * lineH / 4, 2) << "the frame follows the jump";
    int checked = 0;
    const std::string wrong = WrongLines(v, top + 1, top + 20, 1, checked);
    EXPECT_GT(checked, 10);
    EXPECT_EQ(wrong, "") << "the page the jump showed is in the picture";
    EXPECT_EQ(InkEnd(v, 70, lineH), -1) << "pages not shown since the clear stay blank";
    EXPECT_EQ(Log().find(L"pane layer"), std::wstring::npos) << Log();
}

namespace {

// The caption and check of a menu's item at a place.
std::wstring ItemText(HMENU m, int pos) {
    wchar_t buf[64]{};
    ::GetMenuStringW(m, UINT(pos), buf, 64, MF_BYPOSITION);
    return buf;
}
bool Checked(HMENU m, int id) { return (::GetMenuState(m, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }

// While the popup menu is up: its picture is saved, then Down Down Enter picks "Auto Scroll".
HWND gMenuWnd = nullptr;
RECT gShot{};
bool gMenuSeen = false;
void CALLBACK PickAutoScroll(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    if (!menu || !::IsWindowVisible(menu)) return;
    ::KillTimer(nullptr, id);
    gMenuSeen = true;
    RECT mr{};
    ::GetWindowRect(menu, &mr);
    ::UnionRect(&gShot, &gShot, &mr);
    SaveScreenPng((fs::temp_directory_path() / "qv_birdview_menu.png").wstring(), gShot);
    for (WPARAM k : {WPARAM(VK_DOWN), WPARAM(VK_DOWN), WPARAM(VK_RETURN)}) {
        ::PostMessageW(menu, WM_KEYDOWN, k, 0);
        ::PostMessageW(menu, WM_KEYUP, k, 0);
    }
}

} // namespace

// The pane's menu: the scale's five choices with the current one checked, a new scale redrawing
// the picture in its size, auto scroll switched off through the menu the right button opens; the
// pin button pins the pane, which a next editor of the kind then opens with it, and unpins it.
TEST_F(TargetBirdView, TheMenuSetsTheScaleAndAutoScrollAndThePinOpensThePaneWithTheNextEditor) {
    ASSERT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    TBirdViewPan* p = GetBirdViewPan(edit);
    ASSERT_TRUE(p && p->View());
    PumpMessages(100);
    TBirdViewWnd& v = *p->View();
    RECT er{};
    ::GetWindowRect(edit, &er);
    const int textH = (kLines - 1) * lineH + (er.bottom - er.top);

    HMENU m = v.Menu();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(::GetMenuItemCount(m), 4);
    EXPECT_EQ(ItemText(m, 0), L"Scale");
    EXPECT_EQ(ItemText(m, 1), L"Auto Scroll");
    EXPECT_EQ(::GetMenuState(m, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    EXPECT_EQ(ItemText(m, 3), L"Refresh\tF5");
    HMENU scales = ::GetSubMenu(m, 0);
    ASSERT_NE(scales, nullptr);
    ASSERT_EQ(::GetMenuItemCount(scales), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ItemText(scales, i), L"x" + std::to_wstring(2 * (i + 1)));
    EXPECT_TRUE(Checked(scales, 12)) << "x4 to begin with";
    EXPECT_TRUE(Checked(m, TBirdViewWnd::bvAutoScroll));

    // x2: the picture is made again twice as large, with the text's shape at the new scale.
    v.MenuCommand(11);
    EXPECT_EQ(v.Scale(), 2);
    EXPECT_NEAR(v.Picture().Height(), textH / 2, 8);
    int checked = 0;
    EXPECT_EQ(WrongLines(v, 2, 300, 7, checked), "");
    EXPECT_GT(checked, 30);
    v.Menu();
    EXPECT_TRUE(Checked(scales, 11));
    EXPECT_FALSE(Checked(scales, 12));
    v.MenuCommand(15);
    EXPECT_EQ(v.Scale(), 10);
    EXPECT_NEAR(v.Picture().Height(), textH / 10, 4);
    v.MenuCommand(12);
    EXPECT_EQ(v.Scale(), 4);

    // The right button opens the menu; Auto Scroll picked there switches it off.
    RECT pr{};
    ::GetWindowRect(p->Window(), &pr);
    gShot = pr;
    gMenuSeen = false;
    ::SetTimer(nullptr, 0, 100, PickAutoScroll);
    ::SendMessageW(v.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(40, 60));
    EXPECT_TRUE(gMenuSeen);
    EXPECT_FALSE(v.AutoScroll());
    EXPECT_FALSE(Checked(v.Menu(), TBirdViewWnd::bvAutoScroll));
    v.MenuCommand(TBirdViewWnd::bvAutoScroll);
    EXPECT_TRUE(v.AutoScroll());

    // The pin button, top-right: unpinned its pin lies, pinned it stands (its cap at the top).
    const RECT pin = v.PinRect();
    RECT vc{};
    ::GetClientRect(v.Handle(), &vc);
    EXPECT_EQ(pin.right, vc.right - 1);
    EXPECT_EQ(pin.top, 1);
    auto capPixel = [&] {
        ::SendMessageW(v.Handle(), WM_MOUSELEAVE, 0, 0);
        ::InvalidateRect(v.Handle(), nullptr, FALSE);
        ::UpdateWindow(v.Handle());
        return ScreenPixel(v.Handle(), pin.left + 1 + 9, pin.top + 1 + 1);
    };
    EXPECT_GE(GetRValue(capPixel()), 0xE0) << "unpinned";
    EXPECT_FALSE(t->pref->GetPin(pinBirdView));
    const LPARAM at = MAKELPARAM((pin.left + pin.right) / 2, (pin.top + pin.bottom) / 2);
    ::SendMessageW(v.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(v.Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(t->pref->GetPin(pinBirdView));
    EXPECT_TRUE(p->isPinned());
    EXPECT_EQ(t->DoCmd(int(CmdValue(cmdPanePin, pinBirdView)), 0), 1);
    EXPECT_EQ(TopLine(), 0) << "a press on the pin scrolls nothing";
    EXPECT_LT(GetRValue(capPixel()), 0x60) << "pinned";
    ::GetWindowRect(main, &pr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_birdview_pinned.png").wstring(), pr));

    // A next editor of the kind opens with its own bird's view.
    HWND main2 = ::CreateWindowExW(0, L"STATIC", L"bird host 2", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 80,
                                   80, 600, 400, nullptr, nullptr, nullptr, nullptr);
    HWND edit2 =
        ::CreateWindowExW(0, L"EDIT", L"select 1\r\nfrom dual", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0,
                          580, 360, main2, nullptr, nullptr, nullptr);
    ASSERT_NE(AttachAttachWindow(edit2, nullptr, kTestTarget), nullptr);
    PumpQueued();
    TBirdViewPan* p2 = GetBirdViewPan(edit2);
    EXPECT_NE(p2, nullptr) << "the pinned pane opens with the editor";
    if (p2) EXPECT_NE(p2, p);
    AttachDetachWindow(edit2);
    ::DestroyWindow(main2);

    ::SendMessageW(v.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(v.Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(t->pref->GetPin(pinBirdView));
    EXPECT_GE(GetRValue(capPixel()), 0xE0) << "unpinned again";
}

// The picture holds the text alone: the syntax bar the target shows at the editor's right edge
// is left out, so the picture is narrower by the bar and the frame starts at the text.
TEST_F(TargetBirdView, TheSyntaxBarIsLeftOutOfThePicture) {
    const int gutter = t->edit->ec->GutterWidth();
    EXPECT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    TBirdViewPan* p = GetBirdViewPan(edit);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->View(), nullptr);
    PumpMessages(200);
    RECT cr{};
    ::GetClientRect(edit, &cr); // the editor beside the docked pane
    const int without = p->View()->Picture().Width();
    EXPECT_NEAR(without, (cr.right - gutter) / 4, 1);
    t->pref->synBar = true;
    t->ResetSynArr(false, true); // a check without messages shows the bar
    PumpMessages(100);
    ASSERT_NE(t->SynBar(), nullptr);
    ASSERT_TRUE(t->SynBar()->Visible());
    EXPECT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    PumpMessages(200);
    const TBirdViewWnd& v = *p->View();
    EXPECT_NEAR(v.Picture().Width(), (cr.right - gutter - kSynBarWidth) / 4, 1);
    EXPECT_LT(v.Picture().Width(), without);
    EXPECT_NEAR(v.Frame().x, 0, 1) << "the frame starts where the text does";
}

} // namespace qv
