// The dialog "Search in Table" under Wine: it opens with the search object's history, text and
// options, an empty text leaves only Cancel, Enter in the text presses OK, Esc cancels and keeps
// everything, "Search All" answers 12, Ctrl+Enter breaks the text's line; and how it looks.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>

#include "exec/results/TableSearch.h"
#include "exec/results/win/SearchInTable.h"
#include "exec/results/win/TablePanCopy.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/RegexStyler.h"
#include "ui/vcl/win/StdCtrls.h"

#include "Scintilla.h"

namespace qv {

namespace {

void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

void SetCtrl(bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

// Runs act on the dialog once ShowDlg has shown it (from a timer inside its modal loop).
std::function<void(TfmSearchInTable&)> gAct;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND w = ::FindWindowW(nullptr, L"Search in Table");
    auto* f = w ? dynamic_cast<TfmSearchInTable*>(TWinControl::FindControl(w)) : nullptr;
    if (!f || !::IsWindowVisible(w)) return;
    ::KillTimer(nullptr, id);
    auto act = std::move(gAct);
    act(*f);
}

int ShowWith(TTableSearch& s, std::function<void(TfmSearchInTable&)> act) {
    gAct = std::move(act);
    ::SetTimer(nullptr, 0, 30, OnTimer);
    return s.ShowDlg();
}

HWND TextEdit(TfmSearchInTable& f) { return f.TextBox(); }

// Whether the window shows a pixel of colour c (within a small tolerance).
bool ShowsColour(HWND w, COLORREF c) {
    RECT r{};
    ::GetClientRect(w, &r);
    HDC wdc = ::GetDC(w);
    HDC dc = ::CreateCompatibleDC(wdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(wdc, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::ReleaseDC(w, wdc);
    ::PrintWindow(w, dc, PW_CLIENTONLY);
    bool found = false;
    for (int y = 0; y < r.bottom && !found; ++y)
        for (int x = 0; x < r.right && !found; ++x) {
            const COLORREF p = ::GetPixel(dc, x, y);
            found = std::abs(int(GetRValue(p)) - int(GetRValue(c))) <= 24 &&
                    std::abs(int(GetGValue(p)) - int(GetGValue(c))) <= 24 &&
                    std::abs(int(GetBValue(p)) - int(GetBValue(c))) <= 24;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return found;
}

} // namespace

TEST(SearchInTableDialog, OpensWithTheCriteriaAndEnterConfirmsThem) {
    TTableSearch s;
    s.hist = {L"abc", L"x"};
    s.text = L"x";
    s.caseSense = true;
    s.selRange = true;
    bool seen = false;
    const int result = ShowWith(s, [&](TfmSearchInTable& f) {
        seen = true;
        EXPECT_EQ(f.cbText->Items()->Count(), 2);
        EXPECT_EQ(f.cbText->GetText(), L"x");
        EXPECT_TRUE(f.chbCaseSense->Checked());
        EXPECT_FALSE(f.chbWholeCell->Checked());
        EXPECT_TRUE(f.rbForward->Checked());
        EXPECT_TRUE(f.rbSelRange->Checked());
        EXPECT_TRUE(f.rbFromCurrent->Checked());
        EXPECT_TRUE(f.btnOk->Enabled());
        // Emptied: neither OK nor Search All, and Enter does nothing.
        ::SetWindowTextW(TextEdit(f), L"");
        f.cbTextChange();
        EXPECT_FALSE(f.btnOk->Enabled());
        EXPECT_FALSE(f.btnAll->Enabled());
        WORD key = VK_RETURN;
        f.cbTextKeyDown(key, false);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(f.ModalResult(), 0);
        // Typed: a text the history holds in another case; two options changed, then Enter.
        for (wchar_t ch : std::wstring(L"ABC")) ::SendMessageW(TextEdit(f), WM_CHAR, ch, 1);
        EXPECT_TRUE(f.btnOk->Enabled());
        EXPECT_TRUE(f.btnAll->Enabled());
        f.chbWholeCell->SetChecked(true);
        f.rbBackward->SetChecked(true);
        f.cbText->SetFocus();
        PostKey(TextEdit(f), VK_RETURN);
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(result, TTableSearch::mrSearchOk);
    EXPECT_EQ(s.text, L"ABC");
    EXPECT_EQ(s.hist, (std::vector<std::wstring>{L"ABC", L"x"}));
    EXPECT_TRUE(s.wholeCell && s.searchBack && s.caseSense && s.selRange);
}

TEST(SearchInTableDialog, EscCancelsAndKeepsEverythingWhileSearchAllAnswers12) {
    TTableSearch s;
    s.text = L"keep";
    s.hist = {L"keep"};
    int result = ShowWith(s, [](TfmSearchInTable& f) {
        ::SetWindowTextW(TextEdit(f), L"other");
        f.chbRegExpr->SetChecked(true);
        f.cbText->SetFocus();
        PostKey(TextEdit(f), VK_ESCAPE);
    });
    EXPECT_EQ(result, TTableSearch::mrSearchCancel);
    EXPECT_EQ(s.text, L"keep");
    EXPECT_FALSE(s.regExpr);
    EXPECT_EQ(s.hist.size(), 1u);

    result = ShowWith(s, [](TfmSearchInTable& f) {
        ::SetWindowTextW(TextEdit(f), L"a.c");
        f.cbTextChange();
        f.chbRegExpr->SetChecked(true);
        f.btnAll->Click();
    });
    EXPECT_EQ(result, TTableSearch::mrSearchAll);
    EXPECT_EQ(s.text, L"a.c");
    EXPECT_TRUE(s.regExpr);
}

TEST(SearchInTableDialog, CtrlEnterBreaksTheLineInsteadOfClosing) {
    TTableSearch s;
    s.text = L"ab";
    std::wstring during;
    const int result = ShowWith(s, [&](TfmSearchInTable& f) {
        ::SendMessageW(TextEdit(f), EM_SETSEL, 1, 1);
        WORD key = VK_RETURN;
        f.cbTextKeyDown(key, true);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(f.ModalResult(), 0); // still open
        during = f.cbText->GetText();
        f.btnOk->Click();
    });
    SetCtrl(false);
    EXPECT_EQ(result, TTableSearch::mrSearchOk);
    EXPECT_EQ(during, L"a\r\nb");
    EXPECT_EQ(s.text, L"a\r\nb");
}

TEST(SearchInTableDialog, TheTextIsColouredAsAPatternWhileRegularExpressionsAreTicked) {
    TTableSearch s;
    s.text = L"a[0-9]+";
    s.regExpr = true;
    TfmSearchInTable f(s);
    f.Show();
    PumpMessages(200);
    HWND box = f.TextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(f.Styler(), nullptr);
    // The memo lies where the combo's edit was, which no longer shows.
    RECT mr{};
    ::GetWindowRect(box, &mr);
    EXPECT_GT(mr.right - mr.left, 200);
    EXPECT_GT(mr.bottom - mr.top, 10);
    EXPECT_TRUE(::IsWindowVisible(box));
    EXPECT_FALSE(::IsWindowVisible(f.cbText->EditHandle()));
    const POINT mid{(mr.left + mr.right) / 2, (mr.top + mr.bottom) / 2};
    EXPECT_EQ(::WindowFromPoint(mid), box) << "the memo is what the user sees and clicks there";
    {
        RECT fr{};
        ::GetWindowRect(f.Handle(), &fr);
        SaveScreenPng((std::filesystem::temp_directory_path() / "qv-search-regex-start.png").wstring(), fr);
    }
    auto styleAt = [&](int pos) { return int(::SendMessageW(box, SCI_GETSTYLEAT, WPARAM(pos), 0)); };
    EXPECT_EQ(styleAt(0), TRegexStyler::StyleOf(rxText));
    EXPECT_EQ(styleAt(1), TRegexStyler::StyleOf(rxClass));
    EXPECT_EQ(styleAt(5), TRegexStyler::StyleOf(rxClass));
    EXPECT_EQ(styleAt(6), TRegexStyler::StyleOf(rxQuantifier));
    EXPECT_TRUE(ShowsColour(box, TRegexStyler::ColourOf(rxClass))) << "the class is painted in its colour";
    // Typing goes on in colour: an alternation and a group.
    ::SendMessageW(box, EM_SETSEL, 7, 7);
    for (wchar_t ch : std::wstring(L"|(x)")) ::SendMessageW(box, WM_CHAR, ch, 1);
    EXPECT_EQ(f.cbText->GetText(), L"a[0-9]+|(x)") << "the combo follows the memo";
    EXPECT_EQ(styleAt(7), TRegexStyler::StyleOf(rxAlternation));
    EXPECT_EQ(styleAt(8), TRegexStyler::StyleOf(rxGroup));
    // Unticked: plain text, no colour left.
    f.chbRegExpr->SetChecked(false);
    f.chbRegExprClick();
    PumpMessages(50);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(styleAt(i), 0) << i;
    EXPECT_FALSE(ShowsColour(box, TRegexStyler::ColourOf(rxClass)));
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qv-search-regex.png";
    f.chbRegExpr->SetChecked(true);
    f.chbRegExprClick();
    ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(100);
    RECT fr{};
    ::GetWindowRect(f.Handle(), &fr);
    EXPECT_TRUE(SaveScreenPng(png.wstring(), fr));
}

// The grid's expressions run in PCRE2 here: its syntax, and a cell far longer than a
// recursive engine's stack allows.
TEST(SearchInTableDialog, ExpressionsUseTheMemoSearchEngine) {
    InstallTablePanCopy();
    TTableSearch s;
    s.regExpr = true;
    s.text = L"(?i)ab\\d{2}+";
    int pos = 0, len = 0;
    ASSERT_TRUE(s.Search(L"xAB12", pos, len));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(len, 4);
    s.text = L"a.*z";
    const std::wstring big = L"a" + std::wstring(300000, L'm') + L"z";
    ASSERT_TRUE(s.Search(big, pos, len));
    EXPECT_EQ(len, int(big.size()));
    s.text = L"(";
    EXPECT_THROW(s.Search(L"x", pos, len), ETableSearchPattern);
    SetTableRegexFind(nullptr);
}

TEST(SearchInTableDialog, LooksLikeADialog) {
    TTableSearch s;
    s.text = L"Smith";
    s.hist = {L"Smith", L"Jones"};
    s.wholeCell = true;
    TfmSearchInTable f(s);
    f.Show();
    PumpMessages(200);
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qv-search-in-table.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), f.Handle()));
    // Sampled: the OK button sits inside the client area, below the radio groups, and every
    // group is wide enough for its captions.
    EXPECT_GT(f.btnOk->Top(), f.rgOrigin->BoundsRect().Bottom);
    EXPECT_LE(f.btnCancel->BoundsRect().Right, f.ClientWidth());
    EXPECT_LE(f.rgOrigin->BoundsRect().Right, f.ClientWidth());
    // Every radio button is as wide as its group allows, so no caption is cut.
    for (TRadioButton* r : {f.rbForward, f.rbBackward, f.rbWholeTable, f.rbSelRange, f.rbFromCurrent, f.rbEntireRange})
        EXPECT_GE(r->BoundsRect().Right - r->BoundsRect().Left, 150);
    RECT r;
    ::GetClientRect(f.Handle(), &r);
    EXPECT_EQ(r.bottom - r.top, f.ClientHeight());
    f.Hide();
}

} // namespace qv
