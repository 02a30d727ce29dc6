// The schema compare's windows under Wine on the PostgreSQL test server, with the shipped rules:
// the compare window from the scope tree through the result trees, the filter bar, the DDL of
// both sides, the report and the script run on the target until nothing differs; closing it
// while a compare runs; the job compare's limits; the filter list dialog; and the object tree
// pane with its debug file. Each leaves a picture in the temporary folder to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/prefs/AssistPref.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "assist/cache/tests/FactoryManager.h"
#include "compare/schema/win/SchCmpDdlView.h"
#include "compare/schema/win/SchCmpFiltersForm.h"
#include "compare/schema/win/SchCmpTreePan.h"
#include "compare/schema/win/SchemaCompareForm.h"
#include "compare/win/CompareSelTreeFrame.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/win/TablePan.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vtv/win/GridToolbar.h"
#include "ui/vtv/win/StringGrid.h"
#include "ui/win/BaseForm.h"
#include "ui/win/DockPan.h"

namespace qv {
namespace {

// A thread timer's procedure is a WINAPI function, which a lambda cannot be on the 32-bit
// compilers: each timer of a test runs its body through one of these.
template <int N>
std::function<void(UINT_PTR)> timerBody;
template <int N>
void CALLBACK RunTimerBody(HWND, UINT, UINT_PTR id, DWORD) {
    if (timerBody<N>) timerBody<N>(id);
}

namespace fs = std::filesystem;

// Progress lines survive a crash of the program.
const int kUnbuffered = (std::setvbuf(stdout, nullptr, _IONBF, 0), std::setvbuf(stderr, nullptr, _IONBF, 0), 0);
#define STEP(s) std::fprintf(stderr, "step %s\n", s)

// The texts of the message boxes the windows showed (none is shown: a test cannot answer it).
std::vector<std::wstring>& Boxes() {
    static std::vector<std::wstring> b;
    return b;
}

class SchCmpWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(root_.Load()) << "the shipped options file"; }
    void SetUp() override {
        Boxes().clear();
        oldBox = SysSeams().msgBox;
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            Boxes().push_back(text);
            return 1;
        };
        SetFormsIniFileName((fs::temp_directory_path() / "qv-schcmp-forms.ini").wstring());
        ASSERT_TRUE(fm.Connect(dbPostgre, PgConnInfo()));
        fm.pref.root = &root_;
        ASSERT_TRUE(Executed(*fm.am, std::vector<std::wstring>{
                                         L"DROP SCHEMA IF EXISTS qv_scw_src CASCADE",
                                         L"DROP SCHEMA IF EXISTS qv_scw_trg CASCADE",
                                         L"CREATE SCHEMA qv_scw_src",
                                         L"CREATE SCHEMA qv_scw_trg",
                                         L"CREATE TABLE qv_scw_src.a (id integer PRIMARY KEY, name text)",
                                         L"CREATE TABLE qv_scw_src.b (x integer)",
                                         L"CREATE VIEW qv_scw_src.v AS SELECT id FROM qv_scw_src.a",
                                         L"CREATE TABLE qv_scw_trg.a (id integer PRIMARY KEY)",
                                         L"CREATE TABLE qv_scw_trg.only_t (y integer)",
                                         L"CREATE VIEW qv_scw_trg.v AS SELECT id FROM qv_scw_trg.a",
                                     }));
        fm.am->cache->Clear(true);
        for (int i = 0; root_.schemaCmp && i < root_.schemaCmp->Count(); ++i)
            if (auto* r = dynamic_cast<TSchemaComparePref*>(root_.schemaCmp->Kid(i))) host.ruleSets.push_back(r);
        host.conns = {TDbTreeConn{L"Test PostgreSQL", fm.am.get(), 0, nullptr}};
        host.ctxConn = 0;
        host.ctx = TDbTreeContext{TestEnv("QV_PG_DB"), L"qv_scw_src", L"", otNone};
        host.tempDir = (fs::temp_directory_path() / "").wstring();
        host.filtersFile = (fs::temp_directory_path() / "qv-scfilters.xml").wstring();
        fs::remove(host.filtersFile);
        host.startProgram = [this](const std::wstring& p, const std::wstring& a) {
            started = p + L" " + a;
            return true;
        };
        host.editorProgram = L"Scrivlet64.exe";
        host.attachEditor = [this](HWND w) {
            attachedEditor = w;
            return true;
        };
    }
    void TearDown() override {
        for (const std::wstring& b : Boxes()) ADD_FAILURE() << "message box: " << EncodeUtf8(b);
        SysSeams().msgBox = oldBox;
        for (TfmSchemaCompare* f : OpenSchemaCompares()) delete f;
        for (TSchemaCmpTreePane* p : OpenSchCmpTreePanes()) DestroyPaneWindow(p);
        PumpQueued();
        fm.pref.root = nullptr;
        SetFormsIniFileName({});
    }
    static fs::path Png(const char* name) { return fs::temp_directory_path() / name; }

    // A node of the scope tree by its names from the connection down (folders looked through).
    static PVirtualNode FindNode(TfrmCompareSelTree* t, std::initializer_list<std::wstring> names) {
        TVirtualTree& m = t->tree->Model();
        TDbTreeModel& db = t->tree->DbModel();
        std::function<PVirtualNode(PVirtualNode, const std::wstring&, int)> find =
            [&](PVirtualNode parent, const std::wstring& name, int depth) -> PVirtualNode {
            if (parent) m.Expand(parent);
            for (unsigned i = 0, n = m.ChildCount(parent); i < n; ++i) {
                PVirtualNode c = m.Child(parent, i);
                const TDbTreeNode* d = db.NodeData(c);
                if (d && EqualText(d->name, name)) return c;
            }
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
            n = find(n, name, 2);
        }
        return n;
    }
    // Checks the two schemas as source and target.
    void CheckSchemas(TfmSchemaCompare* f, const wchar_t* src, const wchar_t* trg) {
        for (const wchar_t* s : {src, trg}) {
            PVirtualNode n = FindNode(f->objTree, {TestEnv("QV_PG_DB"), s});
            ASSERT_NE(n, nullptr) << EncodeUtf8(s);
            f->objTree->tree->Model().SetCheckState(n, csCheckedNormal);
        }
        PumpQueued();
    }
    bool Compared(TfmSchemaCompare* f) {
        return PumpUntil([&] { return f->page == 1 && !f->isComparing && f->cmpProj->CmpRoot(); }, 60000);
    }
    // The node of a table in a result tree.
    static PVirtualNode TableNode(TfmSchemaCompare* f, int side, const wchar_t* name) {
        std::function<TSchCmpItem*(TSchCmpItem*)> find = [&](TSchCmpItem* n) -> TSchCmpItem* {
            for (auto& c : n->items) {
                if (c->objType == L"Table" && c->DisplayName() == name) return c.get();
                if (TSchCmpItem* r = find(c.get())) return r;
            }
            return nullptr;
        };
        TSchCmpItem* it = f->cmpProj->CmpRoot() ? find(f->cmpProj->CmpRoot()) : nullptr;
        return it ? f->NodeOf(side, it) : nullptr;
    }

    static inline TPrefsRoot root_{DecodeUtf8(QV_FACTORY_FILE)};
    TFactoryManager fm;
    TSchCmpHost host;
    int (*oldBox)(const std::wstring&, const std::wstring&, unsigned) = nullptr;
    std::wstring started;
    HWND attachedEditor = nullptr;
};

