/*
 * Shows errors to the user and sends error reports as web posts. An error comes in through
 * LogErrorRun, which by the handling mode drops it, hands it to the resident server's tray, sends
 * it without a window or opens the dialog. The dialog takes its data from the shared
 * ErrorFormData, so that has to be filled before it is shown. ShowErrorForm makes the form if
 * there is none, runs its message loop and destroys it again. Both the dialog and the silent path
 * build a report with ErrorReportOf and post it with SendErrorReport.
 */
#include "api/win/ErrorForm.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Global.h"
#include "foundation/PwdMask.h"
#include "foundation/TextCodec.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

// The least width and height in pixels the user can size the window to. The rows in Layout have
// fixed heights and need about this much.
constexpr int kMinSize = 380;

std::wstring FileVersionText(const std::wstring& path, bool fourParts) {
    DWORD dummy = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (!size) return {};
    std::vector<unsigned char> buf(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, buf.data())) return {};
    VS_FIXEDFILEINFO* ffi = nullptr;
    UINT len = 0;
    // The result points into buf and not to a copy, so it may be used only while buf lives.
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&ffi), &len) || !ffi) return {};
    std::wstring v = std::to_wstring(HIWORD(ffi->dwFileVersionMS)) + L"." +
                     std::to_wstring(LOWORD(ffi->dwFileVersionMS)) + L"." +
                     std::to_wstring(HIWORD(ffi->dwFileVersionLS));
    if (fourParts) v += L"." + std::to_wstring(LOWORD(ffi->dwFileVersionLS));
    return v;
}

std::wstring ModulePath(HMODULE m) {
    wchar_t buf[MAX_PATH * 2] = {};
    // The result is 0 on failure, which makes the path empty. A path too long for the 520
    // characters comes back cut.
    const DWORD n = ::GetModuleFileNameW(m, buf, MAX_PATH * 2);
    return std::wstring(buf, n);
}

// Without a separator the search gives npos, and npos + 1 wraps to 0, so the whole text is
// returned.
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// Finds the module by the address of this very function, which gives the DLL when the code runs in
// one and not the host program. The reference count is unchanged, so there is nothing to free.
HMODULE OwnModule() {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnModule), &m);
    return m;
}

unsigned OsVersionWord() {
    // The version word as GetVersion packs it, from the system's own numbers.
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    // RtlGetVersion tells the real version, where GetVersionEx reports an older one to a program
    // whose manifest does not name the system. If it is not found v stays zero and so does the
    // word.
    if (auto f = reinterpret_cast<TRtlGetVersion>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"))))
        f(&v);
    // Major version in the low byte, minor in the next, build in the upper half without its top
    // bit. Version 10.0 build 19045 gives 0x4A65000A.
    return (v.dwBuildNumber & 0x7FFF) << 16 | (v.dwMinorVersion & 0xFF) << 8 | (v.dwMajorVersion & 0xFF);
}

// Size and place are provisional until Layout sets them. The font is a stock object and must not
// be deleted.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
    // Clipped by its siblings: what will be sent lies over the steps and the address.
    HWND c = ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 10, 10,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    return c;
}

std::wstring Text(HWND c) {
    // One character more for the terminator that GetWindowTextW writes; the second resize cuts the
    // text to what was really copied.
    std::wstring s(static_cast<size_t>(::GetWindowTextLengthW(c)) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(c, s.data(), int(s.size()))));
    return s;
}

// Line breaks as an edit control shows them.
std::wstring EditText(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a lone \n gets its \r: "a\nb\r\nc" becomes "a\r\nb\r\nc", and breaks that are
        // already right are not doubled.
        if (s[i] == L'\n' && (i == 0 || s[i - 1] != L'\r')) out += L'\r';
        out += s[i];
    }
    return out;
}

