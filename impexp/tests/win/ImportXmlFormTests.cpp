// The import, export and transfer window under Wine on PostgreSQL (a missing server fails): the
// commands open it through the module; an XML file's nodes become nested tables that the run
// creates and fills; the export dialog's entry writes the chosen tables at once; a transfer maps
// columns by name and copies the rows; the grids' check boxes and path cells. Pictures of the
// three kinds are saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "schedule/Schedule.h"
#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistExport.h"
#include "assist/cache/AssistUnit.h"
#include "datatools/win/DgOptFrame.h"
#include "db/DbHelpers.h"
#include "explorer/tests/TreeServers.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "impexp/ImpExpTables.h"
#include "impexp/win/ImportXmlForm.h"
#include "Scintilla.h"
#include "impexp/win/ImpExpImages.h"
#include "module/Module.h"
#include "ui/synedit/SqlLexer.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

extern const TModule ImpExpModule;

namespace {

const std::vector<std::wstring> kShop = {
    L"DROP SCHEMA IF EXISTS qvimp CASCADE",
    L"CREATE SCHEMA qvimp",
    L"CREATE TABLE qvimp.customers (customer_id integer PRIMARY KEY, name varchar(40) NOT NULL, city varchar(40))",
    L"CREATE TABLE qvimp.orders (order_id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES "
    L"qvimp.customers(customer_id), status varchar(10), city varchar(40))",
    L"CREATE TABLE qvimp.target (id integer, \"NAME\" varchar(40), extra text)",
    L"CREATE TABLE qvimp.numbered (id bigint GENERATED ALWAYS AS IDENTITY, name varchar(40))",
    L"INSERT INTO qvimp.customers VALUES (1, 'Ann', 'Oslo'), (2, 'Bob', NULL), (3, 'Цена', '')",
    L"INSERT INTO qvimp.orders VALUES (10, 1, 'new', 'Oslo'), (11, 1, 'sent', NULL), (12, 3, 'new', '')",
};

std::wstring TempName(const char* name) { return DecodeUtf8(testing::TempDir()) + DecodeUtf8(name); }

std::vector<std::wstring>& CaptureBoxes(int answer = IDYES) {
    static std::vector<std::wstring> boxes;
    static int reply;
    reply = answer;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
        boxes.push_back(caption + L": " + text);
        return reply;
    };
    return boxes;
}

struct ImportXmlWin : testing::Test {
    TTreeServer pg;
    decltype(TSysSeams::msgBox) oldBox = SysSeams().msgBox;
    void SetUp() override { ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_iewin"), kShop)); }
    void TearDown() override {
        SysSeams().msgBox = oldBox;
        for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms()))
            if (auto* w = dynamic_cast<TfmImportXML*>(f)) {
                w->SetModified(false);
                delete w;
            }
        PumpQueued();
        if (pg.am) (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qvimp CASCADE");
        pg.Close();
        TProcessHelper::PumpMessages() = nullptr;
    }
    std::wstring Query(const std::wstring& sql) {
        bool ok = false;
        const std::wstring v = ExecQueryText(*pg.am->dbm, sql, &ok);
        return ok ? TrimStr(v) : L"<error>";
    }
    int Col(TfmImportXML& f, bool columnGrid, int code) {
        const int layout = (columnGrid ? f.grdColumns : f.grdTables)->layout;
        for (int i = 0; i < LayoutCount(layout); ++i)
            if (LayoutCol(layout, i).val == code) return i;
        return -1;
    }
    void Picture(TfmImportXML& f, const char* name) {
        PumpQueued();
        ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpQueued();
        EXPECT_TRUE(SaveWindowPng(TempName(name), f.Handle()));
    }
};

TTreeNode* FindTreeNode(TTreeView* tv, const std::wstring& path) {
    TTreeNode* at = nullptr;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t slash = path.find(L'/', pos);
        const std::wstring seg = path.substr(pos, slash == std::wstring::npos ? std::wstring::npos : slash - pos);
        TTreeNode* next = nullptr;
        const int n = at ? at->Count() : tv->TopCount();
        for (int i = 0; i < n && !next; ++i) {
            TTreeNode* c = at ? at->Item(i) : tv->TopItem(i);
            if (c->Text == seg) next = c;
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::wstring::npos) break;
        pos = slash + 1;
    }
    return at;
}

