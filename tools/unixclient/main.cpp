// svn.exe / git.exe under Wine: runs Debian's client of the same name (/usr/bin/svn, /usr/bin/git;
// QV_UNIX_CLIENT names another) in place of a Windows client that cannot run here. It splits its
// command line as the Windows clients do, turns drive paths (C:\..., file:///C:/..., --x=C:\...)
// into Unix paths, runs the Unix program in the same working folder with the same standard input,
// and turns Unix paths in what it prints back into drive paths. Its exit code is the program's.
//
// Wine starts a Unix program without its standard handles and without a process to wait for, so
// the program runs under /bin/sh in a folder of its own below /tmp: its standard input comes
// through a FIFO (a password never reaches a file), its output through files this program passes
// on as they grow, its exit code through a file; a heartbeat file that this program touches keeps
// it alive, so a client killed at a time-out or a break takes the Unix program with it.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TextCodec.h"

namespace {

using TUnixName = char*(CDECL*)(LPCWSTR);
using TDosName = WCHAR*(CDECL*)(LPCSTR);

TUnixName UnixNameProc() {
    static TUnixName p = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return p;
}
TDosName DosNameProc() {
    static TDosName p = reinterpret_cast<TDosName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    return p;
}

// The Unix path of a drive path ("" when Wine knows none).
std::wstring ToUnix(const std::wstring& dos) {
    TUnixName f = UnixNameProc();
    if (!f) return L"";
    char* u = f(dos.c_str());
    if (!u) return L"";
    std::string s = u;
    ::HeapFree(::GetProcessHeap(), 0, u);
    return qv::DecodeUtf8(s);
}

// The same for a path whose folders may not exist yet (a repository path below a file:/// root):
// the part Wine knows, then the rest as it was.
std::wstring ToUnixLoose(const std::wstring& dos) {
    const std::wstring u = ToUnix(dos);
    if (!u.empty()) return u;
    const size_t sep = dos.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep < 3) return L"";
    const std::wstring head = ToUnixLoose(dos.substr(0, sep));
    return head.empty() ? head : head + L"/" + dos.substr(sep + 1);
}