// The dialog itself. Make builds it hidden, Fill loads an error into it, and the buttons end in
// Report or Close. Handlers only mark it as finished; taking the window and the object apart is
// left to ShowErrorForm.
struct TErrorWnd final : TSmallWnd {
    TErrorWnd() : TSmallWnd(L"TfmError") {}
    HWND icon = nullptr, richMsg = nullptr, lbSteps = nullptr, memoSteps = nullptr, lbEmail = nullptr,
         edEmail = nullptr, note1 = nullptr, note2 = nullptr, lbRaw = nullptr, raw = nullptr, chbDontAsk = nullptr,
         report = nullptr, close = nullptr;
    HFONT linkFont = nullptr;
    // showing keeps a second message loop from starting on the same form, and done ends the
    // running one.
    bool rawShown = false, linkHot = false, showing = false, done = false;
    int result = 0;

    ~TErrorWnd() override {
        // The underlined font is made in Make and belongs to this object. ShowErrorForm destroys
        // the window first, so no control still draws with it.
        if (linkFont) ::DeleteObject(linkFont);
    }

    // Returns false when the frame window cannot be created. On success the window exists with its
    // controls but is not shown yet.
    bool Make() {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kErrorFormClass;
        wc.hIcon = ::LoadIconW(nullptr, IDI_ERROR);
        const int w = 560, h = 560;
        const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        if (!CreateWnd(wc, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, x, y, w, h, nullptr))
            return false;
        ::SetWindowTextW(wnd, L" Quorvane - Error");
        icon = Child(wnd, L"STATIC", nullptr, SS_ICON, -1);
        ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_ERROR)), 0);
        richMsg = Child(wnd, L"EDIT", L"",
                        WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL |
                            ES_AUTOVSCROLL | ES_NOHIDESEL,
                        idErrMsg);
        ::SendMessageW(richMsg, EM_SETLIMITTEXT, 1048576, 0);
        const UINT tab = 16; // dialog units: four characters
        ::SendMessageW(richMsg, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
        lbSteps = Child(wnd, L"STATIC", L"Describe steps to reproduce this error (optional):", 0, -1);
        // ES_WANTRETURN makes Enter start a new line here instead of pressing the default button.
        memoSteps =
            Child(wnd, L"EDIT", L"",
                  WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, idErrSteps);
        lbEmail = Child(wnd, L"STATIC", L"Email address we can use to contact you (optional):", 0, -1);
        edEmail = Child(wnd, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, idErrEmail);
        note1 = Child(wnd, L"STATIC",
                      L"Please tell us about this problem to help us diagnose the cause of this error and improve "
                      L"Quorvane.  ",
                      0, -1);
        note2 = Child(wnd, L"STATIC", L"We will treat this report as fully confidential.", 0, -1);
        // Without SS_NOTIFY a static control reports no clicks and lets the mouse through to its
        // parent, so the link would not work.
        lbRaw = Child(wnd, L"STATIC", L"Click here to see what will be sent.", SS_NOTIFY, idErrRawLink);
        LOGFONTW lf{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        linkFont = ::CreateFontIndirectW(&lf);
        ::SendMessageW(lbRaw, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont), 0);
        raw = Child(wnd, L"EDIT", L"",
                    WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                    idErrRaw);
        ::ShowWindow(raw, SW_HIDE);
        chbDontAsk = Child(wnd, L"BUTTON", L"Don't ask me again", BS_AUTOCHECKBOX | WS_TABSTOP, idErrDontAsk);
        ::ShowWindow(chbDontAsk, SW_HIDE);
        report = Child(wnd, L"BUTTON", L"Submit Error Report", BS_DEFPUSHBUTTON | WS_TABSTOP, idErrReport);
        close = Child(wnd, L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, idErrClose);
        Layout();
        return true;
    }

    void Fill() {
        const TErrorFormData& d = ErrorFormData();
        // A caller that did not mask its text yet shows no secret either.
        ::SetWindowTextW(richMsg, EditText(MaskPasswords(d.text)).c_str());
        ::SetWindowTextW(edEmail, d.email.c_str());
        ::SetWindowTextW(memoSteps, L"");
        ::SendMessageW(chbDontAsk, BM_SETCHECK, BST_UNCHECKED, 0);
        // Hides the preview left over from before and sets the link's caption to match.
        ShowRaw(false);
    }

    // Stacks the rows upwards from the bottom edge, and the message gets the height that is left.
    // With a client height of 500 the buttons are at 462, the address at 342 and the caption of
    // the steps at 222, so the message is 222 - 10 - 12 = 200 high. It never gets less than 40.
    void Layout() {
        RECT c{};
        ::GetClientRect(wnd, &c);
        const int W = c.right, H = c.bottom, m = 12;
        const int btnY = H - m - 26;
        ::MoveWindow(close, W - m - 90, btnY, 90, 26, TRUE);
        ::MoveWindow(report, W - m - 90 - 8 - 150, btnY, 150, 26, TRUE);
        ::MoveWindow(chbDontAsk, m, btnY + 4, 200, 19, TRUE);
        int y = btnY - 12 - 18;
        ::MoveWindow(lbRaw, m, y, 220, 18, TRUE);
        y -= 6 + 18;
        ::MoveWindow(note2, m, y, W - 2 * m, 18, TRUE);
        y -= 34;
        ::MoveWindow(note1, m, y, W - 2 * m, 32, TRUE);
        y -= 10 + 22;
        const int emailBottom = y + 22;
        ::MoveWindow(edEmail, m, y, W - 2 * m, 22, TRUE);
        y -= 20;
        ::MoveWindow(lbEmail, m, y, W - 2 * m, 18, TRUE);
        y -= 8 + 72;
        ::MoveWindow(memoSteps, m, y, W - 2 * m, 72, TRUE);
        y -= 20;
        const int stepsTop = y;
        ::MoveWindow(lbSteps, m, y, W - 2 * m, 18, TRUE);
        ::MoveWindow(icon, m, m, 32, 32, TRUE);
        const int msgX = m + 32 + 10;
        ::MoveWindow(richMsg, msgX, m, W - msgX - m, std::max(40, stepsTop - 10 - m), TRUE);
        // What will be sent covers the memoSteps and the address while it shows.
        ::MoveWindow(raw, m, stepsTop, W - 2 * m, emailBottom - stepsTop, TRUE);
    }

    void ShowRaw(bool on) {
        rawShown = on;
        if (on) {
            // Built anew at each opening, so it shows the steps and the address as typed so far.
            const TErrorReport r = Current();
            ::SetWindowTextW(raw, ErrorReportShown(r, ErrorServiceUrl(ErrorServiceSetting())).c_str());
            ::SetWindowPos(raw, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        } else {
            ::ShowWindow(raw, SW_HIDE);
        }
        ::SetWindowTextW(lbRaw,
                         on ? L"Click here to hide what will be sent." : L"Click here to see what will be sent.");
    }

    // The text is taken from the control and not from ErrorFormData, so the report has the masked
    // text that the user saw.
    TErrorReport Current() {
        TErrorFormData d = ErrorFormData();
        d.text = Text(richMsg);
        d.email = Text(edEmail);
        return ErrorReportOf(d, Text(memoSteps), ::SendMessageW(chbDontAsk, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }

    // The caller's own mode if it gave one, else the global one. The caller's variable has to
    // outlive the dialog, as the answer is written through this reference.
    TErrorHandling& Mode() {
        TErrorHandling* p = ErrorFormData().mode;
        return p ? *p : ErrHandling;
    }

    // Closes the dialog only after a successful post. On failure it returns with everything still
    // in place, so the user can try again.
    void Report() {
        LogWrite(L"Report: TfmError");
        const TErrorReport r = Current();
        // The post runs on this thread and the window does not respond until it ends; hence the
        // wait cursor.
        HCURSOR was = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        const TWebPostResult res = SendErrorReport(r, ErrorFormData().proxySrv, ErrorFormData().proxyPort);
        ::SetCursor(was);
        if (!res.ok) {
            MsgBox(ErrorReportFailureText() + res.error, L"Quorvane - Error", mb::Ok | mb::IconError);
            return;
        }
        // A post that went through but brought no answer counts as failed too.
        if (res.answer.empty()) {
            MsgBox(ErrorReportFailureText() + L"The server response is empty.", L"Quorvane - Error",
                   mb::Ok | mb::IconError);
            return;
        }
        // Takes effect only now that a report has got through: later errors go out silently, and
        // the address typed here is kept for them.
        if (r.dontAsk) {
            Mode() = ehSilent;
            ErrReportEmail = r.email;
        }
        MsgBox(MaskPasswords(DecodeUtf8(res.answer)), L"Quorvane - Information", mb::Ok | mb::IconInfo);
        Finish(IDOK);
    }

    // The same checkbox means something else on this way out: submitting with it set makes later
    // errors silent, closing with it set makes them ignored.
    void Close() {
        LogWrite(L"Cancel: TfmError");
        if (::SendMessageW(chbDontAsk, BM_GETCHECK, 0, 0) == BST_CHECKED) Mode() = ehIgnore;
        Finish(IDCANCEL);
    }

    // The link's click and hover: what will be sent shows or hides; the link lights up.
    void lbRawClick() { ShowRaw(!rawShown); }
    void lbRawMouseEnter() {
        // Set before the repaint, because the link's colour is chosen from this flag when it is
        // drawn.
        linkHot = true;
        ::InvalidateRect(lbRaw, nullptr, TRUE);
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, wnd, 0};
        ::TrackMouseEvent(&t);
    }
    void lbRawMouseLeave() {
        linkHot = false;
        ::InvalidateRect(lbRaw, nullptr, TRUE);
    }

    // Only records the outcome. The object is still alive when the calling handler returns, and
    // the loop in ShowErrorForm does the rest.
    void Finish(int r) {
        result = r;
        done = true;
        // A command sent from another thread runs inside the loop's wait: wake it.
        ::PostMessageW(wnd, WM_NULL, 0, 0);
    }

private:
    LRESULT Proc(UINT m, WPARAM wParam, LPARAM lParam) override {
        switch (m) {
            case WM_APP_SHOWSELF:
                // Shown modally when hidden. The form frees itself when it closes: nothing of
                // this object is touched after it returns.
                if (!showing) ShowErrorForm();
                return 1;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case idErrReport:
                    case IDOK:
                        // Enter can arrive as IDOK, and while the steps are being typed it must
                        // not send the report. A click on the button comes as idErrReport and is
                        // not held back.
                        if (::GetFocus() == memoSteps && LOWORD(wParam) == IDOK) return 0;
                        Report();
                        return 0;
                    case idErrClose:
                    case IDCANCEL:
                        Close();
                        return 0;
                    case idErrRawLink:
                        // The link also reports other events, such as a double click, and only the
                        // plain click may toggle the preview.
                        if (HIWORD(wParam) == STN_CLICKED) lbRawClick();
                        return 0;
                }
                break;
            case WM_CLOSE:
                // Not passed on, since the default handling would destroy the window while
                // ShowErrorForm is still using it.
                Close();
                return 0;
            case WM_SIZE:
                Layout();
                return 0;
            case WM_GETMINMAXINFO:
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinSize, kMinSize};
                return 0;
            case WM_SETCURSOR:
                if (reinterpret_cast<HWND>(wParam) == lbRaw) {
                    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                    // This message repeats with each movement over the link, so the flag limits
                    // the work to the first one.
                    if (!linkHot) lbRawMouseEnter();
                    // TRUE ends the handling here; otherwise the arrow of the window class would
                    // replace the hand.
                    return TRUE;
                }
                break;
            case WM_MOUSEMOVE:
            case WM_MOUSELEAVE:
                // Movement over the link goes to the link's own window, so a move that arrives
                // here means that the pointer has left it.
                if (linkHot) lbRawMouseLeave();
                break;
            case WM_CTLCOLORSTATIC:
                // Read-only edit controls send this message as well, so the link is picked out by
                // its handle.
                if (reinterpret_cast<HWND>(lParam) == lbRaw) {
                    HDC dc = reinterpret_cast<HDC>(wParam);
                    ::SetTextColor(dc, linkHot ? RGB(0, 0, 255) : RGB(0, 0, 128));
                    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
                }
                break;
        }
        return TSmallWnd::Proc(m, wParam, lParam);
    }
};

