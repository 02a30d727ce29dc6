// The bracket partner and "*" hot items as the completion manager makes them after a caret move,
// a click or the jump and select commands, over the in-memory editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

// Message numbers as Send hands them to the manager. With the jump message, wPar carries the type
// that reaches HotClick: 0 moves the caret, 2 selects.
constexpr unsigned kKeyUp = 0x0101, kButtonUp = 0x0202, kJumpKey = 786;

// A target that records what the manager did to its hot state and keeps its highlights.
class THotTarget : public TAssistTarget {
public:
    TEditManager em{new TMemEditCtrl()};
    // Highlight colour, jump mode and console flag, in the order the options test fills them. Mode
    // 2 offers the jump with the hint alone, mode 1 adds the hand cursor and 0 offers nothing on a
    // click.
    THotOpts opts{0xFFFF, 2, false};
    TEditAidsHost hili;
    bool suspended = false, ddlView = false;
    // The calls in the order they came. Tests compare the whole list, so an extra, missing or
    // reordered call fails them.
    std::vector<std::string> calls;
    THotItem item;

    THotTarget() {
        // A negative line marks an unused highlight, and the tests tell painted from not painted
        // by the sign of sLine.
        for (auto& p : hili.hiliBrack) p = {-1, -1, -1, -1};
        Mem().grid = true;
    }
    // The cast holds because em is built over a TMemEditCtrl and nothing here replaces em.ec.
    TMemEditCtrl& Mem() { return *static_cast<TMemEditCtrl*>(em.ec); }
    // Takes the caret mark out of the text and puts the caret there. The log is emptied last, so
    // it holds only what the next message causes; highlights, options and the hot item carry over
    // from the step before.
    void Set(const std::wstring& marked) {
        const TCaretMarked m = SplitCaretMark(marked);
        Mem().SetText(m.text);
        Mem().SetCaret(m.caret);
        calls.clear();
    }
    TEditManager* EditMng() override { return &em; }
    int GetDbContext(TDbConnInfo&, bool) override { return 0; }
    bool Suspended() const override { return suspended; }
    bool IsDdlView() override { return ddlView; }
    THotOpts HotOpts() override { return opts; }
    void GetHili(TEditAidsHost& h) override { h = hili; }
    void SetHili(const TEditAidsHost& h) override { hili = h; }
    void RepaintNow() override {}
    void HotReset() override { calls.push_back("reset"); }
    void SetHotItem(const THotItem& i) override {
        item = i;
        calls.push_back("item " + std::to_string(i.kind));
    }
    void ShowHotHint(bool show) override { calls.push_back(show ? "hint" : "hide"); }
    void SetHotCursor(bool on) override { calls.push_back(on ? "hand" : "arrow"); }
    // Performs the real jump on the item that SetHotItem stored last, so the manager has to set
    // the item before it clicks.
    void HotClick(int type) override {
        calls.push_back("click " + std::to_string(type));
        HotBracketJump(*em.ec, item, type);
    }
};

// The manager is given the address of pref, so pref is declared before am and outlives it.
struct HotBrack : testing::Test {
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;
    THotTarget t;
    void SetUp() override {
        pref.dbType = dbPostgre;
        am = std::make_unique<TAssistManager>(&pref);
    }
    bool Send(unsigned msg, uintptr_t wPar = 0, intptr_t lPar = 0) {
        TAssistMsg m{msg, wPar, lPar, &t};
        return am->HotBrack(&m);
    }
    using Calls = std::vector<std::string>;
};

} // namespace

// The caret at 15 stands between two closing brackets, at 14 and 15. The one after the caret wins,
// so the partner is the outer bracket at 8 and not the inner one at 12.
TEST_F(HotBrack, AClickBesideABracketHighlightsBothAndOffersTheJump) {
    t.Set(L"select f(a, (b)|) from t");
    EXPECT_TRUE(Send(kButtonUp));
    EXPECT_EQ(t.calls, (Calls{"reset", "item 1", "hint"}));
    EXPECT_EQ(t.hili.hiliBrack[0].sPos, 15);
    EXPECT_EQ(t.hili.hiliBrack[1].sPos, 8);
    EXPECT_EQ(t.hili.hiliBrackColor, 0xFFFF);
    EXPECT_EQ(t.item.target.Text(), L"(");
    // The hot area lies over the bracket at the caret, not over its partner: column 15 at 8 units
    // a column is 120.
    EXPECT_EQ(t.item.hotRect.left, 15 * 8);
    EXPECT_EQ(t.item.mode, 2);
    // Hand cursor mode: the cursor too. A key-up highlights but makes nothing hot.
    t.opts.jumpBrack = 1;
    t.calls.clear();
    EXPECT_TRUE(Send(kButtonUp));
    EXPECT_EQ(t.calls, (Calls{"reset", "item 1", "hint", "hand"}));
    t.calls.clear();
    EXPECT_TRUE(Send(kKeyUp, 0x25));
    EXPECT_EQ(t.calls, (Calls{"reset", "item 1"}));
    // Moving away drops the pair.
    t.Set(L"select| f(a, (b)) from t");
    EXPECT_FALSE(Send(kKeyUp, 0x25));
    EXPECT_LT(t.hili.hiliBrack[0].sLine, 0);
    EXPECT_LT(t.hili.hiliBrack[1].sLine, 0);
}

