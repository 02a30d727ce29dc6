/*
 * Supplies the Windows side of source control: a table of platform functions, the user interface
 * object and the text compare. InstallScsWin sets them and creates a hidden window on the calling
 * thread. A worker passes a function to RunOnUi, which sends it to that window, and SyncProc runs
 * it there while the worker waits. The window handle and thread id are atomics shared by all
 * threads; without a window the function runs on the caller's own thread. A windows' thread
 * waiting for a worker has to call ServeSent or Pump, or the sent call cannot get through.
 */
#include "scs/win/ScsWin.h"

#include <windows.h>
#include <shlobj.h>
#include <wincred.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "assist/cache/win/DdlToolsWin.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/LogUnitWin.h"
#include "module/CmdHost.h"
#include "module/TextCompare.h"
#include "scs/ScsCommand.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsUi.h"
#include "scs/win/FileDiffForm.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsDbCommitForm.h"
#include "scs/win/ScsScheduleForm.h"
#include "scs/win/ScsSmallForms.h"
#include "scs/win/ScsProgressForm.h"
#include "scs/win/ScsRepForms.h"
#include "scs/win/P4ClientsForm.h"

namespace qv {

namespace {

// Lies in the WM_APP range (0x8000 to 0xBFFF), which Windows leaves to applications. wParam
// carries the address of a std::function, so the message has meaning only within this process.
constexpr UINT WM_APP_SCSSYNC = 0x820D; // wParam: the function to run
const wchar_t* const kSyncClass = L"QV_Sync_Window";

// Written by the thread that installs or frees the window and read by workers at any time, hence
// atomic.
std::atomic<HWND> gSyncWnd{nullptr};
std::atomic<DWORD> gSyncThread{0};

// Runs on the thread that created the window. The guard keeps a C++ exception from leaving the
// window procedure and returns 0 in that case; a function that ran to its end gives 1.
LRESULT CALLBACK SyncProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return GuardBoundary(
        LRESULT(0), [] { return std::wstring(L"SyncProc"); },
        [&]() -> LRESULT {
            if (msg == WM_APP_SCSSYNC && wParam) {
                // A failure of the function is reported by the guard; the worker that sent it goes on.
                (*reinterpret_cast<const std::function<void()>*>(wParam))();
                return 1;
            }
            return ::DefWindowProcW(wnd, msg, wParam, lParam);
        });
}

// Runs f on the windows' thread and returns after it. A call already made on that thread runs f
// directly, with no message. RunOnUi does not look at the result SyncProc returns, so f must
// report its outcome through what it captures.
void RunOnUi(const std::function<void()>& f) {
    HWND w = gSyncWnd.load();
    if (!w || ::GetCurrentThreadId() == gSyncThread.load()) {
        f();
        return;
    }
    DWORD_PTR result = 0;
    // The windows' thread may be gone or hung: a worker is never blocked on it for ever.
    if (!::SendMessageTimeoutW(w, WM_APP_SCSSYNC, reinterpret_cast<WPARAM>(&f), 0, SMTO_NORMAL, 600000, &result)) f();
}

// False for every thread while no window is installed, since the stored id is then 0 and no thread
// has that id.
bool IsUi() { return ::GetCurrentThreadId() == gSyncThread.load(); }

// Empties the calling thread's message queue and returns without waiting. Handlers run inside this
// call, so forms and shared state may have changed by the time it returns.
void Pump() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// Waits up to 5 ms for a message sent by another thread and lets it through. Posted messages and
// input stay in the queue, so a thread waiting for a worker can serve RunOnUi calls without
// running clicks or keys.
void ServeSent() {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
    // m is never read. The call matters for its side effect: PeekMessage delivers pending sent
    // messages straight to their window procedures.
    MSG m;
    ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// A manual-reset event, so once set it stays set and releases every wait on it, later ones too. A
// failed creation gives 0, which SetBreak and FreeBreak accept and ignore.
uintptr_t NewBreak(std::atomic<bool>*) {
    return reinterpret_cast<uintptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}
void SetBreak(uintptr_t h) {
    if (h) ::SetEvent(reinterpret_cast<HANDLE>(h));
}
void FreeBreak(uintptr_t h) {
    if (h) ::CloseHandle(reinterpret_cast<HANDLE>(h));
}

// Watches one folder tree for a thread that blocks in Wait, while another thread can end that wait
// with Wake. It owns both handles.
class TWinNotifier final : public IDirNotifier {
public:
    // The two handles mark "none" differently: a failed change notification is
    // INVALID_HANDLE_VALUE, a failed event is null.
    ~TWinNotifier() override {
        if (FNotify != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(FNotify);
        if (FWake) ::CloseHandle(FWake);
    }
    // Call it once per object, as it stores new handles over the old ones. It watches sub-folders
    // too, for changes of names, attributes and write times. After a failure the destructor still
    // closes whichever handle was made.
    bool Open(const std::wstring& folder) override {
        // Auto-reset: one Wake ends one Wait, and a Wake that comes before the Wait is not lost.
        FWake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        FNotify = ::FindFirstChangeNotificationW(folder.c_str(), TRUE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                                     FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE);
        return FNotify != INVALID_HANDLE_VALUE && FWake;
    }
    // Gives 1 for a change, 0 for a Wake and -1 when waiting fails. The change handle comes first
    // in the array, so if both are signalled the change is reported and the wake remains for the
    // next call.
    int Wait() override {
        HANDLE h[2] = {FNotify, FWake};
        const DWORD w = ::WaitForMultipleObjects(2, h, FALSE, INFINITE);
        // The notification must be armed again before returning. Otherwise the handle stays
        // signalled and the next Wait ends at once without a new change.
        if (w == WAIT_OBJECT_0) {
            ::FindNextChangeNotification(FNotify);
            return 1;
        }
        return w == WAIT_OBJECT_0 + 1 ? 0 : -1;
    }
    // Takes a further change without blocking and arms the handle again, so a caller can repeat it
    // until false to swallow a burst. It leaves a pending Wake alone.
    bool Pending() override {
        if (::WaitForSingleObject(FNotify, 0) != WAIT_OBJECT_0) return false;
        ::FindNextChangeNotification(FNotify);
        return true;
    }
    void Wake() override {
        if (FWake) ::SetEvent(FWake);
    }

private:
    HANDLE FNotify = INVALID_HANDLE_VALUE;
    HANDLE FWake = nullptr;
};

std::unique_ptr<IDirNotifier> MakeNotifier() { return std::make_unique<TWinNotifier>(); }

// A path whose attributes cannot be read, such as a missing one, counts as not hidden.
bool Hidden(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}

// The folder's entries from one FindFirstFileEx pass: names, marks, sizes and times together.
bool ListDirWin(const std::wstring& folder, std::vector<TScsDirItem>& items) {
    items.clear();
    std::wstring pattern = folder;
    // "C:\work" and "C:\work\" both become "C:\work\*", with a single separator.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    // FindExInfoBasic leaves out the short 8.3 names, and the large fetch reads more entries per
    // call; both save time on big folders.
    HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        const wchar_t* n = fd.cFileName;
        // Skips only "." and "..": a name such as ".git" has another second character and is kept.
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        TScsDirItem it;
        it.name = n;
        it.isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        it.hidden = (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        // The two halves are joined by shifting; the file time structure itself need not be
        // aligned for a 64-bit read.
        const int64_t ft =
            int64_t((uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32) | fd.ftLastWriteTime.dwLowDateTime);
        it.hasTime = true;
        // Becomes milliseconds since 1970. A file time of 116444736010000000 is 10000000 ticks
        // past the constant, and divided by 10000 that gives 1000, one second after the start of
        // 1970.
        it.writeMs = (ft - 116444736000000000LL) / 10000; // 100 ns ticks since 1601
        if (!it.isDir) it.size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        items.push_back(std::move(it));
    } while (::FindNextFileW(h, &fd));
    // The error code must be read before FindClose can change it. Any other code means the listing
    // broke off: the result is false, though items holds what was read so far.
    const bool whole = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(h);
    return whole;
}

// Adds the mark to the attributes already there, so read-only and the others survive. A path that
// cannot be read is left alone.
void Hide(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(path.c_str(), a | FILE_ATTRIBUTE_HIDDEN);
}

std::wstring RegString(const std::wstring& key, const std::wstring& value) {
    return RegGetString(HKEY_LOCAL_MACHINE, key, value);
}

// Sub-key names in enumeration order. A key that cannot be opened gives an empty list, the same as
// a key without sub-keys.
std::vector<std::wstring> RegKeys(const std::wstring& key) {
    std::vector<std::wstring> r;
    TMyRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyRead(key)) return r;
    std::wstring k;
    for (DWORD i = 0; reg.EnumKeys(i, k); ++i) r.push_back(k);
    reg.CloseKey();
    return r;
}

// The result ends in a backslash, so callers can append a name directly, or is empty when Windows
// does not give the folder.
std::wstring Folder(int csidl) {
    wchar_t buf[MAX_PATH];
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf))) return L"";
    std::wstring s = buf;
    return s.empty() || s.back() == L'\\' ? s : s + L'\\';
}
std::wstring PF86() { return Folder(CSIDL_PROGRAM_FILESX86); }
std::wstring PF() { return Folder(CSIDL_PROGRAM_FILES); }

