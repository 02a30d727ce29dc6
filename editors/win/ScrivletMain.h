// The tabbed editor's main window: an MDI frame whose documents (TEditorFrame) show either as
// overlapping windows or maximised behind the engine's tab strip, with the File, Edit, Search,
// View, Database, Options, Window and Help menus, the status bar of the current document's
// position and connection, the settings file, the recent files, the single-instance hand-over
// and the close query. It is the engine's IqvDocuments.
#pragma once
#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmng/win/DocumentsIntf.h"
#include "editors/CloseRules.h"
#include "editors/EditorRules.h"
#include "editors/EditorSettings.h"
#include "foundation/CommandTable.h"

namespace qv {

class TEditorFrame;
class TEditorBars;
class TecSingleInstance;
struct IqvApplication;

constexpr UINT WM_USER_DEFERREDSTART = 0x520;
constexpr UINT WM_APP_TABMOVED_MAIN = 0x811E;
// To the current editor, the engine's target: its connection's settings (wParam 0, the options
// dialog on that connection) or its colour (wParam 1).
constexpr UINT WM_APP_CONNSETTINGS = 0x811F;
constexpr int kFirstEngineCmd = int(cmdBase), kLastEngineCmd = int(cmdLast);

class TSyntEditMain final : public IqvDocuments, private TCloseHost {
public:
    // settingsFile: "Scrivlet.ini" of the user's folder (empty: none read or written).
    explicit TSyntEditMain(const std::wstring& settingsFile);
    ~TSyntEditMain();
    TSyntEditMain(const TSyntEditMain&) = delete;
    TSyntEditMain& operator=(const TSyntEditMain&) = delete;

    static bool RegisterClasses(HINSTANCE inst);
    // Creates and shows the window; params: the command line less the program.
    bool Show(const std::vector<std::wstring>& params, int showCmd);
    HWND Handle() const { return FWnd; }
    HWND MdiClient() const { return FClient; }

    // Documents.
    int FrameCount() const { return static_cast<int>(FFrames.size()); }
    TEditorFrame* Frame(int i) const { return FFrames[static_cast<size_t>(i)].get(); }
    int PositionOf(const TEditorFrame* f) const; // from 1; 0 when not one of ours
    TEditorFrame* CurrentFrame() const;
    HWND CurrentEditor() const { return FCurrentEditor; }
    // The Database menu's engine commands take the engine's captions and keys (the current
    // document's target); without a target the designed ones stay.
    void ApplyEngineCaptions();
    TEditorFrame* CreateFrame(const std::wstring& fileName);
    TEditorFrame* OpenFile(const std::wstring& fileName);
    void SaveFrame(TEditorFrame* f, bool prompt);
    void CloseFrame(TEditorFrame* f);
    bool CloseAllFrames();
    void SetCurrentFrame(TEditorFrame* f);
    void ProcessCommandLine(const std::vector<std::wstring>& items);
    void CheckFileChanges();
    bool MainCloseQuery();
    void SetMDIView(bool mdi);
    bool MDIView() const { return FMDIView; }
    const std::vector<std::wstring>& MRU() const { return FMRU; }
    bool ReadOnlySwitch() const { return FReadOnly; }

    // What the documents tell the window.
    void FrameTitleChanged(TEditorFrame* f, const std::wstring& hint);
    void FrameActivated(TEditorFrame* f);
    void EditorEntered(TEditorFrame* f, HWND memo);
    void EditorGone(HWND memo); // a memo about to be destroyed (the split view closed)
    void ExecStateChanged(TEditorFrame* f, bool updDbCombo);
    void UpdateStatusBar(bool ctxInfo);
    // A double click (or, popup, a right click) on the status bar's part: the connection label
    // opens the connection's colour, the state and running-count labels the Task Manager; the
    // popup offers "Connection Settings", "Connection Color" and "Task Manager".
    void StatusClick(int part, bool popup);
    bool ChildCloseQuery(TEditorFrame* f);
    void ChildClose(TEditorFrame* f);
    // The status bar's texts: 0 position, 1 modified, 2 overwrite, 3 job, 4 running, 5
    // connection, 6 database, 7 user, 8 "Recording" while a macro records.
    static constexpr int kStatusParts = 9, kRecordWidth = 80;
    std::wstring StatusText(int part) const;

