// Data transfer and script output: the rows of a project's tables copied from a source
// connection to a target one in blocks of kBlockRows rows (read from a source that streams, each
// block inserted and dropped before the next is fetched, so a table of any size is copied in
// bounded memory), the same transfer as a script for the target, and a test-data project as a
// script of CREATE, TRUNCATE and INSERT statements. Scripts are written beside their file and
// renamed over it at the end.
#include <filesystem>

#include "datatools/DgInsert.h"
#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/ExportWriter.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Copies rows of a project's tables from one connection to another, or writes them as a script in
// the target's dialect. In a transfer each table goes through the same steps: build the query,
// open it, swap the table over to its target names, handle the rows block by block, then swap
// back. The swap is undone on the way out through an exception too, since the project lives on
// after the run. The run's helper carries progress, log and stop requests, and errProcType decides
// how far a script goes on after rows that could not be written.
bool IsTSqlKind(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }

// Ends a statement the way the dialect's script tools expect: a slash on its own line for Oracle,
// GO on its own line for the T-SQL kinds, a semicolon for the others.
void WriteTerminator(IExportWriter& w, TDbType t) {
    if (t == dbOracle) {
        w.WriteWideStr(L";");
        w.NewLine(1);
        w.WriteWideStr(L"/");
        w.NewLine(1);
    } else if (IsTSqlKind(t)) {
        w.NewLine(1);
        w.WriteWideStr(L"GO");
        w.NewLine(1);
    } else {
        w.WriteWideStr(L";");
        w.NewLine(1);
    }
    w.NewLine(1);
}

void WriteHeading(IExportWriter& w, const std::wstring& path) {
    w.WriteWideStr(L"/* " + path + L" */");
    w.NewLine(2);
}

// The totals and the loops both ask this, so the progress counts only the tables that are really
// worked on.
bool HasTarget(const TdgTable& t) { return !t.name.empty(); }

// The script's file: the writer keeps the new version beside the name until Commit puts it in
// place; a script that ends early (an exception, a stop) leaves the earlier file as it was.
class TScriptFile {
public:
    TScriptFile(const std::wstring& name, int codePage) : writer(MakeExportWriter(name, codePage)) {}
    // Throws EExportFileError with the system's reason when the file cannot be put in place.
    void Commit() {
        writer->Commit();
        // Frees the writer, so a reference to it must not be used after the commit.
        writer.reset();
    }
    PExportWriter writer;
};

// Switches a manager's statement logging off for as long as it lives.
struct TQuietSource {
    // Counts up instead of setting a flag, so several scopes may overlap on one manager. Null is
    // accepted; a real manager must outlive this object, as the destructor still writes to it.
    explicit TQuietSource(TDBManager* m) : m_(m) {
        if (m_) ++m_->noLogCnt;
    }
    ~TQuietSource() {
        if (m_) --m_->noLogCnt;
    }
    TDBManager* m_;
};

} // namespace

// A createTbls of 0 writes no CREATE, 2 writes the conditional form and other values the plain
// one. TRUNCATE comes second because the table has to exist by then.
void TdgProject::WriteTableDDL(IExportWriter& w, TdgTable& table, TDbType dbType, uint32_t srvVsn) {
    if (createTbls != 0) {
        w.WriteWideStr(table.SQLCreate(dbType, srvVsn, createTbls == 2));
        WriteTerminator(w, dbType);
    }
    if (table.truncate) {
        w.WriteWideStr(table.SQLTruncate(dbType, srvVsn, false));
        WriteTerminator(w, dbType);
    }
}

// GO closes the batch for the T-SQL kinds; for the others COMMIT keeps the inserted rows where the
// client does not commit by itself.
void TdgProject::WriteBatchEnd(IExportWriter& w, TDbType dbType) {
    w.WriteWideStr(IsTSqlKind(dbType) ? L"GO" : L"COMMIT;");
    w.NewLine(1);
    w.NewLine(1);
}

