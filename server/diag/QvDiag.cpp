// The diagnostic tool: the report of the installation on the console (problems in red), with
// "/i" also in "qvDiag.log" and a key wait at the end, with "/c" only its COM section. The exit
// code is the number of problems.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "server/DiagReport.h"
#include "server/win/DiagSourceWin.h"

using namespace qv;

namespace {

constexpr WORD kWhite = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

class TOutput {
public:
    TOutput() : console_(::GetStdHandle(STD_OUTPUT_HANDLE)) {}
    void OpenLog(const std::wstring& file, bool append) {
        log_.open(std::filesystem::path(file), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    }
    void CloseLog() { log_.close(); }
    void Write(const TDiagLine& l) {
        const WORD colour = l.error  ? FOREGROUND_RED | FOREGROUND_INTENSITY
                            : l.good ? FOREGROUND_GREEN | FOREGROUND_INTENSITY
                                     : kWhite;
        if (colour != kWhite) ::SetConsoleTextAttribute(console_, colour);
        Put(l.text + (l.noNewline ? L"" : L"\r\n"), true);
        if (colour != kWhite) ::SetConsoleTextAttribute(console_, kWhite);
    }
    void Put(const std::wstring& text, bool toLog) {
        const std::string s = EncodeUtf8(text);
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fflush(stdout);
        if (toLog && log_.is_open()) log_ << s;
    }

private:
    HANDLE console_;
    std::ofstream log_;
};

void Flush(TOutput& out, TDiagReport& r, size_t& done) {
    for (; done < r.lines.size(); ++done) out.Write(r.lines[done]);
}

// The 64-bit twin's COM section, on the same console; its problems are added to ours.
int RunTwin(bool logMode) {
    std::wstring cmd = L"\"" + GetAppDir() + L"qvDiag64.exe\" /c" + (logMode ? L" /i" : L"");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 0;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ::SetErrorMode(0);
    InstallWin32Seams();
    const std::wstring a1 = argc > 1 ? argv[1] : L"", a2 = argc > 2 ? argv[2] : L"";
    const bool comOnly = a1 == L"/c", logMode = a1 == L"/i" || (comOnly && a2 == L"/i");
    const std::wstring logFile = GetUserVerDir() + L"qvDiag.log";
    TOutput out;
    if (logMode) out.OpenLog(logFile, comOnly);
    TDiagSourceWin src;
    TDiagReport r(src);
    size_t done = 0;
    if (comOnly) {
        r.installDir = GetAppDir().substr(0, GetAppDir().size() - 1);
        r.ComSection();
        Flush(out, r, done);
        return r.errors;
    }
    r.Full();
    Flush(out, r, done);
    if (sizeof(void*) == 4 && src.Is64BitWindows()) {
        out.CloseLog();
        r.AddErrors(RunTwin(logMode));
        if (logMode) out.OpenLog(logFile, true);
    }
    r.AddonSection();
    r.Completion();
    Flush(out, r, done);
    out.Put(L"\r\n", true);
    if (logMode) {
        out.CloseLog();
        out.Put(L"\r\n\r\nThe diagnostics output was saved to\r\n" + logFile + L"\r\n" + std::wstring(80, L'-') +
                    L"\r\nPress ANY key to exit\r\n",
                false);
        HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
        for (;;) {
            INPUT_RECORD rec{};
            DWORD n = 0;
            if (!::ReadConsoleInputW(in, &rec, 1, &n) || n == 0) break;
            if (rec.EventType == KEY_EVENT && rec.Event.KeyEvent.bKeyDown && rec.Event.KeyEvent.wVirtualKeyCode >= 3 &&
                rec.Event.KeyEvent.wVirtualKeyCode <= 255)
                break;
        }
    }
    return r.errors;
}
