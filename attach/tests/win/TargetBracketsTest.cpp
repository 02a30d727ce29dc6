// Bracket partners over attached EDIT and Scintilla windows: both brackets inverted on the screen
// after a caret move and the inversion gone after moving away, the jump and select commands, the
// hint after a click beside a bracket, and the "*" of a SELECT offered for expansion.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>

#include "attach/tests/win/StockScintilla.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/HyperHintWnd.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

enum TKind { kEdit, kScintilla };

class TargetBrackets : public testing::TestWithParam<TKind> {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_target_brackets";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        InstallTargetAssist();
        SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return 1; };
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"brackets host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 60, 540, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        if (GetParam() == kEdit) {
            edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0, 520, 260,
                                     main, nullptr, nullptr, nullptr);
            ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(ANSI_FIXED_FONT)), TRUE);
        } else {
            ASSERT_NE(StockScintilla(), nullptr) << "Scintilla.dll";
            edit = ::CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 0, 520, 260, main, nullptr,
                                     nullptr, nullptr);
        }
        ASSERT_NE(edit, nullptr);
        ::SetForegroundWindow(main);
        ::SetFocus(edit);
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->edit && t->edit->ec && t->AssistMng());
        t->pref->hiliBrack = 0xFFFF;
        t->pref->jumpBrack = jtTip;
        PumpQueued();
    }
    void TearDown() override {
        if (edit && ::IsWindow(edit)) AttachDetachWindow(edit);
        if (main) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        SysSeams().msgBox = nullptr;
    }
    TEditCtrl& Ec() { return *t->edit->ec; }
    void SetText(const std::string& s) {
        if (GetParam() == kEdit)
            ::SetWindowTextA(edit, s.c_str());
        else
            ::SendMessageW(edit, 2181 /* SCI_SETTEXT */, 0, LPARAM(s.c_str()));
        PumpQueued();
    }
    // Caret at column col of line 0.
    void Caret(int col) {
        TEditPos p{Ec().GetLinePos(0) + col, 0, Ec().GetLinePos(0) + col, 0};
        Ec().SetCurSel(&p);
    }
    TEditPos Sel() {
        TEditPos p;
        Ec().GetCurSel(&p);
        const int base = Ec().GetLinePos(0);
        return {p.sPos - base, p.sLine, p.ePos - base, p.eLine};
    }
    void Key(UINT vk) {
        const LPARAM scan = LPARAM(::MapVirtualKeyW(vk, 0)) << 16;
        ::SendMessageW(edit, WM_KEYDOWN, vk, scan | 1);
        ::SendMessageW(edit, WM_KEYUP, vk, scan | 0xC0000001);
    }
    // The yellow pixels (white inverted with the complement of 0x00FFFF) in the cell of column col
    // (area: the pixels looked at).
    int Yellow(int col, int* area = nullptr, COLORREF color = RGB(255, 255, 0)) {
        const int base = Ec().GetLinePos(0);
        TEditPos p{base + col, 0, base + col + 1, 0};
        const TRect r = Ec().GetSelRect(&p);
        POINT o{0, 0};
        ::ClientToScreen(edit, &o);
        HDC dc = ::GetDC(nullptr);
        int n = 0;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x)
                if (::GetPixel(dc, o.x + x, o.y + y) == color) ++n;
        ::ReleaseDC(nullptr, dc);
        if (area) *area = std::max(0, r.right - r.left - 2) * std::max(0, r.bottom - r.top - 2);
        return n;
    }
    // The cell is inverted: at least a quarter of it shows yellow (the rest is its glyph).
    bool Lit(int col, COLORREF color = RGB(255, 255, 0)) {
        int area = 0;
        const int n = Yellow(col, &area, color);
        return area > 0 && n * 4 >= area;
    }
    std::string Name() const { return GetParam() == kEdit ? "edit" : "scintilla"; }
    void Shot(const std::string& what) {
        RECT wr{};
        ::GetWindowRect(main, &wr);
        if (THyperHint* h = HotHint(); h && h->IsShown()) {
            RECT hr{};
            ::GetWindowRect(h->wnd, &hr);
            ::UnionRect(&wr, &wr, &hr);
        }
        EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / ("qv_" + what + "_" + Name() + ".png")).wstring(), wr));
    }
};

const char* const kText = "select f(a, (b)) from t where c = 1\r\nselect 2 from dual\r\n";

} // namespace