// Besides returning the query this changes the table: columns that are not copied become gtSkip
// and the others get their place in the result. It has to run before SQLCreate, which leaves out
// gtSkip columns.
std::wstring TdgProject::BuildSourceQuery(TDbType dbType, TdgTable& table) {
    std::wstring list;
    int pos = 0;
    for (auto& c : table.Columns) {
        if (!c->dst_column.empty() && c->genType == gtData) {
            list += (list.empty() ? L"" : L",") + DelimName(c->name, dbType);
            // The index counts places in the SELECT list, not in the table: of a, b and c with b
            // unmapped, a gets 0 and c gets 1.
            c->data_index = pos++;
        } else {
            c->genType = gtSkip;
        }
    }
    // The limits as the user gave them: the table's own, and the project's for every table.
    int64_t limit = table.rowsToTransfer > 0 ? table.rowsToTransfer : 0;
    // The smaller of the limits that are set wins: 500 for the table and 100 for the project give
    // 100, as do 0 and 100. Two zeros mean no limit.
    if (dtScope > 0 && (limit == 0 || dtScope < limit)) limit = dtScope;
    const std::wstring text = list + L" FROM " + DelimQualName(table.objPath, dbType, false);
    if (limit <= 0) return L"SELECT " + text;
    const std::wstring n = std::to_wstring(limit);
    // The dialects put the row limit in different places, before the columns, as a condition or at
    // the end. LIMIT serves the kinds not named, such as MySQL, PostgreSQL and SQLite.
    switch (dbType) {
        case dbOracle:
            return L"SELECT " + text + L" WHERE rownum <= " + n;
        case dbSqlServer:
        case dbSybASE:
        case dbTeradata:
            return L"SELECT TOP " + n + L" " + text;
        case dbDB2:
            return L"SELECT " + text + L" FETCH FIRST " + n + L" ROWS ONLY";
        case dbSybASA:
            // The order makes the choice of rows depend on the first selected column.
            return L"SELECT TOP " + n + L" " + text + L" ORDER BY 1";
        case dbAccess:
            return L"SELECT TOP " + n + L" " + text;
        default:
            return L"SELECT " + text + L" LIMIT " + n;
    }
}

// Reads through a clone of the source connection, so the caller's own statement is left alone. A
// table whose query fails is logged and passed over, and the run goes on with the next one unless
// it is stopping.
bool TdgProject::MoveData(TDBManager& srcDbm, TDBManager& destDbm, const TRunArgs& a) {
    int total = 0;
    for (auto& t : Tables)
        if (HasTarget(*t)) total += t->rowCount;
    auto helper = std::make_unique<TProcessHelper>(saveLog, logFile, fileName, a.logProc, total, nullptr, a.logMemo);
    // Process is a bare pointer to the local helper, which therefore has to live until EndRun has
    // been given it.
    Process = helper.get();
    if (a.toolWnd) helper->Register(cmdTransferData, L"Transfer data", a.toolWnd, a.connInfo);
    std::unique_ptr<TDBManager> source = srcDbm.Clone(false);
    const bool connected = source && source->connected && SetTarget(destDbm);
    TdgTable* swapped = nullptr;
    std::unique_ptr<TTableData> td;
    {
        TQuietSource quietSrc(source.get());
        TQuietSource quietDst(FDbm);
        Log(L"Starting data transfer process...", 64);
        try {
            if (!connected) {
                Log(L"Error connecting to the databases. " + (source ? source->lastError : std::wstring()) +
                        (FDbm ? FDbm->lastError : std::wstring()),
                    2);
            }
            for (int i = 0; connected && i <= Last(); ++i) {
                TdgTable& t = *Items(i);
                if (!HasTarget(t)) continue;
                if (Process->NeedBreak()) break;
                const std::wstring query = BuildSourceQuery(source->dbType, t);
                // Cleared so that the message below cannot show the error of an earlier table.
                source->lastError.clear();
                SwitchDatabase(t.objPath, source.get());
                td = std::make_unique<TTableData>(source.get());
                td->fetchCnt = kBlockRows;
                const bool ok = source->Execute(query, true, false) && td->PrepareFetch();
                if (!ok) {
                    Log(L"Unable to retrieve data from " + t.objPath + L". " + source->lastError, 2);
                    td.reset();
                    source->StmtClose(false);
                    if (Stopping()) break;
                    // The rows of a table that could not be read still count as done, or the
                    // progress would fall short of its total.
                    Process->IncProc(t.rowCount);
                    continue;
                }
                // From here to the second swap the table stands for its target, so validating,
                // preparing and inserting work with the target's names. swapped remembers this for
                // an exit through an exception.
                t.SwapDest(td.get());
                swapped = &t;
                t.Validate(FDbm->dbType);
                PrepareTarget(t, td.get());
                bool go = true;
                if (t.invalid) {
                    go = !Stopping();
                    Process->IncProc(t.rowCount);
                } else {
                    // The scope's calls keep a fixed order: Begin, Insert for each block, End,
                    // then Finish, whose result decides whether the next table is started.
                    TInsertScope scope(*this, t);
                    scope.Begin();
                    int64_t fetched = 0;
                    for (;;) {
                        // Zero or less ends the loop both after the last row and on an error;
                        // fetchFailed tells the two apart afterwards.
                        const int n = td->Fetch();
                        if (n <= 0) break;
                        fetched += n;
                        Log(CountNoun(fetched, L"record") + L" fetched from table " + t.name, 1);
                        scope.Insert(td.get());
                        td->Clear();
                        if (Process->Terminated() || scope.Stopped()) break;
                    }
                    if (td->fetchFailed) Log(L"Unable to retrieve data from " + t.name + L". " + td->fetchError, 2);
                    scope.End();
                    go = scope.Finish() && !Process->Terminated();
                    // With 1000 rows announced and 800 fetched, the remaining 200 are added here
                    // so that the total is still met.
                    if (fetched < t.rowCount) Process->IncProc(int(t.rowCount - fetched));
                }
                t.SwapDest(td.get());
                swapped = nullptr;
                td.reset();
                source->StmtClose(false);
                if (!go) break;
            }
        } catch (const std::exception& e) {
            if (!Process->Halted()) Log(L"Exception: " + ExceptionText(e), 2);
        }
        // Still set only when an exception left the loop between the two swaps; the table gets its
        // source names back.
        if (swapped) swapped->SwapDest(nullptr);
        td.reset();
        if (source) source->StmtClose(false);
    }
    // Freed only after the block, because quietSrc lowers the clone's counter when the block ends.
    source.reset();
    return EndRun(helper, L"Data transfer process completed.");
}

