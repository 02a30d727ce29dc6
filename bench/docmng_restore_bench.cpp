// Tabs restored after a crash under Wine, against the host opening the same files itself, in
// one run: the Notepad++ stand-in (tools/nppstandin) starts with the engine, whose document
// manager finds the previous run ended abnormally and silently puts back 50 documents (half of
// them saved files, half with unsaved text from their newest revision); the peer is the same
// program opening the same 50 files from its command line without the engine, and, to tell the
// attachment's share from the manager's, with the engine attached. Each run is timed
// from the process's start until the program holds all 50 buffers. Printed: the median of the
// rounds for both, their ratio, and the limit of 2 s for ours. Run under Wine with a display
// (scripts/devenv.sh):
//   bench_docmng_restore [tabs [rounds [folder]]]
// With a folder, the stand-in's message log of our last round (tick counts in front) is kept there.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attach/tests/win/TestOptions.h"
#include "docmng/Revisions.h"
#include "docmng/win/DocManagerWin.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr UINT msgDump = WM_APP + 0x500;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TFileKept {
    fs::path path;
    bool had;
    std::string text;
    explicit TFileKept(fs::path p) : path(std::move(p)), had(fs::exists(path)), text(ReadAll(path)) {}
    ~TFileKept() {
        std::error_code ec;
        if (had)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        else
            fs::remove(path, ec);
    }
};

bool WriteOptions(const fs::path& dest) {
    TPrefsRoot root(FactoryFile().wstring());
    if (!root.Load()) return false;
    auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
    t->FCaption = kTestTarget;
    t->exeName = L"notepad++.exe,nppstandin.exe";
    t->clsName = L"Scintilla";
    t->SetDbType(dbSqlite, false, nullptr);
    t->docMngAct = true;
    t->pmtRestore = 0;
    t->storeStates = 0;
    t->initRefs.GetRefs(*t);
    root.raw_file = dest.wstring();
    return root.Save();
}

HWND MainOf(DWORD pid) {
    for (HWND w = ::FindWindowW(L"QvNppStandIn", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"QvNppStandIn", nullptr)) {
        DWORD p = 0;
        ::GetWindowThreadProcessId(w, &p);
        if (p == pid) return w;
    }
    return nullptr;
}

// Seconds from the start until the program holds tabs buffers; -1 when it did not within 60 s.
double Run(const std::wstring& args, bool withEngine, int tabs, const fs::path& out) {
    ::SetEnvironmentVariableW(L"QV_STANDIN_ENGINE", withEngine ? WinPath(QV_ENGINE_DLL).c_str() : nullptr);
    std::wstring cmd = L"\"" + WinPath(QV_NPPSTANDIN_EXE) + L"\" --out \"" + out.wstring() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const double t0 = Now();
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    double took = -1;
    while (Now() - t0 < 60) {
        HWND main = MainOf(pi.dwProcessId);
        DWORD_PTR n = 0;
        if (main && ::SendMessageTimeoutW(main, msgDump, 0, 0, SMTO_ABORTIFHUNG, 5000, &n) && int(n) >= tabs) {
            took = Now() - t0;
            break;
        }
        ::Sleep(10);
    }
    ::TerminateProcess(pi.hProcess, 0); // a crash again: the next round restores the same
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return took;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    InstallWin32Seams();
    const int tabs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 50;
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    const TFileKept options(dataDir / "Quorvane.qvs"), kept(dataDir / "qvDocMng.xml");
    if (!WriteOptions(dataDir / "Quorvane.qvs")) {
        std::printf("cannot write the options\n");
        return 1;
    }
    const fs::path base = fs::temp_directory_path() / ("qv_restore_bench_" + std::to_string(::GetCurrentProcessId()));
    const fs::path docs = base / "docs", out = base / "out";
    fs::create_directories(docs);
    fs::create_directories(out);
    const std::wstring hist = GetHistoryDir();
    fs::create_directories(hist);
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = 1;
    std::string index = "<?xml version=\"1.0\"?>\n<apps><app name=\"nppstandin\" savekind=\"1\">";
    std::wstring opens;
    std::vector<std::wstring> files;
    for (int i = 0; i < tabs; ++i) {
        const std::wstring f = (docs / ("tab" + std::to_string(i) + ".sql")).wstring();
        std::string text;
        for (int l = 0; l < 80; ++l)
            text += "select col" + std::to_string(l) + " from table" + std::to_string(i) + ";\r\n";
        std::ofstream(fs::path(f), std::ios::binary) << text;
        const bool unsaved = i % 2 == 1;
        std::string rev;
        if (unsaved) {
            const std::wstring name = RevisionFileName(RevisionPrefix(f), t, 77, 1, L".sql");
            WriteRevisionFile(hist + name, DecodeUtf8(text + "-- edited, not saved\r\n"));
            rev = " lastbackup=\"" + EncodeUtf8(name) + "\"";
        }
        index += "<document name=\"tab" + std::to_string(i) + ".sql\" file=\"" + EncodeUtf8(f) + "\" saved=\"" +
                 (unsaved ? "0" : "1") + "\" opened=\"1\"" + rev + "/>";
        opens += L" --open \"" + f + L"\"";
        files.push_back(f);
    }
    index += "</app></apps>\n";
    std::vector<double> ours, peer, attached;
    for (int r = 0; r < rounds; ++r) {
        std::ofstream(dataDir / "qvDocMng.xml", std::ios::binary | std::ios::trunc) << index;
        fs::remove(out / "nppstandin.log");
        ours.push_back(Run(L"--api \"" + std::wstring(kTestTarget) + L"\"", true, tabs, out));
        std::error_code ec;
        if (argc > 3)
            fs::copy_file(out / "nppstandin.log", fs::path(argv[3]) / "nppstandin.log",
                          fs::copy_options::overwrite_existing, ec);
        peer.push_back(Run(opens, false, tabs, out));
        // The same opening with the engine attached to the view (files on the command line: the
        // manager restores nothing): what the attachment itself costs the host.
        attached.push_back(Run(opens + L" --api \"" + kTestTarget + L"\"", true, tabs, out));
    }
    const double a = Median(ours), b = Median(peer);
    std::printf("%d tabs restored after a crash under Wine (median of %d rounds, from the process start):\n", tabs,
                rounds);
    std::printf("  ours (the engine's document manager, silent restore): %.3f s\n", a);
    std::printf("  peer (the host opening the same files itself):        %.3f s\n", b);
    std::printf("  the host opening them itself, the engine attached:    %.3f s\n", Median(attached));
    if (a > 0 && b > 0) std::printf("  ratio %.2f; limit for ours 2 s: %s\n", a / b, a <= 2.0 ? "met" : "NOT met");
    for (const std::wstring& f : files) DeleteRevisions(hist, f);
    std::error_code ec;
    fs::remove_all(base, ec);
    return a > 0 && b > 0 ? 0 : 1;
}
