// The document manager of one host process: it keeps the documents the host has open in its
// editor tabs, writes each tab's text as revision files (docmng/Revisions.h) and each tab's state
// into the shared index (docmng/DocIndex.h) when the host saves a document, periodically and when
// the host closes, and puts the tabs back at the next start: silently, after one question or
// through the Restore Tabs dialog.
//
// It sees the host through IDocHost (the host's document list, 1-based, in tab order) and the
// product's attached editors through IDocTab; the Windows side (docmng/win) adapts the host
// document interfaces and the target list to them, and owns the timers. Everything runs on the
// host's user-interface thread.
//
// The index's "savekind" is "1" from the manager's start (the value found there first tells
// whether the previous run ended abnormally) and becomes "0" only at a real close, so a crash
// after any save while running is still taken for one. Saves at close always compare and write
// every tab's text, whatever its length; within one backup interval the newest text replaces only
// a revision this process wrote itself for the same document.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docmng/DocIndex.h"
#include "docmng/Revisions.h"

namespace qv {

class TMyMasks;

// One host document. Methods may throw (a failing host call).
class IDocItem {
public:
    virtual ~IDocItem() = default;
    virtual std::wstring FileName() = 0; // full path, or a name whose name part begins with "~"
    virtual std::wstring Caption() = 0;
    virtual uintptr_t Handle() = 0; // the editor window showing it, 0 when none
    virtual bool Saved() = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual std::wstring Text() = 0;
    virtual std::wstring Name() = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void Activate() = 0;
    virtual void Save() = 0;
    virtual void Close() = 0;
};
using TDocItemPtr = std::shared_ptr<IDocItem>;

// The state of a tab kept in its "document" element.
struct TTabState {
    int spos = 0, sline = 0, epos = 0, eline = 0, topline = 0;
    std::vector<std::pair<int, int>> bookmarks; // id 0..9, line
    int dockTools = 0;                          // 1 code structure, 2 bird's view, 4 SQL reference contents, 8 explorer
    int bottomTools = 0;                        // 16 task list
    int explorerState = 0;
    std::wstring structureState;
    std::wstring connInfo;
};

// One attached editor (a target) as the manager needs it.
class IDocTab {
public:
    virtual ~IDocTab() = default;
    virtual uintptr_t Window() = 0;
    virtual std::wstring CaptionText() = 0; // the caption, one leading or trailing "*" removed
    virtual std::wstring Text() = 0;
    virtual TTabState State() = 0;
    virtual void ApplyState(const TTabState& s, bool pos, bool bookmarks, bool tools) = 0;
    virtual int StoreStates() = 0; // minutes of the backup interval
    // What the manager keeps per tab.
    std::wstring srcFileName, lastBackup;
    uint32_t lastBackupTime = 0;
    std::wstring ownBackup, ownBackupDoc; // the revision this process wrote last, and for which document
};

class IDocHost {
public:
    virtual ~IDocHost() = default;
    virtual int Count() = 0;
    virtual TDocItemPtr Get(int index) = 0; // 1-based
    virtual TDocItemPtr Open(const std::wstring& fileName) = 0;
    virtual TDocItemPtr New() = 0;
    virtual bool IsSingleEditor() = 0;
    virtual TDocItemPtr Current() = 0;        // single-editor hosts
    virtual std::vector<IDocTab*> Tabs() = 0; // the process's targets in list order
    virtual void PumpMessages() {}
    // Around a restore of many tabs: a host that shows every document in one editor may stop
    // painting it meanwhile (painted once at the end).
    virtual void BeginRestore() {}
    virtual void EndRestore() {}
};

struct TDocManagerOptions {
    int storeStates = 15, maxHistTime = 0, pmtRestore = 0;
    std::wstring docFileMask;
    bool keepUnsaved = true, restoreLast = true, docMngSave = false;
    bool docSavePos = true, docSaveBM = true, docSaveTools = true;
};

// What the process gives the manager: where its files are, who it is, its clock and its questions.
struct TDocManagerEnv {
    std::wstring historyDir; // ends with its separator
    std::wstring indexFile;
    std::wstring appName; // the host executable's name without folder and extension
    uint32_t pid = 0;
    std::unique_ptr<IIndexLock> lock;
    std::function<uint32_t()> tick;                    // milliseconds, wrapping
    std::function<std::tm()> localTime;                // now
    std::function<bool(const std::wstring&)> askYesNo; // the restore question
    // The Restore Tabs dialog: true when the user confirmed (selectId set on each entry).
    std::function<bool(std::vector<std::unique_ptr<TDocFileInfo>>&, const std::wstring& prompt)> restoreDialog;
    // The Save Documents dialog: 0 cancelled, 1 the chosen documents were handled.
    std::function<int(std::vector<std::unique_ptr<TDocFileInfo>>&)> saveDialog;
};

enum TDocSaveKind { dsvBackup, dsvAll, dsvOpened };

// clang-format off
inline constexpr const wchar_t* kRestorePromptAbnormal = L"Application had been abnormally terminated.\r\nDo you want to reopen previously used tabs and restore unsaved content?";
// clang-format on
inline constexpr const wchar_t* kRestorePromptNormal = L"Do you want to reopen previously used tabs?";

class TDocumentManager {
public:
    TDocumentManager(IDocHost& host, const TDocManagerOptions& opt, TDocManagerEnv env);
    ~TDocumentManager();
    TDocumentManager(const TDocumentManager&) = delete;
    TDocumentManager& operator=(const TDocumentManager&) = delete;