// The result of Send and the painting are checked apart, since either can occur without the other:
// the highlight alone paints and returns false, the jump alone returns true and paints nothing.
TEST_F(HotBrack, OptionsAndStatesThatKeepItQuiet) {
    struct Case {
        const char* name;
        int hiliBrack, jumpBrack;
        bool sqlPlus, suspended;
        intptr_t lPar;
        bool hot, painted;
    };
    static const Case cases[] = {
        {"highlight only", 0xFFFF, 0, false, false, 0, false, true},
        {"all off", 0, 0, false, false, 0, false, false},
        {"jump without highlight", 0, 2, false, false, 0, true, false},
        {"console editor", 0xFFFF, 2, true, false, 0, false, true},
        {"suspended", 0xFFFF, 2, false, true, 0, false, false},
        {"comment just selected", 0xFFFF, 2, false, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.opts = {c.hiliBrack, c.jumpBrack, c.sqlPlus};
        t.suspended = c.suspended;
        // The old pair is still in hili here. "All off" follows a case that painted, so it passes
        // only if the manager also removes the earlier highlight.
        t.Set(L"select (a|) from t");
        EXPECT_EQ(Send(kButtonUp, 0, c.lPar), c.hot);
        EXPECT_EQ(t.hili.hiliBrack[0].sLine >= 0, c.painted);
    }
}

TEST_F(HotBrack, JumpAndSelectCommandsMoveTheCaret) {
    t.opts.jumpBrack = 0; // the commands jump whatever the option says
    t.Set(L"select f(a|, (b)) from t");
    EXPECT_FALSE(Send(kJumpKey, 0)) << "no bracket at the caret";
    t.Set(L"select f|(a, (b)) from t");
    EXPECT_TRUE(Send(kJumpKey, 0));
    EXPECT_EQ(t.calls, (Calls{"reset", "item 0", "click 0"}));
    // The caret goes from before the opening bracket at 8 to before its partner at 15, past the
    // inner pair at 12 and 14.
    EXPECT_EQ(t.Mem().GetCurSel().sPos, 15);
    t.Set(L"select f(a, (b))| from t");
    EXPECT_TRUE(Send(kJumpKey, 2));
    const TEditPos sel = t.Mem().GetCurSel();
    // The selection takes in both brackets: it starts at the opening one, 8, and ends after the
    // closing one at 15.
    EXPECT_EQ(sel.sPos, 8);
    EXPECT_EQ(sel.ePos, 16);
}

TEST_F(HotBrack, TheStarOfASelectIsOfferedForExpansion) {
    struct Case {
        const wchar_t* text;
        unsigned msg;
        uintptr_t key;
        int kind; // 0: not offered
        int starAt;
    };
    static const Case cases[] = {
        {L"SELECT *| FROM emp", kKeyUp, 0x27, hotExpandKey, 7},
        {L"select |* from emp", kButtonUp, 0, hotExpandClick, 7},
        {L"select\n  *|\nfrom emp", kKeyUp, 0x28, hotExpandKey, 9},
        {L"SELECT *| FROM emp", kKeyUp, 0x08, 0, 0},    // after Backspace
        {L"SELECT *| FROM emp", kKeyUp, 0x2E, 0, 0},    // after Delete
        {L"SELECT a, *| FROM emp", kKeyUp, 0x27, 0, 0}, // not the first item
        {L"SELECT e.*| FROM emp e", kKeyUp, 0x27, 0, 0},
        {L"SELECT a *| 2 FROM emp", kKeyUp, 0x27, 0, 0},
        {L"DELETE *| FROM emp", kKeyUp, 0x27, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Slot 5 holds the star's highlight. It is emptied for each case, or a star painted by the
        // case before would look like an offer in a case that expects none.
        t.hili.hiliBrack[5] = {-1, -1, -1, -1};
        t.item = THotItem{};
        t.Set(c.text);
        EXPECT_EQ(Send(c.msg, c.key), c.kind != 0);
        if (!c.kind) {
            EXPECT_LT(t.hili.hiliBrack[5].sLine, 0);
            continue;
        }
        EXPECT_EQ(t.calls, (Calls{"reset", "item " + std::to_string(c.kind), "hint"}));
        EXPECT_EQ(t.item.kwCtx, kwSelect);
        EXPECT_EQ(t.item.mode, 2);
        // Positions count from the start of the text, line breaks included: in the three-line case
        // "select" takes 0 to 5, the break 6 and two blanks 7 and 8, so the star is at 9.
        EXPECT_EQ(t.hili.hiliBrack[5].sPos, c.starAt);
        EXPECT_EQ(t.hili.hiliBrack[5].ePos, c.starAt + 1);
    }
    // Not while the list is open, nor in a DDL view, nor with the option off.
    t.Set(L"SELECT *| FROM emp");
    // Each condition is put back before the next is tried, so every refusal has a single cause.
    am->isPopVis = true;
    EXPECT_FALSE(Send(kKeyUp, 0x27));
    am->isPopVis = false;
    t.ddlView = true;
    EXPECT_FALSE(Send(kKeyUp, 0x27));
    t.ddlView = false;
    pref.autoExp = false;
    EXPECT_FALSE(Send(kKeyUp, 0x27));
}

} // namespace qv
