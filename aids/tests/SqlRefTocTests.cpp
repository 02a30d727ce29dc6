// The contents tree over the shipped PostgreSQL reference and the code-structure outline over a
// text, on panes without a window.

#include "aids/SqlRefToc.h"
#include "aids/tests/DiagramFixture.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextRules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TRules& Postgres() {
    // A static local, so the rules are read on the first call and each test shares the same
    // object. A test must not change them, as later tests would see it.
    static std::unique_ptr<TRules> r =
        TRules::CreateFromBNF(0, L"PostgreSQL", (RuleSourceDir() / "postgresql").wstring());
    return *r;
}

// Pane and host of the tree in one object. A clicked rule is only recorded in clicked, so a test
// can compare it with the entry it pressed, and no diagram is opened.
class TTocTestPan : public TPan, public TTocHost {
public:
    using TPan::TPan;
    TRules* TocRules() override { return tree.rules; }
    void RuleClicked(TPNTocGroup& e) override { clicked = &e; }
    TTocTree tree;
    TPNTocGroup* clicked = nullptr;
};

// GoogleTest makes a new fixture for each test, so no expansion, selection or typed text carries
// over. The site is declared before the pane that gets its address, and therefore is destroyed
// after it.
struct TocTree : ::testing::Test {
    TFakeSite site;
    std::unique_ptr<TTocTestPan> pan;
    void SetUp() override {
        site.bounds = {0, 0, 300, 400};
        pan = std::make_unique<TTocTestPan>(11, &site, 0);
        // The pane has no window, so its character height is given by hand, before the tree is
        // built.
        pan->charSize.y = 16;
        ASSERT_TRUE(pan->tree.RootSet(*pan, &Postgres()));
    }
    // Looks only at direct children and wants the exact text. The result is null when there is no
    // such entry, so check it before use.
    TPNTocGroup* ChildNamed(TPNTocGroup* g, const std::wstring& text) {
        for (int i = 0; i < g->ChildCount(); ++i)
            if (g->Child(i)->Text() == text) return g->Child(i);
        return nullptr;
    }
};

TEST_F(TocTree, ChaptersAreBuiltOnFirstExpansionAndKeptWhileCollapsed) {
    TPNTocGroup* root = pan->tree.root;
    ASSERT_GE(root->ChildCount(), 4) << "chapters, then the two indexes";
    // The indexes are found by counting from the end, because the number of chapters before them
    // depends on the reference.
    EXPECT_EQ(root->Child(root->ChildCount() - 2)->Text(), L"Statements Index");
    EXPECT_EQ(root->Child(root->ChildCount() - 1)->Text(), L"Keywords Index");
    TPNTocGroup* chapter = nullptr;
    for (int i = 0; i < root->ChildCount() && !chapter; ++i)
        if (root->Child(i)->code == tcChapter) chapter = root->Child(i);
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->ChildCount(), 0) << "nothing is built before the first expansion";
    TMouseData md;
    // A mouse release on the caption is enough to toggle the entry. The three releases in this
    // test expand, collapse and expand it again.
    chapter->Caption()->MouseUp(md);
    ASSERT_TRUE(chapter->is_exp);
    const int n = chapter->ChildCount();
    ASSERT_GT(n, 0);
    TPNTocGroup* first = chapter->Child(0);
    EXPECT_TRUE(first->is_visible);
    EXPECT_EQ(first->left, chapter->left + 13) << "indented under its chapter";
    EXPECT_EQ(first->top, chapter->top + chapter->Caption()->Height);
    chapter->Caption()->MouseUp(md);
    // Collapsing hides the children but keeps them, which is why the pointer first can still be
    // read here.
    EXPECT_FALSE(chapter->is_exp);
    EXPECT_FALSE(first->is_visible);
    chapter->Caption()->MouseUp(md);
    // The count must still be n: a second expansion that built the entries again would append
    // duplicates or replace first.
    EXPECT_EQ(chapter->ChildCount(), n);
    EXPECT_EQ(chapter->Child(0), first) << "the same entries come back";
    // A rule leaf opens its diagram through the pane.
    TPNTocGroup* leaf = nullptr;
    for (int i = 0; i < n && !leaf; ++i)
        if (chapter->Child(i)->code == tcRule) leaf = chapter->Child(i);
    ASSERT_NE(leaf, nullptr);
    leaf->Caption()->MouseUp(md);
    EXPECT_EQ(pan->clicked, leaf);
    EXPECT_FALSE(pan->tree.RootSet(*pan, &Postgres())) << "the same reference is not rebuilt";
}

