// The reference panes under Wine beside an EDIT: the diagram of the statement at the caret floating
// at the caret, taking the editor's keys first, and painted (word frames and fills sampled where the layout put them), the
// pane following the caret, its header buttons, menu and web search, and a click on a keyword
// writing the statement into the editor; the table of contents and the code structure docked
// left of the editor. The SELECT and CREATE TABLE diagrams, the contents and the structure are
// pictured for a look.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "aids/SqlRefList.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/win/MyShellApi.h"
#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/win/PanFilterCombo.h"
#include "ui/win/PanWnd.h"
#include "edit/EditHighlight.h"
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
        frame =
            ::CreateWindowExW(0, L"STATIC", L"sql reference host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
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
    static const TPNWord* WordNamed(const TRulePan& p, std::uint32_t code, const std::wstring& text) {
        std::vector<const TPNWord*> words;
        DiagramWords(*p.Shown(), words);
        for (const TPNWord* w : words)
            if (w->code == code && w->txt == text) return w;
        return nullptr;
    }
    static bool Painted(const TDockablePan& p) { return ::GetUpdateRect(p.Window(), nullptr, FALSE) == FALSE; }
    static void Click(TDockablePan& p, int x, int y, bool dbl = false) {
        const LPARAM at = MAKELPARAM(x - p.offs.x, y - p.offs.y);
        ::SendMessageW(p.Window(), WM_MOUSEMOVE, 0, at);
        ::SendMessageW(p.Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(p.Window(), WM_LBUTTONUP, 0, at);
        if (dbl) ::SendMessageW(p.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    }
    // A fixed node (the header's) is not scrolled.
    static void ClickFixed(TDockablePan& p, const TPanNode& n) {
        const LPARAM at = MAKELPARAM(n.left + n.Width / 2, n.top + n.Height / 2);
        ::SendMessageW(p.Window(), WM_MOUSEMOVE, 0, at);
        ::SendMessageW(p.Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(p.Window(), WM_LBUTTONUP, 0, at);
    }
    static void Shot(TDockablePan& p, const wchar_t* file) {
        PumpUntil([&] { return Painted(p); });
        RECT r{};
        ::GetWindowRect(p.Window(), &r);
        SaveScreenPng(file, r);
    }
};

// Away from any statement "Show SQL Reference" opens the table of contents instead.
TEST_F(SqlRefPane, AwayFromAStatementTheCommandOpensTheContents) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\r\n-- nothing here\r\n"));
    ::SendMessageW(editor, EM_SETSEL, 0, 0);
    EXPECT_FALSE(srm->ShowCtxRulePan(true)) << "at the caret only: nothing";
    EXPECT_EQ(srm->tocPan, nullptr);
    ASSERT_TRUE(srm->ShowCtxRulePan(false));
    ASSERT_NE(srm->tocPan, nullptr);
    EXPECT_TRUE(::IsWindowVisible(srm->tocPan->Window()));
    EXPECT_FALSE(srm->IsPopVis()) << "no context pane";
}

// Where several statements fit the caret, the context pane lists them to pick from, the
// keyword's own entry last; a statement picked opens its diagram, which the caret moving in the
// statement keeps, and Back returns to the list.
TEST_F(SqlRefPane, SeveralStatementsAtTheCaretAreListedToPickFrom) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"DROP "));
    ::SendMessageW(editor, EM_SETSEL, 2, 2);
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->OverviewShown());
    EXPECT_EQ(p->Shown(), nullptr);
    TPNTocGroup* list = p->Overview();
    ASSERT_GE(list->ChildCount(), 3) << "two statements or more, and the keyword";
    const TPNTocGroup* kw = list->Child(list->ChildCount() - 1);
    EXPECT_EQ(kw->code, tcKeyword);
    EXPECT_EQ(kw->Text(), L"DROP");
    EXPECT_EQ(p->grUp->Button(hbTitle)->txt, L"DROP");
    for (int i = 0; i + 1 < list->ChildCount(); ++i) {
        EXPECT_EQ(list->Child(i)->code, tcRule);
        ASSERT_TRUE(list->Child(i)->Node() && list->Child(i)->Node()->IsRule());
    }
    PumpUntil([&] { return Painted(*p); });
    Shot(*p, L"sqlref_statement_list.png");

    TPNTocGroup* pick = list->Child(1);
    const TRNode* chosen = pick->Node();
    const TPNSimple* cap = pick->Caption();
    Click(*p, cap->left + cap->Width / 2, cap->top + cap->Height / 2);
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->Data.pp.p, chosen);
    EXPECT_TRUE(p->grUp->Button(hbBack)->is_enable);
    ::SendMessageW(editor, EM_SETSEL, 4, 4);
    ::SendMessageW(editor, WM_KEYUP, VK_RIGHT, 0xC0000001);
    ASSERT_NE(p->Shown(), nullptr) << "the caret still in the statement: the picked diagram stays";
    EXPECT_EQ(p->Shown()->Data.pp.p, chosen);
    ClickFixed(*p, *p->grUp->Button(hbBack));
    EXPECT_TRUE(p->OverviewShown());
    EXPECT_EQ(p->NodeSelect(), cap) << "the list comes back as it was left";

    // The keys: Down to the next statement and Enter opens it; Page Down selects the keyword,
    // Enter expands it.
    p->KeyDown(VK_DOWN);
    EXPECT_EQ(p->NodeSelect(), list->Child(2)->Caption());
    const TRNode* third = list->Child(2)->Node();
    p->KeyDown(VK_RETURN);
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->Data.pp.p, third)
        << EncodeUtf8(p->Shown()->txt) << " / " << EncodeUtf8(list->Child(2)->Text());
    p->KeyDown(VK_LEFT);
    ASSERT_TRUE(p->OverviewShown());
    p->KeyDown(VK_NEXT);
    EXPECT_EQ(p->NodeSelect(), kw->Caption());
    p->KeyDown(VK_RETURN);
    EXPECT_TRUE(kw->is_exp);
    EXPECT_GT(kw->ChildCount(), 0) << "the statements the keyword begins";

    // One statement alone opens its diagram at once.
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kScript));
    CaretAt(L"WHERE");
    ::SendMessageW(editor, WM_KEYUP, VK_RIGHT, 0xC0000001);
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->txt, L"SELECT");
    EXPECT_FALSE(p->OverviewShown());
}