// Two schemas of one database: a table only in the source, one only in the target, one that
// differs and a view that is equal. Rules chosen, a compare, the trees row for row with the
// target-only table as an empty row on the source side, the check marks, the filter bar, the
// DDL side by side, the report, the script executed and the compare again finding nothing.
TEST_F(SchCmpWindows, ComparesTwoSchemasAndExecutesTheScriptUntilNothingDiffers) {
    STEP("show");
    TfmSchemaCompare* f = ShowSchemaCompare(host, cmdCompareSchema);
    STEP("shown");
    ASSERT_NE(f, nullptr);
    ::SetWindowPos(f->Handle(), HWND_TOP, 10, 10, 1000, 680, SWP_SHOWWINDOW);
    PumpQueued();
    EXPECT_EQ(f->Caption(), L"Schema Compare");
    EXPECT_TRUE(f->rbScope[ssSchema]->Checked()) << "the context is a schema";
    EXPECT_FALSE(f->btnNext->Enabled()) << "nothing checked yet";
    STEP("check");
    CheckSchemas(f, L"qv_scw_src", L"qv_scw_trg");
    STEP("checked");
    ASSERT_EQ(f->objTree->CheckedCount(), 2);
    ASSERT_GE(f->cbSrcRule->Items()->Count(), 2);
    EXPECT_EQ(f->cbSrcRule->Items()->Get(0), L"None");
    EXPECT_GE(f->cbSrcRule->ItemIndex(), 1) << "the PostgreSQL rules preselected";
    EXPECT_NE(f->lbSrcName->Caption().find(L"qv_scw_src"), std::wstring::npos) << EncodeUtf8(f->lbSrcName->Caption());
    EXPECT_NE(f->lbTrgName->Caption().find(L"qv_scw_trg"), std::wstring::npos);
    EXPECT_FALSE(f->objTypes.roots.empty()) << "the rules' object types";
    EXPECT_TRUE(f->btnNext->Enabled());
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-setup.png").wstring(), f->Handle()));

    STEP("compare");
    f->btnNext->Click();
    ASSERT_TRUE(Compared(f));
    STEP("compared");
    EXPECT_EQ(f->cmpProj->loadErrors, L"") << EncodeUtf8(f->cmpProj->lastLoadError);
    EXPECT_FALSE(f->pnlProgress->Visible());
    PVirtualNode onlyT[2] = {TableNode(f, 0, L"only_t"), TableNode(f, 1, L"only_t")};
    PVirtualNode b[2] = {TableNode(f, 0, L"b"), TableNode(f, 1, L"b")};
    PVirtualNode a = TableNode(f, 0, L"a");
    ASSERT_TRUE(onlyT[0] && onlyT[1] && b[0] && b[1] && a);
    TVirtualTree& src = f->tv[0]->Model();
    TVirtualTree& trg = f->tv[1]->Model();
    // Row for row: the same rows in both trees; the target-only table an empty row on the left.
    EXPECT_EQ(src.RowOf(onlyT[0]), trg.RowOf(onlyT[1]));
    EXPECT_GE(src.RowOf(onlyT[0]), 0) << "its folder opened";
    EXPECT_EQ(src.GetText(onlyT[0], 0), L"");
    EXPECT_EQ(trg.GetText(onlyT[1], 0), L"only_t");
    EXPECT_EQ(src.GetText(onlyT[0], 2), L"Drop");
    EXPECT_EQ(trg.GetText(b[1], 0), L"");
    EXPECT_EQ(src.GetText(b[0], 2), L"Create");
    EXPECT_EQ(src.GetText(a, 2), L"Update");
    EXPECT_TRUE(f->tv[0]->OnHideButton(*f->tv[0], onlyT[0]));
    // The compare marks what the source adds or changes; the target-only table starts unmarked
    // and its folder shows partly marked.
    TSchCmpItem* it = TSchCmpResultTree::ItemOf(onlyT[0]);
    EXPECT_EQ(TSchCmpResultTree::ItemOf(a)->trgAction, 1);
    EXPECT_EQ(TSchCmpResultTree::ItemOf(b[0])->trgAction, 1);
    EXPECT_EQ(it->trgAction, 0);
    EXPECT_EQ(it->parent->trgAction, 2);
    EXPECT_TRUE(f->btnNext->Enabled());
    f->SelectAllSync(0);
    EXPECT_FALSE(f->btnNext->Enabled()) << "nothing marked to synchronise";
    // Marking the target-only table marks its folder too.
    f->ToggleSyncAt(onlyT[0]);
    EXPECT_EQ(it->trgAction, 1);
    EXPECT_NE(it->parent->trgAction, 0);
    EXPECT_TRUE(f->btnNext->Enabled());
    f->SelectAllSync(1);
    EXPECT_EQ(it->parent->trgAction, 1);

    STEP("filter");
    // The filter bar: without "Objects in Target only" the table goes from both trees.
    f->chbTargetOnly->SetChecked(false);
    f->ApplyFilter();
    EXPECT_FALSE(src.IsVisible(onlyT[0]));
    EXPECT_FALSE(trg.IsVisible(onlyT[1]));
    EXPECT_TRUE(src.IsVisible(a));
    f->chbTargetOnly->SetChecked(true);
    f->ApplyFilter();
    EXPECT_TRUE(src.IsVisible(onlyT[0]));
    // A name filter draws the matched characters of the names in the side's highlight colour.
    TAssistPref* srcOpts = f->cmpProj->objInfo[0].am->pref;
    ASSERT_NE(srcOpts, nullptr);
    const int32_t oldHlt = srcOpts->fltHlt;
    srcOpts->fltHlt = 0x0000FF;
    f->edFilter->SetText(L"a");
    f->ApplyFilter();
    TVTTextStyle style;
    f->tv[0]->OnPaintText(*f->tv[0], a, 0, style);
    EXPECT_EQ(style.marks, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
    EXPECT_EQ(style.markColor, COLORREF(0x0000FF));
    ::SetWindowPos(f->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-results-filter.png").wstring(), f->Handle()));
    TVTTextStyle none;
    f->tv[0]->OnPaintText(*f->tv[0], a, 1, none);
    EXPECT_TRUE(none.marks.empty()) << "the value cell of an object name filter";
    f->edFilter->SetText(L"");
    f->ApplyFilter();
    srcOpts->fltHlt = oldHlt;
    TVTTextStyle cleared;
    f->tv[0]->OnPaintText(*f->tv[0], a, 0, cleared);
    EXPECT_TRUE(cleared.marks.empty());

    // Selecting the changed table selects its row on the right and shows both DDLs, the
    // column only the source has marked.
    src.ClearSelection();
    src.Select(a);
    f->tv[0]->SetFocusedNode(a);
    PumpQueued();
    EXPECT_TRUE(trg.Selected(f->NodeOf(1, TSchCmpResultTree::ItemOf(a))));
    EXPECT_NE(f->ddl->Text(0).find(L"name"), std::wstring::npos) << EncodeUtf8(f->ddl->Text(0));
    EXPECT_EQ(f->ddl->Text(1).find(L"name"), std::wstring::npos);
    EXPECT_FALSE(f->ddl->Marked(0).empty());
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-results.png").wstring(), f->Handle()));

    STEP("report");
    // The report: one row per differing object and the totals.
    ASSERT_TRUE(f->btnReport->Visible());
    f->btnReport->Click();
    PumpQueued();
    EXPECT_EQ(f->page, 3);
    ASSERT_NE(f->FReportPan, nullptr);
    EXPECT_EQ(f->FReportPan->repTitle, L"Schema Comparison Report");
    EXPECT_EQ(f->FReportPan->repFooter,
              L"Total: 1 object new in source database; 1 object new in target "
              L"database; 1 object modified in target database.");
    EXPECT_NE(f->FReportPan->repHeader2.find(L"Source compare rules: "), std::wstring::npos);
    ASSERT_NE(f->FReportPan->Table(), nullptr);
    EXPECT_EQ(f->FReportPan->Table()->rows.size(), 3u);
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-report.png").wstring(), f->Handle()));

    STEP("script");
    // The script, executed on the target; the wait note is gone once it is there.
    f->btnNext->Click();
    ASSERT_TRUE(PumpUntil([&] { return f->page == 2; }));
    EXPECT_EQ(f->lblProgress->Caption(), L"Generating script...");
    EXPECT_FALSE(f->pnlProgress->Visible());
    EXPECT_TRUE(f->btnCancel->Visible()) << "for the next compare";
    EXPECT_EQ(attachedEditor, f->memoScript) << "the script editor is an editor of the caller's target";
    const std::wstring script = f->ScriptText();
    EXPECT_NE(script.find(L"CREATE TABLE"), std::wstring::npos) << EncodeUtf8(script);
    EXPECT_NE(script.find(L"only_t"), std::wstring::npos);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-script.png").wstring(), f->Handle()));
    f->rbAction[2]->SetChecked(true);
    f->btnNext->Click();
    ASSERT_TRUE(PumpUntil([&] { return f->wasExecuted; }));
    EXPECT_EQ(f->lastExecError, L"") << EncodeUtf8(script);
    EXPECT_FALSE(f->btnNext->Enabled()) << "executed";
    EXPECT_TRUE(f->btnBack->Enabled());
    f->btnBack->Click(); // compares again
    ASSERT_TRUE(Compared(f)) << f->page << " " << f->isComparing << " " << EncodeUtf8(f->lblError->Caption());
    EXPECT_EQ(f->cmpProj->diffCount, 0);
    EXPECT_EQ(f->lblError->Caption(), L"No differences have been found");
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenSchemaCompares().empty(); }));
}

