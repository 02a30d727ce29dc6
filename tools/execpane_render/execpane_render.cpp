// Runs a small script on the test PostgreSQL server (QV_PG_* as scripts/servers.sh writes them)
// through the execution display, docked at an editor of its own, and writes what it shows:
//   qv_execpane_render OUT_DIR   ->  messages.png (the Messages pane in front), result.png
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/win/SyntaxPan.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/MySysUtils.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

// Keeps child 101, the editor, as large as the client area, whose new width and height arrive in
// the low and high word of lp. A WM_SIZE sent while no such child exists finds nothing to move,
// hence the test.
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return ::DefWindowProcW(w, m, wp, lp);
}

// An unset variable gives an empty string, which then goes into the connection data as it is.
std::wstring Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? DecodeUtf8(v) : std::wstring();
}

// The text shown in the editor. It repeats the statements of stmts in WinMain with terminators and
// CR LF line ends, which the EDIT control needs, so change both together. The last one names a
// column the table lacks, so that the pane has an error to show.
const wchar_t* const kScript =
    L"do $$ begin raise notice 'Loading the sample rows'; end $$;\r\n"
    L"create temp table qv_emp(id int, name text, salary numeric(8,2));\r\n"
    L"insert into qv_emp select g, 'Employee ' || g, 1000 + g * 12.5 from generate_series(1, 40) g;\r\n"
    L"select id, name, salary from qv_emp order by id;\r\n"
    L"select nme from qv_emp;\r\n";

} // namespace
} // namespace qv

using namespace qv;

// Exit code 2 means no output directory, 3 no connection, 0 that the run reached its end.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvExecPaneRenderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"Query - Quorvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 30,
                                   30, 820, 620, nullptr, nullptr, wc.hInstance, nullptr);
    RECT c{};
    ::GetClientRect(frame, &c);
    // The id 101 is what HostProc looks for when the frame is resized.
    HWND editor = ::CreateWindowExW(0, L"EDIT", kScript, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0,
                                    c.right, c.bottom, frame, reinterpret_cast<HMENU>(101), nullptr, nullptr);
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

    InstallExecDisplayWin();
    const wchar_t* stmts[] = {
        L"do $$ begin raise notice 'Loading the sample rows'; end $$",
        L"create temp table qv_emp(id int, name text, salary numeric(8,2))",
        L"insert into qv_emp select g, 'Employee ' || g, 1000 + g * 12.5 from generate_series(1, 40) g",
        L"select id, name, salary from qv_emp order by id",
        L"select nme from qv_emp",
    };
    {
        auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
        // The same window is passed to FindSyntaxPan and CloseDockPans below.
        ts->editorWnd = editor;
        for (int i = 0; i < 5; ++i) {
            // Multiplying first keeps the integer division from giving 0: the steps report 0, 20,
            // 40, 60 and 80, each before its statement runs.
            const int pct = 100 * i / 5;
            ts->AddMsg(pct,
                       L"Processing line " + std::to_wstring(i + 1) + L" of 5, " + std::to_wstring(pct) +
                           L"% complete; Now executing " + stmts[i],
                       2 | (1 << 16));
            ts->Show(m, stmts[i], L"Employees", L"", 0, i);
        }
        ts->ShowEnd(true);
        PumpMessages(400);
        if (TSyntaxPan* p = FindSyntaxPan(editor, L"Messages")) p->Activate();
        PumpMessages(400);
        // Both pictures use this one rectangle, so the frame must stay where it is until the
        // second is taken.
        RECT r{};
        ::GetWindowRect(frame, &r);
        SaveScreenPng(outDir + L"\\messages.png", r);
        // Without a first tab, or with one of another class, nothing is activated and the picture
        // takes what is in front.
        if (ts->firstTab)
            if (auto* t = dynamic_cast<TDockablePan*>(GetPan(ts->firstTab))) t->Activate();
        PumpMessages(400);
        SaveScreenPng(outDir + L"\\result.png", r);
    }
    // The panes go first, while the editor they are looked up by still exists; destroying the
    // frame destroys its child too.
    CloseDockPans(editor, false);
    ::DestroyWindow(frame);
    return 0;
}
