/*
 * Turns nodes of the database tree into a popup menu, text to drop into the editor, and commands
 * to run. ClassifyOESelection reduces a node to a kind, type and folder, BuildOEMenu makes plain
 * items from that, and TOECommand ties a chosen id to an object's catalogue context for
 * ExecOECommand to dispatch. Ids may carry an index in their high word, so the code that builds
 * them and the code that reads them must agree. Synonyms are followed to their object only while
 * the manager is not locked.
 */
#include "explorer/ExplorerCmds.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "edit/EditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "ui/MenuIcons.h"

#include <algorithm>

namespace qv {

namespace {

// Columns and parameters: their data type's class (otLast while the type was not yet read).
bool IsDataKind(TObjType t) { return t >= otLast && t <= odtLast; }
bool IsRoutine(TObjType t) { return t == otProc || t == otFunc || t == otTblFunc; }
bool IsViewKind(TObjType t) { return t == otView || t == otMView; }

// Builds the catalogue request for obj. The database type comes from the connection, else from the
// preferences, else it is PostgreSQL. When ok is false the result still carries that type, which
// is enough for quoting a name; callers that need the object's context must test ok first.
TAssistData RequestOf(TAssistManager& am, PCacheObject obj, bool& ok) {
    TAssistData ad;
    ad.dbType = am.dbm ? am.dbm->dbType : (am.pref ? am.pref->dbType : dbPostgre);
    ad.trm = nullptr;
    ok = obj && am.FindObjContext(ad, obj, true);
    return ad;
}

// The nearest object node at or above node.
PVirtualNode ObjectNodeAbove(TDbTreeModel& tree, PVirtualNode node) {
    // The search starts at the node itself, so a caller that wants the owner of an object passes
    // the parent. Nodes without a cached object are passed over, which lets callers use obj of the
    // result directly.
    for (PVirtualNode n = node; n; n = n->Parent()) {
        const TDbTreeNode* d = tree.NodeData(n);
        if (d && d->nodeType == dbeObject && d->obj) return n;
    }
    return nullptr;
}

} // namespace

int ExplOptionBit(int id) {
    switch (id) {
        case cmdExplShowSystem:
            return dtoShowSystem;
        case cmdExplShowHints:
            return dtoShowHints;
        case cmdExplShowScsStatus:
            return dtoSyncSCS;
        case cmdExplShowFolders:
            return dtoFolders;
        case cmdExplShowTypes:
            return dtoShowTypes;
        case cmdExplShowFiles:
            return dtoFiles;
        case cmdExplShowExtProps:
            return dtoComments;
        case cmdExplShowAdvObjects:
            return dtoAdvObjects;
        default:
            // Not an option command. A caller must test for -1 before using the result as a bit
            // number.
            return -1;
    }
}

std::wstring OETypeWord(TObjType t, bool synonym) {
    // Comes first because the type of a followed synonym is already that of the object behind it;
    // the captions should still say "Drop Synonym...".
    if (synonym) return L"Synonym";
    if (t == otNone) return L"?";
    std::wstring w = ObjTypeName(t);
    if (w.empty()) return L"?";
    w[0] = AsciiUpper(w[0]);
    return w;
}

TOESelection ClassifyOESelection(TDbTreeModel& tree, PVirtualNode node) {
    TOESelection s;
    const TDbTreeNode* d = node ? tree.NodeData(node) : nullptr;
    if (!d) {
        // Without a node the folder is still set to the files folder, but any is set only further
        // down. Tests on the folder alone do not tell whether something is selected.
        s.folder = fldFiles;
        s.typeWord = OETypeWord(otNone, false);
        return s;
    }
    s.any = true;
    s.nodeKind = d->nodeType;
    TAssistManager* am = tree.NodeManager(node);
    switch (d->nodeType) {
        case dbeFolder:
            s.folder = d->fldIdx;
            break;
        case dbeFile:
            s.folder = fldFiles;
            break;
        case dbeTblObject:
            // Of a table's sub-objects only a trigger gets a type of its own; the others keep the
            // default and are told apart by the node kind.
            if (d->tblObj && d->tblObj->OType() == totTrigger) s.type = otTrigger;
            break;
        case dbeObject: {
            s.type = d->obj ? d->obj->OType() : d->type;
            // otLast says only that the object carries a data type, so the class of that type
            // replaces it. It stays otLast until the type has been read, which IsDataKind accepts
            // as well.
            if (s.type == otLast && d->obj) s.type = d->obj->DType();
            // A synonym offers what its referenced object offers, when the catalogue knows it;
            // never asked while the worker holds the connection.
            if ((s.type == otSynonym || s.type == otSynPublic) && am && !am->isLocked()) {
                bool ok = false;
                TAssistData ad = RequestOf(*am, d->obj, ok);
                // Slot 3 of a request holds the object itself. After a successful lookup it holds
                // the object the synonym stands for, whose type then chooses the menu, while the
                // synonym flag keeps the wording and limits the refactoring entries.
                if (ok && am->GetSynonymRef(ad) && ad.pobj[3]) {
                    s.type = ad.pobj[3]->OType();
                    s.synonym = true;
                }
            }
            if (IsDataKind(s.type)) {
                // A column or parameter: the owner is the object parent, or above a folder or a
                // table object.
                PVirtualNode p = node->Parent();
                // Looks at no more than three levels and stops at the first object: a parameter
                // directly below its function is settled at once, one below a folder at the second
                // step. If none is found, ownerType keeps its default and the column and parameter
                // menus do not apply.
                for (int up = 0; p && up < 3; ++up, p = p->Parent()) {
                    const TDbTreeNode* pd = tree.NodeData(p);
                    if (pd && pd->nodeType == dbeObject && pd->obj) {
                        s.ownerType = pd->obj->OType();
                        break;
                    }
                }
            }
            if (IsRoutine(s.type) && am && am->dbm && am->dbm->dbType == dbOracle) {
                // Starts at the parent because the routine is itself an object node and would
                // otherwise be found as its own owner.
                PVirtualNode p = ObjectNodeAbove(tree, node->Parent());
                const TDbTreeNode* pd = p ? tree.NodeData(p) : nullptr;
                s.packageMember = pd && pd->obj && pd->obj->OType() == otPackage;
            }
            break;
        }
        default:
            break;
    }
    s.typeWord = OETypeWord(s.type, s.synonym);
    return s;
}

// ---- Script extensions ----

namespace {
// The type name the extensions know an object by: an extended object's own, else its kind's.
std::wstring ExtTypeName(TCacheObject& o) {
    // Extended objects share a single kind, so their type name has to come from the raw record.
    // Without a record the name of the kind stands in.
    if (o.OType() == otExObject && o.raw) return Str16(o.raw->obj_type, 32);
    return ObjTypeName(o.OType());
}
} // namespace

// Tells the script extensions where a node lies (ctxType) and, for folders, which types belong
// there (subTypes, separated by commas). Objects, their sub-objects and files get a ctxType at
// most, and no node gives an empty context.
TOEExtContext OEExtContext(TDbTreeModel& tree, PVirtualNode node) {
    TOEExtContext c;
    const TDbTreeNode* d = node ? tree.NodeData(node) : nullptr;
    if (!d) return c;
    if (d->nodeType == dbeObject && d->obj) {
        c.ctxType = ExtTypeName(*d->obj);
        return c;
    }
    if (d->nodeType != dbeFolder) {
        // a table's sub-object or a file: the object above it
        if (PVirtualNode o = ObjectNodeAbove(tree, node)) c.ctxType = ExtTypeName(*tree.NodeData(o)->obj);
        return c;
    }
    PVirtualNode parent = node->Parent();
    const TDbTreeNode* pd = parent ? tree.NodeData(parent) : nullptr;
    // A parent without node data counts as the root, just like no parent at all.
    const bool underRoot = !pd;
    switch (d->fldIdx) {
        case fldUsers:
        case fldPublicSynonyms:
            c.ctxType = L"server";
            break;
        case fldObjTypeGroup:
            // A type group hangs below an object, so that object is the context; without one
            // ctxType stays empty.
            if (pd && pd->obj) c.ctxType = ExtTypeName(*pd->obj);
            break;
        default:
            // A folder at the root belongs to the server whatever its index. Deeper down only the
            // folders with index 0 to 8 count as lying in a schema; others get no context.
            if (underRoot)
                c.ctxType = L"server";
            else if (d->fldIdx < 9)
                c.ctxType = L"schema";
            break;
    }
    // Indexed by the folder number, so the order must follow the folder constants: index 1 gives
    // "view,materialized view". A new folder constant in this range needs its entry at the same
    // place.
    static const wchar_t* const subs[] = {L"table",
                                          L"view,materialized view",
                                          L"function,table function",
                                          L"procedure",
                                          L"synonym",
                                          L"sequence",
                                          L"package",
                                          L"type",
                                          L"trigger",
                                          L"login,role",
                                          L"synonym"};
    // The bound keeps folders past the table from reading beyond it. A type group takes its type
    // from its first child, so an empty group offers no sub types.
    if (d->fldIdx < std::size(subs))
        c.subTypes = subs[d->fldIdx];
    else if (d->fldIdx == fldObjTypeGroup && !d->kids.empty() && d->kids.front().obj)
        c.subTypes = ExtTypeName(*d->kids.front().obj);
    return c;
}

// Raises the first letter and the letter after each blank: "materialized view" becomes "New
// Materialized View...". OETypeWord differs in that it raises the first letter only.
std::wstring OENewCaption(const std::wstring& objType) {
    std::wstring w = objType;
    bool start = true;
    for (wchar_t& ch : w) {
        if (start) ch = AsciiUpper(ch);
        start = ch == L' ';
    }
    return L"New " + w + L"...";
}

// ---- The menu ----

namespace {

// Adds entries to the item vectors of one menu. It keeps a reference to the input, which must
// outlive it. The references returned by Add and Sub point into the vector they were added to and
// end with the next entry pushed there; adding to the sub list of such an item is fine.
class TMenuBuilder {
public:
    explicit TMenuBuilder(const TOEMenuInput& in) : in_(in) {}
    using TItems = std::vector<TOEMenuItem>;

