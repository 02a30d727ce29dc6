// The dialog "Search in Table" under Wine: it opens with the search object's history, text and
// options, an empty text leaves only Cancel, Enter in the text presses OK, Esc cancels and keeps
// everything, "Search All" answers 12, Ctrl+Enter breaks the text's line; and how it looks.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "exec/results/TableSearch.h"
#include "exec/results/win/SearchInTable.h"
#include "exec/results/win/TablePanCopy.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"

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

HWND TextEdit(TfmSearchInTable& f) { return f.cbText->EditHandle(); }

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
