/*
 * Runs the editor's main window: an MDI frame whose child documents appear as tabs or overlapping
 * windows, with menus, tool bars and a status bar around them. Show builds it in a fixed order and
 * opens the command line's files, and a posted message then restores the rest. WndProc receives
 * input and passes commands on by id range to the engine, the hooks or OnCommand, while
 * CommandState answers for menus and bars whether an id is enabled or checked. FFrames owns the
 * documents in tab order, and FCurrentEditor holds the memo last used. Indexes are zero-based
 * inside and one-based in the document interface.
 */
#include "editors/win/ScrivletMain.h"
#include "ui/synedit/StyledExport.h"
#include "foundation/UserFile.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "Scintilla.h"
#include "attach/win/AppIntf.h"
#include "attach/win/TargetIntf.h"
#include "editors/EditorRules.h"
#include "editors/win/EditFrm.h"
#include "editors/win/EditorBars.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/EditorPrint.h"
#include "editors/textproc/win/EditorOptionsDlg.h"
#include "editors/win/SingleInst.h"
#include "editors/win/qvPrefIntf.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/win/MyShellApi.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/synedit/SettingsFile.h"
#include "ui/synedit/KeyMap.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr const wchar_t* kMainClass = L"TSyntEditMain";
constexpr UINT_PTR kTimerCheck = 1;
constexpr int idClient = 100, idStatus = 101;

// Menu and command ids of the window's own commands (the engine's are 60894 and up).
enum : UINT {
    // The order matters: CommandState tests runs of neighbouring ids, from cmZoomIn to
    // cmZoomReset, cmCascade to cmArrange and cmFind to cmWordPrior. An id put inside such a run
    // takes on its enabling rule.
    cmNew = 40001,
    cmOpen,
    cmSave,
    cmSaveAs,
    cmSaveAll,
    cmClose,
    cmCloseAll,
    cmExit,
    cmUndo,
    cmRedo,
    cmCut,
    cmCopy,
    cmPaste,
    cmDelete,
    cmSelectAll,
    cmWordWrap,
    cmZoomIn,
    cmZoomOut,
    cmZoomReset,
    cmMdiView,
    cmShowUrls,
    cmCascade,
    cmTileH,
    cmTileV,
    cmArrange,
    cmNextDoc,
    cmEditorOptions,
    cmSyntaxColours,
    cmAbout,
    cmOptions,
    cmIndent,
    cmUnindent,
    cmShowCtrl,
    cmFolding,
    cmSplit,
    cmPageSetup,
    cmPrintSetup,
    cmPreview,
    cmPrint,
    cmToUtf8,
    cmFromUtf8,
    cmFind,
    cmFindAgain,
    cmReplace,
    cmWordNext,
    cmWordPrior,
    cmTextProcessorOptions,
    cmIncSearch = 40050, // Ctrl+E in the program's accelerators
    cmRunTextGroup,      // the Search menu's text processor dialog
    cmSyncEdit,          // the Search tool bar's Sync Edit
    cmAlignLines,        // Edit: the selected lines aligned at a token
    cmReplaceTabs,       // Search: tabs to blanks
    cmGotoLine,          // Search: Alt+G
    cmMinimizeAll,       // Window: every document window minimized (MDI)
    cmExportRtf,         // File: the document with its colours as rich text
    cmExportHtml,        // File: ... as HTML
    cmCopyRtf,           // Edit: the selection on the clipboard as rich text too
    cmUsersGuide,        // Help: the manual beside the program
    cmKeyMapping,        // Options: the memo's key strokes
    cmEncoding0 = 40100, // + coding tag 0..3
    cmFormat0 = 40110,   // + line format tag 0..3
    // The submenu's greyed "(empty)" item uses this id plus 99, well clear of the recent files'
    // own indexes.
    cmReopen0 = 40200,   // + MRU index
    cmCharset0 = 40300,  // + index in kCharsets
    cmMemo0 = 40500,     // + the memo's command number - 300 (ui/synedit/KeyMap.h, 300..499)
    cmCodePage0 = 42000, // + index in FCodePages (41000..41999 are the text processors' and the macros')
    cmLastOwn = 42999,
};
// Commands are told apart by range alone, so an overlap would send a menu item to the wrong
// handler without a sign of it. Checking at compile time catches a range that has grown into its
// neighbour.
static_assert(cmTextProcessorOptions < cmIncSearch && cmMinimizeAll < cmEncoding0 && cmCodePage0 > kMacroLastId &&
                  cmCharset0 + 100 < cmMemo0 && cmMemo0 + 200 <= kTextProcessorFirstId &&
                  kTextProcessorFirstId > cmCharset0 + 100,
              "the menus' own ranges and the hooks' ranges must not overlap");

struct TCharsetItem {
    const wchar_t* caption; // nullptr: a separator
    int tag;
};
// An item's place in this table is its menu id less cmCharset0: Greek stands at index 6, so its id
// is 40306 and choosing it passes tag 161 on. Separators use up an index too, though their menu
// entry has the id 0.
const TCharsetItem kCharsets[] = {
    {L"Default", 1},       {nullptr, -1},     {L"Western", 0},   {L"Cirillic", 204}, {L"Hebrew", 177},
    {L"Arabic", 178},      {L"Greek", 161},   {L"Turkish", 162}, {L"Baltic", 186},   {L"Central Europe", 238},
    {L"Vietnamese", 163},  {nullptr, -1},     {L"JOHAB", 130},   {L"THAI", 222},     {L"GB2312", 134},
    {L"CHINESEBIG5", 136}, {L"SHIFTJI", 128}, {L"HANGEUL", 129}, {nullptr, -1},      {L"MAC", 77},
    {L"OEM", 255},         {L"Symbol", 2},
};
constexpr UINT kCharsetCount = sizeof(kCharsets) / sizeof(kCharsets[0]);

// Buttons with a picture of 0 or more belong to this window, and -1 marks the engine's, whose
// hints ApplyEngineCaptions may replace. An entry with id 0 separates groups. The buttons ending
// in true are commands for which CommandState also works out a checked state.
std::vector<TBarDef> EditorBarDefs() {
    return {
        {L"ToolBarMain",
         L"Main",
         {{cmNew, epNew, L"New (Ctrl+N)"},
          {cmOpen, epOpen, L"Open (Ctrl+O)"},
          {cmdRecentDocuments, -1, L"Recent Documents..."},
          {0, 0, nullptr},
          {cmSave, epSave, L"Save (Ctrl+S)"},
          {cmSaveAll, epSaveAll, L"Save All"},
          {0, 0, nullptr},
          {cmPrint, epPrint, L"Print"},
          {0, 0, nullptr},
          {kZoomBoxId, 0, L"Zoom"}}},
        {L"ToolBarEdit",
         L"Edit",
         {{cmUndo, epUndo, L"Undo (Ctrl+Z)"},
          {cmRedo, epRedo, L"Redo (Ctrl+Shift+Z)"},
          {0, 0, nullptr},
          {cmCopy, epCopy, L"Copy (Ctrl+C)"},
          {cmCut, epCut, L"Cut (Ctrl+X)"},
          {cmPaste, epPaste, L"Paste (Ctrl+V)"},
          {cmDelete, epDelete, L"Delete"},
          {0, 0, nullptr},
          {cmUnindent, epUnindent, L"Unindent (Shift+Tab)"},
          {cmIndent, epIndent, L"Indent (Ctrl+Tab)"},
          {0, 0, nullptr},
          {cmWordWrap, epWordWrap, L"Word Wrap", true},
          {cmShowCtrl, epControlChars, L"Show Control Characters", true},
          {cmFolding, epFolding, L"Toggle Folding", true},
          {cmSplit, epSplit, L"Split View", true}}},
        {L"ToolBarSearch",
         L"Search",
         {{cmFind, epFind, L"Find (Ctrl+F)"},
          {cmFindAgain, epFindAgain, L"Search Again (F3)"},
          {cmReplace, epReplace, L"Replace (Ctrl+H)"},
          {0, 0, nullptr},
          {cmWordNext, epWordNext, L"Find Current Word Next (Alt+Right)"},
          {cmWordPrior, epWordPrior, L"Find Current Word Prior (Alt+Left)"},
          {0, 0, nullptr},
          {cmSyncEdit, epSyncEdit, L"Sync Edit: the selection's repeated words edited together", true}}},
        {L"ToolBarMacros",
         L"Macros",
         {{kMacroPlayId, epPlay, L"Play the last macro"},
          {0, 0, nullptr},
          {kMacroRecordId, epRecord, L"Record a macro"},
          {kMacroStopId, epStop, L"Stop recording"},
          {kMacroCancelId, epCancel, L"Cancel recording"}},
         false},
        {L"ToolBarDBContext",
         L"Database Context",
         {{cmdConnect, -1, L"Connect"},
          {cmdRefreshCache, -1, L"Refresh Cache"},
          {0, 0, nullptr},
          {kDbBoxId, 0, L"Database"},
          {0, 0, nullptr},
          {cmdTaskManager, -1, L"Task Manager"},
          {cmdSessionMonitor, -1, L"Session Monitor"},
          {cmdTabManager, -1, L"Tab Manager"}}},
        {L"ToolBarDBTools",
         L"Database Tools",
         {{cmdShowAssistance, -1, L"Code Assistance"},
          {cmdShowSqlReference, -1, L"SQL Reference"},
          {cmdShowCodeStructure, -1, L"Code Structure"},
          {cmdShowBirdView, -1, L"Code Bird View"},
          {0, 0, nullptr},
          {cmdRepositoryBrowser, -1, L"Repository Browser..."},
          {cmdScriptDdl, -1, L"Script Object DDL"},
          {cmdScriptData, -1, L"Script Table/View Data"},
          {0, 0, nullptr},
          {cmdCheckSpelling, -1, L"Check spelling"},
          {cmdCheckSyntax, -1, L"Parse code for syntax errors"},
          {0, 0, nullptr},
          {cmdExecute, -1, L"Execute SQL Code (F5)"},
          {cmdCancelExecution, -1, L"Cancel Code Execution"},
          {cmdExecuteMultiServer, -1, L"Execute SQL (Multi-Server)..."},
          {cmdSqlHistory, -1, L"Show SQL History"},
          {cmdScheduleSql, -1, L"Schedule SQL..."},
          {cmdExecutionPlan, -1, L"Show Execution Plan"},
          {0, 0, nullptr},
          {cmdDatabaseExplorer, -1, L"Database Explorer"}}},
        {L"ToolBarScrivletTools",
         L"Database Code Tools",
         {{cmdFormat, -1, L"Format Code"},
          {cmdCommentLines, -1, L"Comment Lines"},
          {cmdCommentBlock, -1, L"Comment Block"},
          {cmdUncomment, -1, L"Uncomment"},
          {0, 0, nullptr},
          {cmdJumpToBracket, -1, L"Jump to Matching Bracket"}}},
        {L"ToolBarDBProTools",
         L"Database Pro Tools",
         {{cmdImportExcel, -1, L"Import from Excel (XLS, CSV, XML)..."},
          {cmdImportXml, -1, L"Import Data from XML or JSON Schema..."},
          {cmdExportXml, -1, L"Export Data to XML or JSON Schema..."},
          {cmdTransferData, -1, L"Transfer Data..."},
          {0, 0, nullptr},
          {cmdDatabaseModel, -1, L"Database Modeling, Graphical Data access and Data Flow Diagrams"},
          {0, 0, nullptr},
          {cmdCodeGenerator, -1, L"SQL Code Generator..."},
          {cmdTestDataGenerator, -1, L"Test Data Generator..."},
          {cmdUnitTests, -1, L"Unit Tests..."},
          {cmdLoadGenerator, -1, L"Database Load Generator..."}}},
        {L"ToolBarDBSearchCompare",
         L"Database Search && Compare",
         {{cmdCompareCode, -1, L"Compare Code..."},
          {cmdCompareData, -1, L"Compare Data..."},
          {cmdCompareSchema, -1, L"Compare Schema"},
          {cmdCompareJobs, -1, L"Compare Jobs..."},
          {0, 0, nullptr},
          {cmdQuickObjectSearch, -1, L"Quick Schema Object Search..."},
          {cmdCodeSearch, -1, L"Code Search & Replace (Multi-Server)..."},
          {cmdDataSearch, -1, L"Data Search & Replace (Multi-Server)..."},
          {cmdContextSearch, -1, L"Context SQL Search"}}},
    };
}

// Held for the whole process. While a handler is set, Ask, AskSaveChanges and ReportError call it
// in place of a message box, so code can run the window without a user.
TSyntEditMain::TAskHandler& AskHandler() {
    static TSyntEditMain::TAskHandler h;
    return h;
}
TSyntEditMain::TSaveNameHandler& SaveNameHandler() {
    static TSyntEditMain::TSaveNameHandler h;
    return h;
}

HWND memoOf(const TEditorFrame* f) { return f ? f->Master() : nullptr; }

