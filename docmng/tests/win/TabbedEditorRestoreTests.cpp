// The tabbed editor program with the engine, as a user runs it: the tabs its previous run left
// when it crashed (one never saved, one saved, one modified) come back with their texts after
// the Restore Tabs dialog's OK, and the never-saved document's revisions follow its new name.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

std::wstring seen;                  // the classes of the windows looked at, for a failure's message
std::map<std::wstring, HWND> memos; // the memo showing each text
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
        memos[t] = w;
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

BOOL CALLBACK AddTitle(HWND w, LPARAM l) {
    auto* t = reinterpret_cast<std::pair<DWORD, std::wstring>*>(l);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t c[64] = {}, x[128] = {};
    ::GetClassNameW(w, c, 64);
    ::GetWindowTextW(w, x, 128);
    if (pid == t->first && ::IsWindowVisible(w)) t->second += std::wstring(c) + L":" + x + L"; ";
    return TRUE;
}
std::wstring TopTitles(DWORD pid) {
    std::pair<DWORD, std::wstring> t{pid, L""};
    ::EnumWindows(&AddTitle, reinterpret_cast<LPARAM>(&t));
    return t.second;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(TabbedEditorRestore, TabsComeBackAfterACrashWithTheirTextsAndAfterACloseOnlyNeverSavedOnes) {
    qv::InstallWin32Seams();
    const fs::path docs = fs::temp_directory_path() / ("qv_restore_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(docs);
    std::ofstream(docs / "saved.sql") << "saved text";
    std::ofstream(docs / "mod.sql") << "on disk";
    const std::wstring hist = qv::GetHistoryDir(), index = qv::GetUserVerDir() + L"qvDocMng.xml";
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
    // Starts the program, confirms the Restore Tabs dialog (its document rows into question) and
    // waits for three memos, whose texts it returns.
    auto restoreRun = [&](TProgram& p, std::wstring& question) {
        std::multiset<std::wstring> texts;
        EXPECT_TRUE(p.Start(BuildDir() / "Scrivlet64.exe"));
        HWND box = nullptr;
        if (!qv::PumpUntil([&] { return (box = TopWindowOf(p.pi.dwProcessId, nullptr, L"Restore Tabs")) != nullptr; },
                           60000)) {
            ADD_FAILURE() << "no Restore Tabs dialog";
            return texts;
        }
        question = qv::test::ChildTexts(box);
        HWND ok = ::FindWindowExW(box, nullptr, L"TButton", L"Restore");
        EXPECT_TRUE(ok);
        ::PostMessageW(ok, BM_CLICK, 0, 0);
        EXPECT_TRUE(qv::PumpUntil(
            [&] {
                texts.clear();
                memos.clear();
                seen.clear();
                TTexts all{p.pi.dwProcessId, &texts};
                ::EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&all));
                return texts.size() >= 3;
            },
            30000))
            << texts.size() << qv::EncodeUtf8(seen);
        qv::PumpMessages(500);
        return texts;
    };
    std::wstring question;
    std::multiset<std::wstring> texts;
    {
        TProgram p;
        texts = restoreRun(p, question);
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
    // Once more after the crash; then a change to the modified file, and a normal close that does
    // not save it: the next start puts back only the never-saved text.
    {
        TProgram p;
        texts = restoreRun(p, question);
        ASSERT_TRUE(memos.count(L"edited, not saved"));
        ::SendMessageW(memos[L"edited, not saved"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"edited again"));
        HWND main = TopWindowOf(p.pi.dwProcessId, L"TSyntEditMain", nullptr);
        ASSERT_TRUE(main);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        // Save Documents lists the unsaved tabs: "No" closes them unsaved, their texts kept.
        HWND ask = nullptr;
        ASSERT_TRUE(qv::PumpUntil(
            [&] { return (ask = TopWindowOf(p.pi.dwProcessId, nullptr, L"Save Documents")) != nullptr; }, 30000));
        HWND no = ::FindWindowExW(ask, nullptr, L"TButton", L"No");
        ASSERT_TRUE(no);
        ::PostMessageW(no, BM_CLICK, 0, 0);
        EXPECT_NE(p.WaitExit(30000), 999u);
    }
    EXPECT_NE(ReadAll(index).find("savekind=\"0\""), std::string::npos);
    {
        // What was typed and not saved is still there, in the file's newest revision.
        qv::TDocFileInfo info(mod);
        info.FindRevisions(hist);
        std::wstring newest;
        ASSERT_FALSE(info.revisions.empty());
        EXPECT_TRUE(qv::ReadRevisionFile(info.revisions[0]->fileName, newest));
        EXPECT_EQ(newest, L"edited again");
    }
    {
        TProgram p;
        texts = restoreRun(p, question);
        ::TerminateProcess(p.pi.hProcess, 3);
        p.WaitExit(10000);
    }
    EXPECT_EQ(texts, (std::multiset<std::wstring>{L"never saved text", L"saved text", L"on disk"}));
    qv::DeleteRevisions(hist, mod);
    if (oldIndex.empty())
        fs::remove(index);
    else
        std::ofstream(fs::path(index), std::ios::binary) << oldIndex;
    std::error_code ec;
    fs::remove_all(docs, ec);
}

#endif // _WIN64
