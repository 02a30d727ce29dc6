/*
 * Runs the update check, either quietly on a background thread or in a small window that can also
 * download and start the setup. CheckForUpdatesRun is the entry: its stage value chooses the
 * periodic check, an immediate check in the window, or the window for a result found earlier. The
 * background thread leaves its result in gLast, and the window keeps its own copy in found, which
 * the download then uses. The proxy strings and gLast are shared between threads under gLock,
 * while gForm limits the process to one window. During a download the window's thread pumps
 * messages itself, so Cancel works through stopUpdate.
 */
#include "api/win/UpdateForm.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/LogUnitWin.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

// Client sizes in pixels, collapsed without the proxy group and expanded with it. The progress bar
// has a fixed 1000 steps, so its range does not depend on the size of the download.
constexpr int kWidth = 430, kCollapsed = 150, kExpanded = 230, kBarSteps = 1000;

// Guards gLast, gProxySrv and gProxyPort. It is not recursive, so code holding it must not call
// Source or ReadProxy, which lock it themselves.
std::mutex gLock;
TUpdateInfo gLast;                  // what the last periodic check found
std::wstring gProxySrv, gProxyPort; // the proxy in use
// The latest background check, or null. The handle stays open after the thread ends, until
// WaitForUpdateThread closes it.
HANDLE gThread = nullptr;

// Finds the module by the address of this very function, so inside a host program it gives the
// library containing this code and not the host's executable. The reference count is left alone,
// so there is nothing to release.
HMODULE OwnModule() {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnModule), &m);
    return m;
}

// A version in the settings wins if any of its three parts is nonzero; otherwise the file's
// version resource decides. Without a readable resource the result is a default TVersion3.
TVersion3 InstalledVersion() {
    const TVersion3& set = UpdateSettings().installed;
    if (set.major || set.minor || set.third) return set;
    wchar_t path[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(OwnModule(), path, MAX_PATH * 2);
    DWORD dummy = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &dummy);
    TVersion3 v;
    if (!size) return v;
    std::vector<unsigned char> buf(size);
    VS_FIXEDFILEINFO* ffi = nullptr;
    UINT len = 0;
    if (::GetFileVersionInfoW(path, 0, size, buf.data()) &&
        ::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&ffi), &len) && ffi) {
        // Each DWORD packs two parts: dwFileVersionMS 0x00030002 gives major 3 and minor 2. The
        // fourth part, the low word of dwFileVersionLS, is not used.
        v.major = HIWORD(ffi->dwFileVersionMS);
        v.minor = LOWORD(ffi->dwFileVersionMS);
        v.third = HIWORD(ffi->dwFileVersionLS);
    }
    return v;
}

// Builds the source under the lock, so server and port come from the same setting even when
// another thread changes them. Call it without holding gLock.
TUpdateSource Source() {
    std::lock_guard<std::mutex> lock(gLock);
    return {UpdateSettings().versionUrl, UpdateProxy(gProxySrv, gProxyPort), UpdateSettings().caFile};
}

// The options file's raw "[options]" entries, read and written without the preferences tree.
struct TRawOptions {
    // Declared before options because options points into the list root holds; the pointer must
    // not be used after this object is gone.
    std::unique_ptr<TPrefsRoot> root = LoadPrefsRoot();
    TMyPrefList* options = nullptr;
    TRawOptions() {
        root->LoadRaw();
        if (!root->raw_list) root->raw_list = std::make_unique<TMyPrefList>();
        options = root->raw_list->GetList(L"[options]");
    }
    const TMyPrefList& Read() const { return TMyPrefList::Of(options); }
    // Creates the section on first write, so a mere read adds nothing to the file. Changes stay in
    // memory until Save.
    TMyPrefList& Write() {
        if (!options) options = root->raw_list->NewSection(L"[options]");
        return *options;
    }
    void Save() {
        if (!root->SaveRaw()) LogWrite(L"Update check: the options file " + root->raw_file + L" was not saved");
    }
    // Replaces the proxy in use with the stored one. A port without a server is dropped, so an
    // empty server always goes with an empty port.
    void ReadProxy() {
        std::lock_guard<std::mutex> lock(gLock);
        gProxySrv = Read().GetStr("proxySrv", L"");
        gProxyPort = gProxySrv.empty() ? std::wstring() : Read().GetStr("proxyPort", L"");
    }
};

