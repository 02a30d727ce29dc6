// Keys typed into real host programs: Wine's Notepad (an EDIT) and WordPad (a RichEdit) open an
// SQL script of 0, 25 KB, 250 KB and 1 MB and get keys at the end of it, once with the resident
// server running (the hook brings the engine, which attaches the editor) and once without it,
// in the same run. Each key is timed from the moment it is sent to the host until the host
// has taken it (the text is one character longer) and has nothing left to paint. Printed per
// host and size: p50 and p99 without and with the product, their ratio, and the time from the
// host's window going to its process ending. Run under Wine with a display (scripts/devenv.sh):
//   bench_host_keys [keys [sizes in KB, comma-separated]]
// With QV_BENCH_EACH set, each key's time of the runs with the product is printed as well.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attach/tests/win/TestOptions.h"
#include "db/DbUnit.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr UINT WM_APP_GETTARGETINTF = 0x811B;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A script of about kb kilobytes: statements of the kind a developer keeps, one per few lines.
fs::path Script(int kb) {
    const fs::path f = fs::temp_directory_path() / ("qv_host_keys_" + std::to_string(kb) + ".sql");
    std::string s;
    for (int i = 0; s.size() < size_t(kb) * 1024; ++i) {
        s += "-- report " + std::to_string(i) +
             "\r\nselect p.product_id, p.name, sum(o.amount) as total\r\n"
             "  from products p join order_lines o on o.product_id = p.product_id\r\n where p.price > " +
             std::to_string(i % 97) + " and o.created_at >= '2024-01-01'\r\n group by p.product_id, p.name;\r\n\r\n";
    }
    std::ofstream(f, std::ios::binary) << s;
    return f;
}

