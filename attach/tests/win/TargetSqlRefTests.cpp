// "Show SQL Reference" on an attached EDIT: no reference, nothing opens; a positive parameter
// chooses the reference; then the syntax pane opens for the statement at the caret from the rule
// files the build compiled, follows the caret, and "Close panes" hides it. The pane itself is
// tested in aids/tests/win.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "aids/SqlRefList.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefTarget.h"
#include "aids/win/SqlRefUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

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
        main =
            ::CreateWindowExW(0, L"STATIC", L"sql reference host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              20, 20, 1100, 760, nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", kScript, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0, 0, 1080, 300,
                                 main, nullptr, nullptr, nullptr);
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
    // The context pane floats over the editor: its manager knows it.
    TRulePan* Pane() {
        TTargetManager* t = TTargetManager::Get(edit);
        TSqlRefManager* m = t ? TargetSqlRefManager(t->CmdHost()) : nullptr;
        return m ? m->ctxPan : nullptr;
    }
};

} // namespace

TEST_F(TargetSqlRef, ShowSqlReferenceChoosesOpensAndClosesTheSyntaxPane) {
    ASSERT_GE(SqlRefList.size(), 5u) << "the catalogue of the build's rule files";
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    t->pref->sqlRef = 0;
    EXPECT_EQ(t->DoCmd(60895, 0), 0) << "no reference chosen: nothing opens";
    EXPECT_EQ(Pane(), nullptr);
    // "Automatic" has a reference; the first catalogue entry (PostgreSQL) then becomes the
    // target's own, and no pane opens.
    t->pref->sqlRef = kNoSqlRef;
    t->DoCmd(60895, 1);
    EXPECT_EQ(t->pref->sqlRef, SqlRefList[0].id);
    EXPECT_EQ(Pane(), nullptr);

    CaretAt(L"FROM");
    EXPECT_EQ(t->DoCmd(60895, 0), 1);
    TRulePan* p = Pane();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->PnlVisible());
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->txt, L"SELECT");
    EXPECT_EQ(p->Title(), L"SELECT");
    // The caret moves into the CREATE TABLE: the pane follows on the key's release.
    CaretAt(L"TABLE");
    ::SendMessageW(edit, WM_KEYUP, VK_RIGHT, 0xC0000001);
    EXPECT_EQ(p->Shown()->txt, L"CREATE TABLE");

    // "Close panes" closes it with the editor's other panes; a caret move opens nothing.
    t->DoCmd(60920, 0);
    EXPECT_TRUE(!Pane() || !Pane()->PnlVisible());
    EXPECT_FALSE(TargetSqlRefManager(t->CmdHost())->IsPopVis());
    CaretAt(L"SELECT", 0);
    ::SendMessageW(edit, WM_KEYUP, VK_LEFT, 0xC0000001);
    EXPECT_TRUE(!Pane() || !Pane()->PnlVisible());
}

// Opened for the completion (a Ctrl+click on a keyword the catalogue has no object for), the
// pane tells the target's completion manager whether it shows.
TEST_F(TargetSqlRef, TheCompletionHearsOfTheKeywordsPane) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    t->pref->sqlRef = kNoSqlRef;
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    TAssistTarget* at = TargetAssistOf(*t);
    ASSERT_NE(at, nullptr);
    am->trm = at; // as a request does
    ASSERT_TRUE(at->ShowSqlRefKeyword(L"drop"));
    ASSERT_NE(Pane(), nullptr);
    EXPECT_TRUE(am->isRefVis);
    t->DoCmd(60920, 0);
    EXPECT_FALSE(am->isRefVis);
}

} // namespace qv

namespace qv {

// "Show SQL Reference" with -1 opens the table of contents and "Show Code Structure" the outline
// of the editor's statements, both docked left of the editor.
TEST_F(TargetSqlRef, TheContentsAndTheCodeStructureOpenFromTheirCommands) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    t->pref->sqlRef = kNoSqlRef;
    t->DoCmd(60895, 1);
    // The pane-state query tells the two panes apart from the diagram pane and each other.
    constexpr int both = psCodeStructure | psRefContents;
    auto bits = [&] { return int(t->DoCmd(cmdPaneStates, 0)) & both; };
    EXPECT_EQ(bits(), 0);
    EXPECT_EQ(t->DoCmd(60895, -1), 1);
    EXPECT_EQ(bits(), psRefContents);
    auto* toc = static_cast<TTocPan*>(FindPane(IsPaneOf<TTocPan>, edit, L"Reference", nullptr));
    ASSERT_NE(toc, nullptr);
    EXPECT_TRUE(toc->PnlVisible());
    ASSERT_NE(toc->tree.root, nullptr);
    EXPECT_GE(toc->tree.root->ChildCount(), 4);
    EXPECT_EQ(t->DoCmd(60896, 0), 1);
    auto* idx = static_cast<TIdxPan*>(FindPane(IsPaneOf<TIdxPan>, edit, L"Structure", nullptr));
    ASSERT_NE(idx, nullptr);
    ASSERT_NE(idx->tree, nullptr);
    ASSERT_EQ(idx->tree->root->ChildCount(), 2);
    // A statement longer than 60 characters shows its first 60 and "...".
    EXPECT_EQ(idx->tree->root->Child(1)->Text(), L"CREATE TABLE t2 (id integer PRIMARY KEY, name text NOT NULL)...");
    RECT ir{}, er{};
    ::GetWindowRect(idx->Window(), &ir);
    ::GetWindowRect(edit, &er);
    EXPECT_LE(ir.right, er.left + 2) << "docked left of the editor";
    EXPECT_EQ(bits(), both);
    idx->Show(false);
    EXPECT_EQ(bits(), psRefContents) << "a hidden pane is not showing";
}

} // namespace qv
