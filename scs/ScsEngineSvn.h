// The Subversion engine: every operation is one or more svn command lines run in the workspace
// folder; answers come from svn's plain text and its XML output. The password reaches svn on
// standard input (--password-from-stdin), never on a command line.
#pragma once
#include "scs/ScsEngine.h"

namespace qv {

class TSCSEngineSVN final : public TSCSEngineBase {
public:
    using TSCSEngineBase::TSCSEngineBase;
    TSCSEngineType EngineType() const override { return scsSVN; }
    bool IsVersioned(const std::wstring& localPath) override;
    bool ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                   TSCSEngineItems& items) override;
    bool Checkout(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) override;
    bool GetLatest(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) override {
        return Checkout(item, recursive, events);
    }
    bool DownloadFirstFoundItem(TSCSEngineItems& items, ISCSEngineEvents* events) override;
    bool Lock(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) override;
    bool Unlock(TSCSEngineItems& items, ISCSEngineEvents* events) override;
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
    bool ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) override;

    // The URL of a repository path ("." and "" name the repository URL itself).
    std::wstring RepPathArg(const std::wstring& repPath) override;
    void ConnectEngine(const std::wstring& login, const std::wstring& password) override;
    // The message as one argument, whole: " --encoding UTF-8 -m" and the text, or one blank.
    static std::vector<std::wstring> MessageArg(const std::wstring& msg);
    // The nearest working copy of a missing local folder checked out; false when none.
    bool CheckoutNearest(const std::wstring& localDir, ISCSEngineEvents* events);
    // A command line without the credentials (cleanup, export to a local folder).
    TScsCmd PlainCmd(const std::vector<std::wstring>& args) const;
    std::wstring UrlSlash() const { return url.empty() || url.back() == L'/' ? url : url + L'/'; }
    bool IsWorkingCopy(const std::wstring& folder);
};

// The parts of svn's output the engine reads, as pure functions (tested on recorded output).
namespace svnout {
// "list --xml": entries of the first "list" element; a "tags" entry is left out.
bool ParseList(const std::string& xmlBytes, TSCSEngineItems& items, std::wstring& error);
// "log -v --xml".
bool ParseLog(const std::string& xmlBytes, TSCSHistoryItems& history, std::wstring& error);
// "status -u": one line a status; reading stops at the first line of 8 characters or fewer.
void ParseStatus(const std::wstring& text, const std::wstring& wspDir, TSCSStatusItems& statuses);
// svn's dates (six numbers and up to three digits of milliseconds, UTC) as local date-time; 0
// when invalid.
TDateTime ParseDate(const std::wstring& text);
} // namespace svnout

} // namespace qv
