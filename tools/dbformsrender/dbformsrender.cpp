// Renders the database forms to PNG files (window and frame as the screen shows them): the
// connection dialog for several kinds and clients, with its options and its raw view, the
// kind selector, and the "New Connection" chooser.
//   qv_dbformsrender OUTDIR
#include "tools/vclrender/RenderPng.h"

#include <functional>
#include <memory>
#include <string>

#include "db/DbUnit.h"
#include "ui/dbforms/win/ConnAuthForm.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/win/PromptDlg.h"
#include "ui/dbforms/win/SelectDbTypeForm.h"

namespace {

void Pump() { RenderPump(); }

bool Capture(HWND wnd, const std::wstring& file) { return CaptureWindow(wnd, file); }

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
    form->Setup(&dbm, &conn, nullptr, false);
    form->Prepare(s.showType);
    form->Show();
    // After the show: it restores the options' state from the forms file.
    form->SetOptionsVisible(s.options);
    if (s.raw) form->SetRawVisible(true);
    Pump();
    const bool ok = Capture(form->Handle(), dir + L"\\" + s.file);
    delete form;
    FreeConnectPref(conn);
    return ok;
}

std::function<TCustomForm*()> gFind;
std::wstring gFile;
int gFailed = 1;

// Shows a modal form through show and captures it once it is up.
int ModalShot(const std::wstring& file, std::function<TCustomForm*()> find, const std::function<void()>& show) {
    gFind = std::move(find);
    gFile = file;
    gFailed = 1;
    UINT_PTR t = ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
        TCustomForm* f = gFind();
        if (!f || !::IsWindowVisible(f->Handle())) return;
        ::KillTimer(nullptr, id);
        gFailed = !Capture(f->Handle(), gFile);
        f->SetModalResult(mrCancel);
    });
    show();
    ::KillTimer(nullptr, t);
    return gFailed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring dir = argv[1];
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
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
    // The modal forms: captured from a timer while they show, then closed.
    failures += ModalShot(dir + L"\\selectdbtype.png", [] { return static_cast<TCustomForm*>(OpenSelectDbTypeDialog()); }, [] {
        TDbType t = dbSqlServer;
        std::wstring name = L"Sales reporting";
        SelectDbType(t, name);
    });
    failures += ModalShot(dir + L"\\connauth.png", [] { return static_cast<TCustomForm*>(OpenConnAuthDialog()); }, [] {
        std::wstring user = L"report", pswd;
        AskConnAuth(dbSqlServer, user, pswd);
    });
    failures += ModalShot(dir + L"\\prompt_edit.png", [] { return static_cast<TCustomForm*>(OpenPromptDialog()); }, [] {
        std::wstring v;
        PromptValue(v, L"Name of the new snippet:", L"New Snippet", L"sel_all", nullptr, nullptr, nullptr);
    });
    failures += ModalShot(dir + L"\\prompt_list.png", [] { return static_cast<TCustomForm*>(OpenPromptDialog()); }, [] {
        std::wstring v;
        PromptValue(v, L"Isolation level of the new session, applied before the first statement runs:", nullptr, L"1",
                    L"RU;RC;RR;S", L"\"Read uncommitted\";\"Read committed\";\"Repeatable read\";Serializable", nullptr);
    });
    Gdiplus::GdiplusShutdown(token);
    return failures;
}
