// The data compare window's decisions: the groups of the table tree, pairing by hand, the key
// toggle that moves a pair between groups, the buttons of each page, the progress bar and the
// report's texts.
#include "compare/data/DcWizard.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Builds a table by hand, without a server. Positions count from 0 in the order given, and the
// default of -1 stands where a test gives no row count. The side owns the table; the returned
// pointer stays valid as more are added, because the list holds pointers and not the tables
// themselves.
TCmdTable* AddTable(TCmdTables& side, const std::wstring& name,
                    std::initializer_list<std::pair<const wchar_t*, bool>> cols, int rows = -1) {
    auto t = std::make_unique<TCmdTable>();
    t->Name = name;
    t->Schema = L"s";
    t->RowCount = rows;
    for (const auto& [n, key] : cols) {
        auto c = std::make_unique<TCmdColumn>();
        c->name = n;
        c->isKey = key;
        c->dataType = L"integer";
        c->position = int32_t(t->Columns.size());
        t->Columns.push_back(std::move(c));
    }
    side.items.push_back(std::move(t));
    return side.items.back().get();
}

// Group index of each table pair, by its source (else destination) name.
std::wstring Groups(const TDcWizard& w) {
    std::wstring hint, s;
    bool warn = false;
    const auto tree = w.FillTableTree(hint, warn);
    // The outer index is the group and the children are its pairs, so "2:extra " means that extra
    // sits in the third group. Empty groups add nothing to the text.
    for (size_t g = 0; g < tree.size(); ++g)
        for (const auto& n : tree[g].kids) {
            const auto* m = static_cast<const TCmdTableMap*>(n.data.Idx);
            // A pair without a source must have a destination, or this would follow a null
            // pointer.
            s += std::to_wstring(g) + L":" + (m->Src ? m->Src->Name : m->Dst->Name) + L" ";
        }
    return s;
}

} // namespace

// One table or pair is made for each of the five groups. Then a key toggle and a pairing by hand
// show that the grouping follows the state of the pair and is not fixed when MapTables runs.
TEST(DcWizard, TablesFallIntoTheirGroupsAndKeyColumnsMoveThem) {
    TDcWizard w;
    w.FComparator = std::make_unique<TDataComparator>();
    TDataComparator& c = *w.FComparator;
    AddTable(c.Src, L"same", {{L"id", true}, {L"v", false}}, 2000000);
    AddTable(c.Dst, L"same", {{L"id", true}, {L"v", false}}, 5);
    AddTable(c.Src, L"extra", {{L"id", true}});
    AddTable(c.Dst, L"extra", {{L"id", true}, {L"more", false}});
    AddTable(c.Src, L"nokey", {{L"id", false}});
    AddTable(c.Dst, L"nokey", {{L"id", false}});
    AddTable(c.Src, L"mine", {{L"id", true}});
    AddTable(c.Dst, L"theirs", {{L"id", true}});
    // Pairs what both sides hold at this moment, so the tables must be added before it.
    c.MapTables();
    // Lies between the two row counts of "same": 2000000 is above it and earns the asterisk and
    // the warning, 5 is not.
    w.limit = 1000000;
    EXPECT_EQ(Groups(w), L"0:same 1:nokey 2:extra 3:mine 4:theirs ");
    std::wstring hint;
    bool warn = false;
    const auto tree = w.FillTableTree(hint, warn);
    EXPECT_TRUE(warn);
    EXPECT_EQ(hint, L"* Only first 1000000 records (ascending sorting by primary keys) will be used in comparison.");
    EXPECT_EQ(tree[0].kids[0].data.LeftCaption, L"s.same(2000000)*");
    EXPECT_EQ(tree[0].kids[0].data.RightCaption, L"s.same(5)");
    EXPECT_FALSE(tree[2].kids[0].data.IsMap) << "a structurally different pair starts unchecked";
    EXPECT_FALSE(tree[2].kids[0].data.MapDisable) << "and may be checked";
    // Rows cannot be matched without a key, so this pair cannot be checked until it gets one.
    EXPECT_TRUE(tree[1].kids[0].data.MapDisable);
    // "Key Columns" on the pair without keys makes it a matching pair.
    TCmdTableMap* nokey = static_cast<TCmdTableMap*>(tree[1].kids[0].data.Idx);
    // The pair belongs to the comparator and not to the tree, so it can be changed through the
    // pointer stored in the node.
    EXPECT_TRUE(w.ToggleKey(*nokey, nokey->ColumnsMap.items[0].get()));
    EXPECT_EQ(TDcWizard::GroupOf(*nokey), 0);
    // Map To: "mine" with "theirs"; Unmap puts both back alone.
    TCmdTableMap* paired =
        w.MapTableTo(c.Src.FindByName(L"mine", true, false), c.Dst.FindByName(L"theirs", true, false));
    EXPECT_EQ(paired->MapState(), mapLike);
    // Two one-sided entries became one pair, so five entries are now four; Unmap splits them into
    // five again.
    EXPECT_EQ(c.Count(), 4);
    w.UnmapTable(paired);
    EXPECT_EQ(c.Count(), 5);
    EXPECT_NE(Groups(w).find(L"3:mine"), std::wstring::npos);
    EXPECT_NE(Groups(w).find(L"4:theirs"), std::wstring::npos);
}

