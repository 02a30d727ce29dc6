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
bool WriteNppOptions(const fs::path& dest) {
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

struct TStandIn {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;
    fs::path out;
    bool Start(const fs::path& outDir, const fs::path& saveAs) {
        out = outDir;
        // The engine through the environment: a file on the command line is one the host opens.
        ::SetEnvironmentVariableW(L"QV_STANDIN_ENGINE", WinPath(QV_ENGINE_DLL).c_str());
        std::wstring cmd = L"\"" + WinPath(QV_NPPSTANDIN_EXE) + L"\" --api \"" + kTestTarget + L"\" --out \"" +
                           outDir.wstring() + L"\" --saveas \"" + saveAs.wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        return PumpUntil(
            [&] {
                main = nullptr;
                for (HWND w = ::FindWindowW(L"QvNppStandIn", nullptr); w;
                     w = ::FindWindowExW(nullptr, w, L"QvNppStandIn", nullptr)) {
                    DWORD pid = 0;
                    ::GetWindowThreadProcessId(w, &pid);
                    if (pid == pi.dwProcessId) main = w;
                }
                return main != nullptr;
            },
            30000);
    }
    // "path\ttext" of every buffer.
    std::multiset<std::string> Buffers() {
        DWORD_PTR n = 0;
        if (!::SendMessageTimeoutW(main, msgDump, 0, 0, SMTO_ABORTIFHUNG, 10000, &n)) return {};
        std::multiset<std::string> rows;
        std::istringstream in(ReadAll(out / "buffers.txt"));
        for (std::string line; std::getline(in, line);) {
            // view, index, dirty, path, text
            size_t at = 0;
            for (int i = 0; i < 3; ++i) at = line.find('\t', at) + 1;
            rows.insert(line.substr(at));
        }
        return rows;
    }
    std::string Row(const std::string& text) {
        for (const std::string& r : Buffers())
            if (r.size() > text.size() && r.compare(r.size() - text.size(), text.size(), text) == 0) return r;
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

std::string SaveKind(const std::string& ix) {
    const size_t app = ix.find("name=\"nppstandin\"");
    const size_t at = app == std::string::npos ? app : ix.find("savekind=\"", app);
    return at == std::string::npos ? "" : ix.substr(at + 10, 1);
}

} // namespace

TEST(NppStandIn, BuffersComeBackAfterACrashANewBuffersSaveTakesItsRevisionsAndCloseIsAClose) {
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    ASSERT_TRUE(WriteNppOptions(dataDir / "Quorvane.qvs"));
    const fs::path base = fs::temp_directory_path() / ("qv_nppstandin_" + std::to_string(::GetCurrentProcessId()));
    const fs::path docs = base / "docs", out = base / "out", saveAs = base / "saved";
    for (const fs::path& p : {docs, out, saveAs}) fs::create_directories(p);
    std::ofstream(docs / "saved.sql") << "saved text";
    std::ofstream(docs / "mod.sql") << "on disk";
    // An engine attached through its interface keeps its files in its own folder; the history is
    // the user's.
    const std::wstring hist = GetHistoryDir(), index = (dataDir / "qvDocMng.xml").wstring();
    fs::create_directories(hist);
    const std::string oldIndex = ReadAll(index);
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
    if (oldIndex.empty())
        fs::remove(index);
    else
        std::ofstream(fs::path(index), std::ios::binary) << oldIndex;
    std::error_code ec;
    fs::remove_all(base, ec);
}

} // namespace qv
