/*
 * Implements one document of the editor: an MDI child window with a master memo, an optional
 * second memo sharing its text, the file behind it and the connection state shown for it. Window
 * messages reach the frame through a window property and DocProc, while messages to the master
 * memo pass through a hook to MemoProc first. File, title and connection changes are reported to
 * the main object, which also decides about closing. The same frame serves callers as an
 * IqvDocument, with exceptions turned into result codes. The frame lives until its window is
 * destroyed. The end of the code supplies the code page conversions for ANSI text.
 */
#include "editors/win/EditFrm.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

#include "Scintilla.h"
#include "attach/win/TargetIntf.h"
#include "editors/EditorRules.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/ScrivletMain.h"
#include "editors/win/qvPrefIntf.h"
#include "foundation/Errors.h"
#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/win/HugeStyler.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

constexpr const wchar_t* kDocClass = L"TMDIDocumentWnd";
constexpr const wchar_t* kFrameProp = L"Scrivlet.Frame";

// The length is passed on, so embedded null characters survive in both directions. The receiver of
// the BSTR has to free it; FromBstr only copies, and takes null as an empty string.
BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }
std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }

// The master memo's hook: the engine's connection and job messages reach the frame first.
class TMemoHook final : public TSubclass {
public:
    TMemoHook(HWND memo, TEditorFrame& frame) : TSubclass(memo), FFrame(frame) {}
    // The value MemoProc returns is dropped: the frame observes messages but cannot swallow them,
    // so the memo sees every one of them.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        FFrame.MemoProc(msg, wParam, lParam);
        return TSubclass::WndProc(msg, wParam, lParam);
    }

private:
    TEditorFrame& FFrame;
};

// Owns the hooks of all open frames. A hook holds a reference to its frame, so it must be removed
// before the frame is gone, which the frame's destructor does.
std::vector<std::unique_ptr<TMemoHook>>& Hooks() {
    static std::vector<std::unique_ptr<TMemoHook>> h;
    return h;
}

LRESULT CALLBACK DocWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TEditorFrame* f = TEditorFrame::Of(wnd);
    // Messages sent while the window is being created arrive before the property is set, and later
    // ones may come after it was removed. Both get the default MDI handling.
    if (!f) return ::DefMDIChildProcW(wnd, msg, wParam, lParam);
    LRESULT r = 0;
    // An exception must not pass through the window procedure into the system. The message then
    // returns 0, the initial value of r.
    GuardBoundary([&] { return L"Document window message " + std::to_wstring(msg); },
                  [&] { r = f->DocProc(msg, wParam, lParam); });
    return r;
}

} // namespace

bool RegisterEditorClass(HINSTANCE inst, WNDPROC proc, const wchar_t* name, int brushColour) {
    WNDCLASSEXW have{sizeof(have)};
    // A class that is already registered counts as success, so repeated calls do no harm.
    if (::GetClassInfoExW(inst, name, &have)) return true;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // A window class takes a system colour as its index plus one, since an index of 0 could not be
    // told from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(brushColour + 1));
    wc.lpszClassName = name;
    return RegisterModuleClass(wc);
}

bool TEditorFrame::RegisterDocumentClass(HINSTANCE inst) {
    return RegisterEditorClass(inst, DocWndProc, kDocClass, COLOR_WINDOW);
}

TEditorFrame* TEditorFrame::Of(HWND docWnd) { return static_cast<TEditorFrame*>(::GetPropW(docWnd, kFrameProp)); }