std::wstring Short(const std::wstring& path) {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = ::GetShortPathNameW(path.c_str(), buf, DWORD(std::size(buf)));
    // On success n excludes the terminator. When the buffer is too small n is the size needed, so
    // it must be compared with the buffer before the text is used; 0 means failure.
    return n && n < std::size(buf) ? std::wstring(buf, n) : L"";
}

std::wstring LocaleText(LCTYPE what, const wchar_t* def) {
    wchar_t buf[128];
    const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, what, buf, int(std::size(buf)));
    // Here n counts the terminator: 1 means an empty setting and 0 a failure, and both fall back
    // to the default.
    return n > 1 ? std::wstring(buf, size_t(n - 1)) : def;
}
std::wstring LongDate() { return LocaleText(LOCALE_SLONGDATE, L"dd/MM/yyyy"); }
std::wstring LongTime() { return LocaleText(LOCALE_STIMEFORMAT, L"HH:mm:ss"); }

// Writes a generic credential that lasts for the user's logon session; one with the same target
// and type is replaced. The casts are there because the structure has non-const pointers, although
// CredWrite only reads them.
bool StoreCredential(const std::wstring& target, const std::wstring& user, const std::wstring& password) {
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = const_cast<wchar_t*>(target.c_str());
    c.UserName = const_cast<wchar_t*>(user.c_str());
    // The size is in bytes and leaves out the terminator: 8 characters make 16.
    c.CredentialBlobSize = DWORD(password.size() * sizeof(wchar_t));
    c.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(password.data()));
    c.Persist = CRED_PERSIST_SESSION;
    return ::CredWriteW(&c, 0) != FALSE;
}

