// Check boxes write their item into the statement and remove exactly that text again.
#include "assist/list/CheckBoxes.h"

#include <gtest/gtest.h>

#include "ListFixture.h"
#include "assist/list/SelText.h"
#include "edit/EditHighlight.h"
#include "edit/MemEditCtrl.h"

namespace qv {

namespace {

struct Boxes : TListFixture {
    TMemEditCtrl ed;
    TSelText text;
    TAPCheckBoxes boxes;
    TAPMap* cols = nullptr;
    TCacheObject table{};
    std::vector<std::wstring> froms;

    Boxes(const std::wstring& sql, TContextType ctx,
          std::initializer_list<std::pair<const wchar_t*, const char*>> names, TQueryType qt = qtColumns) {
        pref.addAlias = 1;
        text.pref = &pref;
        text.dbType = dbPostgre;
        text.fromTokens = &froms;
        boxes.ec = &ed;
        boxes.text = &text;
        boxes.ctx = ctx;
        ed.SetText(sql);
        ed.SetCaret(int(sql.size()));
        int arr = AddArray(names);
        table.subId = uint16_t(arr);
        list.aData.ctxType = ctx;
        list.aData.pobj[3] = &table;
        list.aData.qType = qt;
        list.aData.isDot = true;
        list.MapInit();
        cols = list.dataMap[0].get();
    }
    PCacheObject Row(int i) { return cols->GetRowData(i); }
    std::wstring Text() { return ed.GetText(); }
};

} // namespace

TEST(CheckBoxes, SelectListWithTheTablesAliasAndItsFromEntry) {
    Boxes f(L"SELECT ", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}, {L"salary", "AT"}});
    ASSERT_TRUE(f.cols->isChBoxes);
    f.cols->isFrom = f.cols->isAlias1 = true; // the columns below an expanded table
    const TCheckRequest req{L"emp", L"public", L"", 0, -1};
    f.boxes.AddBox(f.Row(0), f.cols, req);
    EXPECT_EQ(f.Text(), L"SELECT e.id FROM emp e");
    f.boxes.AddBox(f.Row(1), f.cols, req);
    f.boxes.AddBox(f.Row(2), f.cols, req);
    EXPECT_EQ(f.Text(), L"SELECT e.id, e.name, e.salary FROM emp e");
    f.boxes.DelBox(f.Row(1)); // the middle one and one separator
    EXPECT_EQ(f.Text(), L"SELECT e.id, e.salary FROM emp e");
    f.boxes.DelBox(f.Row(2)); // the last one and the separator before it
    EXPECT_EQ(f.Text(), L"SELECT e.id FROM emp e");
    f.boxes.DelBox(f.Row(0)); // the FROM entry goes with its last user
    EXPECT_EQ(f.Text(), L"SELECT ");
    EXPECT_FALSE(f.boxes.DelBox(f.Row(0)));
}

// Text written exactly where a box's text begins moves that box: every range still holds its
// own text, and unchecking removes that text.
TEST(CheckBoxes, TextWrittenAtABoxsStartMovesTheBox) {
    Boxes f(L"SELECT ", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}});
    f.cols->isFrom = f.cols->isAlias1 = true;
    const TCheckRequest req{L"emp", L"public", L"", 0, -1};
    f.boxes.AddBox(f.Row(0), f.cols, req);
    ASSERT_EQ(f.Text(), L"SELECT e.id FROM emp e");
    f.ed.SetCaret(7); // where "e.id" begins
    f.boxes.AddBox(f.Row(1), f.cols, req);
    const std::wstring t = f.Text();
    for (const auto& b : f.boxes.boxes) {
        const std::wstring want = b->obj == f.Row(0) ? L"e.id" : b->obj == f.Row(1) ? L"e.name" : L"emp e";
        EXPECT_EQ(t.substr(size_t(b->start), size_t(b->len)), want) << t;
    }
    f.boxes.DelBox(f.Row(0));
    EXPECT_EQ(f.Text().find(L"e.id"), std::wstring::npos) << f.Text();
    EXPECT_NE(f.Text().find(L"e.name"), std::wstring::npos) << f.Text();
}

// For a snippet's pick the boxes only mark the items it takes: the statement stays as it is.
TEST(CheckBoxes, ForASnippetsPickTheBoxesMarkItemsAndWriteNothing) {
    Boxes f(L"SELECT ", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}, {L"salary", "AT"}});
    f.cols->isFrom = f.cols->isAlias1 = true;
    f.boxes.snipCheck = true;
    const TCheckRequest req{L"emp", L"public", L"", 0, -1};
    ASSERT_NE(f.boxes.AddBox(f.Row(2), f.cols, req), nullptr);
    ASSERT_NE(f.boxes.AddBox(f.Row(0), f.cols, req), nullptr);
    EXPECT_EQ(f.Text(), L"SELECT ");
    EXPECT_EQ(f.boxes.ItemCount(), 2);
    EXPECT_GE(f.boxes.FindBox(f.Row(0)), 0);
    EXPECT_EQ(f.boxes.FindBox(f.Row(1)), -1);
    EXPECT_TRUE(f.boxes.DelBox(f.Row(2)));
    EXPECT_EQ(f.boxes.FindBox(f.Row(2)), -1);
    EXPECT_EQ(f.boxes.ItemCount(), 1);
    EXPECT_EQ(f.Text(), L"SELECT ");
}

