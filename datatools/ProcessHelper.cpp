/*
 * Counts a long operation's steps, spreads its messages to the report, log file, sink, memo and
 * process list, and holds the state that stops it. A run calls IncProc and NeedBreak between
 * steps, or LogProgress for both. NeedBreak pumps window messages first, which gives Cancel, Halt
 * or the process list's flag the chance to change the state. SetTerm passes the state from master
 * to slave, while LogMsg passes messages from slave to master.
 */
#include "datatools/ProcessHelper.h"

#include <cmath>

#include "db/DbUnit.h"
#include "exec/worker/ProcessList.h"
#include "foundation/Global.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"

namespace qv {

std::function<void()>& TProcessHelper::PumpMessages() {
    static std::function<void()> pump;
    return pump;
}

std::function<std::wstring()>& TProcessHelper::NowText() {
    static std::function<std::wstring()> now;
    return now;
}

TProcessHelper::TProcessHelper(bool saveLog, const std::wstring& logFile, const std::wstring& projFile,
                               TDgLogProc logProc, int iterations, TProcessHelper* master, ILogMemo* logMemo)
    : FTotal(iterations), FMaster(master) {
    if (master) {
        // A slave keeps only its step total and this link; it opens no file and takes no sink or
        // memo, because LogMsg hands its lines to the master. A newer slave takes the place of an
        // older one.
        master->FSlave = this;
        return;
    }
    FLogProc = std::move(logProc);
    FLogMemo = logMemo;
    if (FLogMemo) FLogMemo->SetUp();
    if (saveLog) {
        std::wstring name = logFile;
        if (name.empty() && !projFile.empty()) {
            const size_t slash = projFile.find_last_of(L"\\/");
            const size_t dot = projFile.rfind(L'.');
            // The dot must come after the last slash to be an extension: "C:\a.b\proj" keeps its
            // whole name and becomes "C:\a.b\proj.log".
            name = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? projFile.substr(0, dot)
                                                                                             : projFile;
            name += L".log";
        }
        if (name.empty()) name = GetBackupDir() + L"DataGen.log";
        FLogName = name;
        FHasLog = OpenTextWrite(FHlog, name);
    }
}

TProcessHelper::~TProcessHelper() noexcept(false) {
    // A later slave may hold the place by now, so the link is cleared only while it still points
    // here.
    if (FMaster && FMaster->FSlave == this) FMaster->FSlave = nullptr;
    // The list was given the address of FListCancel, so the entry ends before Close, which may
    // throw.
    if (FRegistered && ProcessList) ProcessList->EndProcess(this);
    if (FHasLog) {
        FHasLog = false;
        FHlog.Close();
    }
}

void TProcessHelper::Register(int cmd, const std::wstring& name, uintptr_t toolWnd, const std::wstring& connInfo) {
    if (!ProcessList) return;
    ProcessList->AddProcess(this, cmd, name, toolWnd, &FListCancel, connInfo);
    FRegistered = true;
}

void TProcessHelper::SetTerm(int mode) {
    FTerminate = mode;
    if (FSlave) FSlave->SetTerm(mode);
}

int TProcessHelper::Progress() {
    if (FTotal == 0) return 0;
    int p = int(std::lround(double(FCurrent) * 1000.0 / double(FTotal)));
    // The slave fills part of one master step: with 1 of 4 steps done (250) and the slave at 500,
    // the result is 250 + 125 = 375. The zero check above also guards this division.
    if (FSlave) p += FSlave->Progress() / FTotal;
    return p;
}

void TProcessHelper::IncProc(int delta) {
    const int before = Progress() / 10;
    FCurrent += delta;
    if (!FRegistered || FTerminate == 2 || !ProcessList) return;
    const int after = Progress() / 10;
    // The list hears of whole per cents only: with a total of 1000, going from 14 to 15 steps
    // stays at 1 and sends nothing, while reaching 20 sends 2.
    if (after != before) ProcessList->UpdProcess(this, after, L"");
}

bool TProcessHelper::NeedBreak() {
    if (PumpMessages())
        PumpMessages()();
    else if (DbUiHooks().processMessages)
        DbUiHooks().processMessages();
    // A cancel from the process list sets its flag: the state follows, without telling the slave.
    if (FListCancel && FTerminate == 0) FTerminate = 1;
    if (FTerminate == 1) LogMsg(L"Operation canceled by user.", 19);
    return FTerminate != 0;
}

void TProcessHelper::Cancel() {
    if (FTerminate != 0) return;
    SetTerm(1);
    LogMsg(L"Stopping... Please wait.", 16);
}

void TProcessHelper::Clear() {
    if (FLogMemo && FTerminate != 2) FLogMemo->Clear();
}

void TProcessHelper::LogProgress(int stepCnt, bool& bBreak) {
    IncProc(stepCnt);
    bBreak = NeedBreak();
}

TColor TProcessHelper::ColorOf(int msgType) {
    switch (msgType & 15) {
        case 1:
            return RGBColor(0, 0, 255);
        case 2:
            return RGBColor(255, 0, 0);
        case 3:
            return RGBColor(128, 0, 128);
        case 4:
            return RGBColor(0, 128, 0);
        default:
            return RGBColor(0, 0, 0);
    }
}

void TProcessHelper::LogMsg(const std::wstring& msg, int msgType) {
    if (FMaster) {
        FMaster->LogMsg(msg, 0);
        return;
    }
    std::wstring prefix;
    if (!NoLogMessageTime) {
        prefix = NowText() ? NowText()() : SysSeams().dateTimeText(SysSeams().nowLocal());
        prefix += L"   ";
    }
    // In a run of progress lines the first goes out as an ordinary line and the later ones only
    // replace it. After "1%", "2%", "3%", the next ordinary message first writes "3%" from
    // FLastMsg to report and file, under its own time, and "2%" appears in neither.
    const bool replace = FLastMsgType == 5 && msgType == 5;
    if (!replace) {
        if (FProgressReport) FReport += prefix + FLastMsg + L"\r\n";
        FReport += prefix + msg + L"\r\n";
        if ((msgType & 15) == 2) ++FErrorCount;
        constexpr size_t kReportMax = 2u << 20; // characters
        // Cutting down to half the limit, not just to the limit, leaves room for many more lines
        // before the text has to be moved again.
        if (FReport.size() > kReportMax) FReport.erase(0, FReport.size() - kReportMax / 2);
    }
    FProgressReport = replace;
    if (FHasLog) {
        if (!replace) {
            // The last progress line of a run of them is written once, before the next ordinary line.
            if (FProgressPending) FHlog.WriteLine(SysSeams().wideToAnsi(prefix + FLastMsg));
            FHlog.WriteLine(SysSeams().wideToAnsi(prefix + msg));
        }
        FProgressPending = replace;
    }
    if (FTerminate != 2) {
        if (FLogProc && !replace) FLogProc(prefix + msg, msgType);
        if (FLogMemo) {
            FLogMemo->LeaveFocus();
            // DeleteLastLine leaves the line break before the removed text, so a replacing line is
            // appended without a new one.
            if (replace && !FLogMemo->Empty()) FLogMemo->DeleteLastLine();
            const bool newLine = !replace && !FLogMemo->Empty();
            FLogMemo->Append((newLine ? L"\r\n" : L"") + prefix, RGBColor(128, 128, 128), 0);
            // Type 19 is 16 + 3: the low bits pick purple and 19 >> 4 = 1 picks bold.
            FLogMemo->Append(msg, ColorOf(msgType), unsigned(msgType >> 4) & 15);
        }
        if (FRegistered && ProcessList) ProcessList->UpdProcess(this, -1, msg);
    }
    // Set last, because the steps above still need the previous message and its type.
    FLastMsg = msg;
    FLastMsgType = msgType;
}

} // namespace qv