int32_t Today() { return static_cast<int32_t>(TodayDate()); }

// The local time as six digits, hours first: 9:05:07 gives "090507".
std::wstring TimeTag() {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(SysSeams().nowLocal(), y, m, d, h, n, s, ms);
    wchar_t buf[16];
    swprintf(buf, 16, L"%02d%02d%02d", h, n, s);
    return buf;
}

// The user's temporary folder without trailing separators, so "C:\Temp\" becomes "C:\Temp". If
// Windows gives no path, the result is empty.
std::wstring TempRoot() {
    wchar_t buf[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
    std::wstring t(buf, n);
    while (!t.empty() && (t.back() == L'\\' || t.back() == L'/')) t.pop_back();
    return t;
}

// The 10 by 10 size is a placeholder until Layout places the control. For a child window the menu
// argument carries the control id, which comes back in WM_COMMAND.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND c = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    return c;
}

// The extra character makes room for the terminating zero, which GetWindowTextW writes but does
// not count: a text of 5 needs a buffer of 6 and is cut back to 5.
std::wstring Text(HWND c) {
    std::wstring s(static_cast<size_t>(::GetWindowTextLengthW(c)) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(c, s.data(), int(s.size()))));
    return s;
}

// Handles what is waiting for this thread and returns without blocking. The download's progress
// callback calls it, since no outer message loop runs meanwhile.
void Pump() {
    MSG m{};
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is meant for the outer message loop; it is posted again, or that loop would
        // never see it and the thread would not end.
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(int(m.wParam));
            return;
        }
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

struct TUpdateWnd;
// The open window, or null; set by CheckForUpdatesRun and cleared in Destroyed.
TUpdateWnd* gForm = nullptr;

// Moves through two phases: first the button checks, then, once BeforeDownload has set newer, the
// same button installs. Close destroys the window, so methods that call it touch no member
// afterwards.
struct TUpdateWnd final : TSmallWnd {
    TUpdateWnd() : TSmallWnd(L"TfmUpdate", TFaultAnswer::Zero) {}
    HWND lbInfo = nullptr, lblNotes = nullptr, pgrsBar = nullptr, btnCancel = nullptr, btnCheck = nullptr,
         btnProxy = nullptr, group = nullptr, lbSrv = nullptr, edProxySrv = nullptr, lbPort = nullptr,
         edProxyPort = nullptr;
    HFONT linkFont = nullptr;
    // expanded starts true because Make calls btnProxyClick once, which flips it and sets the
    // collapsed size. linkOn makes the release notes text look and act like a link.
    bool inUpdate = false, expanded = true, newer = false, linkOn = false;
    int stopUpdate = 0; // 0 go on, 1 cancelled by the user, 2 stopped by a write error
    // The resident server's window, asked to close once the setup has started; may be null.
    HWND srvWnd = nullptr;
    // Filled by BeforeDownload, so the manifest means something only while newer is true.
    TUpdateInfo found;

    // The underlined font is created in Make and belongs to this object; the stock font the other
    // controls use must not be deleted.
    ~TUpdateWnd() override {
        if (linkFont) ::DeleteObject(linkFont);
    }

    bool Make() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A system colour can stand in for a class brush only as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kUpdateFormClass;
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        // The constants describe the client area. AdjustWindowRectEx adds caption and frame, and
        // the full size is then centred on the primary screen.
        RECT r{0, 0, kWidth, kCollapsed};
        ::AdjustWindowRectEx(&r, style, FALSE, ex);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        if (!CreateWnd(wc, ex, style, x, y, w, h, nullptr)) return false;
        ::SetWindowTextW(wnd, L" Quorvane - Update");
        lbInfo = Child(wnd, L"STATIC", L"Checking for updates...", SS_LEFTNOWORDWRAP, idUpdInfo);
        // SS_NOTIFY makes the static control report clicks as STN_CLICKED; without it the link
        // could not be clicked. It stays disabled until there is a version to link to.
        lblNotes = Child(wnd, L"STATIC", L"Release Notes", SS_NOTIFY, idUpdNotes);
        ::EnableWindow(lblNotes, FALSE);
        pgrsBar = Child(wnd, PROGRESS_CLASSW, L"", 0, idUpdBar);
        ::SendMessageW(pgrsBar, PBM_SETRANGE32, 0, kBarSteps);
        btnCancel = Child(wnd, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, idUpdCancel);
        btnCheck = Child(wnd, L"BUTTON", L"Check", BS_DEFPUSHBUTTON | WS_TABSTOP, idUpdCheck);
        btnProxy = Child(wnd, L"BUTTON", L"Proxy <<", BS_PUSHBUTTON | WS_TABSTOP, idUpdProxy);
        group = Child(wnd, L"BUTTON", L" Proxy Server ", BS_GROUPBOX, -1);
        lbSrv = Child(wnd, L"STATIC", L"Server:", 0, -1);
        edProxySrv = Child(wnd, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, idUpdProxySrv);
        lbPort = Child(wnd, L"STATIC", L"Port:", 0, -1);
        edProxyPort = Child(wnd, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, idUpdProxyPort);
        LOGFONTW lf{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        linkFont = ::CreateFontIndirectW(&lf);
        Layout();
        btnProxyClick(); // opens collapsed
        ::EnableWindow(btnCancel, FALSE);
        return true;
    }

