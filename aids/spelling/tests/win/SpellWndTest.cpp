// The spelling dialog's window over the process's model: a check opens it on its first word,
// the buttons change, change all, ignore and undo in the editor, the suggestions list feeds
// "Change To:", and it hides when the last word is done.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "aids/spelling/tests/SpellFakes.h"
#include "aids/spelling/win/SpellWnd.h"
#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ComCtrls.h"

namespace qv {

namespace {

// The engine's fixture, for the window's tests of their own: the Win32 seams first, then the
// fake word processor in place of the registered one.
class SpellDialogWnd : public SpellEngine {
protected:
    void SetUp() override {
        InstallWin32Seams();
        SpellEngine::SetUp();
    }
};

struct TWindowGone {
    ~TWindowGone() {
        FreeSpellWindow();
        FreeSpellEngine();
    }
};

void Click(TButton* b) {
    ::SendMessageW(b->Handle(), BM_CLICK, 0, 0);
    PumpQueued();
}

bool Enabled(TControl* c) { return ::IsWindowEnabled(static_cast<TWinControl*>(c)->Handle()) != FALSE; }

} // namespace

TEST_F(SpellDialogWnd, DialogWindowWalksChangesIgnoresAndUndoesTheCheckedWords) {
    TWindowGone gone;
    TSite site(L"select 1 -- wrod teh\r\n-- Wrod wrod\r\n");
    site.Caret(0);
    ASSERT_EQ(SpellDoCmd(site, cmdCheckSpelling), 4);
    ASSERT_EQ(site.shown, (std::vector<bool>{true}));
    int redrawn = 0;
    ShowSpellWindow(true, nullptr, [&] { ++redrawn; });
    TfmSpell* f = SpellWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(::IsWindowVisible(f->Handle()));
    PumpQueued();
    // The first word, its suggestions with the first chosen, focus in "Change To:".
    EXPECT_EQ(f->edWord->GetText(), L"wrod");
    EXPECT_EQ(f->edChange->GetText(), L"word");
    ASSERT_EQ(f->lvSuggest->ItemCount(), 2);
    EXPECT_EQ(f->lvSuggest->Items(1)->Caption, L"wood");
    EXPECT_EQ(f->lvSuggest->ItemIndex(), 0);
    EXPECT_EQ(::GetFocus(), f->edChange->Handle());
    EXPECT_FALSE(Enabled(f->btnBack));
    EXPECT_TRUE(Enabled(f->btnForward));
    EXPECT_FALSE(Enabled(f->btnUndo));
    EXPECT_EQ(::GetWindowTextLengthW(f->Handle()), int(wcslen(L" Quorvane - Spelling")));
    PumpUntil([&] { return ::GetUpdateRect(f->Handle(), nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveWindowPng((std::filesystem::temp_directory_path() / "qv_spell_window.png").wstring(), f->Handle()));

    // Choosing the second suggestion puts it into "Change To:"; Change writes it.
    f->lvSuggest->SetItemIndex(1);
    PumpQueued();
    EXPECT_EQ(f->edChange->GetText(), L"wood");
    Click(f->btnChange);
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- wood teh\r\n-- Wrod wrod\r\n");
    EXPECT_EQ(f->edWord->GetText(), L"teh");
    EXPECT_EQ(f->edChange->GetText(), L"teh"); // no suggestions: the word itself
    EXPECT_TRUE(Enabled(f->btnUndo));
    EXPECT_TRUE(Enabled(f->btnBack));
    EXPECT_GT(redrawn, 0);
    // Undo: the word as found again, and current.
    Click(f->btnUndo);
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- wrod teh\r\n-- Wrod wrod\r\n");
    EXPECT_EQ(f->edWord->GetText(), L"wrod");
    EXPECT_FALSE(Enabled(f->btnUndo));
    // Change All with a typed text: every unchanged "wrod", whatever its case.
    f->edChange->SetText(L"word");
    Click(f->btnChangeAll);
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- word teh\r\n-- word word\r\n");
    EXPECT_EQ(f->edWord->GetText(), L"teh");
    // Ignore on the last word left: the dialog is done and hides.
    Click(f->btnIgnore);
    EXPECT_FALSE(::IsWindowVisible(f->Handle()));
    EXPECT_FALSE(SpellDialog().open);
    EXPECT_EQ(site.ec.GetText(), L"select 1 -- word teh\r\n-- word word\r\n");
    // The ignored word is skipped by the next check of the process: nothing left to show.
    site.Caret(0);
    EXPECT_EQ(SpellDoCmd(site, cmdCheckSpelling), 1);
    EXPECT_EQ(site.shown.back(), false);
}

// A word off the screen is brought into view when the dialog moves to it, without being selected.
TEST_F(SpellDialogWnd, DialogWindowBringsTheCurrentWordIntoView) {
    TWindowGone gone;
    std::wstring text = L"-- wrod\r\n";
    for (int i = 0; i < 120; ++i) text += L"select 1;\r\n";
    text += L"-- wrod\r\n"; // a word no earlier case of the process ignored
    TSite site(text);
    site.ec.grid = true; // 20 lines of 16 pixels show
    site.Caret(0);
    ASSERT_EQ(SpellDoCmd(site, cmdCheckSpelling), 2);
    ShowSpellWindow(true, nullptr, {});
    TfmSpell* f = SpellWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(site.ec.topLine, 0);
    TEditPos before;
    site.ec.GetCurSel(&before);
    ASSERT_EQ(SpellDialog().tokens.size(), 2u);
    Click(f->btnForward);
    EXPECT_EQ(SpellDialog().tknId, 1);
    EXPECT_LE(site.ec.topLine, 121);
    EXPECT_GT(site.ec.topLine + 20, 121) << "the line of the word shows";
    TEditPos after;
    site.ec.GetCurSel(&after);
    EXPECT_EQ(after.sPos, before.sPos) << "nothing is selected";
    EXPECT_EQ(after.ePos, before.ePos);
    Click(f->btnBack);
    EXPECT_EQ(site.ec.topLine, 0);
}

TEST_F(SpellDialogWnd, DialogWindowClosesOnEscapeAndForgetsTheWords) {
    TWindowGone gone;
    TSite site(L"-- wrod wrod\r\n");
    site.Caret(0);
    ASSERT_EQ(SpellDoCmd(site, cmdCheckSpelling), 2);
    ShowSpellWindow(true, nullptr, {});
    TfmSpell* f = SpellWindow();
    ASSERT_NE(f, nullptr);
    ::SendMessageW(f->edChange->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    ::SendMessageW(f->edChange->Handle(), WM_CHAR, VK_ESCAPE, 0);
    PumpQueued();
    Click(f->btnClose); // the Close button alike, when Escape did not reach it
    EXPECT_FALSE(::IsWindowVisible(f->Handle()));
    EXPECT_FALSE(SpellDialog().open);
    EXPECT_EQ(SpellDialog().tknId, -1);
    EXPECT_TRUE(SpellDialog().undo.empty());
    EXPECT_EQ(site.ec.GetText(), L"-- wrod wrod\r\n");
}

} // namespace qv
