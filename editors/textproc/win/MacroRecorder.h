// Records the editing a user does in a syntax memo as a macro (the memo's own macro recording)
// and plays macros back, each play one undo step. While it records, the memo is told to pause
// the engine's assistance (WM_APP_SUSPEND 1, then 0 when recording ends), so completion does not
// pop up into the recording.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "editors/textproc/Macros.h"

namespace qv {

constexpr UINT WM_APP_SUSPEND_MACRO = 0x8126;

class TMacroRecorder {
public:
    TMacroRecorder();
    ~TMacroRecorder();
    bool Recording() const { return FMemo != nullptr; }
    HWND Memo() const { return FMemo; }
    // Starts recording in memo (ending a recording that runs elsewhere first).
    void Start(HWND memo);
    // Ends the recording; it becomes the last macro (an empty one leaves the last as it was).
    void Stop();
    // Ends the recording and forgets it.
    void Cancel();
    const TMacro& Last() const { return FLast; }
    TMacro& Last() { return FLast; }
    // Called with each step while recording (from the memo's notification).
    void Add(TMacroStep step) { FSteps.push_back(std::move(step)); }
    // Told true when a recording starts and false when it ends (stopped, cancelled or its
    // memo gone), so the window can show that it records.
    std::function<void(bool recording)> OnChange;

private:
    class TTap;
    void End(bool keep);
    HWND FMemo = nullptr;
    std::unique_ptr<TTap> FTap;
    std::vector<TMacroStep> FSteps;
    TMacro FLast;
};

// Plays macro in memo as one undo step; false for a read-only memo or no memo.
bool PlayMacro(HWND memo, const TMacro& macro);

} // namespace qv
