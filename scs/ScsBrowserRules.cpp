/*
 * Turns plain records of a selection, a compare row or a drag into yes/no answers and display
 * texts. Nothing is kept between calls, so each answer depends on the arguments and constant
 * tables alone. RepoActionEnabled asks RepoActionVisible first and then small helpers over the
 * selection, while DbActionEnabled does the same job for the database tree without a visibility
 * step. Some rules scan the whole selection and others read its first node only, so the order in
 * which the caller fills it matters. DbUndoQuestion reuses TableDropWarning, and CompareStatusText
 * picks its words from two tables indexed by status.
 */
#include "scs/ScsBrowserRules.h"

#include <cstdio>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// One matching node is enough: a mixed selection of new and versioned nodes still answers true.
// With needLocal the same node must be both versioned and in the workspace.
bool AnyNotNew(const std::vector<TRepoSel>& sel, bool needLocal) {
    for (const TRepoSel& s : sel)
        if (s.hasItem && s.state != olc_new && (!needLocal || s.hasLocal)) return true;
    return false;
}

// Null for an empty selection and also when the first node carries no item, even if later nodes
// do. Callers must test the result before reading through it.
const TRepoSel* First(const TRepoCtx& c) { return c.sel.empty() || !c.sel[0].hasItem ? nullptr : &c.sel[0]; }

// True implies that First is not null, which lets the callers read the node without another test.
bool OneFile(const TRepoCtx& c) { return c.sel.size() == 1 && First(c) && c.sel[0].isFile; }

std::wstring NoSlash(const std::wstring& p) { return !p.empty() && p.back() == L'/' ? p.substr(0, p.size() - 1) : p; }

// Lock (wantLock) or unlock over the selection: counted items exist, are versioned and are
// in the workspace; a plain file of no database object disables both.
bool LockRule(const TRepoCtx& c, bool wantLock) {
    // Git has neither lock nor unlock here, whatever is selected.
    if (c.engine == scsGIT) return false;
    int counted = 0, folders = 0, locked = 0;
    for (const TRepoSel& s : c.sel) {
        // Skipped nodes neither enable nor disable anything. This comes before the plain-file test
        // below, so a new plain file does not switch the command off, while a versioned one in the
        // workspace does.
        if (!s.hasItem || s.state == olc_new || !s.hasLocal) continue;
        ++counted;
        if (!s.isFile)
            ++folders;
        else if (!s.isDbObject)
            return false;
        else if (s.isLocked)
            ++locked;
    }
    if (counted == 0) return false;
    // With two object files of which one is locked, counted is 2 and locked is 1, so both commands
    // are enabled. Once both are locked, 2 < 2 fails and only unlock remains. A folder's own lock
    // state is not looked at, so one counted folder enables both.
    return wantLock ? locked < counted || folders > 0 : locked > 0 || folders > 0;
}

} // namespace

bool RepoActionVisible(TRepoAction a, TSCSEngineType engine) {
    if (a == raCheckOut) return engine == scsTFS || engine == scsP4;
    if (a == raCleanup) return engine == scsSVN || engine == scsP4;
    return true;
}

