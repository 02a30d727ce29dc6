#include "exec/worker/TableShow.h"

#include <algorithm>
#include <chrono>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/PgClient.h"
#include "db/PgNative.h"
#include "db/SheetOutput.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"

namespace qv {

TTableShowTbl::TTableShowTbl() = default;
TTableShowTbl::~TTableShowTbl() = default;
TTableShowTbl::TTableShowTbl(TTableShowTbl&&) noexcept = default;
TTableShowTbl& TTableShowTbl::operator=(TTableShowTbl&&) noexcept = default;

TTableShowHostFactory& TableShowHostFactory() {
    static TTableShowHostFactory f = nullptr;
    return f;
}

TShowProcessErrors& TableShowProcessErrors() {
    static TShowProcessErrors f = nullptr;
    return f;
}

namespace {

constexpr wchar_t kPreviewHead[] = L"SELECT * FROM ";
// Rows a Fetch asks for: a preview's first rows, else blocks between which Stop is seen and the
// rows so far are counted. The store grows by what comes, so a block reserves nothing.
constexpr int kPreviewRows = 100, kBlockRows = 10000;
// A result that streams to its tab: its first rows are read in small rounds and handed over at
// a screenful or after a short wait, whatever comes first (the time from the server's first row
// to the tab's first paint); later rows go in rounds between which Stop is seen, queued for the
// tab at a block or after a moment, so a slow server's rows still show as they come.
constexpr int kFirstRound = 16, kFirstRows = 100, kStreamRound = 1000;
constexpr std::chrono::milliseconds kFirstWait{20}, kStreamWait{100};
// A run of message-only results (ODBC) that never ends is cut off here.
constexpr int kMaxResultRounds = 10000;
constexpr int kMaxDbmsOutputLines = 1000000;

bool IsOwnErrorClient(const TDBManager& dbm) { return dbm.dcType == dcAdoNet || dbm.dcType == dcPgLib; }

} // namespace

std::wstring PreviewLimited(const std::wstring& stmt, TDbType dbType) {
    if (!StartsAsciiText(stmt, kPreviewHead)) return stmt;
    switch (dbType) {
        case dbOracle: {
            // "WHERE rownum" appended to a statement that already filters or orders is no
            // statement at all: anything beyond a plain name is limited as a subquery.
            const std::wstring rest = TrimRightStr(stmt.substr(std::size(kPreviewHead) - 1));
            if (rest.find_first_of(L" \t\r\n") == std::wstring::npos && rest.find(L';') == std::wstring::npos)
                return TrimRightStr(stmt) + L" WHERE rownum <= 100";
            return L"SELECT * FROM (" + TrimRightStr(stmt) + L") WHERE rownum <= 100";
        }
        case dbSqlServer:
        case dbSybASE:
        case dbTeradata:
            return stmt.substr(0, 6) + L" TOP 100" + stmt.substr(6);
        case dbDB2:
            return stmt + L" FETCH FIRST 100 ROWS ONLY";
        case dbMySql:
        case dbPostgre:
        case dbRedshift:
        case dbSqlite:
        case dbNetezza:
        case dbGreenplum:
            return stmt + L" LIMIT 100";
        default:
            return stmt;
    }
}

TTableShow::TTableShow() = default;

TTableShow::~TTableShow() {
    try {
        if (QueuedCount() > 0) {
            if (threadWnd)
                SyncShowResults();
            else
                ShowResults(false, false);
        }
    } catch (...) {
        ReportCaught(L"TTableShow destruction");
    }
    host_.reset();
    DropCookiesOf(this);
}

std::unique_ptr<TTableShow> TTableShow::ShowBegin(void* trm, bool clearMsg, HWND thrWnd, bool toScreen,
                                                  const std::wstring& toFile, const std::wstring& captPref,
                                                  TTableShowHostFactory hostFactory) {
    auto ts = std::make_unique<TTableShow>();
    ts->trm = trm;
    ts->threadWnd = thrWnd;
    ts->editorWnd = thrWnd;
    ts->captPrefix = captPref;
    ts->outFile = toFile;
    ts->isScreen = toScreen;
    ts->highlight = true;
    ts->clear_ = clearMsg;
    ts->cookie = IssueCookie(ts.get(), TPtrKind::ExecDisplay);
    if (TTableShowHostFactory f = hostFactory ? hostFactory : TableShowHostFactory()) ts->host_ = f(*ts);
    if (ts->host_ && (toScreen || !toFile.empty())) ts->host_->Begin(*ts, clearMsg);
    return ts;
}

std::wstring TTableShow::MsgPaneCaption() const {
    if (!msgPanCapt.empty()) return msgPanCapt;
    if (!outFile.empty()) {
        const size_t slash = outFile.find_last_of(L"\\/");
        return std::wstring(isScript ? L"Scripting" : L"Exporting") + L" to " +
               (slash == std::wstring::npos ? outFile : outFile.substr(slash + 1));
    }
    return captPrefix + L"Messages";
}

void TTableShow::Queue(TItem&& item) {
    std::lock_guard<std::mutex> g(lock_);
    results_.push_back(std::move(item));
}

size_t TTableShow::QueuedCount() {
    std::lock_guard<std::mutex> g(lock_);
    return results_.size();
}

void TTableShow::AddMsg(int errLine, const std::wstring& errMsg, int iconId, int errPos, int errLen) {
    if (iconId == 0) isErrors = true;
    // The output writer of scripts and exports is not part of this build: a display that goes
    // neither to the screen nor to an export keeps nothing.
    if (!isScreen && !isExport) return;
    TItem it;
    it.msg.errMsg = errMsg;
    it.msg.iconId = iconId;
    if (errLine >= 0 && errPos >= 0) {
        it.msg.errPos = errPos;
        it.msg.errLen = errLen;
    }
    const bool progress = iconId != -1 && (unsigned(iconId) >> 16) != 0;
    it.msg.errLine = highlight || errLine < 0 || progress ? errLine : -errLine - 100;
    Queue(std::move(it));
}

void TTableShow::EnableAsyncMessages() {
    if (asyncMsgs_) return;
    asyncMsgs_ = true;
    if (host_) host_->EnableTimer(*this);
}

void TTableShow::SyncShowResults() {
    if (threadWnd && host_ && host_->SyncShow(*this)) return;
    ShowResults(false, false);
}

void TTableShow::ShowResults(bool lastShow, bool) {
    showPosted_ = false; // a block queued from now on posts anew
    bool first = true;
    for (;;) {
        TItem it;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (results_.empty()) break;
            it = std::move(results_.front());
            results_.pop_front();
        }
        if (it.isRows) {
            if (!host_ || !host_->AppendRows(*this, it.rows)) goneStream_ = it.rows.stream;
            continue;
        }
        if (it.isTable) {
            if (host_) host_->ShowTable(*this, it.tbl);
            continue; // a store no pane took goes with the item
        }
        if (host_ && host_->ShowMessage(*this, it.msg, first)) {
            first = false;
            continue;
        }
        first = false;
        if (it.msg.errLine == -1 && it.msg.errMsg.empty()) {
            msgs.clear();
            clear_ = true;
        } else {
            msgs.push_back(std::move(it.msg));
        }
    }
    if (host_) host_->PassEnd(*this);
    if (lastShow && host_) host_->ShowLast(*this);
}