TEditorFrame::TEditorFrame(TSyntEditMain& main, HWND mdiClient, const std::wstring& fileName, bool readOnly)
    : FMain(main), FFileName(fileName) {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    MDICREATESTRUCTW mcs{};
    mcs.szClass = kDocClass;
    mcs.szTitle = fileName.c_str();
    mcs.hOwner = inst;
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    mcs.style = WS_CLIPCHILDREN;
    // The frame is found from the window from its first message on.
    mcs.lParam = reinterpret_cast<LPARAM>(this);
    // The MDI client creates the child, so WM_MDICREATE is sent to it instead of calling
    // CreateWindow. Messages handled during this call do not reach the frame yet.
    FWnd = reinterpret_cast<HWND>(::SendMessageW(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!FWnd) throw std::runtime_error("the document window could not be created");
    ::SetPropW(FWnd, kFrameProp, this);
    RECT rc;
    ::GetClientRect(FWnd, &rc);
    FMaster = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                                0, 0, rc.right, rc.bottom, FWnd, reinterpret_cast<HMENU>(1), inst, nullptr);
    if (!FMaster) throw std::runtime_error("the memo could not be created");
    ::SendMessageW(FMaster, SCI_SETEOLMODE, SC_EOL_CRLF, 0);
    // The lexer is set for type 0 here because no connection is known yet; RefreshConnInfo chooses
    // again once it is.
    SharedRes().InitEditor(FMaster);
    SharedRes().SetMemoLexer(FMaster, 0);
    if (readOnly) ::SendMessageW(FMaster, SCI_SETREADONLY, 1, 0);
    EnableMemoSyncEdit(FMaster, true); // the master keeps the gutter's sync-edit marks
    Hooks().push_back(std::make_unique<TMemoHook>(FMaster, *this));
    FDoc.coding = tcUtf8; // new documents hold any character
}

TEditorFrame::~TEditorFrame() {
    // The hook is found by its memo's handle, so FMaster must keep its value until here.
    std::erase_if(Hooks(), [&](const std::unique_ptr<TMemoHook>& h) { return h->wnd == FMaster; });
    if (FWnd) ::RemovePropW(FWnd, kFrameProp);
}

bool TEditorFrame::IsNewFile() const { return IsNewDocumentName(FFileName); }
bool TEditorFrame::Modified() const { return ::SendMessageW(FMaster, SCI_GETMODIFY, 0, 0) != 0; }

void TEditorFrame::SetModified(bool on) {
    // Setting the state that already holds must do nothing; otherwise repeated calls with true
    // would each add an undo step.
    if (on == Modified()) return;
    if (!on) {
        ::SendMessageW(FMaster, SCI_SETSAVEPOINT, 0, 0);
        return;
    }
    // Scintilla has no "modified" switch of its own: an empty action that is undone at once
    // leaves the text as it was and the save point behind.
    const LRESULT ro = ::SendMessageW(FMaster, SCI_GETREADONLY, 0, 0);
    ::SendMessageW(FMaster, SCI_SETREADONLY, 0, 0);
    ::SendMessageW(FMaster, SCI_BEGINUNDOACTION, 0, 0);
    ::SendMessageW(FMaster, SCI_INSERTTEXT, 0, reinterpret_cast<LPARAM>(" "));
    ::SendMessageW(FMaster, SCI_DELETERANGE, 0, 1);
    ::SendMessageW(FMaster, SCI_ENDUNDOACTION, 0, 0);
    ::SendMessageW(FMaster, SCI_SETREADONLY, ro, 0);
}

// With a client height of 400, top is 198: the slave covers 0 to 198, the gap is 4, and the master
// starts at 202 with a height of 198. The max calls keep the heights from going negative in a very
// small window.
void TEditorFrame::LayoutMemos() {
    RECT rc{};
    ::GetClientRect(FWnd, &rc);
    // The window can be sized before the memo has been created.
    if (!FMaster) return;
    if (!FSlave) {
        ::MoveWindow(FMaster, 0, 0, rc.right, rc.bottom, TRUE);
        return;
    }
    // The slave takes the upper half; a gap of the window's ground parts the two.
    const int top = std::max<int>(0, rc.bottom / 2 - 2);
    ::MoveWindow(FSlave, 0, 0, rc.right, top, TRUE);
    ::MoveWindow(FMaster, 0, top + 4, rc.right, std::max<int>(0, rc.bottom - top - 4), TRUE);
}