// Runs step on the column chooser once while it shows.
std::function<void(TfmSelColPar*)> gChooserStep;
void CALLBACK ChooserTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmSelColPar* f = OpenSelColParDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gChooserStep) return;
    auto step = gChooserStep;
    gChooserStep = nullptr;
    step(f);
}

// Runs step on the object chooser once while it shows.
std::function<void(TfmSelectObjects*)> gObjectsStep;
void CALLBACK ObjectsTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmSelectObjects* f = OpenSelectObjectsDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gObjectsStep) return;
    auto step = gObjectsStep;
    gObjectsStep = nullptr;
    step(f);
}

// Runs step on the record condition's editor once while it shows.
std::function<void(TfmXMLExpCond*)> gCondStep;
void CALLBACK ConditionTick(HWND, UINT, UINT_PTR, DWORD) {
    for (TBaseForm* b : BaseForms())
        if (auto* d = dynamic_cast<TfmXMLExpCond*>(b);
            d && d->HandleAllocated() && ::IsWindowVisible(d->Handle()) && gCondStep) {
            auto step = gCondStep;
            gCondStep = nullptr;
            step(d);
            return;
        }
}

int Wizards() {
    int n = 0;
    for (TBaseForm* b : BaseForms()) n += dynamic_cast<TfmImportXML*>(b) != nullptr;
    return n;
}

} // namespace

// The commands reach the windows through the module's openers, and its stop closes them.
TEST_F(ImportXmlWin, TheModuleOpensTheExportAndTransferWindowsUntilItStops) {
    ImpExpModule.start(TModuleEnv{});
    for (int cmd : {cmdExportXml, cmdTransferData}) {
        TObjectToolOpener open = ObjectToolOpener(cmd);
        ASSERT_TRUE(open) << cmd;
        EXPECT_TRUE(open(*pg.am, {}));
    }
    PumpQueued();
    EXPECT_EQ(Wizards(), 2);
    EXPECT_TRUE(XmlExportEntry()) << "the export dialog's XML and JSON go to the window";
    ImpExpModule.stop();
    EXPECT_EQ(Wizards(), 0);
    EXPECT_EQ(ObjectToolOpener(cmdImportXml), nullptr);
    EXPECT_FALSE(XmlExportEntry());
}

// Nodes dragged to the grids: an element becomes a table at its path with its attributes as
// columns, a nested element a detail table with the keys; the run creates and fills both.
TEST_F(ImportXmlWin, AnXmlFilesNodesBecomeNestedTablesThatTheRunCreatesAndFills) {
    const std::wstring file = TempName("shop_import.xml");
    ASSERT_TRUE(
        SaveFileBytes(file,
                      "<?xml version=\"1.0\"?><shop>"
                      "<order no=\"1\" status=\"new\"><item sku=\"a\" qty=\"2\"/><item sku=\"b\" qty=\"1\"/></order>"
                      "<order no=\"2\" status=\"\"><item sku=\"c\" qty=\"5\"/></order>"
                      "<order no=\"3\"/></shop>"));
    TfmImportXML* f = ShowImportXML(*pg.am, ieImport, L"", file);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->FData.root);
    TTreeNode* order = FindTreeNode(f->tvXML, L"shop/order");
    ASSERT_TRUE(order);
    EXPECT_EQ(static_cast<TDataNode*>(order->Data)->count, 3);
    EXPECT_EQ(f->frmOptions->chbStopProc->Caption(), L"Stop Importing Data After:");
    f->tvXML->SetSelected(order);
    f->AddTable();
    f->tvXML->SetSelected(FindTreeNode(f->tvXML, L"shop/order/item"));
    f->AddTable();
    ASSERT_EQ(f->prj->Last(), 1);
    TdgTable& orders = *f->prj->Items(0);
    TdgTable& items = *f->prj->Items(1);
    EXPECT_EQ(items.master, &orders);
    EXPECT_EQ(orders.rowCount, 3);
    // The destinations are typed into the table grid's "Table Name" cells.
    f->SetCurTable(&orders);
    f->GridSetEditText(false, Col(*f, false, 2), 1, L"qvimp.imp_orders");
    f->GridSetEditText(false, Col(*f, false, 2), 2, L"qvimp.imp_items");
    EXPECT_EQ(orders.objPath, L"qvimp.imp_orders");
    EXPECT_TRUE(orders.invalid) << "a new table";
    EXPECT_NE(f->lblWarning->Caption().find(L"2 new tables will be created"), std::wstring::npos);
    f->SetCurTable(&items);
    f->grdTables->FocusCell(0, 2);
    EXPECT_EQ(f->grdColumns->layout, 3);
    Picture(*f, "impexp_import.png");
    // The preview shows the rows the file holds for the table.
    f->pcCols->SetActivePage(f->tsPreview);
    f->pcCols->OnChange(f->pcCols);
    ASSERT_TRUE(f->tabPan);
    EXPECT_EQ(f->lblColumns->Caption(), L"Data Preview:");
    EXPECT_EQ(items.Data.size(), 3u);
    Picture(*f, "impexp_import_preview.png");
    f->pcCols->SetActivePage(f->tsCols);
    f->pcCols->OnChange(f->pcCols);
    EXPECT_FALSE(f->tabPan);
    CaptureBoxes();
    f->Run();
    EXPECT_TRUE(f->pnlLog->Visible());
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.imp_orders"), L"3");
    EXPECT_EQ(Query(L"SELECT string_agg(sku || ':' || qty, ',' ORDER BY sku) FROM qvimp.imp_items"), L"a:2,b:1,c:5");
    // Each item carries its order's key, and the empty status stays empty beside the missing one.
    EXPECT_EQ(Query(L"SELECT count(DISTINCT \"orderID\") FROM qvimp.imp_items"), L"2");
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.imp_orders WHERE status = ''"), L"1");
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.imp_orders WHERE status IS NULL"), L"1");
    Picture(*f, "impexp_import_log.png");
    f->btnBack->Click();
    EXPECT_TRUE(f->pcMain->Visible());
}