// "Open Script in Editor" without the caller's editor saves the script in the temporary
// folder and starts the standalone editor with it; closing the window while a compare runs
// stops the engine and frees the window once the compare has returned.
TEST_F(SchCmpWindows, OpensTheStandaloneEditorAndClosesWhileComparing) {
    TfmSchemaCompare* f = ShowSchemaCompare(host, cmdCompareSchema);
    CheckSchemas(f, L"qv_scw_src", L"qv_scw_trg");
    f->btnNext->Click();
    ASSERT_TRUE(Compared(f));
    f->SelectAllSync(1);
    f->btnNext->Click();
    ASSERT_TRUE(PumpUntil([&] { return f->page == 2; }));
    f->btnNext->Click(); // "Open Script in Editor" is the default
    ASSERT_TRUE(PumpUntil([] { return OpenSchemaCompares().empty(); })) << "the window closes";
    ASSERT_EQ(started.rfind(L"Scrivlet64.exe \"", 0), 0u) << EncodeUtf8(started);
    const std::wstring file = started.substr(16, started.size() - 17);
    std::ifstream in{fs::path(file)};
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("CREATE TABLE"), std::string::npos) << EncodeUtf8(file);
    in.close();
    fs::remove(file);

    // Closed from the progress callback's message processing.
    f = ShowSchemaCompare(host, cmdCompareSchema);
    CheckSchemas(f, L"qv_scw_src", L"qv_scw_trg");
    static TfmSchemaCompare* closing = nullptr;
    static bool closedWhileComparing = false;
    closing = f;
    closedWhileComparing = false;
    timerBody<1> = [](UINT_PTR id) {
        if (!closing || !closing->isComparing) return;
        ::KillTimer(nullptr, id);
        closedWhileComparing = true;
        closing->Close();
    };
    ::SetTimer(nullptr, 0, 1, RunTimerBody<1>);
    f->btnNext->Click();
    ASSERT_TRUE(PumpUntil([] { return OpenSchemaCompares().empty(); }, 60000));
    closing = nullptr;
    EXPECT_TRUE(closedWhileComparing);
}

