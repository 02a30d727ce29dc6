// What the whole system agrees on: where its files are, the names of its files, windows,
// window properties, registry key and components, and the list of tool windows that want
// to hear about targets and background operations.
#pragma once
#include <cstdint>
#include <string>
#include "foundation/SysSeams.h"

namespace qv {

// The library was entered through AttachWindow (API mode); set there, cleared by PrefsInit.
extern bool AttachedMode;
// A command-line task without user interface runs (set by ProcessCmdLine).
extern bool CmdLineMode;

// Windows, properties, registry.
constexpr const wchar_t* SrvWndClass = L"STATIC";
constexpr const wchar_t* ClientWndClass = L"STATIC";
constexpr const wchar_t* ScannerWndClass = L"STATIC";
constexpr const wchar_t* SrvWndTitle = L"TQuorvaneServer";
constexpr const wchar_t* ClientWndTitle = L"TQuorvaneClient";
constexpr const wchar_t* ScannerWndTitle = L"TQuorvaneScanner";
constexpr const wchar_t* ProductRegKey = L"SOFTWARE\\Fenwarden Technologies, Inc.\\Quorvane\\9.0";
constexpr const wchar_t* RegAllUsers = L"AllUsers";                  // HKLM, 32-bit view
constexpr const wchar_t* RegIgnoreTargets = L"IgnoreTargets";        // HKCU
constexpr const wchar_t* RegAllowTargets = L"AllowTargets";          // HKCU
constexpr const wchar_t* TargetPropName = L"Subclass.QV.Target";     // + module suffix
constexpr const wchar_t* PanPropName = L"Subclass.Pan";              // + module suffix
constexpr const wchar_t* FormPropName = L"Subclass.Form";            // no suffix
constexpr const wchar_t* MainFormPropName = L"Subclass.QV.MainForm"; // + module suffix
constexpr const wchar_t* LogErrorExportName = L"LogError";

// Resources.
constexpr const wchar_t* IconSmallXP = L"iconSrvTray0";
constexpr const wchar_t* IconSmall = L"iconSrvTray2";
constexpr const wchar_t* IconLarge = L"iconSrvApp2";
constexpr const wchar_t* BmpLabelQV0 = L"labelQV0";
constexpr const wchar_t* BmpLabelQV1 = L"labelQV1";
constexpr const wchar_t* BmpLightBulb0 = L"bmpLightBubble0";
constexpr const wchar_t* BmpLightBulb1 = L"bmpLightBubble1";

// Folders and files.
constexpr const wchar_t* DataSubDir = L"data\\";
constexpr const wchar_t* SqlRefSubDir = L"sqlref\\";
constexpr const wchar_t* ProductDirName = L"Quorvane";
constexpr const wchar_t* OptionsFileName = L"Quorvane.qvs";
constexpr const wchar_t* SetupOptionsFileName = L"Quorvane.setup.qvs";
constexpr const wchar_t* DTMapFileName = L"QuorvaneDTMap.xml";
constexpr const wchar_t* DiagramThemesFileName = L"dbdiagram.themes";
// The engine library of this build's bitness, the one every module of the process loads or
// looks up: a 32-bit host loads "QuorvanePrefs.dll".
constexpr const wchar_t* CoreLibName = sizeof(void*) == 8 ? L"QuorvanePrefs64.dll" : L"QuorvanePrefs.dll";
// The hook library beside it, of the same bitness: the resident server maps it into GUI
// processes, and the editors and the command-line tool load it to attach.
constexpr const wchar_t* HookLibName = sizeof(void*) == 8 ? L"Quorvane64.dll" : L"Quorvane.dll";
// The data folder's folder of the PostgreSQL client library (libpq.dll) for this build's
// bitness: a library loads only into a process of its own bitness, and the 32-bit and 64-bit
// engines share one data folder.
constexpr const wchar_t* PgClientSubDir = sizeof(void*) == 8 ? L"PGx64\\" : L"PGx86\\";
constexpr const wchar_t* EditorExeName = L"Scrivlet64.exe";
constexpr const wchar_t* ExtIdeExeName = L"qvExtIDE.exe";
constexpr const wchar_t* AddinSmsDll = L"Quorvane.Sms.dll";
constexpr const wchar_t* AddinDbmDll = L"Quorvane.Dbm.dll";
constexpr const wchar_t* AddinAseDll = L"Quorvane.Ase.dll";
constexpr const wchar_t* AddinDexDll = L"Quorvane.Dex.dll";
constexpr const wchar_t* AddinMsoDll = L"Quorvane.Mso.dll";
constexpr const wchar_t* AddinMwb64Dll = L"Quorvane.mwb64.dll";
constexpr const wchar_t* AddinDex4Dll = L"Quorvane.Dex4.dll";
constexpr const wchar_t* AddinDocMngDll = L"Quorvane.DocMng.dll";
constexpr const wchar_t* LogFileShortName = L"Quorvane.log";
constexpr const wchar_t* HistoryFileName = L"Quorvane.qvh";
constexpr const wchar_t* ServerExeName = L"Quorvane.exe";
constexpr const wchar_t* ManualFileName = L"Quorvane.pdf";
constexpr const wchar_t* CmdExeName = L"qvcmd.exe";
constexpr const wchar_t* ExtensionsFileName = L"qvDbMgmt.sep";
constexpr const wchar_t* IniFileShortName = L"Quorvane.ini";

// COM programmatic identifiers and class identifiers of the add-in classes.
constexpr const wchar_t* ProgIdSqlClient = L"Quorvane.CSqlClient";
constexpr const wchar_t* ProgIdSmsAddin = L"Quorvane.CSmsAddin";
constexpr const wchar_t* ProgIdAseDbManager = L"Quorvane.Ase.DbManager";
constexpr const wchar_t* ProgIdDbmDbManager = L"Quorvane.Dbm.DbManager";
constexpr const wchar_t* ProgIdMsoAddin = L"Quorvane.Mso.Addin";
constexpr const wchar_t* ClsIdSqlClient = L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A101}";
constexpr const wchar_t* ClsIdSmsAddin = L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A102}";
constexpr const wchar_t* ClsIdAseDbManager = L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A103}";
constexpr const wchar_t* ClsIdDbmDbManager = L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A104}";
constexpr const wchar_t* ClsIdMsoAddin = L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A105}";