void TTableShow::ShowEnd(bool showStatus) {
    if (asyncMsgs_) ShowResults(false, false);
    if (showStatus || isErrors || isCanceled) {
        if (isCanceled)
            AddMsg(-1, L"Canceled by user.", -1);
        else
            AddMsg(-1,
                   std::wstring(L"The command(s) completed ") + (isErrors ? L"with errors" : L"successfully") + L" (" +
                       MsToDurStr(bMark) + L").",
                   -1);
    }
    ShowResults(true, showStatus);
    Finish(isCanceled ? 3 : isErrors ? 2 : 1);
}

void TTableShow::EndNotRun(const std::wstring& why) {
    AddMsg(-1, why, 0);
    ShowResults(true, false);
    Finish(2);
}

void TTableShow::Finish(int status) {
    if (host_) {
        host_->End(*this, isScreen ? status : 0);
        return;
    }
    if (toPane && toPane(msgs, clear_)) return;
    for (const TShowMsg& m : msgs) {
        const wchar_t* kind = m.iconId == 0 ? L"error" : m.iconId == 1 ? L"warning" : L"info";
        const int line = m.errLine < -99 ? -m.errLine - 100 : m.errLine;
        LogWrite(MsgPaneCaption() + L" (" + kind + L")" + (line >= 0 ? L" line " + std::to_wstring(line + 1) : L"") +
                 L": " + m.errMsg);
    }
}

