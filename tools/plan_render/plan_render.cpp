// Asks the test PostgreSQL server (QV_PG_* as scripts/servers.sh writes them) for the plans of
// two queries, shows them in the "Execution Plan" pane docked at an editor of its own, and writes
//   qv_plan_render OUT_DIR [SQLSERVER_PLAN.xml]  ->  plan.png (the pane as loaded),
//   hili.png (Total Cost's costliest nodes highlighted), showxml.png (Show XML of the SQL Server
//   plan file, when given, opened from a second plan pane).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "attach/win/DdlView.h"
#include "db/PgNative.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/win/PlanViewWin.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return ::DefWindowProcW(w, m, wp, lp);
}

std::wstring Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? DecodeUtf8(v) : std::wstring();
}

} // namespace
} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvPlanRenderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"Query - Quorvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20,
                                   20, 1000, 980, nullptr, nullptr, wc.hInstance, nullptr);
    RECT c{};
    ::GetClientRect(frame, &c);
    HWND editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, c.right,
                                    c.bottom, frame, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ::ShowWindow(frame, SW_SHOW);
    PumpMessages(300);

    TDbConnInfo ci;
    ci.dbType = dbPostgre;
    ci.dcType = dcPgLib;
    ci.srvName = Env("QV_PG_HOST");
    ci.srvPort = std::atoi(EncodeUtf8(Env("QV_PG_PORT")).c_str());
    ci.userName = Env("QV_PG_USER");
    ci.userPswd = Env("QV_PG_PSWD");
    ci.dbName = Env("QV_PG_DB");
    TPGNative m{dbPostgre};
    if (!m.Connect(ci)) return 3;
    m.ExecNonQuery(L"create temp table qv_emp(id int primary key, dept int, name text, salary numeric(8,2))");
    m.ExecNonQuery(L"create temp table qv_dept(id int primary key, name text)");
    m.ExecNonQuery(
        L"insert into qv_emp select g, g % 7, 'Employee ' || g, 1000 + g * 12.5 from generate_series(1, 20000) g");
    m.ExecNonQuery(L"insert into qv_dept select g, 'Dept ' || g from generate_series(0, 6) g");
    m.ExecNonQuery(L"analyze qv_emp");
    m.ExecNonQuery(L"analyze qv_dept");
    const wchar_t* const queries[] = {
        L"select d.name, count(*), avg(e.salary) from qv_emp e join qv_dept d on d.id = e.dept "
        L"where e.salary > 2000 group by d.name order by 3 desc",
        L"select name from qv_emp where id = 42",
    };
    TExplainPlanPan* pan = CreatePlanPane(dbPostgre, editor);
    if (!pan) return 4;
    for (const wchar_t* q : queries) {
        std::wstring text;
        GetExecutionPlan(text, m, q, nullptr, nullptr, -1);
        pan->View()->LoadPlan(text, nullptr);
    }
    pan->Activate();
    PumpMessages(400);
    RECT r{};
    ::GetWindowRect(frame, &r);
    SaveScreenPng(outDir + L"\\plan.png", r);
    pan->View()->PlanMenuClick(3); // Highlight Costliest: Total Cost
    PumpMessages(300);
    SaveScreenPng(outDir + L"\\hili.png", r);
    pan->View()->PlanMenuClick(3);

    if (argc > 2) {
        std::wstring xml;
        if (!LoadFileText(argv[2], xml)) return 5;
        PlanTextViewer() = [](HWND ed, const TPlanTextPane& p) { ShowDdlView(ed, p.caption, p.text, -1, p.caption); };
        TExplainPlanPan* ss = CreatePlanPane(dbSqlServer, editor);
        if (!ss) return 6;
        ss->View()->LoadPlan(xml, nullptr);
        ss->View()->PlanMenuClick(pmShowXml);
        PumpMessages(400);
        SaveScreenPng(outDir + L"\\showxml.png", r);
    }
    CloseDockPans(editor, false);
    ::DestroyWindow(frame);
    return 0;
}