// Held while gForm is set or cleared, but not while the dialog runs, which may take as long as the
// user likes.
std::mutex gFormLock;
TErrorWnd* gForm = nullptr; // the one dialog of the process; made and shown on one thread
std::wstring gLastSilent;   // the text last reported silently

} // namespace

TErrorFormData& ErrorFormData() {
    static TErrorFormData d;
    return d;
}
// The address of the service as configured. SendErrorReport passes it through ErrorServiceUrl and
// refuses to send when that yields nothing.
std::wstring& ErrorServiceSetting() {
    static std::wstring s;
    return s;
}
std::wstring& ErrorServiceCaFile() {
    static std::wstring s;
    return s;
}
// Supplies the window whose thread makes and shows the dialog. If it is unset or gives no live
// window, LogErrorRun shows the dialog on its own thread.
std::function<HWND()>& ErrorFormHost() {
    static std::function<HWND()> f;
    return f;
}

// Does nothing when a form already exists. If Make fails the object is freed and gForm stays null,
// which ShowErrorForm answers with 0.
void CreateErrorForm() {
    std::lock_guard<std::mutex> lock(gFormLock);
    if (gForm) return;
    auto f = std::make_unique<TErrorWnd>();
    if (f->Make()) gForm = f.release();
}

HWND ErrorFormWnd() { return gForm ? gForm->wnd : nullptr; }

