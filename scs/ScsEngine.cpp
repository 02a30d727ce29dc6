/*
 * Runs the command lines of version-control clients and turns their exit codes and texts into a
 * success flag, an output text and events for a sink. An engine builds TScsCmd values with MakeCmd
 * or BuildItemCommands and passes a worker to RunThread; the worker's Run calls Execute, which
 * pairs RunCmd with CheckResult. The worker and ExecSCSTool both start the client through
 * RunClient. Connect has to come first, since paths and command lines are built from the fields it
 * stores.
 */
#include "scs/ScsEngine.h"

#include "assist/cache/DdlTools.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ToolPrefs.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsUi.h"
#include "scs/ScsUtils.h"

namespace qv {

// ---- the default sink -------------------------------------------------------------------

std::wstring EngineErrorReport(const std::wstring& sinkClass, const std::wstring& lastCmd, const std::wstring& msg) {
    return L"Class: " + sinkClass + L"\r\nCommand line: " + lastCmd + L"\r\nError: " + msg;
}

void TSCSEngineEvents::OnError(const std::wstring& msg, bool isFatal) {
    Trace(L"SCS Error: " + msg, 1);
    if (isFatal) {
        ScsUi().Error(msg);
        ScsUi().BrowserFatalError();
    } else {
        ScsUi().ErrorReport(EngineErrorReport(ClassName(), FExecThread ? FExecThread->LastCmd() : L"", msg));
    }
}

// ---- command lines ----------------------------------------------------------------------

size_t CmdArgLength(const std::wstring& arg) { return QuoteCmdArg(arg).size() + 1; }

std::wstring TScsCmd::Text() const {
    std::wstring r;
    for (const auto& a : args) {
        if (!r.empty()) r += L' ';
        // Plain words stay as they are, so logged lines read as typed.
        const bool plain = !a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos;
        r += plain ? a : QuoteCmdArg(a);
    }
    return r;
}

size_t TScsCmd::Length() const {
    size_t n = 0;
    for (const auto& a : args) n += CmdArgLength(a);
    return n;
}

TScsRunTimes& ScsRunTimes() {
    static TScsRunTimes t;
    return t;
}

// The whole buffer is judged at once: one malformed sequence sends all of it through the ANSI code
// page, while plain ASCII passes as UTF-8.
std::wstring DecodeClientText(const std::string& bytes) {
    return IsUtf8Valid(bytes) ? DecodeUtf8(bytes) : AnsiDecode(bytes);
}

namespace {

struct TRunOut {
    int code = -1;
    std::wstring out, err;
    std::string outBytes;
};

TRunOut RunClient(const TScsCmd& cmd, int timeoutMs, const std::wstring& curDir, int mode,
                  std::function<void(const std::wstring&)> onOutput, uintptr_t brk) {
    TToolCommand t;
    t.program = cmd.args.empty() ? std::wstring() : cmd.args[0];
    t.args.assign(cmd.args.begin() + (cmd.args.empty() ? 0 : 1), cmd.args.end());
    t.curDir = curDir;
    t.env = cmd.env;
    t.hasInput = cmd.hasInput;
    t.input = cmd.input;
    t.timeoutMs = timeoutMs;
    t.hBreak = brk;
    t.consoleMode = mode;
    t.onOutput = std::move(onOutput);
    t.searchPath = true;
    TToolResult r = RunToolCommand(t);
    TRunOut o;
    o.code = r.code;
    o.out = DecodeClientText(r.outBytes);
    o.err = DecodeClientText(r.errBytes);
    // Text that came without raw bytes is taken as it is; the empty string decoded above would
    // otherwise hide it.
    if (r.outBytes.empty() && !r.out.empty()) o.out = r.out;
    if (r.errBytes.empty() && !r.err.empty()) o.err = r.err;
    o.outBytes = std::move(r.outBytes);
    return o;
}

} // namespace

// ---- the worker -------------------------------------------------------------------------

TEngineThreadBase::TEngineThreadBase(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, std::wstring checkStr)
    : FCommands(std::move(cmds)), FCheckStr(std::move(checkStr)), FEvents(cb) {
    // The break holds the address of FBreakFlag, so it must be freed while this object still
    // exists; the destructor does that.
    FBreak = ScsPlatform().newBreak(&FBreakFlag);
    if (FEvents) FEvents->SetExecThread(this);
}

TEngineThreadBase::TEngineThreadBase(ISCSEngineEvents* cb, TScsCmd cmd, std::wstring checkStr)
    : TEngineThreadBase(cb, std::vector<TScsCmd>{std::move(cmd)}, std::move(checkStr)) {}

TEngineThreadBase::~TEngineThreadBase() {
    if (FEvents) {
        try {
            FEvents->SetExecThread(nullptr);
        } catch (...) {
            ReportCaught(L"TEngineThreadBase: the sink's thread cleared"); // a destructor lets nothing out
        }
    }
    // After freeBreak the handle is dead, so no other thread may call Terminate once destruction
    // has begun.
    ScsPlatform().setBreak(FBreak);
    ScsPlatform().freeBreak(FBreak);
}

void TEngineThreadBase::Terminate() {
    // The flag is set before the break. When the killed client returns, RunCmd then already finds
    // FTerminated true and leaves early; in the other order it could take the client's exit code
    // for an ordinary failure and have it reported.
    FTerminated.store(true);
    ScsPlatform().setBreak(FBreak);
}

void TEngineThreadBase::ReportError(const std::wstring& msg, bool isFatal) {
    if (!FEvents) return;
    ISCSEngineEvents* ev = FEvents;
    auto call = [ev, msg, isFatal] { ev->OnError(msg, isFatal); };
    if (FEngine)
        FEngine->Synchronize(call);
    else
        call();
}

void TEngineThreadBase::Run() {
    try {
        if (FEvents) FEvents->OnStart();
        if (FEvents) FEvents->OnProgress(0, 100, 0, L"");
        Execute();
        // Also sent after command lines that failed, so a sink must not read position 100 as
        // success.
        if (FEvents) FEvents->OnProgress(0, 100, 100, L"");
        if (!Terminated() && FExitCode == 0 && FEvents) {
            ISCSEngineEvents* ev = FEvents;
            if (FEngine)
                FEngine->Synchronize([ev] { ev->OnComplete(); });
            else
                ev->OnComplete();
        }
    } catch (const EAbort&) {
        // This handler stands before the general one, so that an abort reaches the caller without
        // an error report.
        throw;
    } catch (const std::exception& e) {
        ReportError(ExceptionText(e), false);
    }
}

void TEngineThreadBase::Execute() {
    for (const auto& cmd : FCommands) {
        if (Terminated()) break;
        RunCmd(cmd);
        // FFailed is never reset: one failure marks the whole run even when a later command line
        // exits with 0 and overwrites FExitCode.
        if (!CheckResult()) FFailed = true;
        if (!FFailed && !FCheckStr.empty()) {
            // A leading "~" reverses the check: "~conflict" fails the run when the output contains
            // "conflict", while "done" fails it when the output lacks "done".
            if (FCheckStr[0] == L'~') {
                if (FOutput.find(FCheckStr.substr(1)) != std::wstring::npos) FFailed = true;
            } else if (FOutput.find(FCheckStr) == std::wstring::npos) {
                FFailed = true;
            }
        }
    }
}

void TEngineThreadBase::RunCmd(const TScsCmd& cmd) {
    LogCommand(cmd);
    FOutput.clear();
    FErrText.clear();
    FOutBytes.clear();
    const TScsRunTimes& times = ScsRunTimes();
    const int timeout = FShowConsole == 1            ? times.consoleMs
                        : ScsPlatform().isUiThread() ? times.uiThreadMs
                                                     : times.otherMs;
    ISCSEngineEvents* ev = FEvents;
    auto onOut = [ev](const std::wstring& piece) {
        if (ev) ev->OnProgress(0, 100, msgOutput, piece);
    };
    TRunOut r = RunClient(cmd, timeout, FCurDir, FShowConsole + 1, onOut, FBreak);
    FOutput = r.out;
    FErrText = r.err;
    FOutBytes = std::move(r.outBytes);
    // A start failure of -1 becomes 4294967295 here, still non-zero, so Success stays false.
    FExitCode = uint32_t(r.code);
    // A stopped run keeps its exit code and output, but they are not judged and no message text
    // replaces them.
    if (FTerminated.load()) return;
    // The error text replaces FOutput because the check string and the trace in RunThread read
    // only that. At exit code 0, FFailed alone marks the failure.
    if (!FErrText.empty() && StderrFails()) {
        if (r.code == 0 && FEvents) FEvents->OnProgress(0, 100, msgWarning, FErrText);
        FOutput = FErrText;
        FFailed = true;
    } else if (!FErrText.empty()) {
        // Only output: the exit code alone tells a failure, whose text is what went to stderr.
        if (FEvents) FEvents->OnProgress(0, 100, msgOutput, FErrText);
        if (r.code != 0) {
            FOutput = FErrText;
            FFailed = true;
        }
    } else if (r.code != 0) {
        FFailed = true;
    }
    // Both codes are non-zero, so a branch above has already set FFailed. Only the text is
    // replaced, and last, so that the client's own output cannot overwrite it.
    const std::wstring tool = GetToolName(cmd.Text());
    if (r.code == -1)
        FOutput = L"Could not execute " + tool + L" utility. Check SCS Settings in Quorvane options.";
    else if (r.code == 258)
        FOutput = L"Timeout waiting for " + tool + L" utility.";
}

// Passes no break handle and no output callback: Terminate cannot end such a run, and the caller
// waits for the client or the time-out.
std::wstring ExecSCSTool(const TScsCmd& cmd, int& exitCode, int timeoutMs, const std::wstring& curDir, int mode) {
    TRunOut r = RunClient(cmd, timeoutMs, curDir, mode, {}, 0);
    exitCode = r.code;
    std::wstring out = !r.err.empty() ? r.err : r.out;
    const std::wstring tool = GetToolName(cmd.Text());
    if (r.code == -1)
        out = L"Could not execute " + tool +
              L" utility. Check SCS Settings in Quorvane options and enter correct path to " +
              ExtractItemName(cmd.args.empty() ? std::wstring() : cmd.args[0]) + L".";
    else if (r.code == 258)
        out = L"Timeout waiting for " + tool + L" utility.";
    if (r.code != 0) Trace(L"Error: " + out, 1);
    return out;
}

// ---- the engine base --------------------------------------------------------------------

std::wstring TSCSEngineBase::LocalToRepPath(const std::wstring& localPath) {
    // An empty result means outside the workspace, or the workspace folder itself. With wsp_dir
    // "C:\ws\" (6 characters), "C:\ws\src\a.sql" leaves "src\a.sql" for ToRepSeps. RepToLocalPath
    // joins without adding a separator, so wsp_dir must end with one.
    if (wsp_dir.empty() || !StartsWithText(localPath, wsp_dir)) return L"";
    return ToRepSeps(localPath.substr(wsp_dir.size()));
}

std::wstring TSCSEngineBase::RepToLocalPath(const std::wstring& repPath) { return wsp_dir + ToLocalSeps(repPath); }

void TSCSEngineBase::Connect(const std::wstring& _exe, const std::wstring& _url, const std::wstring& login,
                             const std::wstring& password, const std::wstring& wspDir, const std::wstring& projPath) {
    url = _url;
    proj_path = projPath;
    wsp_dir = wspDir;
    if (!_exe.empty()) exe = _exe;
    // Runs last, because the engine's connect step may use the url and wsp_dir stored above.
    ConnectEngine(login, password);
}

void TSCSEngineBase::Synchronize(const std::function<void()>& method) { ScsPlatform().runOnUiThread(method); }

std::wstring TSCSEngineBase::GetItemLocalPath(const std::wstring& itemPath, bool withQuotes) {
    const std::wstring p = RepToLocalPath(ExcludeTrailingSlash(itemPath));
    return withQuotes ? L"\"" + p + L"\" " : p;
}

TScsCmd TSCSEngineBase::MakeCmd(const std::vector<std::wstring>& args) {
    TScsCmd c;
    c.args.push_back(exe);
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.args.insert(c.args.end(), add_pars.begin(), add_pars.end());
    c.hasInput = has_stdin_secret;
    c.input = stdin_secret;
    c.env = child_env;
    return c;
}

void TSCSEngineBase::BuildItemCommands(const TSCSEngineItems& items, std::vector<TScsCmd>& cmds,
                                       const std::vector<std::wstring>& verb, int mode) {
    // The command line without items: the program, the verb, the engine's own switches.
    const size_t fixed = MakeCmd(verb).Length();
    // A fixed part of 40 characters leaves 8191 - 40 - 1 = 8150 for items. The test keeps the
    // unsigned subtraction from wrapping; at limit 0 each item gets its own command line.
    const size_t limit = kCmdLimit > fixed + 1 ? kCmdLimit - fixed - 1 : 0;
    std::vector<std::wstring> batch;
    size_t batchLen = 0;
    auto close = [&] {
        if (batch.empty()) return;
        std::vector<std::wstring> args = verb;
        args.insert(args.end(), batch.begin(), batch.end());
        cmds.push_back(MakeCmd(args));
        batch.clear();
        batchLen = 0;
    };
    auto relative = [&](std::wstring p) {
        // The size test leaves the workspace folder itself as a full path, since cutting the
        // prefix would make an empty argument.
        if (!wsp_dir.empty() && p.size() > wsp_dir.size() && StartsWithText(p, wsp_dir)) p = p.substr(wsp_dir.size());
        return p;
    };
    for (int i = 0; i < items.GetCount(); ++i) {
        const TSCSEngineItem& it = *items.GetItem(i);
        std::vector<std::wstring> args;
        switch (mode) {
            case 0:
                args.push_back(relative(it.path));
                break;
            case 1:
                args.push_back(relative(GetItemLocalPath(it.path, false)));
                break;
            case 2:
                args.push_back(RepPathArg(it.path));
                break;
            case 3: {
                const std::wstring p = relative(GetItemLocalPath(it.path, false));
                args.push_back(p);
                if (!it.is_file) args.push_back(IncludeTrailingDelim(p) + L"*");
                break;
            }
            case 4:
                args.push_back(RepPathArg(FHost ? FHost->HostLocalToRepPath(it.path) : LocalToRepPath(it.path)));
                break;
            default:
                break;
        }
        // All arguments of one item are measured together, so a folder and its "\*" pattern never
        // land in different command lines. An item longer than the limit still goes out, alone.
        size_t len = 0;
        for (const auto& a : args) len += CmdArgLength(a);
        if (!batch.empty() && batchLen + len >= limit) close();
        batch.insert(batch.end(), args.begin(), args.end());
        batchLen += len;
    }
    close();
}

bool TSCSEngineBase::RunThread(TEngineThreadBase& thread) {
    thread.FCurDir = wsp_dir;
    // Must be set before Run: through FEngine the worker sends OnComplete and OnError to the
    // windows' thread.
    thread.FEngine = this;
    thread.Run();
    const bool ok = thread.Success();
    Trace(thread.Output(), 9);
    return ok;
}

} // namespace qv