bool TTableShow::Show(TDBManager& dbm, const std::wstring& stmt, const std::wstring& tabCapt,
                      const std::wstring& tableName, int preview, int curLine, int iconTyp, void* refreshPan,
                      std::atomic<bool>* pBreak, TSyntaxCheckRec* pSyntaxCh, int) {
    std::atomic<bool>& brk = pBreak ? *pBreak : isCanceled;
    return ShowOne(dbm, stmt, tabCapt, tableName, preview, curLine, iconTyp, refreshPan, brk, pSyntaxCh);
}

void TTableShow::AddServerMessages(TDBManager& dbm, TExecMsgArr& collected, int curLine, int preview,
                                   TSyntaxCheckRec* pSyntaxCh, bool& failed) {
    if (collected.empty()) return;
    if (dbm.dbType == dbOracle && collected.size() == 1 && collected[0].errMsg.find(L"24344") != std::wstring::npos) {
        TExecMsgArr compile;
        GetOraCompileErrors(dbm, compile);
        if (!compile.empty()) collected = std::move(compile);
    }
    if (preview > 0 && !paneCleared_) {
        paneCleared_ = true;
        AddMsg(-1, L"", -1);
    }
    const bool own = pSyntaxCh && TableShowProcessErrors();
    if (own) TableShowProcessErrors()(*pSyntaxCh, dbm, collected);
    for (const TExecMessage& m : collected) {
        if (own) {
            AddMsg(m.errLine, m.errMsg, m.errType, m.errPos, m.errLen);
        } else {
            cLine = std::max(cLine.load(), curLine + std::max(0, m.errLine));
            AddMsg(cLine, m.errMsg, m.errType);
        }
        if (m.errType == 0) failed = true;
    }
}

void TTableShow::AddStatementError(TDBManager& dbm, TSyntaxCheckRec* pSyntaxCh, const wchar_t* fallback) {
    // The server's own message (the client's report adds versions and the statement, which the
    // pane's row need not repeat), with the code the way the client's messages show it.
    std::wstring text = dbm.lastErrorShort.empty() ? dbm.lastError : dbm.lastErrorShort;
    if (text.empty()) text = fallback;
    if (dbm.lastErrCode > 0 && !dbm.isPG() && !dbm.lastErrorShort.empty())
        text = L"Code " + std::to_wstring(dbm.lastErrCode) +
               (dbm.dcType == dcOdbc && !dbm.lastSqlState.empty() ? L", State " + dbm.lastSqlState : L"") + L",    " +
               text;
    TExecMsgArr one(1);
    TExecMessage& m = one[0];
    m.errMsg = text;
    m.errType = 0;
    // The client's place of the error in the sent text: a 0-based line, a 1-based column.
    m.errLine = std::max(0, dbm.lastErrLine);
    m.errPos = dbm.lastErrPos > 0 ? dbm.lastErrPos - 1 : 0;
    m.errLen = 0;
    dbm.lastError.clear();
    dbm.lastErrorShort.clear();
    if (pSyntaxCh && TableShowProcessErrors()) {
        TableShowProcessErrors()(*pSyntaxCh, dbm, one);
        AddMsg(m.errLine, m.errMsg, 0, m.errPos, m.errLen);
        return;
    }
    AddMsg(cLine, m.errMsg, 0);
}