// Job compare: its captions, no ignore or synchronise options and no scope; only connections
// of the kinds that have job rules can be checked.
TEST_F(SchCmpWindows, JobCompareOffersOnlyTheKindsOfItsRules) {
    TSchemaComparePref jobs(nullptr);
    jobs.FCaption = L"MySQL Jobs";
    jobs.dbType = dbMySql;
    host.ruleSets.push_back(&jobs);
    TfmSchemaCompare* f = ShowSchemaCompare(host, cmdCompareJobs);
    PumpQueued();
    EXPECT_EQ(f->Caption(), L"Job Compare");
    EXPECT_EQ(f->gbRules->Caption(), L"Job Compare Rules");
    EXPECT_FALSE(f->gbIgnore->Visible());
    EXPECT_FALSE(f->gbSync->Visible());
    EXPECT_FALSE(f->rgScope->Visible());
    EXPECT_EQ(f->GetToolInfo().cmd, cmdCompareJobs);
    EXPECT_EQ(f->objTree->sel.allowDbTypes, (1u << dbMySql) | (1u << dbSqlServer))
        << "the test's and the shipped jobs rules";
    PVirtualNode conn = f->objTree->tree->Model().Child(nullptr, 0);
    ASSERT_NE(conn, nullptr);
    f->objTree->SetScope(ssConnection);
    f->objTree->tree->Model().SetCheckState(conn, csCheckedNormal);
    EXPECT_EQ(f->objTree->CheckedCount(), 0) << "a PostgreSQL connection has no job rules";
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-jobs.png").wstring(), f->Handle()));
}

