// What a feature's command handler sees of the target it runs for: the target's options, its
// editor, its connection's session, its window (where the feature's panes dock), the state slot
// of each module, and the few things every feature asks of a target (a command's state, a
// command posted, a document opened, the options saved, a repaint, a warning). Nothing here names
// a feature: a feature's own requests live in its own folder, over this interface and its own
// per-target state (module/Module.h).
//
// The target layer implements it, one host per attached editor for the editor's life; a fake in a
// test implements what the test needs (every default answers "not there"). Window thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <deque>

#include "foundation/CmdTarget.h"

namespace qv {

class TEditCtrl;  // edit/EditCtrl.h
class TPrefsRoot; // foundation/prefs/PrefsRoot.h
class TDbSession; // db/DbSession.h
struct TModule;

// The state a module keeps for one target (module/Module.h: StateOf).
class TModuleState {
public:
    virtual ~TModuleState() = default;
};

// The module states of one target, by module; they end newest first.
class TModuleSlots {
public:
    TModuleSlots() = default;
    TModuleSlots(const TModuleSlots&) = delete;
    TModuleSlots& operator=(const TModuleSlots&) = delete;
    ~TModuleSlots() { Clear(); }
    std::unique_ptr<TModuleState>& Slot(const TModule& m);
    void Clear();

private:
    struct TEntry {
        const TModule* module;
        std::unique_ptr<TModuleState> state;
    };
    std::deque<TEntry> slots_; // a slot stays where it is while others are added
};

// A document the target's host program opens: the file at path, or, when path is empty, a new
// document holding text under fileName. db names the database it connects to (empty: the
// target's own); connInfo a connection-info text for it (empty: the target's).
struct TOpenDoc {
    std::wstring path, text, fileName, db, connInfo;
};

class TCmdHost {
public:
    virtual ~TCmdHost() = default;

    // ---- what the target is ----
    virtual TTargetType Kind() { return tmBase; }
    virtual TTargetPref* Pref() { return nullptr; }
    // The options tree the commands take their shared settings from (rule sets, connections):
    // the target options' tree, or the process's where a caller has no target (the application
    // interface). nullptr: none.
    virtual TPrefsRoot* OptionsRoot();
    // The completion options of the target's connection; nullptr: it has no completion manager.
    virtual TAssistPref* AssistOptions() { return nullptr; }
    // The adapter of the target's editor; nullptr: none.
    virtual TEditCtrl* Editor() { return nullptr; }
    // The session of the target's connection (connected or not); nullptr: the target has none.
    virtual TDbSession* Session() { return nullptr; }
    // The session connected: quiet only joins the host's own connection and never asks (as the
    // idle check does); otherwise as a command connects (the host's session, the stored
    // connection, then the connection dialog). False: not connected.
    virtual bool EnsureConnected(bool quiet) { return false; }
    // The editor window (an HWND), where the target's panes dock; 0: none.
    virtual uintptr_t Window() { return 0; }

    // ---- what commands ask of it ----
    // A command's state for this target, with the restriction by the object under the caret.
    virtual int State(uint32_t cmd) { return csEnabled; }
    // The command runs later on the target's window thread, after the message being handled.
    virtual void PostCmd(uint32_t cmd, intptr_t lPar) {}
    // False: the host program cannot open it (or there is no host program).
    virtual bool OpenDocument(const TOpenDoc& doc) { return false; }
    // A feature's own editor window (an HWND of the product's syntax memo) becomes an editor of
    // this target's options, with its completion and execution, until the window goes. False:
    // there is no target layer to attach it, or the window is no window.
    virtual bool AttachEditorWindow(uintptr_t wnd) { return false; }
    virtual void SavePrefs() {}
    virtual void Invalidate() {}
    // The width the target's own bar takes at the editor's right edge while it shows; 0: none.
    virtual int SideBarWidth() { return 0; }
    // The target's floating panes over the editor hidden (false) while a picture of the editor
    // is taken, and shown again (true).
    virtual void ShowFloatingPanes(bool show) {}
    virtual void Warning(const std::wstring& text);
    // A command did nothing because what it needs is not there (the default logs it).
    virtual void Missing(uint32_t cmd, const std::wstring& what);

    // The slot of module m's state for this target: empty until the module makes it (StateOf),
    // kept until the host ends its states.
    std::unique_ptr<TModuleState>& Slot(const TModule& m) { return slots_.Slot(m); }

protected:
    // A host ends its modules' states in its own destructor, while it can still answer them.
    void EndModuleStates() { slots_.Clear(); }

private:
    TModuleSlots slots_;
};

// The hosts of the live targets by their windows, so a pane or form that outlives a call reaches
// its target again through its window. The target layer publishes a host for its window's life.
void PublishCmdHost(uintptr_t window, TCmdHost* host);
void WithdrawCmdHost(const TCmdHost* host);
// The live host of window; nullptr: none (the window is no attached editor, or it went).
TCmdHost* CmdHostOf(uintptr_t window);

} // namespace qv