bool RepoActionEnabled(TRepoAction a, const TRepoCtx& c) {
    // An action hidden for the engine is disabled too, so the cases below need not repeat the
    // engine test for Check Out and Cleanup.
    if (!RepoActionVisible(a, c.engine)) return false;
    const TRepoSel* f = First(c);
    const bool none = c.sel.empty();
    switch (a) {
        case raGetLatest:
            // With nothing selected the command stays available for these two engines only; the
            // others need a versioned node.
            return AnyNotNew(c.sel, false) || (none && (c.engine == scsSVN || c.engine == scsP4));
        case raCheckOut:
            // The two conditions may be met by different nodes: any node may be the versioned one,
            // but the first must have a workspace path.
            return AnyNotNew(c.sel, false) && f && f->hasLocal;
        case raCommit:
        case raRefresh:
            return true;
        case raLock:
            return LockRule(c, true);
        case raUnlock:
            return LockRule(c, false);
        case raCompareToDb:
        case raSchedule:
            // In a multiple selection the first node alone decides.
            return f && f->isDbObject;
        case raCompareToWs:
            return c.sel.size() == 1 && f && f->state != olc_new;
        case raHistory:
            // An empty selection is allowed, but a selected first node must be versioned and
            // inside the project.
            return none || (f && f->state != olc_new && f->inProject);
        case raShowDiff:
            // OneFile has already ruled out a null f, so it is read directly here.
            return OneFile(c) && (f->state == olc_modified || f->state == olc_modifiedDB || f->state == olc_conflict);
        case raEdit:
            return OneFile(c);
        case raDelete:
            return !none;
        case raSetRoot:
            if (none) return !c.projectPath.empty() && c.engine != scsTFS && c.engine != scsP4;
            // The folder that is the root already is not offered again. NoSlash drops one trailing
            // slash from the setting first, so a project path of "/proj/" matches the node path
            // "/proj".
            return c.sel.size() == 1 && f && !f->isFile && f->hasLocal &&
                   !EqualIdentText(f->path, NoSlash(c.projectPath));
        case raCreateFolder:
            if (none) return c.engine != scsTFS && c.engine != scsP4;
            return c.sel.size() == 1 && f && !f->isFile && f->hasLocal;
        case raCleanup:
            return c.sel.size() == 1 && f && !f->isFile && f->state != olc_new && f->localFolderExists;
        case raUndo:
            // Unlike Check Out, one and the same node must be versioned and have a workspace path.
            return AnyNotNew(c.sel, true);
        case raGitPush:
        case raGitPull:
            return c.engine == scsGIT && !c.url.empty();
        case raExport:
            return none || (c.sel.size() == 1 && f && f->state != olc_new);
        case raRefreshSelected:
            return f && !f->isFile;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return false;
}

bool DbActionEnabled(TDbAction a, const TDbCtx& c) {
    const bool any = !c.sel.empty();
    const bool one = c.sel.size() == 1;
    // An empty project path is accepted for Subversion and Git only; the other engines need one
    // before repository actions are offered.
    const bool repoRule = any && (!c.projectPath.empty() || c.engine == scsSVN || c.engine == scsGIT);
    switch (a) {
        case daUpdateWsFromDb:
            for (const TDbSel& s : c.sel)
                if (s.state != olc_new) return true;
            return false;
        case daCommitToDb:
        case daCompareToWs:
        case daDelete:
        case daSchedule:
        case daRescan:
            return any;
        case daUpdateDbFromRepo:
        case daUpdateRepoFromDb:
        case daCompareToRepo:
            return repoRule;
        case daEdit:
            // Only the first node is tested, so the action stays enabled for several nodes when
            // the first is an object.
            return any && c.sel[0].node == nt_Object;
        case daShowDiff:
            return one && c.sel[0].node == nt_Object &&
                   (c.sel[0].state == olc_modified || c.sel[0].state == olc_modifiedDB ||
                    c.sel[0].state == olc_conflict);
        case daUndo:
            // A conflict can be shown as a difference but not undone from here, so olc_conflict is
            // left out on purpose of this test.
            return one && (c.sel[0].state == olc_modified || c.sel[0].state == olc_modifiedDB);
        case daRefresh:
            return c.hasConnection;
    }
    return false;
}

// Only records that are checked, are tables and exist in the database are named; an empty result
// tells the caller there is nothing to ask.
std::wstring TableDropWarning(const std::vector<TFileInfoRecord>& files) {
    std::wstring names;
    bool any = false;
    for (const TFileInfoRecord& f : files) {
        if (f.notSel || f.o_type != ot_table || !f.in_db) continue;
        // The length is tested before a name is added, so names are never cut in the middle. A
        // list of 195 characters still takes a 30-character name with its separator and grows to
        // 227; the next matching table then adds "..." and ends the loop.
        if (names.size() > 200) {
            names += L"...";
            any = true;
            break;
        }
        names += (names.empty() ? L"" : L", ") + f.delimname;
        any = true;
    }
    // The flag is used rather than the text, so a matching table with an empty delimited name
    // still brings up the warning.
    if (!any) return L"";
    return L"You are about to drop and recreate one or more existing database tables: " + names +
           L". This may lead to data loss. If data loss is a concern, manually change all affected tables in the "
           L"database using ALTER TABLE commands.\r\n\r\nAre you sure you want to continue this operation?";
}

std::wstring DbUndoQuestion(TSCSObjectLCStatus state, const std::wstring& lcPath, const std::wstring& name,
                            bool existingTable, const std::wstring& delimName) {
    std::wstring x;
    if (state == olc_modified) {
        // Only the file name is shown; both kinds of slash count as separators, and a path without
        // one is shown whole.
        const size_t cut = lcPath.find_last_of(L"\\/");
        x = L" your local changes in workspace file " + (cut == std::wstring::npos ? lcPath : lcPath.substr(cut + 1));
    } else {
        x = L" your changes of database object " + name;
    }
    std::wstring q = L"Are you sure you want to overwrite " + x + L"?";
    // Putting the file back into the database drops the table first: its rows go with it.
    if (state == olc_modifiedDB && existingTable) {
        // A single record filled to pass the filter of TableDropWarning, so both questions share
        // one wording.
        TFileInfoRecord r;
        r.o_type = ot_table;
        r.in_db = true;
        r.delimname = delimName;
        q += L"\r\n\r\n" + TableDropWarning({r});
    }
    return q;
}

std::wstring HistoryRevisionText(bool git, int32_t revision, const std::wstring& revId) {
    if (!git) return std::to_wstring(revision);
    std::wstring id = revId;
    if (id.empty()) {
        wchar_t buf[16];
        // Without an id text the number itself is written in hexadecimal. The cast matches what %X
        // expects, and at most eight digits fit the buffer easily.
        std::swprintf(buf, 16, L"%X", unsigned(revision));
        id = buf;
    }
    id = AsciiUpperStr(id);
    // Short ids are padded on the left: 1A2B becomes 0001A2B. Longer ids are kept in full.
    return id.size() < 7 ? std::wstring(7 - id.size(), L'0') + id : id;
}

// Drops folders from the end of the path until the rest occurs in the URL, so the longest leading
// part wins. For "/trunk/proj/a.sql" and a URL ending in "/trunk", "trunk/proj" is not found but
// "trunk" is; removing it leaves "//proj/a.sql", and stripping the slashes gives "proj/a.sql".
std::wstring RelativeToURL(const std::wstring& path, const std::wstring& url) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = path.find(L'/', from);
        parts.push_back(path.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) break;
        from = at + 1;
    }
    while (!parts.empty()) {
        // The last part goes before the first comparison, so the item's own name is never matched
        // against the URL.
        parts.pop_back();
        std::wstring joined;
        for (const std::wstring& p : parts) {
            // The empty part before a leading slash adds no separator, so the joined text starts
            // with a folder name.
            if (!joined.empty()) joined += L'/';
            joined += p;
        }
        joined = TrimStr(joined);
        if (!joined.empty() && url.find(joined) != std::wstring::npos) {
            // The separators the removed folders leave in front go too: what remains is a path below
            // the URL, as the engines take it.
            std::wstring r = path;
            r.erase(r.find(joined), joined.size());
            while (!r.empty() && r[0] == L'/') r.erase(0, 1);
            return r;
        }
    }
    // No folder matched: only the first character is dropped, which turns "/a.sql" into "a.sql".
    const std::wstring t = TrimStr(path);
    return t.empty() ? t : t.substr(1);
}

