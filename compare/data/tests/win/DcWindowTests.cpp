// The "Data Compare" window under Wine on the PostgreSQL test server: two schemas of one
// database picked in the scope tree, the pairing in its five groups with a pair made by
// dragging, the comparison with its live log, the compared rows coloured cell by cell, the
// report, the synchronisation after which only what was left unchecked differs; the schedule's job without the
// Windows password; and closing the window while a comparison runs. Each page leaves a picture
// in the temporary folder to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/tests/FactoryManager.h"
#include "compare/data/win/DataCompareForm.h"
#include "compare/win/CompareSelTreeFrame.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/win/GridReportWin.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanCopy.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "tools/pngshot/PngShot.h"
#include "ui/report/win/ReportPreview.h"
#include "ui/vcl/win/Menus.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A list with static lifetime, because the replacement for the message box is a plain function
// pointer and its lambda cannot capture the fixture.
std::vector<std::wstring>& Boxes() {
    static std::vector<std::wstring> b;
    return b;
}

// Creates two schemas on the server for each test and replaces message boxes by a list. Since
// TearDown turns each recorded text into a failure, a test passes only if the window shows no box
// through that hook.
class DcWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Boxes().clear();
        oldBox = SysSeams().msgBox;
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            Boxes().push_back(text);
            // The value of IDOK, so the caller goes on as if the box had been confirmed.
            return 1;
        };
        // Keeps the forms' stored settings in a temporary file for the length of the test.
        SetFormsIniFileName((fs::temp_directory_path() / "qv-dcwin-forms.ini").wstring());
        ASSERT_TRUE(fm.Connect(dbPostgre, PgConnInfo()));
        ASSERT_TRUE(
            Executed(*fm.am, std::vector<std::wstring>{
                                 L"DROP SCHEMA IF EXISTS qv_dcw_src CASCADE",
                                 L"DROP SCHEMA IF EXISTS qv_dcw_dst CASCADE",
                                 L"CREATE SCHEMA qv_dcw_src",
                                 L"CREATE SCHEMA qv_dcw_dst",
                                 // Rows 1 and 4 equal, 2 and 3 differ, 5 only in the
                                 // source, 9 only in the destination.
                                 L"CREATE TABLE qv_dcw_src.t (id integer PRIMARY KEY, name text, v numeric(10,2))",
                                 L"CREATE TABLE qv_dcw_dst.t (id integer PRIMARY KEY, name text, v numeric(10,2))",
                                 L"INSERT INTO qv_dcw_src.t VALUES (1, 'one', 1.5), (2, 'two', 2.5), "
                                 L"(3, 'three', 3.5), (4, 'four', NULL), (5, 'five', 5.5)",
                                 L"INSERT INTO qv_dcw_dst.t VALUES (1, 'one', 1.5), (2, 'TWO', 2.5), "
                                 L"(3, 'three', NULL), (4, 'four', NULL), (9, 'nine', 9.5)",
                                 // An extra non-key column: structurally different.
                                 L"CREATE TABLE qv_dcw_src.extra (id integer PRIMARY KEY, a integer, b integer)",
                                 L"CREATE TABLE qv_dcw_dst.extra (id integer PRIMARY KEY, a integer)",
                                 L"CREATE TABLE qv_dcw_src.nokey (x integer)",
                                 L"CREATE TABLE qv_dcw_dst.nokey (x integer)",
                                 // Paired by dragging, then synchronised.
                                 L"CREATE TABLE qv_dcw_src.only_s (id integer PRIMARY KEY, note text)",
                                 L"CREATE TABLE qv_dcw_dst.only_d (id integer PRIMARY KEY, note text)",
                                 L"INSERT INTO qv_dcw_src.only_s VALUES (7, 'seven')",
                             }));
        // The cache may hold lists read before the schemas were dropped and created, so it is
        // cleared before the window reads from it.
        fm.am->cache->Clear(true);
        // One connection serves both sides; the source and destination differ in their schema
        // alone.
        host.conns = {TDbTreeConn{L"Test PostgreSQL", fm.am.get(), 0, nullptr}};
        host.ctxConn = 0;
        // With a schema as context, the window is expected to open with its second scope button
        // checked.
        host.ctx = TDbTreeContext{TestEnv("QV_PG_DB"), L"qv_dcw_src", L"", otNone};
    }
    // The boxes are reported first, then the windows a test left open are stopped and deleted,
    // also after a failed assertion. The settings file is released last, once the queued messages
    // have been handled.
    void TearDown() override {
        for (const std::wstring& b : Boxes()) ADD_FAILURE() << "message box: " << EncodeUtf8(b);
        SysSeams().msgBox = oldBox;
        for (TfmDataCompare* f : OpenDataCompares()) {
            f->Stop();
            // The comparison thread works on the window's model and its end arrives through the
            // message queue, so messages are pumped until the run is over before the window is
            // deleted.
            PumpUntil([f] { return !f->running; }, 30000);
            delete f;
        }
        PumpQueued();
        SetFormsIniFileName({});
    }
    static fs::path Png(const char* name) { return fs::temp_directory_path() / name; }

    // Follows a path of names downwards from the first node, the connection. Nodes are expanded on
    // the way, and folders between two names need not be given. The result is null as soon as one
    // name is not found.
    static PVirtualNode FindNode(TfrmCompareSelTree* t, std::initializer_list<std::wstring> names) {
        TVirtualTree& m = t->tree->Model();
        TDbTreeModel& db = t->tree->DbModel();
        // A std::function, because a lambda cannot call itself by its own name while it is being
        // initialised with auto.
        std::function<PVirtualNode(PVirtualNode, const std::wstring&, int)> find =
            [&](PVirtualNode parent, const std::wstring& name, int depth) -> PVirtualNode {
            // Children are expanded before they are counted, so that a branch not opened so far is
            // searched too.
            if (parent) m.Expand(parent);
            for (unsigned i = 0, n = m.ChildCount(parent); i < n; ++i) {
                PVirtualNode c = m.Child(parent, i);
                const TDbTreeNode* d = db.NodeData(c);
                if (d && EqualText(d->name, name)) return c;
            }
            // Direct children were tried first; only now are folders entered, each one using up a
            // level of depth. This keeps the search from running through the whole database.
            if (depth > 0)
                for (unsigned i = 0, n = m.ChildCount(parent); i < n; ++i) {
                    PVirtualNode c = m.Child(parent, i);
                    const TDbTreeNode* d = db.NodeData(c);
                    if (d && d->nodeType == dbeFolder)
                        if (PVirtualNode r = find(c, name, depth - 1)) return r;
                }
            return nullptr;
        };
        PVirtualNode n = m.Child(nullptr, 0);
        for (const std::wstring& name : names) {
            if (!n) return nullptr;
            // A depth of 2 allows for up to two nested folders between one name of the path and
            // the next.
            n = find(n, name, 2);
        }
        return n;
    }
    // Checks one schema for each side. The messages are pumped at the end so that the buttons show
    // the new state when the caller looks at them.
    void CheckSchemas(TfmDataCompare* f) {
        for (const wchar_t* s : {L"qv_dcw_src", L"qv_dcw_dst"}) {
            PVirtualNode n = FindNode(f->objTree, {TestEnv("QV_PG_DB"), s});
            ASSERT_NE(n, nullptr) << EncodeUtf8(s);
            f->objTree->tree->Model().SetCheckState(n, csCheckedNormal);
        }
        PumpQueued();
    }
    // The node of the table pair whose source (or, without one, destination) is name.
    static PVirtualNode PairNode(TDcTree* t, const std::wstring& name) {
        TVirtualTree& m = t->Model();
        for (PVirtualNode n = m.GetFirst(); n; n = m.GetNext(n))
            if (TMapTreeData* d = TfmDataCompare::DataOf(n); d && d->Idx) {
                auto* map = static_cast<TCmdTableMap*>(d->Idx);
                // A pair made of two names is found by its source name. This is why only_d can no
                // longer be found once it is joined with only_s.
                const TCmdTable* side = map->Src ? map->Src : map->Dst;
                if (side && side->Name == name) return n;
            }
        return nullptr;
    }
    // The group (index into TDcWizard::kGroups) a table's node sits in.
    static int GroupOfNode(PVirtualNode n) { return n && n->Parent() ? int(n->Parent()->Index()) : -1; }
    // Returns -1 when the query fails or gives no text, a value no COUNT produces, so a failed
    // query cannot be taken for zero differences.
    int64_t Count(const std::wstring& sql) {
        bool ok = false;
        const std::wstring v = TrimStr(ExecQueryText(*fm.am->dbm, sql, &ok));
        EXPECT_TRUE(ok) << EncodeUtf8(sql + L": " + fm.am->dbm->lastError);
        return ok && !v.empty() ? std::stoll(v) : -1;
    }
    // Counts the rows that one side has and the other lacks, in both directions. A modified row
    // therefore counts twice, once in its old and once in its new form, and a one-sided row once.
    int64_t Differing(const wchar_t* src, const wchar_t* dst) {
        const std::wstring s = std::wstring(L"qv_dcw_src.") + src, d = std::wstring(L"qv_dcw_dst.") + dst;
        return Count(L"SELECT (SELECT COUNT(*) FROM (SELECT * FROM " + s + L" EXCEPT SELECT * FROM " + d +
                     L") a) + (SELECT COUNT(*) FROM (SELECT * FROM " + d + L" EXCEPT SELECT * FROM " + s + L") b)");
    }
    // A client point of a cell of the rows grid above its text: the middle of the cell's width,
    // its second pixel row.
    static POINT CellPoint(TDcTree* t, PVirtualNode n, int column) {
        // The widths of the columns to the left are added up with no allowance for sideways
        // scrolling, so the grid must stand at its left edge.
        int left = 0;
        for (int c = 0; c < column; ++c) left += t->ColumnWidth(c);
        // The row is taken relative to the first visible one: with node 3 at the top, node 5 is
        // the third row on the screen. The node has to be in view for the point to hit it.
        const int row = int(t->Model().RowOf(n) - t->Model().TopRow());
        return POINT{left + t->ColumnWidth(column) / 2, t->HeaderHeight() + row * t->FDefaultNodeHeight + 1};
    }

    // Declared before the host, which holds a bare pointer to its manager, and so destroyed after
    // it.
    TFactoryManager fm;
    TDcHost host;
    int (*oldBox)(const std::wstring&, const std::wstring&, unsigned) = nullptr;
};

