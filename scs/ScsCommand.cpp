/*
 * Turns one source-control menu command into an operation on the database, type folder or object
 * it was run on. Run makes a shared executor, Start works the context out into encoded names,
 * paths and one engine item, and a switch on the command hands these to the project or to a task.
 * Opening a workspace file goes further: the local file first, then a download whose errors come
 * back to OnError, which may have the file made from the database's DDL. Path fields hold encoded
 * names while ctx keeps the decoded ones for the database, so the two must not be mixed.
 */
#include "scs/ScsCommand.h"

#include "edit/EditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "scs/ScsProject.h"
#include "scs/ScsTask.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUi.h"
#include "scs/ScsTypes.h"
#include "scs/ScsUtils.h"

namespace qv {

namespace {

// The kinds "Edit Workspace Version" tries for a name of no known kind, in this order.
constexpr TSCSObjectType kEditKinds[] = {ot_table, ot_view, ot_procedure, ot_function, ot_type, ot_package};

// A read-only file counts as not there, so EditWorkspace goes on to the download for it.
bool Openable(const std::wstring& file) { return IsFile(file) && !IsReadOnlyFile(file); }

// Undoes, for messages, the encoding that Start and EditWorkspace apply to obj_name. A name
// without a point, such as the database name obj_name falls back to, is decoded whole.
std::wstring DecodedName(const std::wstring& encoded) {
    // "schema.object" encoded part by part: the point between them is the only raw one.
    const size_t dot = encoded.find(L'.');
    if (dot == std::wstring::npos) return DecodeFileName(encoded);
    return DecodeFileName(encoded.substr(0, dot)) + L"." + DecodeFileName(encoded.substr(dot + 1));
}

} // namespace

// The result holds at least one part, so callers may use back() even for an empty text. Empty
// parts are kept to hold their place: "Sales..T" gives "Sales", "" and "T". Blanks outside quotes
// are dropped.
std::vector<std::wstring> SplitDottedName(const std::wstring& text) {
    std::vector<std::wstring> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Only the bracket has a closing sign of its own; 0 means that c opens no quote.
        const wchar_t close = c == L'"' ? L'"' : c == L'[' ? L']' : c == L'`' ? L'`' : 0;
        if (close) {
            // Points and blanks are plain text in here. From [a]]b].c the doubled bracket gives
            // one, so the parts are "a]b" and "c". A quote that is not closed takes the rest of
            // the text.
            for (++i; i < text.size(); ++i) {
                if (text[i] != close) {
                    parts.back() += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == close) {
                    parts.back() += close;
                    ++i;
                } else {
                    break;
                }
            }
        } else if (c == L'.') {
            parts.emplace_back();
        } else if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') {
            parts.back() += c;
        }
    }
    return parts;
}

// Returns the name raw, quotes and points included, in the form SplitDottedName takes apart. The
// scan around the caret stops at a blank even between quotes, so such a name has to be selected to
// be taken whole.
std::wstring EditorObjectName(TEditCtrl& ec) {
    TEditPos sel;
    bool isSel = false;
    if (!ec.GetSelRange(sel, isSel, 0)) return L"";
    if (isSel) return TrimStr(ec.GetSelText(sel));
    TEditPos cur;
    // The scan below is bounded by ec.line, which therefore has to describe the caret's line.
    if (!ec.GetCurLine(&cur) || ec.line.pos.sLine != cur.sLine) return L"";
    const auto part = [](wchar_t c) {
        return IsIdentChar(c) || c >= 0x80 || c == L'.' || c == L'"' || c == L'[' || c == L']' || c == L'`' ||
               c == L'$' || c == L'#' || c == L'@';
    };
    // from is the first character taken and to the one after the last. With the caret just behind
    // "dbo.T", to stays and from walks back to the "d", so the name is still found.
    int from = cur.sPos, to = cur.sPos;
    while (from > ec.line.pos.sPos && part(ec.GetChar(from - 1))) --from;
    while (to < ec.line.pos.ePos && part(ec.GetChar(to))) ++to;
    return to > from ? std::wstring(ec.GetPChar(from), size_t(to - from)) : std::wstring();
}

