// The tasks that apply workspace files to the database: the get-latest before a database commit,
// and the commit itself. An object that exists is replaced so that a failure never loses it: a
// table is renamed aside and renamed back when its new version fails (and is never dropped at
// all in an unattended run unless the caller chose so), any other object is re-created from its
// database code. "Try Again" runs the failed entry again.
#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

namespace qv {

// ---- get latest, then the database ------------------------------------------------------

namespace {

// Builds the list of repository items to fetch and, in dbPaths, the matching database paths joined
// by ";". Explicit repository items take precedence; the database items are used only when there
// are none. Without a project both results stay empty.
ISCSEngineItems LatestItems(const ISCSEngineItems& trgItems, const IDBItemList& dbItems, std::wstring& dbPaths) {
    ISCSEngineItems r = NewEngineItems();
    TSCSProject* prj = SCSProject.load();
    if (!prj) return r;
    const std::wstring pp = prj->ProjectPath();
    auto join = [&](const std::wstring& p) { dbPaths += (dbPaths.empty() ? L"" : L";") + p; };
    if (trgItems && trgItems->GetCount()) {
        for (int i = 0; i < trgItems->GetCount(); ++i) {
            const TSCSEngineItem* it = trgItems->GetItem(i);
            // The database path is the repository path without the project folder and, for a file,
            // without its extension: with project path "trunk/db/", the file "trunk/db/dbo/T.sql"
            // becomes "dbo/T".
            std::wstring p = StartsWithText(it->path, pp) ? it->path.substr(pp.size()) : it->path;
            if (it->is_file) {
                const size_t dot = p.rfind(L'.');
                if (dot != std::wstring::npos) p.resize(dot);
            }
            join(p);
            r->Add(it->Clone());
        }
        return r;
    }
    if (!dbItems || !prj->repo_obj_manager) return r;
    // The database tree is locked before the repository tree, and both locks are held through the
    // loop because it reads nodes of both.
    std::lock_guard<TServedRecursiveMutex> dg(prj->DbTreeLock());
    TSCSEngineEvents sync(nullptr, true);
    TRepReadLock g(*prj->repo_obj_manager);
    for (int i = 0; i < dbItems->GetCount(); ++i) {
        const TSCSDBTreeItem* d = dbItems->GetItem(i);
        const std::wstring rp = prj->GetRepPath(*d);
        auto* rit = static_cast<TSCSRepTreeItem*>(prj->repo_obj_manager->Root()->FindByPath(rp, true, &sync));
        // Objects that the repository does not have, or that exist only in the workspace, have no
        // latest version to get, so they are left out of both results.
        if (!rit || rit->lc_status == olc_new) continue;
        TSCSEngineItem* e = r->AddItem();
        e->name = d->name;
        e->path = rp;
        e->is_file = d->FNodeType == nt_Object;
        join(d->DBPath());
    }
    return r;
}

} // namespace

// The base gets null items and FItems is filled in the body, because LatestItems also writes to
// FDBItems, a member of this class that does not exist yet while the base is being constructed.
TSCSTask_DatabaseCommit::TSCSTask_DatabaseCommit(const ISCSEngineItems& trgItems, const IDBItemList& dbItems,
                                                 bool commDlg, PSCSEngineEvents refEvt)
    : TSCSTask_GetLatest(nullptr, std::move(refEvt), false), FShowDlg(commDlg) {
    FItems = LatestItems(trgItems, dbItems, FDBItems);
}

// Goes on to the database once the files are up to date. A single workspace file with local
// changes holds back the whole set, since the database would otherwise receive something other
// than the repository's version.
void TSCSTask_DatabaseCommit::DoFinish() {
    TSCSProject& prj = Project();
    if (!Terminated()) {
        if (FItems->GetCount()) LogMessage(L"Get latest complted.", msgSuccess);
        int newer = 0;
        {
            TRepReadLock g(*prj.repo_obj_manager);
            for (int i = 0; i < FItems->GetCount(); ++i)
                if (TSCSRepTreeItem* r = prj.repo_obj_manager->FindItemByPath(FItems->GetItem(i)->path))
                    if (r->lc_status == olc_modified) {
                        LogMessage(L"Item " + FItems->GetItem(i)->path + L" has more recent changes in workspace.",
                                   msgError);
                        ++newer;
                    }
        }
        const std::wstring paths = FDBItems;
        const bool dlg = FShowDlg;
        prj.Synchronize([&] {
            if (newer) {
                ScsUi().Warning(
                    L"You have changes in workspace which are more recent then the repository files. You "
                    L"must commit them to the repository before you can update your database from the "
                    L"repository or alternatively you can revert your workspace changes using the Undo "
                    L"function.");
            } else if (dlg) {
                // With the dialog, the paths become database items, PrepareDBCommit works out the
                // files that differ, and the user picks from them. Without it, WStoDB is called
                // with the same paths directly.
                std::vector<TFileInfoRecord> files;
                prj.PrepareDBCommit(prj.CreateDBItems(paths, true, true), files);
                if (files.empty())
                    LogMessage(L"No changes found in the workspace.", msgInfo);
                else
                    ScsUi().ShowDBCommitList(std::move(files), false);
            } else {
                prj.WStoDB(paths);
            }
        });
    }
    TSCSTask_GetLatest::DoFinish();
}

// ---- the database commit ----------------------------------------------------------------

TSCSTask_CommitToDatabase::TSCSTask_CommitToDatabase(std::vector<TFileInfoRecord> commitFiles, bool doSystem,
                                                     PSCSEngineEvents refEvt, TScsTableDrop tables)
    : TSCSTask(std::move(refEvt), 0),
      FDoSystem(doSystem),
      FFiles(std::move(commitFiles)),
      FDoIgnore(CmdLineMode),
      FTables(tables) {
    TSCSProject& prj = Project();
    // There is nobody to ask in an unattended run, so the undecided setting becomes a refusal. An
    // explicit choice by the caller is left as it is.
    if (FTables == tdAsk && CmdLineMode) FTables = tdRefuse;
    // The task works on its own clone of the connection, so switching the current database in
    // ApplyOne is done on the clone. It stays null without a project database, and ApplyOne then
    // does nothing.
    if (prj.Db()) FAssist = prj.Db()->Clone();
    const TDbType k = FAssist ? FAssist->DbType() : dbOracle;
    std::vector<std::wstring> checked;
    bool dbOk = false;
    std::vector<std::wstring> dbs;
    if (FAssist) dbs = FAssist->Databases(dbOk);
    for (size_t i = 0; i < FFiles.size(); ++i) {
        TFileInfoRecord& e = FFiles[i];
        if (e.notSel || (e.is_system && !FDoSystem)) continue;
        // Indexes are stored instead of copies, so the marks set while running, such as processed,
        // land in FFiles, where DoFinish reads them.
        FSelList.push_back(i);
        const std::wstring db = HasDbAndSchema(k) ? DecodeFileName(e.db) : std::wstring(L"noDB");
        const std::wstring key = db + L"." + e.schema;
        // Each pair of database and schema is checked once, on its first selected entry, and only
        // that entry gets the new_db mark: 1 for a missing database, 2 for a missing schema. If
        // three files belong to a missing schema, the first one creates it and the other two find
        // it there.
        bool seen = false;
        for (const auto& c : checked)
            if (EqualIdentText(c, key)) seen = true;
        if (seen || !FAssist) continue;
        checked.push_back(key);
        if (!dbOk) continue;
        bool dbFound = false;
        for (const auto& d : dbs)
            if (EqualIdentText(d, db)) dbFound = true;
        if (!dbFound) {
            e.new_db = 1;
            continue;
        }
        bool sok = false;
        const auto schemas = FAssist->Schemas(db, sok);
        // If the schemas could not be read, nothing is marked: a failed query is no proof that the
        // schema is missing.
        if (!sok || e.schema.empty()) continue;
        bool sFound = false;
        for (const auto& s : schemas)
            if (EqualIdentText(s, e.schema)) sFound = true;
        if (!sFound && !((k == dbSqlServer || k == dbSybASE || k == dbSybASA) && EqualText(e.schema, L"dbo")))
            e.new_db = 2;
    }
    FStepsCount.store(int(FSelList.size()));
}

// Logs an error and decides how to go on. Once FDoIgnore is set, by an unattended run or by an
// earlier "Continue", there is no more asking. Any answer other than Continue or Try Again stops
// the task, and so does a dialog that gives none, as the preset is Cancel.
TSCSTask_CommitToDatabase::TAnswer TSCSTask_CommitToDatabase::HandleError(const std::wstring& logText,
                                                                          const std::wstring& question) {
    Trace(question.empty() ? L"Error: " + logText : L"DB Error: " + question, 1);
    LogMessage(logText, msgError);
    FErrMsg = question;
    if (FDoIgnore) return aGoOn;
    int answer = scsmb::IdCancel;
    const std::wstring text = (question.empty() ? logText : question) + L"\r\n\r\nWould you like to continue?";
    Project().Synchronize(
        [&] { answer = ScsUi().Ask(text, L"SQL Error", scsmb::CancelTryContinue | scsmb::IconError); });
    if (answer == scsmb::IdContinue) {
        FDoIgnore = true;
        return aGoOn;
    }
    if (answer == scsmb::IdTryAgain) return aRetry;
    Stop(false);
    return aStop;
}

void TSCSTask_CommitToDatabase::DoStep(int step) {
    TFileInfoRecord& e = FFiles[FSelList[size_t(step - 1)]];
    // Runs the same entry until it succeeds, the user gives up on it or the task is stopped. An
    // entry that failed keeps processed unset, which is how DoFinish tells what is left.
    for (;;) {
        bool retry = false;
        const bool ok = ApplyOne(e, retry);
        (void)ok;
        if (!retry || Terminated()) break;
    }
}

bool TSCSTask_CommitToDatabase::ApplyOne(TFileInfoRecord& e, bool& retry) {
    if (!FAssist) return false;
    IScsDatabase& db = *FAssist;
    const TDbType K = db.DbType();
    std::wstring err;
    // Only a retry is passed on through the flag. A stop shows as Terminated(), so callers that
    // could carry on after an error test both before they do.
    auto fail = [&](const std::wstring& log, const std::wstring& q) {
        const TAnswer a = HandleError(log, q);
        if (a == aRetry) retry = true;
        return false;
    };
    // 1. the database (MySQL: the schema, which is its database)
    const std::wstring dbName = HasDbAndSchema(K) ? DecodeFileName(e.db) : std::wstring(L"noDB");
    const std::wstring current = K == dbMySql ? e.schema : dbName;
    // The database is switched only when it differs from that of the previous entry, so a run of
    // entries for one database costs one switch.
    if (!EqualIdentText(FCurDb, current)) {
        FCurDb = current;
        const std::wstring Q = DelimName(dbName, K);
        if (e.new_db == 1) {
            if (db.Execute(L"CREATE DATABASE " + Q, err)) {
                LogMessage(L"Database " + Q + L" created", msgInfo);
            } else {
                fail(L"Failed to create database " + Q, L"Failed to create database " + Q + L". " + err);
                if (retry || Terminated()) {
                    // Forgetting the current database makes a retry come through this block again;
                    // otherwise the comparison above would find it equal and skip the creation.
                    FCurDb.clear();
                    return false;
                }
            }
        }
        const bool pgFamily = K == dbPostgre || K == dbRedshift || K == dbGreenplum;
        // A failed switch counts as an error only if it comes with a message; false with an empty
        // text is passed over.
        if ((K == dbSqlServer || K == dbSybASE || pgFamily || K == dbMySql) && !current.empty() && current != L"noDB" &&
            !db.ChangeDb(current, err) && !err.empty()) {
            const std::wstring m =
                K == dbMySql ? L"Failed to change schema `" + e.schema + L"`" : L"Failed to change database " + Q;
            fail(m, m + L". " + err);
            if (retry || Terminated()) {
                FCurDb.clear();
                return false;
            }
        }
    }
    // 2. the schema
    // SQL Server's kinds, and the PostgreSQL family, whose objects name their schema too.
    const bool schemaKind =
        K == dbSqlServer || K == dbSybASE || K == dbSybASA || K == dbPostgre || K == dbRedshift || K == dbGreenplum;
    if (e.new_db != 0 && !e.schema.empty() && !EqualText(e.schema, L"dbo") && schemaKind) {
        if (db.Execute(L"CREATE SCHEMA " + DelimName(e.schema, K), err)) {
            LogMessage(L"Schema " + e.schema + L" created", msgInfo);
        } else {
            fail(L"Failed to create schema " + e.schema, L"Failed to create schema " + e.schema + L". " + err);
            // FCurDb is left as it is here, so a retry repeats the schema but not the database
            // that was just created.
            if (retry || Terminated()) return false;
        }
    }
    const bool create = e.status == uscConflict || e.status == uscUpdate;
    const bool isTable = e.o_type == ot_table;
    std::wstring text;
    // The new text is read before the existing object is touched, so an unreadable file leaves the
    // database as it was.
    if (create && !LoadFileText(e.full_path, text)) {
        const std::wstring m = L"Can't load file \"" + e.full_path + L"\".";
        fail(m, m);
        return false;
    }
    // 3. the object as it is: renamed aside (a table) or its code kept (anything else)
    std::wstring aside, oldCode;
    bool dropped = false;
    if (e.in_db) {
        const std::wstring typeWord = UpperStr(SCSObjectTypeName(e.o_type, true));
        // This stands before both the rename and the drop, so under tdRefuse a table is neither
        // replaced nor deleted, even when the entry asks for its deletion.
        if (isTable && FTables == tdRefuse) {
            const std::wstring m = L"Table " + e.dispname +
                                   L" exists in the database: an unattended run does not drop a table (its rows would "
                                   L"be lost).";
            fail(m, m);
            return false;
        }
        if (isTable && create &&
            (K == dbPostgre || K == dbRedshift || K == dbGreenplum || K == dbOracle || K == dbSqlite || K == dbMySql ||
             K == dbSqlServer)) {
            const std::wstring bare =
                DecodeFileName(e.name.find(L'.') == std::wstring::npos ? e.name : e.name.substr(e.name.find(L'.') + 1));
            // The tick count modulo 100000 keeps the suffix short and makes a clash with an
            // earlier backup unlikely: Orders at tick 1234567 becomes Orders_qvbak34567.
            const std::wstring bak = bare + L"_qvbak" + std::to_wstring(int(SysSeams().tickCount() % 100000));
            std::wstring sql;
            // The new name is written differently for each kind. sp_rename takes it without a
            // schema, as it would make a dotted name part of the table's name. MySQL needs the
            // schema, or the table would move to the current database. The others accept a bare
            // name and leave the table in its schema.
            if (K == dbSqlServer)
                sql = L"EXEC sp_rename " + QuotedSqlStr(e.delimname, K) + L", " + QuotedSqlStr(bak, K);
            else if (K == dbMySql && !e.schema.empty())
                sql =
                    L"ALTER TABLE " + e.delimname + L" RENAME TO " + DelimName(e.schema, K) + L"." + DelimName(bak, K);
            else
                sql = L"ALTER TABLE " + e.delimname + L" RENAME TO " + DelimName(bak, K);
            if (!db.Execute(sql, err)) {
                const std::wstring m = L"Can't delete object \"" + e.dispname + L"\"";
                fail(m, m + L". Reason: " + err);
                return false;
            }
            // Kept in qualified form, because the later DROP and the rename back must find the
            // backup whatever the current schema is.
            aside = e.schema.empty() || K == dbSqlite ? DelimName(bak, K)
                                                      : DelimName(e.schema, K) + L"." + DelimName(bak, K);
        } else {
            // The code has to be read before the DROP, as the catalogue no longer has it
            // afterwards. For a deletion none is kept, since nothing is to be brought back.
            if (create) {
                std::wstring derr;
                TScsObjRef ref{
                    dbName, e.schema,
                    DecodeFileName(e.name.find(L'.') == std::wstring::npos ? e.name
                                                                           : e.name.substr(e.name.find(L'.') + 1)),
                    e.o_type};
                oldCode = db.ObjectDDL(ref, derr, 0);
            }
            if (!db.Execute(L"DROP " + typeWord + L" " + e.delimname, err)) {
                const std::wstring m = L"Can't delete object \"" + e.dispname + L"\"";
                fail(m, m + L". Reason: " + err);
                return false;
            }
        }
        dropped = true;
        if (e.status == uscDelete) {
            e.processed = true;
            LogMessage(e.dispname + L" deleted", msgInfo);
        }
    }
    // 4. the new version
    if (!create) return true;
    std::vector<std::wstring> errors;
    // Success is judged by the error list alone: one failed statement is enough to count the new
    // version as failed and bring the old object back.
    db.ExecuteScript(text, errors);
    for (const auto& m : errors) LogMessage(L"Error: " + m, msgError);
    if (errors.empty()) {
        // The renamed table still holds the old rows, so it is dropped only now that the new one
        // was created without errors. If that drop fails the entry still counts as done, and the
        // warning names the table left behind.
        if (!aside.empty()) {
            std::wstring e2;
            if (!db.Execute(L"DROP TABLE " + aside, e2)) LogMessage(L"Can't delete " + aside + L": " + e2, msgWarning);
        }
        LogMessage(e.dispname + L" created", msgInfo);
        e.db_date = SysSeams().nowLocal();
        e.processed = true;
        return true;
    }
    // The old object comes back.
    std::wstring e2;
    if (!aside.empty()) {
        // A script that failed halfway may have created the table already, and its name must be
        // free before the old one can return. The result is ignored because there may be nothing
        // to drop.
        db.Execute(L"DROP TABLE " + e.delimname, e2);
        std::wstring back;
        const std::wstring bare =
            DecodeFileName(e.name.find(L'.') == std::wstring::npos ? e.name : e.name.substr(e.name.find(L'.') + 1));
        if (K == dbSqlServer)
            back = L"EXEC sp_rename " + QuotedSqlStr(aside, K) + L", " + QuotedSqlStr(bare, K);
        else if (K == dbMySql && !e.schema.empty())
            back = L"ALTER TABLE " + aside + L" RENAME TO " + e.delimname;
        else
            back = L"ALTER TABLE " + aside + L" RENAME TO " + DelimName(bare, K);
        if (db.Execute(back, e2))
            LogMessage(e.dispname + L" restored", msgWarning);
        else
            LogMessage(L"Can't restore " + e.dispname + L" from " + aside + L": " + e2, msgError);
    } else if (dropped && !oldCode.empty()) {
        std::vector<std::wstring> errs;
        if (db.ExecuteScript(oldCode, errs))
            LogMessage(e.dispname + L" restored", msgWarning);
        else
            LogMessage(L"Can't restore " + e.dispname, msgError);
    }
    // The user is asked only after the attempt to restore, so "Try Again" starts with the old
    // object in place and renames or drops it once more.
    const std::wstring m = L"Can't create object \"" + e.dispname + L"\"";
    fail(m, m + L"." + (errors.empty() ? L"" : L"Reason: " + errors.front()));
    return false;
}

void TSCSTask_CommitToDatabase::DoFinish() {
    TSCSTask::DoFinish();
    TSCSProject* prj = SCSProject.load();
    if (!prj) return;
    prj->Synchronize([&] {
        // The database changed: its catalogue is read again, and each object's change date is
        // recorded as the catalogue now tells it (0 where the catalogue has no dates).
        if (prj->Db()) prj->Db()->ClearCatalog();
        prj->RefreshTrees(rtDb | rtRebuild);
        ISCSMetaData meta;
        std::wstring folder;
        for (auto it = FSelList.rbegin(); it != FSelList.rend(); ++it) {
            const TFileInfoRecord& e = FFiles[*it];
            if (!e.processed) continue;
            const std::wstring dir = ExtractFileDir(e.full_path);
            // The metadata file stays open while neighbouring entries share a folder and is
            // flushed when the folder changes. The last one is flushed after the loop.
            if (!meta || !EqualIdentText(dir, folder)) {
                if (meta) meta->Flush();
                meta = prj->GetMetaFile(dir, true);
                folder = dir;
            }
            if (!meta) continue;
            if (e.status == uscConflict || e.status == uscUpdate) {
                // The local time noted at creation is only a fallback for an object that the
                // rebuilt tree does not show. The date is stored together with the file's own date
                // and MD5, so both sides are on record as they were at this commit.
                TDateTime date = e.db_date;
                if (TSCSDBTreeItem* now = prj->GetDBItem(e.db + L"/" + SCSObjectTypeName(e.o_type) + L"/" + e.name))
                    date = now->lm_date;
                meta->SaveInfo(e.name, date, FileDateLocal(e.full_path), FileMD5(e.full_path));
            } else if (e.status == uscDelete) {
                meta->DeleteInfo(e.name);
            }
        }
        if (meta) meta->Flush();
        meta.reset();
        // The trees are rebuilt a second time because the metadata written above did not exist yet
        // during the first rebuild.
        prj->RefreshTrees(rtDb | rtRebuild);
        std::vector<TFileInfoRecord> left;
        for (auto& e : FFiles)
            if (!e.processed) left.push_back(e);
        // The list opens again with everything not processed, but only if at least one of those
        // entries was selected. Entries the user had left out do not bring it back by themselves.
        bool ticked = false;
        for (const auto& e : left)
            if (!e.notSel) ticked = true;
        if (ticked) ScsUi().ShowDBCommitList(std::move(left), FDoSystem);
    });
}

} // namespace qv