// The whole road: pick, pair (a pair made by dragging, one refused), compare, look at the rows,
// report, synchronise, and nothing differs any more but the one row left unchecked.
TEST_F(DcWindow, ComparesTwoSchemasShowsTheRowsAndSynchronisesWhatIsChecked) {
    TfmDataCompare* f = ShowDataCompare(host);
    ASSERT_NE(f, nullptr);
    ::SetWindowPos(f->Handle(), HWND_TOP, 10, 10, 1000, 700, SWP_SHOWWINDOW);
    PumpQueued();
    EXPECT_EQ(f->Caption(), L"Data Compare");
    EXPECT_TRUE(f->rbScope[1]->Checked()) << "the context is a schema";
    EXPECT_TRUE(f->chOpt[1]->Checked() && f->chOpt[3]->Checked() && !f->chOpt[0]->Checked());
    EXPECT_FALSE(f->btnNext->Enabled()) << "nothing checked yet";
    CheckSchemas(f);
    // Two checked objects, one for each side, are what enables Next and Schedule here.
    ASSERT_EQ(f->objTree->CheckedCount(), 2);
    EXPECT_TRUE(f->btnNext->Enabled());
    EXPECT_TRUE(f->btnSchedule->Enabled());
    ASSERT_TRUE(SaveWindowPng(Png("qv-dc-options.png").wstring(), f->Handle()));

    // Pairing: each table in its group; the structurally different one unchecked.
    f->btnNext->Click();
    // Later steps use the comparator, so a wizard that did not reach this page ends the test here.
    ASSERT_EQ(f->wiz.page, 1);
    ASSERT_NE(f->wiz.FComparator, nullptr);
    // The number is the position of the group node: 0 holds matching pairs, 1 pairs without a key,
    // 2 pairs of different structure, and 3 and 4 the tables of one side.
    const struct {
        const wchar_t* table;
        int group;
    } groups[] = {{L"t", 0}, {L"nokey", 1}, {L"extra", 2}, {L"only_s", 3}, {L"only_d", 4}};
    for (const auto& g : groups) {
        PVirtualNode n = PairNode(f->tvTables, g.table);
        ASSERT_NE(n, nullptr) << EncodeUtf8(g.table);
        EXPECT_EQ(GroupOfNode(n), g.group) << EncodeUtf8(g.table);
    }
    EXPECT_FALSE(TfmDataCompare::DataOf(PairNode(f->tvTables, L"extra"))->IsMap);
    EXPECT_TRUE(TfmDataCompare::DataOf(PairNode(f->tvTables, L"t"))->IsMap);
    EXPECT_TRUE(f->lblKeyWarning->Visible());
    EXPECT_TRUE(f->lblCountWarning->Visible()) << "PostgreSQL's counts are estimates";
    // The column tree of the selected pair: the key first.
    PVirtualNode t = PairNode(f->tvTables, L"t");
    // The column tree shows the focused pair, and it is filled while messages are handled, which
    // is why they are pumped before its children are counted.
    f->tvTables->SetFocusedNode(t);
    f->tvTables->Model().Select(t);
    PumpQueued();
    ASSERT_EQ(f->tvColumns->Model().ChildCount(nullptr), 3u);
    EXPECT_EQ(f->tvColumns->Model().GetText(f->tvColumns->Model().Child(nullptr, 0), 0), L"id");
    // The table tree's menu: the pair's destination is the one checked under Map To; Unmap parts
    // the pair and Map To pairs it again. The column tree's menu for the key column.
    auto item = [](TMenuItem* parent, const std::wstring& caption) -> TMenuItem* {
        // Accepts a null parent and returns null for it, so a lookup in a submenu can be nested
        // without a check in between.
        for (int i = 0; parent && i < parent->Count(); ++i)
            if (parent->Items(i)->FCaption == caption) return parent->Items(i);
        return nullptr;
    };
    RECT tr{};
    ::GetWindowRect(f->tvTables->Handle(), &tr);
    std::wstring pairedWith;
    {
        TPopupMenu menu(nullptr);
        // The point is in screen coordinates near the lower left corner of the tree; the pair was
        // focused before.
        ASSERT_TRUE(f->BuildTablePopup(menu, tr.left + 20, tr.bottom - 8));
        TMenuItem* mapTo = item(menu.Items(), L"Map To");
        ASSERT_NE(mapTo, nullptr);
        int checked = 0;
        // The caption of the checked entry is kept, because after Unmap no entry is checked and
        // the test has to find the same destination again.
        for (int i = 0; i < mapTo->Count(); ++i)
            if (mapTo->Items(i)->FChecked) {
                ++checked;
                pairedWith = mapTo->Items(i)->FCaption;
            }
        EXPECT_EQ(checked, 1);
        EXPECT_NE(pairedWith.find(L"qv_dcw_dst"), std::wstring::npos) << EncodeUtf8(pairedWith);
        ASSERT_NE(item(menu.Items(), L"Unmap"), nullptr);
        ASSERT_TRUE(item(menu.Items(), L"Unmap")->FEnabled);
        item(menu.Items(), L"Unmap")->Click();
    }
    EXPECT_FALSE(TfmDataCompare::DataOf(PairNode(f->tvTables, L"t"))->IsMap) << "parted";
    // The node is looked up again instead of reusing t, since parting the pair rearranges the
    // tree.
    f->tvTables->SetFocusedNode(PairNode(f->tvTables, L"t"));
    {
        TPopupMenu menu(nullptr);
        ASSERT_TRUE(f->BuildTablePopup(menu, tr.left + 20, tr.bottom - 8));
        EXPECT_FALSE(item(menu.Items(), L"Unmap")->FEnabled) << "nothing to part";
        TMenuItem* again = item(item(menu.Items(), L"Map To"), pairedWith);
        ASSERT_NE(again, nullptr);
        again->Click();
    }
    // Pairing rearranges the tree once more, so t must be fetched again before it is focused and
    // used for the drops below.
    t = PairNode(f->tvTables, L"t");
    ASSERT_TRUE(TfmDataCompare::DataOf(t)->IsMap) << "paired again";
    f->tvTables->SetFocusedNode(t);
    f->tvTables->Model().Select(t);
    PumpQueued();
    ASSERT_EQ(f->tvColumns->Model().ChildCount(nullptr), 3u);
    f->tvColumns->SetFocusedNode(f->tvColumns->Model().Child(nullptr, 0));
    {
        TPopupMenu menu(nullptr);
        ::GetWindowRect(f->tvColumns->Handle(), &tr);
        ASSERT_TRUE(f->BuildColumnPopup(menu, tr.left + 20, tr.bottom - 8));
        ASSERT_NE(item(menu.Items(), L"Key Columns"), nullptr);
        EXPECT_TRUE(item(menu.Items(), L"Key Columns")->FChecked) << "id is the key";
        EXPECT_FALSE(item(menu.Items(), L"Move Up\tCtrl+Up")->FEnabled) << "the first key column";
        TMenuItem* mapTo = item(menu.Items(), L"Map To");
        ASSERT_NE(mapTo, nullptr);
        // The destination has one key column, id, so that is the sole choice.
        ASSERT_EQ(mapTo->Count(), 1) << "a key maps to keys only";
        EXPECT_TRUE(mapTo->Items(0)->FChecked);
    }
    // A drag of the source-only table onto the destination-only one pairs them; a drop on an
    // existing pairing of the same two tables is refused.
    EXPECT_FALSE(f->DropTable(t, 0, PairNode(f->tvTables, L"only_s"), 2)) << "onto an empty destination cell";
    ASSERT_TRUE(f->DropTable(PairNode(f->tvTables, L"only_s"), 0, PairNode(f->tvTables, L"only_d"), 2));
    PVirtualNode paired = PairNode(f->tvTables, L"only_s");
    ASSERT_NE(paired, nullptr);
    // Both tables have the same columns and a key, so the new pair joins the matching group.
    EXPECT_EQ(GroupOfNode(paired), 0);
    EXPECT_EQ(PairNode(f->tvTables, L"only_d"), nullptr) << "no longer alone";
    EXPECT_FALSE(f->DropTable(paired, 0, paired, 2));
    EXPECT_FALSE(f->DropTable(PairNode(f->tvTables, L"t"), 0, paired, 0)) << "source on source";
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-dc-mapping.png").wstring(), f->Handle()));

    // The comparison with its live log.
    f->btnNext->Click();
    EXPECT_EQ(f->wiz.page, 2);
    // Both conditions are needed: the result must be complete and the thread must have ended
    // before the results are read or Next is used.
    ASSERT_TRUE(PumpUntil([&] { return f->wiz.FCompareCompleted && !f->running; }, 60000));
    EXPECT_NE(std::find(f->log.begin(), f->log.end(), L"Comparison completed."), f->log.end());
    EXPECT_EQ(f->pbProgress->Position(), 1000);
    EXPECT_GT(::GetWindowTextLengthW(f->memoLog->Handle()), 0) << "the log shows the run";
    EXPECT_TRUE(f->btnNext->Enabled());
    ASSERT_TRUE(SaveWindowPng(Png("qv-dc-log.png").wstring(), f->Handle()));
    // The pair belongs to the comparator, so this pointer also serves the result page and the
    // checks after going back.
    auto* tmap = static_cast<TCmdTableMap*>(TfmDataCompare::DataOf(PairNode(f->tvTables, L"t"))->Idx);
    ASSERT_FALSE(tmap->IsCorrupted) << EncodeUtf8(tmap->failure);
    EXPECT_EQ(tmap->DataMapHolder.MatchCount(), 2);
    EXPECT_EQ(tmap->DataMapHolder.DiffCount(), 2);
    EXPECT_EQ(tmap->DataMapHolder.SrcCount(), 1);
    EXPECT_EQ(tmap->DataMapHolder.DstCount(), 1);
    // The rows 2 and 3 count in both directions, and the rows 5 and 9 once each, which gives 6.
    EXPECT_EQ(Differing(L"t", L"t"), 2 * 2 + 1 + 1) << "the server's own count of what differs";

    // The results: the differing rows, their cells coloured.
    f->btnNext->Click();
    ASSERT_EQ(f->wiz.page, 3);
    EXPECT_EQ(f->btnNext->Caption(), L"Sync");
    EXPECT_TRUE(f->rbNonMatching->Checked());
    EXPECT_TRUE(f->btnReport->Visible());
    PVirtualNode rt = PairNode(f->tvResult, L"t");
    ASSERT_NE(rt, nullptr);
    EXPECT_NE(f->tvResult->Model().GetText(rt, 0).find(L"[5]"), std::wstring::npos)
        << EncodeUtf8(f->tvResult->Model().GetText(rt, 0));
    // The pairs with differing rows start chosen; with none chosen there is nothing to Sync.
    PVirtualNode rs = PairNode(f->tvResult, L"only_s");
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(TfmDataCompare::DataOf(rt)->IsMap && tmap->IsToSync);
    EXPECT_TRUE(f->btnNext->Enabled());
    // Clearing the checks writes through to the pairs, so nothing is left to synchronise and the
    // button goes grey. The two toggles below choose t and only_s again.
    f->SetAllChecks(f->tvResult, false);
    EXPECT_FALSE(tmap->IsToSync);
    EXPECT_FALSE(f->btnNext->Enabled());
    f->ToggleCheck(f->tvResult, rt);
    f->ToggleCheck(f->tvResult, rs);
    EXPECT_TRUE(tmap->IsToSync);
    EXPECT_TRUE(f->btnNext->Enabled());
    f->tvResult->Model().Select(rt);
    f->tvResult->SetFocusedNode(rt);
    PumpQueued();
    TVirtualTree& rows = f->tvRows->Model();
    // Three column pairs, id, name and v, with a source and a destination column each.
    ASSERT_EQ(f->tvRows->ColumnCount(), 6);
    ASSERT_EQ(rows.ChildCount(nullptr), 4u);
    // The four top nodes are the kinds of rows: 1 holds the differing ones and 2 the source-only
    // ones.
    PVirtualNode diffGroup = rows.Child(nullptr, 1);
    EXPECT_TRUE(rows.Expanded(diffGroup)) << "fewer than 10000 differing rows";
    ASSERT_EQ(rows.ChildCount(diffGroup), 2u);
    PVirtualNode two = rows.Child(diffGroup, 0);
    // The grid's column pairs follow the pairing's column list.
    int name = -1, k = 0;
    // Each shown pair takes two grid columns, source before destination. With id first, name is
    // pair 1 and gets columns 2 and 3. Pairs that are one-sided or left out take no columns and
    // are not counted.
    for (const auto& c : tmap->ColumnsMap.items)
        if (c->theSame && c->Src && c->Dst) {
            if (c->Src->name == L"name") name = 2 * k;
            ++k;
        }
    ASSERT_GE(name, 2) << "after the key";
    EXPECT_EQ(rows.GetText(two, 0), L"2");
    EXPECT_EQ(rows.GetText(two, name), L"two");
    EXPECT_EQ(rows.GetText(two, name + 1), L"TWO");
    rows.Expand(rows.Child(nullptr, 2));
    // Row 5 exists in the source alone, so its destination cells are empty.
    PVirtualNode five = rows.Child(rows.Child(nullptr, 2), 0);
    EXPECT_EQ(rows.GetText(five, 1), L"") << "no destination row";
    // Asks for a repaint and lets it happen, so that the picture taken next shows the expanded
    // groups.
    f->tvRows->Invalidate();
    PumpQueued();
    {
        TPrintedClient pc(f->tvRows->Handle());
        // The points lie above the text of the cells, so the pixels read are background and do not
        // depend on the font.
        const POINT srcName = CellPoint(f->tvRows, two, name), dstName = CellPoint(f->tvRows, two, name + 1);
        const POINT srcId = CellPoint(f->tvRows, two, 0), dstId = CellPoint(f->tvRows, two, 1);
        const POINT oneSided = CellPoint(f->tvRows, five, 3);
        EXPECT_EQ(pc.Pixel(srcName.x, srcName.y), RGB(0xFF, 0xA5, 0xA5)) << "a differing source cell";
        EXPECT_EQ(pc.Pixel(dstName.x, dstName.y), RGB(0xFF, 0x8C, 0x8C)) << "a differing destination cell";
        EXPECT_EQ(pc.Pixel(dstId.x, dstId.y), RGB(0xF0, 0xF0, 0xF0)) << "an equal destination cell";
        EXPECT_EQ(pc.Pixel(srcId.x, srcId.y) & 0xFFFFFF, RGB(0xFF, 0xFF, 0xFF)) << "an equal source cell";
        EXPECT_EQ(pc.Pixel(oneSided.x, oneSided.y), RGB(0xFF, 0xFF, 0xB4)) << "a one-sided row";
    }
    // Unchecking a group unchecks its rows; one row unchecked leaves its group mixed, and that
    // row is not synchronised.
    EXPECT_EQ(f->RowGroupState(1), csCheckedNormal);
    f->ToggleRow(diffGroup);
    EXPECT_EQ(f->RowGroupState(1), csUncheckedNormal);
    // The differing rows 2 and 3 are out, which leaves row 5 to insert and row 9 to delete.
    EXPECT_EQ(tmap->DataMapHolder.RowsToSync(), 2) << "the one-sided rows only";
    f->ToggleRow(diffGroup);
    EXPECT_EQ(tmap->DataMapHolder.RowsToSync(), 4);
    // Takes out row 3, whose v is NULL in the destination. The remaining rows 2, 5 and 9 make the
    // three, and the checks after the synchronisation rely on this choice.
    f->ToggleRow(rows.Child(diffGroup, 1));
    EXPECT_EQ(f->RowGroupState(1), csMixedNormal);
    EXPECT_EQ(tmap->DataMapHolder.RowsToSync(), 3);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-dc-results.png").wstring(), f->Handle()));

    // The report.
    f->btnReport->Click();
    ASSERT_EQ(f->wiz.page, 4);
    ASSERT_NE(f->FReportPan, nullptr);
    EXPECT_EQ(f->FReportPan->repTitle, L"Data Comparison Report");
    // nokey has no primary key, extra has a column more on one side, and t and only_s have
    // differing rows.
    EXPECT_EQ(f->FReportPan->repFooter,
              L"Total: 1 table without primary key; 1 table structurally different; 2 tables modified.");
    EXPECT_NE(f->FReportPan->repHeader1.find(L"Source schema "), std::wstring::npos)
        << EncodeUtf8(f->FReportPan->repHeader1);
    ASSERT_NE(f->FReportPan->Table(), nullptr);
    EXPECT_EQ(f->FReportPan->Table()->rows.size(), 4u);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-dc-report.png").wstring(), f->Handle()));
    // "Save as PDF..." writes the report with its texts into the file chosen.
    InstallTablePanReport();
    const fs::path pdf = fs::temp_directory_path() / "qv-dc-report.pdf";
    fs::remove(pdf);
    // The hooks are shared by the program and their replacements refer to local variables, so the
    // old ones are put back directly after the click.
    auto oldAsk = ReportWinSeams().askPdfName;
    auto oldOpen = ReportWinSeams().openFile;
    std::wstring opened;
    ReportWinSeams().askPdfName = [&](HWND, const std::wstring&) { return pdf.wstring(); };
    ReportWinSeams().openFile = [&](const std::wstring& file) { opened = file; };
    f->btnRep[2]->Click();
    ReportWinSeams().askPdfName = oldAsk;
    ReportWinSeams().openFile = oldOpen;
    std::string pdfBytes;
    ASSERT_TRUE(LoadFileBytes(pdf.wstring(), pdfBytes));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the leading signature.
    EXPECT_EQ(pdfBytes.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(opened, pdf.wstring());
    // "Print..." asks for the printer (cancelled here), "Preview..." shows the report's preview
    // (closed when it shows), "Save as XLS..." asks for an Excel workbook named after the compare.
    bool askedPrinter = false;
    auto oldPrinter = ReportWinSeams().askPrinter;
    // A null device context stands for a cancelled printer dialog, so nothing is printed.
    ReportWinSeams().askPrinter = [&](HWND) -> HDC {
        askedPrinter = true;
        return nullptr;
    };
    f->btnRep[0]->Click();
    ReportWinSeams().askPrinter = oldPrinter;
    EXPECT_TRUE(askedPrinter);
    // A timer callback must be a plain function, so its lambda can reach static variables but not
    // locals. The value is reset in a separate statement because a static is initialised only
    // once, even if the test is repeated in one process.
    static HWND preview = nullptr;
    preview = nullptr;
    // The callback runs from any message loop of this thread that dispatches messages, also one
    // running inside the click below. Every 100 ms it looks for the visible preview, and it closes
    // it once. The returned id is needed to stop a timer that belongs to no window.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
        HWND w = ::FindWindowW(nullptr, L"Preview");
        if (!w || !::IsWindowVisible(w) || preview) return;
        // Remembered before closing, both as proof that the preview appeared and to keep the next
        // tick from posting a second close.
        preview = w;
        ::PostMessageW(w, WM_CLOSE, 0, 0);
    });
    f->btnRep[1]->Click();
    ::KillTimer(nullptr, timer);
    EXPECT_NE(preview, nullptr) << "the preview showed";
    std::wstring xlsFilter, xlsProposal;
    // Records the filter and the proposed name the window passes to the file chooser, without
    // showing a dialog.
    SetSaveFileChooser([&](const std::wstring& filter, const std::wstring&, const std::wstring& proposal) {
        xlsFilter = filter;
        xlsProposal = proposal;
        return std::wstring();
    });
    f->btnRep[3]->Click();
    SetSaveFileChooser(nullptr);
    EXPECT_NE(xlsFilter.find(L"*.xls"), std::wstring::npos) << EncodeUtf8(xlsFilter);
    EXPECT_EQ(xlsProposal, L"DataCompare");
    f->btnBack->Click();
    ASSERT_EQ(f->wiz.page, 3);

    // The synchronisation, then nothing differs; only Back leads on.
    f->btnNext->Click();
    // The value 2 marks a finished synchronisation; the thread must have ended too before the
    // server is asked for the result.
    ASSERT_TRUE(PumpUntil([&] { return f->wiz.FSyncCompleted == 2 && !f->running; }, 60000));
    EXPECT_NE(std::find(f->log.begin(), f->log.end(), L"Data synchronization completed."), f->log.end());
    // Row 3 is found once in each direction, hence 2 and not 1.
    EXPECT_EQ(Differing(L"t", L"t"), 2) << "only the unchecked row 3 still differs";
    // Looks at the row itself, since the count above could also come from some other row.
    EXPECT_EQ(Count(L"SELECT COUNT(*) FROM qv_dcw_dst.t WHERE id = 3 AND v IS NULL"), 1);
    EXPECT_EQ(Differing(L"only_s", L"only_d"), 0);
    EXPECT_FALSE(f->btnNext->Enabled());
    EXPECT_TRUE(f->btnBack->Enabled());
    f->btnBack->Click();
    // Back leads to the pairing and past the results, which no longer describe the destination
    // after the synchronisation.
    EXPECT_EQ(f->wiz.page, 1);
    EXPECT_FALSE(tmap->IsCompared) << "the results cleared";
    f->Close();
    // The window leaves the list while messages are handled, so its going is waited for and not
    // expected at once.
    EXPECT_TRUE(PumpUntil([] { return OpenDataCompares().empty(); }));
}

