#include "attach/win/CodeRepoTask.h"

#include <vector>

#include "aids/coderepo/CodeRepo.h"
#include "attach/win/MultiConnManager.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

// One connection: 0 refreshed (or cancelled), else the code of why it was skipped.
int UpdateCodeRepoForConn(TMultiConnManager& mc, const std::wstring& name, const TCmdOutput& o) {
    const int idx = mc.FindConnection(name);
    if (idx < 0) return 12;
    TAssistManager* am = mc.GetConn(idx);
    if (!am || !mc.IsConnected(idx)) {
        o.err(L"Connection " + name + L" failed.");
        return 13;
    }
    o.out(L"Update FTS code repository for connection " + name);
    FillCodeRepository(*am, [&](const std::wstring* text, int) {
        if (text && !text->empty()) o.out(*text);
        return false;
    });
    return 0;
}

} // namespace

int UpdateCodeRepoFromCmdLine(const std::wstring& connection, const TCmdOutput& o) {
    if (!OpenCodeRepository(false)) return 40;
    // A scheduled run that finds a refresh going (an editor's, or the run of a late start)
    // leaves the repository to it.
    const TRepoUpdateLock only;
    if (!only.Held()) {
        o.out(kRepoAlreadyUpdating);
        return 0;
    }
    TMultiConnManager* mc = MultiConnManager();
    if (!mc) return 12;
    std::vector<std::wstring> names;
    if (!connection.empty()) {
        names.push_back(connection);
    } else {
        for (int i = 0, n = mc->GetCount(); i < n; ++i)
            if (TConnectPref* p = mc->GetPref(i)) names.push_back(p->Caption());
    }
    // A later connection that works does not clear the code of an earlier one that did not.
    int result = 0;
    for (const auto& name : names)
        if (const int r = UpdateCodeRepoForConn(*mc, name, o)) result = r;
    return result;
}

} // namespace qv
