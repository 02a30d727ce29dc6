// What the repository browser and its windows decide from a selection: each action's enable
// rule as a table of cases, the table warning of the database side, and the texts of the
// history and compare windows.
#include <gtest/gtest.h>

#include "scs/ScsBrowserRules.h"
#include "scs/tests/ScsTestKit.h"

namespace qv {

using scstest::U;

namespace {

// The defaults describe an existing, unlocked database object, so a row spells out just what it
// changes. Flags not set here, hasLocal among them, keep the defaults of TRepoSel. The path lies
// below "trunk/", the project path the rule table runs with.
TRepoSel File(TSCSObjectLCStatus st = olc_exists, bool dbObject = true, bool locked = false) {
    TRepoSel s;
    s.isFile = true;
    s.isDbObject = dbObject;
    s.isLocked = locked;
    s.state = st;
    s.path = L"trunk/db1/Tables/dbo.T1.sql";
    return s;
}
// isFile is left at its default, and that is what makes this selection a folder. The path can be
// replaced because the project root rules compare it with the project path.
TRepoSel Folder(TSCSObjectLCStatus st = olc_exists, const std::wstring& path = L"trunk/db1") {
    TRepoSel s;
    s.state = st;
    s.path = path;
    return s;
}

} // namespace

// Feeds the rows through RepoActionEnabled, many of them as near pairs that differ in a single
// condition. A locked file alone can't be locked again, for example, but the same file selected
// together with a folder can, since the folder may hold files still to lock.
TEST(ScsBrowserRules, RepositoryActionsFollowTheSelectionAndTheEngine) {
    struct TCase {
        // Printed when a row fails; the action and engine would otherwise show up as bare numbers.
        const char* what;
        TRepoAction action;
        TSCSEngineType engine;
        std::vector<TRepoSel> sel;
        bool enabled;
    };
    // A file the repository doesn't have yet. Alone it refuses get latest, history, undo and
    // export; next to a versioned file get latest is allowed again, so one versioned item in the
    // selection is enough.
    const TRepoSel newFile = File(olc_new);
    TRepoSel notLocal = File();
    notLocal.hasLocal = false;
    // Differs from the accepted cleanup row's Folder() in this one flag, so the refusal can come
    // from nothing but the absent local folder.
    TRepoSel noFolder = Folder();
    noFolder.localFolderExists = false;
    // An empty selection is a case of its own and its meaning depends on the engine: get latest
    // takes it as the whole working copy in Subversion and refuses it in Git, and clearing the
    // project root works in Subversion but not in Perforce.
    const TCase cases[] = {
        {"get latest of nothing in svn: the whole working copy", raGetLatest, scsSVN, {}, true},
        {"get latest of nothing in git", raGetLatest, scsGIT, {}, false},
        {"get latest of a new file only", raGetLatest, scsSVN, {newFile}, false},
        {"get latest with one versioned item", raGetLatest, scsGIT, {newFile, File()}, true},
        {"check out is Perforce's and TFS's", raCheckOut, scsSVN, {File()}, false},
        {"check out in Perforce", raCheckOut, scsP4, {File()}, true},
        {"lock a plain file", raLock, scsSVN, {File(olc_exists, false)}, false},
        {"lock when every file is locked", raLock, scsSVN, {File(olc_exists, true, true)}, false},
        {"lock a locked file with a folder", raLock, scsSVN, {File(olc_exists, true, true), Folder()}, true},
        {"unlock when none is locked", raUnlock, scsSVN, {File()}, false},
        {"unlock a locked file", raUnlock, scsSVN, {File(olc_exists, true, true)}, true},
        {"lock in git", raLock, scsGIT, {File()}, false},
        {"unlock a locked file outside the workspace", raUnlock, scsSVN, {notLocal}, false},
        {"show differences of a modified file", raShowDiff, scsSVN, {File(olc_modified)}, true},
        {"show differences of an unchanged file", raShowDiff, scsSVN, {File()}, false},
        {"show differences of two files", raShowDiff, scsSVN, {File(olc_modified), File(olc_modified)}, false},
        {"history of nothing: the project", raHistory, scsSVN, {}, true},
        {"history of a new file", raHistory, scsSVN, {newFile}, false},
        {"cleanup of a folder", raCleanup, scsSVN, {Folder()}, true},
        {"cleanup of a folder not in the workspace", raCleanup, scsSVN, {noFolder}, false},
        {"cleanup in git", raCleanup, scsGIT, {Folder()}, false},
        {"cleanup of a file", raCleanup, scsP4, {File()}, false},
        {"undo of a new file", raUndo, scsSVN, {newFile}, false},
        {"undo of a file outside the workspace", raUndo, scsSVN, {notLocal}, false},
        {"undo of a modified file", raUndo, scsSVN, {File(olc_modified)}, true},
        {"project root cleared in svn", raSetRoot, scsSVN, {}, true},
        {"project root cleared in Perforce", raSetRoot, scsP4, {}, false},
        {"project root on the root itself", raSetRoot, scsSVN, {Folder(olc_exists, L"trunk")}, false},
        {"project root on another folder", raSetRoot, scsSVN, {Folder(olc_exists, L"branches/b1")}, true},
        {"create folder at the top in TFS", raCreateFolder, scsTFS, {}, false},
        {"push without a remote", raGitPush, scsGIT, {}, false},
        {"compare to the database of a plain file", raCompareToDb, scsSVN, {File(olc_exists, false)}, false},
        {"export of a new file", raExport, scsSVN, {newFile}, false},
        {"refresh selected of a file", raRefreshSelected, scsSVN, {File()}, false},
    };
    for (const TCase& c : cases) {
        // A fresh context for each row, so nothing carries over from the one before. url keeps its
        // default, which is what the push row means by having no remote.
        TRepoCtx ctx;
        ctx.engine = c.engine;
        // Ends in a slash while the root folder's row has the path "trunk" without one; the two
        // must still count as the same folder, or setting the root onto itself would be offered.
        ctx.projectPath = L"trunk/";
        ctx.sel = c.sel;
        // EXPECT rather than ASSERT, so one wrong row doesn't hide the results of those after it.
        EXPECT_EQ(RepoActionEnabled(c.action, ctx), c.enabled) << c.what;
    }
    // The accepted side of the remote rule. It stands outside the table because TCase has no field
    // for the url; nothing is selected, so the remote alone enables the pull.
    TRepoCtx git;
    git.engine = scsGIT;
    git.url = L"ssh://host/r.git";
    EXPECT_TRUE(RepoActionEnabled(raGitPull, git));
}

// Same scheme as the repository table, with the project path varied too. An empty path blocks the
// repository actions in TFS but not in Git, and a path doesn't help when nothing is selected.
TEST(ScsBrowserRules, DatabaseActionsFollowTheSelection) {
    struct TCase {
        const char* what;
        TDbAction action;
        std::wstring projectPath;
        TSCSEngineType engine;
        // A row that gives just the node type, such as {nt_Object}, leaves the state at the
        // default of TDbSel.
        std::vector<TDbSel> sel;
        bool enabled;
    };
    const TCase cases[] = {
        {"workspace from database of a new object", daUpdateWsFromDb, L"", scsSVN, {{nt_Object, olc_new}}, false},
        {"workspace from database of a folder", daUpdateWsFromDb, L"", scsSVN, {{nt_Type, olc_exists}}, true},
        {"repository rule without a project path in TFS", daUpdateRepoFromDb, L"", scsTFS, {{nt_Object}}, false},
        {"repository rule without a project path in git", daCompareToRepo, L"", scsGIT, {{nt_Object}}, true},
        {"repository rule with nothing selected", daUpdateDbFromRepo, L"p/", scsTFS, {}, false},
        {"undo of a database change", daUndo, L"", scsSVN, {{nt_Object, olc_modifiedDB}}, true},
        {"undo of an unchanged object", daUndo, L"", scsSVN, {{nt_Object, olc_exists}}, false},
        {"undo of two objects", daUndo, L"", scsSVN, {{nt_Object, olc_modified}, {nt_Object, olc_modified}}, false},
        {"edit of a folder", daEdit, L"", scsSVN, {{nt_Type}}, false},
        {"differences of a conflict", daShowDiff, L"", scsSVN, {{nt_Object, olc_conflict}}, true},
        {"differences of a folder", daShowDiff, L"", scsSVN, {{nt_Type, olc_modified}}, false},
    };
    for (const TCase& c : cases) {
        TDbCtx ctx;
        ctx.engine = c.engine;
        ctx.projectPath = c.projectPath;
        ctx.sel = c.sel;
        EXPECT_EQ(DbActionEnabled(c.action, ctx), c.enabled) << c.what;
    }
    // The table's rows never touch hasConnection. Here it is cleared, and even a refresh is
    // refused.
    TDbCtx none;
    none.hasConnection = false;
    EXPECT_FALSE(DbActionEnabled(daRefresh, none));
}

// Grouping by schemas is offered only where objects live in schemas, and on at the start where
// they live in many; the 3-way merge needs a tool and one object in the focused tree.
TEST(ScsBrowserRules, GroupingAndMergeFollowTheConnectionAndTheFocus) {
    // Two separate answers per database kind: PostgreSQL and SQL Server offer the grouping but
    // start with it off. No kind starts with it on without offering it.
    const struct {
        TDbType kind;
        bool enabled, atStart;
    } kinds[] = {{dbOracle, true, true},     {dbDB2, true, true},     {dbPostgre, true, false},
                 {dbSqlServer, true, false}, {dbMySql, false, false}, {dbSqlite, false, false},
                 {dbAccess, false, false}};
    for (const auto& k : kinds) {
        // The kind's number identifies the failing row, as this table carries no text.
        EXPECT_EQ(GroupBySchemasEnabled(true, k.kind), k.enabled) << int(k.kind);
        EXPECT_EQ(GroupBySchemasAtStart(k.kind), k.atStart) << int(k.kind);
    }
    EXPECT_FALSE(GroupBySchemasEnabled(false, dbOracle)); // no connection
    // Every refused row departs from one of the two accepted rows in a single value: the tool, the
    // focus, the number of selected nodes or the object flag. Keep that when adding rows, so that
    // a failure points at one condition.
    const struct {
        const char* what;
        bool tool;
        TMergeFocus focus;
        std::size_t selected;
        bool object, enabled;
    } merges[] = {
        {"an object in the focused database tree", true, mfDb, 1, true, true},
        {"a database object in the focused repository tree", true, mfRepo, 1, true, true},
        {"no merge tool", false, mfDb, 1, true, false},
        {"a folder", true, mfDb, 1, false, false},
        {"two nodes", true, mfRepo, 2, true, false},
        {"no tree focused", true, mfNone, 1, true, false},
    };
    for (const auto& m : merges) EXPECT_EQ(MergeEnabled(m.tool, m.focus, m.selected, m.object), m.enabled) << m.what;
}

// Putting files back into the database drops and makes tables anew: the user is told which
// ones, and a database Undo of a table says so in its question.
TEST(ScsBrowserRules, ReplacingTablesIsNeverUnasked) {
    // Sets the fields these cases vary: the type, whether the object is in the database, and
    // whether the user has unticked it (notSel). The name is passed already quoted, as the warning
    // prints it.
    auto rec = [](const std::wstring& name, TSCSObjectType t, bool inDb, bool notSel) {
        TFileInfoRecord r;
        r.delimname = name;
        r.o_type = t;
        r.in_db = inDb;
        r.notSel = notSel;
        return r;
    };
    // Each record misses one condition: the first is no table, the second isn't in the database
    // yet, the third is not selected. None of them would lose data, and the empty text means there
    // is nothing to warn about.
    EXPECT_EQ(TableDropWarning({rec(L"\"public\".\"V\"", ot_view, true, false),
                                rec(L"\"public\".\"New\"", ot_table, false, false),
                                rec(L"\"public\".\"Off\"", ot_table, true, true)}),
              L"");
    // Both tables count, and their names come in the order given, joined by a comma and a blank.
    // The search leaves the words ahead of this part open.
    const std::wstring w = TableDropWarning(
        {rec(L"\"public\".\"T1\"", ot_table, true, false), rec(L"\"public\".\"T2\"", ot_table, true, false)});
    EXPECT_NE(w.find(L"existing database tables: \"public\".\"T1\", \"public\".\"T2\". This may lead to data loss."),
              std::wstring::npos)
        << U(w);
    // Enough names to pass the length at which the list is cut, so that the message stays
    // readable.
    std::vector<TFileInfoRecord> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(rec(L"\"s\".\"table_" + std::to_wstring(i) + L"\"", ot_table, true, false));
    const std::wstring longer = TableDropWarning(many);
    // The dots mark the cut. Where exactly it falls is left open; it is enough that the last name,
    // table_39 of the zero-based loop, is gone.
    EXPECT_NE(longer.find(L"...."), std::wstring::npos) << U(longer);
    EXPECT_EQ(longer.find(L"table_39"), std::wstring::npos);

    // A change on the workspace side asks about the file, named without its folder. The table flag
    // is true here, yet the whole text is compared, so this also proves that no drop warning is
    // added: overwriting a file drops no table.
    EXPECT_EQ(DbUndoQuestion(olc_modified, L"C:\\ws\\db\\Tables\\public.T1.sql", L"public.T1", true, L"x"),
              L"Are you sure you want to overwrite  your local changes in workspace file public.T1.sql?");
    // A change on the database side asks about the object by its plain name, and for a table the
    // drop warning follows with the quoted name from the last argument. Position 0 means the
    // question must come first.
    const std::wstring q = DbUndoQuestion(olc_modifiedDB, L"", L"public.T1", true, L"\"public\".\"T1\"");
    EXPECT_EQ(q.find(L"Are you sure you want to overwrite  your changes of database object public.T1?"), 0u);
    EXPECT_NE(q.find(L"drop and recreate one or more existing database tables: \"public\".\"T1\""), std::wstring::npos);
    // With the table flag false the same undo must not mention dropping.
    EXPECT_EQ(DbUndoQuestion(olc_modifiedDB, L"", L"public.V1", false, L"v").find(L"drop"), std::wstring::npos);
}

TEST(ScsBrowserRules, HistoryAndCompareTexts) {
    // A Git commit by its id's text, never a number that a long id would overflow.
    EXPECT_EQ(HistoryRevisionText(true, 0, L"9fa3c1e07b2d44aa"), L"9FA3C1E07B2D44AA");
    // Without an id text the number is used, in upper-case hex padded to seven digits: 0x3ab
    // becomes 00003AB.
    EXPECT_EQ(HistoryRevisionText(true, 0x3ab, L""), L"00003AB");
    EXPECT_EQ(HistoryRevisionText(false, 42, L"42"), L"42");

    EXPECT_EQ(RelativeToURL(L"/trunk/db1/Tables/a.sql", L"file:///repo/trunk"), L"db1/Tables/a.sql");
    EXPECT_EQ(RelativeToURL(L"/proj/trunk/x.sql", L"svn://h/proj/trunk"), L"x.sql");
    EXPECT_EQ(RelativeToURL(L"/trunk/db1/a.sql", L"file:///repo"), L"trunk/db1/a.sql");
    EXPECT_EQ(RelativeToURL(L"/other/x.sql", L"svn://h/proj"), L"other/x.sql");

    struct TCase {
        TSCSCompareKind kind;
        TSCSObjectLCStatus db, rep;
        TSCSObjectStatus src;
        const wchar_t* text;
        bool diff, hist;
    };
    // The wording depends on the kind of comparison as well as on the two states. olc_new on the
    // database side reads "workspace only" or "repository only" according to the repository state,
    // while an unchanged pair is "Equal" in one kind and "No modifications" in another.
    const TCase cases[] = {
        {ckDB_Repo, olc_new, olc_miss, os_none, L"workspace only", false, false},
        {ckDB_Repo, olc_new, olc_exists, os_none, L"repository only", false, true},
        {ckRepo_DB, olc_exists, olc_new, os_none, L"database only", false, false},
        {ckDB_Repo, olc_modifiedDB, olc_exists, os_none, L"Modified in database", true, true},
        {ckDB_Repo, olc_exists, olc_modifiedDB, os_none, L"Modified in Repository", true, true},
        {ckDB_WS, olc_exists, olc_miss, os_none, L"Equal", true, false},
        {ckDB_WS, olc_delDB, olc_miss, os_none, L"Deleted in database", false, false},
        {ckRepo_WS, olc_exists, olc_exists, os_none, L"No modifications", false, true},
    };
    for (const TCase& c : cases) {
        TSCSCompareItem it;
        it.db_status = c.db;
        it.rep_status = c.rep;
        it.src_status = c.src;
        EXPECT_EQ(CompareStatusText(c.kind, it), c.text) << U(c.text);
        EXPECT_EQ(CompareCanShowDiff(c.kind, it), c.diff) << U(c.text);
        // Takes no kind: in these rows history is offered exactly when the repository side is
        // neither missing nor new.
        EXPECT_EQ(CompareCanShowHistory(it), c.hist) << U(c.text);
    }
}

// The operation code is itself the key of the second line. Paths are trimmed and joined with ";",
// and the last line has no line break after it.
TEST(ScsBrowserRules, TheScheduledJobNamesTheProjectTheOperationAndItsObjects) {
    EXPECT_EQ(ScsScheduleJobText(L"prj", L"dr", {L" appdb/Tables/public.T1 ", L"appdb/Views/public.a%3Bb"}, L"PG",
                                 L"local pg"),
              L"scs=prj\r\ndr=appdb/Tables/public.T1;appdb/Views/public.a%3Bb\r\nam=PG\r\nconn=local pg");
    // Without a connection the job has three lines.
    EXPECT_EQ(ScsScheduleJobText(L"prj", L"rd", {L"appdb"}, L"PG", L""), L"scs=prj\r\nrd=appdb\r\nam=PG");
    // A name with ";" stays one path: the workspace names encode it.
    EXPECT_EQ(EncodeFileName(L"a;b"), L"a%3Bb");
    // Fixes the second entry of the list, trailing blank included, so reordering kScsScheduleOps
    // fails here.
    EXPECT_EQ(std::wstring(kScsScheduleOps[1].caption), L"Update Repository from Database ");
}

namespace {

// Builds a tree node from its path: "db1/Tables/dbo.T1" gives the name dbo.T1, the parent path
// db1/Tables and the parent name Tables. The path needs at least one slash; without it the node
// would become its own parent.
TDropItem DbItem(const std::wstring& path, TSCSObjectType kind, bool object) {
    TDropItem d;
    d.has = true;
    d.path = path;
    d.name = path.substr(path.rfind(L'/') + 1);
    d.parentPath = path.substr(0, path.rfind(L'/'));
    // For "db1/Tables" the parent path "db1" has no slash. rfind then returns npos, adding 1 wraps
    // to 0, and the whole "db1" is the parent name.
    d.parentName = d.parentPath.substr(d.parentPath.rfind(L'/') + 1);
    d.leaf = object;
    // Needs a kind, so a folder made with ot_none is never marked as a type folder.
    d.typeFolder = !object && kind != ot_none;
    d.kind = kind;
    return d;
}
// Repository nodes carry no kind, so the drop rules have to tell a type folder by its name:
// "Views" takes shell files, "Docs" doesn't.
TDropItem RepItem(const std::wstring& path, bool file) { return DbItem(path, ot_none, file); }

} // namespace

TEST(ScsBrowserRules, DropsLandOnlyOnTheMatchingFolderOrTypeFolder) {
    const TDropItem t1 = DbItem(L"db1/Tables/dbo.T1", ot_table, true);
    const TDropItem v1 = DbItem(L"db1/Views/dbo.V1", ot_view, true);
    const TDropItem dbTables1 = DbItem(L"db1/Tables", ot_table, false);
    const TDropItem dbTables2 = DbItem(L"db2/Tables", ot_table, false);
    const TDropItem dbViews1 = DbItem(L"db1/Views", ot_view, false);
    const TDropItem dbTriggers2 = DbItem(L"db2/Triggers", ot_trigger, false);
    // With the project path "trunk/" taken off, the folder of this file is db1/Tables, the same as
    // that of t1. Drops between the two trees are matched on this.
    const TDropItem repT1 = RepItem(L"trunk/db1/Tables/dbo.T1.sql", true);
    const TDropItem repT2 = RepItem(L"trunk/db1/Tables/dbo.T2.sql", true);
    const TDropItem repTables1 = RepItem(L"trunk/db1/Tables", false);
    const TDropItem repTables2 = RepItem(L"trunk/db2/Tables", false);
    const TDropItem repViews1 = RepItem(L"trunk/db1/Views", false);
    const TDropItem repOther = RepItem(L"trunk/db2/Docs", false);
    // Stands both for no node under the mouse, as the target, and for nothing dragged from a tree,
    // as the first item of a shell drop.
    const TDropItem none;
    struct TCase {
        const char* what;
        bool ontoDb;
        TScsDragFrom from;
        TScsDropMode mode;
        TDropItem target, first;
        bool offersFiles;
        bool accepted;
    };
    // Above or below a row means into that row's parent. Beside dbo.T2.sql an object lands in
    // db1/Tables and is accepted; above the Tables folder it would land in db1 and is refused.
    const TCase cases[] = {
        // From the database tree onto the repository tree: only the folder of its own folder.
        {"object onto its repository folder", false, dfDbTree, sdmOnto, repTables1, t1, false, true},
        {"object above a file of that folder", false, dfDbTree, sdmAbove, repT2, t1, false, true},
        {"object below a file of that folder", false, dfDbTree, sdmBelow, repT2, t1, false, true},
        {"object onto a file of that folder", false, dfDbTree, sdmOnto, repT2, t1, false, false},
        {"object onto another database's folder", false, dfDbTree, sdmOnto, repTables2, t1, false, false},
        {"object above the folder itself", false, dfDbTree, sdmAbove, repTables1, t1, false, false},
        {"object below the rows", false, dfDbTree, sdmNowhere, repTables1, t1, false, false},
        // From the repository tree onto the database tree: the same the other way.
        {"file onto its type folder", true, dfRepoTree, sdmOnto, dbTables1, repT1, false, true},
        {"file beside an object of it", true, dfRepoTree, sdmBelow, DbItem(L"db1/Tables/dbo.T9", ot_table, true), repT1,
         false, true},
        {"file onto another database", true, dfRepoTree, sdmOnto, dbTables2, repT1, false, false},
        {"file from outside the project", true, dfRepoTree, sdmOnto, dbTables1,
         RepItem(L"branches/db1/Tables/dbo.T1.sql", true), false, false},
        // Within the database tree: a type folder of the object's kind, not its own.
        {"table onto another database's tables", true, dfDbTree, sdmOnto, dbTables2, t1, false, true},
        {"table onto its own folder", true, dfDbTree, sdmOnto, dbTables1, t1, false, false},
        {"table onto views", true, dfDbTree, sdmOnto, dbViews1, t1, false, false},
        {"table onto an object", true, dfDbTree, sdmOnto, v1, t1, false, false},
        {"triggers are no target", true, dfDbTree, sdmOnto, dbTriggers2, DbItem(L"db1/Triggers/x", ot_trigger, true),
         false, false},
        // Within the repository tree: a file onto another folder of its folder's name.
        {"file onto another Tables folder", false, dfRepoTree, sdmOnto, repTables2, repT1, false, true},
        {"file onto its own folder", false, dfRepoTree, sdmOnto, repTables1, repT1, false, false},
        {"file onto a Views folder", false, dfRepoTree, sdmOnto, repViews1, repT1, false, false},
        {"folder dragged onto a folder", false, dfRepoTree, sdmOnto, repTables2, repViews1, false, false},
        {"file onto a file", false, dfRepoTree, sdmOnto, repT2, repT1, false, false},
        // From outside: a type folder of either tree, when files come.
        {"shell files onto a repository type folder", false, dfOutside, sdmOnto, repViews1, none, true, true},
        {"shell files onto a database type folder", true, dfOutside, sdmOnto, dbTables2, none, true, true},
        {"text without files", false, dfOutside, sdmOnto, repViews1, none, false, false},
        {"shell files onto a plain folder", false, dfOutside, sdmOnto, repOther, none, true, false},
        {"no node under the mouse", false, dfOutside, sdmOnto, none, none, true, false},
    };
    for (const TCase& c : cases) {
        // Adds the row's text to a failure.
        SCOPED_TRACE(c.what);
        TDropCtx ctx;
        ctx.ontoDb = c.ontoDb;
        ctx.from = c.from;
        ctx.mode = c.mode;
        ctx.target = c.target;
        ctx.first = c.first;
        // A file from "branches/" doesn't start with this path, so it has no counterpart in the
        // database tree, although the rest of its path matches.
        ctx.projectPath = L"trunk/";
        ctx.offersFiles = c.offersFiles;
        EXPECT_EQ(ScsDropAccepted(ctx), c.accepted);
    }
}

TEST(ScsBrowserRules, DroppedFilesAndDraggedText) {
    // The extension decides, in either case of letters. A ".sql" in a folder's name and a file
    // called just "sql" don't count.
    EXPECT_TRUE(ScsDroppedFileTaken(L"C:\\in\\a.sql"));
    EXPECT_TRUE(ScsDroppedFileTaken(L"C:\\in\\B.SQL"));
    EXPECT_FALSE(ScsDroppedFileTaken(L"C:\\in\\a.txt"));
    EXPECT_FALSE(ScsDroppedFileTaken(L"C:\\in.sql\\readme"));
    EXPECT_FALSE(ScsDroppedFileTaken(L"C:\\in\\sql"));
    // Each file becomes a comment line with its path, a blank line and its text. The separator
    // follows every file, the last one too; when it is empty, as in the next check, the text ends
    // right after the file's content.
    EXPECT_EQ(ScsDragText({{L"C:\\w\\a.sql", L"select 1;"}, {L"C:\\w\\b.sql", L"select 2;"}}, L"GO"),
              L"-- C:\\w\\a.sql\r\n\r\nselect 1;\r\n\r\nGO\r\n\r\n-- C:\\w\\b.sql\r\n\r\nselect 2;\r\n\r\nGO");
    EXPECT_EQ(ScsDragText({{L"a.sql", L"x"}}, L""), L"-- a.sql\r\n\r\nx");
}

} // namespace qv
