// Renders the database forms to PNG files (window and frame as the screen shows them): the
// connection dialog for several kinds and clients, with its options and its raw view, the
// kind selector, and the "New Connection" chooser.
//   qv_dbformsrender OUTDIR
#include "tools/vclrender/FormShot.h"

#include <functional>
#include <memory>
#include <string>

#include "db/DbUnit.h"
#include "db/win/AdoNetDBM.h"
#include "tools/adonetstandin/AdoNetStandIn.h"
#include "ui/dbforms/win/ConnAuthForm.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/win/PromptDlg.h"
#include "ui/dbforms/win/SelectDbTypeForm.h"

namespace qv {

namespace {

void Pump() { PumpMessages(100); }

struct TShot {
    const wchar_t* file;
    TDbType dbType;
    TDcType dcType;
    int showType;
    bool options, raw;
};

bool RenderConnect(const TShot& s, const std::wstring& dir) {
    TConnRecord r;
    r.dbType = s.dbType;
    r.dcType = s.dcType;
    r.userPswd = L"secret";
    if (s.dbType == dbSqlServer) {
        r.srvName = L"sqlprod01";
        r.dbName = L"Sales";
        r.userName = L"report";
        r.custVals = L"App=Quorvane;WSID=desk7";
    }
    TConnectPref* conn = NewConnectPref(r);
    std::unique_ptr<TDBManager> dbm;
    auto* form = new TfmConnect(nullptr);
    form->Setup(&dbm, &conn, false, false);
    form->Prepare(s.showType);
    form->Show();
    // After the show: it restores the options' state from the forms file.
    form->SetOptionsVisible(s.options);
    if (s.raw) form->SetRawVisible(true);
    Pump();
    const bool ok = SaveWindowPng(dir + L"\\" + s.file, form->Handle());
    delete form;
    FreeConnectPref(conn);
    return ok;
}

// The connection dialog for r with the combo box that combo names dropped down, saved as the
// screen shows the form and the open list together.
bool RenderDroppedDown(const TConnRecord& r, std::unique_ptr<TDBManager> dbm, HWND (*combo)(TfmConnect&),
                       const std::wstring& file) {
    TConnectPref* conn = NewConnectPref(r);
    auto* form = new TfmConnect(nullptr);
    form->Setup(&dbm, &conn, false, false);
    form->Prepare(0);
    form->Show();
    form->SetOptionsVisible(true);
    Pump();
    const HWND box = combo(*form);
    ::SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    RECT rf, rl{};
    ::GetWindowRect(form->Handle(), &rf);
    COMBOBOXINFO ci{};
    ci.cbSize = sizeof(ci);
    if (::GetComboBoxInfo(box, &ci) && ci.hwndList) ::GetWindowRect(ci.hwndList, &rl);
    RECT all = rf;
    ::UnionRect(&all, &rf, &rl);
    const bool ok = SaveScreenPng(file, all);
    delete form;
    dbm.reset();
    FreeConnectPref(conn);
    return ok;
}

// The Oracle dialog with an Oracle home of the test data in the registry: its net service names
// in the server list, dropped down.
bool RenderOracleNames(const std::wstring& dir) {
    HKEY ora = nullptr, home = nullptr;
    // The Oracle key goes again afterwards unless it was there before.
    const bool existed = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, KEY_READ, &ora) == ERROR_SUCCESS;
    if (ora) ::RegCloseKey(ora);
    ora = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ora,
                          nullptr))
        return false;
    ::RegCreateKeyExW(ora, L"KEY_QvRender", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &home, nullptr);
    std::wstring path = L"Z:";
    for (const char* c = QV_DBFORMS_DATA_DIR "/orahome/"; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    const std::wstring name = L"QvRender";
    ::RegSetValueExW(home, L"ORACLE_HOME_NAME", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                     DWORD((name.size() + 1) * 2));
    ::RegSetValueExW(home, L"ORACLE_HOME", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     DWORD((path.size() + 1) * 2));
    ::RegCloseKey(home);
    ::RegCloseKey(ora);
    TConnRecord r;
    r.dbType = dbOracle;
    r.dcType = dcOci;
    r.userName = L"scott";
    const bool ok = RenderDroppedDown(
        r, nullptr, [](TfmConnect& f) { return f.cbServer->Handle(); }, dir + L"\\connect_oracle_names.png");
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, existed ? L"SOFTWARE\\Oracle\\KEY_QvRender" : L"SOFTWARE\\Oracle");
    return ok;
}