// A word asked for by itself (a Ctrl+click the catalogue has no object for): its keyword's
// entry opened on the statements it begins; a word the reference lacks opens nothing.
TEST_F(SqlRefPane, AKeywordAskedForOpensOnItsStatements) {
    EXPECT_FALSE(srm->ShowCtxKwRef(L"nosuchword"));
    EXPECT_EQ(srm->ctxPan, nullptr);
    ASSERT_TRUE(srm->ShowCtxKwRef(L"drop"));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->OverviewShown());
    ASSERT_EQ(p->Overview()->ChildCount(), 1);
    const TPNTocGroup* kw = p->Overview()->Child(0);
    EXPECT_EQ(kw->Text(), L"DROP");
    EXPECT_TRUE(kw->is_exp);
    EXPECT_GT(kw->ChildCount(), 1);
    EXPECT_TRUE(srm->IsPopVis());
    // The caret moving on leaves the keyword shown.
    CaretAt(L"WHERE");
    ::SendMessageW(editor, WM_KEYUP, VK_RIGHT, 0xC0000001);
    EXPECT_TRUE(p->OverviewShown());
}

// The pointer over a diagram: the hand over a reference's name, which opens its rule, and the
// arrow over a keyword.
TEST_F(SqlRefPane, TheHandPointsAtAReference) {
    CaretAt(L"TABLE");
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    PumpUntil([&] { return Painted(*p); });
    const TPNWord* ref = WordNamed(*p, dnRefName, L"table_element");
    const TPNWord* kw = FirstWord(*p, dnKeyword);
    ASSERT_TRUE(ref && kw);
    auto pointer = [&](const TPNWord* w) {
        const LPARAM at = MAKELPARAM(w->left + w->Width / 2 - p->offs.x, w->top + w->Height / 2 - p->offs.y);
        ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, at);
        ::SendMessageW(p->Window(), WM_SETCURSOR, WPARAM(p->Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    EXPECT_EQ(pointer(ref), ::LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(pointer(kw), ::LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(SqlRefPane, ShowsAndFollowsTheStatementAtTheCaret) {
    ASSERT_GE(SqlRefList.size(), 5u);
    CaretAt(L"WHERE");
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(srm->IsPopVis());
    EXPECT_EQ(p->Shown()->txt, L"SELECT");
    EXPECT_EQ(::GetParent(p->Window()), frame) << "over the editor, not in a dock";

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
    // A click on the elements' way back: one more element after a comma, and the loop's buttons.
    const TPNWord* link0 = WordNamed(*p, dnRefName, L"table_element");
    ASSERT_NE(link0, nullptr);
    auto* loop = dynamic_cast<TPNLoopGroup*>(link0->parent ? link0->parent->parent : nullptr);
    if (loop && loop->sep) {
        ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(loop->sep->left + 3, loop->sep->top + 3));
        p->WriteThrough(*loop->sep);
        EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name(table_element,table_element)");
        ASSERT_TRUE(loop->sys && loop->sys->is_visible);
        Shot(*p, L"sqlref_loop_buttons.png");
        DiagramLoopButton(*loop, hbLoopDel);
        EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name(table_element)");
    } else {
        ADD_FAILURE() << "the elements are a loop";
    }
    // A link opens its rule after the diagram; choosing in it rewrites the statement in place.
    const TPNWord* link = WordNamed(*p, dnRefName, L"table_element");
    ASSERT_NE(link, nullptr);
    const LPARAM at2 = MAKELPARAM(link->left + 4, link->top + 4);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, at2);
    ::SendMessageW(p->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at2);
    ::SendMessageW(p->Window(), WM_LBUTTONUP, 0, at2);
    ASSERT_EQ(p->rootId, 1);
    EXPECT_EQ(p->Title(), L"Table element");
    EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name(table_constraint)")
        << "the linked rule's way is written where the link's name stood";
    // The user types after the statement; the next click changes only its own words.
    const int end = int(Text(editor).size());
    ::SendMessageW(editor, EM_SETSEL, end, end);
    ::SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" -- mine"));
    const TPNWord* like = WordNamed(*p, dnKeyword, L"LIKE");
    ASSERT_NE(like, nullptr);
    p->WriteThrough(*const_cast<TPNWord*>(like));
    EXPECT_EQ(Text(editor), L"-- new\r\nCREATE TABLE table_name( LIKE table_name) -- mine");
    p->KeyDown(vkLeft);
    EXPECT_EQ(p->rootId, 0) << "Left goes back";
}

std::vector<std::wstring> gOpened;

TEST_F(SqlRefPane, TheHeaderGoesBackAndForwardAndSearchesTheWebOnlyForHttpAddresses) {
    ASSERT_TRUE(srm->ShowRule(L"CREATE TABLE"));
    TRulePan* p = srm->ctxPan;
    TPNSimple* back = p->grUp->Button(hbBack);
    TPNSimple* fwd = p->grUp->Button(hbForward);
    TPNSimple* title = p->grUp->Button(hbTitle);
    ASSERT_TRUE(back && fwd && title && p->grUp->Button(hbClose) && p->grUp->Button(hbShowToc));
    ASSERT_NE(p->grUp->Button(hbWebSearch), nullptr) << "the reference has a search address";
    EXPECT_FALSE(back->is_enable);
    EXPECT_FALSE(fwd->is_enable);
    EXPECT_EQ(title->txt, L"CREATE TABLE");
    // The buttons sit in the header, apart, inside the pane.
    EXPECT_LT(back->Right(), title->left);
    EXPECT_LE(title->Right(), p->grUp->Button(hbShowToc)->left);
    EXPECT_LE(p->grUp->Button(hbClose)->Right(), p->PanelWidth());
    // A link opens its rule: Back comes on; Back, then Forward.
    const TPNWord* link = WordNamed(*p, dnRefName, L"table_element");
    ASSERT_NE(link, nullptr);
    Click(*p, link->left + 4, link->top + 4);
    ASSERT_EQ(p->rootId, 1);
    EXPECT_TRUE(back->is_enable);
    EXPECT_EQ(title->txt, L"Table element");
    PumpUntil([&] { return Painted(*p); });
    EXPECT_EQ(ScreenPixel(p->Window(), 2, TSqlRefPan::kHeaderHeight - 1), COLORREF(clrLine)) << "the header's line";
    ClickFixed(*p, *back);
    EXPECT_EQ(p->rootId, 0);
    EXPECT_TRUE(fwd->is_enable);
    ClickFixed(*p, *fwd);
    EXPECT_EQ(p->rootId, 1);
    // The web search: the rule's name ("_" as a blank) in an http(s) address, nothing else.
    gOpened.clear();
    TRulePan::OpenUrl = [](const std::wstring& u) { gOpened.push_back(u); };
    ClickFixed(*p, *p->grUp->Button(hbWebSearch));
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], L"https://www.postgresql.org/search/?q=table%20element");
    const std::wstring was = SqlRefList[0].searchUrl;
    SqlRefList[0].searchUrl = L"file:///c:/windows/system32/calc.exe?%RULE%";
    EXPECT_EQ(p->SearchInWeb(), L"");
    EXPECT_EQ(gOpened.size(), 1u) << "a file address is never opened";
    SqlRefList[0].searchUrl = was;
    TRulePan::OpenUrl = ShellOpenHidden;
    // "Find Keyword in ToC": the contents open with the search box showing the rule's first word.
    ASSERT_TRUE(srm->ShowRule(L"CREATE TABLE"));
    ASSERT_NE(p->grUp->Button(hbFindInToc), nullptr);
    ClickFixed(*p, *p->grUp->Button(hbFindInToc));
    TTocPan* toc = srm->tocPan;
    ASSERT_NE(toc, nullptr);
    auto* box = static_cast<TPanWnd*>(toc->site)->filterBox.get();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Text(), L"CREATE") << "the word is set before the box opens";
    box->EndEdit(false, true);
    ClickFixed(*p, *p->grUp->Button(hbClose));
    EXPECT_FALSE(srm->IsPopVis());
}

