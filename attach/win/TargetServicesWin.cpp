// The target's services on its window: web search for an error text, the execution history,
// idle and repaint bookkeeping.
#include <windows.h>
#include <shellapi.h>

#include "attach/TargetCompletion.h"
#include "assist/cache/AssistUnit.h"
#include "attach/TargetServices.h"
#include "attach/win/FileOpenHooks.h"
#include "attach/win/TargetExec.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "explorer/win/ExecHistPan.h"
#include "assist/EditUnit.h"
#include "foundation/Global.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/MyFileIO.h"
#include "foundation/UserFile.h"
#include "assist/cache/AssistTemplates.h"
#include "refactor/EditObject.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

void TTargetManager::SearchWeb(const std::wstring& txt, bool asIs) {
    TAssistManager* am = AssistMng();
    if (!am || !am->pref) return;
    const std::wstring text =
        asIs ? txt : WebSearchText(txt, static_cast<TDbType>(am->pref->dbType), am->pref->Caption());
    wchar_t lang[5] = {};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, lang, 5);
    const std::wstring tmpl = list && list->prefs ? list->prefs->options->searchURL : std::wstring();
    const std::wstring url = WebSearchUrl(tmpl, text, lang);
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    ::SetCursor(old);
}

void TTargetManager::AddExecItem(bool extern_) {
    if (!edit || !edit->ec) return;
    TEditPos pos;
    bool isSel = false;
    std::wstring text;
    if (!extern_ && edit->ec->GetSelRange(pos, isSel, 0) && isSel)
        text = edit->ec->GetSelText(pos);
    else
        text = edit->ec->GetText();
    TAssistManager* am = AssistMng();
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    const double days =
        static_cast<double>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 864e9;
    execHistBuf.Add(text, days, extern_, am && am->pref ? am->pref->sqlHistCount : 8);
    if (execHistPan) ::SendMessageW(execHistPan->Window(), wmExecHistChanged, 0, 0);
}

void TTargetManager::SetExecStatus(int status, double bmark) {
    if (execHistBuf.SetStatus(status, static_cast<uint32_t>(bmark)) && execHistPan)
        ::SendMessageW(execHistPan->Window(), wmExecHistChanged, 0, 0);
}

void TTargetManager::SetText(const std::wstring& text) {
    if (!edit || !edit->ec) return;
    edit->ec->SetText(text);
    if (!SynArr().empty()) {
        SynArr().clear();
        ResetSynArr(true, true);
    }
}

namespace {

// What the History pane asks of its target.
class TTargetHistSite : public TExecHistSite {
public:
    explicit TTargetHistSite(TTargetManager& t) : t_(t) {}
    TExecHistory& History() override { return t_.execHistBuf; }
    void Execute(const std::wstring& sql) override { t_.ExecuteSQL(sql); }
    void SetEditorText(const std::wstring& text) override { t_.SetText(text); }
    void PaneGone() override { t_.execHistPan = nullptr; }

private:
    TTargetManager& t_;
};

} // namespace

bool TTargetManager::ShowExecHistory() {
    if (!execHistSite) execHistSite = std::make_unique<TTargetHistSite>(*this);
    execHistPan = qv::ShowExecHistory(wnd, execHistSite.get());
    return execHistPan != nullptr;
}

void TTargetManager::AfterExecute() {
    if (ITargetCompletion* c = code == tmMySQLWB ? Assist() : nullptr) c->GetContext(*this);
}

void TTargetManager::ShowDbContext() {
    if (connShared || !pref || pref->ctxHint <= 0 || code == tmDdlView || code == tmSqlPlus || code == tmQVScrivlet ||
        code == tmDlgEdit || !::IsWindowVisible(wnd))
        return;
    if (ITargetCompletion* c = Assist()) c->ShowContext(*this, WM_SETFOCUS, 0, 0);
}

void TTargetManager::UpdateCtxHint(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_SETFOCUS && msg != WM_KILLFOCUS && msg != WM_WINDOWPOSCHANGING && msg != WM_KEYDOWN) return;
    if (connShared || !pref || pref->ctxHint < 1 || code == tmDdlView || code == tmSqlPlus || code == tmQVScrivlet)
        return;
    if (ITargetCompletion* c = Assist()) c->ShowContext(*this, msg, wParam, lParam);
}

void TTargetManager::ResetIdle() {
    idleSec = 0;
    StopSyntaxCheck(false);
    ++changeCnt;
}

void TTargetManager::StopSyntaxCheck(bool force) { StopTargetWorker(*this, true, force); }

void TTargetManager::Invalidate() {
    if (isInval) return;
    isInval = true;
    ::InvalidateRect(wnd, nullptr, TRUE);
}

bool TTargetManager::IsDestroyed() const { return !list || !list->Contains(this); }

void TTargetManager::SavePrefs() {
    if (list && pref) list->PrefsSaveTarget(pref, false);
}