// A malformed file is refused with its message, and the tables stay as they were.
TEST_F(ImportXmlWin, AMalformedFileIsRefusedAndChangesNoTable) {
    const std::wstring bad = TempName("bad.json");
    ASSERT_TRUE(SaveFileBytes(bad, "{\"a\": [1, }"));
    auto& boxes = CaptureBoxes();
    TfmImportXML* f = ShowImportXML(*pg.am, ieImport, L"", bad);
    ASSERT_TRUE(f);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(L"Invalid JSON file"), std::wstring::npos);
    EXPECT_FALSE(f->FData.root);
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.customers"), L"3");
}

// The export dialog's XML and JSON: the window exports the objects at once; names it cannot
// find are reported and no window stays.
TEST_F(ImportXmlWin, TheExportEntryWritesTheTablesAtOnceAndReportsUnknownObjects) {
    const std::wstring out = TempName("shop_export.json");
    std::filesystem::remove(out);
    ASSERT_TRUE(ExecXMLExport(*pg.am, {L"qvimp.customers", L"qvimp.orders"}, out, false, L"HH:mm:ss", L"yyyy-MM-dd"));
    std::string text;
    ASSERT_TRUE(LoadFileBytes(out, text));
    EXPECT_NE(text.find("\"Цена\""), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("\"sent\""), std::string::npos);
    TfmImportXML* f = nullptr;
    for (TBaseForm* b : BaseForms())
        if (auto* w = dynamic_cast<TfmImportXML*>(b)) f = w;
    ASSERT_TRUE(f);
    f->btnBack->Click();
    // Nest the orders below the customers: the path moves and the condition comes from the
    // foreign key (the shared "city" would add a term of its own).
    ASSERT_EQ(f->prj->Last(), 1);
    EXPECT_EQ(f->prj->Items(0)->rowCount, 3) << "the table grid's rows";
    TdgTable& orders = *f->prj->Items(1);
    f->SetCurTable(&orders);
    f->GridSetEditText(false, Col(*f, false, 0), 2, f->prj->Items(0)->name + L"/orders");
    EXPECT_EQ(orders.condition, L"customer_id=customers.customer_id");
    EXPECT_TRUE(FindTreeNode(f->tvXML, orders.name));
    // Dragged back beside the customers, then onto them again in the layout tree.
    const std::wstring flat = L"root/database/qvimp/orders";
    f->GridSetEditText(false, Col(*f, false, 0), 2, flat);
    orders.condition.clear();
    TTreeNode* from = FindTreeNode(f->tvXML, flat);
    TTreeNode* onto = FindTreeNode(f->tvXML, f->prj->Items(0)->name);
    ASSERT_TRUE(from && onto);
    f->DropExportNode(from, onto);
    EXPECT_EQ(orders.name, f->prj->Items(0)->name + L"/orders");
    EXPECT_EQ(orders.condition, L"customer_id=customers.customer_id");
    // The record condition's editor: the current table first and in bold, the table above it
    // with its columns' pictures, the condition highlighted as the connection's SQL; a double
    // click on a column of the table above writes it with its table at the caret.
    gCondStep = [&](TfmXMLExpCond* d) {
        ASSERT_EQ(d->tvCols->TopCount(), 2);
        TTreeNode* cur = d->tvCols->TopItem(0);
        TTreeNode* up = d->tvCols->TopItem(1);
        EXPECT_TRUE(cur->Bold);
        EXPECT_EQ(cur->ImageIndex, iiTable);
        EXPECT_EQ(up->Text, L"customers");
        std::map<std::wstring, int> images;
        for (int i = 0; i < up->Count(); ++i) images[up->Item(i)->Text] = up->Item(i)->ImageIndex;
        EXPECT_EQ(images[L"customer_id"], iiNumberColumn);
        EXPECT_EQ(images[L"name"], iiTextColumn);
        EXPECT_EQ(d->Code(), L"customer_id=customers.customer_id");
        d->SetCode(L"customer_id=customers.customer_id AND ");
        ::SendMessageW(d->edCode, SCI_COLOURISE, 0, -1);
        EXPECT_EQ(::SendMessageW(d->edCode, SCI_GETSTYLEAT, 1, 0), ssIdentifier);
        EXPECT_EQ(::SendMessageW(d->edCode, SCI_GETSTYLEAT, 35, 0), ssOperator); // AND
        ::SendMessageW(d->edCode, SCI_DOCUMENTEND, 0, 0);
        for (int i = 0; i < up->Count(); ++i)
            if (up->Item(i)->Text == L"name") d->tvCols->SetSelected(up->Item(i));
        d->tvCols->OnDblClick(d->tvCols);
        PumpQueued();
        EXPECT_TRUE(SaveWindowPng(TempName("impexp_condition.png"), d->Handle()));
        d->SetModalResult(mrOk);
    };
    const UINT_PTR condTimer = ::SetTimer(nullptr, 0, 60, ConditionTick);
    f->EditCondition();
    ::KillTimer(nullptr, condTimer);
    EXPECT_EQ(gCondStep, nullptr) << "the editor showed";
    EXPECT_EQ(orders.condition, L"customer_id=customers.customer_id AND \"customers\".\"name\"");
    orders.condition = L"customer_id=customers.customer_id";
    // "Add Column" takes the column chosen from the object's columns.
    auto* city = orders.FindColumn(L"city");
    ASSERT_TRUE(city);
    orders.Columns.erase(
        std::find_if(orders.Columns.begin(), orders.Columns.end(), [&](const auto& c) { return c.get() == city; }));
    gChooserStep = [](TfmSelColPar* c) {
        for (int i = 0; i < c->LV->ItemCount(); ++i)
            if (c->LV->Items(i)->Caption == L"city") c->LV->SetItemIndex(i);
        c->SetModalResult(mrOk);
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, ChooserTick);
    f->AddColumn();
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(orders.Items(orders.Last())->name, L"city");
    // A column node dropped on another of its table moves it there.
    TTreeNode* status = FindTreeNode(f->tvXML, orders.name + L"/status");
    TTreeNode* first = FindTreeNode(f->tvXML, orders.name + L"/order_id");
    ASSERT_TRUE(status && first);
    f->DropExportNode(status, first);
    EXPECT_EQ(orders.Items(0)->name, L"status");
    Picture(*f, "impexp_export.png");
    CaptureBoxes();
    EXPECT_FALSE(ExecXMLExport(*pg.am, {L"qvimp.nowhere"}, out, false, L"", L""));
    EXPECT_EQ(Wizards(), 1);
}