// Colours and WriteConsoleW work only on a real console. GetConsoleScreenBufferInfo fails for a
// file or pipe, and that decides between the two ways of writing.
void ConsoleWrite(const std::wstring& text, uint32_t colour, bool newLine) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    const bool console = out && out != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(out, &info);
    WORD attr = 0;
    // The values have blue in the high byte and red in the low one, the order of a Windows
    // COLORREF, so 0x0000FF is red. Other values leave the console's colour as it is.
    switch (colour) {
        case 0x000080: // maroon: a warning
        case 0x0000FF: // red: an error
            attr = FOREGROUND_RED;
            break;
        case 0x008000: // green: success
            attr = FOREGROUND_GREEN | FOREGROUND_INTENSITY;
            break;
        case 0xFF0000: // blue: a heading
            attr = FOREGROUND_BLUE | FOREGROUND_INTENSITY;
            break;
        default:
            break;
    }
    if (console && attr) ::SetConsoleTextAttribute(out, attr);
    const std::wstring line = newLine ? text + L"\r\n" : text;
    if (console) {
        DWORD done = 0;
        ::WriteConsoleW(out, line.data(), DWORD(line.size()), &done, nullptr);
        if (attr) ::SetConsoleTextAttribute(out, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    } else {
        // Redirected: UTF-8, whatever the console's code page.
        const std::string bytes = EncodeUtf8(line);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // Flushed after each text, so a program reading the pipe sees it without waiting for the
        // buffer to fill.
        std::fflush(stdout);
    }
}

// Must run on the thread that owns the forms, because Windows delivers sent messages on the thread
// that created the window. The window has no size and no visible style, so the user never sees it.
void MakeSyncWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SyncProc;
    wc.lpszClassName = kSyncClass;
    RegisterModuleClass(wc);
    HWND w = ::CreateWindowExW(WS_EX_TOOLWINDOW, kSyncClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ThisModule(),
                               nullptr);
    if (HWND old = gSyncWnd.exchange(w)) ::DestroyWindow(old);
    gSyncThread.store(::GetCurrentThreadId());
}

