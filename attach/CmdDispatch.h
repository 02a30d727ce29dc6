// The command dispatcher of a target: every product command (menus, toolbars, hot keys, the
// resident server, the application interface) ends in DoCmd, which checks the command's
// state, does the preparations several commands share and hands the command to the
// completion manager or to the procedure of the subsystem that owns the feature. A
// subsystem that is not there answers "missing": the command is logged and does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TTargetPref;
class TAssistPref;

// The message record handed to the completion manager with a command (laid out as the
// target layer's callback record, which the target's host adapter fills from it).
struct TCmdMsg {
    int msg = 0;
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
    void* trm = nullptr; // the target manager
};

// A custom menu entry that starts a program (cfShellExecute's lParam points to it).
struct TCustomRun {
    std::wstring program, params;
};

// The procedures of the subsystems that carry features, as the dispatcher names them.
enum TCmdFeature : uint8_t {
    cfSqlRefToc,
    cfSqlRefContext,
    cfCodeStructure,
    cfTargetOptions,
    cfSpelling,
    cfFormat,
    cfFormatWithStyle,
    cfBirdView,
    cfComment,
    cfCopySql,
    cfExecOnServers,
    cfCompareCode,
    cfScheduleSql,
    cfScheduledTasks,
    cfSnippets,
    cfBookmarks,
    cfSqlHistory,
    cfOptions,
    cfAbout,
    cfKillSession,
    cfSessionMonitor,
    cfTaskManager,
    cfTabManager,
    cfTaskListShow,
    cfTaskList,
    cfContextSearch,
    cfCompareRevisions,
    cfRecentDocuments,
    cfRepositoryUpdate,
    cfCodeVisualizer,
    cfDatabaseModel,
    cfDatabaseExplorer,
    cfReloadExtensions,
    cfSchemaCompareTree,
    cfExecCommand,
    cfSqlRefHide,
    cfClosePaneTabs,
    cfCloseDockPans,
    cfShellExecute,
    cfFeatureCount
};
const wchar_t* CmdFeatureName(TCmdFeature f);

// What the dispatcher asks of its target manager. Every default answers "not there".
class TCmdHost {
public:
    virtual ~TCmdHost() = default;
    virtual TTargetPref* Pref() { return nullptr; }
    virtual TAssistPref* AssistOptions() { return nullptr; } // the completion manager's options
    virtual bool HasAssist() { return false; }               // a completion manager
    virtual bool HasSyntaxThread() { return false; }
    // An independent assistant without one for the current options gets a new completion manager.
    virtual void RenewIndependentAssistant() {}
    virtual int State(uint32_t cmd) { return 0; } // with the context restrictions
    virtual bool IsEmptySelText() { return true; }
    virtual bool HasSelection() { return false; }
    virtual void Warning(const std::wstring& text);
    virtual void ResetIdle() {}
    virtual void StopSyntaxCheck(bool force) {}
    virtual void StopSyntaxThread() {}
    virtual void ResetSynArr(bool isTrunc, bool isShow) {}
    virtual void ShowSynBar(bool show) {}
    virtual void ResetBrackHili() {}
    virtual void CloseResultTabs() {}
    // The completion manager's request entry; `missing` set when there is none to ask.
    virtual intptr_t AssistCBack(TCallbackParm code, void* value, bool toPop, bool& missing);
    virtual void AddExecItem(bool) {}
    virtual bool IsDestroyed() { return false; }
    virtual void PopupUpdateTopMenu(bool remove, bool focusChange) {}
    virtual void SavePrefs() {}
    virtual void Invalidate() {}
    virtual void PostCmd(uint32_t cmd, intptr_t lPar) {}
    virtual void PostConnChanged() {}
    virtual bool IsScrivlet() { return false; }
    // The target alone suspended: cleared, true. Otherwise false (the list toggles them all).
    virtual bool ResumeThisTarget() { return false; }
    virtual void ToggleAllSuspended() {}
    virtual void InsertProductMenu(intptr_t menu) {}
    virtual bool SelectStmt() { return false; }
    virtual void SetSynOff(bool) {}
    virtual void SyntaxTimer(bool start) {} // start: moved to this window, idle seconds from 0
    virtual void MarkersClear() {}
    virtual bool SelectFormatStyle(int index) { return false; } // false: no such style
    virtual bool SelectSqlRef(int n) { return false; }          // false: outside the references
    virtual bool HasSqlReference() { return false; }
    virtual bool PanesState(int& bits) { return false; } // false: the pane layer is not there
    // Custom menu entries: false when index is past them; else the action kind and the name.
    virtual bool CustomMenu(int index, int& mType, std::wstring& oName, std::wstring& params) { return false; }
    virtual int FindSnippet(const std::wstring& caption) { return -1; }
    virtual int FindCopySql(const std::wstring& caption) { return -1; }
    // A subsystem procedure; false when the subsystem is not there.
    virtual bool Feature(TCmdFeature f, uint32_t cmd, intptr_t lPar, intptr_t& result) { return false; }
    // Called when a command did nothing because its subsystem is missing (the default logs it).
    virtual void Missing(uint32_t cmd, const std::wstring& what);
};

// Commands whose lParam is a pointer to text or a record when not 0.
bool CmdTakesPointer(uint32_t cmd);

class TCmdDispatcher {
public:
    explicit TCmdDispatcher(TCmdHost& host) : h(host) {}
    // A pointer parameter (CmdTakesPointer) is taken only when this process handed it out and it
    // is still live (foundation/PtrRegistry, kind CommandArg); anything else is ignored and
    // logged, whoever sent it. Callers in this process grant their pointer for the call.
    intptr_t DoCmd(uint32_t cmd, intptr_t lPar);
    void DoCustomCommand(int index);
    intptr_t ExecuteSQL(const std::wstring& sql);

private:
    intptr_t Run(uint32_t cmd, intptr_t lPar);
    intptr_t Cb(TCallbackParm code, uint32_t cmd, intptr_t lPar, int msg = 0);
    intptr_t Feature(TCmdFeature f, uint32_t cmd, intptr_t lPar);
    TCmdHost& h;
};

} // namespace qv
