// The common ground of the four engines: the engine interface the project and its tasks call,
// the event sink through which engines report, the worker that runs the command lines of a
// client and reads their output, and the base class with the batching of items into as few
// command lines as Windows allows.
//
// A command line is kept as its arguments, each exactly as the client is to receive it; it is
// quoted by the Windows rules (QuoteCmdArg) only where a single text is needed: on Windows, for
// its length and for the log. So no user text (a message ending in "\", quotes) can change the
// arguments that follow it, and credentials never stand on a command line: svn reads its
// password from standard input, p4 logs in on standard input, tf finds it in the system's
// credential store.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scs/ScsItems.h"

namespace qv {

class TEngineThreadBase;
class TSCSEngineBase;

// The sink of an operation's start, progress, log lines, completion and errors. OnStart and
// OnProgress come on the worker's thread; OnComplete and OnError on the windows' thread (through
// the engine's Synchronize). A position with minimum and maximum 0 is a message code (msgInfo ...).
class ISCSEngineEvents {
public:
    virtual ~ISCSEngineEvents() = default;
    virtual void OnStart() = 0;
    virtual void OnProgress(int min, int max, int pos, const std::wstring& text) = 0;
    virtual void OnComplete() = 0;
    virtual void OnError(const std::wstring& msg, bool isFatal) = 0;
    virtual TEngineThreadBase* GetExecThread() = 0;
    virtual void SetExecThread(TEngineThreadBase* thread) = 0;
    // True: tasks reporting here run to their end in the thread that starts them.
    virtual bool GetSync() = 0;
    // The window that owns the operation (closing it stops the tasks); null when none.
    virtual const void* GetSender() = 0;
};
using PSCSEngineEvents = std::shared_ptr<ISCSEngineEvents>;

// The default sink: nothing on start, progress and completion; errors logged and shown.
class TSCSEngineEvents : public ISCSEngineEvents {
public:
    TSCSEngineEvents(const void* sender, bool isSync) : FSync(isSync), FSender(sender) {}
    void OnStart() override {}
    void OnProgress(int, int, int, const std::wstring&) override {}
    void OnComplete() override {}
    // Traced; a fatal one in an error box (the browser then offers to reconnect), any other in the
    // error report with the command line of the current run.
    void OnError(const std::wstring& msg, bool isFatal) override;
    TEngineThreadBase* GetExecThread() override { return FExecThread; }
    void SetExecThread(TEngineThreadBase* thread) override { FExecThread = thread; }
    bool GetSync() override { return FSync; }
    const void* GetSender() override { return FSender; }

protected:
    virtual std::wstring ClassName() const { return L"TSCSEngineEvents"; }
    bool FSync;
    const void* FSender;
    TEngineThreadBase* FExecThread = nullptr;
};

// One command line of a client.
struct TScsCmd {
    std::vector<std::wstring> args; // args[0] is the program
    bool hasInput = false;
    std::string input;             // written to standard input (credentials, change forms)
    std::vector<std::wstring> env; // "NAME=value" entries for this child only
    // The Windows command line of the arguments.
    std::wstring Text() const;
    size_t Length() const;
};
// The length one argument adds to a Windows command line (its quoted form and a blank).
size_t CmdArgLength(const std::wstring& arg);

// Idle time-outs of client runs (milliseconds without output): changed by tests only.
struct TScsRunTimes {
    int consoleMs = 10000;  // a run whose console is shown at the time-out
    int uiThreadMs = 30000; // on the windows' thread
    int otherMs = 600000;   // on any other thread
};
TScsRunTimes& ScsRunTimes();

// Raw client output as text: UTF-8 when it is well-formed UTF-8 (Git, svn's XML, the Unix
// clients), else the ANSI code page.
std::wstring DecodeClientText(const std::string& bytes);

// Runs the command lines of one operation in the calling thread.
class TEngineThreadBase {
public:
    TEngineThreadBase(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, std::wstring checkStr);
    TEngineThreadBase(ISCSEngineEvents* cb, TScsCmd cmd, std::wstring checkStr);
    // Tells the sink first (SetExecThread(nullptr)) while the output is still here.
    virtual ~TEngineThreadBase();
    TEngineThreadBase(const TEngineThreadBase&) = delete;
    TEngineThreadBase& operator=(const TEngineThreadBase&) = delete;

