// Renders the Task Manager under Xvfb:   qv_taskman_render OUT_DIR
// Two editor windows attached as targets (one executing for 75 s, one checking), two jobs of
// the process list (one with progress and a connection, one owned by a tool window), and the
// pane floating beside them; writes "taskmanager.png" (the pane's form through PrintWindow)
// and "taskmanager-screen.png" (the screen around it).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "attach/win/AppIntf.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/win/TaskManager.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    InstallWin32Seams();
    InstallWin32EditAdapters();
    CreateProcessListAndApp();
    new TTargetList();
    static TTargetPref pref{nullptr};
    const wchar_t* titles[2] = {L"C:\\work\\orders.sql", L"C:\\work\\nightly report.sql"};
    HWND edits[2] = {};
    for (int i = 0; i < 2; ++i) {
        HWND top = ::CreateWindowExW(0, L"STATIC", titles[i], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30 + 320 * i, 30, 300,
                                     200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        edits[i] = ::CreateWindowExW(0, L"EDIT", L"select * from orders", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                     280, 160, top, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        auto* trm = new TTargetManager(&pref, edits[i], ecStandard, TargetList);
        trm->srcFileName = titles[i];
        TargetList->trgList.push_back(trm);
    }
    ::SendMessageW(edits[0], WM_APP_EXECSTATE, estExecute, 0);
    TargetList->trgList[0]->execStart = ::GetTickCount() - 75'000;
    ::SendMessageW(edits[1], WM_APP_EXECSTATE, estSynCheck, 0);
    TargetList->trgList[1]->execStart = ::GetTickCount() - 3'000;
    HWND tool = ::CreateWindowExW(0, L"STATIC", L"Export Wizard", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    static int exportJob, importJob;
    static bool exportBreak;
    ProcessList->AddProcess(&exportJob, cmdExportTo, L"Export to CSV", reinterpret_cast<uintptr_t>(tool), &exportBreak,
                            L"name=Warehouse;server=db9;database=stage;username=etl;sessionid=77");
    ProcessList->UpdProcess(&exportJob, 40, L"table 4 of 10");
    ProcessList->AddProcess(&importJob, cmdImportExcel, L"Import", reinterpret_cast<uintptr_t>(edits[1]), nullptr,
                            L"server=db1;database=noDb;username=ann");

    TTaskManagerPan* pane = ShowTaskManager(edits[0]);
    if (!pane || !pane->form) return 3;
    HWND frame = ::GetAncestor(pane->Window(), GA_ROOT);
    ::SetWindowPos(frame, HWND_TOP, 40, 260, 900, 220, SWP_NOACTIVATE);
    pane->form->Select(2);
    PumpMessages(1500);
    bool ok = PrintWindowPng(outDir + L"\\taskmanager.png", pane->form->wnd);
    RECT r{};
    ::GetWindowRect(frame, &r);
    ok = SaveScreenPng(outDir + L"\\taskmanager-screen.png", r) && ok;
    return ok ? 0 : 1;
}