TEST(CheckBoxes, TypedTextIsReplacedAndAnExistingFromClauseExtended) {
    Boxes f(L"SELECT x.a FROM x, na", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}});
    f.cols->isFrom = f.cols->isAlias1 = true;
    // The statement is "SELECT x.a, na| FROM x" in spirit: here the filter "na" ends the text.
    f.ed.SetText(L"SELECT na FROM x");
    f.ed.SetCaret(9);
    f.froms = {L"x"};
    f.boxes.AddBox(f.Row(1), f.cols, TCheckRequest{L"emp", L"public", L"", 2, 16});
    EXPECT_EQ(f.Text(), L"SELECT e.name FROM x, emp e");
    f.boxes.DelBox(f.Row(1));
    EXPECT_EQ(f.Text(), L"SELECT  FROM x");
}

TEST(CheckBoxes, LongListsWrapBeforeColumn80AtTheFirstItemsColumn) {
    Boxes f(L"SELECT ", ctxSelect,
            {{L"customer_identifier", "AT"},
             {L"customer_family_name", "AT"},
             {L"customer_given_name", "AT"},
             {L"customer_postal_code", "AT"},
             {L"customer_city", "AT"}});
    f.cols->isFrom = f.cols->isAlias1 = true;
    const TCheckRequest req{L"customers", L"public", L"", 0, -1};
    for (int i = 0; i < 5; ++i) f.boxes.AddBox(f.Row(i), f.cols, req);
    const std::wstring t = f.Text();
    size_t nl = t.find(L"\r\n");
    ASSERT_NE(nl, std::wstring::npos) << testing::PrintToString(t);
    EXPECT_EQ(t.substr(nl - 1, 3 + 7 + 2), L",\r\n       c."); // continuation under the first item
    for (size_t p = 0, e; p < t.size(); p = e + 2) {
        e = t.find(L"\r\n", p);
        if (e == std::wstring::npos) e = t.size();
        EXPECT_LE(e - p, 80u) << testing::PrintToString(t.substr(p, e - p));
    }
    // Check all, then uncheck all: the statement is as it was.
    f.boxes.CheckAll(f.cols, false, req);
    EXPECT_EQ(f.Text(), L"SELECT ");
    f.boxes.CheckAll(f.cols, true, req);
    EXPECT_EQ(f.boxes.ItemCount(), 5);
    f.boxes.CheckAll(f.cols, false, req);
    EXPECT_EQ(f.Text(), L"SELECT ");
}

TEST(CheckBoxes, UpdateWritesTheTableAndSet) {
    Boxes f(L"UPDATE ", ctxUpdate, {{L"id", "AT"}, {L"name", "AT"}});
    f.boxes.ctx0 = ctxSet;
    f.cols->isFrom = true;
    const TCheckRequest req{L"emp", L"public", L"", 0, -1};
    f.boxes.AddBox(f.Row(0), f.cols, req);
    f.boxes.AddBox(f.Row(1), f.cols, req);
    EXPECT_EQ(f.Text(), L"UPDATE emp\r\nSET\r\n    id = ?, name = ?");
    f.boxes.DelBox(f.Row(0));
    EXPECT_EQ(f.Text(), L"UPDATE emp\r\nSET\r\n    name = ?");
    f.boxes.DelBox(f.Row(1));
    EXPECT_EQ(f.Text(), L"UPDATE ");
}

TEST(CheckBoxes, ArgumentsWriteTheRoutineHeadAndItsBracket) {
    Boxes f(L"SELECT ", ctxSelect, {{L"a", "AT"}, {L"b", "AT"}}, qtArgs);
    ASSERT_TRUE(f.cols->isChBoxes);
    f.cols->isFrom = true;
    const TCheckRequest req{L"", L"", L"calc", 0, -1};
    f.boxes.AddBox(f.Row(0), f.cols, req);
    EXPECT_EQ(f.Text(), L"SELECT calc(a)");
    f.boxes.AddBox(f.Row(1), f.cols, req);
    EXPECT_EQ(f.Text(), L"SELECT calc(a, b)");
    f.boxes.DelBox(f.Row(1));
    EXPECT_EQ(f.Text(), L"SELECT calc(a)");
    f.boxes.DelBox(f.Row(0)); // the last argument takes the head with it
    EXPECT_EQ(f.Text(), L"SELECT ");
}

