// The process's multi-connection manager: the entry list of attach/MultiConn.h over a private
// target list, with a hidden form and syntax memo per prepared entry as its placeholder editor.
// The manager belongs to the thread that first asks for it; workers that prepare an entry or
// delete one have it done there through the manager's message window, and wait.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attach/MultiConn.h"
#include "explorer/DbTree.h"

namespace qv {

class TAssistPref;
class TTargetList;
class TTargetPref;

// The two questions AddConn asks; the dialogs by default (tests put their own answers here).
struct TAddConnDialogs {
    // The kind and name of the new connection (dbType preselected); false when cancelled.
    std::function<bool(TDbType& dbType, std::wstring& name)> chooseType;
    // The connection dialog on the entry's manager and connection (show type 1, edit only): 1
    // connected through the dialog; conn may then be another stored connection.
    std::function<int(TAssistManager* am, TConnectPref*& conn, TTargetManager* trm)> connect;
};
TAddConnDialogs& AddConnDialogs();

class TMultiConnManager final : public TMultiConnCore {
public:
    TMultiConnManager();
    ~TMultiConnManager() override;

    // Asks for a new connection and adds it; nullptr when cancelled.
    TConnectPref* AddConn();
    // Attaches any window as a target of the private list.
    TTargetManager* CreatTrg(HWND wnd);
    TTargetPref* NewTargetPref(HWND wnd);
    TAssistPref* GetAssistPref(TDbType dbType);
    // The placeholder's form of an entry (nullptr while unprepared), for tests.
    HWND FormOf(int idx) const;
    DWORD OwnerThread() const { return owner_; }

    TTargetList* FTrgList = nullptr; // owned
    TTargetPref* FDefTrgPref = nullptr;

protected:
    void PrepareEntry(TConnInfo& info) override;
    void ReleaseEntry(TConnInfo& info) override;
    void OnOwnerThread(const std::function<void()>& f) override;

private:
    DWORD owner_ = 0;
    HWND callWnd_ = nullptr; // message-only window on the owner thread
};

// The process-wide instance, made on first call (on the calling thread, which then owns it).
TMultiConnManager* MultiConnManager();
void FreeMultiConnManager();

// The process's saved connections as the nodes of an object tree of several servers, in list
// order: each entry's manager is prepared and connected only when its node is first expanded.
std::vector<TDbTreeConn> MultiConnTreeConns();

} // namespace qv
