// The Perforce engine: p4 command lines through a client workspace of the server whose root is
// the project's workspace folder (found, picked or created by the connect step), repository
// paths mapped to local ones through the client's view. The password reaches p4 only on
// standard input ("login -a"); change descriptions go on standard input too, every line of a
// message indented as the change form wants.
#pragma once
#include "scs/ScsEngine.h"
#include "scs/ScsUi.h"

namespace qv {

class TSCSEngineP4 final : public TSCSEngineBase {
public:
    using TSCSEngineBase::TSCSEngineBase;
    TSCSEngineType EngineType() const override { return scsP4; }
    std::wstring LocalToRepPath(const std::wstring& localPath) override;
    std::wstring RepToLocalPath(const std::wstring& repPath) override;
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
    // Lists what a clean would revert or delete first and runs it only when the user agrees
    // (never in an unattended run).
    bool Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) override;
    bool Revert(TSCSEngineItems& items, ISCSEngineEvents* events) override;
    bool RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) override;
    // Through a client of its own whose root is destDir, deleted afterwards only when the export
    // made it.
    bool ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) override;

    std::wstring RepPathArg(const std::wstring& repPath) override;
    void ConnectEngine(const std::wstring& login, const std::wstring& password) override;
    TScsCmd MakeCmd(const std::vector<std::wstring>& args) override;

    // The change form of a submit: the description's every line indented by a tab.
    static std::string ChangeSpec(const std::wstring& msg, const std::vector<std::wstring>& depotFiles, bool utf8);

    bool isUtf8 = false;
    std::vector<std::wstring> glob_opt;
    std::wstring user, client;
    std::vector<std::pair<std::wstring, std::wstring>> fmapping; // depot path, local folder
    bool createdClient = false;

private:
    std::wstring ConnectRun(const std::vector<std::wstring>& args, int& code, const std::string* input);
    std::wstring P4ItemSpec(const TSCSEngineItem& item) const;
    void Lines(const TSCSEngineItems& items, std::vector<TScsCmd>& cmds, const std::vector<std::wstring>& verb,
               int mode);
};

namespace p4out {
std::vector<Tp4ClientInfo> ParseClients(const std::wstring& text, const std::wstring& wspDir);
std::vector<std::pair<std::wstring, std::wstring>> ParseView(const std::wstring& clientSpec, const std::wstring& client,
                                                             const std::wstring& wspDir);
void ParseFstat(const std::wstring& text, TSCSStatusItems& statuses);
void ParseReconcile(const std::wstring& text, TSCSStatusItems& statuses);
void ParseFilelog(const std::wstring& text, TSCSHistoryItems& history);
} // namespace p4out

} // namespace qv