TEST(DcWizard, ColumnsRemapAndMoveOnlyWithinTheirCategory) {
    TDcWizard w;
    w.FComparator = std::make_unique<TDataComparator>();
    TDataComparator& c = *w.FComparator;
    TCmdTable* s = AddTable(c.Src, L"t", {{L"id", true}, {L"a", false}, {L"b", false}});
    TCmdTable* d = AddTable(c.Dst, L"t", {{L"id", true}, {L"a", false}, {L"c", false}});
    c.MapTables();
    TCmdTableMap& m = *c.items[0];
    // At this point id and a are paired, while b and c each stand alone and make the structure
    // different.
    EXPECT_EQ(m.ColumnsMap.DiffKind(), 1);
    // b with c: the pair becomes structurally equal.
    EXPECT_TRUE(w.RemapColumns(m, s->Columns[2].get(), d->Columns[2].get(), false));
    EXPECT_EQ(m.ColumnsMap.DiffKind(), 0);
    const auto cols = w.FillColumnTree(m);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_TRUE(cols[0].data.MapDisable) << "key pairs cannot be left out";
    EXPECT_FALSE(cols[1].data.MapDisable);
    // Unpairing a again: two one-sided columns.
    EXPECT_TRUE(w.RemapColumns(m, s->Columns[1].get(), d->Columns[1].get(), true));
    // The three pairs id, a and b with c become four entries, since a now stands once for each
    // side.
    EXPECT_EQ(m.ColumnsMap.Count(), 4);
    TCmdColumnMap* key = m.ColumnsMap.items[0].get();
    EXPECT_FALSE(w.MoveColumn(m, key, 1)) << "a key never moves among the other columns";
    // This entry lies directly below the key, so a step up would take it in among the key columns
    // and is refused.
    TCmdColumnMap* bc = m.ColumnsMap.items[1].get();
    EXPECT_FALSE(w.MoveColumn(m, bc, -1));
}

// Takes the wizard through its pages by setting the page number and calling OnProgress directly,
// without a window or a running comparison.
TEST(DcWizard, ButtonsProgressAndTheReport) {
    TDcWizard w;
    // On the first page the argument decides whether Next is enabled.
    EXPECT_FALSE(w.Buttons(false).next);
    EXPECT_TRUE(w.Buttons(true).next);
    EXPECT_FALSE(w.Buttons(false).schedule);
    w.FComparator = std::make_unique<TDataComparator>();
    TDataComparator& c = *w.FComparator;
    AddTable(c.Src, L"t", {{L"id", true}});
    AddTable(c.Dst, L"t", {{L"id", true}});
    AddTable(c.Src, L"u", {{L"id", true}});
    AddTable(c.Dst, L"u", {{L"id", true}});
    AddTable(c.Src, L"alone", {{L"id", true}});
    c.MapTables();
    w.page = 2;
    EXPECT_FALSE(w.Buttons(true).back) << "no Back while the comparison runs";
    EXPECT_FALSE(w.Buttons(true).close);
    EXPECT_TRUE(w.Buttons(true).stop);
    // The bar is measured in thousandths: 10 of 100 gives 100. The call with a negative total
    // fills it to 1000 although its position is 40, and the bar stays full after the call with two
    // zeros.
    EXPECT_EQ(w.OnProgress(10, 100), 100);
    EXPECT_EQ(w.OnProgress(40, -50), 1000);
    EXPECT_EQ(w.OnProgress(0, 0), 1000);
    EXPECT_TRUE(w.Buttons(true).next);
    EXPECT_TRUE(w.Buttons(true).back);
    TCmdTableMap& t = *c.items[0];
    t.IsCompared = true;
    // The arguments are the source row, the destination row and whether they are equal; -1 stands
    // for no row. So this is one modified record, and the two after it are new ones.
    t.DataMapHolder.Add(0, 0, false);
    t.DataMapHolder.Add(1, -1, false);
    t.DataMapHolder.Add(2, -1, false);
    t.IsToSync = true;
    // Compared but holding no rows, this pair is reported as unchanged.
    c.items[1]->IsCompared = true;
    w.page = 3;
    const TDcButtons b = w.Buttons(true);
    EXPECT_EQ(b.nextCaption, L"Sync");
    EXPECT_TRUE(b.next && b.report && b.save && b.saveScript);
    // Reports the end of a synchronisation, after which page 2 no longer offers Next although it
    // did after the comparison.
    w.OnProgress(0, 2);
    w.page = 2;
    EXPECT_FALSE(w.Buttons(true).next) << "after a synchronisation only Back leads on";
    EXPECT_TRUE(w.Buttons(true).back);
    TComparatorParams p;
    p.Src = {nullptr, L"Dev", L"", L"s", L""};
    p.Dst = {nullptr, L"Prod", L"", L"s", L""};
    const TDcReport r = w.Report(p, L"schema", {L"Ignore trailing spaces"});
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].dataStatus, L"2 new records, 1 modified record");
    EXPECT_EQ(r.rows[1].status, L"Unchanged");
    EXPECT_EQ(r.rows[2].status, L"Source Only");
    EXPECT_EQ(r.header1, L"Source schema s on Dev\r\nDestination schema s on Prod");
    EXPECT_EQ(r.header2, L"Options:\r\nIgnore trailing spaces");
    // Each pair is counted under one status: "alone" is source only, "u" unchanged and "t"
    // modified.
    EXPECT_EQ(r.footer, L"Total: 1 table source only; 1 table unchanged; 1 table modified.");
}

} // namespace qv
