// Generation and import runs: on the caller's window thread, reporting through a process helper,
// honouring the project's options, inserting through the result-set store's batch insert.
//
// A generated table is made and inserted in blocks of kBlockRows rows, so a table of any size
// needs memory for one block; what a table needs once (the identity switch, the disabled
// triggers and constraints) is done once for the table, not per block. A row whose value does
// not convert fails as a row, under the error policy; policy 1 ends the run at the first
// failed row, policy 2 when no row of a table went in, policy 3 ends the table.
#include "datatools/DgInsert.h"
#include "datatools/DgMail.h"
#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

std::wstring QName(const TdgTable& t, TDBManager& dbm) { return DelimQualName(t.objPath, dbm.dbType, false); }

// Raises the manager's no-log count for as long as it lives; Drop ends it early.
class TQuiet {
public:
    explicit TQuiet(TDBManager* m) : m_(m) {
        if (m_) ++m_->noLogCnt;
    }
    // Drop clears the pointer, so an early Drop followed by this destructor lowers the count once
    // only. A null manager is accepted and leaves nothing to undo.
    ~TQuiet() { Drop(); }
    void Drop() {
        if (m_) --m_->noLogCnt;
        m_ = nullptr;
    }

private:
    TDBManager* m_;
};

} // namespace

void TdgProject::Log(const std::wstring& msg, int type) {
    // Without a running process helper the message is discarded, so Log may be called outside a
    // run.
    if (Process) Process->LogMsg(msg, type);
}

// Ends a run in one of two ways and must be the caller's last use of the project. False means that
// the project has deleted itself, so no member may be touched afterwards; true means that it lives
// on with its target released.
bool TdgProject::EndRun(std::unique_ptr<TProcessHelper>& helper, const wchar_t* completed) {
    if (helper->Halted()) {
        // The window that started the run is gone and left the project to it.
        helper.reset();
        Process = nullptr;
        delete this;
        return false;
    }
    // The closing message needs Process, so it is logged before the pointer is cleared and the
    // helper destroyed.
    Log(completed, 64);
    Process = nullptr;
    helper.reset();
    ReleaseTarget();
    return true;
}

// ---- one table's insert ---------------------------------------------------------------------