// BuildMenus and ApplyEngineCaptions recognise a separator by its null caption, so a separator
// needs both fields empty.
struct TEngineItem {
    UINT cmd; // 0: a separator
    const wchar_t* caption;
};
// The Database menu: the engine's commands a user of this window reaches most.
const TEngineItem kDatabaseMenu[] = {
    {cmdConnect, L"&Connect...\tCtrl+Alt+C"},
    {cmdRefreshCache, L"&Refresh Cache"},
    {0, nullptr},
    {cmdExecute, L"&Execute SQL Code\tF5"},
    {cmdCancelExecution, L"Cancel Code E&xecution"},
    {cmdCheckSyntax, L"Check SQL &Syntax"},
    {cmdSqlHistory, L"Show SQL &History"},
    {0, nullptr},
    {cmdDatabaseExplorer, L"Database E&xplorer"},
    {cmdShowCodeStructure, L"Code S&tructure"},
    {cmdShowSqlReference, L"SQL Re&ference"},
    {0, nullptr},
    {cmdFormat, L"&Format Code"},
    {cmdCommentLines, L"Co&mment Lines"},
    {cmdUncomment, L"&Uncomment"},
    {0, nullptr},
    {cmdScriptDdl, L"Script Object &DDL"},
    {cmdScriptData, L"Script Table/View D&ata"},
    {cmdTaskManager, L"Task &Manager"},
    {cmdSessionMonitor, L"Session M&onitor"},
};

// The manual beside the program.
std::wstring UsersGuidePath() {
    wchar_t exe[MAX_PATH * 2] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    std::wstring dir(exe, n);
    // Cuts after the last separator. If there were none, npos + 1 wraps to 0 and the whole string
    // goes, leaving a bare file name.
    dir.erase(dir.find_last_of(L"\\/") + 1);
    return dir + L"Quorvane.pdf";
}

// An empty result stands for Cancel as well as for a failed dialog; callers treat both as nothing
// chosen.
std::wstring FileDialog(HWND owner, bool save, const std::wstring& start) {
    wchar_t buf[MAX_PATH * 4] = {};
    // copy writes no terminator, so the buffer has to start zeroed and the name has to be shorter
    // than it. A longer name is dropped and the dialog opens without one.
    if (!start.empty() && start.size() < MAX_PATH * 4) start.copy(buf, start.size());
    OPENFILENAMEW of{sizeof(of)};
    of.hwndOwner = owner;
    of.lpstrFilter = L"SQL Files (*.sql,*.ddl)\0*.sql;*.ddl\0Text Files (*.txt)\0*.txt\0All files\0*.*\0";
    of.lpstrFile = buf;
    of.nMaxFile = MAX_PATH * 4;
    of.lpstrDefExt = L"sql";
    // Opening requires an existing file, while saving asks before it replaces one.
    of.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL ok = save ? ::GetSaveFileNameW(&of) : ::GetOpenFileNameW(&of);
    return ok ? std::wstring(buf) : std::wstring();
}

} // namespace

// Until the frame knows its window (during creation) the frame's default answers; a failing
// handler is answered with 0.
struct TSyntEditMain::TMainWnd final : TSmallWnd {
    explicit TMainWnd(TSyntEditMain& m) : TSmallWnd(L"Main window", TFaultAnswer::Zero), main(m) {}
    TSyntEditMain& main;
    HWND Create(const std::wstring& caption, const TWindowBox& box, HMENU menu) {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
        wc.lpszClassName = kMainClass;
        if (!CreateWnd(wc, WS_EX_ACCEPTFILES, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, box.left, box.top, box.width,
                       box.height, nullptr))
            return nullptr;
        ::SetWindowTextW(wnd, caption.c_str());
        if (menu) ::SetMenu(wnd, menu);
        return wnd;
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The frame learns its handle only when Create has returned, so the messages sent during
        // creation do not reach a half-built frame. The same test catches those that come after
        // WM_DESTROY has set the handle to null.
        if (main.Handle() != wnd) return ::DefFrameProcW(wnd, nullptr, msg, wParam, lParam);
        return main.WndProc(msg, wParam, lParam);
    }
};

void TSyntEditMain::SetAskHandler(TAskHandler h) { AskHandler() = std::move(h); }
void TSyntEditMain::SetSaveNameHandler(TSaveNameHandler h) { SaveNameHandler() = std::move(h); }

// Writes the memo's text with its styles to a file of the user's choice. The whole output is built
// in memory first and then written in one call; Cancel or an empty name ends the export without a
// message.
void TSyntEditMain::ExportDocument(TEditorFrame* f, HWND memo, bool html) {
    if (!f || !memo) return;
    // The document's own name with the format's extension, in the document's folder.
    std::wstring name = f->IsNewFile() ? f->Title() : f->FileName();
    const std::size_t dot = name.find_last_of(L'.'), slash = name.find_last_of(L"\\/");
    // A dot counts as the start of an extension only after the last separator: "C:\a\q1.sql"
    // becomes "C:\a\q1.html", while "C:\my.dir\query" keeps its folder's dot and just gains the
    // extension.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) name.erase(dot);
    name += html ? L".html" : L".rtf";
    bool ok = false;
    // A set handler takes the place of the save dialog, as it does in SaveFrame.
    if (SaveNameHandler()) {
        ok = SaveNameHandler()(name);
    } else {
        wchar_t buf[MAX_PATH * 4] = {};
        if (name.size() < MAX_PATH * 4) name.copy(buf, name.size());
        OPENFILENAMEW of{sizeof(of)};
        of.hwndOwner = FWnd;
        of.lpstrFilter = html ? L"HTML files (*.htm, *.html)\0*.htm;*.html\0All files (*.*)\0*.*\0"
                              : L"Rich text files (*.rtf)\0*.rtf\0All files (*.*)\0*.*\0";
        of.lpstrFile = buf;
        of.nMaxFile = MAX_PATH * 4;
        of.lpstrDefExt = html ? L"HTML" : L"RTF";
        of.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        ok = ::GetSaveFileNameW(&of) != 0;
        if (ok) name = buf;
    }
    if (!ok || name.empty()) return;
    std::string utf8;
    std::vector<uint8_t> styles;
    TExportLook look;
    MemoStyledText(memo, false, utf8, styles, look);
    const std::string bytes = html ? StyledHtml(utf8, styles, look, f->Title()) : StyledRtf(utf8, styles, look);
    if (const std::wstring error = WriteUserFile(name, bytes); !error.empty()) ReportError(error);
}

bool TSyntEditMain::RegisterClasses(HINSTANCE inst) {
    // The frame's own class is registered with its first window (TMainWnd).
    if (!TEditorFrame::RegisterDocumentClass(inst)) return false;
    // Loads the common controls for tool bars, status bars and tooltips, which must be registered
    // before Show creates the status bar.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    return true;
}

// The ANSI codec is installed here so that it is in place before Show loads a file.
TSyntEditMain::TSyntEditMain(const std::wstring& settingsFile) : FSettingsFile(settingsFile) { InstallAnsiCodecWin(); }

// Takes a snapshot of what header and footer lines can show. Date and time are those of the call,
// in the user's regional format, so a preview left open keeps the time it was opened at.
TPrintContext TSyntEditMain::PrintContextOf(TEditorFrame* f) {
    TPrintContext ctx;
    if (!f) return ctx;
    ctx.hasDocument = true;
    ctx.title = f->Title();
    ctx.fileName = f->FileName();
    ctx.conn = f->ConnInfo();
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    wchar_t d[64] = {}, t[64] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, 64);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, t, 64);
    ctx.date = d;
    ctx.time = t;
    return ctx;
}

TSyntEditMain::~TSyntEditMain() {
    // The callbacks given to the hooks and to the search capture this window, and those parts
    // outlive it. They are cleared first so that nothing set off by the destruction below calls
    // back.
    EditorHookOnMacroRecording(nullptr);
    KeepMemoSearchWindowOpen(nullptr, nullptr);
    CloseMemoSearchWindow();
    SetSearchPrompts({});
    // Reached with a live window only when it was not closed in the usual way. The closing flag
    // and the cleared modified marks keep the documents from asking to be saved.
    if (FWnd && ::IsWindow(FWnd)) {
        FClosing = true;
        for (auto& f : FFrames) f->SetModified(false);
        ::DestroyWindow(FWnd);
    }
    if (FStatusFont) ::DeleteObject(FStatusFont);
}

IqvApplication* TSyntEditMain::AppIntf() {
    // A null answer is not remembered, so the engine is asked again at the next call until it is
    // there; after that the pointer is reused.
    if (!FAppIntfAsked) {
        FAppIntf = CallGetAppIntf();
        FAppIntfAsked = FAppIntf != nullptr;
    }
    return FAppIntf;
}

namespace {

struct TMenuItem {
    UINT id; // 0: a separator
    const wchar_t* caption;
};

// The menu id of one of the memo's own commands.
constexpr UINT MemoCmd(int ec) { return cmMemo0 + UINT(ec - 300); }

// Makes a popup from a list, with id 0 giving a separator. The caller owns the menu until it is
// attached to another one, after which it is destroyed with that one; StatusClick, which attaches
// it to nothing, destroys it itself.
HMENU PopupOf(std::initializer_list<TMenuItem> items) {
    HMENU m = ::CreatePopupMenu();
    for (const TMenuItem& it : items) ::AppendMenuW(m, it.id ? MF_STRING : MF_SEPARATOR, it.id, it.caption);
    return m;
}

void AddPopup(HMENU bar, HMENU popup, const wchar_t* caption) {
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption);
}

} // namespace

// Builds the menu bar once. The menus whose content changes later are kept in members: the recent
// files, code pages, rule groups, macros, database and window menus. Keys in the captions are text
// only; Accelerators holds the bindings of this window.
void TSyntEditMain::BuildMenus() {
    FMenu = ::CreateMenu();
    FReopenMenu = ::CreatePopupMenu();
    HMENU file = PopupOf({{cmNew, L"&New\tCtrl+N"}, {cmOpen, L"&Open...\tCtrl+O"}});
    AddPopup(file, FReopenMenu, L"&Reopen");
    ::AppendMenuW(file, MF_STRING, cmdRecentDocuments, L"Recent &Documents...");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, cmSave, L"&Save\tCtrl+S");
    ::AppendMenuW(file, MF_STRING, cmSaveAs, L"Save &As...");
    ::AppendMenuW(file, MF_STRING, cmSaveAll, L"Save A&ll");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AddPopup(file,
             PopupOf({{cmEncoding0 + tcAnsi, L"ANSI"},
                      {cmEncoding0 + tcUnicode, L"Unicode"},
                      {cmEncoding0 + tcSwappedUnicode, L"Swapped Unicode"},
                      {cmEncoding0 + tcUtf8, L"UTF-8"}}),
             L"File &Encoding");
    AddPopup(file,
             PopupOf({{cmFormat0 + lfDefault, L"Default"},
                      {cmFormat0 + lfWindows, L"Windows (CR/NL)"},
                      {cmFormat0 + lfMac, L"Macintosh (CR)"},
                      {cmFormat0 + lfUnix, L"Unix (NL)"}}),
             L"File &Format");
    HMENU charsets = ::CreatePopupMenu();
    // Separators get the id 0, so UpdateMenuState skips them, while the others carry their index
    // in the table.
    for (UINT i = 0; i < kCharsetCount; ++i)
        ::AppendMenuW(charsets, kCharsets[i].caption ? MF_STRING : MF_SEPARATOR,
                      kCharsets[i].caption ? cmCharset0 + i : 0, kCharsets[i].caption);
    AddPopup(file, charsets, L"C&haracter Set");
    FCodePageMenu = ::CreatePopupMenu();
    BuildCodePageMenu(FCodePageMenu);
    AddPopup(file, FCodePageMenu, L"Code &Page");
    AddPopup(file, PopupOf({{cmToUtf8, L"Text to UTF8"}, {cmFromUtf8, L"UTF8 to Text"}}), L"Con&vert Text");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, cmExportRtf, L"Export to &RTF...");
    ::AppendMenuW(file, MF_STRING, cmExportHtml, L"Export to &HTML...");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, cmPageSetup, L"Page Set&up...");
    ::AppendMenuW(file, MF_STRING, cmPrintSetup, L"Print Se&tup...");
    ::AppendMenuW(file, MF_STRING, cmPreview, L"Print Pre&view");
    ::AppendMenuW(file, MF_STRING, cmPrint, L"&Print...");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, cmClose, L"&Close\tCtrl+F4");
    ::AppendMenuW(file, MF_STRING, cmCloseAll, L"Clos&e All");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, cmExit, FReadOnly ? L"E&xit\tEsc" : L"E&xit");
    AddPopup(FMenu, file, L"&File");
    AddPopup(FMenu,
             PopupOf({{cmUndo, L"&Undo\tCtrl+Z"},
                      {cmRedo, L"&Redo\tCtrl+Shift+Z"},
                      {0, nullptr},
                      {cmCut, L"Cu&t\tCtrl+X"},
                      {cmCopy, L"&Copy\tCtrl+C"},
                      {cmPaste, L"&Paste\tCtrl+V"},
                      {cmDelete, L"&Delete"},
                      {cmCopyRtf, L"Copy as R&TF"},
                      {0, nullptr},
                      {cmSelectAll, L"Select &All\tCtrl+A"},
                      {0, nullptr},
                      {cmIndent, L"&Indent\tCtrl+Tab"},
                      {cmUnindent, L"U&nindent\tShift+Tab"},
                      {0, nullptr},
                      {MemoCmd(ecWordLowerCase), L"Word &Lower Case"},
                      {MemoCmd(ecWordUpperCase), L"Word Upp&er Case"}}),
             L"&Edit");
    // The rule groups by category, filled as the submenu opens.
    FTextProcMenu = ::CreatePopupMenu();
    // Fetched by position, so Edit has to remain the second popup on the bar, or the items below
    // would land in another menu.
    HMENU edit = ::GetSubMenu(FMenu, 1);
    AddPopup(edit, PopupOf({{MemoCmd(ecSortLinesAsc), L"&Ascending"}, {MemoCmd(ecSortLinesDesc), L"&Descending"}}),
             L"S&ort Lines");
    AddPopup(edit, PopupOf({{MemoCmd(ecMoveLinesUp), L"&Up"}, {MemoCmd(ecMoveLinesDown), L"&Down"}}), L"&Move Lines");
    ::AppendMenuW(edit, MF_STRING, cmAlignLines, L"Align Li&nes...");
    ::AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
    AddPopup(edit, FTextProcMenu, L"Te&xt Processor");
    ::AppendMenuW(edit, MF_STRING, cmIncSearch, L"&Incremental Search\tCtrl+E");
    AddPopup(FMenu,
             PopupOf({{cmFind, L"&Find...\tCtrl+F"},
                      {cmFindAgain, L"Search &Again\tF3"},
                      {cmReplace, L"&Replace...\tCtrl+H"},
                      {cmRunTextGroup, L"&Text Processor..."},
                      {0, nullptr},
                      {cmReplaceTabs, L"Replace TA&Bs"},
                      {0, nullptr},
                      {cmWordNext, L"Find Current Word &Next\tAlt+Right"},
                      {cmWordPrior, L"Find Current Word &Prior\tAlt+Left"},
                      {0, nullptr},
                      {cmGotoLine, L"&Go to Line Number...\tAlt+G"}}),
             L"&Search");
    AddPopup(FMenu,
             PopupOf({{cmShowCtrl, L"Show &Control Characters"},
                      {cmWordWrap, L"&Word Wrap"},
                      {cmFolding, L"Toggle &Folding"},
                      {MemoCmd(ecToggleFold), L"Toggle Co&llapse"},
                      {MemoCmd(ecFoldCurrent), L"Collapse S&election"},
                      {MemoCmd(ecUnfoldAll), L"Full &Expand"},
                      {MemoCmd(ecFoldAll), L"Full Colla&pse"},
                      {MemoCmd(ecFoldSelection), L"Collapse &in Selection"},
                      {MemoCmd(ecUnfoldSelection), L"Expand i&n Selection"},
                      {cmShowUrls, L"Show &URLs"},
                      {cmSplit, L"&Split View"},
                      {0, nullptr},
                      {cmZoomIn, L"Zoom &In"},
                      {cmZoomOut, L"Zoom &Out"},
                      {cmZoomReset, L"Zoom &100 %"},
                      {0, nullptr},
                      {cmMdiView, L"&MDI Interface"}}),
             L"&View");
    FMacroMenu = ::CreatePopupMenu(); // filled as it opens
    AddPopup(FMenu, FMacroMenu, L"&Macros");
    // Kept so that ApplyEngineCaptions can put the engine's own wording on these items once a
    // document has a target.
    HMENU db = FDatabaseMenu = ::CreatePopupMenu();
    for (const TEngineItem& it : kDatabaseMenu) {
        if (!it.caption)
            ::AppendMenuW(db, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(db, MF_STRING, static_cast<UINT_PTR>(it.cmd), it.caption);
    }
    AddPopup(FMenu, db, L"&Database");
    AddPopup(FMenu,
             PopupOf({{cmEditorOptions, L"&Editor..."},
                      {cmSyntaxColours, L"&Syntax Highlighting..."},
                      {cmKeyMapping, L"&Key Mapping..."},
                      {cmTextProcessorOptions, L"Advanced &Text Processor..."},
                      {0, nullptr},
                      {cmOptions, L"Quorvane &Options..."}}),
             L"&Options");
    // Also given to the MDI client as its window menu, which then appends the list of open
    // documents below these items.
    FWindowMenu = PopupOf({{UINT(cmdTabManager), L"&Tab Manager"},
                           {cmNextDoc, L"&Next Document\tCtrl+Tab"},
                           {0, nullptr},
                           {cmCascade, L"&Cascade"},
                           {cmTileH, L"Tile &Horizontally"},
                           {cmTileV, L"Tile &Vertically"},
                           {cmMinimizeAll, L"&Minimize All"},
                           {cmArrange, L"&Arrange"}});
    AddPopup(FMenu, FWindowMenu, L"&Window");
    AddPopup(FMenu, PopupOf({{cmUsersGuide, L"&User's Guide"}, {0, nullptr}, {cmAbout, L"&About..."}}), L"&Help");
}

