// The engine library's entry: its load and unload, and the exports through which host
// programs, the hook library and the product's own programs enter it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "aids/tasklist/win/TaskListScanner.h"
#include "api/CmdConnect.h"
#include "api/CmdLine.h"
#include "api/ScriptTask.h"
#include "api/win/ErrorForm.h"
#include "api/win/OECommandCom.h"
#include "api/win/UpdateForm.h"
#include "attach/ProductMenu.h"
#include "attach/frame/win/EditorFrm.h"
#include "engine/Modules.h"
#include "edit/win/AseCtrl.h"
#include "attach/win/ApiTarget.h"
#include "attach/win/CodeRepoTask.h"
#include "attach/win/DcCmdTask.h"
#include "attach/win/SchCmpTask.h"
#include "attach/win/ScsCmdTask.h"
#include "attach/win/AppIntf.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/HostMenu.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetList.h"
#include "attach/win/SavedConnsOffer.h"
#include "attach/win/DataToolsTask.h"
#include "db/win/AdoNetDBM.h"
#include "db/win/DbIntercept.h"
#include "docmng/win/DocManagerWin.h"
#include "exec/results/win/TextPreviewForm.h"
#include "ui/MenuIcons.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/prefs/TargetPref.h"
#include "options/PrefsWork.h"
#include "options/win/PrefsForm.h"
#include "scs/ScsProject.h"
#include "server/InstallRules.h"
#include "server/win/AddonHostWin.h"
#include "server/win/DiagSourceWin.h"