TInsertScope::~TInsertScope() {
    // This is the path taken when an insert throws between Begin and End. A destructor that let an
    // exception out during unwinding would terminate the program, hence the catch. After a normal
    // End both flags are false and this call does nothing.
    try {
        End();
    } catch (const std::exception&) {
        // seam-check: allow empty-catch — the clean-up's statements report through the log.
    }
}
// Readies the table for explicit inserts and records in identity_ and disabled_ what was changed,
// so that End undoes just that. The right database must be current before any statement here runs.
void TInsertScope::Begin() {
    TDBManager& dbm = *p_.FDbm;
    p_.SwitchDatabase(t_.objPath);
    if (dbm.dbType == dbSqlServer) {
        const std::wstring db = DbNameOfQualName(t_.objPath);
        const std::wstring sql = L"SELECT name FROM " + (db.empty() ? L"" : DelimName(db, dbm.dbType) + L".") +
                                 L"sys.columns WHERE  [object_id] = OBJECT_ID(" +
                                 QuotedSqlStr(DelimQualName(t_.objPath, dbm.dbType, false), dbm.dbType) +
                                 L") AND is_identity = 1";
        bool ok = false;
        const std::wstring idCol = TrimStr(ExecQueryText(dbm, sql, &ok));
        if (ok && !idCol.empty())
            for (TdgColumn* c : t_.selCols)
                if (EqualIdentText(c->name, idCol)) identity_ = true;
        if (identity_)
            identity_ = ExecSql(dbm, L"SET IDENTITY_INSERT " + QName(t_, dbm) + L" ON", true, nullptr, nullptr);
    }
    if (p_.disTrg || p_.disCon) {
        // Set before the call, so that if disabling throws halfway, End still runs the enabling
        // step.
        disabled_ = true;
        EnableConstraints(dbm, t_.objPath, L"", false, p_.disCon, p_.disTrg,
                          [&](const std::wstring& m, int k) { p_.Process->LogMsg(m, k); });
    }
}
// Reverses Begin and may be called repeatedly. SQL Server allows IDENTITY_INSERT to be on for one
// table per session at a time, so leaving it on here would make the next table's switch fail.
void TInsertScope::End() {
    if (!identity_ && !disabled_) return;
    TDBManager& dbm = *p_.FDbm;
    TNoLog quiet(dbm);
    if (identity_) (void)ExecSql(dbm, L"SET IDENTITY_INSERT " + QName(t_, dbm) + L" OFF", true, nullptr, nullptr);
    if (disabled_)
        EnableConstraints(dbm, t_.objPath, L"", true, p_.disCon, p_.disTrg,
                          [&](const std::wstring& m, int k) { p_.Process->LogMsg(m, k); });
    // Cleared last: if a step above throws, the flags stay set and the destructor tries the
    // clean-up once more.
    identity_ = disabled_ = false;
}
// Inserts one block and adds its outcome to the scope's and the project's totals. Given no td, it
// builds one from the table's own rows, and failed counts the rows that did not convert and so
// never reach the database. The scope can take many blocks between Begin and End; the caller has
// to look at stopped after each.
void TInsertScope::Insert(TTableData* td) {
    std::unique_ptr<TTableData> own;
    int failed = 0;
    if (!td) {
        own = t_.MakeDataTable(p_.FDbm, &failed, nullptr);
        td = own.get();
        // Policies 1 and 3 stop at the first row that failed, converting or inserting.
        if (failed > 0 && (p_.errProcType == 1 || p_.errProcType == 3)) stopped = true;
    }
    TProcessHelper* h = p_.Process;
    const int rows = td->RowsCnt();
    int inserted = 0;
    // Under policy 1 a conversion failure keeps the whole block out, including its good rows.
    // Under policy 3 the rows that did convert are still inserted, and only later blocks are
    // dropped.
    if (!(stopped && p_.errProcType == 1)) {
        inserted = td->ExecInsertDML(
            *p_.FDbm, p_.commitRows, p_.errProcType, [h](const std::wstring& m, int k) { h->LogMsg(m, k); },
            [h](int steps, bool& brk) { h->LogProgress(steps, brk); }, p_.insKind, p_.maxSQLSize);
    } else if (h) {
        // No insert reports progress for these rows, so they are stepped over here to keep the bar
        // in line with the total.
        h->IncProc(rows);
    }
    if (h && failed) h->IncProc(failed);
    // Say a block of 100 has 5 rows that do not convert, and 90 of the other 95 go in: offered
    // grows by 100, inserted by 90 and the failed count by 95 + 5 - 90 = 10. Rows that were held
    // back count as failed too.
    offered += rows + failed;
    this->inserted += inserted;
    p_.stats.inserted += inserted;
    p_.stats.failed += rows + failed - inserted;
    // A shortfall caused by the user ending the run is not an error stop, so Terminated keeps
    // stopped as it was and the policy messages of Finish stay out of the log.
    if (inserted < rows && (p_.errProcType == 1 || p_.errProcType == 3) && !(h && h->Terminated())) stopped = true;
}
// Turns the totals into the verdict on the run, so it belongs after the last Insert. False ends
// the run. Policy 3 only logs, because its stop is limited to the table.
bool TInsertScope::Finish() {
    const int policy = p_.errProcType;
    // The offered test lets an empty table pass: with no rows to insert, zero inserted is no
    // failure.
    if (policy == 2 && inserted == 0 && offered >= 1) {
        p_.Process->LogMsg(L"No records inserted. Processing aborted.", 3);
        return false;
    }
    if (policy == 3 && inserted < offered && stopped) {
        p_.Process->LogMsg(
            std::wstring(inserted == 0 ? L"No records inserted. " : L"") + L"Processing of table stopped on error.", 3);
    }
    if (policy == 1 && stopped) {
        p_.Process->LogMsg(L"Processing stopped on error.", 3);
        return false;
    }
    return true;
}

bool TdgProject::InsertTableData(TdgTable& table, TTableData* td) {
    TInsertScope scope(*this, table);
    scope.Begin();
    scope.Insert(td);
    // Called explicitly so that triggers, constraints and the identity switch are restored before
    // Finish logs its verdict; the destructor covers only the exception path.
    scope.End();
    return scope.Finish();
}

// ---- preparing a target table ---------------------------------------------------------------

