// Indentation, outdenting, Tab replacement, comment commands and partner highlighting.
#include <gtest/gtest.h>

#include <vector>

#include "assist/EditAids.h"
#include "assist/EditUtils.h"
#include "edit/EditHighlight.h"
#include "edit/MemEditCtrl.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

// A memory editor, its manager and a host, wired together. em.host points at the host member, so
// an Aid has to stay where it was built: a copy's manager would still point at the first one's
// host.
struct Aid {
    TEditManager em;
    TMemEditCtrl* mem;
    TEditAidsHost host;
    TEditAids aids() { return TEditAids(em); }
    explicit Aid(const std::wstring& marked, TDbType db = dbSqlServer) : em(new TMemEditCtrl()) {
        mem = static_cast<TMemEditCtrl*>(em.ec);
        const TCaretMarked m = SplitCaretMark(marked);
        mem->SetText(m.text);
        mem->SetCaret(m.caret);
        em.dbType = db;
        em.host = &host;
        // Marks the comment state as unknown, so the first question about it walks this text.
        em.commState = -1;
    }
    // The text with '|' at the caret.
    std::wstring Marked() {
        std::wstring t = mem->GetText();
        t.insert(size_t(mem->GetCurSel().sPos), 1, L'|');
        return t;
    }
};

} // namespace

