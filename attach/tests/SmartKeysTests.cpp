#include "attach/SmartKeys.h"

#include <gtest/gtest.h>

#include "db/sql/SqlScan.h"
#include "edit/MemEditCtrl.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// An in-memory editor with a viewport of `rows` lines from `top`, ten pixels per line.
class TViewEdit : public TMemEditCtrl {
public:
    int top = 0, rows = 5;
    using TMemEditCtrl::TMemEditCtrl;
    TPoint GetCoord(int line, int) override { return {4, (line - top) * 10}; }
    TRect ClientRect() override { return {0, 0, 200, rows * 10}; }
    TRect GetSelRect(const TEditPos* p) override { return {0, (p->sLine - top) * 10, 10, (p->sLine - top) * 10 + 10}; }
    int GetLineHeight() override { return 10; }
    void ScrollTopLine(int line) override { top = line; }
};

struct Editor {
    TViewEdit* mem;
    TEditAidsHost host;
    TEditManager em;
    TTargetPref pref{nullptr};
    explicit Editor(const std::wstring& text, int caret) : mem(new TViewEdit(text, caret)), em(mem) { em.host = &host; }
    int Caret() const { return mem->FSel.ePos; }
};

} // namespace

TEST(SmartKeys, CodeEndSkipsStringsCommentsAndTrailingBlanks) {
    struct Case {
        const wchar_t* line;
        int end;
    };
    const Case cases[] = {
        {L"select a  -- note", 8}, {L"select '--x' -- n", 12}, {L"select 'it''s'  ", 14},
        {L"a /* c */ b  ", 11},    {L"a /* open", 1},          {L"  \t", 0},
    };
    for (int k = 0; k < kDbTypeCount; ++k) {
        SCOPED_TRACE(DbTypeNames[k]);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            EXPECT_EQ(CodeEndOfLine(c.line, int(wcslen(c.line)), SqlDialectFlags(TDbType(k))), c.end);
        }
    }
}

// "--" inside a quoted name, a literal or a dollar-quoted body is part of the code; which
// quotes there are and where a comment starts follow the target's database kind.
TEST(SmartKeys, CodeEndFollowsTheKindsQuoting) {
    struct Case {
        TDbType db;
        const wchar_t* line;
        int end;
    };
    const Case cases[] = {
        {dbOracle, L"select \"a--b\" from t", 20},
        {dbPostgre, L"select \"a--b\" from t  -- n", 20},
        {dbSqlServer, L"select [x--y] from t", 20},
        {dbSqlite, L"select [x--y] from t -- n", 20},
        {dbOracle, L"select [x--y] from t", 9}, // no bracket names: "--" starts a comment
        {dbMySql, L"select `a--b` from t", 20},
        {dbSqlite, L"select `a--b` from t", 20},
        {dbPostgre, L"select $$a--b$$ from t", 22},
        {dbPostgre, L"select $f$a--b$f$, 1 -- n", 20},
        {dbOracle, L"select q'[a--b]' from t -- n", 23},
        {dbMySql, L"select \"a--b\" from t # n", 20},
        {dbPostgre, L"select E'a\\'--' from t", 22},
        {dbPostgre, L"select \"a\"\"--\" from t", 21},
        // A comment after a literal or a name is still found, and "--" at the line end is one.
        {dbSqlServer, L"select 'x', [y] -- n", 15},
        {dbPostgre, L"select $$x$$ /* c */ --", 12},
        {dbMySql, L"select 1 --", 8},
        {dbMySql, L"select 1 --x", 12}, // MySQL: "--" before a non-blank is no comment
        // A block comment open at the line end ends the code, nested ones as the kind nests.
        {dbPostgre, L"a /* x /* y */ b", 1},
        {dbOracle, L"a /* x /* y */ b", 16},
        {dbPostgre, L"a /* x /* y */ */ b  ", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DbTypeNames[c.db] << ": " << std::string(c.line, c.line + wcslen(c.line)));
        EXPECT_EQ(CodeEndOfLine(c.line, int(wcslen(c.line)), SqlDialectFlags(c.db)), c.end);
    }
}