// Opens or closes the second view. Both memos show one document, so text, undo and save point are
// handled through FMaster alone, while lexer, zoom and character set are repeated for the new
// view.
void TEditorFrame::SetSplit(bool on) {
    if (on == Split()) return;
    if (on) {
        FSlave =
            ::CreateWindowExW(0, L"TSlaveSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                              0, 0, 10, 10, FWnd, reinterpret_cast<HMENU>(2), ::GetModuleHandleW(nullptr), nullptr);
        if (!FSlave) return;
        SharedRes().InitEditor(FSlave);
        ShareMemoDocument(FMaster, FSlave);
        EnableMemoSyncEdit(FSlave, false);
        ApplyLexer(FSlave);
        ::SendMessageW(FSlave, SCI_SETZOOM, ::SendMessageW(FMaster, SCI_GETZOOM, 0, 0), 0);
        if (FCharset != 1) SetCharset(FCharset);
    } else {
        // FSlave is cleared first, so messages raised by the following calls no longer use the
        // closing memo. Focus moves to the master and the main object is told while the window
        // still exists; only then is it destroyed.
        HWND gone = FSlave;
        FSlave = nullptr;
        if (::GetFocus() == gone) ::SetFocus(FMaster);
        FMain.EditorGone(gone);
        ::DestroyWindow(gone);
    }
    LayoutMemos();
}

// Scintilla stores zoom in whole points, so a percentage worked back from them may differ from the
// one that was set. As long as the points are those SetZoomPercent stored, the requested
// percentage is returned unchanged.
int TEditorFrame::ZoomPercent() const {
    const int points = static_cast<int>(::SendMessageW(FMaster, SCI_GETZOOM, 0, 0));
    // Zoomed some other way (Ctrl and the wheel): the percentage of the memo's points.
    return points == FZoomPoints ? FZoomPct : qv::ZoomPercent(points, FZoomFont);
}

void TEditorFrame::SetZoomPercent(int percent, int fontSize) {
    FZoomFont = fontSize;
    FZoomPct = percent;
    FZoomPoints = ZoomPoints(percent, fontSize);
    for (HWND m : {FMaster, FSlave})
        if (m) ::SendMessageW(m, SCI_SETZOOM, static_cast<WPARAM>(FZoomPoints), 0);
}

void TEditorFrame::SetCharset(int charset) {
    FCharset = charset;
    for (HWND m : {FMaster, FSlave})
        if (m)
            for (int style = 0; style <= STYLE_MAX; ++style)
                ::SendMessageW(m, SCI_STYLESETCHARACTERSET, style, charset);
}

bool TEditorFrame::IsEmpty() const { return ::SendMessageW(FMaster, SCI_GETLENGTH, 0, 0) == 0; }

std::wstring TEditorFrame::Text() const {
    // The buffer has one extra place for the terminating null, and the string is then cut to the
    // count really copied.
    const int n = ::GetWindowTextLengthW(FMaster);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(FMaster, s.data(), n + 1);
    s.resize(static_cast<size_t>(got));
    return s;
}

void TEditorFrame::SetText(const std::wstring& text, bool keepUndo) {
    // Scintilla refuses changes to a read-only document, even from the program, so the flag is
    // lifted for the change and then put back.
    const LRESULT ro = ::SendMessageW(FMaster, SCI_GETREADONLY, 0, 0);
    ::SendMessageW(FMaster, SCI_SETREADONLY, 0, 0);
    ::SetWindowTextW(FMaster, text.c_str());
    ::SendMessageW(FMaster, SCI_SETREADONLY, ro, 0);
    if (!keepUndo) ::SendMessageW(FMaster, SCI_EMPTYUNDOBUFFER, 0, 0);
}

// Packs the two halves of the file time into one number, in units of 100 nanoseconds, so that
// times can be compared directly. 0 means the file is missing or could not be queried.
std::uint64_t TEditorFrame::FileWriteTime(const std::wstring& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!::GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &a)) return 0;
    return (std::uint64_t(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
}

// Loads into local variables first. If reading fails, error is filled and the document's coding,
// name and file time stay as they were.
bool TEditorFrame::LoadFile(const std::wstring& fileName, std::wstring& error) {
    TDocText doc;
    std::string utf8;
    // An ANSI file is read in the code page chosen for the document; the text reaches the memo
    // as UTF-8, its own form.
    // The memo makes room for the text while its line breaks are still being converted.
    if (!LoadDocFileUtf8(fileName, doc, utf8, error, FDoc.codePage,
                         [&](std::size_t bytes) { ReserveMemoUtf8Text(FMaster, bytes); }))
        return false;
    const LRESULT ro = ::SendMessageW(FMaster, SCI_GETREADONLY, 0, 0);
    ::SendMessageW(FMaster, SCI_SETREADONLY, 0, 0);
    SetMemoUtf8Text(FMaster, utf8);
    ::SendMessageW(FMaster, SCI_SETREADONLY, ro, 0);
    ::SendMessageW(FMaster, SCI_SETSAVEPOINT, 0, 0);
    // Keeps the coding the file was read with, because SaveFile writes the document back from
    // FDoc.
    FDoc = doc;
    wchar_t full[MAX_PATH * 2];
    const DWORD n = ::GetFullPathNameW(fileName.c_str(), MAX_PATH * 2, full, nullptr);
    // When the buffer is too small the function returns the size it needs instead of a length, so
    // n may be 520 or more with no usable text in full. The name is then kept as given.
    FFileName = n && n < MAX_PATH * 2 ? std::wstring(full, n) : fileName;
    FFileTime = FileWriteTime(FFileName);
    TitleChanged();
    return true;
}

// Returns false if the user declines to overwrite or the write fails. The save point, name and
// file time are changed only after a successful write, so a failed save leaves the document
// modified under its old name.
bool TEditorFrame::SaveFile(const std::wstring& fileName) {
    const DWORD attr = ::GetFileAttributesW(fileName.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) {
        if (FMain.Ask(L"Do you want to overwrite read only file?", L"Warning", MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        ::SetFileAttributesW(fileName.c_str(), attr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    }
    // The text is put into a copy, so FDoc keeps the coding without also holding the contents of
    // the memo.
    TDocText doc = FDoc;
    doc.text = Text();
    std::wstring error;
    if (!SaveDocFile(fileName, doc, error)) {
        FMain.ReportError(error);
        return false;
    }
    ::SendMessageW(FMaster, SCI_SETSAVEPOINT, 0, 0);
    // What was saved cannot be undone unless the options keep the undo steps past a save.
    if (!(EditorTemplateSettings().options & Opt(soUndoAfterSave))) ForgetMemoUndo(FMaster);
    wchar_t full[MAX_PATH * 2];
    const DWORD n = ::GetFullPathNameW(fileName.c_str(), MAX_PATH * 2, full, nullptr);
    FFileName = n && n < MAX_PATH * 2 ? std::wstring(full, n) : fileName;
    // Read again after the write, so the stored time is that of the file as just saved.
    FFileTime = FileWriteTime(FFileName);
    TitleChanged();
    CallDocumentManagerEntry(dmkSaved, FMain.PositionOf(this));
    return true;
}

// Without a path only the last parts of the names are compared. With one, the argument is expanded
// to a full path first, because loading and saving store FFileName in that form.
bool TEditorFrame::IsTheFile(const std::wstring& fileName, bool withPath) const {
    auto bare = [](const std::wstring& s) {
        const size_t cut = s.find_last_of(L"\\/");
        return cut == std::wstring::npos ? s : s.substr(cut + 1);
    };
    if (!withPath) return EqualIdentText(bare(fileName), bare(FFileName));
    wchar_t full[MAX_PATH * 2];
    const DWORD n = ::GetFullPathNameW(fileName.c_str(), MAX_PATH * 2, full, nullptr);
    const std::wstring f = n && n < MAX_PATH * 2 ? std::wstring(full, n) : fileName;
    return EqualIdentText(f, FFileName);
}

// Returns the target with an added reference, which the caller has to release, or null if the memo
// has none.
ITargetIntf* TEditorFrame::Target() const {
    auto* t = reinterpret_cast<ITargetIntf*>(::SendMessageW(FMaster, WM_APP_GETTARGETINTF, 0, 0));
    if (t) t->AddRef();
    return t;
}

void TEditorFrame::RefreshConnInfo() {
    // Cleared before the early return, so that ConnInfo can request another refresh even when
    // there was no target this time.
    FRefreshPosted = false;
    ITargetIntf* t = Target();
    if (!t) return;
    BSTR info = t->GetConnInfo(true);
    FConnInfo = TConnInfo::Parse(FromBstr(info));
    ::SysFreeString(info);
    FDBType = 0;
    if (!FConnInfo.Get(L"dbtype").empty()) FDBType = _wtoi(FConnInfo.Get(L"dbtype").c_str());
    BSTR list = t->GetObjectList();
    const std::wstring objs = FromBstr(list);
    ::SysFreeString(list);
    FDbList.clear();
    size_t b = 0;
    // Cuts the list at either line break character and drops empty pieces: "a\r\nb" gives "a", an
    // empty piece between \r and \n that is skipped, and "b".
    while (b < objs.size()) {
        size_t e = objs.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = objs.size();
        if (e > b) FDbList.push_back(objs.substr(b, e - b));
        b = e + 1;
    }
    BSTR cur = t->GetCurrentDb();
    const std::wstring curDb = FromBstr(cur);
    ::SysFreeString(cur);
    t->Release();
    // -1 stands for a current database that is not in the list. Names are compared exactly,
    // including case.
    FCurDB = -1;
    for (size_t i = 0; i < FDbList.size(); ++i)
        if (FDbList[i] == curDb) FCurDB = static_cast<int>(i);
    const std::wstring before = FTitle;
    // The database type may have changed above, and it decides both the lexer and the word rules,
    // so both views are set again.
    ApplyLexer(FMaster);
    if (FSlave) ApplyLexer(FSlave);
    TitleChanged();
    // Only the active document may write to the status bar. Empty info is left out: a ConnInfo
    // call made with nothing known would post yet another refresh.
    if (FMain.CurrentFrame() == this && !FConnInfo.Pairs().empty()) FMain.UpdateStatusBar(true);
    (void)before;
}

// Never waits for the connection: it returns what is known, possibly nothing, and posts one
// refresh to fill it in. The flag keeps repeated calls from queueing more until that refresh has
// run.
const TConnInfo& TEditorFrame::ConnInfo() {
    if (FConnInfo.Pairs().empty() && !FRefreshPosted) {
        FRefreshPosted = true;
        ::PostMessageW(FMaster, WM_APP_REFRESHCONNINFO, 0, 0);
    }
    return FConnInfo;
}

// FDBType is kept, so the document stays highlighted for its last database type.
void TEditorFrame::ResetConn() {
    FConnInfo = TConnInfo();
    FDbList.clear();
    FCurDB = -1;
}

// FCurDB is not touched here; it follows with the next RefreshConnInfo.
void TEditorFrame::ChangeCurDB(const std::wstring& name) {
    if (ITargetIntf* t = Target()) {
        BSTR b = Bstr(name);
        t->ChangeDatabase(b);
        ::SysFreeString(b);
        t->Release();
    }
}

std::wstring TEditorFrame::ExecTime() const {
    if (FExecState == estNone) return {};
    // The half second added below rounds to the nearest second: 1499 ms shows as 1 and 1500 ms as
    // 2.
    const ULONGLONG ms = ::GetTickCount64() - FExecStart;
    return ExecTimeText(static_cast<std::int64_t>((ms + 500) / 1000));
}

void TEditorFrame::CancelExec() { ::SendMessageW(FMaster, WM_COMMAND, cmdCancelExecution, 0); }

// The title depends on the name, the connection and the modified state, so this has to be called
// after a change to any of them.
void TEditorFrame::TitleChanged() {
    const TDocTitle t = DocTitle(FFileName, FConnInfo, Modified());
    FTitle = t.title;
    ::SetWindowTextW(FWnd, t.title.c_str());
    FMain.FrameTitleChanged(this, t.hint);
}

void TEditorFrame::ApplyLexer(HWND memo) {
    const int dbType = FDBType < 1 ? 0 : FDBType;
    const std::optional<TSqlDialect> dialect = FHuge ? SharedRes().GetSQLLexer(dbType) : std::nullopt;
    // The highlighter for large texts is tried only in large-text mode and for a type with a known
    // dialect. If it is not available or does not attach, the normal lexer is used, so the memo
    // always gets one of the two.
    if (!dialect || !AttachHugeHighlighter(memo, *dialect)) SharedRes().SetMemoLexer(memo, dbType);
    // A double click takes the kind's quoted names whole, and a quote on one side only not at all.
    SetMemoWordRules(memo, EditorWordExtras(dbType), true);
}

// Runs before the memo handles the message itself, which is why work that needs the memo's new
// state is posted instead of done at once.
LRESULT TEditorFrame::MemoProc(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_APP_TEXTCHANGED:
            // Once the text outgrows the lexer the frame stays in large-text mode.
            if (!FHuge && WantsHugeHighlighter(::GetWindowTextLengthW(FMaster))) {
                // Never reset here, so a text that shrinks again does not switch back and forth
                // between the two highlighters.
                FHuge = true;
                ApplyLexer(FMaster);
                if (FSlave) ApplyLexer(FSlave);
            }
            break;
        case WM_APP_CONNCHANGED:
        case WM_APP_REFRESHCONNINFO:
            // Posted messages: read the target after the engine has handled its own part.
            if (msg == WM_APP_CONNCHANGED)
                ::PostMessageW(FWnd, WM_APP_REFRESHCONNINFO, 0, 0);
            else
                RefreshConnInfo();
            break;
        case WM_APP_EXECSTATE:
            // Values beyond the last known state are taken as estNone.
            FExecState = static_cast<TExecState>(wParam <= estDataPreview ? wParam : estNone);
            // The start is taken anew with every state message, so ExecTime counts from the latest
            // one and not from the start of the whole run.
            FExecStart = ::GetTickCount64();
            FMain.ExecStateChanged(this, true);
            break;
        default:
            break;
    }
    return 0;
}

// A case that ends with break still goes to DefMDIChildProcW, one that returns does not. WM_SIZE
// in particular has to reach the default procedure, which MDI relies on for maximized children.
LRESULT TEditorFrame::DocProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            LayoutMemos();
            break;
        case WM_SETFOCUS:
            if (FMaster) ::SetFocus(FMaster);
            return 0;
        case WM_MDIACTIVATE:
            // Both the window losing and the one gaining activation get this message; lParam names
            // the one that gains it.
            if (reinterpret_cast<HWND>(lParam) == FWnd) FMain.FrameActivated(this);
            break;
        case WM_APP_REFRESHCONNINFO:
            RefreshConnInfo();
            return 0;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const NMHDR*>(lParam);
            if (n->hwndFrom != FMaster && n->hwndFrom != FSlave) break;
            if (n->code == SCN_SAVEPOINTREACHED || n->code == SCN_SAVEPOINTLEFT) {
                // The save point separates modified from unmodified, so this is where typing or
                // undo updates the title.
                TitleChanged();
                FMain.UpdateStatusBar(false);
            } else if (n->code == SCN_UPDATEUI) {
                FMain.UpdateStatusBar(false);
            }
            return 0;
        }
        case WM_COMMAND:
            // Tells the main object which of the two views was entered. The FSlave check keeps a
            // menu or accelerator command, whose lParam is 0, from matching a slave that does not
            // exist.
            if ((reinterpret_cast<HWND>(lParam) == FMaster || (FSlave && reinterpret_cast<HWND>(lParam) == FSlave)) &&
                HIWORD(wParam) == SCEN_SETFOCUS) {
                FMain.EditorEntered(this, reinterpret_cast<HWND>(lParam));
                return 0;
            }
            break;
        case WM_CLOSE:
            // Returning without the default handling keeps the window open.
            if (!FMain.ChildCloseQuery(this)) return 0;
            break;
        case WM_DESTROY: {
            // Copied because the default procedure still needs the handle after the frame, and
            // FWnd with it, is gone.
            HWND w = FWnd;
            FMain.ChildClose(this); // frees the frame: nothing of it may be used below
            return ::DefMDIChildProcW(w, msg, wParam, lParam);
        }
        case WM_MDICHILD_BUSY:
            return FExecState != estNone ? 1 : 0;
        case WM_MDICHILD_FILENAME: {
            if (IsNewFile()) return 0;
            // The returned pointer outlives the call because the string is static. All documents
            // share it, so a caller has to copy the text before asking any document again. A
            // document without a file answers 0.
            static std::wstring shared;
            shared = FFileName;
            return reinterpret_cast<LRESULT>(shared.c_str());
        }
        default:
            break;
    }
    return ::DefMDIChildProcW(FWnd, msg, wParam, lParam);
}