    // Start, progress 0, Execute, progress 100, and OnComplete when it succeeded; exceptions
    // become a non-fatal error.
    void Run();
    // Ends the run: the running client is killed. Any thread.
    void Terminate();
    void ReportError(const std::wstring& msg, bool isFatal);

    const std::wstring& Output() const { return FOutput; }
    ISCSEngineEvents* Events() const { return FEvents; }
    bool Success() const { return FExitCode == 0 && !FFailed; }
    bool Terminated() const { return FTerminated.load(); }
    uint32_t ExitCode() const { return FExitCode; }
    const std::wstring& LastCmd() const { return FLastCmd; }

    std::wstring FCurDir;
    int FShowConsole = 0; // console mode - 1 (see ScsRunner)
    TSCSEngineBase* FEngine = nullptr;

protected:
    // Every command line in order; a failed check fails the run (the rest still run).
    virtual void Execute();
    virtual void LogCommand(const TScsCmd& cmd) = 0;
    // Success of the last run, reporting its error to the sink.
    virtual bool CheckResult() = 0;
    virtual void RunCmd(const TScsCmd& cmd);
    // Text on standard error fails a run that exited with 0 (all clients but Git, which prints
    // progress there).
    virtual bool StderrFails() const { return true; }

    uint32_t FExitCode = 1;
    std::vector<TScsCmd> FCommands;
    std::wstring FCheckStr;
    std::wstring FOutput, FErrText;
    std::string FOutBytes;
    ISCSEngineEvents* FEvents;
    bool FFailed = false;
    std::wstring FLastCmd;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FBreakFlag{false};
    uintptr_t FBreak = 0;
};

// A run of a client without worker or sink (connect steps, working-copy checks): its standard
// error when it printed any, else its standard output; the texts of a start failure and a
// time-out as the worker has them.
std::wstring ExecSCSTool(const TScsCmd& cmd, int& exitCode, int timeoutMs, const std::wstring& curDir, int mode);

class TSCSTask;

// What an engine asks of the project it serves.
class IScsEngineHost {
public:
    virtual ~IScsEngineHost() = default;
    // The repository path of a workspace path as the project maps it.
    virtual std::wstring HostLocalToRepPath(const std::wstring& localPath) = 0;
    // The project root was moved by the engine (a Perforce view): the setting is saved.
    virtual void HostSetProjectRoot(const std::wstring& root) = 0;
    // Starts a task with a progress window whose first line is heading (Git's first pull, the
    // Team Foundation move).
    virtual void HostStartPull(const std::wstring& heading) = 0;
    virtual void HostStartGetLatest(const std::wstring& projPath, const std::wstring& heading) = 0;
    virtual bool HostOnlyProject() = 0;
};

// The engine interface. Operations that run the client return true on success; the reasons of
// a failure reach events through OnError. items carry repository paths, except that commits
// and adds name full workspace paths.
class ISCSEngine {
public:
    virtual ~ISCSEngine() = default;
    virtual std::wstring LocalToRepPath(const std::wstring& localPath) = 0;
    virtual std::wstring RepToLocalPath(const std::wstring& repPath) = 0;
    virtual bool IsVersioned(const std::wstring& localPath) = 0;
    // Stores the addresses (exe unless empty) and runs the engine's connect step, which may throw.
    virtual void Connect(const std::wstring& exe, const std::wstring& url, const std::wstring& login,
                         const std::wstring& password, const std::wstring& wspDir, const std::wstring& projPath) = 0;
    virtual void Synchronize(const std::function<void()>& method) = 0;
    virtual bool ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                           TSCSEngineItems& items) = 0;
    virtual bool Checkout(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) = 0;
    virtual bool GetLatest(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) = 0;
    virtual bool DownloadFirstFoundItem(TSCSEngineItems& items, ISCSEngineEvents* events) = 0;
    virtual bool Lock(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) = 0;
    virtual bool Unlock(TSCSEngineItems& items, ISCSEngineEvents* events) = 0;
    virtual bool LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) = 0;
    virtual bool GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                                   bool withServer) = 0;
    // rev: "" or "-1" the latest; otherwise the revision as the system names it (revId).
    virtual bool GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                                 ISCSEngineEvents* events) = 0;
    virtual bool Add(TSCSEngineItems& items, ISCSEngineEvents* events) = 0;
    virtual bool Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) = 0;
    virtual bool Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) = 0;
    virtual bool CreateFolder(const std::wstring& repPath, const std::wstring& msg, ISCSEngineEvents* events) = 0;
    virtual bool Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) = 0;
    virtual bool Revert(TSCSEngineItems& items, ISCSEngineEvents* events) = 0;
    virtual std::wstring GetItemLocalPath(const TSCSEngineItem& item, bool withQuotes) = 0;
    // Free arguments (already split), followed by the engine's own switches.
    virtual bool RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) = 0;
    virtual bool ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) = 0;
    virtual TSCSEngineType EngineType() const = 0;
};
using PSCSEngine = std::shared_ptr<ISCSEngine>;