void TdgProject::PrepareTarget(TdgTable& table, TTableData* td) {
    TDBManager& dbm = *FDbm;
    SwitchDatabase(table.objPath);
    const std::wstring name = QName(table, dbm);
    std::wstring sql;
    bool creating = false;
    // Builds the CREATE text without running it. Both callers do this before dropping anything, so
    // a definition that cannot be scripted leaves the existing table in place.
    auto createText = [&]() -> bool {
        try {
            sql = table.SQLCreate(dbm.dbType, FSrvVsn, false);
            return true;
        } catch (const std::exception& e) {
            Log(L"Error creating table. " + ExceptionText(e), 2);
            table.invalid = true;
            return false;
        }
    };
    if (table.invalid || table.reCreate) {
        if (createTbls == 0) {
            Log(L"Table " + table.objPath + L" not found, but \"Create Tables\" parameter is set to \"Never\".", 3);
            return;
        }
        if (!createText()) return;
        // An invalid table has nothing to drop; one marked reCreate does.
        if (!table.invalid) (void)ExecSql(dbm, L"DROP TABLE " + name, true, nullptr, nullptr);
        creating = true;
    } else if (table.truncate) {
        sql = table.SQLTruncate(dbm.dbType, FSrvVsn, false);
    } else if (createTbls == 1) {
        if (!createText()) return;
        if (!sql.empty() && ExecSql(dbm, L"DROP TABLE " + name, true, nullptr, nullptr))
            Log(L"Table " + table.objPath + L" dropped.", 4);
        creating = true;
    }
    if (!sql.empty()) {
        bool ok = ExecSql(dbm, sql, true, nullptr, nullptr);
        // TRUNCATE can be refused where a plain delete is allowed, for instance on a table that a
        // foreign key refers to, so the table's alternative statement is tried before giving up. A
        // failed CREATE gets no second try.
        if (!ok && StartsAsciiText(sql, L"TRUNCATE"))
            ok = ExecSql(dbm, table.SQLTruncate(dbm.dbType, FSrvVsn, true), true, nullptr, nullptr);
        if (ok) {
            Log(L"Table " + table.objPath + (creating ? L" created." : L" truncated."), 4);
            // Clearing the flag is what lets a table that was missing at the start take part in
            // the insert.
            table.invalid = false;
        } else {
            Log(L"Error " + std::wstring(creating ? L"creating" : L"truncating") + L" table. " + dbm.lastError, 2);
            table.invalid = true;
        }
    }
    // Over ODBC and ADO.NET the sizes the driver reports for the real table replace those in td. A
    // column is matched by name and also by storage kind, since a size taken from a different kind
    // would not fit its buffer. Without td the step is skipped.
    if (td && (dbm.dcType == dcOdbc || dbm.dcType == dcAdoNet)) {
        TDescArr d;
        TNoLog quiet(dbm);
        if (dbm.Describe(L"select * from " + name, d))
            for (const TDescRec& r : d)
                for (TDescRec& c : td->cols)
                    if (EqualIdentText(c.colName, r.colName) && c.rawStorage == r.rawStorage) {
                        c.precision = r.precision;
                        c.decimals = r.decimals;
                        c.colSize = r.colSize;
                        c.colLen = r.colLen;
                    }
        dbm.StmtClose(false);
    }
}

// ---- generation -----------------------------------------------------------------------------