HRESULT TEditorFrame::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IqvDocument) {
        *ppv = static_cast<IqvDocument*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

template <class F>
HRESULT Guarded(const wchar_t* what, F&& f) {
    // Keeps E_FAIL if f ends with an exception, so callers of the interface get a failure code and
    // no exception crosses it.
    HRESULT r = E_FAIL;
    GuardBoundary([&] { return std::wstring(L"IqvDocument.") + what; }, [&] { r = f(); });
    return r;
}

HRESULT TEditorFrame::GetFileName(BSTR* name) {
    return Guarded(L"GetFileName", [&] {
        if (!name) return E_POINTER;
        if (IsNewFile()) {
            // The number is drawn once and kept, so a new document reports the same name for its
            // lifetime. The range starts at 1, which leaves 0 to mean not drawn yet; 255 gives
            // "~000000FF.sql".
            if (!FRandomID) {
                std::random_device rd;
                FRandomID = std::uniform_int_distribution<std::uint32_t>(1, 2147483646)(rd);
            }
            wchar_t buf[24];
            swprintf(buf, 24, L"~%08X.sql", FRandomID);
            *name = Bstr(buf);
        } else {
            *name = Bstr(FFileName);
        }
        return S_OK;
    });
}

HRESULT TEditorFrame::GetCaption(BSTR* text) {
    if (!text) return E_POINTER;
    *text = Bstr(L"");
    return S_OK;
}

HRESULT TEditorFrame::GetHandle(HWND* wnd) {
    if (!wnd) return E_POINTER;
    *wnd = FMaster;
    return S_OK;
}

// A new document counts as unsaved even when it was never edited, because it has no file.
HRESULT TEditorFrame::GetSaved(BYTE* saved) {
    if (!saved) return E_POINTER;
    *saved = !IsNewFile() && !Modified() ? 1 : 0;
    return S_OK;
}

HRESULT TEditorFrame::SetText(BSTR text) {
    return Guarded(L"SetText", [&] {
        // Has to be read before the text is replaced. Filling an empty document leaves it
        // unmodified, while replacing existing text marks it modified. The old text cannot be
        // brought back, since the undo steps are dropped.
        const bool wasEmpty = IsEmpty();
        SetText(FromBstr(text), false);
        SetModified(!wasEmpty);
        return S_OK;
    });
}

HRESULT TEditorFrame::GetText(BSTR* text) {
    if (!text) return E_POINTER;
    return Guarded(L"GetText", [&] {
        *text = Bstr(Text());
        return S_OK;
    });
}

HRESULT TEditorFrame::GetName(BSTR* name) {
    if (!name) return E_POINTER;
    const size_t cut = FFileName.find_last_of(L"\\/");
    *name = Bstr(cut == std::wstring::npos ? FFileName : FFileName.substr(cut + 1));
    return S_OK;
}

HRESULT TEditorFrame::SetName(BSTR name) {
    return Guarded(L"SetName", [&] {
        // Only a document without a file can be renamed. For others the call does nothing and
        // still returns S_OK.
        if (IsNewFile()) {
            FFileName = FromBstr(name);
            TitleChanged();
        }
        return S_OK;
    });
}

HRESULT TEditorFrame::Activate() {
    return Guarded(L"Activate", [&] {
        FMain.SetCurrentFrame(this);
        return S_OK;
    });
}

HRESULT TEditorFrame::Save() {
    return Guarded(L"Save", [&] {
        FMain.SaveFrame(this, false);
        // S_FALSE says that changes remain, for example after a cancelled or failed save.
        return Modified() ? S_FALSE : S_OK;
    });
}

HRESULT TEditorFrame::Close() {
    return Guarded(L"Close", [&] {
        // Clearing the mark first means the close finds no changes, so unsaved edits are
        // discarded. The frame may be gone after CloseFrame, so no member may be used after it.
        SetModified(false);
        FMain.CloseFrame(this);
        return S_OK;
    });
}

} // namespace qv