TEST_P(TargetBrackets, BothPartnersAreInvertedUntilTheCaretMovesAway) {
    SetText(kText);
    Caret(13);
    Key(VK_RIGHT); // the caret before the inner ")": it and the "(" at 12
    ASSERT_EQ(Sel().sPos, 14);
    ASSERT_TRUE(PumpUntil([&] { return Lit(12) && Lit(14); })) << Yellow(12) << " " << Yellow(14) << " yellow pixels";
    PumpMessages(100); // time for the editor's own paints, which must not wipe the marks
    EXPECT_TRUE(Lit(12)) << "still there after the editor's own paints";
    for (int col : {7, 8, 9, 13, 15, 17}) EXPECT_EQ(Yellow(col), 0) << "column " << col;
    Shot("bracket_partners");
    // A click beside the outer ")" offers the jump in the hint.
    const int base = Ec().GetLinePos(0);
    TEditPos at{base + 16, 0, base + 16, 0};
    const TRect r = Ec().GetSelRect(&at);
    const LPARAM pt = MAKELPARAM(r.left, (r.top + r.bottom) / 2);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, pt);
    ASSERT_EQ(Sel().sPos, 16);
    ASSERT_TRUE(PumpUntil([&] { return HotHint() && HotHint()->IsShown(); }));
    EXPECT_EQ(HotHint()->m.txt, L"Jump to opening (\r\n\r\nSelect to opening (");
    ASSERT_TRUE(PumpUntil([&] { return Lit(8) && Lit(15) && Yellow(12) == 0; })) << "the new pair replaced the old one";
    Shot("bracket_hint");
    // The hint follows the pointer: gone away from the bracket, back over it.
    ::SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(400, 200));
    EXPECT_FALSE(HotHint()->IsShown());
    ::SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(r.left - 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(HotHint()->IsShown());
    // With the button held after it was hidden once (a drag), it stays away.
    ::SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(400, 200));
    ::SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.left - 1, (r.top + r.bottom) / 2));
    EXPECT_FALSE(HotHint()->IsShown());
    // Away from any bracket: nothing stays inverted and nothing is hot.
    Key(VK_HOME);
    ASSERT_EQ(Sel().sPos, 0);
    EXPECT_TRUE(PumpUntil([&] { return Yellow(8) == 0 && Yellow(15) == 0; }));
    EXPECT_EQ(ActiveHotItem(), nullptr);
    EXPECT_FALSE(HotHint()->IsShown());
}

// A suspended target paints nothing of its own over the editor: after the editor's own paint the
// pair shows plain, and that paint asks for no other. Going on lights the pair again.
TEST_P(TargetBrackets, ASuspendedTargetsPaintLeavesTheHighlightedPairAlone) {
    SetText(kText);
    Caret(13);
    Key(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return Lit(12) && Lit(14); })) << "the pair lit first";
    t->trg_suspend = true;
    ::InvalidateRect(edit, nullptr, TRUE);
    ::UpdateWindow(edit);
    PumpMessages(100);
    EXPECT_EQ(Yellow(12), 0);
    EXPECT_EQ(Yellow(14), 0);
    EXPECT_FALSE(::GetUpdateRect(edit, nullptr, FALSE)) << "the paint asked for another";
    t->trg_suspend = false;
    ::InvalidateRect(edit, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return Lit(12) && Lit(14); })) << "lit again once the target goes on";
}

TEST_P(TargetBrackets, JumpAndSelectCommands) {
    SetText(kText);
    Caret(8);
    t->DoCmd(60919, 0); // before the outer "(": to its ")"
    TEditPos s = Sel();
    EXPECT_EQ(s.sPos, 15);
    EXPECT_EQ(s.ePos, 15);
    EXPECT_TRUE(PumpUntil([&] { return Lit(8) && Lit(15); })) << "the pair at the new caret";
    t->DoCmd(61085, 0); // from the ")" back to the "(", both included
    s = Sel();
    EXPECT_EQ(std::min(s.sPos, s.ePos), 8);
    EXPECT_EQ(std::max(s.sPos, s.ePos), 16);
    Caret(3);
    t->DoCmd(60919, 0); // no bracket: the caret stays
    EXPECT_EQ(Sel().sPos, 3);
}