TEST_F(SqlRefPane, AUserTextWordsMenuPastesIntoTheStatement) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_TRUE(srm->ShowRule(L"DROP TABLE"));
    TRulePan* p = srm->ctxPan;
    const TPNWord* name = FirstWord(*p, dnUserText);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(CopyTextToClipboard(L"orders"));
    p->nOver = const_cast<TPNWord*>(name);
    p->nPopup = p->nOver;
    p->PopupOnShow();
    ASSERT_NE(p->popup, nullptr);
    ASSERT_EQ(p->popup->ItemCount(), 6);
    EXPECT_TRUE(p->popup->FindItem(3)->enabled) << "the clipboard holds text";
    p->PopupOnClick(3);
    EXPECT_NE(Text(editor).find(L"orders"), std::wstring::npos) << Text(editor);
    EXPECT_EQ(Text(editor).rfind(L"DROP TABLE", 0), 0u) << Text(editor);
    // With its text in the statement the word can be cut, copied and deleted.
    p->PopupOnShow();
    EXPECT_TRUE(p->popup->FindItem(1)->enabled);
    EXPECT_TRUE(p->popup->FindItem(2)->enabled);
    EXPECT_TRUE(p->popup->FindItem(4)->enabled);
    ASSERT_TRUE(CopyTextToClipboard(L"other"));
    p->PopupOnClick(2);
    std::wstring clip;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
            if (const auto* c = static_cast<const wchar_t*>(::GlobalLock(h))) {
                clip = c;
                ::GlobalUnlock(h);
            }
        ::CloseClipboard();
    }
    EXPECT_EQ(clip, L"orders");
    p->PopupOnClick(4);
    EXPECT_EQ(Text(editor).find(L"orders"), std::wstring::npos) << Text(editor);
    p->PopupOnShow();
    EXPECT_FALSE(p->popup->FindItem(1)->enabled) << "nothing left to cut";
    // Over a keyword there is no menu.
    p->nPopup = const_cast<TPNWord*>(FirstWord(*p, dnKeyword));
    p->PopupOnShow();
    EXPECT_EQ(p->popup->ItemCount(), 0);
}