    TOEMenuItem& Add(TItems& to, const std::wstring& caption, int id, const std::wstring& shortcut = L"") {
        TOEMenuItem it;
        it.caption = caption;
        it.id = id;
        it.shortcut = shortcut;
        // The icon rules run from general to specific and the last match wins: the command table,
        // then the shortcut, then fixed icons for edit, drop and rename. Callers may still
        // overwrite the image on the returned item.
        it.image = id > 0 ? CommandTableIconKind(uint32_t(id)) : -1;
        if (shortcut == L"Ins") it.image = 62;
        if (shortcut == L"Del") it.image = 63;
        if (id == cmdExplEdit) it.image = 64;
        if (id == cmdExplDrop) it.image = 63;
        if (id == cmdRename) it.image = 67;
        it.enabled = Enabled(id);
        to.push_back(std::move(it));
        return to.back();
    }
    TOEMenuItem& Sub(TItems& to, const std::wstring& caption) {
        TOEMenuItem it;
        it.caption = caption;
        // A submenu has no command, so its state is asked for with id 0. The host's cmdState
        // callback must be able to answer for 0.
        it.enabled = Enabled(0);
        to.push_back(std::move(it));
        return to.back();
    }
    static void Sep(TItems& to) {
        // Nothing is added at the start of a list or after another separator, so callers can ask
        // for one freely. A separator left at the end is not handled here; BuildOEMenu trims those
        // of the top level.
        if (!to.empty() && to.back().caption != L"-") to.push_back(TOEMenuItem{L"-"});
    }
    // The Properties and New entries of the script extensions (with a separator before them);
    // false when there are none.
    bool Props(TItems& to) {
        // Nothing is added in this case, not even a separator, and the result lets callers skip
        // their own separator after it.
        if (!in_.extAlter && in_.extCreate.empty()) return false;
        Sep(to);
        if (in_.extAlter) Add(to, L"Properties...", cmdExplExtProperties).image = 65;
        // A single creatable type is named in the caption, such as "New Table..."; with several
        // the entry is a plain "New..." and the choice is left for later.
        if (!in_.extCreate.empty())
            Add(to, in_.extCreate.size() == 1 ? OENewCaption(in_.extCreate[0].objType) : L"New...", cmdExplExtNew)
                .image = 66;
        return true;
    }
    // The command units at the top: each in the submenus its name's "|" parts make.
    void Commands(TItems& to) {
        // A name "Tools|Format|All" finds or makes "Tools", then "Format" inside it, and puts the
        // entry "All" there. Two commands that share leading parts end up in the same submenu.
        for (std::size_t i = 0; i < in_.extCommands.size(); ++i) {
            const std::wstring& name = in_.extCommands[i].cmdName;
            TItems* level = &to;
            std::size_t start = 0;
            for (std::size_t bar; (bar = name.find(L'|', start)) != std::wstring::npos; start = bar + 1) {
                const std::wstring part = name.substr(start, bar - start);
                // Only items with id 0 qualify, so a command entry with the same caption is not
                // mistaken for a submenu.
                auto it = std::find_if(level->begin(), level->end(),
                                       [&](const TOEMenuItem& e) { return e.id == 0 && e.caption == part; });
                // The pointer stays good during the walk because only deeper lists grow from here
                // on. The next command starts again at the top list.
                level = it != level->end() ? &it->sub : &Sub(*level, part).sub;
            }
            TOEMenuItem it;
            it.caption = name.substr(start);
            // The position in extCommands is added to the marker bit, so the list must keep its
            // order until the choice has been handled.
            it.id = kExtCommandBit + int(i);
            level->push_back(std::move(it));
        }
    }
    void Copy(TItems& to, std::initializer_list<TCopySqlKind> kinds) {
        TOEMenuItem& copy = Sub(to, L"Copy SQL Code as");
        for (TCopySqlKind k : kinds) {
            static const wchar_t* names[] = {L"SELECT Statement", L"INSERT Statement", L"UPDATE Statement",
                                             L"DELETE Statement", L"EXECUTE Statement"};
            // The kinds are expected in steps of 256 starting at 256: a value of 512 gives index
            // 1, the INSERT statement. A new kind needs a name at the matching place.
            TOEMenuItem& st = Sub(copy.sub, names[k / 256 - 1]);
            Add(st.sub, L"SQL", kCopySqlBit + k).isDefault = true;
            Sep(st.sub);
            // The style number sits in the high word, counted from 1, so the second style adds 2
            // << 16. A high word of 0 is the plain "SQL" entry above.
            for (size_t i = 0; i < in_.copySqlStyles.size(); ++i)
                Add(st.sub, in_.copySqlStyles[i], kCopySqlBit + k + int((i + 1) << 16));
            Sep(st.sub);
            Add(st.sub, L"Modify Language Formats...", cmdLanguageFormats);
        }
    }
    // "Generate SQL Code": the templates for objects of kind t (otNone: every template), made at
    // the first one.
    void Bulk(TItems& to, TObjType t) {
        // Made only at the first matching template, so an empty submenu does not appear. The
        // pointer remains valid because the loop adds to gen->sub and not to the list that holds
        // gen.
        TOEMenuItem* gen = nullptr;
        for (const TOEMenuInput::TBulk& g : in_.bulks) {
            if (t != otNone && !(g.kinds & ObjBit(t))) continue;
            if (!gen) gen = &Sub(to, L"Generate SQL Code");
            // The template's index goes into the high word: index 3 adds 0x30000 to the command.
            // ExecOECommand masks the low word to recognise the command and shifts the index back
            // out.
            Add(gen->sub, g.caption + L"...", int(cmdCodeGenerator + (unsigned(g.index) << 16)));
        }
    }
    // The callbacks differ in what their absence means. Without canDrop or canUpdateStats the
    // entry is disabled, whereas without cmdState it is enabled; from cmdState, 0 stands for
    // enabled. Extended objects can be dropped without asking canDrop.
    bool Enabled(int id) const {
        if (id == cmdExplDrop) return in_.sel.type == otExObject || (in_.canDrop && in_.canDrop());
        if (id == cmdExplUpdateStatistics) return in_.canUpdateStats && in_.canUpdateStats();
        // The range test depends on the source control ids between these two staying consecutive.
        // These entries follow the selection alone and do not ask the host.
        if (id == cmdScsGetLatest || (id >= cmdScsDbToWorkspace && id <= cmdScsCommitToDb)) return in_.sel.any;
        return !in_.cmdState || in_.cmdState(id) == 0;
    }

private:
    const TOEMenuInput& in_;
};

// Adds the refactoring submenu. Rename is offered only along with cmdDropObject; the ids in extra
// then follow in the order given, and an id not listed in the switch is ignored.
void SafeRefactoring(TMenuBuilder& b, TMenuBuilder::TItems& m, const TOESelection& s, int dropId,
                     std::initializer_list<int> extra) {
    TOEMenuItem& sr = b.Sub(m, L"Safe Refactoring");
    if (dropId == cmdDropObject) b.Add(sr.sub, L"Rename " + s.typeWord + L"...", cmdRename, L"F2");
    b.Add(sr.sub, L"Drop " + s.typeWord + L"...", dropId, L"Del");
    // Rename and drop act on the synonym itself, as TOECommand leaves those two commands
    // unresolved. The column and parameter entries would concern the object behind it, so they are
    // left out.
    if (s.synonym) return;
    for (int id : extra) {
        switch (id) {
            case cmdRenameColumn:
                b.Add(sr.sub, L"Rename Column...", id);
                break;
            case cmdDropColumn:
                b.Add(sr.sub, L"Drop Column...", id);
                break;
            case cmdAddColumn:
                b.Add(sr.sub, L"Add Column...", id, L"Ins");
                break;
            case cmdRenameParameter:
                b.Add(sr.sub, L"Rename Parameter...", id);
                break;
            case cmdDropParameter:
                b.Add(sr.sub, L"Drop Parameter...", id);
                break;
            case cmdAddParameter:
                b.Add(sr.sub, L"Add Parameter...", id, L"Ins");
                break;
            default:
                break;
        }
    }
}

} // namespace

// Picks one branch by the selection, then adds the tail that all selections share. The order of
// the branches matters where their conditions overlap, and a branch may change t to steer which
// source control entries the tail offers.
std::vector<TOEMenuItem> BuildOEMenu(const TOEMenuInput& in) {
    TMenuBuilder b(in);
    TMenuBuilder::TItems m;
    b.Commands(m);
    // Remembers where the extension commands end, so that a separator can be put there once it is
    // known that more follows.
    const std::size_t top = m.size();
    const TOESelection& s = in.sel;
    TObjType t = s.type;
    const bool obj = s.nodeKind == dbeObject && s.any;
    auto depsRefs = [&] {
        b.Add(m, L"Show Dependencies...", cmdShowDependencies);
        b.Add(m, L"Show References...", cmdShowReferences);
        TMenuBuilder::Sep(m);
    };
    if (obj && s.packageMember) {
        // Package members are handled first because their type would also match the routine
        // branch, which offers editing and refactoring. A table function gets no EXECUTE statement
        // to copy.
        if (t != otTblFunc) b.Copy(m, {cskExecute});
        b.Add(m, L"Execute...", cmdExplExecute);
        b.Props(m);
        TMenuBuilder::Sep(m);
        // Takes the object entries out of the source control submenu, since a package member
        // should not match the type test there.
        t = otNone;
    } else if ((obj && (t == otDatabase || t == otSchema)) || (s.nodeKind == dbeFolder && s.folder == fldTables)) {
        // This branch serves databases, schemas and the folder of tables. For the folder obj is
        // false, so it gets the templates for tables only and neither the documenter nor a
        // refactoring submenu.
        const bool db = obj && t == otDatabase;
        b.Add(m, L"Script Data...", cmdScriptData);
        b.Add(m, L"Script DDL...", cmdScriptDdl);
        b.Add(m, L"Generate Test Data...", cmdTestDataGenerator);
        b.Bulk(m, obj ? otNone : otTable);
        b.Add(m, L"Import Excel, XML Data...", cmdImportExcel);
        b.Add(m, L"Export to...", cmdExportTo);
        b.Add(m, L"Compare Data...", cmdCompareData);
        b.Add(m, L"Compare Schema...", cmdCompareSchema);
        if (!db) b.Add(m, L"Update Statistics...", cmdExplUpdateStatistics);
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
        b.Add(m, L"Create Database Model...", cmdDatabaseModel);
        if (obj) b.Add(m, L"Visual Database Documenter...", cmdDatabaseDocumenter);
        TMenuBuilder::Sep(m);
        if (obj) {
            TOEMenuItem& sr = b.Sub(m, L"Safe Refactoring");
            // Only a schema can get this entry, and only when the input allows it; a database is
            // left with the drop entry.
            if (t == otSchema && in.renameSchemaAllowed) b.Add(sr.sub, L"Rename Schema...", cmdRenameSchema);
            b.Add(sr.sub, L"Drop " + s.typeWord + L"...", cmdExplDrop);
        }
    } else if (s.nodeKind == dbeFolder && s.any && s.folder == fldViews) {
        b.Add(m, L"Script Data...", cmdScriptData);
        b.Add(m, L"Script DDL...", cmdScriptDdl);
        b.Bulk(m, otView);
        b.Add(m, L"Compare Schema...", cmdCompareSchema);
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
    } else if (s.nodeKind == dbeFolder && s.any && (s.folder == fldFunctions || s.folder == fldProcedures)) {
        b.Add(m, L"Script DDL...", cmdScriptDdl);
        b.Bulk(m, s.folder == fldFunctions ? otFunc : otProc);
        b.Add(m, L"Compare Schema...", cmdCompareSchema);
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
    } else if (obj && t == otTable) {
        b.Add(m, L"Quick Data Preview", cmdShowData);
        b.Add(m, L"Script Data...", cmdScriptData);
        b.Add(m, L"Show DDL", cmdShowObjectDdl);
        b.Add(m, L"Show Info", cmdObjectInfo).image = 44;
        b.Copy(m, {cskSelect, cskInsert, cskUpdate, cskDelete});
        b.Add(m, L"Generate Test Data...", cmdTestDataGenerator);
        b.Bulk(m, otTable);
        b.Add(m, L"Import Excel, XML Data...", cmdImportExcel);
        b.Add(m, L"Export to...", cmdExportTo);
        b.Add(m, L"Compare Data...", cmdCompareData);
        b.Add(m, L"Compare Schema...", cmdCompareSchema);
        b.Add(m, L"Update Statistics...", cmdExplUpdateStatistics);
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
        depsRefs();
        // s still says whether the table was reached through a synonym; if so, the three column
        // ids passed here are ignored.
        SafeRefactoring(b, m, s, cmdDropObject, {cmdRenameColumn, cmdDropColumn, cmdAddColumn});
    } else if (obj && IsViewKind(t)) {
        b.Add(m, L"Edit View", cmdExplEdit);
        TMenuBuilder::Sep(m);
        b.Add(m, L"Quick Data Preview", cmdShowData);
        b.Add(m, L"Script Data...", cmdScriptData);
        b.Add(m, L"Show DDL", cmdShowObjectDdl);
        // Passes t rather than a fixed kind, so a materialized view gets the templates made for
        // its own kind.
        b.Bulk(m, t);
        b.Copy(m, {cskSelect});
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
        depsRefs();
        SafeRefactoring(b, m, s, cmdDropObject, {cmdRenameColumn});
    } else if (obj && IsRoutine(t)) {
        b.Add(m, t == otProc ? L"Edit Procedure" : L"Edit Function", cmdExplEdit);
        b.Add(m, L"Show DDL", cmdShowObjectDdl);
        if (t != otTblFunc) b.Copy(m, {cskExecute});
        b.Add(m, L"Execute...", cmdExplExecute);
        b.Bulk(m, t);
        b.Add(m, L"Unit Tests...", cmdUnitTests);
        b.Props(m);
        TMenuBuilder::Sep(m);
        depsRefs();
        SafeRefactoring(b, m, s, cmdDropObject, {cmdRenameParameter, cmdDropParameter, cmdAddParameter});
    } else if (obj && t == otSequence) {
        b.Add(m, L"Show DDL", cmdShowObjectDdl);
        b.Bulk(m, otSequence);
        b.Props(m);
        TMenuBuilder::Sep(m);
        b.Add(m, L"Show Dependencies...", cmdShowDependencies);
        SafeRefactoring(b, m, s, cmdDropObject, {});
    } else if (obj && (t == otObjType || t == otPackage || t == otTrigger)) {
        // On SQL Server only triggers can be edited here; types and packages get no edit entry.
        if (t == otTrigger || in.dbType != dbSqlServer) b.Add(m, L"Edit " + s.typeWord, cmdExplEdit);
        b.Add(m, L"Show DDL", cmdShowObjectDdl);
        b.Bulk(m, t);
        b.Props(m);
        TMenuBuilder::Sep(m);
        TOEMenuItem& sr = b.Sub(m, L"Safe Refactoring");
        b.Add(sr.sub, L"Drop " + s.typeWord + L"...", cmdExplDrop, L"Del");
    } else if (obj && IsDataKind(t) && s.ownerType != otNone) {
        // For a column or parameter the owner decides the wording and the entries: tables and
        // views share one set, routines have another, and an owner of some other kind adds nothing
        // here.
        const TObjType o = s.ownerType;
        if (o == otTable || IsViewKind(o)) {
            b.Add(m, L"Show Column Dependencies...", cmdShowDependencies);
            TMenuBuilder::Sep(m);
            b.Add(m, L"Quick Data Preview", cmdShowData);
            b.Add(m, L"Script Table/View Data...", cmdScriptData);
            b.Add(m, L"Show Table/View DDL", cmdShowObjectDdl);
            b.Props(m);
            TMenuBuilder::Sep(m);
            b.Add(b.Sub(m, L"Safe Refactoring").sub, L"Drop Column...", cmdDropColumn, L"Del");
        } else if (IsRoutine(o)) {
            b.Add(m, L"Show Parameter Dependencies...", cmdShowDependencies);
            b.Add(m, L"Show Procedure DDL", cmdShowObjectDdl);
            b.Props(m);
            TMenuBuilder::Sep(m);
            b.Add(b.Sub(m, L"Safe Refactoring").sub, L"Drop Parameter...", cmdDropParameter, L"Del");
        }
        // The tail now treats the selection as its owner, so a column of a table gets the source
        // control entries of a table.
        t = o;
    } else if (s.any && s.nodeKind == dbeTblObject) {
        // Props tells whether it added anything, which ties the separator to the entries it should
        // follow.
        if (b.Props(m)) TMenuBuilder::Sep(m);
        b.Add(b.Sub(m, L"Safe Refactoring").sub, L"Drop...", cmdExplDrop, L"Del");
    } else {
        if (s.any && s.nodeKind == dbeFolder) {
            // Maps a folder to the kind its templates are chosen by; both synonym folders share
            // one. Folders not named here, the files folder among them, give otNone and are
            // skipped, because Bulk would take otNone as a request for every template.
            const TObjType bulk = s.folder == fldSynonyms || s.folder == fldPublicSynonyms ? otSynonym
                                  : s.folder == fldSequences                               ? otSequence
                                  : s.folder == fldPackages                                ? otPackage
                                  : s.folder == fldTypes                                   ? otObjType
                                                                                           : otNone;
            if (bulk != otNone) b.Bulk(m, bulk);
        }
        if (b.Props(m)) TMenuBuilder::Sep(m);
    }

    // The common tail.
    TOEMenuItem& search = b.Sub(m, L"Search && Replace");
    b.Add(search.sub, L"Code Search && Replace (Multi-Server)...", cmdCodeSearch);
    b.Add(search.sub, L"Data Search && Replace (Multi-Server)...", cmdDataSearch);
    TOEMenuItem& scs = b.Sub(m, L"Source Control");
    scs.scsImages = true;
    b.Add(scs.sub, L"Repository Browser...", cmdRepositoryBrowser).image = 12;
    TMenuBuilder::Sep(scs.sub);
    // Uses t as the branches left it, so columns count as their table and package members as
    // nothing. Table functions are not in this list, although the menu above treats them as
    // routines.
    if (t == otTable || t == otView || t == otMView || t == otProc || t == otFunc) {
        b.Add(scs.sub, L"Edit", cmdScsEditWorkspace);
        b.Add(scs.sub, L"Show Differences...", cmdScsShowDiff);
        b.Add(scs.sub, L"3-way Merge...", cmdScsMerge);
        TMenuBuilder::Sep(scs.sub);
        b.Add(scs.sub, L"Delete Object...", cmdScsDeleteObject);
        TMenuBuilder::Sep(scs.sub);
    }
    b.Add(scs.sub, L"Update Workspace From Database...", cmdScsDbToWorkspace).image = 11;
    b.Add(scs.sub, L"View/Commit Changes to Database...", cmdScsCommitToDb).image = 9;
    TMenuBuilder::Sep(scs.sub);
    b.Add(scs.sub, L"Update Database from Repository...", cmdUpdateFromRepository).image = 8;
    b.Add(scs.sub, L"Update Repository from Database...", cmdUpdateRepository).image = 10;
    b.Add(scs.sub, L"Schedule...", cmdScheduleRepositoryUpdates).image = 6;
    TMenuBuilder::Sep(scs.sub);
    b.Add(scs.sub, L"Compare Database to Repository...", cmdScsCompareDbRepository).image = 0;
    b.Add(scs.sub, L"Compare Database to Workspace...", cmdScsCompareDbWorkspace).image = 1;
    TMenuBuilder::Sep(scs.sub);
    b.Add(scs.sub, L"Get Latest From Repository", cmdScsGetLatest).image = 3;
    b.Add(scs.sub, L"View Change History...", cmdScsHistory).image = 4;
    if (in.options & DtoBit(dtoFiles)) {
        TMenuBuilder::Sep(m);
        b.Add(m, L"Link Files...", cmdExplLinkFiles);
        // Both tests on files include any, because an empty selection also reports the files
        // folder.
        if (s.any && s.nodeKind == dbeFile) {
            b.Add(m, L"Remove File", cmdExplRemoveFile);
            b.Add(m, L"Open as New Document", cmdExplOpenFile);
            b.Add(m, L"Load to Current Document", cmdExplLoadFile);
            b.Add(m, L"Execute SQL", cmdExplExecuteFile);
        } else if (s.any && s.nodeKind == dbeFolder && s.folder == fldFiles) {
            b.Add(m, L"Remove All Files", cmdExplRemoveFile);
        }
    }
    TMenuBuilder::Sep(m);
    // Built apart from m and added only when it has at least one row, so no empty submenu shows
    // up.
    TOEMenuItem hide;
    hide.caption = L"Hide/Show";
    struct TRow {
        const wchar_t* caption;
        int id, bit;
    };
    // The last number serves twice: as the index into in.opt and as the bit in in.options. The
    // rows can therefore be reordered freely for display, as long as each keeps its number.
    static const TRow rows[] = {{L"Show System Objects", cmdExplShowSystem, 0},
                                {L"Show Extended Set of Objects", cmdExplShowAdvObjects, 7},
                                {L"Show Hints", cmdExplShowHints, 1},
                                {L"Show Folders", cmdExplShowFolders, 2},
                                {L"Show Source Control Status", cmdExplShowScsStatus, 3},
                                {L"Show Types", cmdExplShowTypes, 4},
                                {L"Show Extended Properties", cmdExplShowExtProps, 5},
                                {L"Show Linked Files", cmdExplShowFiles, 6}};
    for (const TRow& r : rows) {
        const TDBExplOption o = in.opt[r.bit];
        // An option is listed only if its setting is a plain yes or no; other values hide the row.
        // The extended set of objects also needs advQuery.
        if ((o != poNo && o != poYes) || (r.bit == 7 && !in.advQuery)) continue;
        TOEMenuItem it;
        it.caption = r.caption;
        it.id = r.id;
        // With options 0x5, bits 0 and 2 are set, so system objects and folders are checked.
        it.checked = (in.options >> r.bit) & 1;
        hide.sub.push_back(std::move(it));
    }
    if (!hide.sub.empty()) {
        m.push_back(std::move(hide));
        TMenuBuilder::Sep(m);
    }
    while (!m.empty() && m.back().caption == L"-") m.pop_back();
    // the command entries are followed by a separator when the popup goes on
    if (top > 0 && m.size() > top && m[top].caption != L"-") {
        TOEMenuItem sep;
        sep.caption = L"-";
        // Inserting shifts the items behind it and may move them all, so references taken into m
        // earlier, such as the one to the search submenu, must not be used after this.
        m.insert(m.begin() + std::ptrdiff_t(top), std::move(sep));
    }
    return m;
}

// Searches depth first and returns the first match, nullptr if there is none. Submenus have id 0,
// so a search for 0 would find one of them. The pointer is good only as long as the item vectors
// stay unchanged.
const TOEMenuItem* FindOEMenuItem(const std::vector<TOEMenuItem>& items, int id) {
    for (const TOEMenuItem& it : items) {
        if (it.id == id && it.caption != L"-") return &it;
        if (const TOEMenuItem* f = FindOEMenuItem(it.sub, id)) return f;
    }
    return nullptr;
}

// ---- Dropping into the editor ----

TDropPlan PlanDrop(wchar_t a, wchar_t b, bool aSepar, bool bSepar) {
    // a is the character left of the caret, b the one right of it. The first rule that fits wins,
    // so a caret inside a word replaces the word whatever else is near; between two plain
    // separators the text goes in as it is.
    TDropPlan p;
    if (!aSepar && !bSepar)
        p.replaceWord = true;
    else if (a == L'.' || (!aSepar && b == L'.'))
        // Right after a dot the name part after it is replaced, also when there is none yet
        // ("sales." then gives "sales.name", never a second qualification).
        p.replaceNamePart = true;
    else if (a == L',') {
        // "x,|y" becomes "x, name,y". The next rule covers the caret before the comma: "x|,y"
        // becomes "x, name,y" as well.
        p.prefix = L" ";
        p.suffix = L",";
    } else if (b == L',')
        p.prefix = L", ";
    else if (!aSepar)
        p.prefix = L" ";
    else if (!bSepar)
        p.suffix = L" ";
    return p;
}

bool DropAtCaret(TEditCtrl& ec, const std::function<std::wstring(bool qualify)>& text) {
    TEditPos p;
    if (!ec.GetCurLine(&p)) return false;
    const wchar_t a = ec.GetLineChar(&p, -1), b = ec.GetLineChar(&p, 0);
    // The start and end of a line count as separators, so a drop there is treated as one next to a
    // blank.
    auto separ = [&](wchar_t c) { return c == 0 || c == L'\r' || c == L'\n' || ec.IsSepar(c, false); };
    const TDropPlan plan = PlanDrop(a, b, separ(a), separ(b));
    // The text is fetched before anything is deleted, so when there is none the editor keeps its
    // content. Next to a dot the name is asked for unqualified, as the qualifier is already in the
    // editor.
    const std::wstring body = text(!plan.replaceNamePart);
    if (body.empty()) return false;
    if (plan.replaceWord || plan.replaceNamePart) {
        // This set includes the dot and the one for a name part does not. Replacing a word thus
        // removes a whole "sales.orders", while replacing a part stops at the dot.
        static const TCharSet word =
            MakeCharSet(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@#$\"`[].");
        static const TCharSet part =
            MakeCharSet(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@#$\"`[]");
        // The name part beside a dot: only the side away from the dot goes.
        const bool left = plan.replaceWord || a != L'.';
        // For "sales.|ord" the left side is kept and the right side goes, leaving "sales." for the
        // new name. With the dot to the right of the caret it is the other way round.
        const bool right = plan.replaceWord || b != L'.';
        ec.DeleteSurroundingChars(plan.replaceWord ? word : part, left, right);
    }
    ec.PutText((plan.prefix + body + plan.suffix).c_str());
    return true;
}

// Returns the text a node stands for: a quoted and perhaps qualified name for an object, the
// content for a file, and a list of the children for a folder. An empty result means there is
// nothing to drop.
std::wstring ExplorerDropText(TDbTreeModel& tree, PVirtualNode node, bool qualify) {
    TDbTreeNode* d = node ? tree.NodeData(node) : nullptr;
    TAssistManager* am = tree.NodeManager(node);
    if (!d || !am) return {};
    // An overload folder stands for the node it hangs below, so the drop gives that node's text
    // and not a list of the folder's children.
    if (d->nodeType == dbeFolder && d->fldIdx == fldOverload && node->Parent()) {
        node = node->Parent();
        d = tree.NodeData(node);
        if (!d) return {};
    }
    const wchar_t delim = am->pref ? am->pref->addDelim : 0;
    auto objectText = [&](PCacheObject o, PVirtualNode n) -> std::wstring {
        bool ok = false;
        TAssistData ad = RequestOf(*am, o, ok);
        std::wstring s = QuoteObjName(ad, delim, o->name());
        // Qualifying needs the resolved context, so without it the quoted name alone is used.
        if (!qualify || !ok) return s;
        const TObjType t = o->OType();
        PVirtualNode owner = ObjectNodeAbove(tree, n ? n->Parent() : nullptr);
        const TDbTreeNode* od = owner ? tree.NodeData(owner) : nullptr;
        // A member of a package is qualified by the package only; this returns before the schema
        // prefix is considered.
        if (od && od->obj && od->obj->OType() == otPackage) return QuoteObjName(ad, delim, od->obj->name()) + L"." + s;
        static const TObjSet qualified = ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) |
                                         ObjBit(otFunc) | ObjBit(otTblFunc) | ObjBit(otBuiltFunc) | ObjBit(otSynonym) |
                                         ObjBit(otSynPublic) | ObjBit(otSequence) | ObjBit(otPackage) |
                                         ObjBit(otTrigger);
        std::wstring q;
        // The tests run in this order on purpose: kinds from 64 up are turned away before ObjBit
        // is asked for their bit. A database type without a query for schemas leaves the name
        // unqualified.
        if (t < 64 && (qualified & ObjBit(t)) && am->GetQuery(qtSchemas, q) && !q.empty()) {
            const int def = am->pref ? int(am->pref->addSchema) : 0;
            s = GetNamePrefix(ad, delim, o, 3, GetQualifyLevel(ad, def)) + s;
        }
        return s;
    };
    switch (d->nodeType) {
        case dbeObject:
            return d->obj ? objectText(d->obj, node) : d->name;
        case dbeTblObject:
            return d->tblObj ? d->tblObj->name : d->name;
        case dbeFile: {
            std::wstring text;
            // A file that cannot be read gives an empty text, which DropAtCaret treats as no drop.
            return LoadFileText(d->file, text) ? text : std::wstring();
        }
        case dbeFolder: {
            std::wstring s;
            TVirtualTree& m = tree.Tree();
            // Joins the children in tree order with ", ", for example "id, name, price". Children
            // without node data are skipped before the comma is added, so they leave no gap.
            for (unsigned i = 0, n = m.ChildCount(node); i < n; ++i) {
                PVirtualNode c = m.Child(node, i);
                const TDbTreeNode* cd = tree.NodeData(c);
                if (!cd) continue;
                if (!s.empty()) s += L", ";
                s += cd->nodeType == dbeObject && cd->obj ? objectText(cd->obj, c) : tree.NodeName(c);
            }
            return s;
        }
        default:
            return {};
    }
}

// ---- Object commands ----

TOECommand::TOECommand(TAssistManager* am_, int cmd, PCacheObject obj, uint32_t folder)
    : am(am_), iCmd(cmd), pObj(obj), iFolder(folder) {
    // Without a manager or an object the request stays unresolved, and the command can still run
    // for a folder or for the tree as a whole.
    if (!am || !pObj) return;
    ad = RequestOf(*am, pObj, resolved);
    const TObjType t = OTypeOf(ad.pobj[3]);
    // These four commands concern the synonym itself. For the others the request is switched to
    // the object behind it, so that data and DDL come from there.
    if (resolved && (t == otSynonym || t == otSynPublic) && cmd != cmdDropObject && cmd != cmdRename &&
        cmd != cmdShowDependencies && cmd != cmdShowReferences) {
        // The lookup works on a copy, so if it fails the request still describes the synonym.
        TAssistData ref = ad;
        if (!am->isLocked() && am->GetSynonymRef(ref)) ad = ref;
    }
}

int TOECommand::GetInfo(std::wstring& info) {
    info.clear();
    return 0;
}

// Answers with 0 even when there is no name, so callers have to look at name itself. Index 0
// prefers the server name from the connection preferences and falls back to the request, 1 to 4
// read the request, and 5 gives the word for the folder's type.
int TOECommand::GetName(int index, std::wstring& name) {
    name.clear();
    if (index == 0 && am && am->connPref) {
        name = am->connPref->srvName;
        if (!name.empty()) return 0;
    }
    if (index >= 0 && index <= 4) {
        // Names are cut to 132 characters here; code that needs the full name should take it from
        // the object.
        if (ad.pobj[index]) name = ad.pobj[index]->name().substr(0, 132);
        return 0;
    }
    if (index == 5) {
        // Indexed by the folder number and therefore bound to the same order as the first nine
        // folders in OEExtContext. Later folders leave the name empty.
        static const wchar_t* words[] = {L"table",    L"view",    L"func", L"proc",   L"synonym",
                                         L"sequence", L"package", L"type", L"trigger"};
        if (iFolder < 9) name = words[iFolder];
        return 0;
    }
    return 0;
}

int TOECommand::GetCmd(int& id) {
    id = iCmd;
    return 0;
}

// Returns 0 even when no target or object is there to show the text for.
int TOECommand::ShowResult(const std::wstring& text, bool) {
    if (pObj && am && am->trm) am->trm->ShowDdlView(text, pObj->name());
    return 0;
}

// Here 0 means the document was opened and 1 covers both a failure and a missing target.
int TOECommand::OpenFile(const std::wstring& path) { return am && am->trm && am->trm->OpenFileDocument(path) ? 0 : 1; }

// Runs a command by the first rule that fits: the export dialog, the code generator, a search on a
// folder, else the general command call. Failures are thrown inside the try block so that one
// place reports them, and false is returned in that case only.
bool ExecOECommand(TOECommand& c, std::wstring* errorText) {
    int id = 0;
    c.GetCmd(id);
    try {
        TAssistManager* am = c.GetAssistMng();
        if (!am) throw std::runtime_error("no completion manager");
        if (id == cmdExportTo || id == cmdScriptData || id == cmdScriptDdl) {
            // The export dialog with every selected object checked.
            std::wstring names;
            // Two selected objects give "a,b". When the list is empty, the object of the command
            // is used instead, provided its context was resolved.
            for (const std::wstring& n : c.objects) names += (names.empty() ? L"" : L",") + n;
            if (names.empty() && c.Resolved()) names = ExportObjectName(c.Request());
            if (!am->trm || !am->trm->StartExport(*am, id, names)) throw std::runtime_error("the target cannot export");
            return true;
        }
        // Only the low word names the command, so comparing the whole id would miss every template
        // except the one with index 0.
        if ((id & 0xFFFF) == cmdCodeGenerator) {
            // "Generate SQL Code": the template's index rides in the id's high word.
            std::wstring names;
            for (const std::wstring& n : c.objects) names += (names.empty() ? L"" : L",") + n;
            if (names.empty() && c.Resolved()) names = ExportObjectName(c.Request());
            // Without a resolved object otNone is passed on, as for a database-wide choice of
            // template.
            const TObjType kind = c.Resolved() && c.Request().pobj[3] ? c.Request().pobj[3]->OType() : otNone;
            if (!am->trm || !am->trm->StartCodeGenerator(*am, names, kind, id >> 16))
                throw std::runtime_error("the target has no code generator");
            return true;
        }
        // The folder number is checked against fldCount before it is used as an index below. A
        // request that already names an object takes the general path instead.
        if ((id == cmdCodeSearch || id == cmdDataSearch) && c.Folder() < fldCount && !c.Request().pobj[3]) {
            // A folder's search opens with the objects of the folder's kind in its schema checked.
            TAssistData ad = c.Request();
            // Changes a local copy, so the command keeps its own request as it was.
            ad.filterTypes = kDbTreeFolders[c.Folder()].kinds;
            am->ExecuteQVCommand(am->trm, id, ad, 0);
            return true;
        }
        am->ExecuteQVCommand(am->trm, id, c.Request(), 0);
        return true;
    } catch (const std::exception& e) {
        // The number shown is the whole id, so for a template it includes the index in the high
        // word.
        const std::wstring text = L"Error OE Command Execution #" + std::to_wstring(id) + L"\r\n" + ExceptionText(e);
        if (errorText) *errorText = text;
        ShowError(text);
        return false;
    }
}

// Collects the export names of the selected objects in the tree's selection order. Folders, files
// and table sub-objects are passed over, as are objects whose context cannot be found.
std::vector<std::wstring> ExplorerExportNames(TDbTreeModel& tree) {
    std::vector<std::wstring> out;
    TVirtualTree* m = &tree.Tree();
    for (PVirtualNode n = m->GetFirstSelected(); n; n = m->GetNextSelected(n)) {
        const TDbTreeNode* d = tree.NodeData(n);
        PCacheObject o = d && d->nodeType == dbeObject ? d->obj : nullptr;
        TAssistManager* am = tree.NodeManager(n);
        if (!o || !am) continue;
        bool ok = false;
        TAssistData ad = RequestOf(*am, o, ok);
        if (!ok) continue;
        const std::wstring name = ExportObjectName(ad);
        // An object can be selected at more than one place in the tree; its name is kept once, at
        // its first position.
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

} // namespace qv