namespace qv {

extern "C" {

__declspec(dllexport) TTargetListA* WINAPI PrefsInit(const TPrefsInitRec* rec) {
    return GuardBoundary<TTargetListA*>(
        nullptr, [] { return std::wstring(L"PrefsInit"); }, [&] { return AttachPrefsInit(rec); });
}

__declspec(dllexport) void* WINAPI AttachWindow(HWND wnd, const uint32_t* pConn, const wchar_t* trgName) {
    return GuardBoundary<void*>(
        nullptr, [] { return std::wstring(L"AttachWindow"); }, [&] { return AttachAttachWindow(wnd, pConn, trgName); });
}

__declspec(dllexport) void WINAPI DetachWindow(HWND wnd) {
    GuardBoundary([] { return std::wstring(L"DetachWindow"); }, [&] { AttachDetachWindow(wnd); });
}

__declspec(dllexport) void WINAPI WPFFrameEvent(IUnknown* view, int event) {
    GuardBoundary([] { return std::wstring(L"WPFFrameEvent"); }, [&] { AttachWPFFrameEvent(view, event); });
}

__declspec(dllexport) void WINAPI GetAppIntf(IqvApplication** intf) {
    GuardBoundary([] { return std::wstring(L"GetAppIntf"); }, [&] { AttachGetAppIntf(intf); });
}

__declspec(dllexport) void WINAPI LogErrorW(const wchar_t* text, int kind) {
    GuardBoundary([] { return std::wstring(L"LogErrorW"); }, [&] { LogErrorWText(text, kind); });
}

// The error report the product's modules find by name (the foundation's ShowError, the resident
// server's balloon): an open array of texts and the index of its last element.
__declspec(dllexport) int WINAPI LogError(const wchar_t* const* items, int high) {
    return GuardBoundary<int>(
        0, [] { return std::wstring(L"LogError"); }, [&] { return LogErrorRun(items, high); });
}

// The resident server's update check: items[0] its window, items[1] the stage (0 periodic, 1 the
// dialog's check, 2 the dialog on the version the periodic check found). Always 0.
__declspec(dllexport) int WINAPI CheckForUpdates(const INT_PTR* items, int high) {
    return GuardBoundary<int>(
        0, [] { return std::wstring(L"CheckForUpdates"); }, [&] { return CheckForUpdatesRun(items, high); });
}

// The product's own editor frame as a child of parent; *result null when it cannot be made.
__declspec(dllexport) void WINAPI qvCreateEditor(HWND parent, IqvEditorControl** result) {
    if (!result) return;
    *result = nullptr;
    GuardBoundary([] { return std::wstring(L"qvCreateEditor"); }, [&] { *result = CreateEditorFrame(parent); });
}

} // extern "C"

// The .NET add-in hands the engine its editor interface (the adapter's SetASE keeps it).
namespace engine_exports {
extern "C" __declspec(dllexport) HRESULT WINAPI SetASE(IUnknown* intf) {
    return GuardBoundary<HRESULT>(
        E_FAIL, [] { return std::wstring(L"SetASE"); }, [&] { return qv::SetASE(intf); });
}
// The document manager's entry for the hosts' document lists (docmng/win/DocumentsIntf.h says
// the kinds); 1 only when a close was refused. Errors are reported and the result is 0.
extern "C" __declspec(dllexport) int WINAPI DocumentManagerEntry(int kind, INT_PTR arg) {
    return GuardBoundary(
        0, [&] { return L"DocumentManagerEntry(" + std::to_wstring(kind) + L"," + std::to_wstring(arg) + L")"; },
        [&] { return qv::DocManagerEntryRun(kind, arg); });
}
// The task-list scanner program hands every accepted request here (command, argument as the
// task list's scanner commands define them).
extern "C" __declspec(dllexport) void WINAPI UpdateTaskList(intptr_t command, intptr_t argument) {
    GuardBoundary(
        [&] { return L"UpdateTaskList(" + std::to_wstring(command) + L"," + std::to_wstring(argument) + L")"; },
        [&] {
            qv::InstallTaskScannerConnections();
            qv::TaskListCommand(command, argument);
        });
}
// Formats a script file in place with the formatting style named profile: 0 formatted, 1 no
// such style, 2 not read, 3 not written; 10 when the engine failed on the way.
extern "C" __declspec(dllexport) int WINAPI FormatSQLFile(const wchar_t* profile, const wchar_t* fileName) {
    return GuardBoundary<int>(
        10, [] { return std::wstring(L"FormatSQLFile"); }, [&] { return qv::FormatSQLFile(profile, fileName); });
}
// The options dialog. Elements: options file (UTF-16 or nil), parent window, mode (its low
// byte), the mode's argument, a text; high is the index of the last element. Mode 4 edits the
// snippets of a set (element 3, a snippet set of this process, or nil; element 4 a new
// snippet's body or nil); modes 0, 2, 8 (a target's options, element 3; until the Targets page
// is built it opens on the common options) and any other open the plain options dialog. Until the About page is built mode 1
// shows the version; the modes whose pages are not built yet are logged.
extern "C" __declspec(dllexport) int WINAPI PrefsShow(const INT_PTR* args, int high) {
    return GuardBoundary<int>(
        1, [] { return std::wstring(L"PrefsShow"); },
        [&] {
            const int mode = args && high >= 2 ? static_cast<int>(args[2] & 0xFF) : 0;
            HWND parent = args && high >= 1 ? reinterpret_cast<HWND>(args[1]) : nullptr;
            qv::TPrefsShowArgs show;
            if (args && high >= 0 && args[0]) show.fileName = reinterpret_cast<const wchar_t*>(args[0]);
            show.parent = parent;
            show.mode = mode;
            std::wstring text;
            if (mode == qv::pmTarget && high >= 3 && args[3])
                show.targetCaption = reinterpret_cast<const qv::TTargetPref*>(args[3])->Caption();
            if (mode == qv::pmSnippets) {
                if (high >= 3) show.snips = reinterpret_cast<const qv::TSnipsPref*>(args[3]);
                if (high >= 4 && args[4]) show.newText = &(text = reinterpret_cast<const wchar_t*>(args[4]));
                show.snipsApplied = [](qv::TPrefsRoot& saved) {
                    if (qv::TargetList) qv::TargetList->PrefsReloadSnips(saved);
                };
            }
            if (mode == 15 || mode == 16) { // add-on registration, nothing else
                TAddonHostWin host(GetDataDir(), GetAppDir());
                RegisterAddonFromOptions(host, mode == 16);
                return 0;
            }
            if (qv::PrefsShow(show)) return 0;
            if (mode == 1) {
                HMODULE self = nullptr;
                ::GetModuleHandleExW(
                    GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    reinterpret_cast<LPCWSTR>(&PrefsShow), &self);
                ShowInfo(L"Quorvane " + ModuleVerStr(self));
            } else {
                TraceTitled(L"PrefsShow",
                            L"mode " + std::to_wstring(mode) + L": the options dialog is not part of this build");
            }
            return 0;
        });
}

// The options dialog in one mode on the process's options file, without a parent window.
extern "C" __declspec(dllexport) void WINAPI PrefsShowOptions(int mode) {
    const INT_PTR args[3] = {0, 0, mode};
    PrefsShow(args, 2);
}

// Merges an options file into the options (element 0: the options file or nil for the process's;
// element 1: the file to merge) and saves them: 0 when merged, else the reason's code (1 the
// file to merge is unreadable, 2 the options could not be read or saved) and the caller keeps
// its file.
extern "C" __declspec(dllexport) int WINAPI PrefsMerge(const INT_PTR* args, int high) {
    return GuardBoundary<int>(
        2, [] { return std::wstring(L"PrefsMerge"); },
        [&] {
            if (!args || high < 1 || !args[1]) return 1;
            const std::wstring options = args[0] ? reinterpret_cast<const wchar_t*>(args[0]) : L"";
            return qv::PrefsMergeFiles(options, reinterpret_cast<const wchar_t*>(args[1]));
        });
}

// An object command from another program's object tree (the command object offers IOECommand,
// and IAssistHolder when the caller has a completion manager of this process). No result:
// errors are shown.
extern "C" __declspec(dllexport) void WINAPI ExecOECommand(IUnknown* cmd) {
    GuardBoundary([] { return std::wstring(L"ExecOECommand"); },
                  [&] {
                      ExecOECommandCom(cmd, [] {
                          InitAPITarget(L"");
                          const TTargetPref* host = nullptr;
                          if (TargetList)
                              for (TPref* p : TargetList->TargetPrefs())
                                  if (p && p->Caption() == L"MS Management Studio")
                                      host = host ? host : dynamic_cast<const TTargetPref*>(p);
                          return OEHostTargetProblem(host != nullptr, host && host->assist);
                      });
                  });
}

// Runs one command-language text (name=value lines) to its end and returns its result code:
// 11 when no line names a task, 102 for a task this build does not have (said on stderr).
extern "C" __declspec(dllexport) int WINAPI ProcessCmdLine(const wchar_t* text) {
    return GuardBoundary<int>(
        10, [] { return std::wstring(L"ProcessCmdLine"); },
        [&] {
            CmdLineMode = true;
            const TCmdText cmd(text ? text : L"");
            if (!cmd.Task()) return kCmdUndefinedTask;
            if (cmd.Task() == 3) { // fmt
                InitAPITarget(cmd.Param(L"qvs"));
                return FormatFileFromCmdLine(cmd.Param(L"fpref"), cmd.MainValue());
            }
            const auto line = [](FILE* f) {
                return [f](const std::wstring& s) {
                    std::fwprintf(f, L"%ls\n", s.c_str());
                    std::fflush(f);
                };
            };
            if (cmd.Task() == 1 || cmd.Task() == 14 || cmd.Task() == 8 || cmd.Task() == 9) { // dg, td, xmlimp, xmlexp
                InitAPITarget(cmd.Param(L"qvs"));
                return RunDataToolFromCmdLine(cmd, {line(stdout), line(stderr)});
            }
            if (cmd.Task() == 10 || cmd.Task() == 15) { // ukn, fts
                InitAPITarget(cmd.Param(L"qvs"));
                try {
                    return UpdateCodeRepoFromCmdLine(cmd.MainValue(), {line(stdout), line(stderr)});
                } catch (const std::exception& e) {
                    line(stdout)(L"Exception: " + ExceptionText(e));
                    return 10;
                }
            }
            if (cmd.Task() == 4) { // ex
                InitAPITarget(cmd.Param(L"qvs"));
                const TCmdOutput o{line(stdout), line(stderr)};
                TScriptTaskEnv env;
                env.output = o;
                env.appDir = GetAppDir();
                // The connections' runs yield to the machine's other work.
                env.threadStart = [] { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST); };
                env.connect = [&o](const std::wstring& name, std::unique_ptr<TDBManager>& dbm) {
                    return ConnectByName(ProcessSavedConns(), name, dbm, o);
                };
                return ExecScriptTask(cmd, env);
            }
            if (cmd.Task() == 6 || cmd.Task() == 7) { // reg, unreg: no options are loaded
                const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
                TAddonHostWin host(GetDataDir(), GetAppDir());
                const int rc = AddonsFromCmdLine(host, cmd.Task() == 6, cmd.MainValue(), [] {
                    TDiagSourceWin src;
                    return CheckAddinManifests(src, GetDataDir(), true);
                });
                if (SUCCEEDED(com)) ::CoUninitialize();
                return rc;
            }
            if (cmd.Task() == 13) { // sc
                InitAPITarget(cmd.Param(L"qvs"));
                const auto line = [](FILE* f) {
                    return [f](const std::wstring& s) {
                        std::fwprintf(f, L"%ls\n", s.c_str());
                        std::fflush(f);
                    };
                };
                TSchCmpTaskArgs a{cmd.Param(L"srcconn"), cmd.Param(L"srcname"),  cmd.Param(L"srcrules"),
                                  cmd.Param(L"dstconn"), cmd.Param(L"dstname"),  cmd.Param(L"dstrules"),
                                  cmd.Param(L"scflags"), cmd.Param(L"igntypes"), cmd.Param(L"action"),
                                  cmd.Param(L"outfile"), cmd.Param(L"logfile")};
                return SchemaCompareFromCmdLine(a, {line(stdout), line(stderr)});
            }
            if (cmd.Task() == 12) { // dc
                InitAPITarget(cmd.Param(L"qvs"));
                const TDcTaskArgs a{cmd.Param(L"srcconn"), cmd.Param(L"dstconn"), cmd.Param(L"srcname"),
                                    cmd.Param(L"dstname"), cmd.Param(L"outfile"), cmd.Param(L"dcflags")};
                return DataCompareFromCmdLine(a, {line(stdout), line(stderr)});
            }
            if (cmd.Task() == 5) { // scs
                InitAPITarget(cmd.Param(L"qvs"));
                const auto line = [](FILE* f) {
                    return [f](const std::wstring& s) {
                        std::fwprintf(f, L"%ls\n", s.c_str());
                        std::fflush(f);
                    };
                };
                try {
                    const int rc = ScsJobFromCmdLine(cmd, {line(stdout), line(stderr)});
                    FreeSCSProject();
                    return rc;
                } catch (const std::exception& e) {
                    line(stdout)(L"Exception: " + ExceptionText(e));
                    FreeSCSProject();
                    return 10;
                }
            }
            std::fwprintf(stderr, L"The task \"%ls\" is not part of this build.\n", CmdLineVerbs[cmd.Task() - 1]);
            std::fflush(stderr);
            return 102;
        });
}
} // namespace engine_exports

} // namespace qv

