// The tabbed editor program with the engine, as a user runs it: the tabs its previous run left
// when it crashed (one never saved, one saved, one modified) come back with their texts after
// the restore question, and the never-saved document's revisions follow its new name.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "docmng/Revisions.h"
#include "docmng/win/DocManagerWin.h"
#include "editors/tests/win/ProgramRun.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

#ifdef _WIN64

namespace {

namespace fs = std::filesystem;
using qv::test::TopWindowOf;
using qv::test::TProgram;

fs::path BuildDir() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path().parent_path(); // build/win64/docmng/docmng_tests.exe
}

std::wstring seen;
BOOL CALLBACK CollectTexts(HWND w, LPARAM l) {
    wchar_t cls[32] = {};
    ::GetClassNameW(w, cls, 32);
    seen += std::wstring(cls) + L" ";
    if (std::wstring(cls) == L"TqvSyntaxMemo") {
        // WM_GETTEXT itself: GetWindowText reads only the caption of another process's window.
        wchar_t buf[4096] = {};
        DWORD_PTR n = 0;
        ::SendMessageTimeoutW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &n);
        const std::wstring t(buf, size_t(n));
        reinterpret_cast<std::multiset<std::wstring>*>(l)->insert(t);
    }
    return TRUE;
}

struct TTexts {
    DWORD pid;
    std::multiset<std::wstring>* texts;
};
BOOL CALLBACK CollectTop(HWND w, LPARAM l) {
    auto* t = reinterpret_cast<TTexts*>(l);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == t->pid) ::EnumChildWindows(w, &CollectTexts, reinterpret_cast<LPARAM>(t->texts));
    return TRUE;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(TabbedEditorRestore, TabsLeftByACrashComeBackWithTheirTexts) {
    qv::InstallWin32Seams();
    const fs::path docs = fs::temp_directory_path() / ("qv_restore_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(docs);
    std::ofstream(docs / "saved.sql") << "saved text";
    std::ofstream(docs / "mod.sql") << "on disk";
    const std::wstring hist = qv::HistoryDir(), index = qv::GetUserVerDir() + L"qvDocMng.xml";
    fs::create_directories(hist);
    const std::string oldIndex = ReadAll(index);
    const std::wstring newDoc = L"~0000ABCD.sql", mod = (docs / "mod.sql").wstring();
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = 1;
    const std::wstring newRev = qv::RevisionFileName(qv::RevisionPrefix(newDoc), t, 77, 1, L".sql");
    const std::wstring modRev = qv::RevisionFileName(qv::RevisionPrefix(mod), t, 77, 1, L".sql");
    ASSERT_TRUE(qv::WriteRevisionFile(hist + newRev, L"never saved text"));
    ASSERT_TRUE(qv::WriteRevisionFile(hist + modRev, L"edited, not saved"));
    {
        std::ofstream ix{fs::path(index), std::ios::binary};
        ix << "<?xml version=\"1.0\"?>\n<apps><app name=\"Scrivlet64\" savekind=\"1\">"
           << "<document name=\"SQLQuery1.sql\" file=\"" << qv::EncodeUtf8(newDoc) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << qv::EncodeUtf8(newRev) << "\"/>"
           << "<document name=\"saved.sql\" file=\"" << (docs / "saved.sql").string() << "\" saved=\"1\" opened=\"1\"/>"
           << "<document name=\"mod.sql\" file=\"" << qv::EncodeUtf8(mod) << "\" saved=\"0\" opened=\"1\" "
           << "lastbackup=\"" << qv::EncodeUtf8(modRev) << "\"/>"
           << "</app></apps>\n";
    }
    std::multiset<std::wstring> texts;
    {
        TProgram p;
        ASSERT_TRUE(p.Start(BuildDir() / "Scrivlet64.exe"));
        HWND box = nullptr;
        ASSERT_TRUE(qv::PumpUntil(
            [&] { return (box = TopWindowOf(p.pi.dwProcessId, nullptr, L"Confirmation")) != nullptr; }, 60000))
            << "the restore question after a crash";
        const std::wstring question = qv::test::ChildTexts(box);
        EXPECT_NE(question.find(L"abnormally terminated"), std::wstring::npos) << qv::EncodeUtf8(question);
        ::PostMessageW(box, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(qv::PumpUntil(
            [&] {
                texts.clear();
                seen.clear();
                TTexts all{p.pi.dwProcessId, &texts};
                ::EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&all));
                return texts.size() >= 3;
            },
            30000))
            << texts.size() << qv::EncodeUtf8(seen);
        qv::PumpMessages(500);
        // A crash: the process ends without closing anything.
        ::TerminateProcess(p.pi.hProcess, 3);
        p.WaitExit(10000);
    }
    EXPECT_EQ(texts, (std::multiset<std::wstring>{L"never saved text", L"saved text", L"edited, not saved"}));
    // The never-saved document took the name its new tab has, and its revision went with it.
    const std::string ix = ReadAll(index);
    EXPECT_EQ(ix.find(qv::EncodeUtf8(newDoc)), std::string::npos) << ix;
    EXPECT_TRUE(qv::ListRevisionFiles(hist, qv::RevisionPrefix(newDoc), L".sql").empty());
    EXPECT_NE(ix.find("savekind=\"1\""), std::string::npos);
    if (oldIndex.empty())
        fs::remove(index);
    else
        std::ofstream(fs::path(index), std::ios::binary) << oldIndex;
    std::error_code ec;
    fs::remove_all(docs, ec);
}

#endif // _WIN64
