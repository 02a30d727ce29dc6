// One document of the tabbed editor: the MDI child window ("TMDIDocumentWnd") holding the
// document's memo ("TqvSyntaxMemo", the class the engine's target for this program matches),
// its file with the encoding and line format found on load, the connection the engine reports
// for it and the state of the engine's work on it. The frame is the document's IqvDocument.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "attach/win/TargetMessages.h"
#include "docmng/win/DocumentsIntf.h"
#include "editors/DocFile.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/ConnInfoText.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TSyntEditMain;
struct ITargetIntf;

// The frame's own messages; the target's (its memo is one) are attach/win/TargetMessages.h's and
// exec/worker/ExecProtocol.h's.
constexpr UINT WM_APP_REFRESHCONNINFO = 0x8502, WM_MDICHILD_BUSY = 0x1600, WM_MDICHILD_FILENAME = 0x1601;

// A window class of the editor's module (nothing when it is registered already).
bool RegisterEditorClass(HINSTANCE inst, WNDPROC proc, const wchar_t* name, int brushColour);

// ANSI files read and written in the system's code page.
void InstallAnsiCodecWin();

class TEditorFrame final : public IqvDocument {
public:
    // The document window in mdiClient with its memo; fileName a bare "SQLQuery<n>.sql" for a
    // new document.
    TEditorFrame(TSyntEditMain& main, HWND mdiClient, const std::wstring& fileName, bool readOnly);
    ~TEditorFrame();
    TEditorFrame(const TEditorFrame&) = delete;
    TEditorFrame& operator=(const TEditorFrame&) = delete;

    HWND Window() const { return FWnd; }
    HWND Master() const { return FMaster; }
    const std::wstring& FileName() const { return FFileName; }
    bool IsNewFile() const;
    bool Modified() const;
    void SetModified(bool on);
    bool IsEmpty() const;
    std::wstring Text() const;
    void SetText(const std::wstring& text, bool keepUndo);
    std::wstring Title() const { return FTitle; }

    // Loads the file (its encoding and line format found); on failure the document keeps its
    // name and text and the reason is in error.
    bool LoadFile(const std::wstring& fileName, std::wstring& error);
    // Writes the text in the document's encoding and line format; a read-only file only after
    // the user agrees (false without writing when not). Errors: reported, still modified.
    bool SaveFile(const std::wstring& fileName);
    bool IsTheFile(const std::wstring& fileName, bool withPath) const;
    std::uint64_t FileTime() const { return FFileTime; }
    void SetFileTime(std::uint64_t t) { FFileTime = t; }
    static std::uint64_t FileWriteTime(const std::wstring& fileName); // 0 when it cannot be read

    TDocText& Coding() { return FDoc; }
    // The memos' character set (the Character Set menu's tags; 1 the default).
    int Charset() const { return FCharset; }
    void SetCharset(int charset);
    // The split view: a second memo above the master showing the same text (undo shared).
    bool Split() const { return FSlave != nullptr; }
    void SetSplit(bool on);
    HWND Slave() const { return FSlave; }
    // The zoom the box shows, in percent (follows the memo's own zooming).
    int ZoomPercent() const;
    void SetZoomPercent(int percent, int fontSize);

    // The engine's side.
    ITargetIntf* Target() const; // with a reference the caller releases; nullptr when none
    void RefreshConnInfo();
    const TConnInfo& ConnInfo();
    void ResetConn();
    const std::vector<std::wstring>& DbList() const { return FDbList; }
    int CurDB() const { return FCurDB; }
    void ChangeCurDB(const std::wstring& name);
    TExecState ExecState() const { return FExecState; }
    std::wstring ExecTime() const;
    void CancelExec();
    int DbType() const { return FDBType; }

    void TitleChanged();

    // IqvDocument
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetHandle(HWND* wnd) override;
    HRESULT STDMETHODCALLTYPE GetSaved(BYTE* saved) override;
    HRESULT STDMETHODCALLTYPE SetText(BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE SetName(BSTR name) override;
    HRESULT STDMETHODCALLTYPE Activate() override;
    HRESULT STDMETHODCALLTYPE Save() override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // The document window's procedure (registered by RegisterDocumentClass).
    LRESULT DocProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT MemoProc(UINT msg, WPARAM wParam, LPARAM lParam);
    static bool RegisterDocumentClass(HINSTANCE inst);
    static TEditorFrame* Of(HWND docWnd);

private:
    TSyntEditMain& FMain;
    HWND FWnd = nullptr, FMaster = nullptr, FSlave = nullptr;
    int FCharset = 1, FZoomPct = 100, FZoomPoints = 0, FZoomFont = 10;
    void LayoutMemos();
    std::wstring FFileName, FTitle, FNameBuffer;
    std::uint64_t FFileTime = 0;
    TDocText FDoc;
    TConnInfo FConnInfo;
    std::vector<std::wstring> FDbList;
    int FCurDB = -1, FDBType = 0;
    TExecState FExecState = estNone;
    ULONGLONG FExecStart = 0;
    std::uint32_t FRandomID = 0;
    bool FRefreshPosted = false;
    bool FHuge = false; // the text outgrew the lexer: the large-text highlighter styles both memos
    // The memo's highlighting for the document's database kind: the lexer, or in large-text mode
    // the large-text highlighter.
    void ApplyLexer(HWND memo);
};

} // namespace qv