// Transfer: columns map by name without regard to case; a source column without a match has no
// destination; the run copies the rows into the existing table.
TEST_F(ImportXmlWin, ATransferMapsColumnsByNameAndCopiesTheRows) {
    TfmImportXML* f = ShowImportXML(*pg.am, ieTransferData, L"", L"");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->gbConnections->Visible());
    EXPECT_FALSE(f->pnlData->Visible());
    EXPECT_EQ(f->btnImport->Caption(), L"Start");
    ASSERT_TRUE(AddDescribedTable(*f->prj, *f->am->dbm, L"qvimp.customers"));
    TdgTable& t = *f->prj->Items(0);
    for (auto& c : t.Columns) c->userChanged = 0;
    f->RefreshGrids();
    EXPECT_EQ(TableProblem(ieTransferData, *f->prj, 0), L"Table \"qvimp.customers\" has no one destination column.");
    f->GridSetEditText(false, Col(*f, false, 0), 1, L"qvimp.target");
    EXPECT_FALSE(t.invalid);
    EXPECT_EQ(t.FindColumn(L"customer_id")->dst_column, L"");
    EXPECT_EQ(t.FindColumn(L"name")->dst_column, L"NAME");
    EXPECT_EQ(f->grdColumns->layout, 8);
    f->GridSetEditText(true, Col(*f, true, 17), 1, L"id");
    EXPECT_EQ(t.FindColumn(L"customer_id")->dst_type, L"int4");
    f->cbScope->SetText(L"Sample 2 rows");
    f->cbScope->OnChange(f->cbScope);
    EXPECT_EQ(f->prj->dtScope, 2);
    Picture(*f, "impexp_transfer.png");
    CaptureBoxes();
    f->Run();
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.target"), L"2");
    EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.target WHERE extra IS NULL AND id IN (1, 2, 3)"), L"2");
    // A destination column the server numbers itself stays out of the run, whatever its type.
    f->btnBack->Click();
    f->GridSetEditText(false, Col(*f, false, 0), 1, L"qvimp.numbered");
    f->GridSetEditText(true, Col(*f, true, 17), 1, L"id");
    EXPECT_EQ(t.FindColumn(L"customer_id")->dst_column, L"id");
    f->Run();
    EXPECT_EQ(t.FindColumn(L"customer_id")->genType, gtSkip);
    EXPECT_EQ(Query(L"SELECT string_agg(id || name, ',' ORDER BY id) FROM qvimp.numbered"), L"1Ann,2Bob");
    // "Drop and Create" proposes the converted types of the columns the user left alone.
    f->btnBack->Click();
    auto& boxes = CaptureBoxes(IDYES);
    f->SetCurTable(&t);
    f->GridSetEditText(false, Col(*f, false, 4), 1, L"Drop and Create");
    EXPECT_TRUE(t.reCreate);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Would you like to update table definition?"), std::wstring::npos);
    EXPECT_EQ(t.FindColumn(L"name")->dst_type, L"varchar(40)");
    EXPECT_EQ(t.FindColumn(L"customer_id")->dst_type, L"int8") << "the user's choice stays";
    EXPECT_EQ(f->grdColumns->layout, 9);
    // The scope goes into the project and comes back as the list's text; the tool names no
    // connection of its own.
    f->cbScope->SetText(L"Sample 2,500 rows");
    f->cbScope->OnChange(f->cbScope);
    const std::wstring project = TempName("qv_iewin.transdata");
    ASSERT_TRUE(f->SaveProject(project));
    TfmImportXML* g = ShowImportXML(*pg.am, ieTransferData, project, L"");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->prj->dtScope, 2500);
    EXPECT_EQ(g->cbScope->GetText(), L"Sample 2,500 rows");
    EXPECT_EQ(g->prj->Items(0)->name, L"qvimp.numbered");
    EXPECT_EQ(g->GetToolInfo().cmd, cmdTransferData);
    EXPECT_EQ(g->GetToolInfo().connInfo, L"");
    std::filesystem::remove(std::filesystem::path(project));
}