namespace {

// EnumSystemCodePagesW offers its callback no user argument, so the target list is passed through
// this pointer. It is set only around that one call, which makes the enumeration unfit for two
// threads at once.
std::vector<int>* enumTarget = nullptr;
BOOL CALLBACK CollectCodePage(LPWSTR text) {
    if (enumTarget && text) enumTarget->push_back(_wtoi(text));
    return TRUE;
}

} // namespace

// Fills FCodePages side by side with the menu, so that an item's id less cmCodePage0 is the index
// of its code page. OnCommand and CommandState rely on the two staying in step.
void TSyntEditMain::BuildCodePageMenu(HMENU menu) {
    ::AppendMenuW(menu, MF_STRING, cmCodePage0, L"Default");
    // Entry 0 is the default and stands for code page 0, matching the item appended just before.
    FCodePages.assign(1, 0);
    std::vector<int> pages;
    enumTarget = &pages;
    ::EnumSystemCodePagesW(CollectCodePage, CP_INSTALLED);
    enumTarget = nullptr;
    std::sort(pages.begin(), pages.end());
    // unique removes only neighbouring repeats, which is why the list is sorted first.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    // Single-byte pages first, then the multi-byte ones, each group after a separator.
    for (int pass = 0; pass < 2; ++pass) {
        bool first = true;
        for (int cp : pages) {
            CPINFOEXW info{};
            // UTF-7 and UTF-8 are left out, as are pages the system cannot describe; UTF-8 is
            // chosen in the File Encoding menu.
            if (cp == CP_UTF7 || cp == CP_UTF8 || !::GetCPInfoExW(static_cast<UINT>(cp), 0, &info)) continue;
            // The first pass keeps pages with one byte a character, such as 1252, and the second
            // those with more, such as 932.
            if ((info.MaxCharSize > 1) != (pass == 1)) continue;
            // The separator waits for the group's first accepted page, so a group without pages
            // leaves no stray line.
            if (first) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            first = false;
            // The size is read before the page is added: the first page after Default gets 42001.
            // Pages past the end of the range get no item.
            const UINT id = cmCodePage0 + static_cast<UINT>(FCodePages.size());
            if (id > cmLastOwn) break;
            FCodePages.push_back(cp);
            ::AppendMenuW(menu, MF_STRING, id, info.CodePageName[0] ? info.CodePageName : std::to_wstring(cp).c_str());
        }
    }
}

void TSyntEditMain::CreateBars() {
    FBars = std::make_unique<TEditorBars>(FWnd, EditorBarDefs());
    FBars->Load(FSettings);
}

// Decides for menus and tool bars alike whether a command is enabled and checked. An id that no
// branch names, such as cmNew or cmExit, stays enabled and unchecked, so a command with a
// condition needs its own branch here.
TCmdState TSyntEditMain::CommandState(UINT id) {
    TEditorFrame* f = CurrentFrame();
    HWND memo = GetCurrentEditorOf(f);
    TCmdState st{true, false};
    if (id >= UINT(kFirstEngineCmd) && id <= UINT(kLastEngineCmd)) {
        // For the engine's commands the default is disabled: with a document its target decides,
        // without one the application does, and with neither the command stays grey.
        st = {};
        if (f)
            st = TargetCommandState(::SendMessageW(f->Master(), WM_APP_COMMANDSTATE, id, 0), id, f->ExecState());
        else if (IqvApplication* app = AppIntf())
            st = AppCommandState(app->IsCommandEnabled(int(id)));
    } else if (id == cmSave) {
        st.enabled = f && f->Modified();
    } else if (id == cmSaveAll) {
        st.enabled = std::any_of(FFrames.begin(), FFrames.end(), [](auto& fr) { return fr->Modified(); });
    } else if (id == cmUndo) {
        st.enabled = memo && ::SendMessageW(memo, SCI_CANUNDO, 0, 0);
    } else if (id == cmRedo) {
        st.enabled = memo && ::SendMessageW(memo, SCI_CANREDO, 0, 0);
    } else if (id == cmCopy || id == cmCut || id == cmDelete) {
        // Copy, Cut and Delete need a selection; in a read-only memo Copy alone remains possible.
        st.enabled = memo && ::SendMessageW(memo, SCI_GETSELECTIONEMPTY, 0, 0) == 0 &&
                     (id == cmCopy || !::SendMessageW(memo, SCI_GETREADONLY, 0, 0));
    } else if (id == cmPaste) {
        st.enabled = memo && ::SendMessageW(memo, SCI_CANPASTE, 0, 0);
    } else if (id == cmSaveAs || id == cmClose || id == cmSelectAll || id == cmIndent || id == cmUnindent ||
               (id >= cmZoomIn && id <= cmZoomReset) || id == cmPrint || id == cmPreview || id == cmToUtf8 ||
               id == cmFromUtf8 || (id >= cmFind && id <= cmWordPrior) || id == cmRunTextGroup) {
        st.enabled = f != nullptr;
    } else if (id >= cmMemo0 && id < cmMemo0 + 200) {
        st.enabled = memo && IsMemoCommandEnabled(memo, int(id - cmMemo0) + 300);
    } else if (id == cmAlignLines) {
        st.enabled = memo && MemoSelectionSpansLines(memo);
    } else if (id == cmReplaceTabs || id == cmGotoLine) {
        st.enabled = memo != nullptr;
    } else if (id == cmMinimizeAll) {
        st.enabled = FMDIView && !FFrames.empty();
    } else if (id == cmWordWrap) {
        st.enabled = f != nullptr;
        st.checked = f && ::SendMessageW(f->Master(), SCI_GETWRAPMODE, 0, 0) != 0;
    } else if (id == cmShowCtrl) {
        st.checked = FControlChars;
    } else if (id == cmShowUrls) {
        st.checked = FHyperlinkHlt;
    } else if (id == cmFolding) {
        st.checked = FFoldingOff;
    } else if (id >= kMacroFirstId && id <= kMacroLastId) {
        st.enabled = EditorHookMacroEnabled(id, memo);
    } else if (id == cmSyncEdit) {
        // Stays enabled without a selection while the caret is in a sync edit range, because the
        // same command then ends that range.
        st.enabled = memo && (!::SendMessageW(memo, SCI_GETSELECTIONEMPTY, 0, 0) || MemoInSyncEditRange(memo));
        st.checked = memo && MemoInSyncEditRange(memo);
    } else if (id == cmSplit) {
        st.enabled = f != nullptr;
        st.checked = f && f->Split();
    } else if (id == cmCloseAll) {
        st.enabled = !FFrames.empty();
    } else if (id >= cmEncoding0 && id < cmEncoding0 + 4) {
        st.enabled = f != nullptr;
        st.checked = f && f->Coding().coding == int(id - cmEncoding0);
    } else if (id >= cmFormat0 && id < cmFormat0 + 4) {
        st.enabled = f != nullptr;
        st.checked = f && f->Coding().format == int(id - cmFormat0);
    } else if (id >= cmCharset0 && id < cmCharset0 + kCharsetCount) {
        st.enabled = f && memo;
        st.checked = f && f->Charset() == kCharsets[id - cmCharset0].tag;
    } else if (id >= cmCodePage0 && id < cmCodePage0 + FCodePages.size()) {
        st.enabled = f && memo;
        st.checked = f && f->Coding().codePage == FCodePages[id - cmCodePage0];
    } else if (id == cmMdiView) {
        st.checked = FMDIView;
    } else if (id >= cmCascade && id <= cmArrange) {
        st.enabled = FMDIView;
    }
    return st;
}

HWND TSyntEditMain::GetCurrentEditorOf(TEditorFrame* f) const {
    if (!f) return nullptr;
    // FCurrentEditor may belong to another document, for instance while the active one changes. It
    // is used only if it is one of this frame's two memos; otherwise the master answers.
    return FCurrentEditor && (FCurrentEditor == f->Master() || FCurrentEditor == f->Slave()) ? FCurrentEditor
                                                                                             : f->Master();
}

void TSyntEditMain::UpdateBarStates() {
    // The state is worked out by the same function the menus use, so a button and its menu item
    // cannot disagree.
    if (FBars) FBars->UpdateStates([this](UINT id) { return CommandState(id); });
}

void TSyntEditMain::ShowZoom() {
    if (!FBars || !FBars->ZoomBox()) return;
    TEditorFrame* f = CurrentFrame();
    ::EnableWindow(FBars->ZoomBox(), f != nullptr);
    ::SetWindowTextW(FBars->ZoomBox(), f ? ZoomText(f->ZoomPercent()).c_str() : L"");
}

void TSyntEditMain::ApplyZoomText(const std::wstring& text) {
    TEditorFrame* f = CurrentFrame();
    if (!f) return;
    int percent = 100;
    // Text that is no zoom leaves the document as it is, and ShowZoom then puts the real
    // percentage back in the box.
    if (ZoomFromText(text, percent)) f->SetZoomPercent(percent, EditorTemplateSettings().fontSize);
    ShowZoom();
}

// Rebuilds the database list for the active document. Without a document, or with an empty list,
// the box ends up empty and disabled.
void TSyntEditMain::FillDbBox() {
    if (!FBars || !FBars->DbBox()) return;
    HWND box = FBars->DbBox();
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    TEditorFrame* f = CurrentFrame();
    if (f)
        for (const std::wstring& db : f->DbList())
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(db.c_str()));
    // A negative index means that no current database is known, and the box is left without a
    // selection.
    if (f && f->CurDB() >= 0) ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(f->CurDB()), 0);
    ::EnableWindow(box, f && !f->DbList().empty());
}

