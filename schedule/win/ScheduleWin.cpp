#include "schedule/win/ScheduleWin.h"
#include "schedule/win/ScheduleMng.h"

#include <oleauto.h>
#include <commdlg.h>
#include <taskschd.h>

#include <algorithm>
#include <cstdio>

#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

const CLSID kClsidTaskScheduler = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};

// COM on this thread for the scope, when the thread had none yet.
struct TComInit {
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~TComInit() {
        if (SUCCEEDED(hr)) ::CoUninitialize();
    }
};

// "The task scheduler ... (0x8007...)." for a call that failed.
std::wstring SchedulerError(const wchar_t* what, HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return std::wstring(L"The task scheduler ") + what + L" (" + code + L").";
}

// The product's own folder of the scheduler, made on first use: a task of this product never
// replaces or deletes one of another program that happens to carry the same name.
bool ProductFolder(TComPtr<ITaskService>& svc, TComPtr<ITaskFolder>& folder, std::wstring& error) {
    HRESULT hr = ::CoCreateInstance(kClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                    reinterpret_cast<void**>(svc.Out()));
    VARIANT none;
    ::VariantInit(&none);
    if (SUCCEEDED(hr)) hr = svc->Connect(none, none, none, none);
    TComPtr<ITaskFolder> root;
    TBstr rootName(L"\\"), ownName(kScheduleTaskFolder);
    if (SUCCEEDED(hr)) hr = svc->GetFolder(rootName, root.Out());
    if (SUCCEEDED(hr) && FAILED(svc->GetFolder(ownName, folder.Out()))) {
        hr = root->CreateFolder(TBstr(kScheduleTaskFolder + 1), none, folder.Out());
        // Made by another caller in between: take it.
        if (FAILED(hr) && SUCCEEDED(svc->GetFolder(ownName, folder.Out()))) hr = S_OK;
    }
    if (FAILED(hr)) {
        error = SchedulerError(L"is not available", hr);
        return false;
    }
    return true;
}

int Today() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

// ---- the dialog -------------------------------------------------------------------------

struct TDlg;
bool TakeValues(TDlg& d);

struct TDlg final : TSmallWnd {
    TDlg(TSchedulePars* pars, const std::vector<std::wstring>* connections)
        : TSmallWnd(L"TScheduleDlg"), p(pars), conns(connections) {}
    TSchedulePars* p;
    const std::vector<std::wstring>* conns;
    HWND conn = nullptr, outFile = nullptr, kind = nullptr, every = nullptr, date = nullptr, time = nullptr,
         days = nullptr, week = nullptr, weekday = nullptr, months = nullptr, msg = nullptr;
    bool done = false, ok = false;

    // "...": the output file chosen in the system's save dialog, seeded with the edit's text.
    void btnBrowseClick() {
        wchar_t file[MAX_PATH * 2] = {};
        ::GetWindowTextW(outFile, file, MAX_PATH * 2);
        OPENFILENAMEW of{};
        of.lStructSize = sizeof of;
        of.hwndOwner = wnd;
        of.lpstrFilter = L"XML Files(*.xml)\0*.xml\0All Files(*.*)\0*.*\0";
        of.lpstrFile = file;
        of.nMaxFile = MAX_PATH * 2;
        of.lpstrTitle = L"Save Data Compare Results";
        of.lpstrDefExt = L"xml";
        of.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR;
        if (::GetSaveFileNameW(&of)) ::SetWindowTextW(outFile, file);
    }

    HWND Create(const std::wstring& caption, int x, int y, int w, int h, HWND parent) {
        WNDCLASSEXW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kScheduleDlgClass;
        if (!CreateWnd(wc, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, w, h,
                       parent))
            return nullptr;
        ::SetWindowTextW(wnd, caption.c_str());
        return wnd;
    }

private:
    LRESULT Proc(UINT m, WPARAM wParam, LPARAM lParam) override {
        switch (m) {
            case WM_COMMAND:
                if (LOWORD(wParam) == idSchedBrowse) {
                    if (outFile) btnBrowseClick();
                    return 0;
                }
                if (LOWORD(wParam) == IDOK && TakeValues(*this)) {
                    ok = done = true;
                } else if (LOWORD(wParam) == IDCANCEL) {
                    done = true;
                }
                // A command sent from another thread runs inside the loop's wait: wake it.
                if (done) ::PostMessageW(wnd, WM_NULL, 0, 0);
                return 0;
            case WM_CLOSE:
                done = true;
                ::PostMessageW(wnd, WM_NULL, 0, 0);
                return 0;
            default:
                return TSmallWnd::Proc(m, wParam, lParam);
        }
    }
};

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    return c;
}

std::wstring Text(HWND c) {
    std::wstring s(static_cast<size_t>(::GetWindowTextLengthW(c)) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(c, s.data(), int(s.size()))));
    return s;
}