// The End key reads the line under the target's kind.
TEST(SmartKeys, EndKeepsTheCaretOutOfQuotedNames) {
    Editor e(L"select [x--y] from t -- n\nb", 0);
    bool repaint = false;
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, dbSqlServer, true, {}, repaint));
    EXPECT_EQ(e.Caret(), 20);
    EXPECT_EQ(e.host.hiliBrack[2].sPos, 20);
    EXPECT_EQ(e.host.hiliBrack[2].ePos, 25);
    e.mem->SetCaret(0);
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, dbOracle, true, {}, repaint));
    EXPECT_EQ(e.Caret(), 9);
    e.mem->SetCaret(0);
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, -1, true, {}, repaint)); // an unknown kind: the common rules
    EXPECT_EQ(e.Caret(), 9);
}

TEST(SmartKeys, HomeGoesToTheIndentationThenLeavesItToTheEditor) {
    Editor e(L"x\n    select a\n", 13); // caret after "sel"
    bool repaint;
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, dbOracle, false, {}, repaint));
    EXPECT_EQ(e.Caret(), 6);
    EXPECT_FALSE(
        SmartHomeEnd(e.em, e.pref, dbOracle, false, {}, repaint)); // at the indentation: column 0 is the editor's
    e.mem->SetCaret(0);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, dbOracle, false, {}, repaint)); // an unindented line
    e.pref.smartHome = false;
    e.mem->SetCaret(13);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, dbOracle, false, {}, repaint));
    e.pref.smartHome = true;
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, dbOracle, false, {false, true, false}, repaint)); // Ctrl+Home
}

TEST(SmartKeys, EndStopsBeforeTheCommentAndHighlightsIt) {
    const std::wstring text = L"select a  -- note\nb";
    Editor e(text, 2);
    bool repaint = false;
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, dbOracle, true, {}, repaint));
    EXPECT_EQ(e.Caret(), 8);
    EXPECT_TRUE(repaint);
    EXPECT_EQ(e.host.hiliBrack[2].sPos, 8);
    EXPECT_EQ(e.host.hiliBrack[2].ePos, 17);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, dbOracle, true, {}, repaint)); // second End: the line end
    // Shift+End from the line start selects to the code end.
    e.mem->SetCaret(0);
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, dbOracle, true, {true, false, false}, repaint));
    EXPECT_EQ(e.mem->FSel.sPos, 0);
    EXPECT_EQ(e.mem->FSel.ePos, 8);
    // A line whose code runs to its end is left to the editor.
    e.mem->SetCaret(18);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, dbOracle, true, {}, repaint));
}

TEST(SmartKeys, UndoFirstShowsAnUnseenTypingPlace) {
    std::wstring text;
    for (int i = 0; i < 20; ++i) text += L"line\n";
    Editor e(text, 0);
    const TEditPos typed{5 * 15 + 2, 15, 5 * 15 + 2, 15};
    EXPECT_TRUE(SmartUndo(e.em, e.pref, typed, false, true)); // out of sight: shown and selected
    EXPECT_EQ(e.mem->FSel.sPos, typed.sPos);
    EXPECT_GT(e.mem->top, 10);
    EXPECT_FALSE(SmartUndo(e.em, e.pref, typed, false, true)); // now in sight: undo goes to the editor
    const TEditPos near{5 + 1, 1, 5 + 1, 1};
    e.mem->top = 0;
    EXPECT_FALSE(SmartUndo(e.em, e.pref, near, false, true));
    EXPECT_FALSE(SmartUndo(e.em, e.pref, typed, true, true));   // suspended
    EXPECT_FALSE(SmartUndo(e.em, e.pref, typed, false, false)); // other modifiers
    EXPECT_FALSE(SmartUndo(e.em, e.pref, TEditPos{-1, 0, -1, 0}, false, true));
}

TEST(SmartKeys, LeadingTabsBecomeBlanksAndTheIndentUnitFollowsTheOptions) {
    TTargetPref pref(nullptr);
    pref.tabReplace = true;
    pref.tabSize = 2;
    std::wstring s = L"\tselect\ta\r\n \tfrom t\n";
    ReplaceTabs(s, pref, false);
    EXPECT_EQ(s, L"  select\ta\r\n   from t\n");
    std::wstring keep = L"\tx";
    ReplaceTabs(keep, pref, true);
    EXPECT_EQ(keep, L"\tx");
    EXPECT_EQ(GetIndentTab(pref, false, ecStandard), L"  ");
    EXPECT_EQ(GetIndentTab(pref, true, ecStandard), L"\t");
    EXPECT_EQ(GetIndentTab(pref, true, ecAccess), L"    ");
}

} // namespace qv