namespace qv {

namespace {

UINT PageOf(int codePage) { return codePage > 0 ? static_cast<UINT>(codePage) : CP_ACP; }

// The first call measures, the second converts. If a chosen page fails, the function calls itself
// once with 0; that call cannot recurse again, because only a positive page does.
std::wstring AcpDecode(const std::string& b, int codePage) {
    if (b.empty()) return {};
    const UINT cp = PageOf(codePage);
    int n = ::MultiByteToWideChar(cp, 0, b.data(), static_cast<int>(b.size()), nullptr, 0);
    if (n <= 0) {
        // A code page this system cannot convert: read as the system's ANSI, else byte by byte.
        if (codePage > 0) return AcpDecode(b, 0);
        return std::wstring(b.begin(), b.end());
    }
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(cp, 0, b.data(), static_cast<int>(b.size()), w.data(), n);
    return w;
}

// Characters the code page has no byte for count as lost; so do best-fit stand-ins ("a" for
// "\u00e4"), which would change the text as surely.
std::string AcpEncode(const std::wstring& t, int codePage, bool& lossy) {
    // The count is asked for first and the bytes are written by the second call, which also sets
    // used again for the same text.
    if (t.empty()) return {};
    const UINT cp = PageOf(codePage);
    // UTF-7 and UTF-8 take neither the default-character flag nor best-fit flags.
    const bool utf = cp == CP_UTF7 || cp == CP_UTF8;
    BOOL used = FALSE;
    const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
    const int len = static_cast<int>(t.size());
    const int n = ::WideCharToMultiByte(cp, flags, t.data(), len, nullptr, 0, nullptr, utf ? nullptr : &used);
    // Text that gives no bytes at all is reported as lost, so the caller does not take the empty
    // result for a correct one.
    if (n <= 0) {
        lossy = true;
        return {};
    }
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(cp, flags, t.data(), len, s.data(), n, nullptr, utf ? nullptr : &used);
    if (!used && !utf) {
        // Some code pages map a character to a byte that reads back as another one.
        const int back = ::MultiByteToWideChar(cp, 0, s.data(), n, nullptr, 0);
        std::wstring w(static_cast<size_t>(back > 0 ? back : 0), L'\0');
        if (back > 0) ::MultiByteToWideChar(cp, 0, s.data(), n, w.data(), back);
        // The bytes are read back and compared with the source. Any difference counts as loss,
        // even where the system reported no replaced character.
        used = w != t;
    }
    // The flag is only ever raised, never cleared, so it can gather the result of several calls;
    // the caller has to start it as false.
    lossy = lossy || used;
    return s;
}

} // namespace

// Both directions are installed together and pick the page through PageOf, so 0 means the system's
// ANSI page for reading and writing alike.
void InstallAnsiCodecWin() { SetAnsiCodec({AcpDecode, AcpEncode}); }

} // namespace qv
