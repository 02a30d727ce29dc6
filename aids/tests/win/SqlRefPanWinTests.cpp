// The syntax pane under Wine beside an EDIT: the diagram of the statement at the caret docked
// below the editor and painted (word frames and fills sampled where the layout put them), the
// pane following the caret, and a click on a keyword writing the statement into the editor.
// The SELECT and CREATE TABLE diagrams are pictured for a look.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "aids/SqlRefList.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefUnit.h"
#include "edit/win/StandardEC.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kScript =
    L"SELECT a, b FROM t WHERE a > 1 ORDER BY b;\r\n"
    L"CREATE TABLE t2 (id integer PRIMARY KEY, name text NOT NULL);\r\n";

std::wstring Text(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

struct SqlRefPane : ::testing::Test {
    fs::path ini = fs::temp_directory_path() / "qv_sqlref_forms.ini";
    HWND frame = nullptr, editor = nullptr;
    std::unique_ptr<TStandardEC> ec;
    std::unique_ptr<TSqlRefManager> srm;
    void SetUp() override {
        InstallWin32Seams();
        fs::remove(ini);
        SetPaneFormsIniFileName(ini.wstring());
        LoadSqlRefList((fs::path(QV_SQLREF_OUT) / "").wstring());
        frame = ::CreateWindowExW(0, L"STATIC", L"sql reference host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                  20, 20, 1100, 760, nullptr, nullptr, nullptr, nullptr);
        editor = ::CreateWindowExW(0, L"EDIT", kScript, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0, 0, 1080,
                                   300, frame, nullptr, nullptr, nullptr);
        PumpQueued();
        ec = std::make_unique<TStandardEC>(editor, nullptr, false);
        srm = std::make_unique<TSqlRefManager>(*ec, 0); // the catalogue's first: PostgreSQL
    }
    void TearDown() override {
        srm.reset();
        ec.reset();
        CloseDockPans(editor, false);
        ::DestroyWindow(frame);
        PumpQueued();
        SetPaneFormsIniFileName({});
        fs::remove(ini);
        SqlRefList.clear();
        FreeSqlRefRules();
    }
    void CaretAt(const std::wstring& word, int into = 1) {
        const size_t at = std::wstring(kScript).find(word) + size_t(into);
        ::SendMessageW(editor, EM_SETSEL, at, at);
    }
    static const TPNWord* FirstWord(const TRulePan& p, std::uint32_t code) {
        std::vector<const TPNWord*> words;
        DiagramWords(*p.Shown(), words);
        for (const TPNWord* w : words)
            if (w->code == code) return w;
        return nullptr;
    }
    static bool Painted(const TRulePan& p) { return ::GetUpdateRect(p.Window(), nullptr, FALSE) == FALSE; }
    static void Shot(TRulePan& p, const wchar_t* file) {
        PumpUntil([&] { return Painted(p); });
        RECT r{};
        ::GetWindowRect(p.Window(), &r);
        SaveScreenPng(file, r);
    }
};

TEST_F(SqlRefPane, ShowsAndFollowsTheStatementAtTheCaret) {
    ASSERT_GE(SqlRefList.size(), 5u);
    CaretAt(L"WHERE");
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(srm->IsPopVis());
    EXPECT_EQ(p->Shown()->txt, L"SELECT");
    RECT pr{}, er{};
    ::GetWindowRect(p->Window(), &pr);
    ::GetWindowRect(editor, &er);
    EXPECT_GE(pr.top, er.bottom - 2) << "docked below the editor";

    // The SELECT itself: the keyword's frame and fill where the layout put them.
    ASSERT_TRUE(srm->ShowRule(L"select_core"));
    const TPNWord* kw = FirstWord(*p, dnKeyword);
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->txt, L"SELECT");
    PumpUntil([&] { return Painted(*p); });
    EXPECT_EQ(ScreenPixel(p->Window(), kw->left, kw->top + kw->Height / 2), COLORREF(clrLine));
    EXPECT_EQ(ScreenPixel(p->Window(), kw->left + 2, kw->top + 2), COLORREF(clrWordBack));
    EXPECT_EQ(ScreenPixel(p->Window(), kw->left - 8, kw->top - 6), COLORREF(refPanColor)) << "the panel";
    Shot(*p, L"sqlref_select_diagram.png");

    // The caret moves to the CREATE TABLE: the pane follows when the key is released.
    CaretAt(L"TABLE");
    ::SendMessageW(editor, WM_KEYUP, VK_RIGHT, 0xC0000001);
    EXPECT_EQ(p->Shown()->txt, L"CREATE TABLE");
    ASSERT_NE(FirstWord(*p, dnKeyword), nullptr);
    EXPECT_EQ(FirstWord(*p, dnKeyword)->txt, L"CREATE");
    Shot(*p, L"sqlref_create_table_diagram.png");

    srm->Hide();
    EXPECT_FALSE(srm->IsPopVis());
    CaretAt(L"SELECT", 0);
    ::SendMessageW(editor, WM_KEYUP, VK_LEFT, 0xC0000001);
    EXPECT_FALSE(srm->IsPopVis()) << "a hidden pane does not follow";
}

TEST_F(SqlRefPane, ClickingAKeywordWritesTheStatement) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-- new\r\n"));
    ::SendMessageW(editor, EM_SETSEL, 8, 8);
    ASSERT_TRUE(srm->ShowRule(L"CREATE TABLE"));
    TRulePan* p = srm->ctxPan;
    PumpUntil([&] { return Painted(*p); });
    const TPNWord* create = FirstWord(*p, dnKeyword);
    ASSERT_NE(create, nullptr);
    const LPARAM at = MAKELPARAM(create->left + 4, create->top + 4);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, at);
    ::SendMessageW(p->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(p->Window(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name()") << "the elements are optional";
    EXPECT_TRUE(create->is_select);
    // A link opens its rule after the diagram; choosing in it rewrites the statement in place.
    const TPNWord* link = nullptr;
    std::vector<const TPNWord*> words;
    DiagramWords(*p->Shown(), words);
    for (const TPNWord* w : words)
        if (w->code == dnRefName && w->txt == L"table_element") link = w;
    ASSERT_NE(link, nullptr);
    const LPARAM at2 = MAKELPARAM(link->left + 4, link->top + 4);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, at2);
    ::SendMessageW(p->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at2);
    ::SendMessageW(p->Window(), WM_LBUTTONUP, 0, at2);
    ASSERT_EQ(p->rootId, 1);
    EXPECT_EQ(p->Title(), L"Table element");
    EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name(table_element)");
    const TPNWord* like = nullptr;
    words.clear();
    DiagramWords(*p->Shown(), words);
    for (const TPNWord* w : words)
        if (w->code == dnKeyword && w->txt == L"LIKE") like = w;
    ASSERT_NE(like, nullptr);
    p->WriteThrough(*const_cast<TPNWord*>(like));
    EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name( LIKE table_name)");
    p->KeyDown(vkLeft);
    EXPECT_EQ(p->rootId, 0) << "Left goes back";
}

} // namespace
} // namespace qv