// The host editor writes the letters typed to filter the list (and takes them away on Backspace)
// between two checks: the FROM entry after the caret follows, so the next check replaces just the
// typed letters and unchecking takes away exactly what was written.
TEST(CheckBoxes, RangesFollowTheHostEditorsTypingBetweenChecks) {
    Boxes f(L"SELECT ", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}, {L"salary", "AT"}});
    f.cols->isFrom = f.cols->isAlias1 = true;
    const TCheckRequest req{L"emp", L"public", L"", 0, -1};
    f.boxes.AddBox(f.Row(0), f.cols, req);
    ASSERT_EQ(f.Text(), L"SELECT e.id FROM emp e");
    f.ed.PutText(L"nax"); // typed by the host at the caret, after "e.id"
    TEditPos bs{13, 0, 14, 0};
    f.ed.DelCurSel(&bs); // Backspace over the "x"
    ASSERT_EQ(f.Text(), L"SELECT e.idna FROM emp e");
    TCheckRequest typed = req;
    typed.typed = 2;
    f.boxes.AddBox(f.Row(1), f.cols, typed);
    EXPECT_EQ(f.Text(), L"SELECT e.id, e.name FROM emp e");
    // A caret moved without an edit moves no range (the highlight brings the ranges up to date).
    f.ed.SetCaret(0);
    EXPECT_TRUE(f.boxes.HiLiToken(f.Row(0), true));
    f.ed.SetCaret(19);
    f.boxes.AddBox(f.Row(2), f.cols, req);
    EXPECT_EQ(f.Text(), L"SELECT e.id, e.name, e.salary FROM emp e");
    f.boxes.CheckAll(f.cols, false, req);
    EXPECT_EQ(f.Text(), L"SELECT ");
}

namespace {
struct TInvert {
    TRect r;
    uint32_t color;
};
std::vector<TInvert> gInverts;
uint32_t gBmpColor = 0;
struct AdornEdit : TMemEditCtrl {
    bool adorn = false;
    std::vector<std::pair<int, int>> marks; // (colour, start)
    int invalidated = 0;
    bool UseAdornments() override { return adorn; }
    bool AddAdornment(int, int color, int, int s, int, bool) override {
        marks.push_back({color, s});
        return true;
    }
    using TEditCtrl::AddAdornment;
};
} // namespace

// A checked item's text is highlighted in the pane's colour: as an adornment where the editor
// draws them, else by inverting its rectangle, which clearing inverts back.
TEST(CheckBoxes, AnItemsTextIsHighlightedAndTheHighlightTakenAway) {
    THiliSeam seam;
    seam.invert = [](TWndHandle, const TRect& r, void*) { gInverts.push_back({r, gBmpColor}); };
    seam.solidBitmap = [](int, uint32_t color) -> void* {
        gBmpColor = color;
        return &gBmpColor;
    };
    SetHiliSeam(seam);
    for (const bool adorn : {false, true}) {
        SCOPED_TRACE(adorn);
        gInverts.clear();
        Boxes f(L"SELECT ", ctxSelect, {{L"id", "AT"}, {L"name", "AT"}});
        AdornEdit ed;
        ed.adorn = adorn;
        ed.grid = true;
        ed.SetText(L"SELECT ");
        ed.SetCaret(7);
        f.boxes.ec = &ed;
        f.boxes.hiliColor = 0xFFE2E2;
        f.cols->isFrom = f.cols->isAlias1 = true;
        const TCheckRequest req{L"emp", L"public", L"", 0, -1};
        f.boxes.AddBox(f.Row(0), f.cols, req);
        f.boxes.AddBox(f.Row(1), f.cols, req);
        ASSERT_EQ(ed.GetText(), L"SELECT e.id, e.name FROM emp e");
        TCacheObject unchecked{};
        EXPECT_FALSE(f.boxes.HiLiToken(&unchecked, true));
        ASSERT_TRUE(f.boxes.HiLiToken(f.Row(1), true));
        EXPECT_TRUE(f.boxes.HasHighlight());
        if (adorn) {
            ASSERT_EQ(ed.marks.size(), 1u);
            EXPECT_EQ(ed.marks[0], std::make_pair(0xFFE2E2, 13));
            EXPECT_TRUE(gInverts.empty());
        } else {
            ASSERT_EQ(gInverts.size(), 1u);
            EXPECT_EQ(gInverts[0].color, 0xFFE2E2u ^ 0xFFFFFFu); // the complement, inverted over white
            EXPECT_EQ(gInverts[0].r.left, 13 * 8);               // "e.name" in 8-pixel cells
            EXPECT_EQ(gInverts[0].r.right, 19 * 8);
        }
        // The next highlight takes the earlier one away first; clearing twice does nothing more.
        f.boxes.HiLiToken(f.Row(0), true);
        f.boxes.HiLiClear(false, false);
        f.boxes.HiLiClear(false, false);
        EXPECT_FALSE(f.boxes.HasHighlight());
        if (!adorn) {
            ASSERT_EQ(gInverts.size(), 4u);
            EXPECT_EQ(gInverts[1].r.left, gInverts[0].r.left); // inverted back
            EXPECT_EQ(gInverts[2].r.left, 7 * 8);              // "e.id"
            EXPECT_EQ(gInverts[3].r.left, 7 * 8);
        }
    }
    SetHiliSeam(THiliSeam{});
}

} // namespace qv