// The filter boxes hide what does not contain their text and keep it in their list; the
// differences go into the XML file and the statements into a UTF-16 script, while the
// destination stays as it was.
TEST_F(DcWindow, FiltersKeepTheirTextsAndTheScriptLeavesTheDestinationAlone) {
    // This test counts the stored filter texts, so it uses a settings file of its own and deletes
    // it first; texts kept by another run would change the count.
    SetFormsIniFileName((fs::temp_directory_path() / "qv-dcwin-filters.ini").wstring());
    fs::remove(fs::temp_directory_path() / "qv-dcwin-filters.ini");
    TfmDataCompare* f = ShowDataCompare(host);
    CheckSchemas(f);
    f->btnNext->Click();
    ASSERT_EQ(f->wiz.page, 1);
    f->cbTblFilter->SetCaption(L"ONLY_");
    f->ApplyTableFilter();
    TVirtualTree& m = f->tvTables->Model();
    EXPECT_FALSE(m.IsVisible(PairNode(f->tvTables, L"t")));
    EXPECT_TRUE(m.IsVisible(PairNode(f->tvTables, L"only_s"))) << "the filter ignores case";
    // The group node must stay visible too, or the table below it could not be seen.
    EXPECT_TRUE(m.IsVisible(PairNode(f->tvTables, L"only_s")->Parent()));
    // Stores the text in the settings, from which the filter box of the result page gets its list
    // at Next.
    f->SaveFilterText(f->cbTblFilter);
    f->cbTblFilter->SetCaption(L"");
    f->ApplyTableFilter();
    EXPECT_TRUE(m.IsVisible(PairNode(f->tvTables, L"t")));

    f->btnNext->Click();
    ASSERT_EQ(f->cbResFilter->Items()->Count(), 1) << "the list reloaded at Next";
    EXPECT_EQ(f->cbResFilter->Items()->Get(0), L"ONLY_");
    ASSERT_TRUE(PumpUntil([&] { return f->wiz.FCompareCompleted && !f->running; }, 60000));
    f->btnNext->Click();
    ASSERT_EQ(f->wiz.page, 3);
    const fs::path xml = fs::temp_directory_path() / "qv-dcwin.xml", sql = fs::temp_directory_path() / "qv-dcwin.sql";
    fs::remove(xml);
    fs::remove(sql);
    // An empty text means the file was written. Its name is remembered as well, which the schedule
    // at the end of this test depends on.
    EXPECT_EQ(f->SaveDataDifferences(xml.wstring()), L"");
    std::string text;
    ASSERT_TRUE(LoadFileBytes(xml.wstring(), text));
    EXPECT_NE(text.find("name=\"t\""), std::string::npos) << text;
    // With a file name the statements are written there instead of being run on the server.
    f->DoSyncData(sql.wstring());
    ASSERT_TRUE(PumpUntil([&] { return f->wiz.FSyncCompleted == 2 && !f->running; }, 60000));
    EXPECT_NE(
        std::find(f->log.begin(), f->log.end(), L"Save data synchronization script to \"" + sql.wstring() + L"\""),
        f->log.end());
    ASSERT_TRUE(LoadFileBytes(sql.wstring(), text));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), std::string("\xFF\xFE")) << "UTF-16 with its byte-order mark";
    // Leaves out the two bytes of the mark and halves the rest: 10 bytes give 4 characters. On
    // Windows a wchar_t is one UTF-16 unit, so the bytes can be copied over unchanged.
    std::wstring script((text.size() - 2) / 2, L'\0');
    std::memcpy(script.data(), text.data() + 2, script.size() * 2);
    // Table t alone calls for the three verbs: rows 2 and 3 are updated, row 5 is inserted and row
    // 9 deleted.
    for (const wchar_t* verb : {L"UPDATE", L"INSERT", L"DELETE"})
        EXPECT_NE(script.find(verb), std::wstring::npos) << EncodeUtf8(verb) << "\n" << EncodeUtf8(script);
    EXPECT_EQ(Differing(L"t", L"t"), 6) << "a script only";

    // A schedule without an output file of its own takes the file the differences went to.
    DataCompareSchedulePars().outFile.clear();
    f->btnBack->Click();
    // The dialog holds this thread inside Schedule, so a second thread has to press OK. It looks
    // for the visible dialog up to 200 times at 50 ms, about ten seconds.
    std::thread user([] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    f->Schedule();
    user.join();
    EXPECT_EQ(DataCompareSchedulePars().outFile, xml.wstring());
    // The task is registered with the system and would outlive the test.
    DeleteScheduleTask(L"DataCompare");
}