// The filter list dialog: selection mode answers the chosen row and changes nothing; edit mode
// shows the bar, whose New adds "New Filter", and OK rebuilds the list from the grid.
TEST_F(SchCmpWindows, FilterDialogSelectsOrRebuildsTheList) {
    TscFilters filters;
    filters.items = {{L"Mine", StateBit(coNewInSource), ftObjNames, L"emp"},
                     {L"Props", StateBit(coDifferent), ftProps, L"varchar"}};
    {
        TfrmSchCmpFilters dlg(nullptr);
        dlg.Load(filters.items);
        EXPECT_EQ(dlg.Caption(), L"Schema Compare Filters");
        EXPECT_EQ(dlg.grid->rows.size(), 2u);
        dlg.grid->SetRow(1);
        EXPECT_EQ(dlg.Accept(filters), 1);
        EXPECT_FALSE(filters.Modified);
        EXPECT_FALSE(dlg.toolbar->Visible());
    }
    TfrmSchCmpFilters dlg(nullptr);
    dlg.Load(filters.items);
    ::SetWindowPos(dlg.Handle(), HWND_TOP, 40, 40, 760, 320, SWP_SHOWWINDOW);
    dlg.chbEditMode->Click();
    EXPECT_TRUE(dlg.modified);
    EXPECT_TRUE(dlg.grid->EditMode());
    EXPECT_TRUE(dlg.toolbar->Visible());
    dlg.toolbar->Press(gbNew);
    ASSERT_EQ(dlg.grid->rows.size(), 3u);
    EXPECT_EQ(dlg.grid->rows[2][0], L"New Filter");
    EXPECT_EQ(dlg.grid->rows[2][1], L"Schema object names");
    dlg.grid->SetCell(2, 6, L"1"); // "Target"
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-filters.png").wstring(), dlg.Handle()));
    dlg.grid->SetRow(2);
    EXPECT_EQ(dlg.Accept(filters), 2);
    EXPECT_TRUE(filters.Modified);
    ASSERT_EQ(filters.items.size(), 3u);
    EXPECT_EQ(filters.items[2].Name, L"New Filter");
    EXPECT_EQ(filters.items[2].States, StateBit(coNewInTarget));
    EXPECT_EQ(filters.items[1], (TscFilter{L"Props", StateBit(coDifferent), ftProps, L"varchar"}));
}