TEST_F(TocTree, TheStatementsIndexListsStatementRulesAndTheKeywordIndexListsEachUseOnce) {
    TPNTocGroup* stm = pan->tree.index[0];
    stm->SetExpanded(true);
    int statements = 0;
    // Each comparison adds 0 or 1, so this counts the statement rules straight from the rule list,
    // giving a number that does not depend on the tree.
    for (const TRNode* n : Postgres().list[0].items) statements += n->code == rcStatement;
    EXPECT_EQ(stm->ChildCount(), statements);
    TPNTocGroup* kws = pan->tree.index[1];
    kws->SetExpanded(true);
    // A keyword entry has as children the rules that use the keyword, so it must be expanded
    // before they can be counted.
    TPNTocGroup* select = ChildNamed(kws, L"SELECT");
    ASSERT_NE(select, nullptr);
    select->SetExpanded(true);
    ASSERT_GT(select->ChildCount(), 0);
    for (int i = 1; i < select->ChildCount(); ++i)
        EXPECT_NE(select->Child(i)->Text(), select->Child(i - 1)->Text()) << "each rule once";
    EXPECT_NE(ChildNamed(select, L"Select core"), nullptr);
    EXPECT_NE(ChildNamed(select, L"Privilege"), nullptr) << "GRANT SELECT";
}

TEST_F(TocTree, TypeAheadSelectsTheFirstStatementStartingWithTheText) {
    TPNTocGroup* hit = nullptr;
    // Each letter extends the typed text, so the searches run for S, SE and SEL, and hit keeps the
    // result of the last one.
    for (wchar_t c : std::wstring(L"sel")) hit = pan->tree.TypeAhead(*pan, c);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(AsciiUpperStr(hit->Text().substr(0, 3)), L"SEL");
    // The selection is the caption node of the entry, not the entry itself.
    EXPECT_EQ(pan->NodeSelect(), hit->Caption());
    // The entry is placed 50 below the top of the view, but the offset never goes below 0: a top
    // of 400 scrolls to 350, a top of 30 to 0.
    EXPECT_EQ(pan->offs.y, std::max(0, hit->top - 50)) << "scrolled to it";
    EXPECT_EQ(pan->tree.keys, L"SEL");
    EXPECT_NE(pan->tree.TypeAhead(*pan, 8), nullptr) << "Backspace: SE";
    EXPECT_EQ(pan->tree.keys, L"SE");
    // A blank searches "_"; nothing starting so clears the typed text.
    pan->tree.TypeAhead(*pan, L'Q');
    // Whether or not Q found a statement, the blank must end without a hit, and the selection is
    // then dropped along with the typed text.
    EXPECT_EQ(pan->tree.TypeAhead(*pan, L' '), nullptr);
    EXPECT_EQ(pan->tree.keys, L"");
    EXPECT_EQ(pan->NodeSelect(), nullptr);
    // Only the keywords expanded: the keywords are searched.
    pan->tree.index[0]->SetExpanded(false);
    pan->tree.index[1]->SetExpanded(true);
    // The typed text is empty after the failed search above, so W starts a new one.
    hit = pan->tree.TypeAhead(*pan, L'W');
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->code, tcKeyword);
    EXPECT_EQ(hit->Text()[0], L'W');
}

// ---- the code-structure outline ----------------------------------------------------------------

class TIdxTestPan : public TPan, public TTocHost {
public:
    TIdxTestPan(TPanSite* site, TEditCtrl& ec) : TPan(12, site, 0), tree(ec, false) {}
    void FillIdx(TPNIdxGroup& row) override { tree.Fill(row); }
    TIdxTree* IdxTree() override { return &tree; }
    TIdxTree tree;
};

// The pane is built on the site and the editor, so it is declared last and destroyed first.
struct IdxTree : ::testing::Test {
    TFakeSite site;
    std::unique_ptr<TMemEditCtrl> ec;
    std::unique_ptr<TIdxTestPan> pan;
    void Open(const std::wstring& text) {
        site.bounds = {0, 0, 300, 400};
        ec = std::make_unique<TMemEditCtrl>(text, 0);
        pan = std::make_unique<TIdxTestPan>(&site, *ec);
        pan->charSize.y = 16;
        site.SetVisible(true);
        pan->tree.Attach(*pan);
        // The true forces the first build, whatever the line count.
        pan->tree.RootRefresh(*pan, true);
    }
    // Texts of the visible rows directly under the root, in order. Hidden rows stay among the
    // children, so a Child index does not shift when a filter changes.
    std::vector<std::wstring> Shown() {
        std::vector<std::wstring> v;
        TPNIdxGroup* r = pan->tree.root;
        for (int i = 0; i < r->ChildCount(); ++i)
            if (r->Child(i)->is_visible) v.push_back(r->Child(i)->Text());
        return v;
    }
};