// Returns true when the user agreed, even if the load then failed; the failure is reported here.
bool TSyntEditMain::AskReloadFile(TEditorFrame* f) {
    if (Ask(L"Do you want to reload file with new settings?", L"Confirmation", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::wstring error;
    if (!f->LoadFile(f->FileName(), error)) ReportError(error);
    return true;
}

void TSyntEditMain::SetEditorCharset(int charset) {
    TEditorFrame* f = CurrentFrame();
    // Choosing the charset already in use does nothing, so the user is not asked about a reload
    // for no change.
    if (!f || f->Charset() == charset) return;
    f->SetCharset(charset);
    if (!f->IsNewFile() && f->Coding().coding != tcAnsi) AskReloadFile(f);
}

void TSyntEditMain::ChangeCodePage(int codePage) {
    TEditorFrame* f = CurrentFrame();
    if (!f || f->Coding().codePage == codePage) return;
    f->Coding().codePage = codePage;
    // The code page decides how ANSI bytes are read, so a reload is offered just for an ANSI file.
    // An untitled document has nothing to read again and simply keeps the new page for later.
    if (!f->IsNewFile() && f->Coding().coding == tcAnsi) AskReloadFile(f);
}

// Converts the master memo's whole text in one direction or the other and replaces it only if
// something changed. Nothing is written to disk.
void TSyntEditMain::ConvertText(bool toUtf8) {
    TEditorFrame* f = CurrentFrame();
    if (!f) return;
    const std::wstring text = f->Text();
    std::wstring out;
    if (toUtf8) {
        // The UTF-8 bytes of the text read as ANSI: what a reader that took UTF-8 for ANSI shows.
        const std::string bytes = EncodeUtf8(text);
        // The first call returns the length needed and the second fills the buffer. On a system
        // with code page 1252 an e with an acute accent is stored as the bytes C3 A9 and turns
        // into two characters.
        const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        out.resize(size_t(std::max(n, 0)));
        if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), out.data(), n);
    } else {
        // ANSI bytes of the text decoded as UTF-8: the repair of the above.
        BOOL used = FALSE;
        // The flag is set when a character has no counterpart in the ANSI code page. Such a text
        // cannot have come from the conversion above, and carrying on would lose that character.
        const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, &used);
        std::string bytes(size_t(std::max(n, 0)), '\0');
        if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, &used);
        // Both tests guard the text: lossy bytes or bytes that are not valid UTF-8 leave it
        // untouched.
        if (used || !IsUtf8Valid(bytes)) {
            ReportError(L"The text is not UTF-8 read as ANSI: it is left as it is.");
            return;
        }
        out = DecodeUtf8(bytes);
    }
    if (out == text) return;
    // One undo step gives the text back.
    HWND m = f->Master();
    // Scintilla counts in bytes, so the length passed with the replacement is that of the UTF-8
    // string, not of the wide one.
    const std::string utf8 = EncodeUtf8(out);
    ::SendMessageW(m, SCI_BEGINUNDOACTION, 0, 0);
    ::SendMessageW(m, SCI_SETTARGETRANGE, 0, ::SendMessageW(m, SCI_GETLENGTH, 0, 0));
    ::SendMessageW(m, SCI_REPLACETARGET, utf8.size(), reinterpret_cast<LPARAM>(utf8.c_str()));
    ::SendMessageW(m, SCI_ENDUNDOACTION, 0, 0);
}

// Remembers the choice and applies it to the open memos; CreateFrame calls it again so that a new
// document follows. A frame that is not split may have no slave, hence the null test.
void TSyntEditMain::SetControlChars(bool on) {
    FControlChars = on;
    for (auto& fr : FFrames)
        for (HWND m : {fr->Master(), fr->Slave()})
            if (m) {
                ::SendMessageW(m, SCI_SETVIEWWS, on ? SCWS_VISIBLEALWAYS : SCWS_INVISIBLE, 0);
                ::SendMessageW(m, SCI_SETVIEWEOL, on ? 1 : 0, 0);
            }
}

void TSyntEditMain::SetFoldingDisabled(bool off) {
    // The member says that folding is off, the memo call wants to know whether it is on, so the
    // value is turned round.
    FFoldingOff = off;
    for (auto& fr : FFrames)
        for (HWND m : {fr->Master(), fr->Slave()})
            if (m) SetMemoFolding(m, !off);
}

// These are the keys that really trigger the commands. The same keys are spelled out in the menu
// captions and the tool bar hints, so a change here has to be repeated there.
std::vector<ACCEL> TSyntEditMain::Accelerators() {
    return {{FCONTROL | FVIRTKEY, 'N', cmNew},       {FCONTROL | FVIRTKEY, 'O', cmOpen},
            {FCONTROL | FVIRTKEY, 'S', cmSave},      {FCONTROL | FVIRTKEY, VK_F4, cmClose},
            {FCONTROL | FVIRTKEY, 'F', cmFind},      {FVIRTKEY, VK_F3, cmFindAgain},
            {FCONTROL | FVIRTKEY, 'H', cmReplace},   {FALT | FVIRTKEY, VK_RIGHT, cmWordNext},
            {FALT | FVIRTKEY, VK_LEFT, cmWordPrior}, {FCONTROL | FVIRTKEY, 'E', cmIncSearch},
            {FALT | FVIRTKEY, 'G', cmGotoLine},      {FCONTROL | FSHIFT | FVIRTKEY, 'Z', cmRedo}};
}

void TSyntEditMain::ShowFind(bool replace) {
    // The dialog gets a function, not a handle, so it works on whichever document is active at the
    // time it searches.
    ShowMemoSearchWindow(replace, FWnd, [this] { return GetCurrentEditorOf(CurrentFrame()); });
}

void TSyntEditMain::RebuildReopenMenu() {
    while (::GetMenuItemCount(FReopenMenu) > 0) ::DeleteMenu(FReopenMenu, 0, MF_BYPOSITION);
    // The id carries the index in FMRU, so the menu must be rebuilt whenever that list changes.
    for (size_t i = 0; i < FMRU.size(); ++i)
        ::AppendMenuW(FReopenMenu, MF_STRING, cmReopen0 + static_cast<UINT>(i), FMRU[i].c_str());
    if (FMRU.empty()) ::AppendMenuW(FReopenMenu, MF_STRING | MF_GRAYED, cmReopen0 + 99, L"(empty)");
}

void TSyntEditMain::AddToMRU(const std::wstring& path) {
    FMRU = qv::AddToMru(FMRU, path);
    RebuildReopenMenu();
}

// Reads the settings into the members and the shared templates. It has to run before the window
// and the documents are made, since they take their values from these. With no file or an
// unreadable one the defaults given here apply.
void TSyntEditMain::LoadSettings() {
    std::string text;
    if (!FSettingsFile.empty() && synedit::ReadSettingsFile(FSettingsFile, text)) FSettings.Parse(text);
    FMRU = FSettings.GetList(L"MRU");
    // A longer list from the file is cut to ten.
    if (FMRU.size() > 10) FMRU.resize(10);
    FHyperlinkHlt = FSettings.GetInt(L"HyperlinkHlt", 1) != 0;
    FControlChars = FSettings.GetInt(L"NonPrinted.Visible", 0) != 0;
    FFoldingOff = FSettings.GetInt(L"DisableFolding", 0) != 0;
    // One find dialog serves Find and Replace: its history and text come from the find
    // dialog's keys, or the replace dialog's when those are missing.
    const auto either = [this](const wchar_t* find, const wchar_t* replace) {
        return FSettings.Has(find) ? std::wstring(find) : std::wstring(replace);
    };
    // The keys are looked up first so that a settings file without them does not empty the history
    // kept in memory.
    if (FSettings.Has(L"SyntFindDialog.EncHistory") || FSettings.Has(L"SyntReplaceDialog.EncHistory"))
        MemoFindHistory() = FSettings.GetTexts(either(L"SyntFindDialog.EncHistory", L"SyntReplaceDialog.EncHistory"));
    if (FSettings.Has(L"SyntReplaceDialog.EncReplaceHistory"))
        MemoReplaceHistory() = FSettings.GetTexts(L"SyntReplaceDialog.EncReplaceHistory");
    if (FSettings.Has(L"SyntFindDialog.FindText") || FSettings.Has(L"SyntReplaceDialog.FindText"))
        LastMemoSearch().text = FSettings.Get(either(L"SyntFindDialog.FindText", L"SyntReplaceDialog.FindText"));
    // The template memo's settings: every document's memo takes them.
    EditorTemplateSettings() = LoadMemoSettings(FSettings, TMemoSettings{});
    LoadPrintSetup(FSettings, EditorPrintSetup());
}

// Must run while the window still exists, because its placement is read from it; WM_CLOSE
// therefore calls this before it destroys the window. Without a settings file nothing is kept.
void TSyntEditMain::SaveSettings() {
    if (FSettingsFile.empty()) return;
    WINDOWPLACEMENT wp{sizeof(wp)};
    ::GetWindowPlacement(FWnd, &wp);
    // This is the restored rectangle, even while the window is maximized, so the next start can go
    // back to the former size.
    const RECT& r = wp.rcNormalPosition;
    FSettings.SetInt(L"Left", r.left);
    FSettings.SetInt(L"Top", r.top);
    FSettings.SetInt(L"Width", r.right - r.left);
    FSettings.SetInt(L"Height", r.bottom - r.top);
    // A minimized window is stored as a normal one, so the next start does not come up minimized.
    FSettings.Set(L"WindowState", wp.showCmd == SW_SHOWMAXIMIZED ? L"wsMaximized" : L"wsNormal");
    FSettings.SetInt(L"MDIView", FMDIView ? 1 : 0);
    FSettings.SetInt(L"HyperlinkHlt", FHyperlinkHlt ? 1 : 0);
    FSettings.SetList(L"MRU", FMRU);
    StoreMemoSettings(EditorTemplateSettings(), FSettings);
    FSettings.SetInt(L"NonPrinted.Visible", FControlChars ? 1 : 0);
    FSettings.SetInt(L"DisableFolding", FFoldingOff ? 1 : 0);
    // The one search history is written under both dialogs' keys, so LoadSettings finds it under
    // either.
    for (const wchar_t* key : {L"SyntFindDialog.EncHistory", L"SyntReplaceDialog.EncHistory"})
        FSettings.SetTexts(key, MemoFindHistory());
    FSettings.SetTexts(L"SyntReplaceDialog.EncReplaceHistory", MemoReplaceHistory());
    for (const wchar_t* key : {L"SyntFindDialog.FindText", L"SyntReplaceDialog.FindText"})
        FSettings.Set(key, LastMemoSearch().text);
    StorePrintSetup(EditorPrintSetup(), FSettings);
    if (FBars) FBars->Store(FSettings);
    // Written back as it was read: single-instance mode is switched in the file only.
    FSettings.SetInt(L"ScrivletInstance.Active", FInstance && FInstance->Active() ? 1 : 0);
    // An empty answer means success; anything else is the reason and goes to the log, because the
    // window is closing.
    const std::string failed = synedit::ReplaceSettingsFile(FSettingsFile, FSettings.Text());
    if (!failed.empty()) CallLogErrorW(L"Cannot save the editor settings: " + DecodeUtf8(failed), 0);
}

// Returns false when another instance has taken the command line over or the window could not be
// made, and the program should then end. Settings come first, as they hold the single-instance
// switch; the menus precede the window, and the client and bars precede the first document.
bool TSyntEditMain::Show(const std::vector<std::wstring>& params, int showCmd) {
    LoadSettings();
    // A search that found nothing says so in the program's own box.
    SetSearchPrompts(
        {[this](const std::wstring& message) { Ask(message, L"Information", MB_OK | MB_ICONINFORMATION); }, {}});
    if (!FSettingsFile.empty()) {
        // Rules and macros live beside the settings file under its name: "editor.ini" gives
        // "editor.mrt" and "editor.mcs".
        EditorHookLoadTextProcessor(std::filesystem::path(FSettingsFile).replace_extension(L".mrt").wstring());
        EditorHookLoadMacros(std::filesystem::path(FSettingsFile).replace_extension(L".mcs").wstring());
    }
    std::vector<std::wstring> rest;
    std::wstring title;
    for (const std::wstring& p : params) {
        // The title switch is taken out here, so it is neither opened as a file nor handed to
        // another instance.
        if (TitleSwitch(p, title))
            EditorTargetName() = title;
        else
            rest.push_back(p);
    }
    // A later start of the program hands its command line to this callback, which opens the files
    // in this window.
    FInstance = std::make_unique<TecSingleInstance>(L"ScrivletInstance", siAllParams, [this](const std::wstring& text) {
        ProcessCommandLine(SplitHandedOver(text));
        return true;
    });
    // Decided before a menu or window exists, so a start that is handed over shows nothing.
    if (FInstance->Loaded(FSettings.GetInt(L"ScrivletInstance.Active", 0) != 0, rest)) return false;

    BuildMenus();
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // A stored position can lie on a monitor that is no longer there, so the box is corrected
    // against the present screen sizes.
    const TWindowBox box = KeepOnScreen({FSettings.GetInt(L"Left", 40), FSettings.GetInt(L"Top", 30),
                                         FSettings.GetInt(L"Width", 1000), FSettings.GetInt(L"Height", 700)},
                                        sw, sh, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const std::wstring caption = title.empty() ? std::wstring(kEditorDisplayName) : title + L". " + kEditorDisplayName;
    FMainWnd = std::make_unique<TMainWnd>(*this);
    // Once FWnd is set here, TMainWnd begins to pass messages to WndProc.
    FWnd = FMainWnd->Create(caption, box, FMenu);
    if (!FWnd) return false;
    FInstance->mainWindow = FWnd;
    // The memo popup's Find and Replace show the same dialog as the Search menu.
    KeepMemoSearchWindowOpen(FWnd, [this] { return GetCurrentEditorOf(CurrentFrame()); });
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = FWindowMenu;
    // The client numbers its documents from here up. The value lies above cmLastOwn and below the
    // engine's ids, so a choice from the window list is not taken for a command.
    ccs.idFirstChild = 50000;
    FClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                100, 100, FWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idClient)),
                                ::GetModuleHandleW(nullptr), &ccs);
    FStatus = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, FWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(idStatus)), ::GetModuleHandleW(nullptr),
                                nullptr);
    CreateBars();
    FSearchPanel = EditorHookCreateSearchPanel(FWnd);
    EditorHookOnMacroRecording([this](bool recording) { RecordingChanged(recording); });
    // The recorder outlives this window and may already be recording, so the status text is set
    // once by hand; the callback reports changes only.
    RecordingChanged(EditorHookRecordingMacro());
    Layout();
    ::DragAcceptFiles(FWnd, TRUE);
    // Tabs by default; the settings may ask for overlapping windows.
    SetMDIView(false);
    if (FSettings.GetInt(L"MDIView", 0) != 0) SetMDIView(true);
    CallAttachWindow(FWnd);
    ProcessCommandLine(rest);
    RebuildReopenMenu();
    // Shown once the command line's documents are open and connected. Opening one activates it,
    // and messages of other threads and processes are handled while they open (every wait for
    // another thread's reply lets them in): a window shown earlier took input meanwhile, and the
    // document the user picked lost the activation to the next one opened, a command given then
    // running there.
    ::ShowWindow(FWnd, FSettings.Get(L"WindowState") == L"wsMaximized" ? SW_SHOWMAXIMIZED : showCmd);
    ::PostMessageW(FWnd, WM_USER_DEFERREDSTART, 0, 0);
    ::SetTimer(FWnd, kTimerCheck, 1000, nullptr);
    return true;
}