bool TTableShow::ShowOne(TDBManager& dbm, const std::wstring& stmt0, const std::wstring& tabCapt,
                         const std::wstring& tableName, int preview, int curLine, int iconTyp, void* refreshPan,
                         std::atomic<bool>& brk, TSyntaxCheckRec* pSyntaxCh) {
    // 1-2: the statement as executed; a preview fetches its first rows only.
    std::wstring stmt = preview >= 1 ? PreviewLimited(stmt0, dbm.dbType) : stmt0;
    if (dbm.dbType == dbOracle) stmt = RemoveCR(stmt);
    LastShowSuc = false;
    paneCleared_ = false;
    if (wasDDL == 0 && autoUpdCache) wasDDL = 2;
    dbm.Lock();
    bool locked = true;
    bool failed = false;
    TimerStart();
    const auto unlock = [&] {
        if (locked) dbm.Unlock();
        locked = false;
    };
    try {
        if (!dbm.connected) {
            AddMsg(curLine, kLostConnection, 0);
            unlock();
            SyncShowResults();
            return false;
        }
        // 4: DBMS output capture.
        const bool dbmsOut = useDbmsOutput && (dbm.dbType == dbOracle || dbm.dbType == dbDB2) && StartDbmsOutput(dbm);
        // 5: the statement's state.
        dbm.lastError.clear();
        dbm.lastErrCode = dbm.lastErrPos = dbm.lastErrLine = 0;
        ++stmtCnt;
        cLine = curLine;
        dbm.canCancel = true;
        execDbm = &dbm;
        dbm.lostConnection = false;
        if (auto* pg = dynamic_cast<TPGNative*>(&dbm)) pg->stdoutFile.clear(); // each COPY asks anew
        // With the asynchronous messages on, the server's notices go into the queue the moment
        // the client reads them, on this thread: the window thread's timer only shows the queue
        // and never reaches into the client while it executes.
        struct TSinkScope {
            TDBManager& d;
            ~TSinkScope() { d.noticeSink = nullptr; }
        } sinkScope{dbm};
        if (asyncMsgs_)
            dbm.noticeSink = [this](TExecMessage&& m) { AddMsg(cLine + std::max(0, m.errLine), m.errMsg, m.errType); };
        // 6: execution.
        bool ok;
        {
            TNoLog quiet(dbm);
            ok = dbm.Execute(stmt, true, dbm.dbType == dbOracle);
        }
        // A client that notices the broken session disconnects (PostgreSQL), others flag it.
        if (!ok && (dbm.lostConnection || !dbm.connected) && threadWnd && host_) {
            // The statement may have reached the server before the connection broke (an INSERT
            // already committed): it is never sent again. The user hears what the new session
            // lacks and decides on the rest of the run.
            const std::wstring kept = dbm.lastError.empty() ? std::wstring(kLostConnection) : dbm.lastError;
            dbm.canCancel = false;
            dbm.noticeSink = nullptr;
            unlock();
            const int answer = host_->Reconnect(*this, dbm);
            dbm.Lock();
            locked = true;
            AddMsg(cLine, kept, 0);
            if (answer >= 1) {
                AddMsg(cLine,
                       L"The connection was restored. The statement at line " + std::to_wstring(cLine + 1) +
                           L" was not run again; the session's current database, temporary tables and open "
                           L"transaction are gone.",
                       1);
                if (answer == 1) {
                    brk = true;
                    isCanceled = true;
                }
            } else {
                AddMsg(cLine, L"The connection could not be restored.", 0);
            }
            dbm.lastError.clear();
            dbm.StmtClose(false);
            bMark += TimerStop();
            unlock();
            SyncShowResults();
            return false;
        }
        if (!ok && !IsOwnErrorClient(dbm)) {
            AddStatementError(dbm, pSyntaxCh, L"The statement failed.");
            dbm.canCancel = false;
            dbm.StmtClose(false);
            bMark += TimerStop();
            unlock();
            SyncShowResults();
            return false;
        }
        // 7-8: the result sets.
        dbm.canCancel = false;
        const int maxSets = dbm.dcType == dcPgLib ? 100 : MaxResultSets(dbm.dbType);
        int index = 0;
        for (int round = 0; index < maxSets && !brk && round < kMaxResultRounds; ++round) {
            const auto setStart = std::chrono::steady_clock::now();
            if (dbm.dcType == dcPgLib) CopyExchange(dbm, failed);
            auto td = std::make_unique<TTableData>(&dbm);
            TExecMsgArr collected;
            const bool hasSet = dbm.DescribeCols(td->cols, 1, index, &collected);
            bool more = true;
            int total = -1;
            if (hasSet) {
                td->InitTypes();
                const auto queueTable = [&](std::unique_ptr<TTableData> t, uint64_t stream) {
                    TItem it;
                    it.isTable = true;
                    it.tbl.td = std::move(t);
                    it.tbl.dbm = &dbm;
                    it.tbl.stmText = stmt0;
                    it.tbl.tabCapt = tabCapt;
                    it.tbl.tableName = preview == 1 || refreshPan ? tableName : std::wstring();
                    it.tbl.iconTyp = TObjType(iconTyp);
                    it.tbl.preview = preview;
                    it.tbl.refreshPan = refreshPan;
                    it.tbl.stream = stream;
                    Queue(std::move(it));
                };
                total = FetchSet(dbm, td, preview, curLine, brk, queueTable, failed);
                rowsCnt += total;
                ++tblsCnt;
                LastShowSuc = true;
                // A streamed result is in its tab already; any other goes whole (or is freed
                // when nothing goes to the screen).
                if (isScreen && td) queueTable(std::move(td), 0);
                td.reset();
            } else {
                td.reset();
                more = false;
                // ODBC hands messages as results of their own: read on past them.
                if (dbm.dcType == dcOdbc && !collected.empty()) {
                    more = true;
                    index = index > 0 ? index - 1 : 0;
                }
            }
            // 5-6 of a set: errors and messages.
            if (!dbm.lastError.empty()) {
                if (collected.empty()) {
                    AddStatementError(dbm, pSyntaxCh, L"");
                    failed = true;
                }
                dbm.lastError.clear();
            }
            AddServerMessages(dbm, collected, curLine, preview, pSyntaxCh, failed);
            // 7: the count of the set.
            if (hasSet && preview <= 0) {
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - setStart).count();
                AddMsg(cLine, CountNoun(total, L"row") + L" fetched (" + MsToDurStr(ms) + L").", 2);
                AddMsg(cLine,
                       CountNoun(total, L"row") + L" fetched" + (isExport ? L" from " + tabCapt : L".") +
                           (outFile.empty() ? L"" : L" and saved to " + outFile),
                       3);
            }
            if (!more) break;
            ++index;
        }
        // 9-11. The server's warnings of the statement (MySQL, MariaDB) are read here, on the
        // worker, once its results are all read.
        const unsigned warnings = dbm.WarningCount();
        dbm.StmtClose(false);
        bMark += TimerStop();
        if (warnings > 0) AddServerWarnings(dbm);
        if (!failed && preview <= 0 && wasDDL == 2 && IsObjectDDL(stmt0.c_str(), dbm.dbType)) wasDDL = 1;
        if (dbmsOut) ReadDbmsOutput(dbm);
        unlock();
        SyncShowResults();
        return !failed;
    } catch (...) {
        // The statement is closed and the lock given back; the worker reports the failure.
        dbm.StmtClose(false);
        bMark += TimerStop();
        dbm.canCancel = false;
        unlock();
        SyncShowResults();
        throw;
    }
}

