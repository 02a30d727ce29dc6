// What the source-control tests share: a folder of their own, repositories made by the real
// tools (svnadmin, git init --bare), shell runs, a recording windows layer and a recording sink.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "assist/cache/DdlTools.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "scs/ScsEngine.h"
#include "scs/ScsUi.h"
#include "scs/ScsUtils.h"

namespace qv::scstest {

// The narrow side is UTF-8 on both platforms. U also lets a wide string be streamed into a gtest
// failure message.
inline std::wstring W(const std::string& s) { return DecodeUtf8(s); }
inline std::string U(const std::wstring& s) { return EncodeUtf8(s); }

// Where the programs the tests run are: natively on the path; under Wine the copies of
// tools/unixclient that tests/win/ScsWinEnv.cpp puts in a folder of their own ("" natively).
inline std::wstring& ToolDir() {
    // The static sits in an inline function, so all the test sources share one string. It is
    // returned by reference for a caller to assign, and being built on first use it does not
    // depend on the order of static initialisation.
    static std::wstring dir;
    return dir;
}
// The folder is joined without a delimiter, so ToolDir must end with one: "Z:\t\" and "git" give
// "Z:\t\git.exe". With no folder the bare name is returned, and RunProgram finds it through
// searchPath.
inline std::wstring Tool(const std::wstring& name) { return ToolDir().empty() ? name : ToolDir() + name + L".exe"; }
// A program the build made (tools/), by the path the build gives; under Wine on drive Z:.
inline std::wstring Built(const char* path) {
#ifdef _WIN32
    std::wstring w = L"Z:";
    // "/b/tools/x" becomes "Z:\b\tools\x".
    for (const char* c = path; *c; ++c) w += *c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(*c));
    return w;
#else
    return W(path);
#endif
}
inline std::filesystem::path FsOf(const std::wstring& file) {
#ifdef _WIN32
    return std::filesystem::path(file);
#else
    // Encoded explicitly, as a path built from a wide string would go through a conversion that is
    // not ours to choose.
    return std::filesystem::path(EncodeUtf8(file));
#endif
}

