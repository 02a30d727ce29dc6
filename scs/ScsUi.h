// What source control shows, as the windows layer (the repository browser and its dialogs, the
// compare and history windows, the progress window) provides it. Tasks and engines never call a
// window: they reach these two interfaces, and only on the windows' thread (the project's
// Synchronize) or through the window's own thread-safe notifications.
//
// Without a windows layer (command-line runs, tests, a build without the windows) the default
// answers every question as an unattended run must (No, Cancel), writes messages to the log and,
// in command-line mode, to the console; lists handed to windows are dropped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scs/ScsEngine.h"
#include "scs/ScsItems.h"
#include "scs/ScsRows.h"
#include "scs/ScsTree.h"

namespace qv {

class TAssistManager;

enum TSCSCompareKind : uint8_t { ckDB_Repo, ckRepo_DB, ckRepo_WS, ckDB_WS };

// A source-control window registered with the project. Notifications may come from any thread;
// the window hands them to its own thread (posted or sent as its kind of message needs).
class IScsWindow {
public:
    virtual ~IScsWindow() = default;
    // Items taken out of a tree: their identities only (they may be freed already).
    virtual void ItemsRemoved(const std::vector<const void*>& items, bool dbTree) {}
    // A repository folder's children were loaded (sync: the loading task ran in the caller).
    virtual void ItemLoaded(const void* item, bool sync) {}
    // The list a dialog is to show; true when the window took it (then it owns it).
    virtual bool SetStatusList(std::unique_ptr<TSCSStatusItems>& list) { return false; }
    virtual bool SetEngineItems(const ISCSEngineItems& list) { return false; }
    // Closes the window (the project ends); it leaves the project's list on its own.
    virtual void CloseWindow() {}
};

// The wait window of long set-up steps: hidden and shown again around questions; closed when
// the last reference goes.
class IWaitForm {
public:
    virtual ~IWaitForm() = default;
    virtual void Hide() = 0;
    virtual void Show() = 0;
};
using PWaitForm = std::shared_ptr<IWaitForm>;

struct Tp4ClientInfo {
    std::wstring ClientName, Date, Comment;
};

// Buttons of Ask (the Win32 ids) and its sets.
namespace scsmb {
constexpr unsigned YesNo = 0x4, YesNoCancel = 0x3, CancelTryContinue = 0x6;
constexpr unsigned IconError = 0x10, IconWarning = 0x30, IconQuestion = 0x20;
constexpr int IdCancel = 2, IdYes = 6, IdNo = 7, IdTryAgain = 10, IdContinue = 11;
} // namespace scsmb

class IScsUi {
public:
    virtual ~IScsUi() = default;
    // A question box; an unattended run gets the safe answer (No, or Cancel where there is no No).
    virtual int Ask(const std::wstring& text, const std::wstring& caption, unsigned flags);
    virtual void Info(const std::wstring& text);
    virtual void Warning(const std::wstring& text);
    // Logged as "Error: "; a box unless the run is unattended.
    virtual void Error(const std::wstring& text);
    // The error report of a non-fatal engine error (Part of the default sink).
    virtual void ErrorReport(const std::wstring& text);
    // In command-line mode a line of the console; elsewhere a warning box.
    virtual void ConsoleOrWarning(const std::wstring& text);

    // The repository browser.
    virtual bool BrowserExists() { return false; }
    // Runs RefreshTrees(flags | 0x100) on the browser's thread and redraws; its result flags.
    virtual int BrowserRefresh(int flags) { return 0; }
    virtual void BrowserFatalError() {}
    // The status-bar text of the running background operation (nullptr: done); percent or -1.
    virtual void BrowserStatus(const std::wstring* text, int percent) {}

    // The progress window of an operation: a sink whose sender is the window, headed by
    // heading; nullptr: the console or log sink of TSCSProggressEvents is used.
    virtual PSCSEngineEvents NewProgressWindow(const std::wstring& heading) { return nullptr; }
    virtual PWaitForm ShowWaitForm(const std::wstring& text) { return nullptr; }

    // Windows that take a list over (owning it from then on).
    virtual void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) {}
    virtual void ShowCompare(TSCSCompareKind kind, std::vector<TSCSCompareItem> rows) {}
    // Side-by-side text compare of two files (or a text on the left when leftText is given).
    virtual void ShowFileDiff(const std::wstring& leftFile, const std::wstring& rightFile, const std::wstring& ltitle,
                              const std::wstring& rtitle, const std::wstring* leftText) {}
    // An external compare or merge tool's command line filled and started (out empty: a compare).
    virtual void RunExternalDiff(const std::wstring& tool, const std::wstring& left, const std::wstring& right,
                                 const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle);
    // The commit dialog of a prepared commit and the lock dialog: nullptr without windows.
    virtual IScsWindow* NewCommitDialog() { return nullptr; }
    virtual IScsWindow* NewLockDialog() { return nullptr; }
    // The database commit dialog with a prepared list (it takes the list over).
    virtual void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool doSystem) {}
    // The schedule dialog of a repository update over the listed database items.
    virtual void ShowSCSSchedule(const IDBItemList& items) {}
    // The Perforce client picker: the chosen name, "" when cancelled (and in unattended runs).
    virtual std::wstring PickP4Client(const std::vector<Tp4ClientInfo>& clients);
    // Opens a workspace file for the user in the editor of the connection's target.
    virtual void OpenFile(TAssistManager* am, const std::wstring& file, const std::wstring& dbName) {}
};

// The process's windows layer (never null: the default without one).
IScsUi& ScsUi();
// Installs a windows layer (nullptr: the default again); the caller keeps it alive.
void SetScsUi(IScsUi* ui);
// The client picker of the Windows build (TfmSCSP4Clients), which the default layer shows.
using TP4ClientPicker = std::wstring (*)(const std::vector<Tp4ClientInfo>& clients);
void SetP4ClientPicker(TP4ClientPicker picker);

} // namespace qv