TEST_P(TargetBrackets, TheStarOfASelectIsHighlightedWithItsHint) {
    SetText("SELECT * FROM emp\r\n");
    Caret(7);
    Key(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return HotHint() && HotHint()->IsShown(); }));
    const std::wstring key = HotKeyToText(uint16_t(t->pref->keys2.key[0]));
    EXPECT_EQ(HotHint()->m.txt, L"Click here or press " + key + L"\r\nto choose columns for the query.");
    EXPECT_TRUE(PumpUntil([&] { return Lit(7); }));
    EXPECT_EQ(Yellow(5), 0);
    EXPECT_EQ(Yellow(9), 0);
    ASSERT_NE(ActiveHotItem(), nullptr);
    EXPECT_EQ(ActiveHotItem()->kind, hotExpandKey);
    Shot("select_star_hint");
    // The caret moves on: the item and its highlight go.
    Key(VK_END);
    EXPECT_TRUE(PumpUntil([&] { return Yellow(7) == 0; }));
    EXPECT_EQ(ActiveHotItem(), nullptr);
}

TEST_P(TargetBrackets, AClickedNameIsHighlightedWhereverItShows) {
    t->pref->hiliNames = 0xDDFFDD;
    const COLORREF names = RGB(0xDD, 0xFF, 0xDD);
    SetText("select total from t where total > 1 and subtotal = 2\r\n");
    const int base = Ec().GetLinePos(0);
    TEditPos at{base + 9, 0, base + 9, 0};
    const TRect r = Ec().GetSelRect(&at);
    const LPARAM pt = MAKELPARAM(r.left, (r.top + r.bottom) / 2);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, pt);
    ASSERT_TRUE(PumpUntil([&] { return Lit(8, names) && Lit(27, names); })) << "both occurrences of total";
    EXPECT_EQ(t->hiliStr, L"total");
    for (int col : {3, 15, 43, 46}) // select, t, subtotal
        EXPECT_EQ(Yellow(col, nullptr, names), 0) << "column " << col;
    Shot("name_highlight");
    // A word that occurs once: nothing is highlighted any more.
    TEditPos once{base + 1, 0, base + 1, 0};
    const TRect r1 = Ec().GetSelRect(&once);
    const LPARAM pt1 = MAKELPARAM(r1.left, (r1.top + r1.bottom) / 2);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, pt1);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, pt1);
    EXPECT_TRUE(PumpUntil([&] { return Yellow(8, nullptr, names) == 0 && Yellow(27, nullptr, names) == 0; }));
    EXPECT_EQ(t->hiliStr, L"");
}

TEST_P(TargetBrackets, WithTheHandCursorAClickOnTheBracketJumps) {
    t->pref->jumpBrack = jtAll;
    SetText(kText);
    const int base = Ec().GetLinePos(0);
    TEditPos at{base + 16, 0, base + 16, 0};
    const TRect r = Ec().GetSelRect(&at);
    const LPARAM pt = MAKELPARAM(r.left, (r.top + r.bottom) / 2);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, pt);
    ASSERT_NE(ActiveHotItem(), nullptr);
    EXPECT_EQ(ActiveHotItem()->mode, 1);
    // The next press on the item jumps to the "(" instead of placing the caret there.
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(edit, WM_LBUTTONUP, 0, pt);
    EXPECT_EQ(Sel().sPos, 8);
    EXPECT_EQ(Sel().ePos, 8);
}

TEST_P(TargetBrackets, ASmartEndShowsTheTrailingCommentItStoppedBefore) {
    t->pref->smartHome = true;
    const COLORREF grey = RGB(0xE8, 0xE8, 0xE8);
    SetText("select a  -- note\r\nb\r\n");
    Caret(2);
    Key(VK_END);
    ASSERT_EQ(Sel().sPos, 8);
    EXPECT_TRUE(PumpUntil([&] { return Lit(8, grey) && Lit(13, grey); }));
    EXPECT_EQ(Yellow(5, nullptr, grey), 0);
    // Typing on drops it.
    ::SendMessageW(edit, WM_CHAR, L'x', 1);
    EXPECT_TRUE(PumpUntil([&] { return Yellow(10, nullptr, grey) == 0 && Yellow(14, nullptr, grey) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Editors, TargetBrackets, testing::Values(kEdit, kScintilla),
                         [](const testing::TestParamInfo<TKind>& i) {
                             return std::string(i.param == kEdit ? "Edit" : "Scintilla");
                         });

} // namespace qv
