// The one object through which every long data operation reports: it counts steps into
// progress per mille, writes time-stamped messages to a log file, to the caller's log sink and
// to a coloured log memo, lists the operation in the process list (exec/worker/ProcessList.h)
// so it can be seen and cancelled there, and carries the terminate state the operation polls
// between steps. A helper made with a master (an operation inside another one) logs through the
// master and fills one of its steps with its own progress.
//
// Message type: bits 0-3 the colour (1 blue, 2 red, 3 purple, 4 green, else black), bits 4-7
// the style (16 bold, 32 italic, 64 underline, 128 strike-out); the whole value 5 is a progress
// line, which a following progress line replaces instead of adding a line.
//
// Not thread-safe: it lives on the window thread that shows its memo; NeedBreak lets that
// thread handle its messages, which is how Stop and closing the window reach a run.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/MyFileIO.h"
#include "foundation/SysColors.h"

namespace qv {

// The log sink of a caller (message, type) and the progress callback of long operations.
using TDgLogProc = std::function<void(const std::wstring& msg, int msgType)>;

// The log window a helper writes to, implemented over the window's rich edit (datatools/win).
class ILogMemo {
public:
    virtual ~ILogMemo() = default;
    // The selection stays visible without the focus; a memo without a popup menu of its own
    // gets one with "Copy" and "Select All".
    virtual void SetUp() = 0;
    // Takes the keyboard focus away when the memo has it, so appending does not fight the caret.
    virtual void LeaveFocus() = 0;
    virtual bool Empty() = 0;
    // Removes the text of the last line; the line break before it stays.
    virtual void DeleteLastLine() = 0;
    // Appends at the end with no selection, in that colour and style (TFontStyles bits: 1 bold,
    // 2 italic, 4 underline, 8 strike-out), then scrolls the end into view.
    virtual void Append(const std::wstring& text, TColor color, unsigned styles) = 0;
    virtual void Clear() = 0;
};

class TProcessHelper {
public:
    // saveLog: a log file named logFile, else projFile with ".log", else "DataGen.log" in the
    // per-user Backup folder (a file that cannot be created leaves logging to a file off). With
    // a master every other argument is ignored: output goes through it.
    TProcessHelper(bool saveLog, const std::wstring& logFile, const std::wstring& projFile, TDgLogProc logProc,
                   int iterations, TProcessHelper* master, ILogMemo* logMemo);
    // Closes the log file (an I/O error raises EInOutError), ends the process-list entry.
    virtual ~TProcessHelper() noexcept(false);
    TProcessHelper(const TProcessHelper&) = delete;
    TProcessHelper& operator=(const TProcessHelper&) = delete;

    // Lists the operation (command id, caption, owning window, connection description).
    void Register(int cmd, const std::wstring& name, uintptr_t toolWnd, const std::wstring& connInfo);

    // The state of this helper and of its slave: 0 running, 1 cancel requested, 2 halted.
    virtual void SetTerm(int mode);
    // FCurrent * 1000 / FTotal rounded (0 without a total), plus the slave's per mille / FTotal.
    virtual int Progress();
    // Adds steps; a change of the per-cent value goes to the process list.
    virtual void IncProc(int delta);
    // Lets the window handle its messages, then: true when not running (a cancel logs
    // "Operation canceled by user." in bold purple).
    virtual bool NeedBreak();

    void ChangeTotal(int newIterations) { FTotal = newIterations; }
    int Total() const { return FTotal; }
    int Current() const { return FCurrent; }
    // A running helper moves to 1 and logs "Stopping... Please wait." in bold; later calls do nothing.
    void Cancel();
    // The window that shows the log is gone: state 2; nothing more reaches the memo, the log
    // sink or the process list (the log file still gets every line).
    void Halt() { SetTerm(2); }
    bool Halted() const { return FTerminate == 2; }
    bool Terminated() const { return FTerminate != 0 || FListCancel; }
    int TerminateState() const { return FTerminate; }
    void Clear();
    // IncProc(stepCnt), then bBreak := NeedBreak: the shape of the batch insert's progress callback.
    void LogProgress(int stepCnt, bool& bBreak);
    void LogMsg(const std::wstring& msg, int msgType);

    const std::wstring& LastMsg() const { return FLastMsg; }
    int LastMsgType() const { return FLastMsgType; }
    // The run's lines as the log file has them (progress lines once, each line's time first),
    // at most the last two million characters, and how many were errors (type 2): the report
    // mail's text.
    const std::wstring& ReportText() const { return FReport; }
    int ErrorCount() const { return FErrorCount; }
    bool HasLogFile() const { return FHasLog; }
    const std::wstring& LogFileName() const { return FLogName; }
    bool Registered() const { return FRegistered; }
    TProcessHelper* Master() const { return FMaster; }
    TProcessHelper* Slave() const { return FSlave; }

    bool NoLogMessageTime = false;

    // The window thread's one pass of its message loop, which NeedBreak runs (DbUiHooks'
    // processMessages when unset); tests replace it.
    static std::function<void()>& PumpMessages();
    // "yyyy-mm-dd hh:nn:ss" style prefix clock; tests replace it.
    static std::function<std::wstring()>& NowText();

private:
    static TColor ColorOf(int msgType);
    int FTotal = 0;
    int FCurrent = 0;
    TTextFile FHlog;
    bool FHasLog = false;
    std::wstring FLogName;
    TDgLogProc FLogProc;
    TProcessHelper* FMaster = nullptr;
    TProcessHelper* FSlave = nullptr;
    ILogMemo* FLogMemo = nullptr;
    bool FRegistered = false;
    int FTerminate = 0;
    bool FListCancel = false; // the process list's cancel flag
    std::wstring FLastMsg;
    int FLastMsgType = 0;
    std::wstring FReport;
    int FErrorCount = 0;
    bool FProgressReport = false; // the last progress line is not in the report yet
    // The latest progress line, replaced in the memo but not yet written to the file.
    bool FProgressPending = false;
};

} // namespace qv