// Runs the dialog until it is finished. Returns IDOK after a sent report, IDCANCEL after closing,
// and 0 if the form could not be made or is already showing. It has to run on the thread that made
// the form, because a window's messages go to that thread alone.
int ShowErrorForm(HWND parent) {
    CreateErrorForm();
    TErrorWnd* f = gForm;
    if (!f || !f->wnd || f->showing) return 0;
    f->showing = true;
    f->done = false;
    // Stands as the answer when the loop ends without Finish, as it does on WM_QUIT.
    f->result = IDCANCEL;
    f->Fill();
    if (parent) ::EnableWindow(parent, FALSE);
    ::ShowWindow(f->wnd, SW_SHOW);
    ::SetForegroundWindow(f->wnd);
    ::SetFocus(f->memoSteps);
    MSG m{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both have to end the loop.
    while (!f->done && ::GetMessageW(&m, nullptr, 0, 0) > 0) {
        // Taken before the dialog handling, so that Escape closes the form from whichever of its
        // controls has the focus.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && (m.hwnd == f->wnd || ::IsChild(f->wnd, m.hwnd))) {
            f->Close();
            continue;
        }
        if (::IsDialogMessageW(f->wnd, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    // The quit message was meant for the outer loop too, and this one has used it up, so it is
    // posted again with the same exit code.
    if (m.message == WM_QUIT && !f->done) ::PostQuitMessage(int(m.wParam));
    // Has to come before the dialog is destroyed: with its parent still disabled, Windows would
    // activate some other window.
    if (parent) ::EnableWindow(parent, TRUE);
    // Copied out, as the object is deleted before the function returns.
    const int result = f->result;
    {
        // The form frees itself on closing: the next error makes a new one.
        std::lock_guard<std::mutex> lock(gFormLock);
        gForm = nullptr;
    }
    // The window goes before the object that handles its messages.
    f->DestroyWnd();
    delete f;
    if (parent) ::SetForegroundWindow(parent);
    return result;
}

// Adds to the caller's data what is the same for each report: the three-part version of the module
// with this code and the system's version word.
TErrorReport ErrorReportOf(const TErrorFormData& d, const std::wstring& steps, bool dontAsk) {
    TErrorReport r;
    r.errorText = d.text;
    r.email = d.email;
    r.steps = steps;
    r.dontAsk = dontAsk;
    r.targetExe = d.targetExe;
    r.targetVersion = d.targetVersion;
    r.qvVersion = FileVersionText(ModulePath(OwnModule()), false);
    r.osVersion = OsVersionWord();
    return r;
}

TWebPostResult SendErrorReport(const TErrorReport& report, const std::wstring& proxySrv,
                               const std::wstring& proxyPort) {
    TWebPost p;
    p.url = ErrorServiceUrl(ErrorServiceSetting());
    // An empty address means that the setting was refused. Nothing is sent, and the error names
    // the setting so that it can be corrected.
    if (p.url.empty()) {
        TWebPostResult r;
        r.error = L"The error report service \"" + ErrorServiceSetting() + L"\" is not a secure (https://) address.";
        return r;
    }
    p.body = ErrorReportBody(report);
    // A server "proxy" with port 3128 gives "proxy:3128", and without a port the server stands
    // alone. A port without a server is ignored.
    if (!proxySrv.empty()) p.proxy = proxyPort.empty() ? proxySrv : proxySrv + L":" + proxyPort;
    p.caFile = ErrorServiceCaFile();
    return PostWebForm(p);
}

bool& ErrorWindowsOff() {
    // The environment is read once, at the first call; after that only the returned reference can
    // change the value. Unset, empty or starting with 0 means off, and 1 means on.
    static bool off = [] {
        wchar_t v[8] = {};
        return ::GetEnvironmentVariableW(L"QV_UNATTENDED", v, 8) > 0 && v[0] != L'0';
    }();
    return off;
}

int LogErrorRun(const wchar_t* const* items, int high) {
    // high is the highest index and not the count, so at least five items are needed: text, email,
    // mode and the two parts of the proxy.
    if (!items || high < 4) return 0;
    // An item that is null or beyond the end counts as empty text.
    auto field = [&](int i) { return std::wstring(i <= high && items[i] ? items[i] : L""); };
    // Item 2 is no text but the address of the caller's handling mode, passed in the same array.
    // When it is null the global mode decides.
    auto* pErrHndl = reinterpret_cast<TErrorHandling*>(const_cast<wchar_t*>(items[2]));
    TErrorHandling* mode = pErrHndl ? pErrHndl : &ErrHandling;
    // The resident server's tray takes the report when it runs; else the dialog shows it.
    if (*mode == ehSysTray && LogErrorReport(items, high)) return 0;
    if (*mode == ehIgnore) return 0;
    // An unattended job never waits for a window nobody will close: its log has the error.
    if ((CmdLineMode || ErrorWindowsOff()) && *mode != ehSilent) return 0;
    TErrorFormData d;
    d.text = field(0);
    d.email = field(1);
    d.mode = pErrHndl;
    d.proxySrv = field(3);
    d.proxyPort = field(4);
    if (high >= 6) {
        d.targetExe = field(5);
        d.targetVersion = field(6);
    } else {
        // A caller that names no target gets the running program's file name and its four-part
        // version.
        const std::wstring exe = ModulePath(nullptr);
        d.targetExe = FileNameOf(exe);
        d.targetVersion = FileVersionText(exe, true);
    }
    if (*mode == ehSilent) {
        // Nothing shows while the report is sent, and a text goes out once.
        if (d.text == gLastSilent) return 0;
        // Kept before the send, so a text is not tried again at once even if the post fails. Only
        // the last one is remembered: the texts A, B, A are sent three times.
        gLastSilent = d.text;
        const TErrorHandling was = ErrHandling;
        // An error raised while sending could come back to this function; with the global mode on
        // ignore it is dropped instead of starting another report.
        ErrHandling = ehIgnore;
        const TWebPostResult r =
            SendErrorReport(ErrorReportOf(d, L"QV silent error report.", false), d.proxySrv, d.proxyPort);
        ErrHandling = was;
        if (!r.ok) LogWrite(L"Error report not sent: " + r.error);
        return 0;
    }
    // The dialog may run on another thread and reads its data from this shared copy.
    ErrorFormData() = d;
    HWND host = ErrorFormHost() ? ErrorFormHost()() : nullptr;
    if (host && ::IsWindow(host)) {
        ::SendMessageW(host, WM_APP_CREATEERRORFORM, 0, 0);
        // SendMessageW waits until the dialog has closed, so the result comes back to the caller
        // and the mode it passed stays valid in the meantime.
        return int(::SendMessageW(host, WM_APP_SHOWERRORFORM, 0, 0));
    }
    return ShowErrorForm();
}

} // namespace qv
