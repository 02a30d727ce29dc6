// The display of one execution in an editor target: a run of statements, a plan run or a data
// preview. The worker calls Show for every statement on its own thread; Show executes it under
// the connection's lock, fetches its result sets and queues them with the server's messages.
// The window thread drains the queue into result tabs and the Messages pane. What the display
// needs of windows (panes, the window thread, the reconnect question) comes through a host
// (ITableShowHost) that the execution subsystem installs; without one the display keeps its
// messages in `msgs` and hands them to `toPane` or the log at ShowEnd, and frees its results.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "exec/plan/PlanFetch.h"
#include "foundation/AutoObject.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h" // HWND

namespace qv {

class TDBManager;
class TTableData;
class TTableShow;
struct TSyntaxCheckRec;

// One queued message. iconId: 0 error, 1 warning, 2 information, 3 a note (output text only,
// never a pane row), 5 a DBMS output line, -1 a plain line; a non-zero high word marks a
// progress or summary line (its line field holds the percent or -1). errLine is 0-based, -1
// none; below -99 it stands for line -errLine-100 that must not be highlighted. Line -1 with no
// text asks to clear the Messages pane.
struct TTableShowMsg {
    std::wstring errMsg;
    int errLine = -1;
    int iconId = -1;
    int errPos = -1; // column on the editor line (0-based), -1 none
    int errLen = 0;  // extent there
};
using TShowMsg = TTableShowMsg;

// A result that streams. The worker fetches the statement's first rows into the store, queues
// that store (stream != 0) and asks the window thread, without waiting, to show the queue: the
// tab appears with those rows. From then on the store is the window thread's alone; the worker
// never touches it again. It fetches every later block into a store of its own (the same
// columns) and moves the row buffers out of it into a TTableShowRows item of the queue; the
// window thread appends them to the tab's store (TTableData::AppendFetched), which numbers them
// and moves them to its data file past 16 MiB. So no store is ever used by two threads: what
// crosses is a vector of row buffers, handed under the queue's lock (the lock orders the
// worker's writes of the buffers before the window thread's reads). The last item of a stream
// has `ended` (after the last row, a Stop, or an error: the rows that came stay). A stream
// whose tab was closed is told to the worker (StreamGone), which stops fetching that result.
// The window thread must not take the connection's lock while it shows a streamed table: the
// worker holds it meanwhile (nothing the panes do needs it).
struct TTableShowRows {
    uint64_t stream = 0;        // the TTableShowTbl::stream these rows continue
    std::vector<TRawData> rows; // row buffers (header room included), numbered by the taker
    bool ended = false;         // the result's fetch is over
    bool failed = false;        // it ended on an error; fetchError says why
    std::wstring fetchError;
};

// One queued result set; the store passes to the result tab that shows it.
struct TTableShowTbl {
    std::unique_ptr<TTableData> td;
    TDBManager* dbm = nullptr; // not owned
    std::wstring stmText;      // as executed, before the preview limit
    std::wstring tabCapt;
    std::wstring tableName;     // the source table (preview mode 1, refresh panes)
    TObjType iconTyp = otNone;  // otTable gives the table icon
    int preview = 0;            // 0 a result, 1 a table's data preview, other > 0 another preview
    void* refreshPan = nullptr; // a result pane to refill (checked live before use), or null
    uint64_t stream = 0;        // non-zero: the first rows only; TTableShowRows of it follow
    TTableShowTbl();
    ~TTableShowTbl();
    TTableShowTbl(TTableShowTbl&&) noexcept;
    TTableShowTbl& operator=(TTableShowTbl&&) noexcept;
};

// What the display asks of the world outside the database layer: the window thread, the panes
// and the target. Installed per display by the factory of TableShowHostFactory.
class ITableShowHost {
public:
    virtual ~ITableShowHost() = default;
    // Window thread, from ShowBegin: the Messages pane closed (clearMsg) or told to notify the
    // reporting window with the display's cookie when the user closes it.
    virtual void Begin(TTableShow& ts, bool clearMsg) = 0;
    // Worker: has the window thread show the queue and waits; false when there is no window
    // thread to ask (the display then shows at once).
    virtual bool SyncShow(TTableShow& ts) = 0;
    // Worker, the connection's lock released: asks the window thread to reconnect dbm.
    // 2 reconnected and go on, 1 reconnected and stop, 0 not reconnected.
    virtual int Reconnect(TTableShow& ts, TDBManager& dbm) = 0;
    // Window thread: the 500 ms timer that calls ts.ShowResults(false, false).
    virtual void EnableTimer(TTableShow& ts) = 0;
    // Window thread, from ShowResults: one message (first: the first of this call), one result.
    // False: no pane took it (the display records it in msgs / frees the result).
    virtual bool ShowMessage(TTableShow& ts, const TTableShowMsg& m, bool first) = 0;
    virtual bool ShowTable(TTableShow& ts, TTableShowTbl& t) = 0;
    // Whether result tabs take a result's first rows while the rest streams (ShowTable with a
    // stream, then AppendRows); false: every result comes whole, once fetched.
    virtual bool Streams(TTableShow& ts) {
        (void)ts;
        return false;
    }
    // Worker (a streaming host only): has the window thread show the queue, without waiting.
    virtual void PostShow(TTableShow& ts) { (void)ts; }
    // Window thread: the next rows of a streamed result for its tab. False: the tab is gone
    // (the rows are dropped and the worker stops fetching that result).
    virtual bool AppendRows(TTableShow& ts, TTableShowRows& r) {
        (void)ts;
        (void)r;
        return false;
    }
    // Window thread: the end of a ShowResults pass, the queue taken empty. A host that held
    // back showing what the pass's items changed (the rows appended to a tab) shows it now.
    virtual void PassEnd(TTableShow& ts) { (void)ts; }
    // Window thread: ShowResults' last step (lastShow), after the queue is empty.
    virtual void ShowLast(TTableShow& ts) = 0;
    // Window thread, ShowEnd: the pane's close notification cleared, the target's status set
    // (status 3 cancelled, 2 errors, 1 done) and the cache refresh posted when due.
    virtual void End(TTableShow& ts, int status) = 0;
    // Worker: has the window thread ask the user for a COPY's output file (outFile) or input
    // (cmdPgStdoutFile / cmdPgInput, which call PGgetStdoutFile / PGgetInput); false when there
    // is no window thread to ask. The answer is in ts.pgCopyData.
    virtual bool AskCopy(TTableShow& ts, bool outFile) {
        (void)ts;
        (void)outFile;
        return false;
    }
    // Window thread: the dialogs themselves; empty (or false) when refused or not possible.
    virtual std::wstring CopyFileDialog(TTableShow& ts) {
        (void)ts;
        return {};
    }
    virtual bool CopyInputDialog(TTableShow& ts, const std::wstring& caption, std::wstring& text) {
        (void)ts;
        (void)caption;
        (void)text;
        return false;
    }
};
using TTableShowHostFactory = std::unique_ptr<ITableShowHost> (*)(TTableShow& ts);
TTableShowHostFactory& TableShowHostFactory();
// How a script run takes the messages of its statement (it maps server positions to editor
// lines, each message's errLine then being its own); set by the execution subsystem.
using TShowProcessErrors = void (*)(TSyntaxCheckRec& run, TDBManager& dbm, TExecMsgArr& msgs);
TShowProcessErrors& TableShowProcessErrors();

// The first-rows limit of a preview statement ("SELECT * FROM ..." in any case) for the kind;
// other statements and kinds without a limit come back unchanged.
std::wstring PreviewLimited(const std::wstring& stmt, TDbType dbType);

class TTableShow final : public IPlanMessages {
public:
    // Window thread. trm: the editor target (opaque here; null for a command-line task).
    // thrWnd: the reporting window (the target window), null when the display runs on the
    // window thread itself. Results go to the screen (toScreen) or to toFile. hostFactory: the
    // display's own host in place of the process's (a run without windows that writes a file).
    static std::unique_ptr<TTableShow> ShowBegin(void* trm, bool clearMsg, HWND thrWnd, bool toScreen,
                                                 const std::wstring& toFile = {}, const std::wstring& captPref = {},
                                                 TTableShowHostFactory hostFactory = nullptr);
    TTableShow();
    // Shows what is left in the queue, then drops the display's cookie.
    ~TTableShow();
    TTableShow(const TTableShow&) = delete;
    TTableShow& operator=(const TTableShow&) = delete;

