// The Team Foundation engine: tf command lines in the workspace folder, answers read from tf's
// detailed text output. Credentials go to the system's credential store for the collection
// (the child's own environment where there is none), never on a command line. tf prints dates
// in the user's long date format; they are read with that format, then with fixed patterns,
// and the user's settings are never changed.
#pragma once
#include "scs/ScsEngine.h"

namespace qv {

class TSCSEngineTFS final : public TSCSEngineBase {
public:
    using TSCSEngineBase::TSCSEngineBase;
    TSCSEngineType EngineType() const override { return scsTFS; }
    bool IsVersioned(const std::wstring&) override { return true; }
    bool ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                   TSCSEngineItems& items) override;
    bool Checkout(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) override;
    bool GetLatest(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) override;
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
    bool Cleanup(const std::wstring&, ISCSEngineEvents*) override { return false; }
    bool Revert(TSCSEngineItems& items, ISCSEngineEvents* events) override;
    bool RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) override;
    bool ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) override;

    std::wstring RepPathArg(const std::wstring& repPath) override { return L"$/" + repPath; }
    // Maps the project path to the workspace (asking before the files move to a new folder).
    void ConnectEngine(const std::wstring& login, const std::wstring& password) override;
    static std::vector<std::wstring> CommentArg(const std::wstring& msg);
};

namespace tfsout {
// A tf date: by the long date and time formats given, else by fixed patterns; 0 when none fits.
TDateTime ParseTfsDate(const std::wstring& text, const std::wstring& longDate, const std::wstring& longTime);
// The text of a date by a Windows date picture (what tf and its stand-in print).
std::wstring FormatByPicture(TDateTime d, const std::wstring& picture);
// key ":" value: false without ":".
bool SplitTfsField(const std::wstring& line, std::wstring& key, std::wstring& value);
void ParseDir(const std::wstring& text, const std::wstring& listed, TSCSEngineItems& items);
void ParseHistory(const std::wstring& text, TSCSHistoryItems& history);
void ParseStatus(const std::wstring& text, TSCSStatusItems& statuses);
// The properties output merged into statuses by local path (localOf maps a server path).
void ParseProperties(const std::wstring& text, TSCSStatusItems& statuses,
                     const std::function<std::wstring(const std::wstring&)>& localOf);
// The working folders of "workspaces /format:detailed": workspace name and (server, local) pairs.
void ParseWorkspaces(const std::wstring& text, std::wstring& workspace,
                     std::vector<std::pair<std::wstring, std::wstring>>& folders);
} // namespace tfsout

} // namespace qv