// One table of a generation run: false ends the run.
bool TdgProject::GenerateTable(TdgTable& t, TDbType dbType) {
    // A table that cannot be checked or generated is logged and normally passed over with true, so
    // the following tables still run; Stopping() decides whether such an error ends everything.
    // Each early exit first steps the progress by the rows it will not make.
    TDBManager& dbm = *FDbm;
    Log(L"Running data generation for table " + t.objPath + L".", 0);
    if (t.skipNotEmpty) {
        SwitchDatabase(t.objPath);
        bool ok = false;
        const std::wstring n = TrimStr(ExecQueryText(dbm, L"SELECT COUNT(*) FROM " + QName(t, dbm), &ok));
        if (!ok) {
            Log(L"Error checking empty status.", 2);
            if (Stopping()) return false;
            Process->IncProc(t.rowCount);
            return true;
        }
        if (n != L"0") {
            Log(L"Table is not empty; data generation skippped.", 1);
            Process->IncProc(t.rowCount);
            return true;
        }
    }
    // Noted before Data is cleared, because it decides at the end whether the table gets a preview
    // back.
    const bool hadData = t.HasData();
    std::vector<std::vector<TVariant>> preview;
    bool inserted = true;
    try {
        t.Data.clear();
        t.CacheLookup(dbm, 0);
        t.CacheLibData();
        // Declared before BeginGenerate so that EndGenerate runs on every way out, including an
        // exception from BeginGenerate itself. Being older than scope, it is destroyed after it,
        // so triggers and constraints are restored first.
        struct TEnd {
            TdgTable& t;
            ~TEnd() { t.EndGenerate(); }
        } end{t};
        const int64_t rows = t.BeginGenerate(dbType, t.rowCount < 0 ? 0 : t.rowCount);
        // BeginGenerate may settle on fewer rows than asked for. With 1000 requested and 600
        // possible, the missing 400 are counted as progress at once.
        if (rows < t.rowCount) Process->IncProc(int(t.rowCount - rows));
        TInsertScope scope(*this, t);
        scope.Begin();
        for (int64_t first = 0; first < rows; first += kBlockRows) {
            // The last block is cut to what remains: if kBlockRows were 1000, 2500 rows would go
            // as 1000, 1000 and 500.
            const int64_t n = std::min<int64_t>(kBlockRows, rows - first);
            t.GenerateRows(dbType, first, n);
            // Copied while the first block is at hand, and limited to 100 rows, so the preview
            // stays small however large the table is.
            if (hadData && first == 0)
                preview.assign(t.Data.begin(), t.Data.begin() + std::min<size_t>(100, t.Data.size()));
            scope.Insert(nullptr);
            if (Process->Terminated()) break;
            if (scope.stopped) {
                // The blocks not made still belong to the progress total. With 2500 rows in blocks
                // of 1000, a stop in the first block adds 1500.
                Process->IncProc(int(rows - first - n));
                break;
            }
        }
        scope.End();
        inserted = scope.Finish();
    } catch (const EdgValidate& e) {
        std::wstring msg = e.message;
        if (e.table && e.column)
            msg = L"Column " + e.table->objPath + L"." + e.column->name + L": " + e.message;
        else if (e.table)
            msg = L"Table " + e.table->objPath + L": " + e.message;
        Log(msg, 2);
        t.Data.clear();
        if (Stopping()) return false;
        Process->IncProc(t.rowCount);
        return true;
    } catch (const std::exception& e) {
        Log(L"Exception: " + ExceptionText(e), 2);
        t.Data.clear();
        if (Stopping()) return false;
        Process->IncProc(t.rowCount);
        return true;
    } catch (...) {
        // A failure without an error object (a source's callback may throw anything).
        Log(L"Error generating values.", 2);
        t.Data.clear();
        if (Stopping()) return false;
        Process->IncProc(t.rowCount);
        return true;
    }
    // A preview made before the run stays visible, its rows now the ones the run made.
    if (hadData)
        t.Data = std::move(preview);
    else
        t.Data.clear();
    if (!inserted) return false;
    Log(L"Data generation finished for table " + t.objPath + L".", 0);
    return true;
}

// Runs in a fixed order: helper, target, emptying, seeding, generating, report, EndRun. Process
// points at the local helper throughout, so everything that logs has to happen before EndRun. An
// exception ends the work but not the closing steps.
bool TdgProject::Generate(TDBManager& dbm, const TRunArgs& a) {
    int total = 0;
    for (auto& t : Tables)
        if (!t->invalid) total += t->rowCount;
    auto helper =
        std::make_unique<TProcessHelper>(saveLog, logFile, fileName, a.logProc, total, a.extProcess, a.logMemo);
    Process = helper.get();
    if (a.toolWnd) helper->Register(cmdTestDataGenerator, L"Generate test data", a.toolWnd, a.connInfo);
    const bool connected = SetTarget(dbm);
    // Made after SetTarget, so that it counts on the manager the run will use; FDbm may be null
    // when connecting failed.
    TQuiet quiet(FDbm);
    Log(L"Starting data generation process...", 64);
    try {
        if (!connected) {
            Log(L"Error connecting to the target database. " + (FDbm ? FDbm->lastError : std::wstring()), 2);
        } else {
            bool go = true;
            // All tables are emptied before any is filled, and in reverse order, so that rows
            // which refer to another table go before the rows they refer to.
            for (int i = Last(); i >= 0 && go; --i) {
                TdgTable& t = *Items(i);
                if (t.invalid) continue;
                if (Process->NeedBreak()) {
                    go = false;
                    break;
                }
                // A table with skipNotEmpty is not emptied, since that would defeat its check for
                // existing rows in GenerateTable.
                if (!t.truncate || t.skipNotEmpty) continue;
                SwitchDatabase(t.objPath);
                const std::wstring n = QName(t, *FDbm);
                // DELETE is the fallback for tables where TRUNCATE is refused, such as those
                // referenced by a foreign key.
                bool ok = ExecSql(*FDbm, L"TRUNCATE TABLE " + n, true, nullptr, nullptr) ||
                          ExecSql(*FDbm, L"DELETE FROM " + n, true, nullptr, nullptr);
                if (!ok) {
                    Log(L"Error truncating table. " + FDbm->lastError, 2);
                    if (Stopping()) go = false;
                    continue;
                }
                Log(L"Table " + t.objPath + L" truncated.", 4);
            }
            StartRandom(true);
            // Logged so that a run seeded from the clock can be repeated by entering the same
            // number as the project's seed.
            if (go) Log(L"Random seed: " + std::to_wstring(FSeed), 0);
            for (int i = 0; i <= Last() && go; ++i) {
                TdgTable& t = *Items(i);
                if (t.invalid) continue;
                if (Process->NeedBreak()) break;
                // The run goes on only if the table's verdict allows it and the user has not ended
                // the process.
                go = GenerateTable(t, FDbm->dbType) && !Process->Terminated();
            }
        }
    } catch (const std::exception& e) {
        if (!Process->Halted()) Log(L"Exception: " + ExceptionText(e), 2);
    }
    // Must come before EndRun, which can delete the project or release the target; the destructor
    // would otherwise reach for the manager after that.
    quiet.Drop();
    // A halted run has lost its window and sends no report. The report text is taken before the
    // lines below are logged, so the mail contains neither its own result nor the completion
    // message.
    if (!helper->Halted()) {
        // The report mail: a failure to send it is an error of the run, so a job says so.
        const bool failed = helper->ErrorCount() > 0 || stats.failed > 0 || helper->Terminated();
        if (WantsRunReport(mailMode, failed)) {
            const TMailResult r =
                SendMail(RunReportServer(*this), RunReportMessage(*this, helper->ReportText(), failed));
            if (r.ok)
                Log(L"Report sent to " + mailTo + L".", 1);
            else
                Log(L"Error sending the report: " + r.error, 2);
        }
    }
    return EndRun(helper, L"Data generation process completed.");
}