// Here SetTarget receives the connection that is read, so FDbm is the source. The destination
// manager supplies its kind and version for the wording of the script, and no rows are sent to it.
bool TdgProject::SaveMoveDataScript(const std::wstring& file, TDBManager& dbm, TDBManager& dstDbm, const TRunArgs& a) {
    const TDbType dstType = dstDbm.dbType;
    const uint32_t dstVsn = dstDbm.ServerVsn ? dstDbm.ServerVsn : (dstDbm.connected ? dstDbm.GetServerVsn() : 0);
    int total = 0;
    for (auto& t : Tables)
        if (HasTarget(*t)) total += t->rowCount;
    auto helper = std::make_unique<TProcessHelper>(saveLog, logFile, file, nullptr, total, nullptr, a.logMemo);
    Process = helper.get();
    if (a.toolWnd) helper->Register(cmdTransferData, L"Save transfer data as script", a.toolWnd, a.connInfo);
    TdgTable* swapped = nullptr;
    std::unique_ptr<TTableData> td;
    {
        std::unique_ptr<TScriptFile> script;
        const bool connected = SetTarget(dbm);
        TQuietSource quiet(FDbm);
        Log(L"Starting transfer data scripting process...", 64);
        try {
            script = std::make_unique<TScriptFile>(file, codePage);
            IExportWriter& w = *script->writer;
            bool complete = connected;
            for (int i = 0; connected && i <= Last(); ++i) {
                TdgTable& t = *Items(i);
                if (!HasTarget(t)) continue;
                if (Process->NeedBreak()) {
                    complete = false;
                    break;
                }
                int64_t fetched = 0, written = 0;
                const std::wstring query = BuildSourceQuery(FDbm->dbType, t);
                FDbm->lastError.clear();
                SwitchDatabase(t.objPath);
                td = std::make_unique<TTableData>(FDbm);
                td->fetchCnt = kBlockRows;
                if (!(FDbm->Execute(query, true, false) && td->PrepareFetch())) {
                    Log(L"Error selecting table. " + FDbm->lastError, 2);
                    td.reset();
                    if (Stopping()) break;
                    Process->IncProc(t.rowCount);
                    continue;
                }
                t.SwapDest(td.get());
                swapped = &t;
                WriteHeading(w, t.objPath);
                // Checked against the destination's kind, not that of the connection being read,
                // as the table's statements are written for the destination.
                t.Validate(dstType);
                WriteTableDDL(w, t, dstType, dstVsn);
                bool stop = false;
                for (;;) {
                    const int n = td->Fetch();
                    if (n <= 0) break;
                    fetched += n;
                    Log(CountNoun(fetched, L"record") + L" fetched from table " + t.name, 1);
                    TProcessHelper* h = Process;
                    // The result is the number of rows written, and one below n means that some
                    // rows of the block were left out.
                    const int done = td->MakeUpdateScript(
                        w, dstType, [h](const std::wstring& m, int k) { h->LogMsg(m, k); },
                        [h]() { return h->NeedBreak(); }, nullptr, klNone, true);
                    written += done;
                    // Counts the rows read, not those written, so rows left out still move the
                    // progress on.
                    Process->IncProc(n);
                    if (Process->Terminated()) {
                        stop = true;
                        break;
                    }
                    td->Clear();
                    if (done < n) {
                        // After a block that was not written in full, 1 ends the whole run and 3
                        // ends only this table; with other values the next block is fetched.
                        if (errProcType == 1) {
                            stop = true;
                            break;
                        }
                        if (errProcType == 3) break;
                    }
                }
                WriteBatchEnd(w, dstType);
                w.NewLine(1);
                t.SwapDest(td.get());
                swapped = nullptr;
                td.reset();
                FDbm->StmtClose(false);
                // With 2 the run ends after a table that delivered rows of which none was written;
                // a single written row is enough to go on.
                if (stop || (errProcType == 2 && fetched > 0 && written == 0)) {
                    complete = false;
                    break;
                }
            }
            (void)complete;
            script->Commit();
        } catch (const std::exception& e) {
            if (!Process->Halted()) Log(L"Exception: " + ExceptionText(e), 2);
        }
        if (swapped) swapped->SwapDest(nullptr);
        td.reset();
        if (FDbm) FDbm->StmtClose(false);
    }
    return EndRun(helper, L"Transfer data scripting process completed.");
}