// "Add Table" of an export offers the connection's objects with check boxes and adds every
// checked one, in the tree's order.
TEST_F(ImportXmlWin, AddTableOfAnExportAddsEveryCheckedObject) {
    TfmImportXML* f = ShowImportXML(*pg.am, ieExport, L"", L"");
    ASSERT_TRUE(f);
    bool checks = false, okBefore = true, okAfter = false;
    gObjectsStep = [&](TfmSelectObjects* s) {
        TqvDbTreeView* tree = s->fmSelObjs->tree;
        checks = tree->DbModel().CheckBoxes();
        okBefore = s->btnOk->Enabled();
        tree->SelectObjects(L"qvimp.orders,qvimp.customers", true);
        s->UpdateOk();
        okAfter = s->btnOk->Enabled();
        s->btnOk->Click();
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, ObjectsTick);
    f->AddTable();
    ::KillTimer(nullptr, timer);
    gObjectsStep = nullptr;
    EXPECT_TRUE(checks);
    EXPECT_FALSE(okBefore) << "nothing checked yet";
    EXPECT_TRUE(okAfter);
    ASSERT_EQ(f->prj->Last(), 1);
    EXPECT_EQ(f->prj->Items(0)->objPath, L"qvimp.customers");
    EXPECT_EQ(f->prj->Items(1)->objPath, L"qvimp.orders");
    EXPECT_EQ(f->prj->Items(0)->rowCount, 3);
}