namespace {

// The worker's store of a streamed result's later blocks: the columns of the tab's store, so
// every client fetches into it as into the first.
std::unique_ptr<TTableData> StreamStage(const TTableData& first) {
    auto s = std::make_unique<TTableData>(first.dbm);
    s->cols = first.cols;
    s->rowSize = first.rowSize;
    s->preview = first.preview;
    s->stmLine = first.stmLine;
    return s;
}

// Moves the fetched row buffers out of the stage (which starts empty again). A block that grew
// past the store's 16 MiB went to a data file of the stage: its rows are read back from there.
void TakeStaged(TTableData& stage, std::vector<TRawData>& out) {
    if (!stage.HasDataFile()) {
        out.reserve(out.size() + stage.raw.size());
        for (TRawData& r : stage.raw) out.push_back(std::move(r));
    } else {
        for (int id = 0; id < stage.FetchedCnt(); ++id) {
            size_t size = 0;
            if (const uint8_t* p = stage.RawData(id, &size)) out.emplace_back(p, p + size);
        }
        stage.Clear();
    }
    stage.raw.clear();
    stage.rows.clear();
    stage.fetchedBytes = 0;
}

} // namespace

int TTableShow::FetchSet(TDBManager& dbm, std::unique_ptr<TTableData>& td, int preview, int curLine,
                         std::atomic<bool>& brk,
                         const std::function<void(std::unique_ptr<TTableData>, uint64_t)>& queueTable, bool& failed) {
    using clock = std::chrono::steady_clock;
    const bool stream = isScreen && preview <= 0 && !excelSheet && host_ && host_->Streams(*this);
    td->fetchCnt = preview > 0 || excelSheet ? kPreviewRows : stream ? kFirstRound : kBlockRows;
    int total = 0;
    std::unique_ptr<TTableData> stage; // the worker's own store once td went to its tab
    uint64_t id = 0;
    std::vector<TRawData> pending; // rows of the stream not yet queued
    clock::time_point firstRows{}, handed{};
    const auto postShow = [&] {
        if (!showPosted_.exchange(true)) host_->PostShow(*this);
    };
    const auto queueRows = [&](bool ended, bool fetchFailed, const std::wstring& why) {
        TItem it;
        it.isRows = true;
        it.rows.stream = id;
        it.rows.rows = std::move(pending);
        pending.clear();
        it.rows.ended = ended;
        it.rows.failed = fetchFailed;
        it.rows.fetchError = why;
        Queue(std::move(it));
        postShow();
        handed = clock::now();
    };
    {
        TNoLog quiet(dbm);
        // The rows stream while the server still works on the statement: Stop may cancel it
        // meanwhile (a client's cancel is made for another thread), or a server that pauses
        // between rows would hold the worker until its next row.
        struct TCancellable {
            TDBManager& d;
            explicit TCancellable(TDBManager& m) : d(m) { d.canCancel = true; }
            ~TCancellable() { d.canCancel = false; }
        } cancellable{dbm};
        bool ended = false;
        while (!brk && dbm.lastError.empty()) {
            TTableData& f = stage ? *stage : *td;
            const int fetched = f.Fetch();
            int n = fetched;
            if (n < 0) {
                AddMsg(curLine, CountNoun(-n, L"row") + L" deallocated from memory.", 0);
                break;
            }
            if (excelSheet && (n > 0 || total == 0)) {
                // The block goes into the sheet below the rows so far, and the store is emptied
                // so that memory holds one block at a time.
                n = SaveToExcel(f, *excelSheet, total, &brk);
                f.Clear();
                if (n > 0) {
                    const size_t slash = outFile.find_last_of(L"\\/");
                    AddMsg(cLine,
                           L"Saving to " + (slash == std::wstring::npos ? outFile : outFile.substr(slash + 1)) + L" (" +
                               CountNoun(total + n, L"row") + L")",
                           2);
                }
            }
            total += n;
            if (n > 0 && OnRowsFetched) OnRowsFetched(total);
            ended = fetched == 0; // a block the sheet took only in part is no end
            if (excelSheet && n < fetched) break;
            if (stream && n > 0 && !f.fetchFailed) {
                const clock::time_point now = clock::now();
                if (!stage) {
                    // The tab is made with the first rows as soon as a screenful came, or the
                    // server is slow to send more: the rest follows while the user reads.
                    if (firstRows == clock::time_point{}) firstRows = now;
                    if (total >= kFirstRows || now - firstRows >= kFirstWait) {
                        stage = StreamStage(*td);
                        stage->fetchCnt = kStreamRound;
                        id = ++nextStream_;
                        queueTable(std::move(td), id);
                        postShow();
                        handed = now;
                    }
                } else {
                    TakeStaged(*stage, pending);
                    if (pending.size() >= size_t(kBlockRows) || now - handed >= kStreamWait)
                        queueRows(false, false, {});
                }
            }
            if (stage && StreamGone(id)) break; // its tab was closed: nobody reads the rest
            if (preview > 0 || n == 0) break;
        }
        // Stopped while the rows stream: the rows so far are kept, and the server is told to
        // stop sending, so that closing the statement does not read the rest first.
        if ((brk || (stage && StreamGone(id))) && !ended) dbm.StmtCancel();
    }
    TTableData& last = stage ? *stage : *td;
    // A fetch that broke off is no complete result: say so rather than show a shorter table
    // as if it were all.
    std::wstring why;
    const bool fetchFailed = last.fetchFailed || !dbm.lastError.empty();
    if (fetchFailed) {
        why = !last.fetchError.empty() ? last.fetchError
              : dbm.lastError.empty()  ? std::wstring(L"the client failed to read the rows.")
                                       : dbm.lastError;
        AddMsg(cLine, L"Fetching stopped after " + CountNoun(total, L"row") + L": " + why, 0);
        failed = true;
        dbm.lastError.clear();
    }
    if (excelSheet && !brk) FormatExcelSheet(*excelSheet, total, last.ColsCnt());
    if (stage) {
        TakeStaged(*stage, pending);
        queueRows(true, fetchFailed, why);
    }
    return total;
}