// Web endpoints of the update check and the error report.
constexpr const wchar_t* WebHost = L"updates.quorvane.invalid";
constexpr const wchar_t* ErrorServicePath = L"support/errorservice.php";
constexpr const wchar_t* VersionFileUrl = L"http://updates.quorvane.invalid/version.txt";

// Searched as prefixes in comments, ignoring case.
extern const wchar_t* const TaskMarkers[4];
// Verbs of the command-line export; command number = index + 1.
extern const wchar_t* const CmdLineVerbs[16];
// By a target's execution state 0..5: the running-queries pane's name and command.
extern const wchar_t* const BgProcNames[6];
extern const int BgProcCmds[6];

bool IsEditorExe();
bool IsExtIdeExe();
// The file name of the process's executable (the host program when the engine is loaded into one).
std::wstring GetExeName();
// The folder of the module holding this code + "\"; in a program "data\" is appended.
std::wstring GetDataDir();
// GetDataDir less "data\" unless the library runs attached in API mode.
std::wstring GetAppDir();
// major.minor of the module's file version.
std::wstring GetShortVer();
// A per-user folder (created when missing), ending in "\"; the data folder in API mode.
std::wstring GetUserDir(const std::wstring& sub, std::wstring& cache);
std::wstring GetUserVerDir();
std::wstring GetScheduleDir();
std::wstring GetBackupDir();
std::wstring GetCodeRepoDir();
std::wstring GetIniFile();
// The user root (application-data folder + "Quorvane\"); with no application-data
// folder, a "Quorvane" folder in the user's own home or profile folder.
std::wstring GetUserRootDir();
// AttachWindow calls this when it switches into API mode.
void ResetUserVerDirCache();
// Clears every cache (tests that change the seams).
void ResetFolderCaches();

// The tool-window list; duplicates allowed.
constexpr unsigned WM_APP_TOOLNOTIFY = 0x812D;
void AddNotifyWnd(HWND wnd);
// Removes every entry equal to wnd.
void RemoveNotifyWnd(HWND wnd);
// Sends to every window in order; the first non-zero answer, 0 when all answer 0.
std::intptr_t NotifyWnds(int code, const void* sender);

} // namespace qv