TEST_F(SqlRefPane, TheContentsExpandOnClickTypeAheadSwitchVersionsAndOpenARule) {
    TTocPan* t = srm->ShowTocPan();
    ASSERT_NE(t, nullptr);
    RECT tr{}, er{};
    ::GetWindowRect(t->Window(), &tr);
    ::GetWindowRect(editor, &er);
    EXPECT_LE(tr.right, er.left + 2) << "docked left of the editor";
    TPNTocGroup* root = t->tree.root;
    TPNTocGroup* chapter = nullptr;
    for (int i = 0; i < root->ChildCount() && !chapter; ++i)
        if (root->Child(i)->code == tcChapter) chapter = root->Child(i);
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->ChildCount(), 0);
    PumpUntil([&] { return Painted(*t); });
    // The collapsed box: a plus.
    EXPECT_EQ(ScreenPixel(t->Window(), chapter->left + 4 - t->offs.x, chapter->top + 3 + 2 - t->offs.y),
              COLORREF(clBlack));
    Click(*t, chapter->Caption()->left + 20, chapter->Caption()->top + 4);
    ASSERT_TRUE(chapter->is_exp);
    ASSERT_GT(chapter->ChildCount(), 0) << "built on the first expansion";
    PumpUntil([&] { return Painted(*t); });
    EXPECT_NE(ScreenPixel(t->Window(), chapter->left + 4 - t->offs.x, chapter->top + 3 + 2 - t->offs.y),
              COLORREF(clBlack))
        << "expanded: a minus, no plus";
    Shot(*t, L"sqlref_contents.png");

    // Typing in the pane selects the first statement starting with the text.
    for (WPARAM k : {WPARAM('S'), WPARAM('E'), WPARAM('L')}) ::SendMessageW(t->Window(), WM_KEYDOWN, k, 0);
    TPNTocGroup* sel = t->tree.Selected(*t);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(t->tree.keys, L"SEL");
    EXPECT_EQ(AsciiUpperStr(sel->Text().substr(0, 3)), L"SEL");
    PumpUntil([&] { return Painted(*t); });
    TPNSimple* cap = sel->Caption();
    EXPECT_EQ(ScreenPixel(t->Window(), cap->left + 12 - t->offs.x, cap->top + 1 - t->offs.y), COLORREF(clrRowSel))
        << "the selected caption's fill";
    Shot(*t, L"sqlref_contents_typeahead.png");

    // A click on the rule opens its diagram in a pane of its own.
    Click(*t, cap->left + 20, cap->top + 4);
    ASSERT_NE(t->rPan, nullptr);
    ASSERT_NE(t->rPan->Shown(), nullptr);
    EXPECT_EQ(t->rPan->Shown()->Data.pp.p, sel->Node());

    // "Find Keyword": a box over the list; its text finds the keyword.
    ClickFixed(*t, *t->grUp->Button(hbFindKw));
    HWND box = ::FindWindowExW(t->Window(), nullptr, L"COMBOBOX", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(::IsWindowVisible(box));
    t->SearchNode()->SetFilter(L"where");
    ASSERT_NE(t->tree.Selected(*t), nullptr);
    EXPECT_EQ(t->tree.Selected(*t)->code, tcKeyword);
    EXPECT_EQ(t->tree.Selected(*t)->Text(), L"WHERE");
    EXPECT_FALSE(t->tree.index[0]->is_exp) << "the statements folded away";
    t->SearchNode()->SetFilter(L"");
    ::ShowWindow(box, SW_HIDE);

    // Enter in the box: a keyword of one rule opens that rule, one of several only expands;
    // the texts that found a keyword stack up in the box's history, the latest first.
    TPNTocGroup* one = nullptr;
    TPNTocGroup* several = nullptr;
    TPNTocGroup* kws = t->tree.index[1];
    kws->SetExpanded(true);
    for (int i = 0; i < kws->ChildCount() && (!one || !several); ++i) {
        TPNTocGroup* k = kws->Child(i);
        k->SetExpanded(true);
        const int n = k->ChildCount();
        k->SetExpanded(false);
        if (n == 1 && k->Child(0)->code == tcRule && !one) one = k;
        if (n > 1 && !several) several = k;
    }
    ASSERT_NE(one, nullptr);
    ASSERT_NE(several, nullptr);
    t->AdjustRect();
    auto* fbox = static_cast<TPanWnd*>(t->site)->filterBox.get();
    auto enter = [&](const std::wstring& text) {
        ClickFixed(*t, *t->grUp->Button(hbFindKw));
        ASSERT_TRUE(fbox->Visible());
        EXPECT_EQ(t->isFocus, 0) << "the box keeps the keys";
        ::SetWindowTextW(fbox->edit, L"");
        for (wchar_t c : text) ::SendMessageW(fbox->edit, WM_CHAR, c, 0);
        ::SendMessageW(fbox->edit, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FALSE(fbox->Visible()) << text;
        EXPECT_EQ(t->isFocus, 1) << "closed, the pane takes the keys on hover again";
        EXPECT_TRUE(t->tree.keys.empty());
    };
    const TRulePan* before = t->rPan;
    enter(one->Text());
    EXPECT_TRUE(one->is_exp);
    ASSERT_EQ(t->rPan, before);
    ASSERT_NE(t->rPan->Shown(), nullptr);
    EXPECT_EQ(t->rPan->Shown()->Data.pp.p, one->Child(0)->Node()) << "the keyword's only rule is shown";
    EXPECT_EQ(t->tree.Selected(*t), one->Child(0)) << "and selected";
    const void* shown = t->rPan->Shown()->Data.pp.p;
    enter(several->Text());
    EXPECT_TRUE(several->is_exp);
    EXPECT_EQ(t->tree.Selected(*t), several) << "several rules: the keyword stays selected";
    EXPECT_EQ(t->rPan->Shown()->Data.pp.p, shown) << "and no rule opens";
    using H = std::vector<std::wstring>;
    EXPECT_EQ(fbox->history, (H{several->Text(), one->Text()}));
    enter(one->Text());
    EXPECT_EQ(fbox->history, (H{one->Text(), several->Text()})) << "moved up";
    enter(one->Text());
    EXPECT_EQ(fbox->history, (H{one->Text(), several->Text()})) << "already first";
    EXPECT_EQ(::SendMessageW(fbox->combo, CB_GETCOUNT, 0, 0), 2);
    enter(L"zzzzzz");
    EXPECT_EQ(fbox->history, (H{one->Text(), several->Text()})) << "nothing found: not kept";
    // Escape only closes: what the text found stays selected, the history is left.
    ClickFixed(*t, *t->grUp->Button(hbFindKw));
    ::SetWindowTextW(fbox->edit, L"");
    for (wchar_t c : several->Text()) ::SendMessageW(fbox->edit, WM_CHAR, c, 0);
    ::SendMessageW(fbox->edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(fbox->Visible());
    EXPECT_EQ(t->tree.Selected(*t), several);
    EXPECT_EQ(fbox->history.size(), 2u);
    EXPECT_EQ(t->isFocus, 1);
    t->SearchNode()->SetFilter(L"");

    // A second version of the same kind: the title slides the list out; an entry switches.
    TSqlRefEntry second = SqlRefList[0];
    second.id = 99;
    second.name = L"PostgreSQL 15";
    SqlRefList.push_back(second);
    ClickFixed(*t, *t->grUp->Button(tcTitle));
    ASSERT_NE(t->Versions(), nullptr);
    ASSERT_EQ(t->Versions()->KidCount(), 2);
    PumpUntil([&] { return t->Versions()->top >= TSqlRefPan::kHeaderHeight + 1; });
    TPanNode* v = t->Versions()->Kid(1);
    ClickFixed(*t, *v);
    EXPECT_EQ(srm->refType, int(SqlRefList.size()) - 1);
    EXPECT_FALSE(t->VersionsShown());
    EXPECT_EQ(t->grUp->Button(tcTitle)->txt, L"PostgreSQL 15") << "the title of the reference shown";
    SqlRefList.pop_back();
}

TEST_F(SqlRefPane, TheCodeStructureFiltersHidesKindsAndRefreshesOnEdits) {
    ::SendMessageW(
        editor, WM_SETTEXT, 0,
        reinterpret_cast<LPARAM>(L"select a from orders;\r\nupdate orders set a = 1;\r\nselect b from items;\r\n"));
    TIdxPan* x = srm->ShowIdxPan();
    ASSERT_NE(x, nullptr);
    TPNIdxGroup* root = x->tree->root;
    ASSERT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->Child(0)->Text(), L"select a from orders;");
    PumpUntil([&] { return Painted(*x); });
    EXPECT_EQ(ScreenPixel(x->Window(), 40, root->Child(1)->top + 3 - x->offs.y), COLORREF(clWhite)) << "white panel";
    // The kind's mark, a picture in the kind's colour, left of the caption's text.
    auto marked = [&](const TPanNode* row, COLORREF c) {
        for (int xx = row->left + 10; xx < row->left + 22; ++xx)
            for (int yy = row->top + 2; yy < row->top + 14; ++yy)
                if (ScreenPixel(x->Window(), xx - x->offs.x, yy - x->offs.y) == c) return true;
        return false;
    };
    EXPECT_TRUE(marked(root->Child(0), COLORREF(0x36451D))) << "the mark in the colour of SELECT";
    EXPECT_TRUE(marked(root->Child(1), COLORREF(0x1D4540))) << "and of UPDATE";
    EXPECT_FALSE(marked(root->Child(0), COLORREF(0x1D4540))) << "each kind its own";
    // The caption's text is written in its kind's colour: some pixel of the row has it.
    const TPNSimple* cap = root->Child(1)->Caption();
    bool inked = false;
    for (int xx = cap->left + 26; xx < cap->left + 90 && !inked; ++xx)
        for (int yy = cap->top + 2; yy < cap->top + cap->Height - 1 && !inked; ++yy)
            inked = ScreenPixel(x->Window(), xx - x->offs.x, yy - x->offs.y) == COLORREF(0x1D4540);
    EXPECT_TRUE(inked) << "the UPDATE row's text in the kind's colour";
    Shot(*x, L"sqlref_structure.png");
    // The menu hides a kind, the filter names a table.
    x->PopupOnShow();
    ASSERT_NE(x->popup->FindItem(14), nullptr);
    EXPECT_TRUE(x->popup->FindItem(14)->checked);
    x->PopupOnClick(14); // SELECT
    EXPECT_FALSE(root->Child(0)->is_visible);
    EXPECT_TRUE(root->Child(1)->is_visible);
    EXPECT_EQ(x->ToolState(), L"A ");
    x->PopupOnClick(6); // Show All
    x->fltNode->SetFilter(L"items");
    EXPECT_FALSE(root->Child(0)->is_visible);
    EXPECT_TRUE(root->Child(2)->is_visible);
    EXPECT_EQ(root->Child(2)->top, root->top + root->Caption()->Height) << "first of the shown";
    x->fltNode->SetFilter(L"");
    // A click on a row marks its line in the editor in the hover colour (the line's rectangle
    // inverted with the hover colour's complement); the caret stays.
    static std::vector<TRect> inverted;
    static uint32_t wanted = 0;
    inverted.clear();
    SetHiliSeam(THiliSeam{[](TWndHandle, const TRect& r, void*) { inverted.push_back(r); }, nullptr,
                          [](void*) { return wanted; },
                          [](int, uint32_t color) -> void* {
                              wanted = color;
                              return &wanted;
                          }});
    ::SendMessageW(editor, EM_SETSEL, 0, 0);
    Click(*x, root->Child(1)->left + 40, root->Child(1)->top + 4);
    EXPECT_TRUE(EditLineHighlighted());
    EXPECT_EQ(wanted, uint32_t(clrWordHot) ^ 0xFFFFFFu);
    const LRESULT at = ::SendMessageW(editor, EM_POSFROMCHAR, std::wstring(L"select a from orders;\r\n").size(), 0);
    ASSERT_FALSE(inverted.empty()); // the hover's mark, then the click's
    EXPECT_EQ(inverted.back().top, short(HIWORD(at))) << "the second line";
    DWORD s0 = 1, s1 = 1;
    ::SendMessageW(editor, EM_GETSEL, WPARAM(&s0), LPARAM(&s1));
    EXPECT_EQ(s0, 0u);
    EXPECT_EQ(s1, 0u);
    // Leaving the row takes the mark away.
    root->Child(1)->Caption()->SetMouseOver(true);
    root->Child(1)->Caption()->SetMouseOver(false);
    EXPECT_FALSE(EditLineHighlighted());
    SetHiliSeam(THiliSeam{});
    // Enter in the editor: the line count changed, the outline follows.
    ::SendMessageW(editor, EM_SETSEL, 0, 0);
    ::SendMessageW(editor, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"delete from t;\r\n"));
    ::SendMessageW(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
    ASSERT_EQ(x->tree->root->ChildCount(), 4);
    EXPECT_EQ(x->tree->root->Child(0)->Text(), L"delete from t;");
    // Over 1,000 lines an edit leaves it; F5 refreshes.
    std::wstring big;
    for (int i = 0; i < 1100; ++i) big += L"select " + std::to_wstring(i) + L";\r\n";
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.c_str()));
    ::SendMessageW(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
    EXPECT_EQ(x->tree->root->ChildCount(), 4);
    ::SendMessageW(x->Window(), WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(x->tree->root->ChildCount(), 1100);
}

// The context pane floats over the editor 18 pixels below the caret, and an editor moved right
// past the pane's left edge takes the pane along.
TEST_F(SqlRefPane, TheContextPaneStandsBelowTheCaretAndGoesAlongWithTheEditor) {
    CaretAt(L"WHERE");
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Docked(), 0);
    DWORD s0 = 0;
    ::SendMessageW(editor, EM_GETSEL, WPARAM(&s0), 0);
    const LRESULT at = ::SendMessageW(editor, EM_POSFROMCHAR, s0, 0);
    POINT caret{short(LOWORD(at)), short(HIWORD(at))};
    ::ClientToScreen(editor, &caret);
    RECT pr{};
    ::GetWindowRect(p->Window(), &pr);
    EXPECT_EQ(pr.left, caret.x);
    EXPECT_EQ(pr.top, caret.y + 18);
    EXPECT_GE(pr.bottom - pr.top, 70);
    EXPECT_LE(pr.bottom - pr.top, 150) << "at most half the editor high";
    PumpUntil([&] { return Painted(*p); });
    RECT fr{};
    ::GetWindowRect(frame, &fr);
    SaveScreenPng(L"sqlref_context_at_caret.png", fr);
    // The editor moves right past the pane's left edge.
    ::SetWindowPos(editor, nullptr, pr.left - fr.left + 200, 0, 600, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT er{}, pr2{};
    ::GetWindowRect(editor, &er);
    ::GetWindowRect(p->Window(), &pr2);
    EXPECT_EQ(pr2.left, er.left) << "dragged along";
    EXPECT_EQ(pr2.top, pr.top);
    // A caret on a line the pane covers brings it below the caret again.
    ::SetWindowPos(editor, nullptr, 0, 0, 1080, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    const size_t second = std::wstring(kScript).find(L"CREATE") + 2;
    ::SendMessageW(editor, EM_SETSEL, second, second);
    ::SendMessageW(editor, WM_KEYUP, VK_DOWN, 0xC0000001);
    const LRESULT at2 = ::SendMessageW(editor, EM_POSFROMCHAR, second, 0);
    POINT caret2{short(LOWORD(at2)), short(HIWORD(at2))};
    ::ClientToScreen(editor, &caret2);
    ::GetWindowRect(p->Window(), &pr2);
    EXPECT_EQ(pr2.top, caret2.y + 18) << "the new statement's diagram below its caret";
}

// The editor's keys reach the visible context pane first: in the list Up, Down and Enter pick a
// statement (the editor's caret and text stay), typing there closes the list and is typed;
// a diagram stays while the user types, Esc closes it; the wheel turned over the pane scrolls it.
TEST_F(SqlRefPane, TheEditorsKeysGoToTheContextPaneFirst) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"DROP \r\n\r\n"));
    ::SendMessageW(editor, EM_SETSEL, 2, 2);
    ASSERT_TRUE(srm->ShowCtxPan(true));
    TRulePan* p = srm->ctxPan;
    ASSERT_TRUE(p && p->OverviewShown());
    TPNTocGroup* list = p->Overview();
    auto sel = [&] {
        DWORD a = 0;
        ::SendMessageW(editor, EM_GETSEL, WPARAM(&a), 0);
        return a;
    };
    ::SendMessageW(editor, WM_KEYDOWN, VK_DOWN, 1);
    ::SendMessageW(editor, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(p->NodeSelect(), list->Child(1)->Caption());
    EXPECT_EQ(sel(), 2u) << "the editor's caret stays on its line";
    const TRNode* picked = list->Child(1)->Node();
    ::SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    ::SendMessageW(editor, WM_CHAR, L'\r', 1);
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_EQ(p->Shown()->Data.pp.p, picked);
    EXPECT_EQ(Text(editor), L"DROP \r\n\r\n") << "Enter was the list's";
    // Typing in a diagram leaves it up.
    ::SendMessageW(editor, WM_CHAR, L'x', 1);
    EXPECT_TRUE(srm->IsPopVis());
    EXPECT_EQ(Text(editor), L"DRxOP \r\n\r\n");
    // Back in the list, typing closes it and goes into the editor.
    p->KeyDown(VK_LEFT);
    ASSERT_TRUE(p->OverviewShown());
    ::SendMessageW(editor, WM_CHAR, L'y', 1);
    EXPECT_FALSE(srm->IsPopVis());
    EXPECT_EQ(Text(editor), L"DRxyOP \r\n\r\n");

    // A tall diagram: the wheel over the editor scrolls it, not the editor; Esc closes it.
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kScript));
    CaretAt(L"TABLE");
    ASSERT_TRUE(srm->ShowCtxPan(true));
    ASSERT_TRUE(srm->IsPopVis());
    ASSERT_NE(p->Shown(), nullptr);
    const int y0 = p->offs.y;
    RECT pr{};
    ::GetWindowRect(p->Window(), &pr);
    // The wheel's screen point as the system gives it: away from the pane, then over it.
    const LPARAM away = MAKELPARAM(pr.right + 40, pr.bottom + 40);
    const LPARAM over = MAKELPARAM((pr.left + pr.right) / 2, (pr.top + pr.bottom) / 2);
    ::SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), away);
    EXPECT_EQ(p->offs.y, y0) << "away from the pane: the editor's own";
    ::SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), over);
    EXPECT_GT(p->offs.y, y0) << "turned toward the user: down";
    ::SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), over);
    EXPECT_EQ(p->offs.y, y0);
    ::SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(srm->IsPopVis());
    EXPECT_EQ(p->rootId, -1) << "hiding empties the history";
}