    // Places everything once for the expanded size. The buttons sit at y 150 - 12 - 26 = 112, with
    // Proxy at x 328, Check at 230 and Cancel at 132. The proxy group starts at y 150, exactly the
    // collapsed height, so collapsing only cuts it off and no control has to be hidden.
    void Layout() {
        const int m = 12, W = kWidth;
        ::MoveWindow(lbInfo, m, m, W - 2 * m, 18, TRUE);
        ::MoveWindow(lblNotes, m, m + 24, W - 2 * m, 18, TRUE);
        ::MoveWindow(pgrsBar, m, m + 50, W - 2 * m, 18, TRUE);
        const int by = kCollapsed - m - 26, bw = 90;
        ::MoveWindow(btnProxy, W - m - bw, by, bw, 26, TRUE);
        ::MoveWindow(btnCheck, W - m - 2 * bw - 8, by, bw, 26, TRUE);
        ::MoveWindow(btnCancel, W - m - 3 * bw - 16, by, bw, 26, TRUE);
        ::MoveWindow(group, m, kCollapsed, W - 2 * m, kExpanded - kCollapsed - 8, TRUE);
        const int ey = kCollapsed + 26;
        ::MoveWindow(lbSrv, 2 * m, ey + 3, 48, 18, TRUE);
        ::MoveWindow(edProxySrv, 2 * m + 50, ey, 200, 22, TRUE);
        ::MoveWindow(lbPort, 2 * m + 264, ey + 3, 34, 18, TRUE);
        ::MoveWindow(edProxyPort, 2 * m + 300, ey, W - 4 * m - 300, 22, TRUE);
    }