// The windows layer of the tasks: their text compares open "File Differences" windows and their
// compare tools start through the shell.
class TScsWinUi final : public IScsUi {
public:
    // In the editor of the last source-control command, else with the file's own program.
    void OpenFile(TAssistManager*, const std::wstring& file, const std::wstring& dbName) override {
        if (TCmdHost* h = CmdHostOf(ScsCommandWindow()); h && h->OpenDocument({.path = file, .db = dbName})) return;
        ShellExec(nullptr, file, L"");
    }
    void ShowFileDiff(const std::wstring& leftFile, const std::wstring& rightFile, const std::wstring& ltitle,
                      const std::wstring& rtitle, const std::wstring* leftText) override {
        ShowRepFileDiff(leftFile, rightFile, ltitle, rtitle, leftText);
    }
    void RunExternalDiff(const std::wstring& tool, const std::wstring& left, const std::wstring& right,
                         const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle) override {
        RunExternalDiffTool(tool, left, right, out, ltitle, rtitle);
    }
    bool BrowserExists() override { return BrowserWindowExists(); }
    int BrowserRefresh(int flags) override { return RefreshBrowser(flags); }
    void BrowserFatalError() override {
        // Posted, not sent: the caller goes on without waiting for the browser to reconnect.
        // Without a browser window there is nothing to do.
        if (HWND w = BrowserWindow()) ::PostMessageW(w, WM_APP_SCSRECONNECT, 0, 0);
    }
    void BrowserStatus(const std::wstring* text, int percent) override { PostBrowserStatus(text, percent); }
    PSCSEngineEvents NewProgressWindow(const std::wstring& heading) override {
        return std::make_shared<TSCSProggressEvents>(heading);
    }
    void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) override {
        // The qv:: is needed: the plain name would find this member first and call itself without
        // end.
        qv::ShowHistoryList(path, std::move(list));
    }
    void ShowCompare(TSCSCompareKind kind, std::vector<TSCSCompareItem> rows) override {
        ShowSCSCompare(std::move(rows), kind);
    }
    IScsWindow* NewCommitDialog() override { return NewRepCommitWindow(); }
    IScsWindow* NewLockDialog() override { return NewRepLockWindow(); }
    void ShowSCSSchedule(const IDBItemList& items) override { qv::ShowSCSSchedule(items, true); }
    void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool doSystem) override {
        qv::ShowDBCommitList(std::move(files), doSystem);
    }
};
// Static, because SetScsUi receives its address and ScsWinUi hands out a reference to it.
TScsWinUi gWinUi;

// The text compare every feature calls (module/TextCompare.h).
class TScsTextCompare final : public ITextCompare {
public:
    bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText) override {
        return qv::ShowTextDiff(newText, orgText);
    }
    void ShowFiles(const std::wstring& leftFile, const std::wstring& rightFile, const std::wstring& ltitle,
                   const std::wstring& rtitle) override {
        ShowRepFileDiff(leftFile, rightFile, ltitle, rtitle, nullptr);
    }
    void ShowScriptRevisions(uintptr_t editorWnd, std::vector<std::wstring> revisions) override {
        qv::ShowScriptRevisions(editorWnd, std::move(revisions));
    }
};
TScsTextCompare gTextCompare;

} // namespace

// Fills the platform table before the window exists, so RunOnUi works from the start, at first by
// running functions directly.
void InstallScsWin() {
    InstallDdlToolsWin();
    TScsPlatform& p = ScsPlatform();
    p.runOnUiThread = RunOnUi;
    p.isUiThread = IsUi;
    p.newBreak = NewBreak;
    p.setBreak = SetBreak;
    p.freeBreak = FreeBreak;
    p.processMessages = Pump;
    p.serveWorkerCalls = ServeSent;
    p.makeDirNotifier = MakeNotifier;
    p.isHidden = Hidden;
    p.setHidden = Hide;
    p.listDir = ListDirWin;
    p.regLocalMachine = RegString;
    p.regSubKeys = RegKeys;
    p.programFilesX86 = PF86;
    p.programFiles = PF;
    p.shortPath = Short;
    p.longDateFormat = LongDate;
    p.longTimeFormat = LongTime;
    p.storeToolCredential = StoreCredential;
    p.consoleWrite = ConsoleWrite;
    SetP4ClientPicker(&TfmSCSP4Clients::Execute);
    SetScsUi(&gWinUi);
    SetTextCompare(&gTextCompare);
    MakeSyncWindow();
}

IScsUi& ScsWinUi() { return gWinUi; }

// Takes back the interfaces before the window goes. The platform functions stay in the table and
// still work: RunOnUi runs on the calling thread and IsUi answers false.
void FreeScsWin() {
    SetScsUi(nullptr);
    SetTextCompare(nullptr);
    // Workers see the null handle before the window is destroyed, so new calls do not aim at a
    // window on its way out.
    if (HWND w = gSyncWnd.exchange(nullptr)) ::DestroyWindow(w);
    gSyncThread.store(0);
}

} // namespace qv