TEST_F(IdxTree, RowsCaptionsAndTheLoneKeywordTakingTheNextLine) {
    Open(L"SELECT\n\n  a, b from t;\nupdate t set a = 1;\n" + std::wstring(L"delete from ") + std::wstring(80, L'x') +
         L";\n");
    ASSERT_EQ(pan->tree.root->ChildCount(), 3);
    // The keyword stands alone on its line, so the caption skips the blank line and joins the next
    // text, without its indent.
    EXPECT_EQ(pan->tree.root->Child(0)->Text(), L"SELECT a, b from t;");
    EXPECT_EQ(pan->tree.root->Child(1)->Text(), L"update t set a = 1;");
    const std::wstring& longCap = pan->tree.root->Child(2)->Text();
    // The delete is 93 characters long; its caption keeps 60 and adds three dots, which makes 63.
    EXPECT_EQ(longCap.size(), 63u);
    EXPECT_EQ(longCap.substr(60), L"...");
    const std::wstring& hint = pan->tree.root->Child(2)->Caption()->hint;
    EXPECT_EQ(hint.substr(hint.size() - 10), L"... (more)");
}

TEST_F(IdxTree, HiddenKindsFilterAndToolState) {
    Open(L"select a from orders;\nupdate orders set a = 1;\nselect b from items;\n");
    EXPECT_EQ(Shown().size(), 3u);
    pan->tree.ToggleKind(*pan, TSqlKwType::kwSelect);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"update orders set a = 1;"});
    // The state holds letters for the hidden kinds, then a blank, then the name filter. Here A
    // stands for the hidden selects and the filter is empty.
    EXPECT_EQ(pan->tree.ToolState(), L"A ");
    pan->tree.SetToolState(*pan, L" items");
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"select b from items;"}) << "all kinds, filtered by name";
    // Both conditions apply together: "select a from orders" has the name but is of a hidden kind,
    // so only the update is left.
    pan->tree.SetToolState(*pan, L"A orders");
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"update orders set a = 1;"});
    // Hidden rows take no room: the shown one moves to the top.
    EXPECT_EQ(pan->tree.root->Child(1)->top, pan->tree.root->top + pan->tree.root->Caption()->Height);
}

TEST_F(IdxTree, EditsRefreshOnlyUpToAThousandLinesAndExpansionIsRemembered) {
    const std::wstring proc =
        L"create procedure p() as begin\n  if a = 1 then\n    select 1 from t;\n  end if;\nend;\n";
    Open(proc + L"select 2;\n");
    ASSERT_EQ(pan->tree.root->ChildCount(), 2);
    auto* p = static_cast<TPNIdxGroup*>(pan->tree.root->Child(0));
    ASSERT_TRUE(p->canExpand);
    p->SetExpanded(true);
    ASSERT_GT(p->ChildCount(), 0);
    // An edit: the outline is rebuilt and the procedure expanded again.
    ec->SetText(L"select 0;\n" + proc + L"select 2;\n");
    // The new text has one line more, so even an unforced refresh rebuilds the outline. Rows are
    // fetched again below instead of using p, which belongs to the outline before the edit.
    EXPECT_TRUE(pan->tree.RootRefresh(*pan, false));
    ASSERT_EQ(pan->tree.root->ChildCount(), 3);
    auto* moved = static_cast<TPNIdxGroup*>(pan->tree.root->Child(1));
    // The procedure moved from row 0 to row 1, but "select 0" cannot expand, so it is still first
    // among the rows that can. Expansion is restored by that rank.
    EXPECT_TRUE(moved->is_exp) << "still the first expandable row";
    EXPECT_FALSE(pan->tree.RootRefresh(*pan, false)) << "the line count did not change";
    // Past 1,000 lines typing does not refresh; F5 does.
    std::wstring big;
    // Unlike similar inserts, selects are not folded into a group, so 1200 lines give 1200 rows.
    for (int i = 0; i < 1200; ++i) big += L"select " + std::to_wstring(i) + L";\n";
    ec->SetText(big);
    EXPECT_FALSE(pan->tree.RootRefresh(*pan, false));
    // The refused refresh leaves the former three rows in place, although the editor already holds
    // the new text.
    EXPECT_EQ(pan->tree.root->ChildCount(), 3);
    EXPECT_TRUE(pan->tree.RootRefresh(*pan, true));
    EXPECT_EQ(pan->tree.root->ChildCount(), 1200);
}

} // namespace
} // namespace qv
