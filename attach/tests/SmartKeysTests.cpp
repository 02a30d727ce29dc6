#include "attach/SmartKeys.h"

#include <gtest/gtest.h>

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CodeEndOfLine(c.line, int(wcslen(c.line))), c.end);
    }
}

TEST(SmartKeys, HomeGoesToTheIndentationThenLeavesItToTheEditor) {
    Editor e(L"x\n    select a\n", 13); // caret after "sel"
    bool repaint;
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, false, {}, repaint));
    EXPECT_EQ(e.Caret(), 6);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, false, {}, repaint)); // at the indentation: column 0 is the editor's
    e.mem->SetCaret(0);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, false, {}, repaint)); // an unindented line
    e.pref.smartHome = false;
    e.mem->SetCaret(13);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, false, {}, repaint));
    e.pref.smartHome = true;
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, false, {false, true, false}, repaint)); // Ctrl+Home
}

TEST(SmartKeys, EndStopsBeforeTheCommentAndHighlightsIt) {
    const std::wstring text = L"select a  -- note\nb";
    Editor e(text, 2);
    bool repaint = false;
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, true, {}, repaint));
    EXPECT_EQ(e.Caret(), 8);
    EXPECT_TRUE(repaint);
    EXPECT_EQ(e.host.hiliBrack[2].sPos, 8);
    EXPECT_EQ(e.host.hiliBrack[2].ePos, 17);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, true, {}, repaint)); // second End: the line end
    // Shift+End from the line start selects to the code end.
    e.mem->SetCaret(0);
    ASSERT_TRUE(SmartHomeEnd(e.em, e.pref, true, {true, false, false}, repaint));
    EXPECT_EQ(e.mem->FSel.sPos, 0);
    EXPECT_EQ(e.mem->FSel.ePos, 8);
    // A line whose code runs to its end is left to the editor.
    e.mem->SetCaret(18);
    EXPECT_FALSE(SmartHomeEnd(e.em, e.pref, true, {}, repaint));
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