// Digits of s with the separators taken out ("2026-12-18" -> 20261218); -1 for anything else.
int Number(const std::wstring& s, const wchar_t* separators) {
    std::wstring d;
    for (wchar_t c : s) {
        if (c >= L'0' && c <= L'9')
            d += c;
        else if (std::wstring(separators).find(c) == std::wstring::npos)
            return -1;
    }
    return d.empty() || d.size() > 8 ? -1 : std::stoi(d);
}

// A list field: "1,3,5" as bits (bit 0 for 1); each number 1 to maxDay.
int DayBits(const std::wstring& s, int maxDay) {
    int bits = 0, v = -1;
    for (size_t i = 0; i <= s.size(); ++i) {
        const wchar_t c = i < s.size() ? s[i] : L',';
        if (c >= L'0' && c <= L'9') {
            v = (v < 0 ? 0 : v * 10) + (c - L'0');
            if (v > 99) return -1;
        } else if (c == L',' || c == L' ') {
            if (v >= 0) {
                if (v < 1 || v > maxDay) return -1;
                bits |= 1 << (v - 1);
            }
            v = -1;
        } else {
            return -1;
        }
    }
    return bits;
}

std::wstring DaysText(int bits) {
    std::wstring r;
    for (int i = 0; i < 31; ++i)
        if (bits & (1 << i)) r += (r.empty() ? L"" : L",") + std::to_wstring(i + 1);
    return r;
}

bool TakeValues(TDlg& d) {
    TSchedulePars q = *d.p;
    if (d.outFile) {
        q.outFile = Text(d.outFile);
    } else {
        const LRESULT ci = ::SendMessageW(d.conn, CB_GETCURSEL, 0, 0);
        q.connAll = ci <= 0;
        q.connName = q.connAll ? L"" : (*d.conns)[size_t(ci - 1)];
    }
    const LRESULT ki = ::SendMessageW(d.kind, CB_GETCURSEL, 0, 0);
    q.kind = ki == 0 ? skOnce : ki == 2 ? skWeekly : ki == 3 ? skMonthly : skDaily;
    q.modifier = Number(Text(d.every), L"");
    const int date = Number(Text(d.date), L"-./");
    q.startDate = date;
    q.startTime = Number(Text(d.time), L":.");
    q.days = 0;
    q.months = 0;
    bool listBad = false;
    if (q.kind == skWeekly) {
        q.days = DayBits(Text(d.days), 7);
        listBad = q.days < 0;
    } else if (q.kind == skMonthly) {
        const LRESULT wi = ::SendMessageW(d.week, CB_GETCURSEL, 0, 0);
        if (wi > 0) {
            // "The last Friday": minus the week, and the weekday
            q.modifier = -int(wi);
            q.days = int(::SendMessageW(d.weekday, CB_GETCURSEL, 0, 0)) + 1;
        } else {
            q.modifier = Number(Text(d.days), L" ");
            if (q.modifier < 1 || q.modifier > 31) {
                ::SetWindowTextW(d.msg, L"Monthly: the day of the month (1-31), or a week and a weekday.");
                return false;
            }
        }
        q.months = DayBits(Text(d.months), 12);
        listBad = q.months < 0;
    }
    if (q.kind == skOnce) q.modifier = 1;
    const bool interval = q.kind == skDaily || q.kind == skWeekly;
    const std::wstring bad = interval && q.modifier < 1 ? L"The interval must be a whole number from 1 to 365."
                             : date < 0 || ScheduleTaskXml(q, L"x", L"x", Today()).empty()
                                 ? L"Enter the start as yyyy-mm-dd and hh:mm, and the days the task runs on."
                                 : L"";
    if (listBad) {
        ::SetWindowTextW(d.msg, L"Days and months: numbers separated by commas.");
        return false;
    }
    if (!bad.empty()) {
        ::SetWindowTextW(d.msg, bad.c_str());
        return false;
    }
    *d.p = q;
    return true;
}

} // namespace