// OnError decides by this prefix whether the database may supply the file, so the wording of the
// error is part of the program's logic.
bool IsScsNotFoundError(const std::wstring& msg) { return StartsWithText(msg, L"Can't find object"); }

// The context is copied, since a download may outlast the call to Run; the project is held by
// reference and must outlive the executor. Only the low 16 bits of cmd name the command.
TSCSCommandExecutor::TSCSCommandExecutor(TSCSProject& p, uint32_t cmd, const TScsCmdContext& c)
    : TSCSEngineEvents(nullptr, false), prj(p), comm_id(cmd & 0xFFFF), ctx(c), items(NewEngineItems()) {}

void TSCSCommandExecutor::Run(TSCSProject& prj, uint32_t cmd, const TScsCmdContext& ctx, intptr_t lPar,
                              const TSCSRepTreeItem* rep_it) {
    if (!prj.GetDBContext()) return;
    // Shared ownership is required: EditWorkspace calls shared_from_this() to pass the executor on
    // as the event sink of its task.
    auto ex = std::make_shared<TSCSCommandExecutor>(prj, cmd, ctx);
    ex->Start(lPar, rep_it);
}

void TSCSCommandExecutor::Start(intptr_t lPar, const TSCSRepTreeItem* rep_it) {
    schema = ctx.schema;
    if (ctx.request) {
        db = ctx.db;
        if (!ctx.object.empty()) {
            obj_name = EncodeFileName(ctx.schema) + L"." + EncodeFileName(ctx.object);
            // A kind outside the range from table to package becomes ot_none, and the command then
            // acts on the database or type folder instead of the object.
            const TSCSObjectType t = ObjTypeToSCSObjectType(ctx.objKind);
            obj_type = t >= ot_table && t <= ot_package ? t : ot_none;
        }
        // Kinds without databases keep their files in a folder called "database". Without a
        // request db stays empty, and the item's path below is the project root.
        db = db == L"noDB" ? std::wstring(L"database") : EncodeFileName(db);
    }
    if (obj_name.empty()) obj_name = db;

    TSCSEngineItem* it = items->AddItem();
    const std::wstring root = prj.ProjectPath();
    // dbPath is the place relative to the project and the key into the database tree; it->path is
    // the same place under the project root. For database "Sales" they are "Sales" and root +
    // "Sales", and a type folder chosen by lPar adds "/" and its name to both.
    if (obj_type == ot_none) {
        dbPath = db;
        it->name = db;
        if (lPar > 0 && lPar < ot_none) {
            it->name = SCSObjectTypeName(TSCSObjectType(lPar));
            dbPath = db + L"/" + it->name;
        }
        it->is_file = false;
        it->path = root + dbPath;
    } else {
        // The tree key carries no ".sql", while the item's name and repository path do.
        dbPath = db + L"/" + SCSObjectTypeName(obj_type) + L"/" + obj_name;
        it->name = obj_name + L".sql";
        it->is_file = true;
        it->path = root + dbPath + L".sql";
    }

    // The commands on the database item need it in the database tree; without it they do nothing.
    auto dbItem = [&]() -> TSCSDBTreeItem* { return prj.GetDBItem(dbPath); };
    switch (comm_id) {
        case cmdScsGetLatest:
            Trace(L"SCS Context menu: Start get latest for object: " + obj_name, 1);
            StartTask<TSCSTask_GetLatest>(items, NewProgressEvents(L""), false);
            break;
        case cmdScsEditWorkspace:
            EditWorkspace(rep_it);
            break;
        case cmdScsHistory:
            Trace(L"SCS Context menu: Start view history for object: " + it->path, 1);
            prj.ShowRepHistory(it->path);
            break;
        case cmdScsPendingChanges:
            Trace(L"SCS Context menu: Start commit", 1);
            // With no database at hand the commit gets a blank item instead of one that names the
            // project root.
            if (!ctx.request || ctx.db.empty()) {
                it->name.clear();
                it->path.clear();
                it->is_file = false;
            }
            prj.Commit(*items, scckDialog, nullptr);
            break;
        case cmdScsShowDiff:
            prj.ShowDiff(it->path, L"-1", L"-1");
            break;
        case cmdScsMerge:
            if (TSCSDBTreeItem* d = dbItem()) {
                if (TSCSRepTreeItem* r = prj.GetRepItem(*d))
                    prj.ShowDiff(d, r);
                else
                    ScsUi().Warning(L"Corresponding repository item not found.");
            }
            break;
        case cmdScsDeleteObject:
            if (TSCSDBTreeItem* d = dbItem()) prj.DeleteDBObject(*d);
            break;
        case cmdScsDbToWorkspace:
        case cmdUpdateRepository:
            if (dbItem()) {
                IDBItemList list = prj.CreateDBItems(dbPath, true, false);
                // The list may be null as well as empty; either way the break also skips the
                // commit that cmdUpdateRepository would start.
                if (!list || list->GetCount() == 0) {
                    ScsUi().Info(L"No database objects selected.");
                    break;
                }
                prj.DBtoWS(list, false, false);
                // The commit comes after DBtoWS, so that it follows the step that brings the
                // database's objects to the workspace.
                if (comm_id == cmdUpdateRepository) prj.Commit(*items, scckDialog, nullptr);
            }
            break;
        case cmdUpdateFromRepository:
            StartTask<TSCSTask_DatabaseCommit>(items, nullptr, true,
                                               NewProgressEvents(L"Updating database from repository"));
            break;
        case cmdScheduleRepositoryUpdates:
            if (TSCSDBTreeItem* d = dbItem()) {
                IDBItemList list = prj.CreateDBItems(L"", true, true);
                list->Add(d);
                ScsUi().ShowSCSSchedule(list);
            }
            break;
        case cmdScsCompareDbRepository:
            if (dbItem()) prj.CompareDBtoRP(prj.CreateDBItems(dbPath, true, true));
            break;
        case cmdScsCompareDbWorkspace:
            if (dbItem()) prj.CompareDBtoWS(prj.CreateDBItems(dbPath, true, true));
            break;
        case cmdScsCommitToDb:
            if (dbItem()) {
                std::vector<TFileInfoRecord> files;
                prj.PrepareDBCommit(prj.CreateDBItems(dbPath, false, true), files);
                if (files.empty())
                    ScsUi().Info(L"No changes found in the workspace.");
                else
                    ScsUi().ShowDBCommitList(std::move(files), false);
            }
            break;
        default:
            break;
    }
}