int TTargetManager::GetSynCheck() const {
    TAssistManager* am = AssistMng();
    if (am && am->pref) return am->pref->synCheck;
    return pref && pref->assist ? pref->assist->synCheck : 0;
}

int TTargetManager::GetdbType() const {
    TAssistManager* am = AssistMng();
    if (am && am->pref) return am->pref->dbType;
    return pref ? pref->DbType() : 0;
}

namespace {
bool StartProcess(const std::wstring& exe, const std::wstring& params) {
    std::wstring cmd = L"\"" + exe + L"\" " + params;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ShowLastError(L"Cannot start " + exe, true);
        return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}
} // namespace

namespace {
// A new file of its own in the temporary folder named after name ("emp.sql" gives
// "emp_<tag>.sql"), written whole with text as UTF-8 (with its mark unless told); empty, the
// reason shown, when it cannot be. An editor still showing an earlier one keeps it.
std::wstring WriteNewTempText(const std::wstring& name, const std::wstring& text, bool mark = true) {
    const std::size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring(L".sql") : name.substr(dot);
    std::wstring error;
    std::wstring path = NewTempFile(stem + L"_", ext, error);
    if (!path.empty()) error = WriteUserText(path, text, TFileCoding{65001, mark});
    if (error.empty()) return path;
    ShowError(error, true);
    if (!path.empty()) ::DeleteFileW(path.c_str());
    return {};
}
} // namespace

// Without a target the object's code goes to a file of its own in the temporary folder (UTF-8
// with a byte-order mark: names and literals keep every character) and the tabbed editor opens
// it, connected by the stored connection's caption: no password on its command line.
bool EditInStandaloneEditor(TAssistManager& am, TAssistData& ad) {
    const TObjectEdit e = MakeObjectEdit(am, ad);
    if (e.text.empty()) {
        ShowWarning(e.error);
        return true;
    }
    const std::wstring path = WriteNewTempText(e.fileName, e.text);
    if (path.empty()) return true;
    return StartProcess(GetAppDir() + EditorExeName, StandaloneEditorParams(am, path));
}

TDocOpenFileHook DocOpenFileHook = nullptr;
TFileDropHook FileDropHook = nullptr;

void TTargetManager::OpenFileInCurrentTarget(const std::wstring& full_path, const std::wstring& dbName) {
    NewestTarget = nullptr;
    if (!pref) return;
    // The document manager opens it in its host when the options send the product's file opening
    // there; otherwise the target's own way.
    const bool byManager = pref->docMngOpen && DocOpenFileHook && DocOpenFileHook(full_path);
    if (!byManager) {
        switch (pref->fileOpen) {
            case 0:
                // The editor finds the connection by its stored caption: the password stays in the options.
                StartProcess(GetAppDir() + EditorExeName, EditorOpenParams(GetConnInfo(false, dbName), full_path));
                break;
            case 1:
                // No host here offers an automation object that opens files: the file is dropped onto
                // the host's window as the shell would drop it.
                if (!FileDropHook || !FileDropHook(TargetWnd(), full_path))
                    Trace(L"OpenFileInCurrentTarget: the host window takes no dropped files", 1);
                break;
            case 2: {
                wchar_t exe[MAX_PATH * 2];
                DWORD n = ::GetModuleFileNameW(nullptr, exe, static_cast<DWORD>(std::size(exe)));
                StartProcess(std::wstring(exe, n), L"\"" + full_path + L"\"");
                break;
            }
            default:
                return;
        }
    }
    if (NewestTarget && NewestTarget != this) NewestTarget->SetConnInfo(GetConnInfo(false, dbName));
}

TDocNewFileHook DocNewFileHook = nullptr;

void TTargetManager::OpenNewFile(const std::wstring& text, const std::wstring& filename, const std::wstring& dbname,
                                 const std::wstring& connInfo) {
    // A new document of the host through the document manager: a named one only in the product's
    // own editor, where a tab can carry any name.
    if (pref && pref->docMngOpen && DocNewFileHook && (filename.empty() || code == tmQVScrivlet)) {
        NewestTarget = nullptr;
        const size_t slash = filename.find_last_of(L"\\/");
        if (DocNewFileHook(text, slash == std::wstring::npos ? filename : filename.substr(slash + 1))) {
            if (NewestTarget && NewestTarget != this)
                NewestTarget->SetConnInfo(connInfo.empty() ? GetConnInfo(false, dbname) : connInfo);
            return;
        }
    }
    // Without a document manager the text goes to a temporary file of its own that is opened.
    // UTF-8 without a mark, as the host's own open has always read it.
    const std::wstring path = WriteNewTempText(filename.empty() ? L"Quorvane.sql" : filename, text, false);
    if (path.empty()) return;
    OpenFileInCurrentTarget(path, dbname);
}

} // namespace qv