// Places the parts from the outside in: status bar at the bottom, tool bars at the top, the search
// panel above the status bar, and the MDI client in what is left. Called again whenever the search
// panel shows or hides.
void TSyntEditMain::Layout() {
    if (!FWnd) return;
    RECT rc;
    ::GetClientRect(FWnd, &rc);
    int statusH = 0;
    if (FStatus) {
        ::SendMessageW(FStatus, WM_SIZE, 0, 0);
        RECT sr;
        ::GetWindowRect(FStatus, &sr);
        statusH = sr.bottom - sr.top;
        const int w = rc.right;
        // position, modified, overwrite, job, running, connection, database, user, recording
        int edges[kStatusParts] = {130, 200, 270, 0, 0, 0, 0, 0, -1};
        // The five middle parts share the width between the first 270 pixels and the recording
        // part. With 1000 pixels to share, the edges fall at 490, 590, 890, 1070 and 1270; the
        // minimum of 400 keeps them apart in a narrow window.
        const int rest = std::max(w - 270 - kRecordWidth, 400);
        edges[3] = 270 + rest * 22 / 100;
        edges[4] = 270 + rest * 32 / 100;
        edges[5] = 270 + rest * 62 / 100;
        edges[6] = 270 + rest * 80 / 100;
        edges[7] = 270 + rest;
        ::SendMessageW(FStatus, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
        ::SendMessageW(FStatus, SB_SETTEXTW, 8, reinterpret_cast<LPARAM>(FTexts[8].c_str()));
    }
    const int top = FBars ? FBars->Layout(rc.right) : 0;
    int panelH = 0; // the "Search for:" panel, just above the status bar while it shows
    if (FSearchPanel && ::IsWindowVisible(FSearchPanel)) {
        RECT pr;
        ::GetWindowRect(FSearchPanel, &pr);
        panelH = pr.bottom - pr.top;
        ::MoveWindow(FSearchPanel, 0, rc.bottom - statusH - panelH, rc.right, panelH, TRUE);
    }
    // In a very low window the bars can need more than there is, and the client's height must not
    // go below zero.
    if (FClient) ::MoveWindow(FClient, 0, top, rc.right, std::max<int>(0, rc.bottom - statusH - panelH - top), TRUE);
}

// Runs from a message posted at the end of Show, so the window is already up and messages are
// being handled. It asks the document manager to restore documents, and opens an empty one if none
// is there.
void TSyntEditMain::DeferredStart() {
    ::UpdateWindow(FWnd);
    // Asks CreateFrame to freeze drawing when the first document is made, so several restored
    // documents do not flicker. If none is created the flag is taken back below, and the unlock
    // then has nothing to undo.
    FLockBeforeDoc = true;
    CallDocumentManagerEntry(dmkCreateRestore, reinterpret_cast<INT_PTR>(static_cast<IqvDocuments*>(this)));
    if (FFrames.empty()) CreateFrame(L"");
    if (FLockBeforeDoc) FLockBeforeDoc = false;
    ::LockWindowUpdate(nullptr);
    for (auto& f : FFrames) f->ResetConn();
    if (CurrentFrame()) UpdateStatusBar(true);
    ApplyEngineCaptions();
}

// Replaces the fixed captions and hints with those the engine reports, including its current keys.
// It needs a document with a target, and without one the built-in wording stays.
void TSyntEditMain::ApplyEngineCaptions() {
    TEditorFrame* f = CurrentFrame();
    ITargetIntf* t = f ? f->Target() : nullptr;
    if (!t || !FDatabaseMenu) {
        // Target hands out a counted reference, so each way out of this function has to release
        // it.
        if (t) t->Release();
        return;
    }
    for (const TEngineItem& it : kDatabaseMenu) {
        if (!it.caption) continue;
        int key = 0;
        // The returned string belongs to the caller and is freed after use, also when it is empty
        // and the item keeps its caption.
        BSTR b = t->GetCommandInfo(int(it.cmd), &key);
        if (b && *b) {
            std::wstring text = b;
            // The tab puts the key in the menu's right-hand column; a key of 0 means that the
            // command has none.
            if (key > 0) text += L"\t" + HotKeyToText(std::uint16_t(key));
            ::ModifyMenuW(FDatabaseMenu, it.cmd, MF_BYCOMMAND | MF_STRING, it.cmd, text.c_str());
        }
        if (b) ::SysFreeString(b);
    }
    // The tool bars' engine buttons take the engine's caption as their hint, with its key, unless
    // a hint of their own was designed for them.
    static const UINT kDesignedHints[] = {cmdCheckSpelling,   cmdCheckSyntax,    cmdCancelExecution, cmdDatabaseModel,
                                          cmdRecentDocuments, cmdSessionMonitor, cmdTaskManager,     cmdTabManager};
    if (FBars)
        for (int i = 0; i < FBars->BarCount(); ++i)
            for (const TBarButton& btn : FBars->Def(i).buttons) {
                if (btn.picture >= 0 || btn.id < cmdBase || btn.id > cmdLast ||
                    std::find(std::begin(kDesignedHints), std::end(kDesignedHints), btn.id) != std::end(kDesignedHints))
                    continue;
                int key = 0;
                BSTR b = t->GetCommandInfo(int(btn.id), &key);
                if (b && *b) FBars->SetHint(btn.id, EngineHintText(b, key));
                if (b) ::SysFreeString(b);
            }
    t->Release();
}

// Counts from 1, as the document interface does, and returns 0 for a frame that is not in the
// list, so the result also serves as a membership test.
int TSyntEditMain::PositionOf(const TEditorFrame* f) const {
    for (size_t i = 0; i < FFrames.size(); ++i)
        if (FFrames[i].get() == f) return static_cast<int>(i) + 1;
    return 0;
}

TEditorFrame* TSyntEditMain::CurrentFrame() const {
    if (!FClient) return nullptr;
    HWND act = reinterpret_cast<HWND>(::SendMessageW(FClient, WM_MDIGETACTIVE, 0, 0));
    TEditorFrame* f = act ? TEditorFrame::Of(act) : nullptr;
    // A window can be active before its frame is in the list or after it has left it, as during
    // creation and closing. Such a frame is reported as none.
    return f && PositionOf(f) ? f : nullptr;
}

// Makes a document window, gives it the shared settings and makes it the active one. An empty name
// asks for a new untitled document.
TEditorFrame* TSyntEditMain::CreateFrame(const std::wstring& fileName) {
    if (FLockBeforeDoc) {
        ::LockWindowUpdate(FWnd);
        FLockBeforeDoc = false;
    }
    std::wstring name = fileName;
    if (name.empty()) {
        std::vector<std::wstring> taken;
        for (auto& f : FFrames) {
            // Just the part after the last separator is compared, so a saved file's name blocks
            // the same untitled name whatever its folder.
            const size_t cut = f->FileName().find_last_of(L"\\/");
            taken.push_back(cut == std::wstring::npos ? f->FileName() : f->FileName().substr(cut + 1));
        }
        name = NewDocumentName(taken);
    }
    auto frame = std::make_unique<TEditorFrame>(*this, FClient, name, FReadOnly);
    // The plain pointer stays valid after the move into FFrames, since the frame itself does not
    // move.
    TEditorFrame* f = frame.get();
    ApplyMemoSettings(f->Master(), EditorTemplateSettings());
    f->SetZoomPercent(100, EditorTemplateSettings().fontSize);
    // From here on CurrentFrame and PositionOf know the document; the calls that follow depend on
    // that.
    FFrames.push_back(std::move(frame));
    // The tabbed view shows each document maximized in the client, so a new one has to be
    // maximized as well.
    if (!FMDIView) ::SendMessageW(FClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(f->Window()), 0);
    f->TitleChanged();
    CallAttachWindow(f->Master());
    if (FControlChars) SetControlChars(true);
    if (FFoldingOff) SetFoldingDisabled(true);
    // Addresses in the text are links a Ctrl+click opens in the browser.
    SetMemoUrlOpener(ShellOpenHidden);
    SetMemoUrlHighlight(f->Master(), FHyperlinkHlt);
    SetCurrentFrame(f);
    return f;
}

// True for the blank document the editor starts with. OpenFile and NewDocument use it up so that
// it does not stay behind as an empty tab.
bool TSyntEditMain::IsSingleEmptyUntitled() const {
    return FFrames.size() == 1 && FFrames[0]->IsNewFile() && !FFrames[0]->Modified() && FFrames[0]->IsEmpty();
}

// Opens a file or goes to the document that already shows it. The result is null when the file is
// missing or cannot be loaded, and the user has then been told.
TEditorFrame* TSyntEditMain::OpenFile(const std::wstring& fileName) {
    if (::GetFileAttributesW(fileName.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ReportError(L"File " + fileName + L" does not exist.");
        return nullptr;
    }
    for (auto& f : FFrames) {
        // An untitled document is skipped even if its name matches, as that name is not a file.
        if (f->IsNewFile() || !f->IsTheFile(fileName, true)) continue;
        SetCurrentFrame(f.get());
        if (Ask(L"Would you like to reload file " + fileName + L"?", L"Confirmation", MB_YESNO | MB_ICONQUESTION) ==
            IDYES) {
            std::wstring error;
            if (!f->LoadFile(f->FileName(), error)) ReportError(error);
        }
        return f.get();
    }
    const bool reuse = IsSingleEmptyUntitled();
    TEditorFrame* f = reuse ? FFrames[0].get() : CreateFrame(L"");
    std::wstring error;
    if (!f->LoadFile(fileName, error)) {
        // A failed load leaves no document carrying the file's name: nothing can be saved over
        // the file by mistake.
        if (!reuse) {
            // Clearing the mark keeps the discarded document from asking whether to save it.
            f->SetModified(false);
            ::SendMessageW(FClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(f->Window()), 0);
        }
        ReportError(L"Cannot open file " + fileName);
        return nullptr;
    }
    CallDocumentManagerEntry(dmkLoaded, PositionOf(f));
    SetCurrentFrame(f);
    AddToMRU(f->FileName());
    // A new frame goes through CreateFrame, but a reused one still has the state of the blank
    // document, so its connection is reset here.
    if (reuse) f->ResetConn();
    return f;
}

TEditorFrame* TSyntEditMain::PromptOpen() {
    const std::wstring name = FileDialog(FWnd, false, L"");
    return name.empty() ? nullptr : OpenFile(name);
}

// Gives no result: a cancelled dialog or a failed save shows in the document still being modified,
// which ChildCloseQuery checks. An untitled document asks for a name even on a plain save.
void TSyntEditMain::SaveFrame(TEditorFrame* f, bool prompt) {
    if (!f) return;
    prompt = prompt || f->IsNewFile();
    std::wstring name = f->FileName();
    if (prompt) {
        // The comparison with the empty string acts on the assignment's result, so the chosen name
        // ends up in name and ok tells whether there is one.
        const bool ok = SaveNameHandler() ? SaveNameHandler()(name) : !(name = FileDialog(FWnd, true, name)).empty();
        if (!ok || name.empty()) return;
        if (!f->IsTheFile(name, true)) AddToMRU(name);
    }
    f->SaveFile(name);
}

void TSyntEditMain::CloseFrame(TEditorFrame* f) {
    if (!f) return;
    // Cleared before the close is tried. If the user refuses, GetCurrentEditorOf falls back on the
    // frame's master until an editor is entered again.
    FCurrentEditor = nullptr;
    ::SendMessageW(f->Window(), WM_CLOSE, 0, 0);
}

// Decides whether one document may close: yes at once when the whole window is going, no when the
// memo's own answer refuses, otherwise it depends on the save question.
bool TSyntEditMain::ChildCloseQuery(TEditorFrame* f) {
    if (FClosing) return true;
    if (::SendMessageW(f->Master(), WM_APP_CANCLOSE, 0, 0) != 0) return false;
    if (!f->Modified()) return true;
    const TAskAnswer a = AskSaveChanges(f, false);
    if (a == aaCancel) return false;
    if (a == aaYes) {
        SaveFrame(f, false);
        return !f->Modified(); // a save that did not happen keeps the document open
    }
    return true;
}

// Takes a closed document out of the list. A recording in either of its memos is cancelled first,
// while their handles can still be compared.
void TSyntEditMain::ChildClose(TEditorFrame* f) {
    // Worked out before the removal, because CurrentFrame ignores a frame that has left the list.
    const bool current = f->Master() == FCurrentEditor || CurrentFrame() == f;
    EditorHookMemoGone(f->Master());
    EditorHookMemoGone(f->Slave());
    for (auto it = FFrames.begin(); it != FFrames.end(); ++it) {
        if (it->get() != f) continue;
        // Moved out before the erase, so the frame is destroyed at the end of this block, when the
        // list no longer holds it. After that f must not be used.
        std::unique_ptr<TEditorFrame> gone = std::move(*it);
        FFrames.erase(it);
        break;
    }
    if (current) {
        FCurrentEditor = nullptr;
        ClearStatus();
    }
}

void TSyntEditMain::ClearStatus() {
    FDBType = -1;
    FConnColour = 0;
    // Stops before part 8, the recording text, which belongs to the window and not to a document.
    for (int i = 0; i < 8; ++i) {
        FTexts[i].clear();
        if (FStatus) ::SendMessageW(FStatus, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(L""));
    }
}

bool TSyntEditMain::CloseAllFrames() { return CloseAllDocuments(*this); }

void TSyntEditMain::SetCurrentFrame(TEditorFrame* f) {
    if (!f) return;
    ::SendMessageW(FClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(f->Window()), 0);
    // Called directly as well, because activating a document that is already active may bring no
    // activation message, and the status bar and boxes must be right in that case too.
    FrameActivated(f);
    if (::GetFocus() != f->Master()) ::SetFocus(f->Master());
}

// Brings the parts that show the active document up to date: execution state, status texts, zoom,
// databases and button states. The current editor is set first because the status bar reads from
// it.
void TSyntEditMain::FrameActivated(TEditorFrame* f) {
    FCurrentEditor = f->Master();
    // The main caption stays the program's (or the "-tn:" title): the MDI frame shows the
    // maximised document's title after it.
    ExecStateChanged(f, false);
    UpdateStatusBar(true);
    ShowZoom();
    FillDbBox();
    UpdateBarStates();
}

void TSyntEditMain::FrameTitleChanged(TEditorFrame*, const std::wstring&) {
    if (FTabs) ::InvalidateRect(FTabs, nullptr, FALSE);
}

void TSyntEditMain::EditorEntered(TEditorFrame* f, HWND memo) {
    FCurrentEditor = memo ? memo : f->Master();
    // Entering an editor is the moment to look for files changed by other programs, including the
    // return from one of them.
    CheckFileChanges();
}

void TSyntEditMain::EditorGone(HWND memo) {
    EditorHookMemoGone(memo);
    if (FCurrentEditor == memo) FCurrentEditor = nullptr;
}

void TSyntEditMain::CheckFileChanges() {
    // The question box takes the focus and gives it back to an editor, which enters this function
    // again; the flag keeps the same question from being asked inside itself.
    if (FCheckingFiles) return;
    FCheckingFiles = true;
    int answer = 0;
    // Goes by index and reads the size afresh each time, since documents may come or go while the
    // question is open.
    for (size_t i = 0; i < FFrames.size(); ++i) {
        TEditorFrame* f = FFrames[i].get();
        if (f->IsNewFile()) continue;
        const std::uint64_t t = TEditorFrame::FileWriteTime(f->FileName());
        // A write time of 0 means that it could not be read, as for a deleted file; such a
        // document is left alone.
        if (!t || t == f->FileTime()) continue;
        // The answers with 100 added apply to the remaining files too. A plain message box returns
        // just IDYES or IDNO, so these come from an ask handler.
        if (answer != IDNO + 100 && answer != IDYES + 100)
            answer = Ask(
                f->FileName() + L"\r\n\r\nThe file has been changed outside editor.\r\nWould you like to reload it?",
                L"Confirmation", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES || answer == IDYES + 100) {
            std::wstring error;
            if (!f->LoadFile(f->FileName(), error)) ReportError(error);
        } else {
            f->SetFileTime(t); // the same change is not asked again
        }
    }
    FCheckingFiles = false;
}

// Opens the files of a command line, both at the start and when another instance hands its own
// over. A file that fails to open is skipped and the rest go on.
void TSyntEditMain::ProcessCommandLine(const std::vector<std::wstring>& items) {
    for (const TCmdAction& a : PlanCommandLine(items)) {
        if (a.kind == TCmdAction::caReadOnly) {
            // Read when a frame is created, so it works for documents made after this point.
            FReadOnly = true;
            continue;
        }
        TEditorFrame* f = OpenFile(a.file);
        if (!f || a.conn.empty()) continue;
        ::SetFocus(f->Master());
        if (ITargetIntf* t = f->Target()) {
            // The caller keeps ownership of the connection string and frees it after the call; the
            // target's reference is released for the same reason as elsewhere.
            BSTR b = ::SysAllocString(a.conn.c_str());
            t->SetConnInfo(b);
            ::SysFreeString(b);
            t->Release();
            f->ResetConn();
            f->RefreshConnInfo();
        }
    }
}

// Refreshes position, change mark and typing mode from the current memo. The connection parts are
// worked out again only with ctxInfo, and otherwise the stored texts are shown once more.
void TSyntEditMain::UpdateStatusBar(bool ctxInfo) {
    HWND memo = FCurrentEditor;
    if (!memo || !FStatus) return;
    const LRESULT pos = ::SendMessageW(memo, SCI_GETCURRENTPOS, 0, 0);
    const LRESULT line = ::SendMessageW(memo, SCI_LINEFROMPOSITION, pos, 0);
    const LRESULT col = ::SendMessageW(memo, SCI_GETCOLUMN, pos, 0);
    DWORD selStart = 0;
    ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), 0);
    wchar_t buf[64];
    swprintf(buf, 64, L"  %d: %d (%u)", int(line + 1), int(col + 1), unsigned(selStart));
    FTexts[0] = buf;
    FTexts[1] = ::SendMessageW(memo, SCI_GETMODIFY, 0, 0) ? L"Modified" : L"";
    FTexts[2] = ::SendMessageW(memo, SCI_GETOVERTYPE, 0, 0) ? L"Overwrite" : L"";
    if (ctxInfo) {
        if (TEditorFrame* f = CurrentFrame()) {
            const TStatusConn st = StatusFromConnInfo(f->ConnInfo(), ColorBrightness);
            FDBType = st.dbType;
            FDBConnected = st.connected;
            FConnColour = st.colour;
            // A file database (SQLite) has no server: its stored connection's name tells it.
            FTexts[5] = st.server.empty() && st.connected ? f->ConnInfo().Get(L"name") : st.server;
            FTexts[6] = st.database;
            FTexts[7] = st.user;
        }
    }
    for (int i = 0; i < 8; ++i) {
        // The job and running parts are written by ExecStateChanged and are left as they are.
        if (i == 3 || i == 4) continue;
        // The connection label is drawn in its highlight colour when it has one, and the
        // database (a file's path for SQLite) loses the middle of its path, not its end.
        const bool own = (i == 5 && FConnColour != 0) || i == 6;
        ::SendMessageW(FStatus, SB_SETTEXTW, own ? (i | SBT_OWNERDRAW) : i,
                       reinterpret_cast<LPARAM>(FTexts[i].c_str()));
    }
    ::InvalidateRect(FStatus, nullptr, FALSE);
}