// Finds the file from the repository item, from the name in the editor, or from the object Start
// worked out, in that order of preference. A file that can be opened ends the command at once;
// otherwise items must describe what to download when the end is reached.
void TSCSCommandExecutor::EditWorkspace(const TSCSRepTreeItem* rep_it) {
    const std::wstring local = IncludeTrailingDelim(prj.LocalDir());
    if (rep_it) {
        const std::wstring path = rep_it->Path();
        local_file_path = prj.RepToLocalPath(path);
        if (Openable(local_file_path)) {
            prj.OpenFile(local_file_path);
            return;
        }
        // Start has added exactly one item, which is redirected here to the repository's file.
        TSCSEngineItem* it = items->GetItem(0);
        it->name = rep_it->name;
        it->path = path;
        it->is_file = true;
    } else if (obj_type == ot_none) {
        // The name the user means: the selection, else the dotted name under the menu point.
        const std::vector<std::wstring> parts = SplitDottedName(ctx.menuName);
        const std::wstring object = parts.back();
        if (object.empty()) {
            ScsUi().Info(L"Nothing selected");
            return;
        }
        // Parts are read from the right, and an empty or absent one leaves the context's value in
        // place. "Sales.dbo.T" sets both schema and database; "Sales..T" sets the database and
        // keeps the schema. db is encoded at once because it is used as a path, schema only when
        // obj_name is built.
        if (parts.size() >= 2 && !parts[parts.size() - 2].empty()) schema = parts[parts.size() - 2];
        if (parts.size() >= 3 && !parts[parts.size() - 3].empty()) db = EncodeFileName(parts[parts.size() - 3]);
        obj_name = EncodeFileName(schema) + L"." + EncodeFileName(object);
        // The database item from Start must go, or it would be downloaded along with the
        // candidates added below.
        items->Clear();
        // When no file is found, local_file_path is left at the last kind tried.
        // FallBackToDatabase does not write there, because obj_type is still ot_none.
        for (TSCSObjectType t : kEditKinds) {
            local_file_path = local + db + kPathDelim + SCSObjectTypeName(t) + kPathDelim + obj_name + L".sql";
            if (Openable(local_file_path)) {
                prj.OpenFile(local_file_path);
                return;
            }
        }
        for (TSCSObjectType t : kEditKinds) {
            TSCSEngineItem* it = items->AddItem();
            it->name = obj_name + L".sql";
            it->path = prj.ProjectPath() + db + L"/" + SCSObjectTypeName(t) + L"/" + it->name;
            it->is_file = true;
        }
    } else {
        local_file_path = local + db + kPathDelim + SCSObjectTypeName(obj_type) + kPathDelim + obj_name + L".sql";
        if (Openable(local_file_path)) {
            prj.OpenFile(local_file_path);
            return;
        }
    }
    // The task reports to this executor, so a failed download arrives in OnError.
    StartTask<TSCSTask_DownloadFirstFoundItem>(items, shared_from_this());
}

