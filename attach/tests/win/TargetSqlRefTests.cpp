// "Show SQL Reference" on an attached EDIT: the rule files the build compiled are read, the
// syntax pane docks beside the editor with the diagram of the statement at the caret, follows
// the caret to another statement, opens a linked rule on a click and goes back with Left; the
// panes are pictured for a look (sampled here: word frames and the title are painted).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "aids/SqlRefList.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kScript =
    L"SELECT a, b FROM t WHERE a > 1 ORDER BY b;\r\n"
    L"CREATE TABLE t2 (id integer PRIMARY KEY, name text NOT NULL);\r\n";

class TargetSqlRef : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_target_sqlref_" + std::to_string(::GetCurrentProcessId()));
    HWND main = nullptr, edit = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        SetPaneFormsIniFileName((dir / "forms.ini").wstring());
        delete TargetList;
        TargetList = nullptr;
        LoadSqlRefList((fs::path(QV_SQLREF_OUT) / "").wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"sql reference host",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 1100, 760, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", kScript, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0, 0, 1080,
                                 300, main, nullptr, nullptr, nullptr);
        ::SetFocus(edit);
        PumpQueued();
    }
    void TearDown() override {
        if (::IsWindow(main)) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        PumpQueued();
        SetPaneFormsIniFileName({});
        PrefsFileOverride.clear();
        SqlRefList.clear();
        FreeSqlRefRules();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void CaretAt(const std::wstring& word, int into = 1) {
        const size_t at = std::wstring(kScript).find(word) + size_t(into);
        ::SendMessageW(edit, EM_SETSEL, at, at);
    }
    TRulePan* Pane() {
        return static_cast<TRulePan*>(FindPane(IsPaneOf<TRulePan>, edit, L"Syntax", nullptr));
    }
    // The first word of a code in the shown diagram.
    static const TPNWord* FirstWord(const TRulePan& p, std::uint32_t code) {
        std::vector<const TPNWord*> words;
        DiagramWords(*p.Shown(), words);
        for (const TPNWord* w : words)
            if (w->code == code) return w;
        return nullptr;
    }
    static bool Painted(const TRulePan& p) { return ::GetUpdateRect(p.Window(), nullptr, FALSE) == FALSE; }
    void Shot(TRulePan& p, const wchar_t* file) {
        PumpUntil([&] { return Painted(p); });
        RECT r{};
        ::GetWindowRect(p.Window(), &r);
        SaveScreenPng(file, r);
    }
};

} // namespace

TEST_F(TargetSqlRef, TheSyntaxPaneFollowsTheCaretAndOpensLinks) {
    ASSERT_GE(SqlRefList.size(), 5u) << "the catalogue of the build's rule files";
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    t->pref->sqlRef = 0;
    EXPECT_EQ(t->DoCmd(60895, 0), 0) << "no reference chosen: nothing opens";
    EXPECT_EQ(Pane(), nullptr);
    // The first catalogue entry (PostgreSQL) becomes the target's reference; no pane opens.
    t->DoCmd(60895, 1);
    EXPECT_EQ(t->pref->sqlRef, SqlRefList[0].id);
    EXPECT_EQ(Pane(), nullptr);

    CaretAt(L"FROM");
    EXPECT_EQ(t->DoCmd(60895, 0), 1);
    TRulePan* p = Pane();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->PnlVisible());
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->txt, L"select_stmt");
    EXPECT_EQ(p->Title(), L"Select stmt");
    RECT pr{}, er{};
    ::GetWindowRect(p->Window(), &pr);
    ::GetWindowRect(edit, &er);
    EXPECT_GE(pr.top, er.bottom - 2) << "docked below the editor";

    // A click on the link to the query body opens its diagram after this one.
    const TPNWord* link = FirstWord(*p, dnRefName);
    ASSERT_NE(link, nullptr);
    const std::wstring linked = link->txt;
    const LPARAM at = MAKELPARAM(link->left + 4, link->top + 4);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, at);
    ::SendMessageW(p->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(p->Window(), WM_LBUTTONUP, 0, at);
    ASSERT_EQ(p->rootId, 1);
    EXPECT_EQ(p->Shown()->txt, linked);
    p->KeyDown(vkLeft);
    EXPECT_EQ(p->rootId, 0) << "Left goes back";

    // The SELECT itself: its keyword box is framed and its text painted where the layout put it.
    ASSERT_TRUE(t->srm->ShowRule(L"select_core"));
    const TPNWord* kw = FirstWord(*p, dnKeyword);
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->txt, L"SELECT");
    PumpUntil([&] { return Painted(*p); });
    EXPECT_EQ(ScreenPixel(p->Window(), kw->left, kw->top + kw->Height / 2), COLORREF(clrLine));
    EXPECT_EQ(ScreenPixel(p->Window(), kw->left + 1, kw->top + 1), COLORREF(clrWordBack));
    Shot(*p, L"sqlref_select_diagram.png");

    // The caret moves into the CREATE TABLE: the pane follows on the key's release.
    CaretAt(L"TABLE");
    ::SendMessageW(edit, WM_KEYUP, VK_RIGHT, 0xC0000001);
    EXPECT_EQ(p->Shown()->txt, L"create_table");
    const TPNWord* create = FirstWord(*p, dnKeyword);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->txt, L"CREATE");
    Shot(*p, L"sqlref_create_table_diagram.png");

    // "Close panes" hides it; a caret move then changes nothing.
    t->DoCmd(60920, 0);
    EXPECT_FALSE(p->PnlVisible());
    CaretAt(L"SELECT", 0);
    ::SendMessageW(edit, WM_KEYUP, VK_LEFT, 0xC0000001);
    EXPECT_FALSE(p->PnlVisible());
}

} // namespace qv