// A folder removed at the end (read-only files of working copies included).
class TTempDir {
public:
    TTempDir() {
        std::random_device rd;
        const auto base =
            std::filesystem::temp_directory_path() /
            ("qvscs-" + std::to_string(rd()) + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(base);
#ifdef _WIN32
        // Taken wide, as the narrow form would pass through the code page.
        path = base.wstring();
#else
        path = W(base.string());
#endif
    }
    // Members are destroyed in reverse order, so a fixture declares its folder before whatever
    // works in it. ScsTaskTest does so: its project goes first, then the folder.
    ~TTempDir() { DeleteTree(path); }
    // A copy would delete the same folder a second time, or while the other still uses it.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // Only joins the names; nothing is created.
    std::wstring Sub(const std::wstring& name) const { return path + kPathDelim + name; }
    std::wstring path;
};

// Runs a program with its arguments; its exit code, standard output in out.
inline int RunProgram(const std::vector<std::wstring>& argv, std::wstring* out = nullptr, const std::wstring& dir = L"",
                      const std::string* input = nullptr) {
    // argv must hold at least the program, since argv[0] is read unchecked.
    TToolCommand t;
    t.program = argv[0];
    t.args.assign(argv.begin() + 1, argv.end());
    t.curDir = dir;
    t.searchPath = true;
    t.timeoutMs = 120000;
    // The pointer, not the text, decides: an empty string still counts as given input, null as
    // none.
    if (input) {
        t.hasInput = true;
        t.input = *input;
    }
    TToolResult r = RunToolCommand(t);
    // Error output is appended after all of the standard output, so the order in which the two
    // were written is lost.
    if (out) *out = DecodeUtf8(r.outBytes) + DecodeUtf8(r.errBytes);
    return r.code;
}

inline std::wstring ReadText(const std::wstring& file) {
    // A file that can't be opened reads as empty text, so check that it exists where the
    // difference matters.
    std::ifstream in(FsOf(file), std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeUtf8(s);
}
inline std::string ReadBytes(const std::wstring& file) {
    std::ifstream in(FsOf(file), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteText(const std::wstring& file, const std::string& bytes) {
    std::filesystem::create_directories(FsOf(file).parent_path());
    // Binary mode keeps line ends and byte order marks exactly as given. The stream closes on
    // return, so the file can be read back at once.
    std::ofstream out(FsOf(file), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// An empty Subversion repository; its file:// URL.
inline std::wstring MakeSvnRepo(const std::wstring& dir) {
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value. After a
    // failure the test goes on with the URL.
    EXPECT_EQ(RunProgram({Tool(L"svnadmin"), L"create", dir}), 0);
#ifdef _WIN32
    return L"file:///" + ToRepSeps(dir);
#else
    return L"file://" + dir;
#endif
}
// An empty bare Git repository as origin.
inline std::wstring MakeGitOrigin(const std::wstring& dir) {
    EXPECT_EQ(RunProgram({Tool(L"git"), L"init", L"-q", L"--bare", dir}), 0);
    return dir;
}

// A sink that keeps every line, error and completion.
class TRecordSink : public TSCSEngineEvents {
public:
    explicit TRecordSink(bool sync = true) : TSCSEngineEvents(nullptr, sync) {}
    void OnProgress(int min, int max, int pos, const std::wstring& text) override {
        // Progress without text is dropped, so lines holds messages only, each with pos, which
        // carries its message code.
        if (text.empty()) return;
        std::lock_guard<std::mutex> g(lock);
        lines.push_back({pos, text});
    }
    // Counted rather than flagged, so a test can tell one end from two.
    void OnComplete() override { ++completed; }
    void OnError(const std::wstring& msg, bool isFatal) override {
        std::lock_guard<std::mutex> g(lock);
        errors.push_back(msg);
    }
    // Matches any part of a line. Code 0 accepts every code, otherwise it must be equal, as with
    // msgSuccess.
    bool HasLine(const std::wstring& text, int code = 0) {
        std::lock_guard<std::mutex> g(lock);
        for (const auto& l : lines)
            if (l.second.find(text) != std::wstring::npos && (code == 0 || l.first == code)) return true;
        return false;
    }
    std::wstring All() {
        std::lock_guard<std::mutex> g(lock);
        std::wstring r;
        for (const auto& l : lines) r += std::to_wstring(l.first) + L": " + l.second + L"\n";
        for (const auto& e : errors) r += L"ERROR: " + e + L"\n";
        return r;
    }
    // Guards lines and errors against a task's thread. Tests read them directly only once
    // completed shows the end.
    std::mutex lock;
    std::vector<std::pair<int, std::wstring>> lines;
    std::vector<std::wstring> errors;
    std::atomic<int> completed{0};
};

// A windows layer that answers questions from a script and keeps what would be shown.
class TRecordUi : public IScsUi {
public:
    int Ask(const std::wstring& text, const std::wstring& caption, unsigned flags) override {
        std::lock_guard<std::mutex> g(lock);
        asked.push_back(text);
        // Answers are used up in order, one for each question.
        if (!answers.empty()) {
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        // With the script used up, the reply is the declining one for the buttons shown, which the
        // low four bits of flags select.
        return (flags & 0xF) == scsmb::CancelTryContinue ? scsmb::IdCancel : scsmb::IdNo;
    }
    void Info(const std::wstring& text) override { Keep(infos, text); }
    void Warning(const std::wstring& text) override { Keep(warnings, text); }
    void Error(const std::wstring& text) override { Keep(errors, text); }
    void ErrorReport(const std::wstring& text) override { Keep(errors, text); }
    void ConsoleOrWarning(const std::wstring& text) override { Keep(warnings, text); }
    void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) override {
        std::lock_guard<std::mutex> g(lock);
        history = std::move(list);
    }
    void ShowCompare(TSCSCompareKind kind, std::vector<TSCSCompareItem> r) override {
        std::lock_guard<std::mutex> g(lock);
        compareKind = kind;
        // Only the latest comparison is kept; compares tells how many there were.
        rows = std::move(r);
        ++compares;
    }
    void ShowFileDiff(const std::wstring& l, const std::wstring& r, const std::wstring& lt, const std::wstring& rt,
                      const std::wstring* leftText) override {
        std::lock_guard<std::mutex> g(lock);
        // A null leftText is stored as "", the same as an empty one.
        diffs.push_back({l, r, lt, rt, leftText ? *leftText : L""});
    }
    void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool) override {
        std::lock_guard<std::mutex> g(lock);
        dbCommit = std::move(files);
        ++dbCommitShown;
    }
    void OpenFile(TAssistManager*, const std::wstring& file, const std::wstring&) override { Keep(opened, file); }
    void ShowSCSSchedule(const IDBItemList& items) override {
        std::lock_guard<std::mutex> g(lock);
        scheduled.clear();
        for (int i = 0; i < items->GetCount(); ++i) scheduled.push_back(items->GetItem(i)->Path());
    }
    std::wstring PickP4Client(const std::vector<Tp4ClientInfo>& clients) override {
        std::lock_guard<std::mutex> g(lock);
        picked = clients;
        return pickAnswer;
    }
    void Keep(std::vector<std::wstring>& v, const std::wstring& t) {
        // The mutex is not recursive, so Keep must not be called with lock already held.
        std::lock_guard<std::mutex> g(lock);
        v.push_back(t);
    }
    std::mutex lock;
    std::vector<int> answers;
    std::vector<std::wstring> asked, infos, warnings, errors, opened, scheduled;
    std::unique_ptr<TSCSHistoryItems> history;
    TSCSCompareKind compareKind = ckDB_WS;
    std::vector<TSCSCompareItem> rows;
    int compares = 0;
    struct TDiff {
        std::wstring left, right, ltitle, rtitle, leftText;
    };
    std::vector<TDiff> diffs;
    std::vector<TFileInfoRecord> dbCommit;
    int dbCommitShown = 0;
    std::vector<Tp4ClientInfo> picked;
    std::wstring pickAnswer;
};

// Installs a recording windows layer for the test's life.
class TUiGuard {
public:
    TUiGuard() { SetScsUi(&ui); }
    // Runs before ui is destroyed, so the pointer never outlives it. It sets null, not the
    // previous layer, so guards must not be nested.
    ~TUiGuard() { SetScsUi(nullptr); }
    TRecordUi ui;
};

} // namespace qv::scstest
