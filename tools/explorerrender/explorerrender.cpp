// Renders the object pickers to PNG files as the screen shows them: the column chooser of a
// table, the object picker with a selection and a filter, and the schema picker, over a small
// catalogue made on the PostgreSQL test server.
//   qv_explorerrender OUTDIR
#include "tools/vclrender/FormShot.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

// An unset variable gives an empty string, so a missing port becomes 0 through _wtoi.
std::wstring Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? DecodeUtf8(v) : std::wstring();
}

// Run in this order, one statement per call. The drops come first so that a second run starts
// afresh, the schemas precede their tables, and sales.orders precedes the view that reads it.
const wchar_t* const kFixture[] = {
    L"DROP SCHEMA IF EXISTS sales CASCADE",
    L"DROP SCHEMA IF EXISTS hr CASCADE",
    L"CREATE SCHEMA sales",
    L"CREATE SCHEMA hr",
    L"CREATE TABLE sales.orders (order_id bigint PRIMARY KEY, customer_name varchar(80), order_date date, "
    L"total numeric(12,2), notes text, paid boolean)",
    L"CREATE TABLE sales.order_lines (order_id bigint, line_no int, product_code varchar(20), qty int)",
    L"CREATE TABLE sales.customers (customer_id int, name varchar(80))",
    L"CREATE VIEW sales.v_open_orders AS SELECT order_id, total FROM sales.orders WHERE NOT paid",
    L"CREATE FUNCTION sales.order_total(p_order bigint, p_currency text) RETURNS numeric LANGUAGE sql AS 'select "
    L"0::numeric'",
    L"CREATE TABLE hr.employees (id int, name text)",
};

} // namespace

} // namespace qv

using namespace qv;

// Exit codes 2 to 5 name the setup step that failed: argument, query files, connection, fixture.
// After that the result is the sum of what the FormShot calls return.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring dir = argv[1];

    // Owns the queries, while view holds plain pointers and am gets the address of view. Locals
    // are destroyed in reverse order, so both must stay declared before am.
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    std::wstring err;
    if (!LoadFactoryQueries(QV_QUERY_DIR, queries, err)) return 3;
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    BindFactoryQueries(pref, queries, view);
    TAssistManager am(&pref);
    am.queryList = &view;
    TDbConnInfo c;
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.srvName = Env("QV_PG_HOST");
    c.srvPort = _wtoi(Env("QV_PG_PORT").c_str());
    c.userName = Env("QV_PG_USER");
    c.userPswd = Env("QV_PG_PSWD");
    c.dbName = Env("QV_PG_DB");
    if (!am.DbConnect(c)) return 4;
    for (auto s : kFixture)
        if (!am.dbm->ExecNonQuery(s)) return 5;
    // The fixture has just replaced the schemas behind the manager's back, so what the cache may
    // hold from connecting is dropped before a dialog reads it.
    am.cache->Clear(true);

    int failures = 0;
    // The first function finds the open dialog, the next one, if given, changes it before the
    // picture, and the last one makes the call that opens it.
    failures += FormShot(
        dir + L"\\selectobjects.png", [] { return static_cast<TCustomForm*>(OpenSelectObjectsDialog()); }, nullptr,
        [&] { SelectDbObject(&am, kDbTreeObjectKinds, L"sales.orders"); });
    failures += FormShot(
        dir + L"\\selectobjects_filter.png", [] { return static_cast<TCustomForm*>(OpenSelectObjectsDialog()); },
        [](TCustomForm* f) {
            TComboBox* box = static_cast<TfmSelectObjects*>(f)->fmSelObjs->cbFilter;
            box->SetCaption(L"order");
            // Called by hand after the text is set, so that the change handler runs for the filter
            // text.
            box->OnChange(box);
        },
        [&] { SelectDbObject(&am, ObjBit(otTable), L""); });
    failures += FormShot(
        dir + L"\\selectschema.png", [] { return static_cast<TCustomForm*>(OpenSelectObjectsDialog()); }, nullptr,
        [&] { SelectDbSchema(&am, L"sales"); });
    // The explorer's tree with folders over the same catalogue: a schema, its tables and one
    // table's columns open.
    failures += FormShot(
        dir + L"\\explorer_tree.png", [] { return static_cast<TCustomForm*>(OpenSelectObjectsDialog()); },
        [&am](TCustomForm* f) {
            TqvDbTreeView* tree = static_cast<TfmSelectObjects*>(f)->fmSelObjs->tree;
            TDbTreeModel& m = tree->DbModel();
            m.SetCheckBoxes(false);
            m.SetOptions(DtoBit(dtoFolders));
            tree->Init(nullptr, &am, dtkDBExplorer);
            // Each lookup starts from the node found before it, and a missing node leaves the rest
            // null, so the tree is then pictured without the expansion.
            PVirtualNode db = m.FindChild(nullptr, Env("QV_PG_DB"), true);
            PVirtualNode sales = db ? m.FindChild(db, L"sales", true) : nullptr;
            PVirtualNode orders = sales ? m.FindChild(sales, L"orders", false) : nullptr;
            // Opens the table and then each ancestor up to the root, since a node shows only when
            // all its parents are open.
            for (PVirtualNode n = orders; n; n = n->Parent()) tree->Model().Expand(n);
            // Opens the first child of the table as well, provided it has one.
            if (orders && tree->Model().ChildCount(orders) > 0) tree->Model().Expand(tree->Model().Child(orders, 0));
            if (orders) tree->SelectNode(orders);
            ::SendMessageW(tree->Handle(), WM_NULL, 0, 0);
        },
        [&] { SelectDbObject(&am, kDbTreeObjectKinds, L""); });
    TAssistData ad;
    am.InitAssistData(ad);
    // Fills ad before the dialog opens; the last function below passes it on by reference.
    am.FindObject(L"sales.orders", ad, ObjBit(otTable), 2);
    // The index counts from 0, so the third row is selected in the picture.
    failures += FormShot(
        dir + L"\\selectcolumn.png", [] { return static_cast<TCustomForm*>(OpenSelColParDialog()); },
        [](TCustomForm* f) { static_cast<TfmSelColPar*>(f)->LV->SetItemIndex(2); },
        [&] { SelectColumnOrParam(&am, ad); });
    return failures;
}