// The SQL Server dialog for an ADO.NET connection with the providers of the add-in stand-in in
// the provider list, dropped down.
bool RenderAdoNetProviders(const std::wstring& dir) {
    static TAdoNetStandIn addin;
    addin.providers =
        L"System.Data.SqlClient.SqlClientFactory\r\nSystem.Data.OleDb.OleDbFactory\r\n"
        L"System.Data.Odbc.OdbcFactory";
    AdoNetCreateObject() = [](const GUID&, TComClient&) -> IDbManager* {
        addin.AddRef();
        return &addin;
    };
    TConnRecord r;
    r.dbType = dbSqlServer;
    r.dcType = dcAdoNet;
    r.srvName = L"sqlprod01";
    r.dbName = L"Sales";
    r.userName = L"report";
    r.dll = L"System.Data.SqlClient.SqlClientFactory, System.Data";
    return RenderDroppedDown(
        r, CreateDBManager(dbSqlServer, dcAdoNet), [](TfmConnect& f) { return f.cbDllName->Handle(); },
        dir + L"\\connect_adonet_providers.png");
}

} // namespace

} // namespace qv

using namespace qv;

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring dir = argv[1];
    int failures = 0;
    const TShot shots[] = {
        {L"connect_pg.png", dbPostgre, dcPgLib, 0, false, false},
        {L"connect_mssql_options.png", dbSqlServer, dcOdbc, 0, true, false},
        {L"connect_mssql_raw.png", dbSqlServer, dcOdbc, 0, true, true},
        {L"connect_mysql_options.png", dbMySql, dcMySql, 0, true, false},
        {L"connect_sqlite.png", dbSqlite, dcOdbc, 0, false, false},
        {L"connect_oracle_selector.png", dbOracle, dcOci, -1, false, false},
    };
    for (const TShot& s : shots) failures += !RenderConnect(s, dir);
    failures += !RenderOracleNames(dir);
    failures += !RenderAdoNetProviders(dir);
    // The modal forms: captured from a timer while they show, then closed.
    failures += FormShot(
        dir + L"\\selectdbtype.png", [] { return static_cast<TCustomForm*>(OpenSelectDbTypeDialog()); }, nullptr,
        [] {
            TDbType t = dbSqlServer;
            std::wstring name = L"Sales reporting";
            SelectDbType(t, name);
        });
    failures += FormShot(
        dir + L"\\connauth.png", [] { return static_cast<TCustomForm*>(OpenConnAuthDialog()); }, nullptr,
        [] {
            std::wstring user = L"report", pswd;
            AskConnAuth(dbSqlServer, user, pswd);
        });
    failures += FormShot(
        dir + L"\\prompt_edit.png", [] { return static_cast<TCustomForm*>(OpenPromptDialog()); }, nullptr,
        [] {
            std::wstring v;
            PromptValue(v, L"Name of the new snippet:", L"New Snippet", L"sel_all", nullptr, nullptr, nullptr);
        });
    failures += FormShot(
        dir + L"\\prompt_list.png", [] { return static_cast<TCustomForm*>(OpenPromptDialog()); }, nullptr,
        [] {
            std::wstring v;
            PromptValue(v, L"Isolation level of the new session, applied before the first statement runs:", nullptr,
                        L"1", L"RU;RC;RR;S",
                        L"\"Read uncommitted\";\"Read committed\";\"Repeatable read\";Serializable", nullptr);
        });
    return failures;
}