// The one who opens the keyword's pane hears of its shows and its end; opened so, the list
// leaves the keys with the editor and the opener's TSqlRefParm::spShow hides it.
TEST_F(SqlRefPane, TheOpenerOfTheContextPaneHearsOfItsShowsAndItsEnd) {
    static std::vector<std::pair<int, std::intptr_t>> heard;
    heard.clear();
    ASSERT_TRUE(srm->ShowCtxKwRef(L"drop", [](TSqlRefParm id, std::intptr_t v) {
        heard.emplace_back(int(id), v);
        return std::intptr_t(0);
    }));
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(int(TSqlRefParm::spShow), std::intptr_t(1)));
    EXPECT_EQ(p->isFocus, 0) << "the keys stay with the editor";
    EXPECT_EQ(p->AssistCallback(TSqlRefParm::spShow, 0), 0);
    EXPECT_FALSE(srm->IsPopVis());
    EXPECT_EQ(heard.back(), std::make_pair(int(TSqlRefParm::spShow), std::intptr_t(0)));
    // A failure inside is the pane's: the key is not taken.
    EXPECT_EQ(p->AssistCallback(TSqlRefParm(99), 0), 0);
    srm.reset();
    EXPECT_EQ(heard.back(), std::make_pair(int(TSqlRefParm::spClose), std::intptr_t(0)));
}