// The pane over the connection: the tree of the database with the rules' pictures, bold for the
// current schema, and "Save XML" writing the node's debug file with its qualified name.
TEST_F(SchCmpWindows, TreePaneLoadsTheConnectionAndSavesADebugFile) {
    TSchemaCmpTreePane* p = ShowSchCmpTreePan(*fm.am, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    TfrmSchCmpTree* f = p->form;
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->lblError->Visible()) << EncodeUtf8(f->lblError->Caption());
    EXPECT_FALSE(f->loading);
    EXPECT_EQ(p->Caption().rfind(L"PostgreSQL ", 0), 0u) << EncodeUtf8(p->Caption());
    // The table "a" of qv_scw_src, selected.
    TVirtualTree& m = f->tvSource->Model();
    PVirtualNode table = nullptr;
    for (PVirtualNode n = m.GetFirst(); n && !table; n = m.GetNext(n)) {
        auto* it = std::any_cast<TSchCmpItem*>(&n->Data);
        if (it && (*it)->objType == L"Table" && (*it)->DisplayName() == L"a" && (*it)->parent &&
            (*it)->parent->parent && (*it)->parent->parent->DisplayName() == L"qv_scw_src")
            table = n;
    }
    if (!table)
        for (PVirtualNode n = m.GetFirst(); n; n = m.GetNext(n))
            if (n->Level() < 3) ADD_FAILURE() << n->Level() << " " << EncodeUtf8(m.GetText(n, 0));
    ASSERT_NE(table, nullptr);
    m.Select(table);
    f->tvSource->ScrollIntoView(table);
    const fs::path dbg = fs::temp_directory_path() / "qv-schcmp-a.dbg";
    fs::remove(dbg);
    std::wstring proposal;
    f->askFileName = [&](const std::wstring& p) {
        proposal = p;
        return dbg.wstring();
    };
    f->SaveXml();
    EXPECT_EQ(proposal.rfind(L"a_Table_PostgreSQL_", 0), 0u) << EncodeUtf8(proposal);
    std::ifstream in(dbg);
    std::stringstream doc;
    doc << in.rdbuf();
    EXPECT_NE(doc.str().find("<dbg objname="), std::string::npos) << doc.str();
    EXPECT_NE(doc.str().find("qv_scw_src"), std::string::npos);

    // Run-time mode through the target layer's runner: the units for the node's type and the
    // dialog kind, the first one run for Properties, the chosen one for New, with the context's
    // names and the node's document; no unit is a warning, no runner turns the items off.
    struct TAsked {
        std::wstring type;
        int kind;
    };
    std::vector<TAsked> asked;
    std::vector<TSchCmpExtUnit> offer = {{L"Table", L"Table", &asked}, {L"Partitioned Table", L"Table", &offer}};
    struct TRan {
        const void* unit;
        TSchCmpExtContext ctx;
        bool create;
        std::string doc;
    };
    std::vector<TRan> ran;
    TSchCmpExtRunner runner;
    runner.units = [&](TAssistManager& am, const std::wstring& type, const std::wstring&, int kind) {
        EXPECT_EQ(&am, f->am.get()) << "the pane's own connection";
        asked.push_back({type, kind});
        return offer;
    };
    runner.run = [&](HWND, TAssistManager&, const TSchCmpExtUnit& u, const TSchCmpExtContext& c, bool create,
                     const std::string& d) {
        ran.push_back({u.unit, c, create, d});
    };
    SetSchCmpExtRunner(runner);
    f->RunExtension(false);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(asked[0].type, L"Table");
    EXPECT_EQ(asked[0].kind, 1);
    EXPECT_EQ(ran[0].unit, &asked);
    EXPECT_EQ(ran[0].ctx.schema, L"qv_scw_src");
    EXPECT_EQ(ran[0].ctx.object, L"a");
    EXPECT_EQ(ran[0].ctx.kind, otTable);
    EXPECT_FALSE(ran[0].create);
    EXPECT_NE(ran[0].doc.find("<item"), std::string::npos);
    EXPECT_EQ(ran[0].doc.find("<dbg"), std::string::npos) << "the input data has no debug element";
    std::wstring nodeType;
    f->chooseUnit = [&](const std::vector<TSchCmpExtUnit>& units, const std::wstring& type) {
        EXPECT_EQ(units.size(), 2u);
        nodeType = type;
        return 1;
    };
    f->RunExtension(true);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(asked[1].kind, 2);
    EXPECT_EQ(nodeType, L"Table");
    EXPECT_EQ(ran[1].unit, &offer);
    EXPECT_TRUE(ran[1].create);
    f->chooseUnit = [](const std::vector<TSchCmpExtUnit>&, const std::wstring&) { return -1; };
    f->RunExtension(true);
    EXPECT_EQ(ran.size(), 2u) << "cancelled in the chooser";
    offer.clear();
    f->RunExtension(false);
    EXPECT_EQ(ran.size(), 2u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"Object management extension not found for the type of the selected object.");
    Boxes().clear();
    SetSchCmpExtRunner({});
    f->RunExtension(false);
    EXPECT_EQ(asked.size(), 4u) << "without a runner nothing is asked";

    ::SetWindowPos(::GetAncestor(p->Window(), GA_ROOT), HWND_TOP, 30, 30, 520, 560, SWP_SHOWWINDOW);
    PumpQueued();
    ASSERT_TRUE(SaveWindowPng(Png("qv-schcmp-pane.png").wstring(), ::GetAncestor(p->Window(), GA_ROOT)));
    DestroyPaneWindow(p);
    PumpQueued();
}