    // Tool bars and the commands' states (menus and buttons alike).
    TEditorBars* Bars() const { return FBars.get(); }
    TCmdState CommandState(UINT id);
    void UpdateBarStates();
    void ApplyZoomText(const std::wstring& text);
    // Character set, code page and text repairs of the current document.
    const std::vector<int>& CodePages() const { return FCodePages; }
    void SetEditorCharset(int charset);
    void ChangeCodePage(int codePage);
    void ConvertText(bool toUtf8);
    // Writes the document with its colours as RTF or HTML to a file the user names.
    void ExportDocument(TEditorFrame* f, HWND memo, bool html);
    // The toggles that hold for every memo (control characters, folding).
    void SetControlChars(bool on);
    void SetFoldingDisabled(bool off);
    void ExecuteCommand(UINT id) { OnCommand(id); }
    // The program's key table (the menus' shortcuts).
    static std::vector<ACCEL> Accelerators();
    // What the header and footer fields of a print of the document show.
    static TPrintContext PrintContextOf(TEditorFrame* f);
    int ConnColour() const { return FConnColour; }

    // Questions and errors go through here, so that tests can answer them.
    int Ask(const std::wstring& text, const std::wstring& caption, UINT flags);
    TAskAnswer AskSaveChanges(TEditorFrame* f, bool several);
    void ReportError(const std::wstring& text);
    using TAskHandler = std::function<int(const std::wstring& text, UINT flags)>;
    static void SetAskHandler(TAskHandler h);
    using TSaveNameHandler = std::function<bool(std::wstring& name)>;
    static void SetSaveNameHandler(TSaveNameHandler h);

    // IqvDocuments
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) override;
    HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) override;
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override;
    HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) override;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    struct TMainWnd; // the frame window, on the small-window base
    std::unique_ptr<TMainWnd> FMainWnd;
    HWND FWnd = nullptr, FClient = nullptr, FStatus = nullptr, FTabs = nullptr, FSearchPanel = nullptr;
    HMENU FMenu = nullptr, FReopenMenu = nullptr, FWindowMenu = nullptr, FTextProcMenu = nullptr, FMacroMenu = nullptr,
          FDatabaseMenu = nullptr;
    std::vector<std::unique_ptr<TEditorFrame>> FFrames;
    HWND FCurrentEditor = nullptr;
    std::unique_ptr<TEditorBars> FBars;
    HMENU FCodePageMenu = nullptr;
    std::vector<int> FCodePages;
    bool FControlChars = false, FFoldingOff = false;
    // Find and Replace: the memo's dialog, kept open beside the window, acting on the current memo.
    void ShowFind(bool replace);
    std::wstring FSettingsFile;
    TEditorSettings FSettings;
    std::vector<std::wstring> FMRU;
    std::unique_ptr<TecSingleInstance> FInstance;
    IqvApplication* FAppIntf = nullptr;
    bool FAppIntfAsked = false;
    std::wstring FAlignToken = L"="; // Align Lines offers the token used last
    bool FReadOnly = false, FMDIView = true, FLockBeforeDoc = false, FClosing = false, FHyperlinkHlt = true;
    bool FCheckingFiles = false;
    int FDBType = -1, FConnColour = 0;
    bool FDBConnected = false;
    std::wstring FTexts[kStatusParts];
    HFONT FStatusFont = nullptr;

    IqvApplication* AppIntf();
    void BuildMenus();
    void BuildCodePageMenu(HMENU menu);
    HWND GetCurrentEditorOf(TEditorFrame* f) const;
    void CreateBars();
    void ShowZoom();
    void FillDbBox();
    bool AskReloadFile(TEditorFrame* f);
    void RebuildReopenMenu();
    void UpdateMenuState(HMENU menu);
    void Layout();
    void LoadSettings();
    void SaveSettings();
    void DeferredStart();
    void OnTimer();
    void OnCommand(UINT id);
    void EngineCommand(int cmd);
    TEditorFrame* PromptOpen();
    bool IsSingleEmptyUntitled() const;
    void SetEncoding(int coding);
    void SetLineFormat(int format);
    void ClearStatus();
    void RecordingChanged(bool recording);
    // The status parts drawn here: the connection label in its colour, the database path.
    void DrawStatusPart(const DRAWITEMSTRUCT& di);
    void AddToMRU(const std::wstring& path);

    // TCloseHost
    int Count() override { return FrameCount(); }
    bool Modified(int i) override;
    TExecState ExecState(int i) override;
    TAskAnswer AskCancelExec(int i) override;
    void CancelExec(int i) override;
    bool DocManagerRefuses() override;
    TAskAnswer AskSave(int i, bool several) override;
    void Save(int i) override;
    void Close(int i) override;
};

} // namespace qv