struct Proc {
    PROCESS_INFORMATION pi{};
    bool Start(const std::wstring& cmd) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::wstring c = cmd;
        return ::CreateProcessW(nullptr, c.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    }
    bool Alive() const { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    void Kill() {
        if (Alive()) ::TerminateProcess(pi.hProcess, 997);
    }
    ~Proc() {
        Kill();
        if (pi.hProcess) ::CloseHandle(pi.hProcess), ::CloseHandle(pi.hThread);
    }
};

HWND TopWindowOf(DWORD pid, const wchar_t* cls) {
    struct Find {
        DWORD pid;
        const wchar_t* cls;
        HWND found;
    } f{pid, cls, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            DWORD p = 0;
            ::GetWindowThreadProcessId(w, &p);
            wchar_t c[64] = {};
            ::GetClassNameW(w, c, 64);
            if (p == f->pid && _wcsicmp(c, f->cls) == 0 && ::IsWindowVisible(w)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

bool IsTarget(HWND w) {
    DWORD_PTR r = 0;
    return ::SendMessageTimeoutW(w, WM_APP_GETTARGETINTF, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) && r;
}

LRESULT Ask(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(w, msg, wp, lp, SMTO_NORMAL, 60000, &r);
    return LRESULT(r);
}

struct THost {
    const wchar_t *name, *exe, *mainClass, *editClass;
};

struct TRun {
    std::vector<double> keys;
    double exitMs = -1; // from the window going to the process ending; -1 when it did not end in 10 s
    bool attached = false, ok = false;
};

// One host on one script: keys typed at its end, one every gapMs; then the host is closed.
TRun Type(const THost& h, const fs::path& script, int keys, bool product) {
    TRun r;
    Proc p;
    if (!p.Start(L"\"" + std::wstring(h.exe) + L"\" \"" + script.wstring() + L"\"")) return r;
    HWND main = nullptr, edit = nullptr;
    PumpUntil([&] { return (main = TopWindowOf(p.pi.dwProcessId, h.mainClass)) != nullptr; }, 30000);
    if (main)
        PumpUntil([&] { return (edit = ::FindWindowExW(main, nullptr, h.editClass, nullptr)) != nullptr; }, 10000);
    if (!edit) return r;
    if (product) r.attached = PumpUntil([&] { return IsTarget(edit); }, 20000);
    PumpMessages(1000);
    ::SetForegroundWindow(main);
    Ask(edit, EM_SETSEL, WPARAM(-1), LPARAM(-1)); // the caret at the end
    Ask(edit, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    Ask(edit, EM_SCROLLCARET);
    PumpMessages(300);
    const std::wstring text = L"select p.name from products p where p.price > 10 ";
    for (int i = 0; i < keys; ++i) {
        const wchar_t c = text[size_t(i) % text.size()];
        const SHORT scan = ::VkKeyScanW(c);
        INPUT in[4] = {};
        int n = 0;
        const auto key = [&](WORD vk, bool up) {
            in[n].type = INPUT_KEYBOARD;
            in[n].ki.wVk = vk;
            in[n++].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        };
        if (scan & 0x100) key(VK_SHIFT, false);
        key(WORD(scan & 0xFF), false);
        key(WORD(scan & 0xFF), true);
        if (scan & 0x100) key(VK_SHIFT, true);
        const LRESULT before = Ask(edit, WM_GETTEXTLENGTH);
        const auto t0 = Clock::now();
        ::SendInput(UINT(n), in, sizeof(INPUT)); // as the keyboard delivers it, to the focused editor
        bool done = false;
        while (!done && Ms(Clock::now() - t0) < 60000) {
            done = Ask(edit, WM_GETTEXTLENGTH) > before && !::GetUpdateRect(edit, nullptr, FALSE);
            if (!done) ::Sleep(0);
        }
        r.keys.push_back(Ms(Clock::now() - t0));
        if (product && std::getenv("QV_BENCH_EACH")) std::printf("  key '%lc' %.1f ms\n", c, r.keys.back());
        const double rest = 120 - Ms(Clock::now() - t0); // a typist's pace
        if (rest > 0) ::Sleep(DWORD(rest));
    }
    r.ok = true;
    Ask(edit, EM_SETMODIFY, FALSE); // no question about saving
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    PumpUntil([&] { return !::IsWindow(main); }, 30000);
    const auto gone = Clock::now();
    if (PumpUntil([&] { return !p.Alive(); }, 10000)) r.exitMs = Ms(Clock::now() - gone);
    return r;
}

// The per-user options with one target for both hosts, and only them allowed; put back after.
struct TOptions {
    fs::path dir, file, dbFile;
    bool had = false;
    HKEY key = nullptr;
    TOptions() {
        InstallWin32Seams();
        ResetFolderCaches();
        dir = fs::path(GetUserRootDir()) / "9.0";
        file = dir / "Quorvane.qvs";
        had = fs::exists(file);
        fs::remove(dir / "Quorvane.qvs.bench");
        if (had) fs::copy_file(file, dir / "Quorvane.qvs.bench");
        // The target connects on attach to a SQLite file, as a user's stored connection does.
        const std::wstring db = L"/tmp/qv_host_keys_" + std::to_wstring(::GetCurrentProcessId()) + L".db";
        {
            auto dbm = CreateDBManager(dbSqlite, dcOdbc);
            TDbConnInfo c;
            c.dbType = dbSqlite;
            c.dcType = dcOdbc;
            c.driver = L"SQLite3";
            c.dbName = db;
            if (dbm->Connect(c)) {
                dbm->ExecNonQuery(L"CREATE TABLE products (product_id INTEGER PRIMARY KEY, name TEXT, price REAL)");
                dbm->ExecNonQuery(L"CREATE TABLE order_lines (product_id INTEGER, amount REAL, created_at TEXT)");
                dbm->Disconnect();
            } else {
                std::fprintf(stderr, "the SQLite file cannot be made (source build/devenv.env)\n");
            }
        }
        dbFile = L"Z:" + db;
        WriteTestOptions(file, L"notepad.exe,wordpad.exe", db);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, ProductRegKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        const wchar_t allow[] = L"notepad.exe;wordpad.exe";
        ::RegSetValueExW(key, RegAllowTargets, 0, REG_SZ, reinterpret_cast<const BYTE*>(allow), sizeof(allow));
    }
    ~TOptions() {
        ::RegDeleteValueW(key, RegAllowTargets);
        ::RegCloseKey(key);
        if (had)
            fs::rename(dir / "Quorvane.qvs.bench", file);
        else
            fs::remove(file);
        std::error_code ec;
        fs::remove(dbFile, ec);
    }
};

struct TServer {
    Proc p;
    HWND wnd = nullptr;
    bool Run() {
        if (!p.Start(L"\"" + WinPath(QV_SERVER_EXE) + L"\"")) return false;
        PumpUntil([&] { return (wnd = ::FindWindowW(SrvWndClass, SrvWndTitle)) != nullptr; }, 20000);
        return wnd != nullptr;
    }
    void Exit() {
        if (wnd) ::PostMessageW(wnd, WM_COMMAND, 14, 0); // the tray's "Exit"
        PumpUntil([&] { return !p.Alive(); }, 20000);
        wnd = nullptr;
    }
};

} // namespace
} // namespace qv

int wmain(int argc, wchar_t** argv) {
    using namespace qv;
    const int keys = argc > 1 ? std::max(4, _wtoi(argv[1])) : 32;
    std::vector<int> sizes{0, 25, 250, 1024};
    if (argc > 2) {
        sizes.clear();
        for (std::wstring s = argv[2]; !s.empty();) {
            const size_t c = s.find(L',');
            sizes.push_back(_wtoi(s.substr(0, c).c_str()));
            s = c == std::wstring::npos ? L"" : s.substr(c + 1);
        }
    }
    if (::FindWindowW(SrvWndClass, SrvWndTitle)) {
        std::fprintf(stderr, "a resident server runs already; end it first\n");
        return 2;
    }
    TOptions opts;
    const THost hosts[] = {
        {L"Notepad", L"C:\\windows\\system32\\notepad.exe", L"Notepad", L"Edit"},
        {L"WordPad", L"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", L"WORDPADTOP", L"RichEdit20W"},
    };
    std::printf("key sent -> host took it and painted, %d keys at 120 ms; ms\n", keys);
    std::printf("%-8s %7s | %8s %8s | %8s %8s | %6s %6s | %9s %9s\n", "host", "KB", "alone50", "alone99", "with50",
                "with99", "x p50", "x p99", "exitAlone", "exitWith");
    int failures = 0;
    for (const THost& h : hosts) {
        for (int kb : sizes) {
            const fs::path script = Script(kb);
            const TRun alone = Type(h, script, keys, false);
            TServer srv;
            TRun with;
            if (srv.Run()) with = Type(h, script, keys, true);
            srv.Exit();
            fs::remove(script);
            if (!alone.ok || !with.ok || !with.attached) {
                std::printf(
                    "%-8ls %7d | %s\n", h.name, kb,
                    !alone.ok || !with.ok ? "the host did not start or take keys" : "the editor was not attached");
                ++failures;
                continue;
            }
            const double a50 = Pct(alone.keys, 0.5), a99 = Pct(alone.keys, 0.99), w50 = Pct(with.keys, 0.5),
                         w99 = Pct(with.keys, 0.99);
            std::printf("%-8ls %7d | %8.2f %8.2f | %8.2f %8.2f | %6.2f %6.2f | %9.0f %9.0f\n", h.name, kb, a50, a99,
                        w50, w99, w50 / std::max(a50, 0.01), w99 / std::max(a99, 0.01), alone.exitMs, with.exitMs);
            std::fflush(stdout);
        }
    }
    return failures ? 1 : 0;
}