void TTableShow::PGgetStdoutFile() { pgCopyData = host_ ? host_->CopyFileDialog(*this) : std::wstring(); }

void TTableShow::PGgetInput() {
    std::wstring stmt = pgCopyData;
    CompactBlanks(stmt, 60, true);
    pgCopyData.clear();
    std::wstring text;
    if (host_ && host_->CopyInputDialog(*this, L"Standard Input (" + stmt + L")", text)) pgCopyData = text;
}

void TTableShow::CopyExchange(TDBManager& dbm, bool& failed) {
    auto* pg = dynamic_cast<TPGNative*>(&dbm);
    if (!pg) return;
    std::wstring data;
    bool asked = false;
    for (int round = 0; round < 16; ++round) {
        // After the user chose a file in a dialog that asked before replacing, it is replaced.
        const TPGCopyState st = pg->CopyState(data, asked);
        if (st == pgcsNone) {
            if (!data.empty()) {
                AddMsg(cLine, data, 0);
                failed = true;
            }
            return;
        }
        const bool out = st == pgcsNeedOutFile;
        if (!out && scriptCopyData) { // the script's own data lines
            data = std::move(*scriptCopyData);
            scriptCopyData.reset();
            if (data.empty()) data = L"\\.\n"; // no rows: still ends the COPY as sent
            continue;
        }
        pgCopyData = out ? std::wstring() : dbm.stmt_txt;
        if (!(threadWnd && host_ && host_->AskCopy(*this, out))) {
            if (out)
                PGgetStdoutFile();
            else
                PGgetInput();
        }
        data = std::move(pgCopyData);
        pgCopyData.clear();
        asked = out;
        if (data.empty()) {
            // Refused: the COPY is dropped without an error and the statement goes on.
            if (pg->stmt) pg->stmt->NextResult();
            return;
        }
    }
}