// The Unix paths this run passed on, with the drive paths they came from: the program prints them
// back as the Windows client would print the drive paths (longest first).
std::vector<std::pair<std::string, std::wstring>>& PathPairs() {
    static std::vector<std::pair<std::string, std::wstring>> pairs;
    return pairs;
}
void AddPathPair(std::wstring unixPath, std::wstring dosPath) {
    while (unixPath.size() > 1 && unixPath.back() == L'/') unixPath.pop_back();
    while (dosPath.size() > 3 && (dosPath.back() == L'\\' || dosPath.back() == L'/')) dosPath.pop_back();
    for (wchar_t& c : dosPath)
        if (c == L'/') c = L'\\';
    if (unixPath.size() < 2) return;
    std::string u = qv::EncodeUtf8(unixPath);
    auto& pairs = PathPairs();
    pairs.emplace_back(u, dosPath);
    // The program may print the target of the drive's link instead (dosdevices/c: -> drive_c).
    const size_t dd = u.find("/dosdevices/");
    if (dd != std::string::npos && u.size() > dd + 14 && u[dd + 13] == ':') {
        std::string real = u.substr(0, dd) + "/drive_" + char(tolower(u[dd + 12])) + u.substr(dd + 14);
        pairs.emplace_back(real, dosPath);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::wstring ToDos(const std::string& unixPath) {
    TDosName f = DosNameProc();
    if (!f) return L"";
    WCHAR* d = f(unixPath.c_str());
    if (!d) return L"";
    std::wstring s = d;
    ::HeapFree(::GetProcessHeap(), 0, d);
    return s;
}

bool IsDrivePath(const std::wstring& s, size_t at = 0) {
    return s.size() >= at + 3 && iswalpha(s[at]) && s[at + 1] == L':' && (s[at + 2] == L'\\' || s[at + 2] == L'/');
}

// One argument with its drive paths turned into Unix paths; message: it is the value of -m.
std::wstring MapArg(const std::wstring& a, bool message) {
    // Wine leaves the separators of the part of a path that does not exist yet as they were.
    const auto slashes = [](std::wstring u) {
        for (wchar_t& c : u)
            if (c == L'\\') c = L'/';
        return u;
    };
    if (IsDrivePath(a)) {
        const std::wstring u = slashes(ToUnixLoose(a));
        if (u.empty()) return a;
        AddPathPair(u, a);
        return u;
    }
    const std::wstring file = L"file:///";
    if (a.compare(0, file.size(), file) == 0 && IsDrivePath(a, file.size())) {
        const std::wstring u = ToUnixLoose(a.substr(file.size()));
        if (!u.empty()) {
            std::wstring r = L"file://" + u;
            for (wchar_t& c : r)
                if (c == L'\\') c = L'/';
            return r;
        }
    }
    const size_t eq = a.find(L'=');
    if (eq != std::wstring::npos && IsDrivePath(a, eq + 1)) {
        std::wstring u = slashes(ToUnixLoose(a.substr(eq + 1)));
        if (!u.empty()) {
            AddPathPair(u, a.substr(eq + 1));
            // A prefix that ended in a separator keeps it (git checkout-index --prefix=dir/).
            const wchar_t last = a.back();
            if ((last == L'\\' || last == L'/') && (u.empty() || u.back() != L'/')) u += L'/';
            return a.substr(0, eq + 1) + u;
        }
    }
    // A relative path in Windows' separators (trunk\db1\a.sql); a message or a switch is left alone.
    const size_t bs = a.find(L'\\');
    if (bs != std::wstring::npos && bs > 0 && !message && a.find(L'\n') == std::wstring::npos && a[0] != L'-')
        return slashes(a);
    return a;
}

std::wstring Quote(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// The Unix paths of the arguments in output become their drive paths again, with the rest of
// the path (up to a quote or the line's end) in backslashes, as the Windows client prints it.
std::string MapPaths(const std::string& text) {
    std::string r = text;
    for (const auto& [u, dos] : PathPairs()) {
        const std::string d = qv::EncodeUtf8(dos);
        size_t at = 0;
        while ((at = r.find(u, at)) != std::string::npos) {
            const size_t end = at + u.size();
            const bool before = at == 0 || strchr(" \t\r\n'\"(=:", r[at - 1]);
            const bool after = end == r.size() || strchr("/ \t\r\n'\":)", r[end]);
            if (!before || !after) {
                at = end;
                continue;
            }
            r.replace(at, u.size(), d);
            size_t k = at + d.size();
            if (!d.empty() && d.back() == '\\' && k < r.size() && r[k] == '/') r.erase(k, 1);
            for (; k < r.size() && !strchr("\r\n'\"\t", r[k]); ++k)
                if (r[k] == '/') r[k] = '\\';
            at = k;
        }
    }
    return r;
}

// "file:///unix/path" in output becomes "file:///X:/unix/path" again.
std::string MapOutput(const std::string& text) {
    std::string r;
    const std::string mark = "file:///";
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find(mark, i);
        if (at == std::string::npos) {
            r += text.substr(i);
            break;
        }
        r += text.substr(i, at - i);
        size_t end = at + mark.size();
        while (end < text.size() && !strchr(" \t\r\n\"'<>", text[end])) ++end;
        const std::string unixPath = "/" + text.substr(at + mark.size(), end - at - mark.size());
        std::wstring dos = ToDos(unixPath);
        if (dos.empty()) {
            r += text.substr(at, end - at);
        } else {
            for (wchar_t& c : dos)
                if (c == L'\\') c = L'/';
            r += "file:///" + qv::EncodeUtf8(dos);
        }
        i = end;
    }
    return MapPaths(r);
}

} // namespace

namespace {

HANDLE OpenShared(const std::wstring& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Passes on what a growing file holds beyond what was passed before; false at its end.
struct TFollower {
    HANDLE out;
    std::wstring path;
    unsigned long long done = 0;
    std::string partial;
    void Step(bool last) {
        HANDLE f = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
        if (f == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(done);
        ::SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
        char buf[65536];
        DWORD got = 0;
        while (::ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) {
            done += got;
            partial.append(buf, got);
        }
        ::CloseHandle(f);
        const size_t nl = last ? partial.size() : partial.rfind('\n');
        if (nl == std::string::npos || (last && partial.empty())) return;
        const std::string piece = MapOutput(partial.substr(0, last ? nl : nl + 1));
        partial.erase(0, last ? nl : nl + 1);
        DWORD w = 0;
        ::WriteFile(out, piece.data(), DWORD(piece.size()), &w, nullptr);
    }
};

std::string ShQuote(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = self;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
    for (wchar_t& c : name) c = wchar_t(towlower(c));
    wchar_t over[MAX_PATH];
    const std::wstring program =
        ::GetEnvironmentVariableW(L"QV_UNIX_CLIENT", over, MAX_PATH) ? std::wstring(over) : L"/usr/bin/" + name;

    // A folder of this run's own below /tmp.
    static unsigned counter = 0;
    const std::string dir = "/tmp/qvuc-" + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount()) + "-" + std::to_string(++counter);
    const std::wstring dosDir = ToDos(dir);
    if (dosDir.empty() || !::CreateDirectoryW(dosDir.c_str(), nullptr)) {
        std::fwprintf(stderr, L"%ls: cannot make %hs\n", name.c_str(), dir.c_str());
        return 127;
    }
    auto dos = [&](const char* leaf) { return dosDir + L"\\" + qv::DecodeUtf8(leaf); };
    // The heartbeat exists before the script starts watching it.
    ::CloseHandle(OpenShared(dos("hb"), GENERIC_WRITE, CREATE_ALWAYS));

    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const DWORD inType = in && in != INVALID_HANDLE_VALUE ? ::GetFileType(in) : FILE_TYPE_UNKNOWN;
    const bool hasInput = inType == FILE_TYPE_PIPE || inType == FILE_TYPE_DISK;

    // The drives other than the root of the file system, for paths the program prints of its own.
    for (wchar_t d = L'A'; d <= L'Z'; ++d) {
        if (!(::GetLogicalDrives() & (1u << (d - L'A')))) continue;
        const std::wstring root = std::wstring(1, d) + L":\\";
        const std::wstring u = ToUnix(root);
        if (u.size() > 1 && u != L"/") AddPathPair(u, root);
    }
    wchar_t cwd[MAX_PATH * 2];
    ::GetCurrentDirectoryW(MAX_PATH * 2, cwd);
    const std::wstring wucwd = ToUnix(cwd);
    const std::string ucwd = qv::EncodeUtf8(wucwd);
    if (!wucwd.empty()) AddPathPair(wucwd, cwd);
    const std::string d = ShQuote(dir);
    std::string script = "cd " + ShQuote(ucwd.empty() ? "/" : ucwd) + " || exit 126; ";
    script += hasInput ? "mkfifo " + d + "/in; " : "";
    script += "touch " + d + "/ready; ";
    script += "LC_ALL=C.UTF-8 " + ShQuote(qv::EncodeUtf8(program)) + " \"$@\" < " +
              (hasInput ? d + "/in" : "/dev/null") + " > " + d + "/out 2> " + d + "/err & p=$!; ";
    // The client that runs this may be killed: without its heartbeat the program goes too.
    script += "while kill -0 $p 2>/dev/null; do n=$(date +%s); h=$(stat -c %Y " + d + "/hb 2>/dev/null || echo 0); ";
    script += "if [ $((n - h)) -gt 5 ]; then kill -9 $p 2>/dev/null; fi; sleep 0.1; done; ";
    script += "wait $p; echo $? > " + d + "/status.tmp; mv " + d + "/status.tmp " + d + "/status";
    const std::wstring sh = ToDos("/bin/sh");
    std::wstring line =
        Quote(sh) + L" -c " + Quote(qv::DecodeUtf8(script)) + L" " + Quote(qv::DecodeUtf8(qv::EncodeUtf8(program)));
    for (int i = 1; i < argc; ++i) {
        const std::wstring prev = i > 1 ? argv[i - 1] : L"";
        line += L" " + Quote(MapArg(argv[i], prev == L"-m" || prev == L"--message"));
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<wchar_t> cmd(line.begin(), line.end());
    cmd.push_back(0);
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fwprintf(stderr, L"%ls: cannot start %ls (%lu)\n", name.c_str(), program.c_str(), ::GetLastError());
        return 127;
    }
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
    auto exists = [&](const char* leaf) { return ::GetFileAttributesW(dos(leaf).c_str()) != INVALID_FILE_ATTRIBUTES; };
    for (int i = 0; i < 3000 && !exists("ready"); ++i) ::Sleep(5);
    std::thread feeder;
    if (hasInput) {
        // The FIFO opens when the program opens its end; then the input goes through and ends.
        feeder = std::thread([&] {
            HANDLE fifo = OpenShared(dos("in"), GENERIC_WRITE, OPEN_EXISTING);
            if (fifo == INVALID_HANDLE_VALUE) return;
            char buf[4096];
            DWORD got = 0, w = 0;
            while (::ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) ::WriteFile(fifo, buf, got, &w, nullptr);
            ::CloseHandle(fifo);
        });
    }
    TFollower out{::GetStdHandle(STD_OUTPUT_HANDLE), dos("out"), 0, {}},
        err{::GetStdHandle(STD_ERROR_HANDLE), dos("err"), 0, {}};
    DWORD lastBeat = 0;
    while (!exists("status")) {
        out.Step(false);
        err.Step(false);
        if (::GetTickCount() - lastBeat > 1000) {
            HANDLE hb = OpenShared(dos("hb"), GENERIC_WRITE, OPEN_EXISTING);
            FILETIME now;
            ::GetSystemTimeAsFileTime(&now);
            ::SetFileTime(hb, nullptr, nullptr, &now);
            ::CloseHandle(hb);
            lastBeat = ::GetTickCount();
        }
        ::Sleep(10);
    }
    out.Step(true);
    err.Step(true);
    if (feeder.joinable()) feeder.detach();
    std::string status;
    {
        HANDLE f = OpenShared(dos("status"), GENERIC_READ, OPEN_EXISTING);
        char buf[32];
        DWORD got = 0;
        if (f != INVALID_HANDLE_VALUE && ::ReadFile(f, buf, sizeof buf, &got, nullptr)) status.assign(buf, got);
        if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
    }
    for (const char* leaf : {"out", "err", "status", "ready", "hb", "in"}) ::DeleteFileW(dos(leaf).c_str());
    ::RemoveDirectoryW(dosDir.c_str());
    return status.empty() ? 1 : std::atoi(status.c_str());
}