// "Schedule...": the job text of the checked objects and options, its output file from the
// dialog, and no Windows password kept, written or handed to the scheduler.
TEST_F(DcWindow, ScheduleWritesTheJobWithoutAWindowsPassword) {
    TfmDataCompare* f = ShowDataCompare(host);
    CheckSchemas(f);
    ASSERT_TRUE(f->btnSchedule->Enabled());
    // A reference to the shared parameters, so the values the dialog leaves behind can be read
    // through it after Schedule returns.
    TSchedulePars& p = DataCompareSchedulePars();
    // Set beforehand so that there is a recognisable text to search for in the job file and the
    // registered task.
    p.userPass = L"s3cret-pass";
    const std::wstring out = (fs::temp_directory_path() / "qv-dc-sched.xml").wstring();
    // Plays the user while the dialog holds the main thread. The file name is sent, which waits
    // until the control has taken it, and OK is posted after that, so the dialog cannot close with
    // the old name.
    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (!dlg) return;
        ::SendMessageW(::GetDlgItem(dlg, idSchedOutFile), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
        ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    f->Schedule();
    user.join();
    EXPECT_TRUE(p.userPass.empty());
    EXPECT_EQ(p.taskName, L"DataCompare");
    // The backslash shows that the account name was filled in together with its domain.
    EXPECT_NE(p.userName.find(L'\\'), std::wstring::npos) << "DOMAIN\\user: " << EncodeUtf8(p.userName);
    EXPECT_TRUE(p.withOutFile && p.kind == skDaily && p.modifier == 1 && p.startTime == 900);
    EXPECT_EQ(p.outFile, out);
    std::string job;
    ASSERT_TRUE(LoadFileBytes(ScheduleJobFileName(GetScheduleDir(), L"DataCompare"), job));
    const std::string db = EncodeUtf8(TestEnv("QV_PG_DB"));
    // The connection's name as the saved connections know it.
    const std::string conn = EncodeUtf8(fm.am->GetConnName());
    // The fixture has one connection, so both sides carry the same name. The flags come from the
    // options the window checks at the start, as this test changes none of them.
    const std::string expected = "dc\r\nsrcconn=" + conn + "\r\ndstconn=" + conn + "\r\nsrcname=" + db +
                                 ".qv_dcw_src\r\ndstname=" + db + ".qv_dcw_dst\r\noutfile=" + EncodeUtf8(out) +
                                 "\r\ndcflags=bt";
    EXPECT_NE(job.find(expected), std::string::npos) << job;
    EXPECT_EQ(job.find("s3cret"), std::string::npos);
    // The scheduler's own copy of the task is searched too, since a password could be kept out of
    // the job file and still be passed on there.
    const std::wstring task = RegisteredTaskXml(L"DataCompare");
    EXPECT_FALSE(task.empty()) << "the task is registered";
    EXPECT_EQ(task.find(L"s3cret"), std::wstring::npos);
    DeleteScheduleTask(L"DataCompare");
}

// Closing the window while its comparison runs keeps the model until the thread has ended, and
// the window then goes; the break flag set by closing is the one every window's run reads.
TEST_F(DcWindow, ClosingWhileComparingWaitsForTheThread) {
    // Adds 59991 rows to each side so that the run lasts long enough to be interrupted. The ids
    // start at 10 to stay clear of the ids 1 to 9 already in use, and the names differ, so each of
    // the new pairs counts as a difference.
    ASSERT_TRUE(
        Executed(*fm.am, std::vector<std::wstring>{
                             L"INSERT INTO qv_dcw_src.t SELECT i, 'n' || i, i FROM generate_series(10, 60000) i",
                             L"INSERT INTO qv_dcw_dst.t SELECT i, 'm' || i, i FROM generate_series(10, 60000) i",
                         }));
    TfmDataCompare* f = ShowDataCompare(host);
    // A second window, left without a comparison of its own, shows that the stop flag is shared,
    // and it must outlast the first one.
    TfmDataCompare* other = ShowDataCompare(host);
    CheckSchemas(f);
    f->btnNext->Click();
    ASSERT_EQ(f->wiz.page, 1);
    f->btnNext->Click();
    // Checked directly after the click, before messages are pumped again; the rest of the test has
    // a meaning only while the comparison runs.
    ASSERT_TRUE(f->running);
    EXPECT_FALSE(f->btnBack->Enabled() && f->btnNext->Enabled());
    other->Stop();
    EXPECT_TRUE(DataCompareBreak().load()) << "one flag for every window";
    f->Close();
    // The run may already be over by now, so the hidden state is checked only while it lasts.
    if (f->running) {
        EXPECT_FALSE(f->Visible()) << "hidden while the thread ends";
    }
    // One open window means that the first has ended its thread and is gone. The other one is left
    // for TearDown to delete.
    ASSERT_TRUE(PumpUntil([&] { return OpenDataCompares().size() == 1; }, 60000));
    EXPECT_EQ(OpenDataCompares().front(), other);
}

} // namespace
} // namespace qv
