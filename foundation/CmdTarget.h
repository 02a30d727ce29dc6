// What a command sees of the target it runs for: the inputs of its state rule and the target's
// services its handler calls. Portable and low, so every subsystem that registers commands
// (foundation/CmdRegistry.h) can name them; the target layer fills and implements them.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/TargetKinds.h"

namespace qv {

class TTargetPref;
class TAssistPref;

// Command states in the encoding of a Windows menu item state: 0 enabled, 3 disabled, 8 added
// for a checked item, 1 for the toggles whose alternate caption shows.
constexpr int csEnabled = 0, csAlternate = 1, csDisabled = 3, csChecked = 8;

// What the spelling unit knows of its spelling object (none until that unit is loaded).
struct TSpellState {
    bool exists = false;
    bool active = false;
    bool realTime = false;
};

// Everything the state rules read of a target; a missing part means "none".
struct TCmdStateInput {
    TTargetType code = tmBase;
    const TTargetPref* pref = nullptr;
    bool hasManager = false;             // the target has a completion manager
    const TAssistPref* assist = nullptr; // that manager's assistance options
    bool suspended = false;              // all targets, this target, or a document outside the managed files
    bool hostConnHandle = false;         // the target holds a connection handle of its host
    bool synOff = false;                 // automatic syntax check switched off for this target
    bool ignoreUvPa = false;             // never shows the completion list
    int bookmarkCount = 0;
    bool hasSrcFile = false;
    bool hasSelection = false;
    bool docManagerActive = false;
    uint8_t ctxObjType = 0; // object under the caret: class in bits 0-3, marks 16, 32, 64
    TSpellState spell;
    std::function<bool()> hasSqlReference; // asked only when a rule needs it; empty: none
    // An enabled code-generator template exists for the database kind; empty: none.
    std::function<bool(int dbType)> hasCodeGenTemplate;
};

// The probe mark the context rules of the object-bound refactorings require (the synonym mark).
constexpr uint8_t ctxProbeMark = 64;

// The message record handed to the completion manager with a command (the target's host
// adapter lays it out as the target layer's callback record).
struct TCmdMsg {
    int msg = 0;
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
};

// The message numbers a TCmdMsg carries to the completion manager: the bracket jump as from its
// hot key (WM_HOTKEY), and the close of its panes (WM_CLOSE).
constexpr int cmsgJumpKey = 0x0312, cmsgClosePanes = 0x0010;

// What command handlers ask of their target. Every default answers "not there": a request that
// returns std::nullopt (or false) found no one to do it.
class TCmdHost {
public:
    virtual ~TCmdHost() = default;
    virtual TTargetPref* Pref() { return nullptr; }
    virtual TAssistPref* AssistOptions() { return nullptr; } // the completion manager's options
    virtual bool HasAssist() { return false; }               // a completion manager
    virtual bool HasSyntaxThread() { return false; }
    // An independent assistant without one for the current options gets a new completion manager.
    virtual void RenewIndependentAssistant() {}
    virtual int State(uint32_t cmd) { return csEnabled; } // with the context restrictions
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

    // The completion manager's requests, one per kind; nullopt (false): there is no manager.
    virtual bool HideList() { return false; }
    virtual std::optional<intptr_t> ShowPopup(const TCmdMsg&) { return std::nullopt; }
    virtual std::optional<intptr_t> SynCheck(const TCmdMsg&) { return std::nullopt; }
    virtual std::optional<intptr_t> Connect() { return std::nullopt; } // connect or disconnect
    virtual bool CacheClear() { return false; }
    virtual std::optional<intptr_t> CtxCommand(const TCmdMsg&) { return std::nullopt; }
    virtual bool HiLiBrackets(const TCmdMsg&) { return false; }
    virtual std::optional<intptr_t> Command(const TCmdMsg&) { return std::nullopt; }
    virtual std::optional<intptr_t> CtxMSCommand(const TCmdMsg&) { return std::nullopt; }
    virtual std::optional<intptr_t> Scs(const TCmdMsg&) { return std::nullopt; }

    // The target's own services behind commands; nullopt (false): not in this build.
    virtual std::optional<intptr_t> Format(uint32_t cmd, intptr_t lPar) { return std::nullopt; }
    virtual std::optional<intptr_t> Snippets(uint32_t cmd, intptr_t lPar) { return std::nullopt; }
    virtual std::optional<intptr_t> Bookmarks(uint32_t cmd, intptr_t lPar) { return std::nullopt; }
    virtual std::optional<intptr_t> Spelling(uint32_t cmd, intptr_t lPar) { return std::nullopt; }
    virtual std::optional<intptr_t> ShowTargetOptions() { return std::nullopt; }
    virtual std::optional<intptr_t> ShowTaskManager() { return std::nullopt; }
    // The target's database explorer pane shown (made when missing).
    virtual std::optional<intptr_t> ShowDBExplorer() { return std::nullopt; }
    // The multi-server code search (cmdCodeSearch) or data search window over the connections.
    virtual std::optional<intptr_t> MultiServerSearch(uint32_t cmd) { return std::nullopt; }
    // The target's bird's view pane shown (made when missing) and its picture rebuilt.
    virtual std::optional<intptr_t> ShowBirdView() { return std::nullopt; }
    // The target's "Tasks and Reminders" pane shown (made when missing), and one of its
    // commands (options, update, stop, clear, refresh) carried out.
    virtual std::optional<intptr_t> ShowTaskList() { return std::nullopt; }
    virtual std::optional<intptr_t> TaskListCommand(unsigned) { return std::nullopt; }
    // The context search pane shown (made when missing): cmd 61064 searches the word at the
    // caret, 61067 the words around it, 61068 refreshes the code repository.
    virtual std::optional<intptr_t> ContextSearch(uint32_t cmd) { return std::nullopt; }
    // The target's code structure pane shown (made when missing) over its editor's text.
    virtual std::optional<intptr_t> ShowCodeStructure() { return std::nullopt; }
    // The target's execution history pane shown (made when missing).
    virtual std::optional<intptr_t> ShowExecHistory() { return std::nullopt; }
    // A new session monitor pane of the target's connection.
    virtual std::optional<intptr_t> ShowSessionMonitor() { return std::nullopt; }
    // The session of the target's own connection killed (and the connection closed after it).
    virtual std::optional<intptr_t> KillSession() { return std::nullopt; }
    virtual bool ClosePanes(bool tabs) { return false; } // tabs: the editor's pane tabs, else its dock panes
    virtual void HideSqlRefPanes() {}
    // A custom menu entry's program started; nullopt: programs cannot be started here.
    virtual std::optional<intptr_t> StartProgram(const std::wstring& program, const std::wstring& params) {
        return std::nullopt;
    }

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
    // "Show SQL Reference": lPar -1 the contents, else the syntax of the statement at the caret;
    // nullopt: that pane is not in this build.
    virtual std::optional<intptr_t> ShowSqlReference(intptr_t lPar) { return std::nullopt; }
    virtual bool PanesState(int& bits) { return false; } // false: the pane layer is not there
    // Custom menu entries: false when index is past them; else the action kind and the name.
    virtual bool CustomMenu(int index, int& mType, std::wstring& oName, std::wstring& params) { return false; }
    virtual int FindSnippet(const std::wstring& caption) { return -1; }
    virtual int FindCopySql(const std::wstring& caption) { return -1; }
    // A command did nothing because what it needs is not there (the default logs it).
    virtual void Missing(uint32_t cmd, const std::wstring& what);
};

} // namespace qv