class TSCSEngineBase : public ISCSEngine {
public:
    explicit TSCSEngineBase(IScsEngineHost* host) : FHost(host) {}
    std::wstring LocalToRepPath(const std::wstring& localPath) override;
    std::wstring RepToLocalPath(const std::wstring& repPath) override;
    void Connect(const std::wstring& exe, const std::wstring& url, const std::wstring& login,
                 const std::wstring& password, const std::wstring& wspDir, const std::wstring& projPath) override;
    void Synchronize(const std::function<void()>& method) override;
    std::wstring GetItemLocalPath(const TSCSEngineItem& item, bool withQuotes) override {
        return GetItemLocalPath(item.path, withQuotes);
    }
    // RepToLocalPath of the path less one trailing separator; quoted and followed by a blank
    // with withQuotes (for messages; arguments are never quoted by hand).
    std::wstring GetItemLocalPath(const std::wstring& itemPath, bool withQuotes);
    // The engine's part of every command line: exe, the arguments, then the engine's switches and
    // its credential channel (standard input or the child's environment).
    virtual TScsCmd MakeCmd(const std::vector<std::wstring>& args);
    // The command lines that apply verb to all items, as few as the Windows limit allows. Each
    // item becomes arguments by mode: 0 its path, 1 its workspace path, 2 RepPathArg, 3 the
    // workspace path and, for a folder, the folder followed by "\*", 4 RepPathArg of the
    // project's repository path of it. A workspace path inside the workspace is made relative
    // to it (the working folder of every run). No items: no command line.
    void BuildItemCommands(const TSCSEngineItems& items, std::vector<TScsCmd>& cmds,
                           const std::vector<std::wstring>& verb, int mode);
    // The argument naming a repository path (its URL, "$/" path, "//" path ...).
    virtual std::wstring RepPathArg(const std::wstring& repPath) = 0;
    virtual void ConnectEngine(const std::wstring& login, const std::wstring& password) = 0;
    // Runs a worker with the workspace as working folder; its output traced; true on success.
    bool RunThread(TEngineThreadBase& thread);
    // The Windows command-line limit (8191).
    static constexpr size_t kCmdLimit = 8191;

    std::wstring url, proj_path, wsp_dir, exe;
    std::vector<std::wstring> add_pars;
    // Written to standard input of every run (svn's password); empty: none.
    std::string stdin_secret;
    bool has_stdin_secret = false;
    // Environment entries of every child.
    std::vector<std::wstring> child_env;

protected:
    IScsEngineHost* FHost;
};

// The captions of the default sink's error report.
std::wstring EngineErrorReport(const std::wstring& sinkClass, const std::wstring& lastCmd, const std::wstring& msg);

} // namespace qv