    // Flips the state and resizes the window, keeping its top left corner. The frame is computed
    // from the window's current styles so that the client height comes out at 150 or 230.
    void btnProxyClick() {
        expanded = !expanded;
        RECT r{0, 0, kWidth, expanded ? kExpanded : kCollapsed};
        ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongPtrW(wnd, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
        ::SetWindowPos(wnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        ::SetWindowTextW(btnProxy, expanded ? L"Proxy <<" : L"Proxy >>");
    }

    void Buttons(bool on) {
        ::EnableWindow(btnCancel, on);
        ::EnableWindow(btnCheck, on);
        ::EnableWindow(btnProxy, on);
    }

    // Paints the text at once, because callers go on to work that keeps this thread from handling
    // paint messages.
    void Status(const std::wstring& s) {
        ::SetWindowTextW(lbInfo, s.c_str());
        ::UpdateWindow(lbInfo);
    }

    void Close() { ::DestroyWindow(wnd); }

    // Checks on the window's own thread, so the call returns only when the answer is known. A
    // failure leaves the window open for another try, no update closes it, and a newer version
    // moves it to the install phase.
    void CheckUpdate() {
        Buttons(false);
        Status(L"Checking for updates...");
        HCURSOR was = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        inUpdate = true;
        stopUpdate = 0;
        TUpdateInfo got = GetUpdateInfo(Source(), InstalledVersion());
        inUpdate = false;
        ::SetCursor(was);
        if (stopUpdate == 1) {
            Close();
            return;
        }
        switch (got.state) {
            case TUpdateState::Failed:
                LogWrite(L"Update check failed: " + got.error);
                // Only an unreachable service brings up a message box; other failures show in the
                // log and the status line.
                if (got.unreachable) MsgBox(got.error, L"Quorvane - Error", mb::Ok | mb::IconError);
                Buttons(true);
                Status(L"Checking for updates... failed.");
                break;
            case TUpdateState::Current:
                MsgBox(L"No updates found for the installed version.", L"Quorvane - Information",
                       mb::Ok | mb::IconInfo);
                Close();
                break;
            case TUpdateState::Newer:
                BeforeDownload(got);
                break;
        }
    }

    // Switches the window to the install phase, either after its own check or with the result of a
    // background check. The manifest is stored first because the caption, the link and the
    // download all read it.
    void BeforeDownload(const TUpdateInfo& got) {
        found = got;
        newer = true;
        ::SetWindowTextW(lblNotes, ReleaseNotesCaption(found.manifest.version).c_str());
        ::SendMessageW(lblNotes, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont), TRUE);
        ::EnableWindow(lblNotes, TRUE);
        linkOn = true;
        ::SetWindowTextW(btnCheck, L"Install");
        // Cancel takes over the place of the Proxy button. The rectangle comes in screen
        // coordinates and MoveWindow wants the parent's, hence the mapping.
        RECT pr{};
        ::GetWindowRect(btnProxy, &pr);
        ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&pr), 2);
        ::ShowWindow(btnProxy, SW_HIDE);
        ::MoveWindow(btnCancel, pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top, TRUE);
        // The button that opens the proxy group is hidden now, so an open group is folded away
        // here.
        if (expanded) btnProxyClick();
        ::EnableWindow(btnCheck, TRUE);
        ::EnableWindow(btnCancel, TRUE);
        Status(L"New version is ready for download and install.");
    }

    // "Check", which reads "Install" once a newer version is known.
    void btnCheckClick() {
        if (newer) {
            btnDownloadClick();
            return;
        }
        // The fields are compared with the proxy in use, and the options file is written only on a
        // difference. The lock ends before the file is written and before CheckUpdate, whose call
        // to Source takes it again.
        const std::wstring srv = Text(edProxySrv), port = Text(edProxyPort);
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(gLock);
            if (srv != gProxySrv || port != gProxyPort) {
                gProxySrv = srv;
                gProxyPort = srv.empty() ? std::wstring() : port;
                changed = true;
            }
        }
        if (changed) {
            TRawOptions o;
            o.Write().SetStr("proxySrv", srv);
            o.Write().SetStr("proxyPort", srv.empty() ? std::wstring() : port);
            o.Save();
        }
        CheckUpdate();
    }

    void btnDownloadClick() { StartUpdate(); }

    // Downloads the setup and starts it. Failure puts the window back into the install phase for
    // another try; a cancel by the user closes it without a message.
    void StartUpdate() {
        inUpdate = true;
        stopUpdate = 0;
        Buttons(false);
        const TUpdateManifest& m = found.manifest;
        Status(DownloadStatus(m.size));
        ::SendMessageW(pgrsBar, PBM_SETPOS, 0, 0);
        ::EnableWindow(btnCancel, TRUE);
        // The callback runs during the download with the bytes written so far: 5 MB of 20 MB puts
        // the bar at 250 of 1000. Pump then lets a click on Cancel reach AskClose, and returning
        // false once stopUpdate is set ends the download.
        const TSetupDownload d = DownloadSetup(m, Source(), TempRoot(), TimeTag(), [&](uint64_t written) {
            ::SendMessageW(pgrsBar, PBM_SETPOS, WPARAM(double(written) * kBarSteps / double(m.size)), 0);
            Pump();
            return stopUpdate == 0;
        });
        // With 2 set and inUpdate still true, AskClose answers that the dialog is busy while the
        // error message is open.
        if (d.writeFailed) stopUpdate = 2;
        if (!d.ok) {
            LogWrite(L"Update: " + d.error);
            if (d.cancelled && stopUpdate == 1) {
                Close();
                return;
            }
            MsgBox(d.error, L"Quorvane - Error", mb::Ok | mb::IconError);
            inUpdate = false;
            Buttons(true);
            ::ShowWindow(btnProxy, SW_HIDE);
            Status(L"New version is ready for download and install.");
            return;
        }
        inUpdate = false;
        // The setup starts in its own folder: "C:\Temp\a\setup.exe" gives "C:\Temp\a".
        const size_t slash = d.file.find_last_of(L'\\');
        const std::wstring dir = d.file.substr(0, slash);
        const HINSTANCE r =
            ::ShellExecuteW(nullptr, L"open", d.file.c_str(), L"/SILENT /WAIT:5", dir.c_str(), SW_SHOWNORMAL);
        // ShellExecuteW reports success as a value above 32; smaller ones are error codes, such as
        // 2 for a file not found.
        const bool started = reinterpret_cast<INT_PTR>(r) > 32;
        if (!started) ShowError(ShellExecErrorText(d.file, reinterpret_cast<INT_PTR>(r)));
        // Copied before Close, because members must not be read once the window is destroyed.
        const HWND server = srvWnd;
        Close();
        // The setup replaces the product's files: the resident server makes way.
        if (started && server) ::PostMessageW(server, WM_CLOSE, 0, 0);
    }

    // The common close, or during an update the question whether to btnCancel it.
    void AskClose() {
        // Outside an update the window closes at once. During one it must stay, since StartUpdate
        // is still running on this object: a yes only sets stopUpdate, and StartUpdate closes the
        // window itself after the download has stopped.
        if (!inUpdate) {
            Close();
            return;
        }
        if (stopUpdate != 0) {
            MsgBox(L"This dialog is busy and cannot be closed now, please wait.", L"Quorvane - Warning",
                   mb::Ok | mb::IconWarning);
            return;
        }
        if (MsgBox(L"Are you sure you want to cancel?", L"Quorvane - Confirm", mb::YesNo | mb::IconQuestion) ==
            mb::IdYes)
            stopUpdate = 1;
    }