using namespace qv;

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            InstallWin32Seams();
            InstallCrashHook();
            UseProductPrefsMessages();
            LogInit();
            SetMenuIconLookup(&CommandIconStem);
            GuardBoundary([] { return std::wstring(L"StartModules"); },
                          [] { StartModules(EngineModules(), EngineModuleEnv()); });
            TraceTitled(L"Prefs", L"Attach");
            GuardBoundary([] { return std::wstring(L"AttachUnitInit"); }, [] { AttachUnitInit(); });
            break;
        case DLL_PROCESS_DETACH:
            if (reserved) {
                // The process is ending, under the loader's lock, and the system has ended its other
                // threads already: a join, a lock one of them held or a message to one of their
                // windows would wait for ever (the host's window would stay and its process with
                // it). Only what needs no other thread is done; the rest goes with the process.
                GuardBoundary([] { return std::wstring(L"AttachProcessEnding"); }, [] { AttachProcessEnding(); });
                TraceTitled(L"Prefs", L"Detach");
                RemoveCrashHook();
                break;
            }
            StopModules(EngineModules());
            GuardBoundary([] { return std::wstring(L"FreeTargetAssistPan"); }, [] { FreeTargetAssistPan(); });
            GuardBoundary([] { return std::wstring(L"FreeTextPreview"); }, [] { FreeTextPreview(); });
            // The .NET add-ins' runtime may be gone: their objects are dropped, not released.
            AdoNetLibClosing = true;
            GuardBoundary([] { return std::wstring(L"FreeMultiConnManager"); }, [] { FreeMultiConnManager(); });
            FreeAPITarget();
            GuardBoundary([] { return std::wstring(L"AttachUnitFinal"); }, [] { AttachUnitFinal(); });
            GuardBoundary([] { return std::wstring(L"FreeHoverState"); }, [] { FreeHoverState(); });
            // The intercepted menu slot goes back to the host, and so do the client-library intercepts
            // and the add-in's editor interface.
            FreePopupUnit();
            GuardBoundary([] { return std::wstring(L"FreeDbIntercepts"); }, [] { FreeDbIntercepts(); });
            GuardBoundary([] { return std::wstring(L"ReleaseASE"); }, [] { ReleaseASE(); });
            // Every window class the library registered goes with it: the host must not be able to
            // make a window on a procedure that is gone.
            UnregisterModuleClasses();
            TraceTitled(L"Prefs", L"Detach");
            RemoveCrashHook();
            break;
        default:
            break;
    }
    return TRUE;
}
