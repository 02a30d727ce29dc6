// The one list of attached editor windows ("targets") of a host process: the options tree of
// the process, the target managers, the managers that targets share, the shared timers, and
// the seven operations through which the hook library and the exports drive it.
#pragma once
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edit/EditCtrl.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/WndHook.h"

namespace qv {

class TTargetManager;

// The hook library calls these slots of the object PrefsInit returned, in this order: the
// class has no virtual destructor, so CheckWnd is the first entry of its table. The list is
// freed only through TTargetList.
class TTargetListA {
public:
    virtual void* CheckWnd(HWND trgWnd, const std::wstring& trgName) = 0; // slot 0
    virtual void PrefsLoad(HWND trgWnd, bool doEnum) = 0;                 // slot 1
    virtual bool PrefsShowForm(TTargetPref* trg, HWND trgWnd) = 0;        // slot 2
    virtual void SetSuspend(bool val, bool doFreeze) = 0;                 // slot 3
    virtual int CloseQuery(HWND wnd, UINT_PTR wPar) = 0;                  // slot 4
    virtual void CloseAll(INT_PTR lPar) = 0;                              // slot 5
    virtual int GetStatistics() = 0;                                      // slot 6

protected:
    ~TTargetListA() = default;
};

// Shared managers of the options nodes (completion, formatting, snippets), owned by the list.
struct TSharedManager {
    virtual ~TSharedManager() = default;
};

class TTargetList final : public TTargetListA {
public:
    std::unique_ptr<TPrefsRoot> prefs;    // nullptr until the first PrefsLoad
    std::wstring path[2];                 // the host executable's full path and file name
    int hostVersion = 0;                  // its file version, major * 100 + minor (0: none)
    std::vector<TTargetManager*> trgList; // owned
    std::vector<void*> mngList;           // shared managers created by InitTarget; owned (see OwnsManager)
    std::unique_ptr<TWndTimer> hintTimer, statTimer, synTimer;
    bool wasInit = false;
    int dteInitState = 0;

    TTargetList();
    // A list of its own beside the process's (the multi-connection manager's): it leaves the
    // process's list, suspension and hook alone and stores none of its targets' options.
    struct TPrivate {};
    explicit TTargetList(TPrivate);
    ~TTargetList();
    const bool isPrivate = false;
    TTargetList(const TTargetList&) = delete;
    TTargetList& operator=(const TTargetList&) = delete;

    void* CheckWnd(HWND trgWnd, const std::wstring& trgName) override;
    void PrefsLoad(HWND trgWnd, bool doEnum) override;
    bool PrefsShowForm(TTargetPref* trg, HWND trgWnd) override;
    void SetSuspend(bool val, bool doFreeze) override;
    int CloseQuery(HWND wnd, UINT_PTR wPar) override;
    void CloseAll(INT_PTR lPar) override;
    int GetStatistics() override;

    void InitTarget(TTargetPref* trg);
    TTargetManager* AddTarget(TTargetPref* trg, HWND trgWnd);
    void EnumWnd(TTargetPref* trg);
    TTargetPref* PrefsFind(HWND trgWnd);
    void PrefsSaveTarget(TTargetPref* trg, bool updateStat);
    // The options of every target this process used, with their typing statistics: what the list
    // saves when it goes, for a process that ends without taking it down (its other threads are
    // gone then, and nothing that waits for them may run).
    void SaveUsedTargets();
    // The spelling languages into the live options and into a fresh copy of the options file,
    // which is saved alone, so that other unsaved changes are not written with them.
    void PrefsSaveSpellLang(const std::wstring& langs);
    // Takes root's snippet groups in exchange for the list's own (root gets the old ones), moves
    // every snippet reference to the new node of the same caption and renews the managers.
    void PrefsReloadSnips(TPrefsRoot& root);
    // Removes the manager from trgList without freeing it; false when it was not listed.
    bool Remove(TTargetManager* trm);
    bool Contains(const TTargetManager* trm) const;
    // The completion manager kept for the assistance options (created by InitTarget); shared.
    void* AssistOf(TAssistPref* ap) const;
    // Frees the shared managers that only `owner` uses (the SQL*Plus target's own references):
    // managers another listed target still uses stay.
    void ReleaseSharedOf(TTargetManager* owner);

    std::vector<TPref*> TargetPrefs() const;
    // Host executable and top-level title tests of a preference.
    bool MatchesHost(const TTargetPref& p, const std::wstring& title) const;

private:
    std::set<const TTargetPref*> enumerated_;
    void ConnectAuto(TTargetManager* trm, TTargetPref* trg);
    // The refusals and probes of AddTarget by edit code; ec may become the probe's code.
    bool ProbeWindow(TTargetPref* trg, HWND trgWnd, TEditCode& ec);
    void DeleteSharedManagers();
};

// Points node and everything below it at root.
void SetRootOf(TPref* node, TPrefRoot* root);

// The list of the process (nullptr when none). Cleared by the list's destructor.
extern TTargetList* TargetList;
// Run once the process's first target is listed (the document manager attaches to its host
// there; its module sets it). Null: nothing.
using TFirstTargetHook = void (*)(TTargetPref* pref, HWND trgWnd);
extern TFirstTargetHook FirstTargetHook;
// The Task Manager reads the attached editors of TargetList from now on (the first list installs it).
void InstallTargetTaskSources();

// Process-wide state of the list (see the attach exports for the cells).
extern uint16_t WebSearchKey;
extern bool AllSuspended, SuspendFrozen;
extern int TypingMinutes;
extern bool TypingIdle;
extern bool AddonHintShown;
// Set while the library unloads: target window procedures only forward.
extern bool LibUnloading;
struct TSavedTarget {
    HWND wnd;
    std::wstring connInfo;
};
extern std::vector<TSavedTarget> SavedTargets;

// Attaches editorWnd as the process list's target named targetName (the modules' way to give a
// form's editor a target of its own once the target it came from is gone); true when the window
// has a target now. False without the process's list, a window or such a target.
bool AttachNamedTarget(uintptr_t editorWnd, const wchar_t* targetName);

// The top-level window title (at most 1024 characters) and class name of a window.
std::wstring TopLevelTitle(HWND wnd);
std::wstring WindowClassName(HWND wnd);

} // namespace qv