bool ScheduleDlg(TSchedulePars& p, HWND parent, const std::vector<std::wstring>& connections) {
    TDlg d(&p, &connections);
    RECT pr{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (parent) ::GetWindowRect(parent, &pr);
    const int w = 460, h = 354;
    if (!d.Create(L"Schedule " + p.taskName, std::max(0L, (pr.left + pr.right - w) / 2),
                  std::max(0L, (pr.top + pr.bottom - h) / 2), w, h, parent))
        return false;
    const DWORD tab = WS_TABSTOP;
    const int lx = 12, cx = 100;
    int y = 14;
    auto row = [&](const wchar_t* label) {
        Child(d.wnd, L"STATIC", label, 0, lx, y + 3, cx - lx - 4, 18, -1);
        const int at = y;
        y += 32;
        return at;
    };
    int at = row(p.withOutFile ? L"Save to File:" : L"Connection:");
    if (p.withOutFile) {
        d.outFile =
            Child(d.wnd, L"EDIT", p.outFile.c_str(), WS_BORDER | ES_AUTOHSCROLL | tab, cx, at, 298, 22, idSchedOutFile);
        Child(d.wnd, L"BUTTON", L"...", BS_PUSHBUTTON | tab, cx + 304, at, 26, 22, idSchedBrowse);
    } else {
        d.conn = Child(d.wnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | tab, cx, at, 330, 200, idSchedConn);
        ::SendMessageW(d.conn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All connections"));
        int sel = 0;
        for (size_t i = 0; i < connections.size(); ++i) {
            ::SendMessageW(d.conn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(connections[i].c_str()));
            if (!p.connAll && connections[i] == p.connName) sel = int(i) + 1;
        }
        ::SendMessageW(d.conn, CB_SETCURSEL, WPARAM(sel), 0);
    }
    at = row(L"Run:");
    d.kind = Child(d.wnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | tab, cx, at, 120, 200, idSchedKind);
    for (const wchar_t* k : {L"Once", L"Daily", L"Weekly", L"Monthly"})
        ::SendMessageW(d.kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(d.kind, CB_SETCURSEL,
                   p.kind == skOnce      ? 0
                   : p.kind == skWeekly  ? 2
                   : p.kind == skMonthly ? 3
                                         : 1,
                   0);
    at = row(L"Every:");
    const int every = p.kind == skDaily || p.kind == skWeekly ? std::max(p.modifier, 1) : 1;
    d.every = Child(d.wnd, L"EDIT", std::to_wstring(every).c_str(), WS_BORDER | ES_NUMBER | tab, cx, at, 50, 22,
                    idSchedEvery);
    Child(d.wnd, L"STATIC", L"days (daily) or weeks (weekly)", 0, cx + 58, at + 3, 270, 18, -1);
    at = row(L"On days:");
    const std::wstring dayText = p.kind == skMonthly  ? (p.modifier > 0 ? std::to_wstring(p.modifier) : L"")
                                 : p.kind == skWeekly ? DaysText(p.days)
                                                      : L"";
    d.days = Child(d.wnd, L"EDIT", dayText.c_str(), WS_BORDER | tab, cx, at, 90, 22, idSchedDays);
    Child(d.wnd, L"STATIC", L"weekly 1-7 (Monday 1), monthly the day", 0, cx + 98, at + 3, 250, 18, -1);
    at = row(L"Or monthly:");
    d.week = Child(d.wnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | tab, cx, at, 90, 200, idSchedWeek);
    for (const wchar_t* k : {L"", L"first", L"second", L"third", L"fourth", L"last"})
        ::SendMessageW(d.week, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(d.week, CB_SETCURSEL, p.kind == skMonthly && p.modifier < 0 ? WPARAM(-p.modifier) : 0, 0);
    d.weekday =
        Child(d.wnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | tab, cx + 98, at, 120, 200, idSchedWeekday);
    for (const wchar_t* k : {L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday", L"Sunday"})
        ::SendMessageW(d.weekday, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(d.weekday, CB_SETCURSEL,
                   p.kind == skMonthly && p.modifier < 0 && p.days >= 1 && p.days <= 7 ? WPARAM(p.days - 1) : 0, 0);
    Child(d.wnd, L"STATIC", L"week and weekday", 0, cx + 226, at + 3, 120, 18, -1);
    at = row(L"Months:");
    d.months = Child(d.wnd, L"EDIT", DaysText((p.months & 0xFFF) == 0xFFF ? 0 : p.months & 0xFFF).c_str(),
                     WS_BORDER | tab, cx, at, 90, 22, idSchedMonths);
    Child(d.wnd, L"STATIC", L"monthly 1-12, empty: every month", 0, cx + 98, at + 3, 250, 18, -1);
    at = row(L"First run:");
    const int sd = p.startDate ? p.startDate : Today();
    wchar_t b[32];
    std::swprintf(b, 32, L"%04d-%02d-%02d", sd / 10000, sd / 100 % 100, sd % 100);
    d.date = Child(d.wnd, L"EDIT", b, WS_BORDER | tab, cx, at, 90, 22, idSchedDate);
    std::swprintf(b, 32, L"%02d:%02d", p.startTime / 100, p.startTime % 100);
    d.time = Child(d.wnd, L"EDIT", b, WS_BORDER | tab, cx + 98, at, 50, 22, idSchedTime);
    Child(d.wnd, L"STATIC", L"yyyy-mm-dd hh:mm", 0, cx + 156, at + 3, 170, 18, -1);
    d.msg = Child(d.wnd, L"STATIC", L"", 0, lx, y, w - 2 * lx - 8, 34, -1);
    RECT c{};
    ::GetClientRect(d.wnd, &c);
    Child(d.wnd, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | tab, c.right - 180, c.bottom - 36, 80, 26, IDOK);
    Child(d.wnd, L"BUTTON", L"Cancel", BS_PUSHBUTTON | tab, c.right - 92, c.bottom - 36, 80, 26, IDCANCEL);
    if (parent) ::EnableWindow(parent, FALSE);
    ::ShowWindow(d.wnd, SW_SHOW);
    ::SetFocus(d.outFile ? d.outFile : d.conn);
    MSG m;
    while (!d.done && ::GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && ::IsChild(d.wnd, m.hwnd)) {
            d.done = true;
            continue;
        }
        if (::IsDialogMessageW(d.wnd, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    if (m.message == WM_QUIT && !d.done) ::PostQuitMessage(int(m.wParam));
    if (parent) ::EnableWindow(parent, TRUE);
    d.DestroyWnd();
    if (parent) ::SetForegroundWindow(parent);
    return d.ok;
}

bool CreateScheduleQVC(const TSchedulePars& p, const std::wstring& jobText, bool withOptions, std::wstring& error) {
    std::wstring options;
    if (withOptions) options = PrefsFileOverride.empty() ? GetUserVerDir() + OptionsFileName : PrefsFileOverride;
    const std::wstring job = ScheduleJobFileName(GetScheduleDir(), p.taskName);
    // The utility lives in the program folder, above the core library's data folder.
    std::wstring dataDir = GetDataDir();
    if (!dataDir.empty() && dataDir.back() == L'\\') dataDir.pop_back();
    const std::wstring program = dataDir.substr(0, dataDir.rfind(L'\\') + 1) + L"qvcmd64.exe";
    // Settings out of range leave the job file of a task of that name as it was.
    const std::wstring xml = ScheduleTaskXml(p, program, job, Today());
    if (xml.empty()) {
        error = L"The schedule settings are not valid.";
        return false;
    }
    TComInit com;
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    if (!TaskStore().put && !ProductFolder(svc, root, error)) return false;
    // UTF-8 with its byte-order mark: the utility reads it so, whatever the code page.
    if (const std::wstring failed = WriteUserText(job, ScheduleJobFileText(jobText, options)); !failed.empty()) {
        error = L"Cannot write the job file: " + failed;
        return false;
    }
    return CreateScheduleTask(p.taskName, xml, error);
}

bool CreateScheduleTask(const std::wstring& taskName, const std::wstring& xml, std::wstring& error) {
    if (TaskStore().put) return TaskStore().put(taskName, xml, error);
    TComInit com;
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    if (!ProductFolder(svc, root, error)) return false;
    TBstr name(taskName), text(xml);
    VARIANT none;
    ::VariantInit(&none);
    VARIANT emptyPass;
    ::VariantInit(&emptyPass);
    emptyPass.vt = VT_BSTR;
    emptyPass.bstrVal = ::SysAllocString(L"");
    TComPtr<IRegisteredTask> task;
    const HRESULT hr = root->RegisterTask(name, text, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN,
                                          emptyPass, task.Out());
    ::VariantClear(&emptyPass);
    if (FAILED(hr)) {
        error = SchedulerError(L"refused the task", hr);
        return false;
    }
    return true;
}

TTaskStore& TaskStore() {
    static TTaskStore s;
    return s;
}

std::wstring RegisteredTaskXml(const std::wstring& taskName) {
    if (TaskStore().xml) return TaskStore().xml(taskName);
    TComInit com;
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    std::wstring error;
    if (!ProductFolder(svc, root, error)) return {};
    TBstr name(taskName);
    TComPtr<IRegisteredTask> task;
    if (FAILED(root->GetTask(name, task.Out()))) return {};
    TBstr x;
    if (FAILED(task->get_Xml(x.Out()))) return {};
    return x.Str();
}

bool DeleteScheduleTask(const std::wstring& taskName) {
    if (TaskStore().remove) return TaskStore().remove(taskName);
    TComInit com;
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    std::wstring error;
    if (!ProductFolder(svc, root, error)) return false;
    TBstr name(taskName);
    return SUCCEEDED(root->DeleteTask(name, 0));
}

} // namespace qv

namespace qv {

bool SetRegisteredTaskEnabled(const std::wstring& taskName, bool enabled) {
    if (TaskStore().enable) return TaskStore().enable(taskName, enabled);
    TComInit com;
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    std::wstring error;
    if (!ProductFolder(svc, root, error)) return false;
    TBstr name(taskName);
    TComPtr<IRegisteredTask> task;
    if (FAILED(root->GetTask(name, task.Out()))) return false;
    return SUCCEEDED(task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE));
}

} // namespace qv