private:
    // Handled messages return here and the rest go to the base class. WM_CLOSE must not get that
    // far, as default handling would destroy the window in the middle of a download.
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case idUpdCheck:
                        // Pump delivers clicks during a download too; the inUpdate test keeps one
                        // from starting a second download inside the first.
                        if (HIWORD(wParam) == BN_CLICKED && !inUpdate) btnCheckClick();
                        return 0;
                    case idUpdCancel:
                    // IDCANCEL is the id Windows' dialog keyboard handling sends for Esc, so the
                    // key acts like the Cancel button.
                    case IDCANCEL:
                        AskClose();
                        return 0;
                    case idUpdProxy:
                        btnProxyClick();
                        return 0;
                    case idUpdNotes:
                        if (HIWORD(wParam) == STN_CLICKED && linkOn)
                            ShellExec(wnd, ReleaseNotesUrl(UpdateSettings().notesBase, found.manifest.version), L"");
                        return 0;
                }
                break;
            case WM_CLOSE:
                AskClose();
                return 0;
            case WM_SETCURSOR:
                // TRUE ends the handling of the message; otherwise default processing would set
                // the arrow again.
                if (reinterpret_cast<HWND>(wParam) == lblNotes && linkOn) {
                    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
                break;
            case WM_CTLCOLORSTATIC:
                if (reinterpret_cast<HWND>(lParam) == lblNotes && linkOn) {
                    HDC dc = reinterpret_cast<HDC>(wParam);
                    ::SetTextColor(dc, RGB(0, 0, 192));
                    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                    // The control's background is painted with the returned brush. It belongs to
                    // the system and must not be deleted.
                    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
                }
                break;
        }
        return TSmallWnd::Proc(msg, wParam, lParam);
    }
    // Clearing gForm lets CheckForUpdatesRun open a window again. The comparison leaves the
    // pointer alone if it names another form.
    void Destroyed() override {
        if (gForm == this) gForm = nullptr;
    }
};

// Works without the update window: it reports through the server's tray and leaves the result in
// gLast, where a later call with stage 2 picks it up.
DWORD WINAPI BackgroundCheck(void* arg) {
    const HWND server = static_cast<HWND>(arg);
    GuardBoundary([] { return std::wstring(L"CheckForUpdates: background check"); },
                  [&] {
                      ::Sleep(1000);
                      SendToServerWnd(L"Checking for updates...", server, 2);
                      TUpdateInfo got = GetUpdateInfo(Source(), InstalledVersion());
                      // Both values are taken before got is moved into gLast, after which it must
                      // not be read.
                      const bool isNewer = got.state == TUpdateState::Newer;
                      const std::wstring version = got.manifest.version;
                      if (got.state == TUpdateState::Failed) LogWrite(L"Update check failed: " + got.error);
                      {
                          std::lock_guard<std::mutex> lock(gLock);
                          gLast = std::move(got);
                      }
                      if (isNewer)
                          SendToServerWnd(L"Quorvane version " + version + L" is available.", server, 3);
                      else
                          HideTrayTip();
                  });
    return 0;
}

} // namespace