void TSCSCommandExecutor::OnError(const std::wstring& msg, bool isFatal) {
    // Only a repository that lacks the object makes the file from the database: any other
    // error (the network, a login) leaves the workspace as it is.
    if (comm_id != cmdScsEditWorkspace || !IsScsNotFoundError(msg)) {
        ScsUi().Error(msg);
        return;
    }
    FallBackToDatabase();
}

// Makes the workspace file from the DDL, brings the tree and the metadata in line with it, then
// opens it. This needs an object of known kind from the request; a name merely typed in the editor
// has none, so it ends with the message.
void TSCSCommandExecutor::FallBackToDatabase() {
    if (!ctx.request || ctx.object.empty() || obj_type == ot_none) {
        ScsUi().Info(L"Quorvane cannot locate object named \"" + DecodedName(obj_name) +
                     L"\" neither in the source control repository nor in the local workspace.");
        return;
    }
    IScsDatabase* d = prj.Db();
    std::wstring err;
    // The names come from ctx because the database expects them decoded; db, schema and obj_name
    // may be encoded for paths.
    const std::wstring ddl =
        d ? d->ObjectDDL({.db = ctx.db, .schema = ctx.schema, .name = ctx.object, .type = obj_type}, err, 0)
          : std::wstring();
    // Empty DDL counts as failure and leaves the workspace untouched. Without a database err is
    // empty too, which gives "No connection".
    if (ddl.empty()) {
        ScsUi().Error(err.empty() ? L"No connection" : err);
        return;
    }
    const std::wstring dir = ExtractFileDir(local_file_path);
    ForceDirs(dir);
    // The object's own text in the workspace as every other writer of it keeps it: UTF-8 with
    // its byte-order mark, written beside and renamed over.
    if (!WriteWorkspaceText(local_file_path, ddl)) {
        std::wstring base = DecodedName(ExtractItemName(local_file_path));
        // Takes off ".sql", four characters: "dbo.T.sql" is shown as "dbo.T".
        if (base.size() > 4) base.resize(base.size() - 4);
        ScsUi().Error(L"Can't save database object " + base);
        return;
    }
    {
        // The lock covers both the search and the changes, since it points into the shared tree.
        // The block ends before the file is opened.
        std::lock_guard<TServedRecursiveMutex> g(prj.DbTreeLock());
        if (TSCSDBTreeItem* it = prj.FindDbObj(local_file_path)) {
            it->lc_path = local_file_path;
            // The date is read back from the file, so this has to follow the write. It is saved
            // with the hash of the DDL as the object's workspace state.
            it->lc_date = FileDateLocal(local_file_path);
            if (ISCSMetaData m = prj.GetMetaFile(dir, true)) {
                m->SaveInfo(it->name, it->lm_date, it->lc_date, MD5Hex(ddl));
                m->Flush();
            }
        }
    }
    if (IsFile(local_file_path))
        prj.OpenFile(local_file_path);
    else
        ScsUi().Info(L"Failed to acsses file: \"" + local_file_path + L"\"");
}

} // namespace qv
