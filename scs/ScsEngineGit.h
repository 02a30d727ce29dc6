// The Git engine: the workspace folder is itself the Git repository (set up with the remote
// "origin" at the project URL when there is none), so several operations have nothing to do,
// and the repository tree is the local files corrected by git's status. Paths are read from
// git's NUL-separated output with quoting off, so blanks and any letters arrive as they are;
// commits are named by their full hashes (text, never a number); a run is judged by its exit
// code, git's progress on standard error being only output.
#pragma once
#include "scs/ScsEngine.h"

namespace qv {

class TSCSEngineGIT final : public TSCSEngineBase {
public:
    using TSCSEngineBase::TSCSEngineBase;
    TSCSEngineType EngineType() const override { return scsGIT; }
    bool IsVersioned(const std::wstring&) override { return true; }
    bool ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                   TSCSEngineItems& items) override;
    bool Checkout(const TSCSEngineItem&, bool, ISCSEngineEvents*) override { return true; }
    bool GetLatest(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) override;
    bool DownloadFirstFoundItem(TSCSEngineItems&, ISCSEngineEvents*) override { return true; }
    bool Lock(TSCSEngineItems&, const std::wstring&, ISCSEngineEvents*) override { return true; }
    bool Unlock(TSCSEngineItems&, ISCSEngineEvents*) override { return true; }
    bool LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) override;
    bool GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                           bool withServer) override;
    bool GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                         ISCSEngineEvents* events) override;
    bool Add(TSCSEngineItems& items, ISCSEngineEvents* events) override;
    bool Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) override;
    bool Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) override;
    bool CreateFolder(const std::wstring& repPath, const std::wstring& msg, ISCSEngineEvents* events) override;
    bool Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) override;
    bool Revert(TSCSEngineItems& items, ISCSEngineEvents* events) override;
    bool RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) override;
    // The files of repPath (the whole repository when empty) as the index holds them.
    bool ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) override;

    std::wstring RepPathArg(const std::wstring& repPath) override { return repPath; }
    // Login is the user name, password the e-mail address. An empty workspace becomes a
    // repository with the remote "origin", and the first pull starts.
    void ConnectEngine(const std::wstring& login, const std::wstring& password) override;
    // git with the options every run takes (paths unquoted).
    TScsCmd GitCmd(const std::vector<std::wstring>& args) const;
    TScsCmd MakeCmd(const std::vector<std::wstring>& args) override { return GitCmd(args); }
    // The exit code of a configuration command run in the workspace without a sink.
    int GitConfig(const std::vector<std::wstring>& args);
    // "commit -m msg -- paths": only the given paths, the message whole ("-" when empty).
    static std::vector<std::wstring> CommitCommand(const std::wstring& msg);
    // A commit's name: "HEAD" for "" and "-1", else the id as given ("<id>~1" for its parent).
    static std::wstring CommitName(const std::wstring& rev);
};

// The remote and branch arguments of pull and push: a URL "remote>branch" names both;
// otherwise the URL and the default branch (none when empty).
std::vector<std::wstring> GitRemoteArg(const std::wstring& url, const std::wstring& defBranch);

// The parts of git's output the engine reads, as pure functions.
namespace gitout {
// "status --porcelain -z": the entries (status letters X Y, path) in order; a rename's source
// is left out.
struct TStatusEntry {
    wchar_t x = L' ', y = L' ';
    std::wstring path;
};
std::vector<TStatusEntry> ParseStatusZ(const std::wstring& text);
// The status of an entry by its two letters.
TSCSObjectStatus StatusOf(wchar_t x, wchar_t y);
// "log" with the fields hash, author, date, subject separated by 0x1F, records by 0x1E.
void ParseLog(const std::wstring& text, TSCSHistoryItems& history);
// "show -z --name-status --format=%x1e%H": the files of each commit, added to its history item.
void ParseShowFiles(const std::wstring& text, TSCSHistoryItems& history);
// The entries of status lying under one of the targets.
bool UnderTarget(const std::wstring& rest, const TSCSEngineItems& targets);
} // namespace gitout

} // namespace qv
