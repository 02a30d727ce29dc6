// The private target of a form's preview editor: the marks a form lists become the target's
// messages on its indicator bar beside the memo, a point on a mark names its message, and the
// target goes cleanly whichever of it and its memo goes first.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "attach/tests/win/TestOptions.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/PreviewTarget.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class PreviewTarget : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_preview_target";
    HWND main = nullptr, memo = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        ASSERT_TRUE(RegisterSynMemoClasses());
        main = ::CreateWindowExW(0, L"STATIC", L"preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                                 120, 520, 360, nullptr, nullptr, nullptr, nullptr);
        memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 500, 320, main,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(memo, nullptr);
        std::wstring text;
        for (int i = 0; i < 40; ++i) text += L"select col_" + std::to_wstring(i) + L" from orders;\r\n";
        ::SendMessageW(memo, WM_SETTEXT, 0, LPARAM(text.c_str()));
    }
    void TearDown() override {
        if (main) ::DestroyWindow(main);
        FreeMultiConnManager();
        PrefsFileOverride.clear();
    }
};

} // namespace

TEST_F(PreviewTarget, TheMarksAreMessagesOnTheBarAndAPointOnOneNamesIt) {
    std::unique_ptr<IPreviewTarget> t = MakePreviewTarget(uintptr_t(memo));
    ASSERT_NE(t, nullptr);
    TTargetManager* trm = TTargetManager::Get(memo);
    ASSERT_NE(trm, nullptr) << "the memo is a target of the private list";
    EXPECT_TRUE(trm->noCtxMenu);
    EXPECT_FALSE(t->BarShown());
    t->SetMessages({{2, 7, 5, 3, L"Line 3"}, {30, 7, 6, 3, L"Line 31"}});
    EXPECT_EQ(t->MessageCount(), 2);
    ASSERT_TRUE(t->BarShown());
    TSyntaxBar* bar = trm->SynBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(::GetParent(bar->wnd), memo);
    EXPECT_EQ(bar->model.marks.size(), 2u);
    EXPECT_EQ(trm->SynArr()[1].errMsg, L"Line 31");
    PumpMessages(200);
    RECT b{};
    ::GetClientRect(bar->wnd, &b);
    for (int i = 0; i < 2; ++i) {
        const TRect r = bar->model.MarkRect(trm->SynArr()[size_t(i)], b.right, b.bottom);
        POINT p{(r.left + r.right) / 2, r.top + 1};
        ::ClientToScreen(bar->wnd, &p);
        EXPECT_EQ(t->MessageAt(p.x, p.y), i);
    }
    POINT off{4, 4}; // the memo's first line: no mark there
    ::ClientToScreen(memo, &off);
    EXPECT_EQ(t->MessageAt(off.x, off.y), -1);
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((dir / "preview_target_bar.png").wstring(), wr));

    t->NewText();
    EXPECT_TRUE(trm->synOff) << "no background check over a preview";
    t->SetMessages({});
    EXPECT_EQ(t->MessageCount(), 0);
    EXPECT_FALSE(t->BarShown());
    // The form frees the target before its memo: the memo is left alone.
    t.reset();
    EXPECT_EQ(TTargetManager::Get(memo), nullptr);
    ::SendMessageW(memo, WM_SETTEXT, 0, LPARAM(L"select 1"));
}

TEST_F(PreviewTarget, AMemoThatGoesFirstTakesItsTargetAlong) {
    std::unique_ptr<IPreviewTarget> t = MakePreviewTarget(uintptr_t(memo));
    ASSERT_NE(t, nullptr);
    t->SetMessages({{1, 0, 4, 3, L"Line 2"}});
    ::DestroyWindow(memo);
    memo = nullptr;
    EXPECT_EQ(t->MessageCount(), 0);
    EXPECT_FALSE(t->BarShown());
    EXPECT_EQ(t->MessageAt(0, 0), -1);
    t->SetMessages({{1, 0, 4, 3, L"Line 2"}}); // nothing to list on
    t.reset();
    EXPECT_EQ(MakePreviewTarget(0), nullptr);
}

} // namespace qv