TEST(EditAids, PutIndentOnEnter) {
    struct Case {
        const wchar_t* before;
        bool autoIndent;
        int autoComm;
        const wchar_t* after;
    };
    // Behind THEN the new line gets the line's own indent of 2 plus 4, so 6 blanks. In the row
    // with "some" the comment starts at column 8, so the new line gets 8 blanks and its own --. A
    // line without indent or anything to continue is left alone, and PutIndent returns false.
    static const Case cases[] = {
        {L"  IF x THEN|", true, 0, L"  IF x THEN\r\n      |"},
        {L"  /* note|", false, 1, L"  /* note\r\n  * |\r\n  */"},
        {L"x := 1; -- some |text", false, 2, L"x := 1; -- some \r\n        -- |text"},
        {L"  select 1 -- end|", false, 3, L"  select 1 -- end|"},
        {L"select a|", true, 0, L"select a|"},
        {L"  select a|", true, 0, L"  select a\r\n  |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Aid a(c.before);
        bool done = a.aids().PutIndent(c.autoIndent, c.autoComm);
        EXPECT_EQ(done, std::wstring(c.before) != c.after);
        EXPECT_EQ(a.Marked(), c.after);
    }
}

TEST(EditAids, UnIndentAlignsBlockEnds) {
    struct Case {
        const wchar_t* before;
        wchar_t key;
        bool result;
        const wchar_t* after;
    };
    // END moves from column 8 back to 2, the column of its BEGIN, FROM goes under its SELECT, and
    // a closing bracket under the start of the line with the opening one. The result is true in
    // the Enter row alone, where UnIndent has put in the line break itself.
    static const Case cases[] = {
        {L"  BEGIN\n    x;\n        END|", L';', false, L"  BEGIN\n    x;\n  END|"},
        {L"  SELECT a\nFROM|", L'\t', false, L"  SELECT a\n  FROM|"},
        {L"  BEGIN\n    x; |END", L'\r', true, L"  BEGIN\n    x; \r\n  |END"},
        {L"  BEGIN\n  END|", L';', false, L"  BEGIN\n  END|"},
        {L"  f(a,\n      )|", L';', false, L"  f(a,\n  )|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Aid a(c.before);
        EXPECT_EQ(a.aids().UnIndent(c.key), c.result);
        EXPECT_EQ(a.Marked(), c.after);
    }
}

TEST(EditAids, ReplaceTabAndExpandTabs) {
    // The caret is at column 2, so a tab size of 4 needs 2 blanks, which are inserted, and true is
    // returned. The key is passed by reference: when one blank is enough, as at column 3 below,
    // the key itself is changed and the result is false.
    Aid a(L"ab|");
    uintptr_t key = L'\t';
    EXPECT_TRUE(a.aids().ReplaceTab(key, 4));
    EXPECT_EQ(a.Marked(), L"ab  |");
    Aid b(L"abc|");
    key = L'\t';
    EXPECT_FALSE(b.aids().ReplaceTab(key, 4));
    EXPECT_EQ(key, uintptr_t(L' ')); // one column to the stop: the key becomes a blank
    key = L'\t';
    EXPECT_FALSE(b.aids().ReplaceTab(key, 4, true));
    EXPECT_EQ(key, uintptr_t(L'\t'));
    b.host.tabReplace = true;
    b.host.tabSize = 4;
    // Each tab fills up to the next stop: behind a it stands at column 1 and gives 3 blanks, and
    // after the newline the column starts at 0 again and it gives 4.
    EXPECT_EQ(b.aids().ExpandTabs(L"a\tb\n\tc"), L"a   b\n    c");
    b.host.tabReplace = false;
    EXPECT_EQ(b.aids().ExpandTabs(L"a\tb"), L"a\tb");
}

TEST(EditAids, CommentCommands) {
    // With no selection the command works on both lines, first with the caret at the end and then,
    // after SetCaret, at the start. 60925 puts -- before each line and 60929 takes it off.
    Aid a(L"select 1\nfrom t|");
    a.aids().Comment(60925, false);
    EXPECT_EQ(a.mem->GetText(), L"-- select 1\n-- from t");
    a.mem->SetCaret(0);
    a.aids().Comment(60929, false);
    EXPECT_EQ(a.mem->GetText(), L"select 1\nfrom t");

    Aid b(L"/* x */");
    b.aids().Comment(60929, false);
    EXPECT_EQ(b.mem->GetText(), L"x");

    Aid c(L"a b c");
    TEditPos sel{2, 0, 3, 0};
    c.mem->SetCurSel(&sel);
    c.aids().Comment(60926, false);
    EXPECT_EQ(c.mem->GetText(), L"a /* b */ c");

    Aid d(L"one\ntwo\n");
    // The selection ends at offset 8, the start of the empty third line. Nothing on that line is
    // selected, so it gets no mark.
    TEditPos all{0, 0, 8, 2};
    d.mem->SetCurSel(&all);
    d.aids().Comment(60925, false);
    EXPECT_EQ(d.mem->GetText(), L"-- one\n-- two\n");
}

TEST(EditAids, BracketAndBlockPartners) {
    struct Case {
        const wchar_t* text;
        TDbType db;
        bool found;
        int partnerStart;
        bool warning;
    };
    // When brackets stand on both sides of the caret, the one to the right wins: in f(a, (b)|) the
    // caret is at 8 and the partner is 1, not 5. At the end of the text the left one is used. A
    // bracket within a literal finds no partner here. The last row must pass the inner BEGIN and
    // END and stop at 23.
    static const Case cases[] = {
        {L"f(a, (b|))", dbSqlServer, true, 5, false},
        {L"f(a, (b)|)", dbSqlServer, true, 1, false},
        {L"f(a, (b))|", dbSqlServer, true, 1, false},
        {L"x = '(a|)'", dbSqlServer, false, 0, false},
        {L"a /* b |*/ c", dbSqlServer, true, 2, false},
        {L"|CASE WHEN a THEN 1 END;", dbOracle, true, 19, true},
        {L"|CASE WHEN a THEN 1 END CASE;", dbOracle, true, 19, false},
        {L"|BEGIN x; BEGIN y; END; END;", dbSqlServer, true, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Aid a(c.text, c.db);
        TEditToken partner, at;
        int scroll = 0;
        int r = a.aids().HiLiBrackets(0x00FF00, partner, at, &scroll);
        EXPECT_EQ(r != 0, c.found);
        if (!c.found) continue;
        EXPECT_EQ(partner.pos.sPos, c.partnerStart);
        EXPECT_EQ(a.host.hiliBrack[1].sPos, c.partnerStart);
        // The requested colour gives way to 0x00D0D0FF when the closing word does not fit: an
        // Oracle CASE statement ended by a plain END gets it, one ended by END CASE does not.
        EXPECT_EQ(a.host.hiliBrackColor == 0x00D0D0FF, c.warning);
        EXPECT_EQ(a.em.kwArrId, 0);
    }
}

TEST(EditAids, NameHighlightNeedsASecondOccurrence) {
    // An empty name asks for the word at the caret, and that word comes back in hili if it occurs
    // again.
    Aid a(L"select total| from t where total > 1");
    std::wstring hili;
    EXPECT_TRUE(a.aids().HiLiNames(hili, 0));
    EXPECT_EQ(hili, L"total");
    Aid b(L"select once| from t");
    hili.clear();
    EXPECT_FALSE(b.aids().HiLiNames(hili, 0));
    EXPECT_EQ(hili, L"");
    // This word occurs twice as well, but the host calls it a keyword, so it is not highlighted.
    Aid k(L"select a from t; select| b from u");
    k.host.isKeyword = [](const std::wstring& w) { return w == L"select"; };
    hili.clear();
    EXPECT_FALSE(k.aids().HiLiNames(hili, 0));
    EXPECT_EQ(hili, L"");
}

TEST(EditUtils, PlainBufferScanner) {
    struct Len {
        const wchar_t* text;
        bool incl;
        int len;
    };
    // The flag makes a bracketed name one token. An unclosed bracket gives just itself, length 1,
    // while an unclosed literal runs to the end, length 3 for 'ab. Doubled closing characters stay
    // inside, so [a]]b] is 6 long. A blank gives 0, so a loop that adds up lengths has to step
    // over blanks itself.
    static const Len lens[] = {{L"'abc' x", false, 5},    {L"N'abc'", false, 6},    {L"'ab", false, 3},
                               {L"[my name] x", true, 9}, {L"[abc", true, 1},       {L"abc.def", false, 3},
                               {L"[a]]b] x", true, 6},    {L"'it''s' x", false, 7}, {L".", false, 1},
                               {L" ", false, 0}};
    for (const Len& l : lens) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(GetTokenLen(l.text, l.incl), l.len);
    }
    const wchar_t* p = L"  -- note\nx";
    EXPECT_TRUE(SkipBlanks(p, true, false));
    EXPECT_EQ(*p, L'x');
    const wchar_t* q = L"   ";
    EXPECT_FALSE(SkipBlanks(q, true, false));
    const wchar_t* s = L"'a' b";
    EXPECT_TRUE(SkipBlanks(s, false, true));
    EXPECT_EQ(*s, L'\'');
    const wchar_t* buf = L"/*/";
    int st = 0;
    for (const wchar_t* c = buf; *c; ++c) UpdateCommentState(c, st, buf);
    EXPECT_EQ(st, 0);
    // The quote comes after the newline that ends the line comment, so it counts as code and opens
    // a literal, which leaves state 3.
    const wchar_t* buf2 = L"a -- b\nc 'd";
    st = 0;
    for (const wchar_t* c = buf2; *c; ++c) UpdateCommentState(c, st, buf2);
    EXPECT_EQ(st, 3);
}

TEST(EditAids, InsertColumnAndValuePairs) {
    struct Case {
        const wchar_t* text;
        bool found;
        const wchar_t* atCaret;
        const wchar_t* partner;
    };
    // Columns and values are paired by position. Commas inside f(2, 3) and 'x,y' do not separate
    // values, so the second value is the whole call. A third value against two columns has no
    // partner.
    static const Case cases[] = {
        {L"INSERT INTO t (a, b, c) VALUES (1, 2|, 3)", true, L"2", L"b"},
        {L"INSERT INTO t (a, b|, c) VALUES (1, f(2, 3), 'x,y')", true, L"b", L"f(2, 3)"},
        {L"INSERT INTO t (a, b, c|) VALUES (1, 'x,y', 3)", true, L"c", L"3"},
        {L"INSERT INTO t (a, b) VALUES (1, 2, 3|)", false, L"", L""},
        {L"SELECT f(a, b|)", false, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Aid a(c.text);
        std::wstring text = a.mem->GetText();
        EXPECT_EQ(a.aids().HiLiInsPair(), c.found);
        if (!c.found) {
            EXPECT_EQ(a.host.hiliBrack[3].sLine, -1);
            continue;
        }
        // Slot 4 holds the item at the caret and slot 3 its counterpart, whichever of the two
        // lists the caret is in.
        const TEditPos& at = a.host.hiliBrack[4];
        const TEditPos& other = a.host.hiliBrack[3];
        EXPECT_EQ(text.substr(size_t(at.sPos), size_t(at.ePos - at.sPos)), c.atCaret);
        EXPECT_EQ(text.substr(size_t(other.sPos), size_t(other.ePos - other.sPos)), c.partner);
    }
    Aid off(L"INSERT INTO t (a) VALUES (1|)");
    off.host.hiliInsVal = false;
    EXPECT_FALSE(off.aids().HiLiInsPair());
}

} // namespace qv

namespace qv {

namespace {

// What the highlighting inverted: each rectangle with the slot and colour of its bitmap.
struct TInverted {
    TRect r;
    int slot;
    uint32_t color;
};
std::vector<TInverted> gInverted;
// Plays the part of a bitmap: solidBitmap gives out the address of a slot and invert gets it back
// as dc, which ties each rectangle to its colour.
struct TSlotBmp {
    int slot;
    uint32_t color;
} gSlots[2] = {{0, 0}, {1, 0}};

class Painted : public testing::Test {
protected:
    void SetUp() override {
        gInverted.clear();
        THiliSeam s;
        s.invert = [](TWndHandle, const TRect& r, void* dc) {
            auto* b = static_cast<TSlotBmp*>(dc);
            // Slot and colour are copied at once, because the next solidBitmap call for the same
            // slot overwrites the colour.
            gInverted.push_back({r, b->slot, b->color});
        };
        s.solidBitmap = [](int slot, uint32_t color) -> void* {
            gSlots[slot].color = color;
            return &gSlots[slot];
        };
        SetHiliSeam(s);
    }
    void TearDown() override { SetHiliSeam(THiliSeam{}); }
    // The cells of columns [from, to) of a row as the grid editor paints them.
    static TRect Cells(int row, int from, int to) { return {from * 8, row * 16, to * 8, row * 16 + 16}; }
};

} // namespace

TEST_F(Painted, BracketPairsAreInvertedWithFlagsForPartnersOutOfView) {
    struct Case {
        std::wstring text;
        int topLine;
        int flags; // -1: highlight only
        // In the flags 1 says that the partner opens the pair, 2 that it is above or below the
        // view and 4 that it is beside it: in the last row it stands at column 49 with 40 visible.
        // An input of -1 stays -1 and gives result 0, though both brackets are still inverted.
        int result, wantFlags;
        TRect caretCells, partnerCells;
    };
    // Rows of 40 columns and 4 lines are visible (320 x 64 pixels).
    const Case cases[] = {
        {L"select (a|) from t", 0, 0, 1, 1, Cells(0, 9, 10), Cells(0, 7, 8)},
        {L"select |(a) from t", 0, 0, 1, 0, Cells(0, 7, 8), Cells(0, 9, 10)},
        {L"select |(a) from t", 0, -1, 0, -1, Cells(0, 7, 8), Cells(0, 9, 10)},
        {L"f(|\n\n\n\n\n\n)", 0, 0, 1, 2, Cells(0, 1, 2), Cells(6, 0, 1)},
        {L"(\n\n\n\n\n\n)|", 3, 0, 1, 1 | 2, Cells(3, 0, 1), Cells(-3, 0, 1)},
        {L"(|" + std::wstring(47, L' ') + L"x)", 0, 0, 1, 4, Cells(0, 0, 1), Cells(0, 49, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        gInverted.clear();
        Aid a(c.text);
        a.mem->grid = true;
        a.mem->client = {0, 0, 320, 64};
        a.mem->topLine = c.topLine;
        TEditToken partner, at;
        TRect hot{};
        int flags = c.flags;
        EXPECT_EQ(a.aids().HiLiBrackets(0x00FFFF, partner, at, &flags, &hot), c.result);
        EXPECT_EQ(flags, c.wantFlags);
        EXPECT_EQ(hot.left, c.caretCells.left);
        EXPECT_EQ(hot.top, c.caretCells.top);
        // The caret's bracket is inverted first and the partner second, and the partner also when
        // it lies outside the visible part.
        ASSERT_EQ(gInverted.size(), 2u);
        EXPECT_EQ(gInverted[0].r.left, c.caretCells.left);
        EXPECT_EQ(gInverted[0].r.right, c.caretCells.right);
        EXPECT_EQ(gInverted[0].r.top, c.caretCells.top);
        EXPECT_EQ(gInverted[0].r.bottom, c.caretCells.bottom);
        EXPECT_EQ(gInverted[1].r.left, c.partnerCells.left);
        EXPECT_EQ(gInverted[1].r.right, c.partnerCells.right);
        EXPECT_EQ(gInverted[1].r.top, c.partnerCells.top);
        // Yellow shows as yellow over white: the bitmap is the colour's complement.
        EXPECT_EQ(gInverted[1].color, 0xFF0000u);
        EXPECT_EQ(gInverted[1].slot, 0);
    }
    // No partner: nothing stored, nothing inverted.
    gInverted.clear();
    Aid none(L"select (a| from t");
    none.mem->grid = true;
    TEditToken p, at;
    int flags = 0;
    EXPECT_EQ(none.aids().HiLiBrackets(0x00FFFF, p, at, &flags), 0);
    EXPECT_TRUE(gInverted.empty());
    EXPECT_FALSE(none.host.hiliBrack[0].IsRange());
}

TEST_F(Painted, NamesAreInvertedWhereverTheyShowInTheVisibleLines) {
    std::wstring text;
    for (int i = 0; i < 12; ++i) text += i == 5 ? L"x = Total + total_2 + TOTAL\n" : L"total\n";
    Aid a(text);
    a.mem->grid = true;
    a.mem->client = {0, 0, 320, 48}; // three rows
    a.mem->topLine = 4;
    std::wstring name = L"total";
    EXPECT_TRUE(a.aids().HiLiNames(name, 0xDDFFDD));
    // Lines 3 (one above the top) to 8 (one below the last row): "total" on 3, 4, 6, 7, 8 and
    // the two on line 5; never total_2.
    std::vector<std::pair<int, int>> cells;
    for (const TInverted& i : gInverted) {
        EXPECT_EQ(i.slot, 1);
        EXPECT_EQ(i.color, 0xDDFFDDu ^ 0xFFFFFFu);
        cells.push_back({i.r.top / 16 + 4, i.r.left / 8});
    }
    const std::vector<std::pair<int, int>> want = {{3, 0}, {4, 0}, {5, 4}, {5, 22}, {6, 0}, {7, 0}, {8, 0}};
    EXPECT_EQ(cells, want);
    gInverted.clear();
    name.clear();
    EXPECT_FALSE(a.aids().HiLiNames(name, 0xDDFFDD));
    EXPECT_TRUE(gInverted.empty());
}

TEST_F(Painted, EditorsThatDrawAdornmentsGetThemInsteadOfInversions) {
    struct TAdornEdit : TMemEditCtrl {
        struct TMark {
            int code, color, line, s, e;
        };
        std::vector<TMark> marks;
        bool UseAdornments() override { return true; }
        bool AddAdornment(int code, int color, int line, int s, int e, bool) override {
            marks.push_back({code, color, line, s, e});
            return true;
        }
        using TEditCtrl::AddAdornment;
    };
    TEditManager em(new TAdornEdit());
    auto& ed = *static_cast<TAdornEdit*>(em.ec);
    ed.grid = true;
    TEditAidsHost host;
    em.host = &host;
    em.dbType = dbSqlServer;
    ed.SetText(L"select f(a) from t where a > f(a)");
    ed.SetCaret(10);
    TEditToken partner, at;
    int flags = 0;
    // The pair is found and stored in the host, but drawing it is left to the HiLiTokenRect call
    // below, so no mark and no inversion exists yet.
    EXPECT_EQ(TEditAids(em).HiLiBrackets(0x00FFFF, partner, at, &flags), 1);
    EXPECT_TRUE(gInverted.empty());
    EXPECT_TRUE(ed.marks.empty()) << "the target's paint adds them";
    EXPECT_EQ(host.hiliBrack[1].sPos, 8);
    TEditAids(em).HiLiTokenRect(0x00FFFF, host.hiliBrack[1]);
    ASSERT_EQ(ed.marks.size(), 1u);
    EXPECT_EQ(ed.marks[0].code, 2);
    EXPECT_EQ(ed.marks[0].color, 0x00FFFF);
    EXPECT_EQ(ed.marks[0].s, 8);
    ed.marks.clear();
    std::wstring name = L"a";
    EXPECT_TRUE(TEditAids(em).HiLiNames(name, 0xDDFFDD));
    // The name stands at 9, 25 and 31; the text is a single line, so columns equal offsets.
    ASSERT_EQ(ed.marks.size(), 3u);
    EXPECT_EQ(ed.marks[1].s, 25);
    EXPECT_TRUE(gInverted.empty());
}

TEST(HotBracket, JumpAndSelectToThePartner) {
    struct Case {
        const wchar_t* text;
        int topLine;
        int type;
        int selStart, selEnd, newTop;
    };
    // In the first two rows the caret is at 14 and the outer pair at 7 and 14. Type 0 leaves an
    // empty selection before the partner; type 2 selects the pair with both brackets, hence 7 to
    // 15, from whichever side it starts.
    static const Case cases[] = {
        {L"select (a, (b)|) from t", 0, 0, 7, 7, 0},   // jump to the outer opening bracket
        {L"select (a, (b)|) from t", 0, 2, 7, 15, 0},  // select from it to the closing one
        {L"select |(a, (b)) from t", 0, 2, 7, 15, 0},  // from the opening one to the end of its partner
        {L"select (a, (b|)) from t", 0, 0, 11, 11, 0}, // the inner pair
        {L"(|\n\n\n\n\n\n\n\n)", 0, 0, 9, 9, 4},       // below the view: scrolled by a page
        {L"(\n\n\n\n\n\n\n\n)|", 5, 0, 0, 0, 0},       // above it: one line above the partner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " type " + std::to_string(c.type));
        Aid a(c.text);
        a.mem->grid = true;
        a.mem->client = {0, 0, 320, 64};
        a.mem->topLine = c.topLine;
        THotItem item;
        // 0 goes in as the flags argument, and the bits that come back become the item's kind,
        // which HotBracketJump receives together with both tokens.
        item.kind = 0;
        ASSERT_EQ(a.aids().HiLiBrackets(0, item.target, item.caret, &item.kind), 1);
        HotBracketJump(*a.mem, item, c.type);
        const TEditPos sel = a.mem->GetCurSel();
        EXPECT_EQ(sel.sPos, c.selStart);
        EXPECT_EQ(sel.ePos, c.selEnd);
        EXPECT_EQ(a.mem->topLine, c.newTop);
    }
}

TEST(HotBracket, HintTexts) {
    THotItem b;
    // Bit 1 in kind chooses the word opening, and without it the text says closing; it is the same
    // bit that HiLiBrackets sets. The target is shown in upper case although it is stored in lower
    // case.
    b.kind = 1;
    b.target.SetText(L"begin");
    EXPECT_EQ(HotHintText(b, L"Ctrl+Space"), L"Jump to opening BEGIN\r\n\r\nSelect to opening BEGIN");
    b.kind = 2;
    b.target.SetText(L")");
    EXPECT_EQ(HotHintText(b, L"Ctrl+Space"), L"Jump to closing )\r\n\r\nSelect to closing )");
    THotItem star;
    // For this kind the text depends on kwCtx and not on a target: kwSelect speaks of columns,
    // kwInsert gives the general text. The key's name is put in as passed.
    star.kind = hotExpandKey;
    star.kwCtx = kwSelect;
    EXPECT_EQ(HotHintText(star, L"Ctrl+Space"), L"Click here or press Ctrl+Space\r\nto choose columns for the query.");
    star.kwCtx = kwInsert;
    EXPECT_EQ(HotHintText(star, L"F2"), L"Click here or press F2\r\nfor code expansion.");
}

} // namespace qv