namespace {
// Indexed by the numeric value of TSCSObjectLCStatus, so the order must follow that enumeration.
// An empty entry ends up as "No modifications" in CompareStatusText.
const wchar_t* const kRepSide[8] = {L"Repository only",        L"", L"Modified in workspace", L"Workspace only",
                                    L"Modified in Repository", L"", L"Deleted in workspace",  L"Conflicting"};
const wchar_t* const kDbSide[8] = {L"Database only",         L"Equal",
                                   L"Modified in workspace", L"Workspace only",
                                   L"Modified in database",  L"Deleted in database",
                                   L"Deleted in workspace",  L"Conflicting"};
std::wstring Side(const wchar_t* const* t, TSCSObjectLCStatus s) { return s < 8 ? t[s] : L""; }
} // namespace

std::wstring CompareStatusText(TSCSCompareKind kind, const TSCSCompareItem& it) {
    std::wstring r;
    if (kind == ckRepo_WS) {
        // A status reported in src_status takes precedence; the repository status is used only
        // when there is none.
        r = it.src_status != os_none ? SCSStatusText(it.src_status, false) : Side(kRepSide, it.rep_status);
    } else if (kind == ckDB_WS) {
        r = Side(kDbSide, it.db_status);
    } else {
        // The remaining kind sets the repository against the database, and both statuses are
        // needed to tell which side lacks the object.
        const bool repAbsent = it.rep_status == olc_miss || it.rep_status == olc_new;
        if (it.db_status == olc_new)
            r = repAbsent ? L"workspace only" : L"repository only";
        else if (repAbsent)
            r = L"database only";
        else if (it.rep_status == olc_exists)
            r = it.db_status == olc_miss ? L"repository only" : Side(kDbSide, it.db_status);
        else
            r = Side(kRepSide, it.rep_status);
    }
    // Empty table entries and statuses beyond the tables meet here, so a row always has a text.
    return r.empty() ? L"No modifications" : r;
}

bool CompareCanShowDiff(TSCSCompareKind kind, const TSCSCompareItem& it) {
    if (kind == ckRepo_WS) return it.src_status == os_conf || it.src_status == os_mod || it.src_status == os_old;
    if (kind == ckDB_WS)
        return it.db_status == olc_exists || it.db_status == olc_modified || it.db_status == olc_modifiedDB ||
               it.db_status == olc_conflict;
    return !(it.rep_status == olc_miss || it.rep_status == olc_new || it.db_status == olc_new);
}

bool CompareCanShowHistory(const TSCSCompareItem& it) {
    return !(it.rep_status == olc_miss || it.rep_status == olc_new);
}

