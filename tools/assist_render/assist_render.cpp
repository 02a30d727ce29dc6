// Renders the completion popup over the test host program to PNG files under Xvfb:
//   qv_assist_render HOST_EXE OUT_DIR
// Starts the test host, writes a statement into its EDIT and opens the popup at the caret:
// "list_from.png" (tables, views and functions after FROM, a row selected, filtered by "o"),
// "list_columns.png" (the columns of a table with two boxes checked), "list_one_row.png" (typed
// down to a single row), "list_hint.png" (the hint of a name cut off by the list's width),
// "list_script.png" (the script's variables opened by "@" above its temporary tables and table
// variables), "list_keywords.png" (preferred keywords, keywords and snippets for "se"), each of
// the screen around the host, and "list_pane.png" (the popup alone, through PrintWindow).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/list/win/AssistPanWin.h"
#include "edit/MemEditCtrl.h"
#include "foundation/prefs/AssistPref.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// The host EDIT's caret point on the screen, 18 pixels lower.
POINT CaretPoint(HWND, HWND edit, int offset) {
    LRESULT r = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(offset - 1), 0);
    POINT pt{short(LOWORD(r)) + 7, short(HIWORD(r))};
    ::MapWindowPoints(edit, nullptr, &pt, 1);
    pt.y += 18;
    return pt;
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    const std::wstring hostExe = argv[1], outDir = argv[2];
    std::wstring cmd = L"\"" + hostExe + L"\" --title \"Quorvane Test Host\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
    ::WaitForInputIdle(pi.hProcess, 10000);
    HWND host = nullptr;
    for (int i = 0; i < 200 && !host; ++i, ::Sleep(50)) host = ::FindWindowW(L"QvTestHostMain", L"Quorvane Test Host");
    if (!host) return 4;
    ::SetWindowPos(host, nullptr, 40, 40, 720, 560, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND edit = ::GetDlgItem(host, 101);
    PumpMessages(300);

    // A small catalogue: tables, views, functions and sequences of one schema, and the columns
    // of "orders".
    TAssistCache cache;
    cache.Init();
    const std::pair<const wchar_t*, const char*> objects[] = {
        {L"customer", "TA"},      {L"customer_address", "TA"}, {L"invoice", "TA"},     {L"invoice_line", "TA"},
        {L"order_item", "TA"},    {L"orders", "TA"},           {L"product", "TA"},     {L"stock_movement", "TA"},
        {L"v_open_orders", "V "}, {L"v_order_totals", "V "},   {L"order_count", "FN"}, {L"orders_id_seq", "SQ"},
        {L"supplier", "TA"},      {L"warehouse", "TA"}};
    int r = cache.AllocRaw(int(std::size(objects)), false);
    for (size_t i = 0; i < std::size(objects); ++i) {
        cache.raw[size_t(r)][i].SetName(objects[i].first);
        cache.raw[size_t(r)][i].SetTyp(objects[i].second);
    }
    int arr = cache.FillObj(r);
    cache.OrderObj(arr);
    TCacheObject schema{};
    schema.subId = uint16_t(arr);
    struct Col {
        const wchar_t* name;
        const wchar_t* type;
        char isnull;
    };
    const Col cols[] = {
        {L"id", L"integer", 'A'},         {L"customer_id", L"integer", 'N'}, {L"ordered_at", L"timestamp", 'N'},
        {L"status", L"varchar(20)", 'N'}, {L"note", L"text", 'Y'},           {L"total", L"numeric(12,2)", 'Y'}};
    int cr = cache.AllocRaw(int(std::size(cols)), false);
    for (size_t i = 0; i < std::size(cols); ++i) {
        cache.raw[size_t(cr)][i].SetColName(cols[i].name);
        cache.raw[size_t(cr)][i].SetColType(cols[i].type);
        cache.raw[size_t(cr)][i].col_isnull = cols[i].isnull;
    }
    TCacheObject orders{};
    orders.subId = uint16_t(cache.FillObj(cr));
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    pref.historyCtx = 0;
    pref.fltHlt = 0x0000C8; // the typed characters in red

    // 1: after FROM, filtered by "o", the second row selected.
    const std::wstring sql1 = L"SELECT *\r\n  FROM o";
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql1.c_str()));
    ::SendMessageW(edit, EM_SETSEL, WPARAM(sql1.size()), LPARAM(sql1.size()));
    TMemEditCtrl mem(sql1, int(sql1.size()));
    TAssistPan* pan = CreateAssistPanWnd(edit);
    pan->ec = &mem;
    pan->model.cache = &cache;
    pan->model.aPref = &pref;
    pan->text.pref = &pref;
    pan->model.aData.dbType = dbPostgre;
    pan->model.aData.ctxType = ctxFrom;
    pan->model.aData.pobj[2] = &schema;
    pan->model.aData.qType = qtObjects;
    pan->model.aData.filter = L"o";
    POINT at = CaretPoint(host, edit, int(sql1.size()));
    if (!pan->ShowList(at.x, at.y)) return 5;
    pan->OnKeyDown(0x28, false, false);
    PumpMessages(300);
    SaveWindowPng(outDir + L"\\list_from.png", host);
    PrintWindowPng(outDir + L"\\list_pane.png", PanWindow(pan));
    pan->Hide();

    // 2: the columns of orders in SELECT, two of them checked.
    const std::wstring sql2 = L"SELECT ";
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql2.c_str()));
    mem.SetText(sql2);
    mem.SetCaret(int(sql2.size()));
    pan->Clear();
    pan->model.aData = TAssistData();
    pan->model.aData.dbType = dbPostgre;
    pan->model.aData.ctxType = ctxSelect;
    pan->model.aData.pobj[3] = &orders;
    pan->model.aData.qType = qtColumns;
    pan->model.aData.isDot = true;
    pan->checkRequest = [](TAPMap*) { return TCheckRequest{L"orders", L"public", L"", 0, -1}; };
    at = CaretPoint(host, edit, int(sql2.size()));
    if (!pan->ShowList(at.x, at.y)) return 6;
    pan->OnKeyDown(0x27, false, false);
    pan->OnKeyDown(0x28, false, false);
    pan->OnKeyDown(0x28, false, false);
    pan->OnKeyDown(0x27, false, false);
    const std::wstring written = mem.GetText();
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(written.c_str()));
    PumpMessages(300);
    SaveWindowPng(outDir + L"\\list_columns.png", host);
    pan->Hide();

    // 3: after FROM, typed down to one row: the list is one row high.
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql1.c_str()));
    mem.SetText(sql1);
    mem.SetCaret(int(sql1.size()));
    pan->Clear();
    pan->checkRequest = nullptr;
    pan->model.aData = TAssistData();
    pan->model.aData.dbType = dbPostgre;
    pan->model.aData.ctxType = ctxFrom;
    pan->model.aData.pobj[2] = &schema;
    pan->model.aData.qType = qtObjects;
    pan->model.aData.filter = L"o";
    at = CaretPoint(host, edit, int(sql1.size()));
    if (!pan->ShowList(at.x, at.y)) return 7;
    for (wchar_t c : std::wstring(L"rder_")) pan->OnChar(c, false, false);
    const std::wstring sql3 = sql1 + L"rder_";
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql3.c_str()));
    PumpMessages(300);
    SaveWindowPng(outDir + L"\\list_one_row.png", host);
    pan->Hide();

    // 4: a name too long for the list's width: hovering it shows the whole name.
    const int lr = cache.AllocRaw(2, false);
    cache.raw[size_t(lr)][0].SetName(L"customer_order_line_item_discount_history_archive");
    cache.raw[size_t(lr)][0].SetTyp("TA");
    cache.raw[size_t(lr)][1].SetName(L"customer");
    cache.raw[size_t(lr)][1].SetTyp("TA");
    TCacheObject longSchema{};
    longSchema.subId = uint16_t(cache.FillObj(lr));
    cache.OrderObj(longSchema.subId);
    pan->Clear();
    pan->model.aData.pobj[2] = &longSchema;
    pan->model.aData.filter = nullptr;
    if (!pan->ShowList(at.x, at.y)) return 8;
    pan->Resize(190, pan->PanelHeight());
    pan->OnResize();
    HWND pw = PanWindow(pan);
    POINT over{60, pan->RowNode(1)->top + 6};
    ::ClientToScreen(pw, &over);
    ::SetCursorPos(over.x, over.y);
    POINT client{60, pan->RowNode(1)->top + 6};
    ::SendMessageW(pw, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    PumpMessages(1200);
    SaveWindowPng(outDir + L"\\list_hint.png", host);
    pan->Hide();
    ::SetCursorPos(0, 0);
    PumpMessages(200);

    // 5: the script's own names in a FROM list, the variables opened by "@".
    const std::wstring sql5 =
        L"DECLARE @total int, @name varchar(20);\r\nDECLARE @picked TABLE (id int);\r\n"
        L"CREATE TABLE #work (id int);\r\nSELECT * FROM @";
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql5.c_str()));
    ::SendMessageW(edit, EM_SETSEL, WPARAM(sql5.size()), LPARAM(sql5.size()));
    TEditManager script(new TMemEditCtrl(sql5, int(sql5.size())));
    script.dbType = dbSqlServer;
    bool grant = false;
    script.IsComment(nullptr, grant, script.declVars, 0);
    mem.SetText(sql5);
    mem.SetCaret(int(sql5.size()));
    pan->Clear();
    pan->edit = &script;
    pref.dbType = dbSqlServer;
    pan->model.aData = TAssistData();
    pan->model.aData.dbType = dbSqlServer;
    pan->model.aData.ctxType = ctxFrom;
    pan->model.aData.pobj[2] = &schema;
    pan->model.aData.qType = qtObjects;
    pan->model.aData.filter = L"@";
    at = CaretPoint(host, edit, int(sql5.size()));
    if (!pan->ShowList(at.x, at.y)) return 9;
    PumpMessages(300);
    SaveWindowPng(outDir + L"\\list_script.png", host);
    pan->Hide();
    pan->edit = nullptr;

    // 6: the keyword list for "se": preferred keywords, keywords, snippets.
    const std::wstring sql6 = L"SELECT 1\r\nse";
    ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(sql6.c_str()));
    ::SendMessageW(edit, EM_SETSEL, WPARAM(sql6.size()), LPARAM(sql6.size()));
    mem.SetText(sql6);
    mem.SetCaret(int(sql6.size()));
    std::vector<TAssistCache::TKwItem> kws = {
        {L"SELECT", false}, {L"SET", false}, {L"SESSION_USER", false}, {L"SESSION", true}};
    std::vector<TAssistCache::TSnipItem> snips(2);
    snips[0].caption = L"sel";
    snips[0].body = L"SELECT *\r\n  FROM |";
    snips[1].caption = L"selc";
    snips[1].body = L"SELECT COUNT(*) FROM |";
    pan->Clear();
    pref.dbType = dbPostgre;
    pan->model.aData = TAssistData();
    pan->model.aData.dbType = dbPostgre;
    static const int kwList = 0, snipList = 0;
    pan->model.aData.pobj[2] = cache.GetKwList(pan->model.aData, &kwList, kws, &snipList, &snips, L"se");
    pan->model.aData.qType = qtObjects;
    pan->model.aData.ctxType = ctxKwList;
    at = CaretPoint(host, edit, int(sql6.size()));
    if (!pan->model.aData.pobj[2] || !pan->ShowList(at.x, at.y)) return 10;
    PumpMessages(300);
    SaveWindowPng(outDir + L"\\list_keywords.png", host);
    TPanWnd::Free(pan);

    ::PostMessageW(host, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 5000);
    return 0;
}