    // Worker: executes one statement written at editor line curLine (0-based) and queues its
    // result sets and messages; shows the queue before returning. True when no error was
    // reported. pBreak null: isCanceled breaks. Never runs a statement twice (a lost connection
    // is reconnected through the host, the statement is not repeated and the loss is reported).
    bool Show(TDBManager& dbm, const std::wstring& stmt, const std::wstring& tabCapt, const std::wstring& tableName,
              int preview, int curLine, int iconTyp = 0, void* refreshPan = nullptr,
              std::atomic<bool>* pBreak = nullptr, TSyntaxCheckRec* pSyntaxCh = nullptr, int dstDb = -1);
    // Any thread. errPos: the message's column on its editor line (-1 none), errLen its extent.
    void AddMsg(int errLine, const std::wstring& errMsg, int iconId, int errPos = -1, int errLen = 0);
    // A plan request's message, as AddMsg.
    void AddPlanMessage(int line, const std::wstring& text, int kind) override { AddMsg(line, text, kind); }
    void EnableAsyncMessages(); // window thread
    // Worker: the window thread shows the queue (cmdShowResults, sent), or ShowResults at once.
    void SyncShowResults();
    void ShowResults(bool lastShow, bool showStatus); // window thread
    void ShowEnd(bool showStatus);                    // window thread
    // Window thread: ends a display whose run could not start (no working connection): why is its
    // one error message, and no summary says that anything completed.
    void EndNotRun(const std::wstring& why);
    // Window thread, the two questions of a PostgreSQL COPY: the output file chosen into
    // pgCopyData (empty when cancelled); the input for the statement in pgCopyData (its text on
    // entry) typed by the user into pgCopyData (empty when cancelled).
    void PGgetStdoutFile();
    void PGgetInput();
    std::wstring pgCopyData;
    // The data lines a script gave its next COPY ... FROM STDIN (one "\n"-ended line each); used
    // in place of asking the user, and dropped after that statement.
    std::optional<std::wstring> scriptCopyData;
    // The Messages pane's caption: msgPanCapt, "Scripting to x"/"Exporting to x", or
    // captPrefix + "Messages".
    std::wstring MsgPaneCaption() const;
    // The queue's items, for hosts and tests (window thread; each taken under the lock).
    size_t QueuedCount();
    // Worker: the tab of the stream was closed (the window thread dropped its rows).
    bool StreamGone(uint64_t stream) const { return stream != 0 && goneStream_.load() == stream; }