// A diagram of one word is centred in the smallest pane; a diagram far taller than the pane opens at
// the middle of its first part.
TEST_F(SqlRefPane, ADiagramIsPlacedForItsSize) {
    ASSERT_TRUE(srm->ShowRule(L"CREATE TABLE"));
    ASSERT_TRUE(srm->ShowRule(L"GRANT")) << "shown while the pane is up";
    TRulePan* p = srm->ctxPan;
    ASSERT_NE(p->Shown(), nullptr);
    EXPECT_LE(p->PanelHeight(), 150) << "never more than half the editor high";
    const TPNWordGroup* g = p->Shown();
    ASSERT_GT(g->Height, p->PanelHeight() + 20) << "the test wants a tall diagram";
    const TPanNode* k = g->Kid(0);
    const int middle = k->top + k->Height / 2 - p->offs.y;
    EXPECT_GT(p->offs.y, 0);
    EXPECT_NEAR(middle, p->PanelHeight() / 2, 2);
    PumpUntil([&] { return Painted(*p); });
    Shot(*p, L"sqlref_tall_diagram_middle.png");
    ASSERT_TRUE(srm->ShowRule(L"condition")); // one word: a link to expr
    const TPNWordGroup* one = p->Shown();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->left + one->Width / 2, 75);
    EXPECT_GE(one->top + one->Height / 2, 35) << "already below the line it would be moved to";
    EXPECT_EQ(p->maxSize.x, 150);
    EXPECT_EQ(p->maxSize.y, 70);
}