// One instance for the process, created on first use; callers get a reference and change it in
// place.
TUpdateSettings& UpdateSettings() {
    static TUpdateSettings s;
    return s;
}

HWND UpdateFormWnd() { return gForm ? gForm->wnd : nullptr; }

// True when no check is running any more, and the handle is then closed. After a timeout it
// returns false and keeps the handle, so the call can be repeated; 0 just asks.
bool WaitForUpdateThread(DWORD ms) {
    if (!gThread) return true;
    if (::WaitForSingleObject(gThread, ms) != WAIT_OBJECT_0) return false;
    ::CloseHandle(gThread);
    gThread = nullptr;
    return true;
}

// items[0] is the server's window and items[1] the stage, so high must be at least 1. Stage 0
// never opens a window, 1 opens it and checks at once, 2 opens it only if the last background
// check found a newer version. The result is 0 in every case, also when a window is open already.
int CheckForUpdatesRun(const INT_PTR* items, int high) {
    if (!items || high < 1 || gForm) return 0;
    const HWND server = reinterpret_cast<HWND>(items[0]);
    const INT_PTR stage = items[1];
    if (stage == 0 || stage == 1) {
        TRawOptions o;
        const int32_t today = Today();
        bool save = true;
        if (stage == 1) {
            o.ReadProxy();
        } else {
            // Missing entries count as a period of 7 and a last check of 0. Off and NotYet leave
            // the file untouched, while FirstRun only records today's date and starts no check.
            switch (PeriodicCheckDue(o.Read().GetInt("updtPeriod", 7), o.Read().GetInt("updtLast", 0), today)) {
                case TUpdateDue::Off:
                case TUpdateDue::NotYet:
                    save = false;
                    break;
                case TUpdateDue::FirstRun:
                    break;
                case TUpdateDue::Due:
                    o.ReadProxy();
                    // Waits for an earlier check to end and closes its handle, so the assignment
                    // below loses no handle and two checks never overlap. The caller is blocked
                    // meanwhile.
                    WaitForUpdateThread(INFINITE);
                    gThread = ::CreateThread(nullptr, 0, BackgroundCheck, server, 0, nullptr);
                    break;
            }
        }
        if (save) {
            // The date is stored when a check starts, not when it succeeds, so a failed one counts
            // too. A check by stage 1 also moves the next periodic one.
            o.Write().SetInt("updtLast", today);
            o.Save();
        }
    }
    if (stage == 0) return 0;
    TUpdateInfo last;
    if (stage == 2) {
        // Copies the result under the lock, since the background thread may be replacing it; the
        // window then works on its own copy.
        std::lock_guard<std::mutex> lock(gLock);
        last = gLast;
        if (last.state != TUpdateState::Newer) return 0;
    }
    auto f = std::make_unique<TUpdateWnd>();
    if (!f->Make()) return 0;
    // Until here a failure deletes the form through the unique_ptr. From here GiveToWnd ties it to
    // its window, so it must not be deleted by hand.
    TUpdateWnd* form = f.release();
    form->GiveToWnd();
    gForm = form;
    if (stage == 2) {
        form->BeforeDownload(last);
    } else {
        // This block must end before CheckUpdate, because Source locks gLock again. Stage 2 skips
        // the fields, as its window no longer offers the proxy group.
        std::lock_guard<std::mutex> lock(gLock);
        ::SetWindowTextW(form->edProxySrv, gProxySrv.c_str());
        ::SetWindowTextW(form->edProxyPort, gProxyPort.c_str());
    }
    form->srvWnd = server;
    ::ShowWindow(form->wnd, SW_SHOW);
    // Comes last because CheckUpdate may close the window, after which form must not be used.
    if (stage == 1)
        form->CheckUpdate();
    else
        ::SetForegroundWindow(form->wnd);
    return 0;
}

} // namespace qv
