// The engine in the Notepad++ stand-in (tools/nppstandin), as the target list attaches it there:
// the buffers the previous run left when it crashed come back silently with their texts, a save
// of a never-saved buffer takes its revisions to its new file, and Close from the system menu
// writes the index as a real close before the program ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "attach/tests/win/TestOptions.h"
#include "docmng/Revisions.h"
#include "docmng/win/DocManagerWin.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr UINT msgDump = WM_APP + 0x500;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The options of the engine's folder: one target for the stand-in's views, the document manager
// on, the restore silent.
bool WriteHostOptions(const fs::path& dest, const std::wstring& exeNames) {
    TPrefsRoot root(FactoryFile().wstring());
    if (!root.Load()) return false;
    auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
    t->FCaption = kTestTarget;
    t->exeName = exeNames;
    t->clsName = L"Scintilla";
    t->SetDbType(dbSqlite, false, nullptr);
    t->docMngAct = true;
    t->pmtRestore = 0;
    t->storeStates = 0;
    t->initRefs.GetRefs(*t);
    root.raw_file = dest.wstring();
    return root.Save();
}

// A stand-in program with the engine: its main window (the first of its class), the dump file
// its WM_APP+0x500 writes, and how many fields of a dump line come before the file and the text.
struct TStandIn {
    const char* exe = QV_NPPSTANDIN_EXE;
    const wchar_t* cls = L"QvNppStandIn";
    const char* dumpName = "buffers.txt";
    int skip = 3;
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;
    fs::path out;
    bool Start(const fs::path& outDir, const fs::path& saveAs) {
        out = outDir;
        // The engine through the environment: a file on the command line is one the host opens.
        ::SetEnvironmentVariableW(L"QV_STANDIN_ENGINE", WinPath(QV_ENGINE_DLL).c_str());
        std::wstring cmd = L"\"" + WinPath(exe) + L"\" --api \"" + kTestTarget + L"\" --out \"" + outDir.wstring() +
                           L"\" --saveas \"" + saveAs.wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        return PumpUntil(
            [&] {
                main = nullptr;
                for (HWND w = ::FindWindowW(cls, nullptr); w; w = ::FindWindowExW(nullptr, w, cls, nullptr)) {
                    DWORD pid = 0;
                    ::GetWindowThreadProcessId(w, &pid);
                    if (pid == pi.dwProcessId) main = w;
                }
                return main != nullptr;
            },
            30000);
    }
    // "path\ttext" of every buffer or query window.
    std::multiset<std::string> Buffers() {
        DWORD_PTR n = 0;
        if (!::SendMessageTimeoutW(main, msgDump, 0, 0, SMTO_ABORTIFHUNG, 10000, &n)) return {};
        std::multiset<std::string> rows;
        std::istringstream in(ReadAll(out / dumpName));
        for (std::string line; std::getline(in, line);) {
            size_t at = 0;
            for (int i = 0; i < skip; ++i) at = line.find('\t', at) + 1;
            rows.insert(line.substr(at));
        }
        return rows;
    }
    // The row whose whole text is text; empty when none.
    std::string Row(const std::string& text) {
        const std::string end = "\t" + text;
        for (const std::string& r : Buffers())
            if (r.size() >= end.size() && r.compare(r.size() - end.size(), end.size(), end) == 0) return r;
        return {};
    }
    bool Alive() const { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    ~TStandIn() {
        if (!pi.hProcess) return;
        if (Alive()) ::TerminateProcess(pi.hProcess, 997);
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
};

// A file of the engine's folder put back as it was (or removed when there was none) at the end.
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

std::string SaveKind(const std::string& ix, const std::string& app = "nppstandin") {
    const size_t el = ix.find("name=\"" + app + "\"");
    const size_t at = el == std::string::npos ? el : ix.find("savekind=\"", el);
    return at == std::string::npos ? "" : ix.substr(at + 10, 1);
}

} // namespace

TEST(NppStandIn, BuffersComeBackAfterACrashANewBuffersSaveTakesItsRevisionsAndCloseIsAClose) {
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    const TFileKept options(dataDir / "Quorvane.qvs"), kept(dataDir / "qvDocMng.xml");
    ASSERT_TRUE(WriteHostOptions(dataDir / "Quorvane.qvs", L"notepad++.exe,nppstandin.exe"));
    const fs::path base = fs::temp_directory_path() / ("qv_nppstandin_" + std::to_string(::GetCurrentProcessId()));
    const fs::path docs = base / "docs", out = base / "out", saveAs = base / "saved";
    for (const fs::path& p : {docs, out, saveAs}) fs::create_directories(p);
    std::ofstream(docs / "saved.sql") << "saved text";
    std::ofstream(docs / "mod.sql") << "on disk";
    // An engine attached through its interface keeps its files in its own folder; the history is
    // the user's.
    const std::wstring hist = GetHistoryDir(), index = (dataDir / "qvDocMng.xml").wstring();
    fs::create_directories(hist);
    const std::wstring newDoc = L"~new 7", mod = (docs / "mod.sql").wstring();
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = 1;
    const std::wstring newRev = RevisionFileName(RevisionPrefix(newDoc), t, 77, 1, L"");
    const std::wstring modRev = RevisionFileName(RevisionPrefix(mod), t, 77, 1, L".sql");
    ASSERT_TRUE(WriteRevisionFile(hist + newRev, L"never saved text"));
    ASSERT_TRUE(WriteRevisionFile(hist + modRev, L"edited, not saved"));
    {
        std::ofstream ix{fs::path(index), std::ios::binary};
        ix << "<?xml version=\"1.0\"?>\n<apps><app name=\"nppstandin\" savekind=\"1\">"
           << "<document name=\"new 7\" file=\"" << EncodeUtf8(newDoc) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << EncodeUtf8(newRev) << "\"/>"
           << "<document name=\"saved.sql\" file=\"" << EncodeUtf8((docs / "saved.sql").wstring())
           << "\" saved=\"1\" opened=\"1\"/>"
           << "<document name=\"mod.sql\" file=\"" << EncodeUtf8(mod) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << EncodeUtf8(modRev) << "\"/>"
           << "</app></apps>\n";
    }
    std::wstring savedAs;
    {
        TStandIn npp;
        ASSERT_TRUE(npp.Start(out, saveAs)) << "the stand-in's main window";
        ASSERT_TRUE(PumpUntil(
            [&] { return !npp.Row("never saved text").empty() && !npp.Row("edited, not saved").empty(); }, 30000))
            << ReadAll(out / "buffers.txt") << ReadAll(out / "nppstandin.log") << ReadAll(index);
        EXPECT_FALSE(npp.Row("saved text").empty());
        SaveWindowPng(L"docmng-nppstandin-restored.png", npp.main);
        const std::string log = ReadAll(out / "nppstandin.log");
        for (const char* m : {"2083 0 0", "2101 ", "2084"}) EXPECT_NE(log.find(m), std::string::npos) << m;
        // The never-saved text is in a new buffer, its revision renamed with it.
        const std::string row = npp.Row("never saved text");
        const std::string path = row.substr(0, row.find('\t'));
        ASSERT_EQ(path.rfind("new ", 0), 0u) << row;
        EXPECT_FALSE(ListRevisionFiles(hist, RevisionPrefix(L"~" + DecodeUtf8(path)), L"").empty());

        // Saved from its tab (the stand-in's save command while it is current): the revisions go
        // with it to its file.
        std::istringstream in(ReadAll(out / "buffers.txt"));
        int view = -1, pos = -1;
        for (std::string line; std::getline(in, line);)
            if (line.find("\tnever saved text") != std::string::npos)
                view = line[0] - '0', pos = std::stoi(line.substr(2));
        ASSERT_GE(pos, 0);
        ::SendMessageW(npp.main, 2052, WPARAM(view), LPARAM(pos));
        ::SendMessageW(npp.main, WM_COMMAND, 41006, 0);
        savedAs = (saveAs / (DecodeUtf8(path) + L".sql")).wstring();
        ASSERT_TRUE(fs::exists(savedAs));
        const auto moved = ListRevisionFiles(hist, RevisionPrefix(savedAs), L".sql");
        ASSERT_EQ(moved.size(), 1u);
        std::wstring text;
        EXPECT_TRUE(ReadRevisionFile(hist + moved[0], text));
        EXPECT_EQ(text, L"never saved text");
        EXPECT_TRUE(ListRevisionFiles(hist, RevisionPrefix(L"~" + DecodeUtf8(path)), L"").empty());
        // A crash.
        ::TerminateProcess(npp.pi.hProcess, 3);
        ::WaitForSingleObject(npp.pi.hProcess, 10000);
    }
    EXPECT_EQ(SaveKind(ReadAll(index)), "1");
    {
        // The file it was saved to comes back as that file; Close from the system menu then ends
        // the run normally.
        fs::remove(out / "nppstandin.log");
        TStandIn npp;
        ASSERT_TRUE(npp.Start(out, saveAs));
        EXPECT_TRUE(PumpUntil([&] { return !npp.Row("never saved text").empty(); }, 30000))
            << ReadAll(out / "buffers.txt");
        EXPECT_EQ(npp.Row("never saved text").rfind(EncodeUtf8(savedAs), 0), 0u) << npp.Row("never saved text");
        ::PostMessageW(npp.main, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(PumpUntil([&] { return !npp.Alive(); }, 30000));
    }
    EXPECT_EQ(SaveKind(ReadAll(index)), "0") << ReadAll(index);

    DeleteRevisions(hist, mod);
    DeleteRevisions(hist, savedAs);
    std::error_code ec;
    fs::remove_all(base, ec);
}

// The engine in the pgAdmin stand-in (tools/pgastandin): nothing is restored before the query
// tool's new-query button is enabled; then each document comes back in a query window of its
// own, a file through a drop onto it, and the first window's close is a real close of the run.
TEST(PgaStandIn, QueriesComeBackOnceTheToolIsReadyAndTheMainWindowsCloseIsAClose) {
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    const TFileKept options(dataDir / "Quorvane.qvs"), kept(dataDir / "qvDocMng.xml");
    ASSERT_TRUE(WriteHostOptions(dataDir / "Quorvane.qvs", L"pgAdmin3.exe,pgastandin.exe"));
    const fs::path base = fs::temp_directory_path() / ("qv_pgastandin_" + std::to_string(::GetCurrentProcessId()));
    const fs::path docs = base / "docs", out = base / "out", saveAs = base / "saved";
    for (const fs::path& p : {docs, out, saveAs}) fs::create_directories(p);
    std::ofstream(docs / "saved.sql") << "saved query";
    std::ofstream(docs / "mod.sql") << "on disk";
    const std::wstring hist = GetHistoryDir(), index = (dataDir / "qvDocMng.xml").wstring();
    fs::create_directories(hist);
    const std::wstring newDoc = L"~0000ABCD.sql", mod = (docs / "mod.sql").wstring();
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = 1;
    const std::wstring newRev = RevisionFileName(RevisionPrefix(newDoc), t, 77, 1, L".sql");
    const std::wstring modRev = RevisionFileName(RevisionPrefix(mod), t, 77, 1, L".sql");
    ASSERT_TRUE(WriteRevisionFile(hist + newRev, L"never saved query"));
    ASSERT_TRUE(WriteRevisionFile(hist + modRev, L"edited query"));
    {
        std::ofstream ix{fs::path(index), std::ios::binary};
        ix << "<?xml version=\"1.0\"?>\n<apps><app name=\"pgastandin\" savekind=\"1\">"
           << "<document name=\"Query\" file=\"" << EncodeUtf8(newDoc) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << EncodeUtf8(newRev) << "\"/>"
           << "<document name=\"saved.sql\" file=\"" << EncodeUtf8((docs / "saved.sql").wstring())
           << "\" saved=\"1\" opened=\"1\"/>"
           << "<document name=\"mod.sql\" file=\"" << EncodeUtf8(mod) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << EncodeUtf8(modRev) << "\"/>"
           << "</app></apps>\n";
    }
    {
        TStandIn pga;
        pga.exe = QV_PGASTANDIN_EXE, pga.cls = L"QvPgaStandIn", pga.dumpName = "queries.txt", pga.skip = 2;
        ASSERT_TRUE(pga.Start(out, saveAs)) << "the stand-in's first query window";
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !pga.Row("never saved query").empty() && !pga.Row("edited query").empty() &&
                       !pga.Row("saved query").empty();
            },
            30000))
            << ReadAll(out / "queries.txt") << ReadAll(out / "pgastandin.log") << ReadAll(index);
        SaveWindowPng(L"docmng-pgastandin-restored.png", pga.main);
        // Each file came by a drop onto a new window, made only once the tool was ready.
        const std::string log = ReadAll(out / "pgastandin.log");
        const size_t ready = log.find("ready");
        EXPECT_NE(ready, std::string::npos);
        EXPECT_GT(log.find("WM_COMMAND 1246"), ready) << log;
        for (const fs::path& f : {docs / "saved.sql", docs / "mod.sql"})
            EXPECT_NE(log.find("WM_DROPFILES " + EncodeUtf8(f.wstring())), std::string::npos) << log;
        EXPECT_EQ(pga.Row("saved query").rfind(EncodeUtf8((docs / "saved.sql").wstring()), 0), 0u);
        EXPECT_EQ(pga.Row("edited query").rfind(EncodeUtf8(mod), 0), 0u);
        EXPECT_EQ(pga.Row("never saved query").rfind("\t", 0), 0u) << "an untitled window";
        // The never-saved text's revision follows the name its new window gives it.
        EXPECT_TRUE(ListRevisionFiles(hist, RevisionPrefix(newDoc), L".sql").empty());
        // The restore is over once its index write names the never-saved text's new window.
        EXPECT_TRUE(PumpUntil([&] { return ReadAll(index).find(EncodeUtf8(newDoc)) == std::string::npos; }, 20000))
            << ReadAll(index);
        EXPECT_EQ(SaveKind(ReadAll(index), "pgastandin"), "1");
        EXPECT_TRUE(pga.Alive());
        // Closing the first window (the one the adapter watches) ends the run normally.
        ::PostMessageW(pga.main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return SaveKind(ReadAll(index), "pgastandin") == "0"; }, 20000)) << ReadAll(index);
    }
    DeleteRevisions(hist, mod);
    std::error_code ec;
    fs::remove_all(base, ec);
}

} // namespace qv