void TTableShow::AddServerWarnings(TDBManager& dbm) {
    // SHOW WARNINGS: Level ("Error", "Warning", "Note"), Code, Message.
    std::unique_ptr<TTableData> t;
    {
        TNoLog quiet(dbm);
        t = ExecQueryTable(dbm, L"SHOW WARNINGS", 0);
    }
    dbm.lastError.clear();
    if (!t || t->ColsCnt() < 3) return;
    for (int r = 0; r < t->RowsCnt(); ++r) {
        const std::wstring level = t->GetCell(0, r);
        const int kind = EqualAsciiText(level, L"Error") ? 0 : EqualAsciiText(level, L"Warning") ? 1 : 2;
        AddMsg(cLine, level + L" " + t->GetCell(1, r) + L": " + t->GetCell(2, r), kind);
    }
}

bool TTableShow::StartDbmsOutput(TDBManager& dbm) {
    if (dbm.dbType == dbOracle) {
        TNoLog quiet(dbm);
        const bool ok = dbm.Execute(L"BEGIN DBMS_OUTPUT.ENABLE; END;", true, false);
        dbm.StmtClose(false);
        dbm.lastError.clear();
        return ok;
    }
    if (!ExecCheckErrors(dbm, L"BEGIN DBMS_OUTPUT.ENABLE; END;")) {
        dbm.StmtClose(false);
        dbm.lastError.clear();
        return false;
    }
    dbm.StmtClose(false);
    {
        TNoLog quiet(dbm);
        (void)dbm.Execute(L"DROP VARIABLE qv_dbms_output;", true, false); // none yet: an expected failure
        dbm.StmtClose(false);
    }
    const bool ok = dbm.ExecNonQuery(L"CREATE VARIABLE qv_dbms_output VARCHAR(1000)");
    dbm.lastError.clear();
    return ok;
}