// A user-text word's caret blinks with the timer and takes the word's editing keys: Ctrl+A and
// Ctrl+X cut the whole text out of the statement, Esc puts the caret away, the next Esc the pane.
TEST_F(SqlRefPane, TheCaretOfAUserTextWordBlinksAndEditsTheWord) {
    ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_TRUE(srm->ShowRule(L"DROP TABLE"));
    TRulePan* p = srm->ctxPan;
    auto* name = const_cast<TPNWord*>(FirstWord(*p, dnUserText));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(CopyTextToClipboard(L"orders"));
    p->nOver = p->nPopup = name;
    p->PopupOnShow();
    p->PopupOnClick(3);
    ASSERT_NE(Text(editor).find(L"orders"), std::wstring::npos);
    ASSERT_TRUE(name->is_select);
    name->SetCaret(65536 + 2, false);
    ASSERT_EQ(p->nCaret, name);
    EXPECT_TRUE(p->tCaret) << "the blink runs";
    EXPECT_TRUE(p->DiagramCaretOn());
    PumpUntil([&] { return Painted(*p); });
    const int cx = p->tCaretPos.x, cy = p->tCaretPos.y + 4;
    auto dark = [&] {
        PumpUntil([&] { return Painted(*p); });
        return ScreenPixel(p->Window(), cx, cy) == COLORREF(clBlack);
    };
    EXPECT_TRUE(dark()) << "the caret drawn";
    p->OnTimerCaret();
    EXPECT_FALSE(p->DiagramCaretOn());
    EXPECT_FALSE(dark()) << "and blinked away";
    p->OnTimerCaret();
    EXPECT_TRUE(dark());
    // The mouse over a keyword lights nothing while the caret is up.
    const TPNWord* drop = FirstWord(*p, dnKeyword);
    ASSERT_NE(drop, nullptr);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(drop->left + 3 - p->offs.x, drop->top + 3 - p->offs.y));
    EXPECT_NE(p->NodeOver(), drop);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    p->KeyDown('A');
    p->KeyDown('X');
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(name->txt, L"");
    EXPECT_EQ(Text(editor).find(L"orders"), std::wstring::npos) << Text(editor);
    p->KeyDown(VK_ESCAPE);
    EXPECT_EQ(p->nCaret, nullptr);
    EXPECT_FALSE(p->tCaret);
    EXPECT_TRUE(srm->IsPopVis());
    p->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(srm->IsPopVis());
}