    IDocHost& Host() { return host_; }
    TDocIndex& Index() { return index_; }
    const TDocManagerOptions& Options() const { return opt_; }
    const std::wstring& GetHistoryDir() const { return env_.historyDir; }
    // Whether the previous run of this host program ended abnormally ("savekind" not "0").
    bool PreviousAbnormal() const { return prevAbnormal_; }
    // Whether the periodic save may run (after the start-up restore, or when it was skipped).
    bool HistoryTimerEnabled() const { return timerOn_; }
    void EnableHistoryTimer() { timerOn_ = opt_.storeStates > 0; }

    // closing: the host really ends (only then "savekind" becomes "0").
    void Save(TDocSaveKind kind, bool closing = true);
    void HistTimerTick() { Save(dsvBackup, false); }
    // The Save Documents question at close: true when the host may close.
    bool SaveDialog();
    bool SaveDialogShowing() const { return saveDialogShowing_; }
    // The Save Documents dialog's Yes (saveChosen) and No: with saveChosen every unsaved entry of
    // selectId >= 0 is saved through the host (false, nothing closed, when one stays unsaved);
    // then every tab's state and text are saved, and the entries not saved are closed without
    // asking (their text stays in their revisions). status hears each step.
    // Saves one listed document through the host (an error of the host's save throws): true when
    // it is saved then (its record then names the file it was saved to) or not open in the host;
    // false when it stayed unsaved.
    bool SaveDocument(TDocFileInfo& d);
    bool SaveAndClose(std::vector<std::unique_ptr<TDocFileInfo>>& list, bool saveChosen,
                      const std::function<void(const std::wstring&)>& status = {});
    void DocumentSaved(int docIndex) { DocumentSaved(host_.Get(docIndex), true); }
    void DocumentFileChanged(int docIndex) { DocumentSaved(host_.Get(docIndex), false); }
    void DocumentSaved(const TDocItemPtr& doc, bool bSave);

    TDocItemPtr FindDocument(const std::wstring& docFile);
    TDocItemPtr FindDocument(IDocTab& tab);
    IDocTab* FindTarget(const TDocItemPtr& doc, bool doActivate);
    IDocTab* FindTarget(const std::wstring& docFile);
    bool IsManagedDoc(const std::wstring& docName) const;

    pugi::xml_node AddDocNode(IDocItem& doc);
    void LockDocNode(const std::wstring& docFile, bool locked);
    // Takes the document out of the index (under its lock; nothing when the lock is not had).
    void RemoveDocNode(const std::wstring& docFile);
    // Writes (bSave) or applies the state of one tab; docNode may be empty.
    void TargetState(IDocTab& tab, pugi::xml_node docNode, bool bSave, bool closing = false);
    void GetDocumentInfos(std::vector<std::unique_ptr<TDocFileInfo>>& list, bool& bAbnormal, bool onlyOpened);

    // Restore. processes: how many processes of the host program run (this one included).
    void DoRestore(int processes);
    // False when the user declined.
    bool RestoreOpenedTabs(bool prompt);
    void RestoreWithDialog();
    void RestoreTabs(std::vector<std::unique_ptr<TDocFileInfo>>& list);
    void RestoreTab(TDocFileInfo& info, bool asNew);

    static bool DocRestoring();
    static bool DocOpening();

private:
    void WriteRevision(IDocTab& tab, bool force);
    void WriteState(IDocTab& tab, pugi::xml_node node);
    void ApplyNodeState(IDocTab& tab, pugi::xml_node node);
    std::wstring CurrentRevisionOf(const std::wstring& docFile) const;

    IDocHost& host_;
    TDocManagerOptions opt_;
    TDocManagerEnv env_;
    TDocIndex index_;
    std::unique_ptr<TMyMasks> masks_;
    std::vector<std::wstring> addedHere_; // the documents whose elements this manager appended
    bool prevAbnormal_ = false;
    bool timerOn_ = false;
    bool saveDialogShowing_ = false;
};

} // namespace qv