void TTableShow::ReadDbmsOutput(TDBManager& dbm) {
    const bool ora = dbm.dbType == dbOracle;
    const wchar_t* getLine =
        ora ? L"DECLARE c INT; l VARCHAR2(1000); BEGIN DBMS_SESSION.SET_CONTEXT('CLIENTCONTEXT', 'qv_dbms_output', "
              L"NULL); DBMS_OUTPUT.GET_LINE(l, c); IF c = 0 THEN IF l IS NULL THEN l := ' '; END IF; "
              L"DBMS_SESSION.SET_CONTEXT('CLIENTCONTEXT', 'qv_dbms_output', l); END IF; END;"
            : L"BEGIN DECLARE status INT; CALL DBMS_OUTPUT.GET_LINE(qv_dbms_output, status); IF status = 0 AND "
              L"qv_dbms_output IS NULL THEN SET qv_dbms_output = ' '; END IF; END;";
    const wchar_t* readLine =
        ora ? L"SELECT SYS_CONTEXT('CLIENTCONTEXT', 'qv_dbms_output') FROM dual" : L"SELECT qv_dbms_output FROM DUAL";
    TNoLog quiet(dbm);
    for (int n = 0; n < kMaxDbmsOutputLines; ++n) {
        const bool ran = dbm.Execute(getLine, true, false);
        dbm.StmtClose(false);
        if (!ran) break;
        bool ok = false;
        std::wstring line = ExecQueryText(dbm, readLine, &ok);
        if (!ok || line.empty()) break;
        AddMsg(-1, line, 5);
    }
    dbm.lastError.clear();
    (void)dbm.Execute(L"BEGIN DBMS_OUTPUT.DISABLE; END;", true, false);
    dbm.StmtClose(false);
    if (!ora) {
        (void)dbm.Execute(L"DROP VARIABLE qv_dbms_output;", true, false);
        dbm.StmtClose(false);
    }
    dbm.lastError.clear();
}

} // namespace qv
