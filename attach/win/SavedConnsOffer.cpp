#include "attach/win/SavedConnsOffer.h"

#include <windows.h>

#include "aids/tasklist/TaskObjScan.h"
#include "aids/tasklist/win/TaskListScanner.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

class TSavedConns final : public ISavedConns {
public:
    int Count() override { return MultiConnManager()->GetCount(); }
    TConnectPref* Pref(int i) override { return MultiConnManager()->GetPref(i); }
    TDbSession* Session(int i) override {
        TAssistManager* am = MultiConnManager()->GetConn(i);
        return am ? &am->session : nullptr;
    }
    int Find(const std::wstring& caption) override { return MultiConnManager()->FindConnection(caption); }
    int FindByContext(TDbType dbType, const std::wstring& server, const std::wstring& db) override {
        return MultiConnManager()->FindConnectionByCtx(dbType, server, db);
    }
};

} // namespace

ISavedConns& ProcessSavedConns() {
    static TSavedConns conns;
    return conns;
}

void InstallTaskScannerConnections() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    TMultiConnManager* mc = MultiConnManager();
    SetTaskScannerConnections([mc](const std::wstring& name) -> std::unique_ptr<ITaskCatalogue> {
        const int idx = mc->FindConnection(name);
        if (idx < 0) return nullptr;
        TAssistManager* am = mc->GetConn(idx); // prepared (and connected) on the owner thread
        if (!am) throw std::runtime_error("The connection \"" + EncodeUtf8(name) + "\" cannot be prepared.");
        return AssistTaskCatalogue(*am);
    });
}

} // namespace qv