// A click on the check-box square of an editable Nullable cell toggles it; a read-only one keeps.
TEST_F(ImportXmlWin, NullableBoxesToggleOnlyWhereEditable) {
    const std::wstring file = TempName("rows.xml");
    ASSERT_TRUE(SaveFileBytes(file, "<r><row a=\"1\" b=\"x\"/><row a=\"2\" b=\"y\"/></r>"));
    TfmImportXML* f = ShowImportXML(*pg.am, ieImport, L"", file);
    ASSERT_TRUE(f);
    f->tvXML->SetSelected(FindTreeNode(f->tvXML, L"r/row"));
    f->AddTable();
    ASSERT_EQ(f->grdColumns->layout, 3);
    TdgColumn* a = f->FcurTbl->Items(0);
    const int col = Col(*f, true, 15);
    f->SetClientWidth(1200); // every column in view
    PumpQueued();
    const RECT r = f->grdColumns->CellRect(col, 1);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, r.top + 8);
    const bool before = a->not_null;
    ::SendMessageW(f->grdColumns->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(f->grdColumns->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_NE(a->not_null, before);
    EXPECT_EQ(a->userChanged, 2);
    // A path typed into its cell applies when the editor closes, not while it is typed.
    f->grdColumns->FocusCell(Col(*f, true, 10), 1);
    f->grdColumns->ShowEditor(true);
    ASSERT_TRUE(f->grdColumns->EditorShowing());
    ::SetWindowTextW(f->grdColumns->Editor()->Handle(), L"renamed");
    EXPECT_EQ(a->lookupCol, L"a");
    WORD enter = VK_RETURN;
    f->grdColumns->EditorKey(enter, TShiftState{});
    EXPECT_EQ(a->lookupCol, L"renamed");
    // Beside the box the click does nothing.
    const LPARAM aside = MAKELPARAM(r.left + 2, r.top + 8);
    ::SendMessageW(f->grdColumns->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, aside);
    ::SendMessageW(f->grdColumns->Handle(), WM_LBUTTONUP, 0, aside);
    EXPECT_NE(a->not_null, before);
}

// The project is saved and opened again with its mapping; Save Script writes the import's
// statements; Schedule writes the "xmlimp=" job of the project and its data file; closing asks
// about unsaved changes only for a saved project.
TEST_F(ImportXmlWin, AProjectIsSavedOpenedScriptedAndScheduled) {
    const std::wstring data = TempName("qv_iewin_rows.xml");
    ASSERT_TRUE(SaveFileBytes(data, "<r><row a=\"1\" b=\"x\"/><row a=\"2\" b=\"y\"/></r>"));
    TfmImportXML* f = ShowImportXML(*pg.am, ieImport, L"", data);
    ASSERT_TRUE(f);
    f->tvXML->SetSelected(FindTreeNode(f->tvXML, L"r/row"));
    f->AddTable();
    ASSERT_EQ(f->prj->Last(), 0);
    f->GridSetEditText(false, Col(*f, false, 2), 1, L"qvimp.rows");
    EXPECT_TRUE(f->Modified());
    // Never saved: closing asks nothing.
    auto& boxes = CaptureBoxes(IDCANCEL);
    bool can = false;
    f->OnCloseQuery(f, can);
    EXPECT_TRUE(can);
    EXPECT_TRUE(boxes.empty());

    const std::wstring project = TempName("qv_iewin.xmlimp");
    ASSERT_TRUE(f->SaveProject(project));
    EXPECT_FALSE(f->Modified());
    EXPECT_NE(f->Caption().find(L"qv_iewin.xmlimp"), std::wstring::npos);
    EXPECT_EQ(f->GetToolInfo().cmd, cmdImportXml);
    EXPECT_FALSE(f->GetToolInfo().connInfo.empty());
    EXPECT_EQ(f->GetToolInfo().fileName, project);
    TfmImportXML* g = ShowImportXML(*pg.am, ieImport, project, data);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->prj->Last(), 0);
    EXPECT_EQ(g->prj->Items(0)->objPath, L"qvimp.rows");
    EXPECT_EQ(g->prj->Items(0)->name, L"r/row");
    ASSERT_EQ(g->prj->Items(0)->Columns.size(), 2u);

    const std::wstring script = TempName("qv_iewin.sql");
    g->SaveScript(script);
    std::wstring text;
    ASSERT_TRUE(LoadFileText(script, text));
    EXPECT_NE(text.find(L"\"qvimp\".\"rows\""), std::wstring::npos) << EncodeUtf8(text);

    // A saved project with changes asks; Cancel keeps the window.
    g->SetModified(true);
    CaptureBoxes(IDCANCEL);
    g->OnCloseQuery(g, can);
    EXPECT_FALSE(can);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Project settings have been modified."), std::wstring::npos);
    g->SetModified(false);

    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    g->Schedule();
    user.join();
    std::string job;
    ASSERT_TRUE(LoadFileBytes(ScheduleJobFileName(GetScheduleDir(), L"qv_iewin"), job));
    EXPECT_NE(job.find("xmlimp=" + EncodeUtf8(project) + ";" + EncodeUtf8(data)), std::string::npos) << job;
    EXPECT_NE(job.find("conn="), std::string::npos);
    DeleteScheduleTask(L"qv_iewin");
    for (auto& n : {project, script, data}) std::filesystem::remove(std::filesystem::path(n));
}

