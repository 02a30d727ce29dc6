// What the target layer asks of a target beyond the command host every module sees
// (module/CmdHost.h): the dispatcher's preparations around a command, and the services behind
// the target layer's own rows (attach/TargetCmds). Every host a target's
// dispatcher runs a command on is one, so those rows take it back from their call (TargetOf).
// Every default answers "not there": a request that returns std::nullopt (or false) found no one
// to do it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "module/CmdRegistry.h"

namespace qv {

class TTargetHost : public TCmdHost {
public:
    // ---- the dispatcher's preparations (TCmdPrep) ----
    virtual bool IsEmptySelText() { return true; }
    virtual bool HasSelection() { return false; }
    virtual void ResetIdle() {}
    virtual void StopSyntaxCheck(bool force) {}
    virtual bool HasSyntaxThread() { return false; }
    virtual void StopSyntaxThread() {}
    virtual void ResetSynArr(bool isTrunc, bool isShow) {}
    virtual void ResetBrackHili() {}
    virtual void CloseResultTabs() {}
    virtual bool IsDestroyed() { return false; }
    virtual void PopupUpdateTopMenu(bool remove, bool focusChange) {}
    // Custom menu entries: false when index is past them; else the action kind and the name.
    virtual bool CustomMenu(int index, int& mType, std::wstring& oName, std::wstring& params) { return false; }
    // A custom menu entry's program started; nullopt: programs cannot be started here.
    virtual std::optional<intptr_t> StartProgram(const std::wstring& program, const std::wstring& params) {
        return std::nullopt;
    }
    virtual int FindSnippet(const std::wstring& caption) { return -1; }
    virtual int FindCopySql(const std::wstring& caption) { return -1; }

    // The open completion list hidden (prHideList); false: no completion manager.
    virtual bool HideList() { return false; }

    // ---- the target's own services behind its rows; nullopt (false): not in this build ----
    virtual std::optional<intptr_t> Bookmarks(uint32_t cmd, intptr_t lPar) { return std::nullopt; }
    // The selection (or the caret's line) commented with "-- " or "/* */", or uncommented, by
    // the comment command cmd and the target's comment method.
    virtual std::optional<intptr_t> Comment(uint32_t cmd) { return std::nullopt; }
    virtual std::optional<intptr_t> ShowTargetOptions() { return std::nullopt; }
    virtual bool ClosePanes(bool tabs) { return false; } // tabs: the editor's pane tabs, else its dock panes
    // The target alone suspended: cleared, true. Otherwise false (the list toggles them all).
    virtual bool ResumeThisTarget() { return false; }
    virtual void ToggleAllSuspended() {}
    virtual void InsertProductMenu(intptr_t menu) {}
    virtual bool SelectStmt() { return false; }
    // The bits of the panes the target layer itself answers (the modules add theirs); false: the
    // pane layer is not there.
    virtual bool PanesState(int& bits) { return false; }
};

// The target host of a call made by a target's dispatcher (attach/CmdDispatch).
inline TTargetHost& TargetOf(const TCmdCall& c) { return static_cast<TTargetHost&>(c.host); }

} // namespace qv