// The pane closed while its load runs: Refresh does nothing while loading, and the pane's form
// goes once the load has unwound instead of under it.
TEST_F(SchCmpWindows, ThePaneClosedDuringItsLoadGoesWhenTheLoadReturns) {
    static bool closed = false, stillLoading = false;
    closed = stillLoading = false;
    timerBody<2> = [](UINT_PTR) {
        const std::vector<TSchemaCmpTreePane*> panes = OpenSchCmpTreePanes();
        if (closed || panes.empty() || !panes.back()->form || !panes.back()->form->loading) return;
        TfrmSchCmpTree* f = panes.back()->form;
        f->StartLoad(); // Refresh, while the load is on the stack below
        stillLoading = f->loading;
        closed = true;
        DestroyPaneWindow(panes.back());
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunTimerBody<2>);
    ASSERT_NE(timer, 0u);
    ShowSchCmpTreePan(*fm.am, nullptr, nullptr);
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(closed) << "the load ended before the pane could be closed";
    EXPECT_TRUE(stillLoading);
    EXPECT_TRUE(OpenSchCmpTreePanes().empty());
    // A new pane loads whole after it.
    TSchemaCmpTreePane* p = ShowSchCmpTreePan(*fm.am, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->form->loading);
    EXPECT_FALSE(p->form->lblError->Visible()) << EncodeUtf8(p->form->lblError->Caption());
    DestroyPaneWindow(p);
    PumpQueued();
}

} // namespace
} // namespace qv