// A flat export is the system's own file: loaded into the import window it maps its tables by
// itself, and imported into a new table it gives the same rows back.
TEST_F(ImportXmlWin, AnOwnFlatExportMapsItselfAndComesBackTheSame) {
    for (const char* ext : {"xml", "json"}) {
        SCOPED_TRACE(ext);
        const std::wstring out = TempName((std::string("qv_iewin_own.") + ext).c_str());
        TfmImportXML* e = ShowImportXML(*pg.am, ieExport, L"", out);
        ASSERT_TRUE(e);
        ASSERT_TRUE(AddDescribedTable(*e->prj, *e->am->dbm, L"qvimp.customers"));
        e->RefreshGrids();
        e->chbFlat->SetChecked(true);
        e->SetFlatExport(true);
        EXPECT_EQ(e->grdTables->layout, 2);
        CaptureBoxes();
        e->Run();
        std::string text;
        ASSERT_TRUE(LoadFileBytes(out, text));
        EXPECT_NE(text.find("Quorvane"), std::string::npos);

        TfmImportXML* f = ShowImportXML(*pg.am, ieImport, L"", out);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->FData.own);
        ASSERT_EQ(f->prj->Last(), 0);
        TdgTable& t = *f->prj->Items(0);
        EXPECT_EQ(t.Columns.size(), 3u);
        f->GridSetEditText(false, Col(*f, false, 2), 1, L"qvimp.customers_copy");
        EXPECT_TRUE(t.invalid);
        f->Run();
        EXPECT_EQ(Query(L"SELECT count(*) FROM (SELECT * FROM qvimp.customers EXCEPT SELECT * FROM "
                        L"qvimp.customers_copy) a"),
                  L"0");
        EXPECT_EQ(Query(L"SELECT count(*) FROM (SELECT * FROM qvimp.customers_copy EXCEPT SELECT * FROM "
                        L"qvimp.customers) a"),
                  L"0");
        EXPECT_EQ(Query(L"SELECT count(*) FROM qvimp.customers_copy"), L"3");
        (void)pg.am->dbm->ExecNonQuery(L"DROP TABLE qvimp.customers_copy");
    }
}

} // namespace qv