// Paints the two owner-drawn parts: 6, the database, and otherwise 5, the connection. WndProc lets
// no other part through.
void TSyntEditMain::DrawStatusPart(const DRAWITEMSTRUCT& di) {
    RECT r = di.rcItem;
    if (di.itemID == 6) {
        ::SetBkMode(di.hDC, TRANSPARENT);
        ::SetTextColor(di.hDC, ::GetSysColor(COLOR_BTNTEXT));
        r.left += 2;
        ::DrawTextW(di.hDC, FTexts[6].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        return;
    }
    // The text colour follows the background: white on a colour of brightness below 130, black on
    // a lighter one, and the system's colour when the connection has none.
    const bool coloured = FConnColour != 0;
    if (coloured) {
        HBRUSH b = ::CreateSolidBrush(static_cast<COLORREF>(FConnColour));
        ::FillRect(di.hDC, &r, b);
        ::DeleteObject(b);
    }
    ::SetBkMode(di.hDC, TRANSPARENT);
    ::SetTextColor(di.hDC, !coloured                            ? ::GetSysColor(COLOR_WINDOWTEXT)
                           : ColorBrightness(FConnColour) < 130 ? RGB(255, 255, 255)
                                                                : RGB(0, 0, 0));
    r.left += 4;
    ::DrawTextW(di.hDC, FTexts[5].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

std::wstring TSyntEditMain::StatusText(int part) const { return part >= 0 && part < kStatusParts ? FTexts[part] : L""; }

void TSyntEditMain::RecordingChanged(bool recording) {
    FTexts[8] = recording ? L"Recording" : L"";
    if (FStatus) ::SendMessageW(FStatus, SB_SETTEXTW, 8, reinterpret_cast<LPARAM>(FTexts[8].c_str()));
    UpdateBarStates();
}

// The caption and time concern the active document only, so a change in a background document
// leaves part 3 alone; the running count covers all documents and is worked out again at each
// call.
void TSyntEditMain::ExecStateChanged(TEditorFrame* f, bool) {
    if (f && f == CurrentFrame()) {
        const std::wstring caption = ExecStateCaption(f->ExecState());
        FTexts[3] = caption.empty() ? L"" : caption + L"...   " + f->ExecTime();
    }
    int running = 0;
    for (auto& fr : FFrames) running += fr->ExecState() != estNone ? 1 : 0;
    FTexts[4] = running ? L"Running: " + std::to_wstring(running) : L"";
    if (FStatus) {
        ::SendMessageW(FStatus, SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(FTexts[3].c_str()));
        ::SendMessageW(FStatus, SB_SETTEXTW, 4, reinterpret_cast<LPARAM>(FTexts[4].c_str()));
    }
    if (FTabs) ::InvalidateRect(FTabs, nullptr, FALSE);
}

// Runs once a second as a safety net for changes that send no message: the engine being reloaded,
// elapsed time, button states, zoom and the database list.
void TSyntEditMain::OnTimer() {
    CallDocumentManagerEntry(dmkCreate, reinterpret_cast<INT_PTR>(static_cast<IqvDocuments*>(this)));
    TEditorFrame* f = CurrentFrame();
    if (!f) return;
    // Asked only to learn whether the engine still knows the document; the reference is released
    // again at once.
    ITargetIntf* t = f->Target();
    if (!t) {
        // The engine lost its targets (reloaded): every document becomes one again.
        for (auto& fr : FFrames) {
            CallAttachWindow(fr->Master());
            fr->ResetConn();
        }
        UpdateStatusBar(true);
        return;
    }
    t->Release();
    // Nothing has changed state here, but the call rewrites the elapsed time in the status bar.
    if (f->ExecState() != estNone) ExecStateChanged(f, false);
    UpdateBarStates();
    // While the box's edit field has the focus the user may be typing in it, and refreshing would
    // overwrite the text.
    if (FBars && FBars->ZoomBox() && ::GetFocus() != ::FindWindowExW(FBars->ZoomBox(), nullptr, L"Edit", nullptr))
        ShowZoom();
    // Only the number of entries is compared, which avoids refilling the box each second.
    if (FBars && FBars->DbBox() && ::SendMessageW(FBars->DbBox(), CB_GETCOUNT, 0, 0) != LRESULT(f->DbList().size()))
        FillDbBox();
}

void TSyntEditMain::SetMDIView(bool mdi) {
    // Tabs count as well as the mode, so the first call from Show does its work although the
    // requested mode may already be the stored one.
    if (FMDIView == mdi && FTabs) return;
    FMDIView = mdi;
    ::LockWindowUpdate(FWnd);
    // Drawing is frozen around the switch, because the tabs and the active document change in
    // separate steps that would otherwise be visible.
    FTabs = CallShowMdiTabs(FClient, !mdi);
    if (!mdi) {
        if (TEditorFrame* f = CurrentFrame())
            ::SendMessageW(FClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(f->Window()), 0);
    } else if (TEditorFrame* f = CurrentFrame()) {
        ::SendMessageW(FClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(f->Window()), 0);
    }
    ::LockWindowUpdate(nullptr);
}

// A right click on the status bar opens a small menu; a double click goes straight to the
// connection's colour on part 5 or to the task manager on the job and running parts.
void TSyntEditMain::StatusClick(int part, bool popup) {
    HWND memo = FCurrentEditor ? FCurrentEditor : memoOf(CurrentFrame());
    auto settings = [&](WPARAM which) {
        ::SendMessageW(memo, WM_APP_CONNSETTINGS, which, 0);
        UpdateStatusBar(true); // the connection may have changed its colour or details
    };
    if (popup) {
        if (!memo) return;
        HMENU m = PopupOf({{1, L"Connection Settings"}, {2, L"Connection Color"}, {0, nullptr}, {3, L"Task Manager"}});
        POINT pt{};
        ::GetCursorPos(&pt);
        const UINT id =
            UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, FWnd, nullptr));
        ::DestroyMenu(m);
        // The number sent is 0 for the settings and 1 for the colour, hence the menu id less one.
        // A dismissed menu gives id 0 and does nothing.
        if (id == 1 || id == 2)
            settings(id - 1);
        else if (id == 3)
            EngineCommand(cmdTaskManager);
        return;
    }
    if (part == 5 && memo)
        settings(1);
    else if (part == 3 || part == 4)
        EngineCommand(cmdTaskManager);
}

// Sends an engine command to the active document's master memo, or to the application when no
// document is open.
void TSyntEditMain::EngineCommand(int cmd) {
    if (TEditorFrame* f = CurrentFrame()) {
        // The engine's commands act on the editor that has the focus, as after a click in it.
        if (::GetFocus() != f->Master()) ::SetFocus(f->Master());
        ::SendMessageW(f->Master(), WM_COMMAND, static_cast<WPARAM>(cmd), 0);
        return;
    }
    if (IqvApplication* app = AppIntf()) app->ExecCommand(cmd);
}

void TSyntEditMain::SetEncoding(int coding) {
    TEditorFrame* f = CurrentFrame();
    // The text itself is not converted; only the form used for the next save changes, so choosing
    // the present coding must not mark the document as modified.
    if (!f || f->Coding().coding == coding) return;
    f->Coding().coding = static_cast<TTextCoding>(coding);
    f->SetModified(true); // written in the new coding at the next save
}

void TSyntEditMain::SetLineFormat(int format) {
    TEditorFrame* f = CurrentFrame();
    if (!f || f->Coding().format == format) return;
    f->Coding().format = static_cast<TLineFormat>(format);
    f->SetModified(true);
}

void TSyntEditMain::UpdateMenuState(HMENU menu) {
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        const UINT id = ::GetMenuItemID(menu, i);
        // A submenu reports an id of -1 and a separator 0; neither has a state of its own.
        if (id == UINT(-1) || id == 0) continue;
        const TCmdState st = CommandState(id);
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (st.enabled ? MF_ENABLED : MF_GRAYED));
        ::CheckMenuItem(menu, id, MF_BYCOMMAND | (st.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Carries out the window's own commands. Shortcuts reach it without the menu's enabled state
// having been checked, so cases that need a document or a memo test for it themselves.
void TSyntEditMain::OnCommand(UINT id) {
    TEditorFrame* f = CurrentFrame();
    HWND memo = GetCurrentEditorOf(f);
    auto memoMsg = [&](UINT m, WPARAM w = 0, LPARAM l = 0) {
        if (memo) ::SendMessageW(memo, m, w, l);
    };
    if (id >= cmMemo0 && id < cmMemo0 + 200) {
        // The menu id and the memo's command number differ by a fixed amount: 40510 runs command
        // 310. MemoCmd does the reverse when the menu is built.
        if (memo) ExecMemoCommand(memo, int(id - cmMemo0) + 300);
        return;
    }
    switch (id) {
        case cmNew:
            CreateFrame(L"");
            break;
        case cmOpen:
            PromptOpen();
            break;
        case cmSave:
            SaveFrame(f, false);
            break;
        case cmSaveAs:
            SaveFrame(f, true);
            break;
        case cmSaveAll:
            // Saving may open a dialog, during which the list can change, so the loop goes by
            // index and looks at the size each time.
            for (size_t i = 0; i < FFrames.size(); ++i)
                if (FFrames[i]->Modified()) SaveFrame(FFrames[i].get(), false);
            break;
        case cmClose:
            // The document's window asks whether to save.
            CloseFrame(f);
            break;
        case cmCloseAll:
            CloseAllFrames();
            break;
        // Posted, so this handler has returned before the window asks its questions and is
        // destroyed.
        case cmExit:
            ::PostMessageW(FWnd, WM_CLOSE, 0, 0);
            break;
        case cmUndo:
            memoMsg(SCI_UNDO);
            break;
        case cmRedo:
            memoMsg(SCI_REDO);
            break;
        case cmCut:
            memoMsg(SCI_CUT);
            break;
        case cmCopy:
            // The options may have a copy carry the colours as rich text too.
            if (memo && (EditorTemplateSettings().options & Opt(soCopyAsRTF)))
                CopyMemoAsRtf(memo);
            else
                memoMsg(SCI_COPY);
            break;
        case cmCopyRtf:
            if (memo) CopyMemoAsRtf(memo);
            break;
        case cmExportRtf:
        case cmExportHtml:
            if (f) ExportDocument(f, memo, id == cmExportHtml);
            break;
        case cmUsersGuide:
            // Without the manual beside the program the command does nothing.
            if (const std::wstring guide = UsersGuidePath();
                ::GetFileAttributesW(guide.c_str()) != INVALID_FILE_ATTRIBUTES)
                ::ShellExecuteW(FWnd, L"open", guide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            break;
        case cmPaste:
            memoMsg(SCI_PASTE);
            break;
        case cmDelete:
            memoMsg(SCI_CLEAR);
            break;
        case cmSelectAll:
            memoMsg(SCI_SELECTALL);
            break;
        case cmWordWrap: {
            // Held for every document, those opened later too (the template memo keeps it).
            const bool on = memo && ::SendMessageW(memo, SCI_GETWRAPMODE, 0, 0) == 0;
            for (auto& fr : FFrames)
                for (HWND m : {fr->Master(), fr->Slave()})
                    if (m) ::SendMessageW(m, SCI_SETWRAPMODE, on ? SC_WRAP_WORD : SC_WRAP_NONE, 0);
            EditorTemplateSettings().wordWrap = on;
            break;
        }
        case cmShowCtrl:
            SetControlChars(!FControlChars);
            break;
        case cmShowUrls:
            FHyperlinkHlt = !FHyperlinkHlt;
            for (auto& fr : FFrames) SetMemoUrlHighlight(fr->Master(), FHyperlinkHlt);
            break;
        case cmFolding:
            SetFoldingDisabled(!FFoldingOff);
            break;
        case cmSplit:
            if (f) f->SetSplit(!f->Split());
            break;
        case cmIndent:
            memoMsg(SCI_TAB);
            break;
        case cmUnindent:
            memoMsg(SCI_BACKTAB);
            break;
        case cmZoomIn:
        case cmZoomOut:
            if (f) {
                const int now = f->ZoomPercent();
                // Starts from the limit and narrows down to the nearest step beyond the present
                // zoom. With steps of 75, 100 and 125, zooming in from 100 gives 125 and zooming
                // out gives 75; past the last step the result is 400 or 50.
                int next = id == cmZoomIn ? 400 : 50;
                for (int z : kZoomSteps)
                    if (id == cmZoomIn ? (z > now && z < next) : (z < now && z > next)) next = z;
                f->SetZoomPercent(next, EditorTemplateSettings().fontSize);
                ShowZoom();
            }
            break;
        case cmZoomReset:
            if (f) f->SetZoomPercent(100, EditorTemplateSettings().fontSize);
            ShowZoom();
            break;
        // The memo's own find: one search, its options and its text, for the menus, the
        // memo's popup, the incremental search and F3 alike.
        case cmFind:
            ShowFind(false);
            break;
        case cmReplace:
            ShowFind(true);
            break;
        case cmFindAgain:
            // With nothing searched for yet, F3 opens the dialog; otherwise it repeats the last
            // search, whichever part of the editor started it.
            if (LastMemoSearch().text.empty())
                ShowFind(false);
            else if (memo)
                FindInMemo(memo, LastMemoSearch(), true);
            break;
        case cmWordNext:
            if (memo) ExecMemoCommand(memo, ecFindCurrentWordNext);
            break;
        case cmWordPrior:
            if (memo) ExecMemoCommand(memo, ecFindCurrentWordPrev);
            break;
        case cmToUtf8:
            ConvertText(true);
            break;
        case cmFromUtf8:
            ConvertText(false);
            break;
        case cmPageSetup:
            EditorPageSetup(FWnd, EditorPrintSetup());
            break;
        case cmPrintSetup:
            EditorPrinterSetup(FWnd);
            break;
        case cmPreview:
        case cmPrint:
            if (f) {
                TPrintContext ctx = PrintContextOf(f);
                std::wstring error;
                const bool ok = id == cmPreview ? ShowPrintPreview(FWnd, memo, EditorPrintSetup(), ctx, error)
                                                : PrintMemo(FWnd, memo, EditorPrintSetup(), ctx, L"", error);
                // PrintMemo returns false with an empty text when the user cancelled, which is no
                // error to report.
                if (!ok && !error.empty()) ReportError(error);
            }
            break;
        case cmMdiView:
            SetMDIView(!FMDIView);
            break;
        case cmCascade:
            ::SendMessageW(FClient, WM_MDICASCADE, 0, 0);
            break;
        case cmMinimizeAll:
            for (HWND child = ::GetWindow(FClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                ::ShowWindow(child, SW_MINIMIZE);
            break;
        case cmAlignLines:
            // The selection is tested again, since the command can arrive without its menu having
            // been opened. The token is kept in a member and so outlasts the command.
            if (memo && MemoSelectionSpansLines(memo) &&
                InputQuery(L"Align by Token", L"Enter separator token", FAlignToken) && !FAlignToken.empty())
                AlignMemoLines(memo, FAlignToken);
            break;
        case cmReplaceTabs:
            if (memo) ReplaceMemoTabs(memo);
            break;
        case cmGotoLine: {
            std::wstring line;
            if (memo && InputQuery(L"Go to Line Number", L"Enter new line number", line)) {
                // Text that is not a number becomes 0, and so is ignored like a line below 1.
                const int n = _wtoi(TrimStr(line).c_str());
                if (n > 0) GotoMemoLine(memo, n);
            }
            break;
        }
        case cmTileH:
            ::SendMessageW(FClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
            break;
        case cmTileV:
            ::SendMessageW(FClient, WM_MDITILE, MDITILE_VERTICAL, 0);
            break;
        case cmArrange:
            ::SendMessageW(FClient, WM_MDIICONARRANGE, 0, 0);
            break;
        case cmNextDoc:
            ::SendMessageW(FClient, WM_MDINEXT, 0, 0);
            break;
        case cmEditorOptions:
            if (!EditorHookEditorOptions(FWnd, memo))
                ReportError(L"The editor options dialog is not part of this build.");
            break;
        case cmKeyMapping:
            EditorHookKeyMapping();
            break;
        case cmSyntaxColours:
            if (!EditorHookSyntaxColours(FWnd, memo))
                ReportError(L"The syntax colours dialog is not part of this build.");
            break;
        case cmOptions:
            // With a memo the options go through the engine's command on it; without one the
            // dialog is opened directly.
            if (memo)
                ::SendMessageW(memo, WM_COMMAND, cmdOptions, 0);
            else
                CallPrefsShow(FWnd, 0);
            break;
        case cmAbout:
            CallPrefsShow(FWnd, 1);
            break;
        case cmTextProcessorOptions:
            EditorHookTextProcessorOptions();
            break;
        case cmRunTextGroup:
            EditorHookRunTextProcessorGroup(memo);
            break;
        case cmSyncEdit:
            // With a selection it becomes a range; in a range without one, the range ends.
            if (memo && !::SendMessageW(memo, SCI_GETSELECTIONEMPTY, 0, 0)) {
                if (!AddMemoSyncEditRange(memo))
                    Ask(L"No word occurs more than once in the selection.", L"Sync Edit", MB_OK | MB_ICONINFORMATION);
            } else if (memo) {
                RemoveMemoSyncEditRange(memo);
            }
            UpdateBarStates();
            break;
        case cmIncSearch:
            // The last entered memo is preferred, so in a split view the search runs in the half
            // being used.
            EditorHookIncrementalSearch(FCurrentEditor ? FCurrentEditor : memo, FSearchPanel, [this] { Layout(); });
            break;
        default:
            // The upper bounds come from the lists themselves, so an id left over from a longer
            // list falls through and does nothing.
            if (id >= cmEncoding0 && id < cmEncoding0 + 4)
                SetEncoding(int(id - cmEncoding0));
            else if (id >= cmFormat0 && id < cmFormat0 + 4)
                SetLineFormat(int(id - cmFormat0));
            else if (id >= cmCharset0 && id < cmCharset0 + kCharsetCount)
                SetEditorCharset(kCharsets[id - cmCharset0].tag);
            else if (id >= cmCodePage0 && id < cmCodePage0 + FCodePages.size())
                ChangeCodePage(FCodePages[id - cmCodePage0]);
            else if (id >= cmReopen0 && id < cmReopen0 + FMRU.size()) {
                // A copy, because OpenFile adds the path to the recent files and replaces FMRU; a
                // reference into the old list would be left dangling.
                const std::wstring path = FMRU[id - cmReopen0];
                OpenFile(path);
            }
            break;
    }
}

// The shared rule asks the questions and calls back through the small functions below, which name
// a document by its zero-based index.
bool TSyntEditMain::MainCloseQuery() { return EditorCloseQuery(*this); }

bool TSyntEditMain::Modified(int i) { return Frame(i)->Modified(); }
TExecState TSyntEditMain::ExecState(int i) { return Frame(i)->ExecState(); }
TAskAnswer TSyntEditMain::AskCancelExec(int i) {
    const int r =
        Ask(L"There is executing SQL script in document\r\n" + Frame(i)->Title() + L"\r\nDo you want to cancel it?",
            L"Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Closing the box without a choice counts as Cancel, the answer that stops the closing.
    return r == IDYES ? aaYes : r == IDNO ? aaNo : aaCancel;
}
void TSyntEditMain::CancelExec(int i) { Frame(i)->CancelExec(); }
// The document manager can veto the closing of the window; it does so by answering 1.
bool TSyntEditMain::DocManagerRefuses() { return CallDocumentManagerEntry(dmkSaveAll, 1) == 1; }
TAskAnswer TSyntEditMain::AskSave(int i, bool several) { return AskSaveChanges(Frame(i), several); }
void TSyntEditMain::Save(int i) { SaveFrame(Frame(i), false); }
void TSyntEditMain::Close(int i) { CloseFrame(Frame(i)); }

int TSyntEditMain::Ask(const std::wstring& text, const std::wstring& caption, UINT flags) {
    // The handler gets the text and flags but not the caption, and its answer stands for the
    // button.
    if (AskHandler()) return AskHandler()(text, flags);
    return ::MessageBoxW(FWnd, text.c_str(), caption.c_str(), flags);
}

// Asks about one document and shows its name without the folder. With several, an answer can hold
// for the remaining ones too: a handler says so by adding 100, the user by holding Shift.
TAskAnswer TSyntEditMain::AskSaveChanges(TEditorFrame* f, bool several) {
    const std::wstring& name = f->FileName();
    const size_t cut = name.find_last_of(L"\\/");
    const std::wstring text = L"Save changes to " + (cut == std::wstring::npos ? name : name.substr(cut + 1)) + L"?";
    if (AskHandler()) {
        // Tests answer with IDYES, IDNO, IDCANCEL, or IDYES + 100 / IDNO + 100 for the "to All" ones.
        const int r = AskHandler()(text, several ? MB_YESNOCANCEL | 0x10000000 : MB_YESNOCANCEL);
        return r == IDYES         ? aaYes
               : r == IDNO        ? aaNo
               : r == IDYES + 100 ? aaYesToAll
               : r == IDNO + 100  ? aaNoToAll
                                  : aaCancel;
    }
    if (!several) {
        const int r = ::MessageBoxW(FWnd, text.c_str(), L"Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION);
        return r == IDYES ? aaYes : r == IDNO ? aaNo : aaCancel;
    }
    // With several documents: Yes to All, No to All in a task dialog of five buttons.
    const int r = ::MessageBoxW(FWnd,
                                (text + L"\r\n\r\nYes: save this one; No: do not save it; Cancel: stop.\r\n"
                                        L"Hold Shift while choosing Yes or No to answer for every document.")
                                    .c_str(),
                                L"Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION);
    // A negative key state means that Shift is down. It is read right after the box has closed, so
    // it reflects the key at the time of the choice.
    const bool all = ::GetKeyState(VK_SHIFT) < 0;
    return r == IDYES ? (all ? aaYesToAll : aaYes) : r == IDNO ? (all ? aaNoToAll : aaNo) : aaCancel;
}

// Sends the message to the handler if one is set, and otherwise to the engine's log. The box
// appears only when the engine's library is not loaded.
void TSyntEditMain::ReportError(const std::wstring& text) {
    if (AskHandler()) {
        AskHandler()(text, MB_OK | MB_ICONERROR);
        return;
    }
    CallLogErrorW(text, 1);
    // Without the engine the error is still shown.
    if (!::GetModuleHandleW(CoreLibName)) ::MessageBoxW(FWnd, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

HRESULT TSyntEditMain::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IqvDocuments) {
        *ppv = static_cast<IqvDocuments*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT TSyntEditMain::OpenDocument(BSTR fileName, IqvDocument** doc) {
    if (!doc) return E_POINTER;
    // The result becomes S_OK only after the work has run to its end. A file that could not be
    // opened still gives S_OK, with a null document; the user has been told by OpenFile.
    HRESULT r = E_FAIL;
    GuardBoundary([] { return std::wstring(L"IqvDocuments.OpenDocument"); },
                  [&] {
                      *doc = OpenFile(fileName ? std::wstring(fileName, ::SysStringLen(fileName)) : std::wstring());
                      r = S_OK;
                  });
    return r;
}

// Returns the blank untitled document when it is the only one, so asking for a new document right
// after the start does not leave two.
HRESULT TSyntEditMain::NewDocument(IqvDocument** doc) {
    if (!doc) return E_POINTER;
    HRESULT r = E_FAIL;
    GuardBoundary([] { return std::wstring(L"IqvDocuments.NewDocument"); },
                  [&] {
                      *doc = IsSingleEmptyUntitled() ? FFrames[0].get() : CreateFrame(L"");
                      r = S_OK;
                  });
    return r;
}

HRESULT TSyntEditMain::GetCount(int* count) {
    if (!count) return E_POINTER;
    *count = FrameCount();
    return S_OK;
}

HRESULT TSyntEditMain::GetDocument(int index, IqvDocument** doc) {
    if (!doc) return E_POINTER;
    *doc = nullptr;
    // The interface counts from 1 and FFrames from 0. The output is set to null before this test,
    // so the caller gets a defined value on failure too.
    if (index < 1 || index > FrameCount()) return E_INVALIDARG;
    *doc = Frame(index - 1);
    return S_OK;
}

LRESULT TSyntEditMain::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // Answered without the default frame handling, which would stretch the MDI client over
            // the tool bars and the status bar.
            Layout();
            return 0;
        case WM_ACTIVATE:
            // Windows does not restore the focus to a child of the frame by itself, so the last
            // editor gets it back. The handle is tested because that memo may be gone.
            if (LOWORD(wParam) != WA_INACTIVE && FCurrentEditor && ::IsWindow(FCurrentEditor))
                ::SetFocus(FCurrentEditor);
            break;
        case WM_COMMAND: {
            // With no document open, the engine's commands go to the application. The whole wParam
            // is compared, so this takes commands whose high word is 0.
            if (wParam >= WPARAM(kFirstEngineCmd) && wParam <= WPARAM(kLastEngineCmd) && !CurrentFrame()) {
                if (IqvApplication* app = AppIntf()) app->ExecCommand(int(wParam));
                return 0;
            }
            const UINT id = LOWORD(wParam);
            if (id == kZoomBoxId && FBars) {
                const UINT code = HIWORD(wParam);
                HWND box = FBars->ZoomBox();
                if (code == CBN_SELENDOK) {
                    // While a choice is being made the box's edit field can still show the old
                    // text, so the chosen entry is read from the list. Its length is checked
                    // first, as the buffer holds 31 characters and the terminator.
                    const LRESULT sel = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
                    wchar_t text[32] = {};
                    if (sel >= 0 && ::SendMessageW(box, CB_GETLBTEXTLEN, sel, 0) < 31)
                        ::SendMessageW(box, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
                    ApplyZoomText(text);
                } else if (code == CBN_KILLFOCUS || code == CBN_SELENDOK + 100) {
                    wchar_t text[32] = {};
                    ::GetWindowTextW(box, text, 32);
                    ApplyZoomText(text);
                    // After a lost focus the user has already gone elsewhere, so the focus is
                    // moved to the editor only in the other case.
                    if (code != CBN_KILLFOCUS && FCurrentEditor) ::SetFocus(FCurrentEditor);
                }
                return 0;
            }
            if (id == kDbBoxId && FBars && HIWORD(wParam) == CBN_SELENDOK) {
                TEditorFrame* f = CurrentFrame();
                const LRESULT sel = ::SendMessageW(FBars->DbBox(), CB_GETCURSEL, 0, 0);
                // The box may be older than the document's list, so the index is checked against
                // the present list before use.
                if (f && sel >= 0 && size_t(sel) < f->DbList().size()) f->ChangeCurDB(f->DbList()[size_t(sel)]);
                return 0;
            }
            // Menu items arrive with 0 and accelerators with 1 in the high word, and without a
            // control's handle; notifications from controls are kept out this way.
            if (lParam == 0 && HIWORD(wParam) <= 1) {
                if (id >= UINT(kFirstEngineCmd) && id <= UINT(kLastEngineCmd)) {
                    EngineCommand(int(id));
                    return 0;
                }
                HWND memo = FCurrentEditor ? FCurrentEditor : memoOf(CurrentFrame());
                // The hooks' ranges, 41000 to 41999, lie inside the span tested next, so they have
                // to be offered the id before OnCommand.
                if (EditorHookTextProcessorCommand(id, memo) || EditorHookMacroCommand(id, memo)) return 0;
                if (id >= 40001 && id <= cmLastOwn && id != kZoomBoxId && id != kDbBoxId) {
                    OnCommand(id);
                    return 0;
                }
            }
            break;
        }
        case WM_CONTEXTMENU:
            if (FBars && (reinterpret_cast<HWND>(wParam) == FBars->Band() ||
                          ::GetParent(reinterpret_cast<HWND>(wParam)) == FBars->Band())) {
                // The casts to short keep the sign, as a monitor left of or above the main one has
                // negative coordinates.
                POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
                // Both values are -1 when the menu was called from the keyboard; the cursor's
                // position is used then.
                if (pt.x == -1 && pt.y == -1) ::GetCursorPos(&pt);
                FBars->Popup(pt);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            // The tool bars' hints are their buttons' texts.
            auto* n = reinterpret_cast<NMHDR*>(lParam);
            // A double click and a right click on the status bar are the two handled here; the
            // part's number comes in the item field of the mouse notification.
            if (n->hwndFrom == FStatus && FStatus && (n->code == NM_DBLCLK || n->code == NM_RCLICK)) {
                StatusClick(int(reinterpret_cast<NMMOUSE*>(lParam)->dwItemSpec), n->code == NM_RCLICK);
                return TRUE;
            }
            if (n->code == TTN_GETDISPINFOW && FBars) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                for (int b = 0; b < FBars->BarCount(); ++b)
                    for (const TBarButton& btn : FBars->Def(b).buttons)
                        if (btn.id == n->idFrom && btn.hint) di->lpszText = const_cast<wchar_t*>(btn.hint);
                return 0;
            }
            break;
        }
        case WM_INITMENUPOPUP:
            // These two menus are rebuilt each time they open, with their items' states set as
            // they are made, so they skip UpdateMenuState.
            if (reinterpret_cast<HMENU>(wParam) == FMacroMenu)
                EditorHookMacroMenu(FMacroMenu, FCurrentEditor ? FCurrentEditor : memoOf(CurrentFrame()));
            else if (reinterpret_cast<HMENU>(wParam) == FTextProcMenu)
                EditorHookTextProcessorMenu(FTextProcMenu, FCurrentEditor ? FCurrentEditor : memoOf(CurrentFrame()));
            else
                UpdateMenuState(reinterpret_cast<HMENU>(wParam));
            break;
        case WM_DRAWITEM: {
            const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (di->hwndItem == FStatus && (di->itemID == 5 || di->itemID == 6)) {
                DrawStatusPart(*di);
                return TRUE;
            }
            break;
        }
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            // This special index asks for the number of dropped files instead of a name.
            const UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                wchar_t name[261] = {};
                // Each file has its own guard, so one that fails need not keep the others from
                // opening or the drop handle from being released.
                if (::DragQueryFileW(drop, i, name, 261))
                    GuardBoundary([&] { return std::wstring(L"Dropped file ") + name; }, [&] { OpenFile(name); });
            }
            ::DragFinish(drop);
            return 0;
        }
        case WM_USER_DEFERREDSTART:
            DeferredStart();
            return 0;
        case WM_APP_TABMOVED_MAIN: {
            // Keeps FFrames in the order of the tabs, on which the document numbers depend. The
            // frame is removed first and then inserted at its final index: moving 0 to 2 in A B C
            // D gives B C A D.
            const size_t from = wParam, to = static_cast<size_t>(lParam);
            if (from < FFrames.size() && to < FFrames.size() && from != to) {
                auto moved = std::move(FFrames[from]);
                FFrames.erase(FFrames.begin() + static_cast<std::ptrdiff_t>(from));
                FFrames.insert(FFrames.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
            }
            return 0;
        }
        case WM_TIMER:
            if (wParam == kTimerCheck) OnTimer();
            return 0;
        // Everything that can still be refused is asked first. Settings, rules and macros are
        // saved while the window exists, the document manager is released next, and the closing
        // flag is set last so that the documents go without a further question.
        case WM_CLOSE:
            if (!MainCloseQuery()) return 0;
            ::KillTimer(FWnd, kTimerCheck);
            FCurrentEditor = nullptr;
            SaveSettings();
            // Rules and macros are loaded only when there is a settings file, so they are written
            // back under the same condition.
            if (!FSettingsFile.empty()) {
                EditorHookSaveTextProcessor();
                EditorHookSaveMacros();
            }
            EditorHookOnMacroRecording(nullptr);
            CallDocumentManagerEntry(dmkFree, 0);
            FClosing = true;
            ::DestroyWindow(FWnd);
            return 0;
        case WM_DESTROY:
            ::KillTimer(FWnd, kTimerCheck);
            // Set again because the window can be destroyed without WM_CLOSE, as the destructor
            // does.
            FClosing = true;
            // The find dialog is owned by this window and goes with it, as its form.
            KeepMemoSearchWindowOpen(nullptr, nullptr);
            CloseMemoSearchWindow();
            CallAttachWindow(nullptr);
            // The child windows still exist at this point, so the tabs are taken off the client
            // before the frames are let go.
            if (FTabs) CallShowMdiTabs(FClient, false);
            FTabs = nullptr;
            FFrames.clear();
            // With a null handle TMainWnd gives the remaining messages to the default procedure,
            // and the destructor does not destroy the window a second time.
            FWnd = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    // The MDI frame default also has to see the commands not handled above: it switches documents
    // for the window list and handles a maximized document's system buttons.
    return ::DefFrameProcW(FWnd, FClient, msg, wParam, lParam);
}

} // namespace qv