    std::atomic<bool> isCanceled{false};
    bool isScript = false, isExport = false, isScreen = true;
    std::atomic<bool> isErrors{false};
    bool highlight = true;
    std::atomic<bool> LastShowSuc{false};
    std::atomic<int> rowsCnt{0}, stmtCnt{0}, tblsCnt{0};
    std::atomic<int> cLine{0};
    int wasDDL = 0;   // 0 no refresh, 2 refresh after DDL wanted, 1 refresh due
    double bMark = 0; // ms spent in the statements (worker writes, window thread reads at the end)
    HWND threadWnd = nullptr;
    HWND editorWnd = nullptr; // where the panes dock: thrWnd unless the owner says otherwise
    HWND firstTab = nullptr;
    HWND execPlanWnd = nullptr; // the plan view of a plan run, made on its first plan (window thread)
    void* trm = nullptr;
    TCookie cookie = 0; // the display's ExecDisplay cookie, live from ShowBegin to destruction
    std::wstring captPrefix, msgPanCapt, outFile;
    // What the owner tells of its target after ShowBegin: the completion manager refreshes its
    // cache after DDL; DBMS output is captured (Oracle, DB2).
    bool autoUpdCache = false, useDbmsOutput = false;
    std::atomic<TDBManager*> execDbm{nullptr};
    std::function<void(int rowsFetched)> OnRowsFetched;
    // The worksheet of a spreadsheet export (set by the export thread, db/SheetOutput): each
    // result set's rows go into it in blocks of 100 (SaveToExcel, the store emptied after
    // each block) and a set that was not broken off is formatted (FormatExcelSheet).
    PAutoObject excelSheet;
    // Without a host's panes: the messages shown so far, and where they go at ShowEnd (clear:
    // the pane starts empty); unset or false: the log.
    std::vector<TShowMsg> msgs;
    std::function<bool(const std::vector<TShowMsg>&, bool clear)> toPane;
    ITableShowHost* Host() const { return host_.get(); }

private:
    void Finish(int status); // hands the messages on: the host's end, the pane, else the log
    struct TItem {
        bool isTable = false, isRows = false;
        TTableShowMsg msg;
        TTableShowTbl tbl;
        TTableShowRows rows;
    };
    // Fetches one result set into td (described, types set); streams it when the host takes
    // streams. Returns the rows fetched; td is null afterwards when it went to a tab already.
    // A fetch that breaks off adds its error (failed := true); the rows that came stay.
    int FetchSet(TDBManager& dbm, std::unique_ptr<TTableData>& td, int preview, int curLine, std::atomic<bool>& brk,
                 const std::function<void(std::unique_ptr<TTableData>, uint64_t stream)>& queueTable, bool& failed);
    void Queue(TItem&& item);
    bool ShowOne(TDBManager& dbm, const std::wstring& stmt, const std::wstring& tabCapt, const std::wstring& tableName,
                 int preview, int curLine, int iconTyp, void* refreshPan, std::atomic<bool>& brk,
                 TSyntaxCheckRec* pSyntaxCh);
    bool StartDbmsOutput(TDBManager& dbm);
    void AddServerWarnings(TDBManager& dbm);
    void CopyExchange(TDBManager& dbm, bool& failed);
    void ReadDbmsOutput(TDBManager& dbm);
    void AddServerMessages(TDBManager& dbm, TExecMsgArr& collected, int curLine, int preview,
                           TSyntaxCheckRec* pSyntaxCh, bool& failed);
    // The connection's last error as an error message of the statement: at its line and column
    // in the editor when a script run maps it, else at cLine. Clears the error.
    void AddStatementError(TDBManager& dbm, TSyntaxCheckRec* pSyntaxCh, const wchar_t* fallback);

    std::mutex lock_;
    std::deque<TItem> results_;
    std::unique_ptr<ITableShowHost> host_;
    bool clear_ = false;
    bool paneCleared_ = false;            // a preview's pane was cleared before its first messages
    std::atomic<bool> asyncMsgs_{false};  // EnableAsyncMessages ran
    std::atomic<uint64_t> goneStream_{0}; // the latest stream whose tab had gone
    std::atomic<bool> showPosted_{false}; // a PostShow is on its way to the window thread
    uint64_t nextStream_ = 0;             // worker: the last stream id given
};

} // namespace qv