bool TdgProject::Import(TDBManager& dbm, const TRunArgs& a) {
    int total = 0;
    // A first row that holds headings is not data: 101 rows with firstrow set count as 100.
    for (auto& t : Tables)
        if (t->active) total += t->rowCount - (t->firstrow ? 1 : 0);
    auto helper =
        std::make_unique<TProcessHelper>(saveLog, logFile, fileName, a.logProc, total, a.extProcess, a.logMemo);
    Process = helper.get();
    if (a.toolWnd)
        helper->Register(a.toolCmd, a.toolCmd == cmdImportXml ? L"Import XML data" : L"Import Excel data", a.toolWnd,
                         a.connInfo);
    const bool connected = SetTarget(dbm);
    TQuiet quiet(FDbm);
    Log(L"Starting data import process...", 64);
    try {
        if (!connected) {
            Log(L"Error connecting to the target database. " + (FDbm ? FDbm->lastError : std::wstring()), 2);
        } else {
            bool go = true;
            // Existing tables are emptied details first; new ones are created masters first, so
            // a detail's reference finds its master's table.
            const auto created = [](const TdgTable& t) { return t.invalid || t.reCreate; };
            for (int i = Last(); i >= 0 && go; --i) {
                TdgTable& t = *Items(i);
                if (!t.active || created(t)) continue;
                if (Process->NeedBreak()) go = false;
                if (go) PrepareTarget(t, nullptr);
            }
            for (int i = 0; i <= Last() && go; ++i) {
                TdgTable& t = *Items(i);
                if (!t.active || !created(t)) continue;
                if (Process->NeedBreak()) go = false;
                if (go) PrepareTarget(t, nullptr);
            }
            // Filling starts only when every table has been prepared, and runs masters first so
            // that a detail row finds the row it refers to. Tables still invalid after preparation
            // are passed over.
            for (int i = 0; i <= Last() && go; ++i) {
                TdgTable& t = *Items(i);
                if (!t.active || t.invalid) continue;
                if (Process->NeedBreak()) break;
                // Imported rows hold one value per column of the table.
                for (int k = 0; k <= t.Last(); ++k) t.Items(k)->data_index = k;
                // A false verdict alone does not end the import; Stopping() has to agree,
                // otherwise the next table is tried.
                if (!InsertTableData(t, nullptr) && Stopping()) go = false;
                Log(L"Data import finished for table " + t.objPath + L".", 0);
            }
        }
    } catch (const std::exception& e) {
        if (!Process->Halted()) Log(L"Exception: " + ExceptionText(e), 2);
    }
    quiet.Drop();
    return EndRun(helper, L"Data import process completed.");
}

} // namespace qv