const TScsScheduleOp kScsScheduleOps[6] = {
    {L"Update Database from Repository", L"rd"},  {L"Update Repository from Database ", L"dr"},
    {L"Update Workspace from Repository", L"rw"}, {L"Update Workspace from Database", L"dw"},
    {L"Commit Workspace to Repository", L"wr"},   {L"Commit Workspace to Database", L"wd"}};

// Paths "a" and "b" with the code "rd" give the second line "rd=a;b". Without a connection the
// conn line is left out altogether rather than written empty.
std::wstring ScsScheduleJobText(const std::wstring& project, const std::wstring& code,
                                const std::vector<std::wstring>& paths, const std::wstring& assist,
                                const std::wstring& conn) {
    std::wstring list;
    for (const std::wstring& p : paths) list += (list.empty() ? L"" : L";") + TrimStr(p);
    std::wstring r = L"scs=" + project + L"\r\n" + code + L"=" + list + L"\r\nam=" + assist;
    if (!conn.empty()) r += L"\r\nconn=" + conn;
    return r;
}

bool GroupBySchemasEnabled(bool hasConnection, TDbType kind) {
    return hasConnection && kind != dbMySql && kind != dbAccess && kind != dbSqlite;
}

bool GroupBySchemasAtStart(TDbType kind) { return kind == dbOracle || kind == dbDB2; }

// The focus value is only tested for being set, so the caller must take the count and the object
// flag from the tree that has the focus.
bool MergeEnabled(bool hasMergeTool, TMergeFocus focus, std::size_t selected, bool selectedIsObject) {
    return hasMergeTool && focus != mfNone && selected == 1 && selectedIsObject;
}

// ---- dragging and dropping ----

bool ScsDropAccepted(const TDropCtx& c) {
    if (!c.target.has || c.mode == sdmNowhere) return false;
    // The tree opposite to the one under the mouse; a drag from there is judged by matching paths,
    // any other by the folder rules further down.
    const TScsDragFrom other = c.ontoDb ? dfRepoTree : dfDbTree;
    if (c.from == other) {
        if (!c.first.has) return false;
        std::wstring r;
        if (c.ontoDb) {
            // The length test keeps a shorter path from matching. With the project path "/proj", a
            // parent of "/proj/Tables" leaves "/Tables" to compare with the database path.
            if (c.first.parentPath.size() < c.projectPath.size() ||
                !EqualIdentText(c.first.parentPath.substr(0, c.projectPath.size()), c.projectPath))
                return false;
            r = c.first.parentPath.substr(c.projectPath.size());
        } else {
            r = c.projectPath + c.first.parentPath;
            while (!r.empty() && r.back() == L'/') r.pop_back();
        }
        // Onto a node, that node must be the matching folder; above or below it, the node must be
        // a child of that folder.
        if (c.mode == sdmOnto) return EqualIdentText(r, c.target.path);
        return EqualIdentText(r, c.target.parentPath);
    }
    if (c.target.leaf) return false;
    const TSCSObjectType kind = SCSObjectTypeByName(c.target.name);
    // The range test relies on the enumeration keeping the accepted object types together from
    // ot_table to ot_package.
    if (kind < ot_table || kind > ot_package) return false;
    // This comes before the test of the first item, because a drag from outside has no source tree
    // to supply one.
    if (c.from == dfOutside) return c.offersFiles;
    if (!c.first.has) return false;
    if (c.ontoDb)
        return c.target.typeFolder && c.target.kind == c.first.kind && !EqualIdentText(c.target.path, c.first.path) &&
               !EqualIdentText(c.target.path, c.first.parentPath);
    // A file under "/a/Tables" may go onto "/b/Tables", but not onto "/b/Views" or back onto its
    // own folder.
    return c.first.leaf && !EqualIdentText(c.target.path, c.first.parentPath) &&
           EqualIdentText(c.target.name, c.first.parentName);
}

bool ScsDroppedFileTaken(const std::wstring& file) {
    // Slashes are searched along with the dot so that a dot in a folder name is not taken for the
    // extension: "x.sql/readme" stops at the slash and is refused.
    const size_t dot = file.find_last_of(L".\\/");
    return dot != std::wstring::npos && file[dot] == L'.' && EqualIdentText(file.substr(dot + 1), L"sql");
}

std::wstring ScsDragText(const std::vector<std::pair<std::wstring, std::wstring>>& fileTexts,
                         const std::wstring& batchDelim) {
    std::wstring r;
    for (const auto& [file, text] : fileTexts) {
        // Each piece starts with "-- ", so the text is empty only before the first file and
        // separators fall between pieces only. The batch delimiter, in contrast, also follows the
        // last file.
        if (!r.empty()) r += L"\r\n\r\n";
        r += L"-- " + file + L"\r\n\r\n" + text;
        if (!batchDelim.empty()) r += L"\r\n\r\n" + batchDelim;
    }
    return r;
}

} // namespace qv