// Either generates each table's rows on the spot or, without genData, writes the rows that already
// lie in Data.
void TdgProject::GenerateScript(const std::wstring& file, TDBManager& dbm, bool genData) {
    TScriptFile script(file, codePage);
    IExportWriter& w = *script.writer;
    // Drops lists left from an earlier run, so that lookups are read afresh and can take in the
    // rows generated now.
    ClearCache();
    const TDbType dbType = dbm.dbType;
    const uint32_t vsn = dbm.ServerVsn ? dbm.ServerVsn : (dbm.connected ? dbm.GetServerVsn() : 0);
    StartRandom(true);
    // Generation writes the tables it can fill; an import script the tables the import takes.
    auto written = [&](const TdgTable& t) { return genData ? !t.invalid : t.active; };
    // The statements for all tables come before the first row, so a TRUNCATE cannot remove rows
    // that the script itself has inserted.
    for (int i = Last(); i >= 0; --i)
        if (written(*Items(i))) WriteTableDDL(w, *Items(i), dbType, vsn);
    std::vector<TdgTable*> generated;
    // Clears the generated rows on every way out, exceptions included. They cannot go sooner,
    // because CacheLookup for a later table reads the Data of the earlier ones.
    struct TReset {
        std::vector<TdgTable*>& list;
        ~TReset() {
            for (TdgTable* t : list) t->Data.clear();
        }
    } reset{generated};
    for (int i = 0; i <= Last(); ++i) {
        TdgTable& t = *Items(i);
        if (!written(t)) continue;
        WriteHeading(w, t.objPath);
        // Noted before Data is cleared: only a table that came in empty has its generated rows
        // dropped at the end.
        t.needResetData = !t.HasData();
        if (genData) {
            t.Data.clear();
            // The index lets the lookup take in rows of the tables before this one, for table 2
            // those of 0 and 1. The lists must be in place before Generate makes values from them.
            t.CacheLookup(dbm, i);
            t.CacheLibData();
            t.Generate(dbType, false);
            if (t.needResetData) generated.push_back(&t);
        } else {
            // Imported rows hold one value per column of the table, as the import reads them.
            for (int k = 0; k <= t.Last(); ++k) t.Items(k)->data_index = k;
        }
        auto td = t.MakeDataTable(&dbm);
        // Process may be null here, and the script is then written without a check for a stop.
        TProcessHelper* h = Process;
        const int rows = td->RowsCnt();
        const int done = td->MakeUpdateScript(
            w, dbType, nullptr, h ? TNeedBreakProc([h]() { return h->NeedBreak(); }) : nullptr, nullptr, klNone, true);
        td.reset();
        // With 7 of 10 rows written, 1 stops here and 2 goes on; 2 stops only when none was
        // written. A table without rows stops neither.
        if ((done < rows && errProcType == 1) || (errProcType == 2 && rows > 0 && done == 0)) break;
        WriteBatchEnd(w, dbType);
        w.NewLine(1);
    }
    script.Commit();
}

} // namespace qv