// Hidden, the code structure goes; the next one starts with the kinds hidden and the filter the
// user left.
TEST_F(SqlRefPane, AHiddenCodeStructureGoesAndTheNextKeepsItsToolState) {
    ::SendMessageW(editor, WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(L"select a from orders;\r\nupdate orders set a = 1;\r\n"));
    TIdxPan* x = srm->ShowIdxPan();
    ASSERT_NE(x, nullptr);
    x->PopupOnShow();
    x->PopupOnClick(14); // SELECT
    x->fltNode->SetFilter(L"orders");
    ASSERT_EQ(x->ToolState(), L"A orders");
    x->Show(false);
    PumpQueued();
    EXPECT_EQ(srm->idxPan, nullptr) << "freed";
    EXPECT_FALSE(srm->IdxShowing());
    TIdxPan* y = srm->ShowIdxPan();
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->ToolState(), L"A orders");
    EXPECT_FALSE(y->tree->root->Child(0)->is_visible) << "SELECT still hidden";
    EXPECT_TRUE(y->tree->root->Child(1)->is_visible);
    // Beside the contents, each on its tab with its icon.
    ASSERT_NE(srm->ShowTocPan(), nullptr);
    ASSERT_NE(srm->ShowIdxPan(), nullptr);
    PumpUntil([&] { return Painted(*srm->idxPan); });
    RECT fr{};
    ::GetWindowRect(frame, &fr);
    SaveScreenPng(L"sqlref_tabs.png", fr);
}

} // namespace
} // namespace qv
