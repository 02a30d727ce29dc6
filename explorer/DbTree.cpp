/*
 * Fills a virtual tree with connections, databases, schemas and their objects out of the
 * completion cache, and handles filtering, checking, linked files and comments on its nodes. Nodes
 * are made on demand: the tree's events read TDbTreeItem lists held by the parent node, or
 * FRootItems at the top, and OnInitChildren loads a level when it is first needed. Fill rebuilds
 * everything and carries expansion, checks and selection over as name paths. With several
 * connections, TUseAm switches FAm and the context fields to a node's connection for one scope. A
 * locked manager is not waited for; the work is refused and can be tried again later.
 */
#include "explorer/DbTree.h"

#include "assist/cache/AssistUnit.h"
#include "assist/cache/AssistCacheEx.h"
#include "assist/list/AssistList.h"
#include "assist/list/AssistPan.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "explorer/DbComment.h"
#include "explorer/FileAssoc.h"
#include "foundation/Errors.h"
#include "foundation/Kinds.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace qv {

namespace {

// The live trees, for CheckDbTreeCaches; all on the window thread.
std::vector<TDbTreeModel*>& LiveTrees() {
    // Made at the first call, so a model built during program start finds the list ready.
    static std::vector<TDbTreeModel*> trees;
    return trees;
}

// The options whose change changes what the levels hold.
constexpr TqvDBTreeOptions kShapeOptions =
    DtoBit(dtoShowSystem) | DtoBit(dtoFolders) | DtoBit(dtoComments) | DtoBit(dtoFiles) | DtoBit(dtoAdvObjects);

} // namespace

// Paths are ordered by the same comparison that the lookup of names uses, so two spellings that
// count as one identifier are one entry in the saved sets.
bool TDbTreePathLess::operator()(const std::wstring& a, const std::wstring& b) const {
    return CompareIdentText(a, b) < 0;
}

// Matches a whole name against a mask where "?" is one character and "*" a run of them, with
// letters compared through IdentUpper. For mask a*c and name abcc, the first c is matched too
// early, the star takes one more character, and the last c then ends both. An empty mask matches
// just an empty name.
bool DbTreeNameMatches(const std::wstring& mask, const std::wstring& name) {
    // Iterative match with one back-track point for the last "*".
    std::size_t m = 0, n = 0, star = std::wstring::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == L'?' || IdentUpper(mask[m]) == IdentUpper(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == L'*') {
            star = m++;
            mark = n;
        } else if (star != std::wstring::npos) {
            // A mismatch after a star lets the star swallow one character more and tries the rest
            // of the mask again from there. Only the latest star need be remembered, since an
            // earlier one could gain nothing by growing.
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    return m == mask.size();
}

// The handlers are bound before the model joins the list, so a model found through the list can
// already fill its tree.
TDbTreeModel::TDbTreeModel(TVirtualTree& tree) : FTree(tree) {
    BindTree();
    LiveTrees().push_back(this);
}

TDbTreeModel::~TDbTreeModel() {
    auto& live = LiveTrees();
    // Taken off the list so that CheckDbTreeCaches no longer reaches this model.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    FTree.OnInitNode = nullptr;
    FTree.OnInitChildren = nullptr;
    FTree.OnChildrenCreated = nullptr;
    FTree.OnGetText = nullptr;
    FTree.OnCompareNodes = nullptr;
    FTree.OnExpanding = nullptr;
}

void TDbTreeModel::BindTree() {
    FTree.OnInitNode = [this](TVirtualTree&, PVirtualNode node, TNodeInit& init) {
        // A node finds its item by its index in the parent's list: members when the parent came
        // with a ready list, otherwise kids. OnInitChildren counts the same list in the same order
        // of preference; the two must agree, or at() throws.
        const std::vector<TDbTreeItem>* items = &FRootItems;
        if (PVirtualNode p = node->Parent()) {
            auto* pd = std::any_cast<TDbTreeNode>(&p->Data);
            items = pd->members ? pd->members.get() : &pd->kids;
        }
        const TDbTreeItem& it = items->at(node->Index());
        TDbTreeNode d;
        d.nodeType = it.nodeType;
        d.fldIdx = it.fldIdx;
        d.fldNum = it.fldNum;
        d.obj = it.obj;
        // The list is shared and not copied: what AddErrorNode appends through the node is seen
        // through the item as well.
        d.members = it.members;
        if (it.nodeType == dbeFile) d.file = it.Text();
        d.tblObj = it.tblObj;
        d.conn = it.conn;
        d.type = it.obj ? it.obj->OType() : otNone;
        if (it.nodeType == dbeErrorObj) {
            d.name = it.Text();
            d.type = it.errType;
        } else if (it.nodeType == dbeObject) {
            d.name = it.obj->name();
            // A row without a name is the result of a routine, and a schema called noSchema is a
            // placeholder of the cache; both get a readable caption. Code that needs the real name
            // reads obj->name().
            if (d.name.empty())
                d.name = L"return";
            else if (d.type == otSchema && EqualIdentText(d.name, L"noSchema"))
                d.name = L"Schema";
        } else if (it.nodeType == dbeConnection) {
            d.name = it.conn >= 0 && size_t(it.conn) < FConns.size() ? FConns[size_t(it.conn)].caption : std::wstring();
        } else if (it.nodeType == dbeTblObject) {
            d.name = it.tblObj->name;
        } else if (it.nodeType == dbeFile) {
            d.name = std::filesystem::path(it.Text()).filename().wstring();
        } else if (it.fldIdx == fldObjTypeGroup) {
            // The extended objects of one type: the type's plural, each word capitalised.
            const TDbTreeItem* first = it.members && !it.members->empty() ? &it.members->front() : nullptr;
            d.name = first && first->obj ? PluralOf(CapitalizeWords(AsciiLowerStr(
                                               first->obj->GetObjTypeName(FAm ? FAm->pref->dbType : dbPostgre))))
                                         : std::wstring(L"Objects");
        } else if (it.fldIdx == fldSameName && it.members && !it.members->empty()) {
            const std::size_t n = it.members->size();
            d.name =
                it.members->front().obj->name() + L" (" + CountNoun(static_cast<std::int64_t>(n), L" overload") + L")";
        } else if (it.fldIdx < fldCount) {
            d.name = kDbTreeFolders[it.fldIdx].caption;
            // In a same-name group fldNum is no number to show but the mark that its arguments
            // were loaded, so it is kept out of the caption.
            if (it.fldNum && it.fldIdx != fldSameName) d.name += L" " + std::to_wstring(it.fldNum);
        }
        init.hasChildren = it.hasChildren;
        if (FCheckBoxes) {
            // In a picker of schemas the schema itself carries the plain box and nothing is a
            // container. Otherwise objects get a plain box and the levels above them a three-state
            // one, whose state sums up what lies below.
            const bool object = (it.nodeType == dbeObject || it.nodeType == dbeErrorObj) &&
                                (DbTreeFilterableKind(d.type) || (SchemasOnly() && d.type == otSchema));
            // Containers of objects: databases, schemas and the folders of a schema.
            const bool container = !SchemasOnly() && (it.nodeType == dbeConnection ||
                                                      ((it.nodeType == dbeObject || it.nodeType == dbeErrorObj) &&
                                                       (d.type == otDatabase || d.type == otSchema)) ||
                                                      (it.nodeType == dbeFolder && it.fldIdx < fldColumns) ||
                                                      (it.nodeType == dbeFolder && it.fldIdx == fldTriggerFunctions));
            init.checkType = object ? ctCheckBox : container ? ctTriStateCheckBox : ctNone;
            // A level loaded while the rule holds its parent's database is held too.
            if (FSingleHeld && init.checkType != ctNone && node->Parent() && FTree.CheckDisabled(node->Parent()))
                FTree.SetCheckDisabled(node, true);
        }
        // Stored last: the box type above is worked out from d, which is empty of use after the
        // move.
        node->Data = std::move(d);
    };
    FTree.OnExpanding = [this](TVirtualTree&, PVirtualNode node, bool& allowed) {
        // The connection is opened before the scope is entered, because TUseAm reads the manager
        // once, when it is made. The other way round FAm would stay null for the whole expansion.
        if (Multi() && !node->Parent()) OpenConnection(NodeConnection(node));
        TUseAm use(*this, node);
        // The worker holds the connection: refused, the node stays expandable for later.
        if (FAm && FAm->isLocked()) {
            lastError = L"Connection is busy. Operation aborted.";
            allowed = false;
            return;
        }
        // A same-name group loads its members' arguments once, for their signatures.
        auto* d = std::any_cast<TDbTreeNode>(&node->Data);
        // The group's members are known but not their arguments. The mark is set before the loop,
        // so the group is read once, even if some member has no context. CellText then builds the
        // signatures from the cached rows.
        if (FAm && d && d->nodeType == dbeFolder && d->fldIdx == fldSameName && d->fldNum == 0 && d->members) {
            d->fldNum = 1;
            for (const TDbTreeItem& it : *d->members) {
                TAssistData ad;
                if (!it.obj || !FAm->FindObjContext(ad, it.obj, true)) continue;
                ad.qType = qtArgs;
                FAm->CacheGetData(ad);
            }
        }
    };
    FTree.OnInitChildren = [this](TVirtualTree&, PVirtualNode node, unsigned& count) {
        // Set first so that an early return leaves the node without children.
        count = 0;
        auto* d = std::any_cast<TDbTreeNode>(&node->Data);
        if (!d) return;
        // Folders made together with their members need no manager and no query, so they open even
        // while the connection is busy.
        if (d->members) {
            count = static_cast<unsigned>(d->members->size());
            return;
        }
        if (d->nodeType == dbeConnection) OpenConnection(d->conn);
        TUseAm use(*this, node);
        // Throwing leaves the node unloaded and expandable.
        if (FAm && FAm->isLocked()) throw EAbort();
        // Emptied before loading, so a level asked for again after a failed try does not hold its
        // items twice.
        d->kids.clear();
        if (d->nodeType == dbeConnection) {
            // A connection's own level: its databases (or schemas), as its explorer shows them.
            if (FAm && FAm->dbm && FAm->dbm->connected) LoadRoot(d->kids);
            count = static_cast<unsigned>(d->kids.size());
            return;
        }
        // The folder of linked files goes in before the level is loaded, and both end up in the
        // one list that the nodes index.
        AddFilesFolder(node, d->kids);
        LoadLevel(*d, d->kids);
        count = static_cast<unsigned>(d->kids.size());
    };
    // Checking a container checks every object below it: its levels are loaded first so the
    // check reaches them (the base tree passes a state to initialised children only).
    FTree.OnChecking = [this](TVirtualTree& t, PVirtualNode node, TCheckState state, bool& allowed) {
        // While the single-database rule holds, a disabled box refuses its change here, whatever
        // asked for it.
        if (FSingleHeld && t.CheckDisabled(node)) {
            allowed = false;
            return;
        }
        // The mixed state is a result of the children's states and passes nothing down, so no
        // level is loaded for it.
        if (FCheckBoxes && state != csMixedNormal && t.CheckType(node) == ctTriStateCheckBox) LoadBelow(node);
    };
    FTree.OnChecked = [this](TVirtualTree& t, PVirtualNode node) {
        // The rule is worked out again only when the first check appears or the last one goes;
        // checks in between change nothing about which database is held. It runs before the
        // callback, so a listener sees the boxes in their final state.
        if (SingleDatabase() && (t.GetFirstChecked() != nullptr) != FSingleHeld) ApplySingleDatabase();
        if (onNodeChecked) onNodeChecked(node);
    };
    FTree.OnChildrenCreated = [this](TVirtualTree&, PVirtualNode node) {
        // A level loaded while a filter is set is filtered as it arrives. The top level is left to
        // Fill, which runs SetFilter itself.
        if (FFilter.empty() || !node) return;
        for (unsigned i = 0, n = FTree.ChildCount(node); i < n; ++i) FilterNode(FTree.Child(node, i));
    };
    FTree.OnGetText = [this](TVirtualTree&, PVirtualNode node, int column) -> std::wstring {
        return CellText(node, CellColumn(column));
    };
    FTree.OnCompareNodes = [this](TVirtualTree&, PVirtualNode a, PVirtualNode b, int column) {
        return CompareNodes(a, b, column);
    };
}

// ---- Binding and filling

namespace {

// The one place that pairs an option with its stored preference; both reading and writing go
// through it. An option without a preference gives nullptr, and the callers pass over it.
TDBExplOption* ExplorerOptionField(TAssistPref& p, TqvDBTreeOption o) {
    switch (o) {
        case dtoShowSystem:
            return &p.dbeShowSystem;
        case dtoShowHints:
            return &p.dbeShowHints;
        case dtoFolders:
            return &p.dbeShowFolders;
        case dtoSyncSCS:
            return &p.dbeSyncSCS;
        case dtoShowTypes:
            return &p.dbeShowTypes;
        case dtoFiles:
            return &p.dbeShowFiles;
        case dtoComments:
            return &p.dbeShowCmt;
        case dtoAdvObjects:
            return &p.dbeShowAdv;
        default:
            return nullptr;
    }
}

} // namespace

TqvDBTreeOptions ExplorerOptionsOf(const TAssistPref& p) {
    TqvDBTreeOptions out = 0;
    // Relies on the options being consecutive values from dtoShowSystem to dtoAdvObjects. The
    // const_cast serves only to share the lookup; nothing is written through it.
    for (int o = dtoShowSystem; o <= dtoAdvObjects; ++o)
        if (const TDBExplOption* v = ExplorerOptionField(const_cast<TAssistPref&>(p), TqvDBTreeOption(o));
            v && (*v == poYes || *v == poAlways))
            out |= DtoBit(TqvDBTreeOption(o));
    return out;
}

void StoreExplorerOption(TAssistPref& p, TqvDBTreeOption o, bool on) {
    // Just a plain yes or no is replaced. Any other stored value, such as poAlways, is a choice
    // the toggle must not overwrite.
    if (TDBExplOption* v = ExplorerOptionField(p, o); v && (*v == poNo || *v == poYes)) *v = on ? poYes : poNo;
}

// Starts over with another manager or kind: saved paths belong to the former content and are
// dropped, and the fill restores nothing. CheckCache comes here too when the manager's preferences
// were exchanged.
void TDbTreeModel::Init(TAssistManager* am, TDbTreeKind kind) {
    FAm = am;
    FKind = kind;
    // An explorer given the picker's default set works without a set of kinds; IsPickable then
    // goes by DbTreeFilterableKind.
    if (kind == dtkDBExplorer && FTypes == kDbTreeObjectKinds) FTypes = 0;
    FExpItems.clear();
    FCheckItems.clear();
    FSelNode.clear();
    FExObjectTypes.clear();
    // Kept to be compared by address in CheckCache, which notices a new preference object that
    // way.
    FSavedPref = am ? am->pref : nullptr;
    // The explorer shows what the completion options choose (set as they are, without the
    // setter's rebuild: the fill follows).
    if (kind == dtkDBExplorer && am && am->pref) {
        FOptions = ExplorerOptionsOf(*am->pref);
        // Binding never opens the connection dialog: the status shows once a project is open.
        if (!CanSyncSCS(false)) FOptions &= TqvDBTreeOptions(~DtoBit(dtoSyncSCS));
        FFilterStyle = am->pref->dbeFltStyle;
        FFilterHighlight = am->pref->fltHlt;
    }
    Fill(false);
}

void TDbTreeModel::SetObjectTypes(TObjSet types) {
    if (FTypes == types) return;
    FTypes = types;
    Rebuild();
}

// Box types are given when a node is initialised, so nodes that exist already must be made anew to
// gain or lose theirs.
void TDbTreeModel::SetCheckBoxes(bool on) {
    if (FCheckBoxes == on) return;
    FCheckBoxes = on;
    Rebuild();
}

void TDbTreeModel::SetOptions(TqvDBTreeOptions options) {
    // The source-control status needs a project: the user is asked for one when the option is
    // newly asked for; an option kept while others change stays only with the project open.
    if ((options & DtoBit(dtoSyncSCS)) && !CanSyncSCS(!HasOption(dtoSyncSCS)))
        options &= static_cast<TqvDBTreeOptions>(~DtoBit(dtoSyncSCS));
    // The exclusive or leaves the bits that differ. Going from folders and comments to folders
    // alone leaves the comments bit, which is in kShapeOptions, so the tree is rebuilt; an option
    // outside that mask only raises the callback.
    const TqvDBTreeOptions changed = FOptions ^ options;
    // Stored before the rebuild, because the fill reads its options from here.
    FOptions = options;
    if (changed & kShapeOptions) Rebuild();
    if (changed && onOptionsChanged) onOptionsChanged();
}

void TDbTreeModel::ToggleOption(TqvDBTreeOption o) {
    if (o > dtoAdvObjects) return;
    SetOptions(FOptions ^ DtoBit(o));
}

namespace {

// One set of hooks for the whole program. Until it is set its functions are empty, and CanSyncSCS
// and ScsStatus answer that there is no source control.
TDbTreeScsHooks& ScsHooks() {
    static TDbTreeScsHooks h;
    return h;
}

} // namespace

void SetDbTreeScsHooks(TDbTreeScsHooks hooks) { ScsHooks() = std::move(hooks); }

bool DbTreeScsKind(TObjType k) {
    switch (k) {
        case otTable:
        case otView:
        case otMView:
        case otProc:
        case otFunc:
        case otTblFunc:
        case otBuiltFunc:
        case otSynonym:
        case otSynPublic:
        case otSequence:
        case otObjType:
        case otPackage:
            return true;
        default:
            return false;
    }
}

// With ask false the user is not to be prompted; the answer then tells whether a project is open
// already. Trees of several connections have no source-control status.
bool TDbTreeModel::CanSyncSCS(bool ask) const {
    if (FKind == dtkMutliServer || !FAm || !ScsHooks().selectProject) return false;
    return ScsHooks().selectProject(FAm, ask);
}

// Builds the key from the names above the node. An object that has no schema node over it has no
// key, and key is then left untouched.
bool TDbTreeModel::FindSCSItem(PVirtualNode node, TDbTreeScsKey& key) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d || d->nodeType != dbeObject || !d->obj || !DbTreeScsKind(d->type)) return false;
    PVirtualNode schema = ObjectAncestor(node->Parent(), otSchema);
    if (!schema) return false;
    PVirtualNode db = ObjectAncestor(schema->Parent(), otDatabase);
    key.kind = d->type;
    key.name = d->name;
    key.schema = NodeData(schema)->name;
    // A kind whose tree starts at the schemas has no database node, so a fixed name fills that
    // part of the key.
    key.db = db ? NodeData(db)->name : std::wstring(L"Database");
    return true;
}

TDbTreeScsStatus TDbTreeModel::ScsStatus(PVirtualNode node) const {
    if (!HasOption(dtoSyncSCS) || !ScsHooks().status) return dssNone;
    TDbTreeScsKey key;
    if (!FindSCSItem(node, key)) return dssNone;
    // The node's own manager is asked for and not FAm, since this may run outside the scope of the
    // node's connection.
    TAssistManager* am = NodeManager(node);
    return am ? ScsHooks().status(am, key) : dssNone;
}

void TDbTreeModel::SetShowSystem(bool on) {
    if (ShowSystem() == on) return;
    ToggleOption(dtoShowSystem);
}

void TDbTreeModel::SetHideEmptySchema(bool on) {
    if (FHideEmptySchema == on) return;
    FHideEmptySchema = on;
    Rebuild();
}

bool TDbTreeModel::Rebuild() { return Fill(true); }

void TDbTreeModel::SaveState() {
    // An empty tree keeps what was saved before. When a fill ends early because the connection is
    // busy, the next one still finds the user's expansion, checks and selection here.
    if (FTree.RootNodeCount() == 0) return;
    FExpItems.clear();
    FCheckItems.clear();
    for (PVirtualNode n = FTree.GetFirstCreated(); n; n = FTree.GetNextCreated(n)) {
        // Nodes not initialised yet are passed over: asking for their path would initialise them,
        // and they have been neither opened nor checked by the user.
        if (!FTree.IsInitialized(n)) continue;
        // Expanded folders need their own name in the path, while checks are saved without
        // folders. A checked table is thus found again after the folder option is switched.
        if (FTree.Expanded(n)) FExpItems.insert(NodePath(n, true));
        if (FTree.CheckType(n) == ctCheckBox && FTree.CheckState(n) == csCheckedNormal)
            FCheckItems.insert(NodePath(n, false));
    }
    const auto& sel = FTree.SelectedNodes();
    // A selection of several nodes is not carried over.
    FSelNode = sel.size() == 1 ? NodePath(sel.front(), true) : std::wstring();
}

void TDbTreeModel::RestoreState() {
    // An SQLite connection with one attached database opens it.
    if (FExpItems.empty() && FAm && FAm->pref->dbType == dbSqlite && FTree.ChildCount(nullptr) == 1)
        FTree.Expand(FTree.Child(nullptr, 0));
    // Shorter paths first, so parents open before their children.
    std::vector<std::wstring> exp(FExpItems.begin(), FExpItems.end());
    // The number of bars is the depth: "db" has none, "db|public" has one. The sort is stable, so
    // paths of equal depth stay in the set's order.
    std::stable_sort(exp.begin(), exp.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'|') < std::count(b.begin(), b.end(), L'|');
    });
    for (const auto& p : exp)
        if (PVirtualNode n = NodeFromPath(p, true, true)) FTree.Expand(n);
    // The rule holds nothing while the checks come back; it is applied to them after.
    FSingleHeld = false;
    if (FCheckBoxes)
        for (auto it = FCheckItems.begin(); it != FCheckItems.end();) {
            // An object that is gone from the database drops out of the saved checks. erase
            // returns the next position, so the loop steps on only when the entry stays.
            PVirtualNode n = NodeFromPath(*it, false, true);
            if (!n) {
                it = FCheckItems.erase(it);
                continue;
            }
            FTree.SetCheckState(n, csCheckedNormal);
            ++it;
        }
    // The selection is restored after the checks and the rule, once the levels they needed are
    // loaded.
    if (SingleDatabase()) ApplySingleDatabase();
    if (!FSelNode.empty())
        if (PVirtualNode n = NodeFromPath(FSelNode, true, true)) SelectNode(n);
}

// Clears and reloads the tree; true means that it was filled. On false, lastError tells why,
// except when another fill was still running. With restore the state saved from the old nodes is
// put back on the new ones.
bool TDbTreeModel::Fill(bool restore) {
    if (FFilling) return false;
    FFilling = true;
    // Undoes the flag and the update lock on each way out, thrown exceptions included.
    struct TDone {
        TDbTreeModel& m;
        ~TDone() {
            m.FFilling = false;
            m.FTree.EndUpdate();
        }
    } done{*this};
    FTree.BeginUpdate();
    // Must come before Clear, as the paths are read from the nodes.
    if (restore) SaveState();
    // The nodes go before the list they index; a top node initialised after the list was emptied
    // would find no item.
    FTree.Clear();
    FRootItems.clear();
    FDatabase = nullptr;
    FBusy = false;
    lastError.clear();
    if (Multi()) {
        // A node per connection; each one's levels are read when it is expanded, and each is
        // checked against its own cache from then on.
        FConnStates.assign(FConns.size(), TConnState{});
        FCurConn = -1;
        for (size_t i = 0; i < FConns.size(); ++i) {
            TDbTreeItem it;
            it.nodeType = dbeConnection;
            it.conn = int(i);
            it.hasChildren = true;
            FRootItems.push_back(std::move(it));
        }
    } else {
        if (!FAm) return false;
        FSavedPref = FAm->pref;
        if (!FAm->dbm || !FAm->dbm->connected) {
            lastError = L"Not connected to a database.";
            return false;
        }
        if (FAm->isLocked()) {
            // The frame retries on its timer; the window thread never waits for the worker.
            FBusy = true;
            lastError = L"Connection is busy. Operation aborted.";
            return false;
        }
        AddFilesFolder(nullptr, FRootItems);
        if (!LoadRoot(FRootItems)) return false;
    }
    // Set only when the list is complete, since the count allows the tree to initialise nodes from
    // it.
    FTree.SetRootNodeCount(static_cast<unsigned>(FRootItems.size()));
    // Put back before the state is restored, so that saved checks and selections on error nodes
    // find them. AddErrorNode is called directly because AddErrorObject would append to the list
    // being walked.
    for (const auto& [name, type] : FErrorObjects) AddErrorNode(name, type);
    if (restore) {
        try {
            RestoreState();
        } catch (const EAbort&) {
            // seam-check: allow empty-catch — the worker took the connection meanwhile: the rest opens on the next
            // refill.
        }
    }
    if (!FFilter.empty()) SetFilter(FFilter);
    // Called only after a complete fill, with filter and state in place.
    if (onRestoreState) onRestoreState();
    return true;
}

// Compares the connection's present server, database and schema with those the tree was built for.
// The result is 1 when the tree can stay, 0 when it must be refilled and -1 when it cannot be
// told, as the connection is down or busy.
int TDbTreeModel::CheckContext(TAssistManager& am, PCacheObject ctxSrv, std::wstring& curDb, std::wstring& curSchema,
                               bool isNoDB) {
    if (!am.dbm || !am.dbm->connected || am.isLocked()) return -1;
    TAssistData ad;
    // Another server object means that the cache was built anew, and the pointers in the tree
    // belong to the former one.
    if (!am.InitAssistData(ad) || !ad.ctxSrv || ad.ctxSrv != ctxSrv) return 0;
    const std::wstring db = ad.ctxSrv->database(), schema = ad.GetCtxSchema();
    if (EqualIdentText(db, curDb) && EqualIdentText(schema, curSchema)) return 1;
    // A picker lists the objects of the current database, so a change of database outdates it. An
    // explorer shows all databases and just takes over the new names.
    if (FKind == dtkDBObjects && !isNoDB && !EqualIdentText(db, curDb)) return 0;
    curDb = db;
    curSchema = schema;
    FTree.Touch(); // the bold names move
    return 1;
}

// Brings the tree up to date with its cache and returns true when it could stay as it was. The
// cache's initCnt is compared with the value noted at the load, and only when they agree is the
// context looked at.
bool TDbTreeModel::CheckCache() {
    if (Multi()) {
        // Each connection read so far against its own cache and context; a busy one waits for
        // its worker.
        if (FCheckingCache) return true;
        // Looking up the context may lead back here; the flag ends such a nested call at once.
        FCheckingCache = true;
        struct TDone {
            bool& b;
            ~TDone() { b = false; }
        } done{FCheckingCache};
        for (size_t i = 0; i < FConns.size() && i < FConnStates.size(); ++i) {
            TAssistManager* am = FConns[i].am;
            const bool own = int(i) == FCurConn;
            // The state of the connection in scope lies in the model's fields and that of the
            // others in FConnStates. An id below zero belongs to a connection whose levels were
            // not read yet.
            const int id = own ? FCacheID : FConnStates[i].cacheID;
            if (!am || id < 0 || am->isLocked()) continue;
            if (am->cache->initCnt == id) {
                TConnState& s = FConnStates[i];
                if (CheckContext(*am, own ? FCtxSrv : s.ctxSrv, own ? FCurDb : s.curDb, own ? FCurSchema : s.curSchema,
                                 own ? FIsNoDB : s.isNoDB) != 0)
                    continue;
            }
            FCheckingCache = false;
            // The loop cannot go on after this: the fill replaces FConnStates and starts all
            // connections over.
            Rebuild();
            return false;
        }
        return true;
    }
    if (!FAm) return true;
    // New preferences can change options and filter style, so Init reads them again instead of a
    // mere rebuild.
    if (FAm->pref != FSavedPref) {
        Init(FAm, FKind);
        return false;
    }
    // A disconnected connection whose cache did not change leaves its tree alone.
    if (FAm->cache->initCnt == FCacheID && (!FAm->dbm || !FAm->dbm->connected)) return true;
    // An empty tree is not taken for current, which lets a fill that failed earlier be tried
    // again.
    if (FAm->cache->initCnt == FCacheID && FTree.RootNodeCount() > 0) {
        if (FCheckingCache || FAm->isLocked()) return true;
        FCheckingCache = true;
        struct TDone {
            bool& b;
            ~TDone() { b = false; }
        } done{FCheckingCache};
        if (CheckContext(*FAm, FCtxSrv, FCurDb, FCurSchema, FIsNoDB) > 0) return true;
    }
    Rebuild();
    return false;
}

bool TDbTreeModel::CacheChanged() const {
    // Only asks and never refills: for callers that want to know of a newer cache before they act.
    return !Multi() && FAm && FAm->cache && !FAm->isLocked() && FAm->cache->initCnt != FCacheID &&
           FTree.RootNodeCount() > 0;
}

void TDbTreeModel::CheckDbTreeCaches() {
    // A refill may destroy nothing, but a copy keeps the walk safe against trees made meanwhile.
    const std::vector<TDbTreeModel*> trees = LiveTrees();
    for (TDbTreeModel* t : trees)
        if (t->Multi() || (t->FAm && !t->FAm->isLocked())) t->CheckCache();
}

// ---- Names and paths

const std::wstring& TDbTreeItem::Text() const {
    // Gives an item without text something to refer to, as the result is a reference.
    static const std::wstring none;
    return text ? *text : none;
}

// Trees can hold very many items, so on 64-bit builds the size is fixed at compile time: a new
// field that pushes an item over 64 bytes stops the build.
static_assert(sizeof(void*) != 8 || sizeof(TDbTreeItem) <= 64);

// The way to a node's data. It initialises the node first, so a node the tree has not shown yet
// also has its name and type. The pointer leads into the node and ends with it, so it must not be
// kept across a rebuild.
TDbTreeNode* TDbTreeModel::NodeData(PVirtualNode node) const {
    if (!node) return nullptr;
    FTree.InitNode(node);
    return std::any_cast<TDbTreeNode>(&node->Data);
}

std::wstring TDbTreeModel::NodeName(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    return d ? d->name : std::wstring();
}

std::wstring TDbTreeModel::NodePath(PVirtualNode node, bool withFolders) const {
    std::vector<std::wstring> parts;
    // Names are collected from the node upwards and joined in reverse with a bar. A table in a
    // folder called Tables gives "db|public|Tables|t" with folders and "db|public|t" without.
    for (PVirtualNode n = node; n; n = n->Parent()) {
        const TDbTreeNode* d = NodeData(n);
        if (!d) continue;
        if (d->nodeType == dbeFolder && !withFolders) continue;
        parts.push_back(d->name);
    }
    std::wstring out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += L'|';
        out += *it;
    }
    return out;
}

// Searches one level by name; the first match wins. Without folders each folder on the way is
// looked into as if its content stood in the level itself. Asking for the child count loads a
// level, so this can query the database, or throw EAbort when the connection is busy.
PVirtualNode TDbTreeModel::FindChild(PVirtualNode parent, const std::wstring& name, bool withFolders) {
    for (unsigned i = 0, n = FTree.ChildCount(parent); i < n; ++i) {
        PVirtualNode k = FTree.Child(parent, i);
        const TDbTreeNode* d = NodeData(k);
        if (!d) continue;
        if (d->nodeType == dbeFolder && !withFolders) {
            if (PVirtualNode f = FindChild(k, name, false)) return f;
            continue;
        }
        if (EqualIdentText(d->name, name)) return k;
    }
    return nullptr;
}

// Follows a path part by part from the top. With exact a part that is not found gives nullptr;
// without it the deepest node reached is returned, which may be nullptr as well.
PVirtualNode TDbTreeModel::NodeFromPath(const std::wstring& path, bool withFolders, bool exact) {
    PVirtualNode cur = nullptr;
    std::size_t start = 0;
    // The comparison includes the end, so the last part is handled like the others: in "a|b" the
    // second round starts at 2, finds no bar, and sets start to 4, past the size of 3.
    while (start <= path.size()) {
        std::size_t bar = path.find(L'|', start);
        if (bar == std::wstring::npos) bar = path.size();
        PVirtualNode next = FindChild(cur, path.substr(start, bar - start), withFolders);
        if (!next) return exact ? nullptr : cur;
        cur = next;
        start = bar + 1;
    }
    return cur;
}

PVirtualNode TDbTreeModel::ObjectAncestor(PVirtualNode node, TObjType type) const {
    // The search begins with the node itself, so a schema node is its own schema ancestor.
    for (PVirtualNode n = node; n; n = n->Parent()) {
        const TDbTreeNode* d = NodeData(n);
        if (d && d->nodeType == dbeObject && d->type == type) return n;
    }
    return nullptr;
}

PVirtualNode TDbTreeModel::GetSchemaNode(PVirtualNode node) const { return ObjectAncestor(node, otSchema); }

bool TDbTreeModel::NotExpanded(PVirtualNode node) const {
    // True for a node that could be opened but whose level was not loaded, without loading it.
    return node && !FTree.ChildrenCreated(node) && FTree.HasChildren(node);
}

std::wstring TDbTreeModel::QualifiedName(PVirtualNode node) const {
    const TAssistManager* am = NodeManager(node);
    // The kind decides how names are quoted: that of the live connection if there is one, then the
    // one in the preferences, then PostgreSQL.
    const TDbType kind = am && am->dbm ? am->dbm->dbType : am && am->pref ? am->pref->dbType : dbPostgre;
    std::vector<std::wstring> parts;
    for (PVirtualNode n = node; n; n = n->Parent()) {
        const TDbTreeNode* d = NodeData(n);
        // Folders, connections and error nodes add nothing to the name. The object's own name is
        // taken, not the caption, which may be changed for display.
        if (d && d->nodeType == dbeObject) parts.push_back(d->obj ? d->obj->name() : d->name);
    }
    std::wstring out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        out += (out.empty() ? L"" : L".") + DelimNameWhenNeeded(*it, kind);
    return out;
}

PVirtualNode TDbTreeModel::NodeFromObjName(const std::wstring& objName) {
    if (objName.empty() || Multi()) return nullptr;
    std::wstring path;
    // The parts come outermost first here, the order a path needs. Folders are left out of the
    // lookup, so the name is found with the folder option on or off.
    for (const std::wstring& part : SplitQualName(objName, true)) path += (path.empty() ? L"" : L"|") + part;
    return NodeFromPath(path, false, true);
}

bool TDbTreeModel::IsPickable(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d || d->nodeType != dbeObject) return false;
    // A schema counts only when schemas were asked for by type. With no types set the other kinds
    // go by DbTreeFilterableKind.
    if (d->type == otSchema) return (FTypes & ObjBit(otSchema)) != 0;
    return FTypes ? (FTypes & ObjBit(d->type)) != 0 : DbTreeFilterableKind(d->type);
}

std::wstring TDbTreeModel::CellText(PVirtualNode node, int column) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d) return {};
    if (column <= 0) {
        // A member of a same-name group shows its signature once the group loaded arguments:
        // the argument types, "out " before output ones, the result row left out.
        const TDbTreeNode* pd = node->Parent() ? NodeData(node->Parent()) : nullptr;
        if (!pd || pd->nodeType != dbeFolder || pd->fldIdx != fldSameName || !d->obj || d->obj->subId <= 1 || !FAm)
            return d->name;
        // Built from cached argument rows. A result row, an input of type integer and an output of
        // type text give "f(integer, out text)". A subId of 1 or less means that no rows are
        // loaded, and the plain name is shown instead.
        std::wstring sig;
        int results = 0;
        for (TCacheObject& a : FAm->cache->obj[d->obj->subId]) {
            if (!a.raw) continue;
            const char dir = a.raw->arg_inout;
            if (dir == 'C' || dir == 'R') {
                // The rows are read up to a second result row, and what follows is left out.
                if (++results == 2) break;
                continue;
            }
            sig += (sig.empty() ? L"" : L", ") + std::wstring(dir == 'O' ? L"out " : L"") + a.raw->ColumnType();
        }
        return sig.empty() ? d->name : d->name + L"(" + sig + L")";
    }
    if (d->nodeType == dbeTblObject && d->tblObj) {
        if (column == 3)
            return d->tblObj->exProps ? CommentCellText(d->tblObj->exProps->comment, d->tblObj->exProps->props) : L"";
        return TableObjectCellText(*d->tblObj, column);
    }
    if (d->nodeType == dbeFile) return column == 2 ? FileTimeText(d->file) : std::wstring();
    if (d->nodeType != dbeObject || !d->obj || !d->obj->raw) return {};
    if (column == 3) return CommentCellText(d->obj->GetComment(), d->obj->exProps ? d->obj->exProps->props : L"");
    const TObjType dt = d->obj->DType();
    if (dt >= odtStr && dt <= odtLast) {
        // A column or an argument: its type, and its nullability or direction.
        if (column == 1) return d->obj->raw->ColumnType();
        // The nearest object above, past any folders, tells a parameter from a column. It decides
        // which of the two flag fields of the row is shown.
        const TDbTreeNode* owner = nullptr;
        for (PVirtualNode p = node->Parent(); p && !owner; p = p->Parent()) {
            const TDbTreeNode* pd = NodeData(p);
            if (pd && pd->nodeType == dbeObject && pd->obj) owner = pd;
        }
        const bool argument = owner && (owner->type == otProc || owner->type == otFunc || owner->type == otTblFunc);
        return column == 2 ? GetAttrText(argument ? d->obj->raw->arg_inout : d->obj->raw->col_isnull,
                                         FAm ? FAm->pref->dbType : dbPostgre)
                           : std::wstring();
    }
    if (column == 1) {
        // Table types and object types say so; "TD" and "AR" keep their type text in the row.
        const char* t = d->obj->raw->typ;
        if ((t[0] == 'T' && t[1] == 'D') || (t[0] == 'A' && t[1] == 'R')) return d->obj->raw->ColumnType();
        if (t[0] == 'T' && t[1] == 'T') return L"table type";
        if (t[0] == 'T' && t[1] == 'Y') return L"object type";
        return {};
    }
    if (column == 2 && d->obj->exProps && d->obj->exProps->uDate != 0) return DateTimeCellText(d->obj->exProps->uDate);
    return {};
}

// Puts the comment and the further properties on one line for a cell: comment x with the
// properties a=1 and b=2 on two lines gives "x; a=1; b=2". Without properties the comment is
// returned unchanged, its own line breaks included.
std::wstring TDbTreeModel::CommentCellText(const std::wstring& comment, const std::wstring& props) {
    if (props.empty()) return comment;
    std::wstring joined;
    for (std::size_t i = 0; i < props.size(); ++i) {
        if (props[i] == L'\r' || props[i] == L'\n') {
            // A carriage return with its line feed is one break and gives one separator.
            if (props[i] == L'\r' && i + 1 < props.size() && props[i + 1] == L'\n') ++i;
            joined += L"; ";
        } else {
            joined += props[i];
        }
    }
    return comment.empty() ? joined : comment + L"; " + joined;
}

std::wstring TDbTreeModel::CommentHint(const std::wstring& comment, const std::wstring& props) {
    // At most one of the two has text here, so joining them gives that one without a separator.
    if (comment.empty() || props.empty()) return comment + props;
    return comment + L"\r\n" + props;
}

std::wstring TDbTreeModel::TableObjectCellText(const TTableObjectData& t, int column) {
    switch (t.OType()) {
        case totTrigger:
            return column == 1 ? t.colInfo : std::wstring();
        case totDefault:
            // For column c with default 0 the cell reads "c: 0"; the colon is left out when no
            // column is known.
            return column == 2 ? t.colInfo + (t.colInfo.empty() ? L"" : L": ") + CompactedBlanks(t.definition)
                               : std::wstring();
        case totCheck:
        case totStatistic:
            return column == 2 ? t.definition : std::wstring();
        case totForeignKey:
            return column == 2 ? L"(" + t.colInfo + L") -> (" + t.definition + L")" : std::wstring();
        case totIndex:
            return column == 2 ? t.colInfo : std::wstring();
        default:
            return {};
    }
}

std::wstring TDbTreeModel::DateTimeCellText(double dt) {
    // The program may supply its own date format; without it a fixed one is used.
    return SysSeams().dateTimeText ? SysSeams().dateTimeText(dt) : FormatDateTimeText(dt, L"yyyy-MM-dd HH:mm:ss");
}

std::wstring TDbTreeModel::FileTimeText(const std::wstring& path) {
    std::error_code ec;
    const auto ft = std::filesystem::last_write_time(std::filesystem::path(path), ec);
    // A linked file that was moved or deleted shows an empty cell, as the error code form of the
    // call does not throw.
    if (ec) return {};
    // The file clock's epoch differs by platform; its own conversion gives the same time each read.
    const auto sys = std::chrono::file_clock::to_sys(ft);
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
    if (secs <= 0) return {};
    // The seconds become a count of days with the time as its fraction: 43200 seconds give
    // 25569.5. This is the form DateTimeCellText takes, and it is shifted to local time where a
    // conversion is supplied.
    const double utc = 25569.0 + double(secs) / 86400.0;
    return DateTimeCellText(SysSeams().utcToLocal ? SysSeams().utcToLocal(utc) : utc);
}

// ---- Filter and sort

bool TDbTreeModel::CanFilterNode(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    // A filter function set from outside decides alone and replaces the rule by kind.
    if (d && canFilter) return canFilter(*d);
    return d && d->nodeType == dbeObject && DbTreeFilterableKind(d->type);
}

std::vector<std::pair<size_t, size_t>> TDbTreeModel::FilterMarks(PVirtualNode node, const std::wstring& text) const {
    std::vector<std::pair<size_t, size_t>> marks;
    if (FFilter.empty() || FFilterHighlight == 0 || !node || !CanFilterNode(node)) return marks;
    // The chain cuts the text into pieces and marks matches with the colour 1 passed in. The
    // pieces point into text, so the start of a mark is its distance from text.data().
    for (const TMatchPiece& p : BuildMatchChain(text, FFilter, FFilterStyle, 1, 0))
        if (p.color == 1 && p.len > 0) marks.emplace_back(size_t(p.txt - text.data()), size_t(p.len));
    return marks;
}

bool TDbTreeModel::FilterNode(PVirtualNode node) {
    if (!node) return false;
    const TDbTreeNode* d = NodeData(node);
    // A node the filter does not apply to, such as a schema, stays visible whatever the text.
    bool visible = !CanFilterNode(node) || DbTreeMatchesFilter(d->name, FFilter, FFilterStyle);
    // A folder made with its members but not opened yet: shown while one of them would be.
    if (d->nodeType == dbeFolder && d->members && !FTree.ChildrenCreated(node) && !FFilter.empty()) {
        // The members are judged from the ready list, which spares creating nodes. One member that
        // the filter does not apply to is enough to keep the folder.
        visible = false;
        for (const TDbTreeItem& it : *d->members)
            if (it.nodeType != dbeObject || !DbTreeFilterableKind(it.obj->OType()) ||
                DbTreeMatchesFilter(it.obj->name(), FFilter, FFilterStyle)) {
                visible = true;
                break;
            }
    }
    FTree.SetVisible(node, visible);
    return visible;
}

void TDbTreeModel::FilterChildren(PVirtualNode node) {
    // Below the top level only levels already created are visited, so typing a filter loads
    // nothing from the database. Levels opened later are filtered in OnChildrenCreated.
    for (unsigned i = 0, n = node ? static_cast<unsigned>(FTree.ChildrenCreated(node) ? FTree.ChildCount(node) : 0)
                                  : FTree.ChildCount(nullptr);
         i < n; ++i) {
        PVirtualNode k = FTree.Child(node, i);
        if (!FilterNode(k) || !FTree.ChildrenCreated(k)) continue;
        FilterChildren(k);
        const TDbTreeNode* d = NodeData(k);
        // An opened folder is judged after its children: when none is left visible, the folder
        // goes too. Other parents stay, even if empty.
        if (d->nodeType != dbeFolder) continue;
        bool any = false;
        for (unsigned j = 0, m = FTree.ChildCount(k); j < m && !any; ++j) any = FTree.IsVisible(FTree.Child(k, j));
        if (!any) FTree.SetVisible(k, false);
    }
}

void TDbTreeModel::SetFilter(const std::wstring& text) {
    // The text is not compared with the former one, because a new style and a fresh fill call this
    // with the same text to apply it again. The sort follows because the order may depend on how
    // well a name matches.
    FFilter = text;
    FTree.BeginUpdate();
    FilterChildren(nullptr);
    SortLevel(nullptr);
    FTree.EndUpdate();
}

void TDbTreeModel::SetFilterStyle(int style) {
    if (FFilterStyle == style) return;
    FFilterStyle = style;
    SetFilter(FFilter);
}

int TDbTreeModel::CompareNodes(PVirtualNode a, PVirtualNode b, int column) {
    // While a filter is on, names with the lower grade come first, and equal grades fall through
    // to the alphabet. This applies to the name column alone and needs both nodes to be
    // filterable.
    if (column <= 0 && !FFilter.empty() && DbTreeFilterOrdersByMatch(FFilterStyle) && CanFilterNode(a) &&
        CanFilterNode(b)) {
        const int ga = DbTreeBestMatchGrade(NodeData(a)->name, FFilter);
        const int gb = DbTreeBestMatchGrade(NodeData(b)->name, FFilter);
        if (ga != gb) return ga < gb ? -1 : 1;
    }
    const int c = column <= 0 ? CompareIdentText(NodeData(a)->name, NodeData(b)->name)
                              : CompareIdentText(CellText(a, column), CellText(b, column));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TDbTreeModel::SortLevel(PVirtualNode node) {
    // No sort column means the order in which the cache delivered the items, and that must not be
    // touched.
    if (FTree.SortColumn() < 0) return;
    FTree.Sort(node, FTree.SortColumn(), FTree.SortDirection(), true);
}

// Clicks on the same header go from ascending to descending to unsorted. The last step needs a
// rebuild, because nodes once sorted do not remember the order they were loaded in.
void TDbTreeModel::HeaderClick(int column) {
    if (column < 0) return;
    if (FTree.SortColumn() != column) {
        FTree.SortTree(column, sdAscending);
    } else if (FTree.SortDirection() == sdAscending) {
        FTree.SortTree(column, sdDescending);
    } else {
        FTree.SortTree(-1, sdAscending);
        Rebuild();
    }
}

// ---- Comments

PCacheObject TDbTreeModel::CommentOwner(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d) return nullptr;
    if (d->nodeType == dbeObject) return d->obj;
    // Folders, files, connections and error nodes have no owner and so no comment.
    if (d->nodeType != dbeTblObject || !d->tblObj) return nullptr;
    // A table sub-object is commented through its table, the object node above it.
    for (PVirtualNode p = node->Parent(); p; p = p->Parent()) {
        const TDbTreeNode* pd = NodeData(p);
        if (pd && pd->nodeType == dbeObject) return pd->obj;
    }
    return nullptr;
}

// Describes the node for CommentStatement from the context of its object, where pobj holds the
// database at 1, the schema at 2, the object at 3 and a column or parameter at 4. The argument
// types and a MySQL column's definition are not filled here; ChangeComment reads them when they
// are needed.
bool TDbTreeModel::CommentTarget(PVirtualNode node, TCommentTarget& t) const {
    const TDbTreeNode* d = NodeData(node);
    TAssistManager* am = NodeManager(node);
    const PCacheObject owner = CommentOwner(node);
    if (!am || !owner) return false;
    TAssistData ad;
    if (!am->FindObjContext(ad, owner, true)) return false;
    t.dbType = am->pref->dbType;
    t.database = ad.pobj[1] ? ad.pobj[1]->name() : std::wstring();
    t.schema = ad.pobj[2] ? ad.pobj[2]->name() : std::wstring();
    t.object = ad.pobj[3] ? ad.pobj[3]->name() : std::wstring();
    // The deepest level that is filled gives the kind: an object's own, else schema, else
    // database.
    t.kind = ad.pobj[3] ? ad.pobj[3]->OType() : ad.pobj[2] ? otSchema : otDatabase;
    if (d->nodeType == dbeTblObject) {
        if (!ad.pobj[3]) return false;
        t.subKind = d->tblObj->OType();
        t.subName = d->tblObj->ObjName();
        // Whether a comment exists is taken from the cache, and SQL Server's choice of add or
        // update rests on it. ChangeComment therefore writes a new comment back to the cache.
        t.hasComment = d->tblObj->exProps && !d->tblObj->exProps->comment.empty();
        return t.subKind != totUnknown;
    }
    const TObjType dt = d->obj->DType();
    // Level 4 alone does not make a column; the node's data type must also lie in the range used
    // for columns and arguments.
    const bool sub = ad.pobj[4] && dt >= odtStr && dt <= odtLast;
    if (sub) {
        t.column = ad.pobj[4]->name();
        if (t.kind != otTable && t.kind != otView && t.kind != otMView) {
            // An argument: only SQL Server comments a routine's parameters.
            if (t.dbType != dbSqlServer || d->obj->name().empty()) return false;
        }
    } else if (ad.pobj[3] ? d->obj != ad.pobj[3] : ad.pobj[2] && d->obj != ad.pobj[2] && d->obj != ad.pobj[1]) {
        return false; // a member of a package, or a node that is not the level it stands at
    }
    const TObjType own = d->obj->OType();
    if (!sub && !ad.pobj[3] && own != t.kind) t.nodeKind = own; // a login, a role, a DDL trigger
    if (!sub && ad.pobj[3]) {
        if (t.kind == otProc || t.kind == otFunc || t.kind == otTblFunc)
            t.specificName = d->obj->raw ? d->obj->raw->SpecificName() : std::wstring();
        if (t.kind == otSynonym) t.aliasOf = d->obj->SynType();
        // Zero bytes and blanks that pad the code are left out, so that it can be compared with
        // "TT".
        if (t.kind == otObjType && d->obj->raw)
            for (char c : d->obj->raw->typ)
                if (c && c != ' ') t.typeCode += static_cast<wchar_t>(c);
    }
    t.hasComment = d->obj->exProps && !d->obj->exProps->comment.empty();
    return true;
}

// Answers from cached data whether the command should be offered. ChangeComment can still fail
// later, for instance when a column's definition cannot be read.
bool TDbTreeModel::CanEditComment(PVirtualNode node) const {
    TCommentTarget t;
    if (!CommentTarget(node, t)) return false;
    return t.subKind != totUnknown ? CanCommentSubObject(t.dbType, t.subKind)
                                   : CanCommentKind(t.dbType, t.kind, !t.column.empty());
}

// Stores a comment in the database and, once that worked, in the cache. The order is: describe the
// target, read what its statement needs, build it, switch the database if necessary, run it. On
// false, lastError holds a text for the user.
bool TDbTreeModel::ChangeComment(PVirtualNode node, const std::wstring& comment) {
    TCommentTarget t;
    lastError.clear();
    if (!CommentTarget(node, t)) {
        lastError = L"This node has no comment.";
        return false;
    }
    const PCacheObject obj = CommentOwner(node);
    TTableObjectData* const sub = t.subKind != totUnknown ? NodeData(node)->tblObj : nullptr;
    // An unchanged comment ends here as a success, without a statement being sent.
    const TCacheExProps* stored = sub ? sub->exProps : obj->exProps;
    if (stored && stored->comment == comment) return true;
    // From here on FAm is the node's own manager, also in a tree of several connections. It is not
    // null, since CommentTarget has just worked with the same one.
    TUseAm use(*this, node);
    if (!sub && (t.kind == otProc || t.kind == otFunc || t.kind == otTblFunc) && t.column.empty()) {
        // PostgreSQL names a routine by its input argument types; the first row is the result.
        TAssistData ad;
        if (FAm->FindObjContext(ad, obj, true)) {
            ad.qType = qtArgs;
            const int id = FAm->CacheGetData(ad);
            // Ids up to 1 mean that no argument rows came back; the statement is then built
            // without argument types.
            if (id > 1) {
                auto& rows = FAm->cache->obj[static_cast<std::size_t>(id)];
                for (std::size_t i = 1; i < rows.size(); ++i)
                    if (rows[i].raw && rows[i].raw->arg_inout != 'O') t.argTypes.push_back(rows[i].raw->ColumnType());
            }
        }
    }
    if (t.dbType == dbMySql && !t.column.empty()) {
        // MySQL restates the whole column: its definition comes from the table's DDL.
        TAssistData ad, table;
        std::wstring err;
        // Two contexts are needed: the column's leads to its table, and the table's own is what
        // the DDL is asked for.
        if (FAm->FindObjContext(ad, obj, true) && ad.pobj[3] && FAm->FindObjContext(table, ad.pobj[3], true)) {
            const std::wstring ddl = FAm->GetObjectDDL(table, &err, false, true, 0);
            // If no DDL came back and there is a reason, that reason is shown; otherwise the
            // message names the column and the table.
            if (!MySqlColumnDefinition(ddl, t.column, t.columnDef)) {
                lastError = ddl.empty() && !err.empty() ? err
                                                        : L"The definition of column " + t.column +
                                                              L" was not found in the code of table " + t.object + L".";
                return false;
            }
        }
    }
    const std::wstring stmt = CommentStatement(t, comment);
    if (stmt.empty()) {
        lastError = L"Comments on this object are not supported by the database.";
        return false;
    }
    // On the object's own database (a PostgreSQL session comments in its database only).
    TAssistData where;
    bool switchFailed = false;
    // switched says that the database was changed and has to be changed back, switchFailed that
    // the change was tried and did not work. In the second case nothing has been run yet.
    const bool switched = FAm->FindObjContext(where, obj, true) && FAm->pgChangeDb(where, switchFailed);
    if (switchFailed) {
        lastError = FAm->dbm->lastError;
        return false;
    }
    const bool ran = FAm->dbm->ExecNonQuery(stmt);
    // Copied before the database is switched back, so that nothing that call does to lastError can
    // reach the message.
    const std::wstring error = FAm->dbm->lastError;
    // Runs whether or not the statement succeeded; the session would otherwise stay on the other
    // database.
    if (switched) FAm->pgRestoreDb(false);
    if (!ran) {
        // DB2 refuses comments on some indexes; the user is told which.
        lastError = sub && t.subKind == totIndex && (t.dbType == dbDB2 || t.dbType == dbOracle)
                        ? L"Index " + DelimName(t.subName, t.dbType) + L" cannot be commented"
                        : error;
        return false;
    }
    // The cached comment is replaced in place, so the cell and hasComment are right without a
    // refill.
    if (TCacheExProps* ex = sub ? FAm->cache->GetExProps(sub) : FAm->cache->GetExProps(obj)) ex->comment = comment;
    return true;
}

// ---- Linked files

std::wstring TDbTreeModel::FileKeyPath(PVirtualNode node) const {
    // The node itself counts even when it is a folder; its folder ancestors do not.
    std::wstring path = NodePath(node, false);
    const TDbTreeNode* d = NodeData(node);
    // The path without folders has left out the node itself if it is a folder. It is put back
    // here: a folder Tables below "db|public" is keyed as "db|public|Tables", distinct from the
    // schema's own files.
    if (d && d->nodeType == dbeFolder) {
        const std::wstring above = NodePath(node->Parent(), false);
        path = above.empty() ? d->name : above + L"|" + d->name;
    }
    return FileAssocKey(FAm ? static_cast<int>(FAm->pref->dbType) : 0, FAm ? FAm->GetConnName() : std::wstring(), path);
}

void TDbTreeModel::AddFilesFolder(PVirtualNode node, std::vector<TDbTreeItem>& out) {
    if (!HasOption(dtoFiles) || !FAm) return;
    TFileAssocManager& files = FFiles ? *FFiles : TFileAssocManager::Instance();
    const auto linked = files.Files(FileKeyPath(node));
    // Without linked files no folder appears.
    if (linked.empty()) return;
    TDbTreeItem f;
    f.nodeType = dbeFolder;
    f.fldIdx = fldFiles;
    f.hasChildren = true;
    // The files are listed up front, so opening the folder takes the branch for ready members and
    // needs no connection.
    f.members = std::make_shared<std::vector<TDbTreeItem>>();
    for (const auto& name : linked) {
        TDbTreeItem it;
        it.nodeType = dbeFile;
        it.SetText(name);
        f.members->push_back(std::move(it));
    }
    // Placed at the front, above whatever the list holds or will hold.
    out.insert(out.begin(), std::move(f));
}

// Files can be added or removed from the file, from its folder or from the object they belong to;
// all three lead to the object's node. The result is nullptr for files linked at the top of the
// tree.
PVirtualNode TDbTreeModel::FileOwner(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    if (d && d->nodeType == dbeFile) node = node->Parent();
    // Read again, as node may have moved up to the folder.
    d = NodeData(node);
    if (d && d->nodeType == dbeFolder && d->fldIdx == fldFiles) node = node->Parent();
    return node;
}

int TDbTreeModel::AddFiles(PVirtualNode node, const std::vector<std::wstring>& names) {
    TFileAssocManager& files = FFiles ? *FFiles : TFileAssocManager::Instance();
    const std::wstring key = FileKeyPath(FileOwner(node));
    int added = 0;
    for (const auto& n : names) added += files.Add(key, n) ? 1 : 0;
    // Names that were not added cause neither a save nor a rebuild. After the rebuild the node
    // passed in no longer exists, so a caller must not use it again.
    if (added) {
        files.Save();
        Rebuild();
    }
    return added;
}

bool TDbTreeModel::RemoveFile(PVirtualNode node) {
    TFileAssocManager& files = FFiles ? *FFiles : TFileAssocManager::Instance();
    const TDbTreeNode* d = NodeData(node);
    const std::wstring file = d && d->nodeType == dbeFile ? d->file : std::wstring();
    // The key is worked out from the node before the rebuild, which destroys the node.
    if (!files.RemoveFiles(FileKeyPath(FileOwner(node)), file)) return false;
    Rebuild();
    return true;
}

// ---- Selection and checks

void TDbTreeModel::MarkNode(PVirtualNode node, bool check) {
    // Without check boxes a request to check selects the node instead. In both cases the parents
    // are opened, so the marked node can be seen.
    if (check && FCheckBoxes) {
        FTree.SetCheckState(node, csCheckedNormal);
    } else {
        FTree.Select(node, true);
    }
    for (PVirtualNode p = node->Parent(); p; p = p->Parent()) FTree.Expand(p);
}

namespace {
// The entries of a comma list; a comma inside a quoted name part belongs to the name.
std::vector<std::wstring> CommaEntries(const std::wstring& list) {
    std::vector<std::wstring> out;
    std::size_t start = 0, i = 0;
    const std::size_t n = list.size();
    while (i <= n) {
        // The end of the list closes the last entry like a comma would. An empty list gives one
        // empty entry, which SelectObjects passes over.
        if (i == n || list[i] == L',') {
            out.push_back(TrimStr(list.substr(start, i - start)));
            start = ++i;
        } else if ((list[i] == L'"' || list[i] == L'[' || list[i] == L'`') &&
                   (i == start || list[i - 1] == L'.' || list[i - 1] == L' ')) {
            // A quote opens a name only at the start of an entry or after a dot or a blank. The
            // list a."x,y",b is thus cut into a."x,y" and b, while a quote in the middle of a word
            // has no effect.
            i = std::size_t(SqlSkipQuotedName(list.data() + i, list.data() + n) - list.data());
        } else {
            ++i;
        }
    }
    return out;
}
} // namespace

// Marks the objects named in a comma list, where parts may hold wildcards, and returns how many
// marks were set. Checking takes all matches; selecting stops at the first. An object matched by
// two entries is counted twice.
int TDbTreeModel::SelectObjects(const std::wstring& names, bool check) {
    const bool single = !(check && FCheckBoxes);
    if (single) FTree.ClearSelection();
    const bool schemasOnly = SchemasOnly();
    int marked = 0;
    // The schema-level nodes of a database (the top of a picker, a database's children in an
    // explorer); nullptr: of every database.
    auto schemasOf = [&](const std::wstring* dbName) {
        std::vector<PVirtualNode> schemas;
        for (unsigned i = 0; i < FTree.ChildCount(nullptr); ++i) {
            PVirtualNode top = FTree.Child(nullptr, i);
            const TDbTreeNode* td = NodeData(top);
            if (td && td->type == otDatabase) {
                // Databases that are not meant are passed over before their children are counted,
                // which spares loading them.
                if (dbName && !EqualIdentText(td->name, *dbName)) continue;
                for (unsigned j = 0; j < FTree.ChildCount(top); ++j) schemas.push_back(FTree.Child(top, j));
            } else if (!dbName || !FDatabase || EqualIdentText(FDatabase->name(), *dbName)) {
                schemas.push_back(top);
            }
        }
        return schemas;
    };
    // A name without a database part stands for the connection's current database when the
    // tree lists databases and holds that one; else for any.
    bool hasCurDb = false;
    for (unsigned i = 0; i < FTree.ChildCount(nullptr) && !hasCurDb; ++i) {
        const TDbTreeNode* td = NodeData(FTree.Child(nullptr, i));
        hasCurDb = td && td->type == otDatabase && !FCurDb.empty() && EqualIdentText(td->name, FCurDb);
    }
    for (const std::wstring& entry : CommaEntries(names)) {
        if (entry.empty()) continue;
        // Quoted parts lose their quotes; "db.schema.object" names its database.
        const TStringArr parts = SplitQualName(entry, false);
        std::wstring schMask, objMask;
        // The parts come innermost first: sales.ord* gives "ord*" as the object and "sales" as the
        // schema. A single part leaves the other mask open.
        if (parts.size() == 1) {
            schMask = schemasOnly ? parts[0] : L"*";
            objMask = schemasOnly ? L"*" : parts[0];
        } else {
            schMask = parts[1];
            objMask = parts[0];
        }
        // A third part names the database. Without one the current database is used if the tree
        // shows it, and a null pointer stands for any.
        const std::wstring* db = parts.size() >= 3 ? &parts[2] : hasCurDb ? &FCurDb : nullptr;
        for (PVirtualNode sch : schemasOf(db)) {
            const TDbTreeNode* sd = NodeData(sch);
            if (!sd || sd->type != otSchema || !DbTreeNameMatches(schMask, sd->name)) continue;
            if (schemasOnly) {
                MarkNode(sch, check);
                ++marked;
                if (single) return marked;
                continue;
            }
            // Objects directly or inside the schema's folders.
            std::vector<PVirtualNode> objs;
            // The candidates are listed before anything is marked, because marking opens nodes.
            for (unsigned j = 0, k = FTree.ChildCount(sch); j < k; ++j) {
                PVirtualNode c = FTree.Child(sch, j);
                const TDbTreeNode* cd = NodeData(c);
                if (cd && cd->nodeType == dbeFolder) {
                    for (unsigned m = 0, q = FTree.ChildCount(c); m < q; ++m) objs.push_back(FTree.Child(c, m));
                } else {
                    objs.push_back(c);
                }
            }
            for (PVirtualNode obj : objs) {
                const TDbTreeNode* od = NodeData(obj);
                if (!od || od->nodeType != dbeObject || !DbTreeNameMatches(objMask, od->name)) continue;
                MarkNode(obj, check);
                ++marked;
                if (single) return marked;
            }
        }
    }
    return marked;
}

// Makes the connection of a node the current one for a scope. The rule it keeps is that the
// model's own fields hold the state of FCurConn, while the others rest in FConnStates. With a
// single connection nothing changes.
TDbTreeModel::TUseAm::TUseAm(TDbTreeModel& model, PVirtualNode node)
    : m(model), saved(model.FAm), prev(model.FCurConn), conn(model.NodeConnection(node)) {
    if (!m.Multi()) return;
    // Set even if the connection is the same as before, as its manager may have been opened since.
    m.FAm = m.NodeManager(node);
    if (conn == prev) return;
    // The old state is put away before the new one is brought in; swapped in the other order the
    // two would get mixed. A nested scope on the same connection has returned above and swaps
    // nothing.
    if (prev >= 0) m.SwapConnState(prev);
    if (conn >= 0) m.SwapConnState(conn);
    m.FCurConn = conn;
}

TDbTreeModel::TUseAm::~TUseAm() {
    // The same swaps in reverse order, so nested scopes unwind correctly as long as they end in
    // the opposite order of their start.
    if (m.Multi() && conn != prev) {
        if (conn >= 0) m.SwapConnState(conn);
        if (prev >= 0) m.SwapConnState(prev);
        m.FCurConn = prev;
    }
    m.FAm = saved;
}

// Swapping twice gives both sides back, so a scope's exit undoes its entry.
void TDbTreeModel::SwapConnState(int conn) {
    if (conn < 0 || size_t(conn) >= FConnStates.size()) return;
    TConnState& s = FConnStates[size_t(conn)];
    // These fields travel together. A further field of the per-connection state has to be swapped
    // here too, or it would leak from one connection into another.
    std::swap(FCacheID, s.cacheID);
    std::swap(FCurDb, s.curDb);
    std::swap(FCurSchema, s.curSchema);
    std::swap(FIsNoDB, s.isNoDB);
    std::swap(FDatabase, s.database);
    std::swap(FCtxSrv, s.ctxSrv);
}

const TDbTreeModel::TConnState* TDbTreeModel::ConnStateOf(PVirtualNode node) const {
    // Without a state of its own to return, the result is nullptr: for a single connection, an
    // index out of range or the connection in scope.
    const int c = NodeConnection(node);
    // Inside a scope of that connection its state is in the model's own fields.
    if (c < 0 || c == FCurConn || size_t(c) >= FConnStates.size()) return nullptr;
    return &FConnStates[size_t(c)];
}

void TDbTreeModel::OpenConnection(int conn) {
    if (conn < 0 || size_t(conn) >= FConns.size()) return;
    TDbTreeConn& c = FConns[size_t(conn)];
    // The opener is called only while there is no manager. If it returned none, the next expansion
    // tries again.
    if (!c.am && c.open) c.am = c.open();
    if (!c.am || !c.am->dbm || !c.am->dbm->connected) lastError = FailedConnectText(c.caption, c.am);
}

std::wstring TDbTreeModel::FailedConnectText(const std::wstring& name, const TAssistManager* am) {
    // The error of the connection attempt is preferred to the last short one; with neither the
    // text ends after the name.
    const std::wstring why = !am || !am->dbm                  ? std::wstring()
                             : !am->dbm->connectError.empty() ? am->dbm->connectError
                                                              : am->dbm->lastErrorShort;
    return L"Failed connect to " + name + (why.empty() ? L"" : L": " + why);
}

void TDbTreeModel::InitConnections(std::vector<TDbTreeConn> conns) {
    // Stored before Init, whose fill makes one node for each of them.
    FConns = std::move(conns);
    Init(nullptr, dtkMutliServer);
}

int TDbTreeModel::NodeConnection(PVirtualNode node) const {
    if (!Multi() || !node) return -1;
    // The connection index is kept on the top node, so the search climbs there from any depth.
    PVirtualNode top = node;
    while (top->Parent()) top = top->Parent();
    const TDbTreeNode* d = NodeData(top);
    return d && d->nodeType == dbeConnection ? d->conn : -1;
}

TAssistManager* TDbTreeModel::NodeManager(PVirtualNode node) const {
    if (!Multi()) return FAm;
    const int c = NodeConnection(node);
    // May be nullptr for a connection that was not opened yet; callers have to test it.
    return c >= 0 && size_t(c) < FConns.size() ? FConns[size_t(c)].am : nullptr;
}

std::vector<TDbTreePick> TDbTreeModel::GetPickedObjects(bool loadSubs) {
    // Lists the checked objects, or the selected ones in a tree without boxes. Nodes are gathered
    // first and then taken one by one in the scope of their own connection.
    std::vector<PVirtualNode> nodes;
    if (FCheckBoxes) {
        for (PVirtualNode n = FTree.GetFirstChecked(); n; n = FTree.GetNextChecked(n))
            if (IsPickable(n)) nodes.push_back(n);
    } else {
        for (PVirtualNode n : FTree.SelectedNodes())
            if (IsPickable(n)) nodes.push_back(n);
    }
    std::vector<TDbTreePick> out;
    for (PVirtualNode n : nodes) {
        TUseAm use(*this, n);
        const TDbTreeNode* d = NodeData(n);
        // On request the columns or the arguments are read into the cache now. An object whose
        // context is not found is still listed.
        if (loadSubs && d->type != otSchema && FAm) {
            TAssistData ad;
            if (FAm->FindObjContext(ad, d->obj, true)) {
                const TObjType t = d->type;
                ad.qType = t == otTable || t == otView || t == otMView ? qtColumns : qtArgs;
                FAm->CacheGetData(ad);
            }
        }
        // FAm is the manager of this node's connection here, which holds only until the scope
        // ends.
        out.push_back({NodeConnection(n), FAm, QualifiedName(n), d->obj});
    }
    return out;
}

std::vector<std::wstring> TDbTreeModel::GetSelectedObjects(bool loadSubs) {
    std::vector<std::wstring> out;
    for (auto& p : GetPickedObjects(loadSubs)) out.push_back(std::move(p.name));
    return out;
}

PVirtualNode TDbTreeModel::GetFirstSelected() const {
    for (PVirtualNode n : FTree.SelectedNodes())
        if (IsPickable(n)) return n;
    return nullptr;
}

// Sets the boxes of the objects below a node, of one kind or with otNone of all, and returns how
// many changed. Counting the children loads the levels, so objects never shown are reached too. It
// descends through containers and folders but not into the objects.
int TDbTreeModel::CheckObjectsBelow(PVirtualNode node, bool check, TObjType kind) {
    if (!FCheckBoxes || !node) return 0;
    int changed = 0;
    const TCheckState want = check ? csCheckedNormal : csUncheckedNormal;
    for (unsigned i = 0, n = FTree.ChildCount(node); i < n; ++i) {
        PVirtualNode k = FTree.Child(node, i);
        const TDbTreeNode* d = NodeData(k);
        if (!d) continue;
        if (d->nodeType != dbeObject || !DbTreeFilterableKind(d->type)) {
            changed += CheckObjectsBelow(k, check, kind);
            continue;
        }
        if ((kind == otNone || d->type == kind) && FTree.CheckState(k) != want) {
            FTree.SetCheckState(k, want);
            ++changed;
        }
    }
    return changed;
}

void TDbTreeModel::UncheckAll() {
    // SaveState keeps former paths when the tree is empty, so the old checks would otherwise come
    // back with the next fill.
    FCheckItems.clear();
    // The rule rests while the boxes clear, so none is held half-way.
    const bool single = FSingleDatabase;
    // With the wish off, OnChecked does not work out the rule after each box; with the hold off,
    // OnChecking refuses no box. The wish is put back below and the rule applied once.
    FSingleDatabase = false;
    FSingleHeld = false;
    for (PVirtualNode n = FTree.GetFirstCreated(); n; n = FTree.GetNextCreated(n))
        if (FTree.IsInitialized(n) && FTree.CheckState(n) != csUncheckedNormal)
            FTree.SetCheckState(n, csUncheckedNormal);
    FSingleDatabase = single;
    ApplySingleDatabase();
}

bool TDbTreeModel::SingleDatabase() const {
    // The wish has an effect only with boxes. With one connection it also needs a kind whose names
    // have a database part, as there is nothing to choose between otherwise.
    if (!FSingleDatabase || !FCheckBoxes) return false;
    if (Multi()) return true;
    const TDbType kind = FAm && FAm->dbm ? FAm->dbm->dbType : FAm && FAm->pref ? FAm->pref->dbType : dbSqlite;
    return FAm && !IsTwoPartNaming(kind);
}

void TDbTreeModel::SetSingleDatabase(bool on) {
    FSingleDatabase = on;
    ApplySingleDatabase();
}

void TDbTreeModel::ApplySingleDatabase() {
    // Every loaded box free first; then, while something is checked, every unchecked database
    // or connection with what is loaded below it held. A checked or partly checked database is
    // the one holding the checks: nothing in it is held.
    for (PVirtualNode n = FTree.GetFirstCreated(); n; n = FTree.GetNextCreated(n)) FTree.SetCheckDisabled(n, false);
    FSingleHeld = SingleDatabase() && FTree.GetFirstChecked() != nullptr;
    if (!FSingleHeld) return;
    // Once a database or connection is held, all loaded nodes below it are held as well. With db1
    // checked on connection A, connection B is held with its content, A stays free, db1 is passed
    // over and db2 is held.
    std::function<void(PVirtualNode, bool)> walk = [&](PVirtualNode parent, bool held) {
        if (parent && !FTree.ChildrenCreated(parent)) return;
        for (unsigned i = 0, n = FTree.ChildCount(parent); i < n; ++i) {
            PVirtualNode k = FTree.Child(parent, i);
            // Nodes not initialised yet are left to OnInitNode, which disables them if their
            // parent is held.
            if (!FTree.IsInitialized(k)) continue;
            bool kHeld = held;
            if (!held) {
                const TDbTreeNode* d = NodeData(k);
                const bool dbOrConn = d && (d->nodeType == dbeConnection || d->type == otDatabase);
                if (dbOrConn && FTree.CheckState(k) == csUncheckedNormal)
                    kHeld = true;
                else if (dbOrConn && d->nodeType != dbeConnection)
                    continue; // the checks' own database
            }
            if (kHeld && FTree.CheckType(k) != ctNone) FTree.SetCheckDisabled(k, true);
            walk(k, kHeld);
        }
    };
    walk(nullptr, false);
}

// Loads what a check on a container must reach. It goes down through three-state boxes only, so
// the objects get their nodes while their columns are not read.
void TDbTreeModel::LoadBelow(PVirtualNode node) {
    for (unsigned i = 0, n = FTree.ChildCount(node); i < n; ++i) {
        PVirtualNode k = FTree.Child(node, i);
        // The box type is set during initialisation, so it cannot be asked for before.
        FTree.InitNode(k);
        if (FTree.CheckType(k) == ctTriStateCheckBox) LoadBelow(k);
    }
}

// Finds the node for a name or makes error nodes for the parts that are not there. If in
// "db.sch.t" the schema is gone, sch is added as an error schema below db and t, with the given
// type, below sch.
PVirtualNode TDbTreeModel::AddErrorNode(const std::wstring& qualifiedName, TObjType type) {
    const TStringArr parts = SplitQualName(qualifiedName, true);
    PVirtualNode cur = nullptr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // The last part may stand inside a folder, so folders are looked through for it; the parts
        // above must be direct children.
        if (PVirtualNode found = FindChild(cur, parts[i], !last)) {
            cur = found;
            continue;
        }
        // Missing from the catalogue: an error node in its place.
        std::vector<TDbTreeItem>* items = &FRootItems;
        if (cur) {
            FTree.ChildCount(cur); // the level is loaded before a node joins it
            auto* pd = std::any_cast<TDbTreeNode>(&cur->Data);
            if (!pd) return nullptr;
            items = pd->members ? pd->members.get() : &pd->kids;
        }
        TDbTreeItem it;
        it.nodeType = dbeErrorObj;
        it.SetText(parts[i]);
        // The place from the end gives the type: the last part has the one passed in, the one
        // before it is a schema, and any above are databases.
        it.errType = last ? type : i + 2 == parts.size() ? otSchema : otDatabase;
        it.hasChildren = !last;
        // The item joins the list before the node is added, because initialising the node reads
        // the item at the node's index.
        items->push_back(std::move(it));
        cur = FTree.AddChild(cur);
        if (!cur) return nullptr;
        FTree.InitNode(cur);
    }
    return cur;
}

PVirtualNode TDbTreeModel::AddErrorObject(const std::wstring& qualifiedName, TObjType type) {
    if (qualifiedName.empty()) return nullptr;
    PVirtualNode n = AddErrorNode(qualifiedName, type);
    if (!n) return nullptr;
    // Remembered so that each later fill shows the node again.
    FErrorObjects.emplace_back(qualifiedName, type);
    // The saved checks are updated along with the box. A path that is in them already is left as
    // it is, box included.
    if (FCheckBoxes && !FCheckItems.count(NodePath(n, false))) {
        FTree.SetCheckState(n, csCheckedNormal);
        FCheckItems.insert(NodePath(n, false));
    }
    return n;
}

void TDbTreeModel::RemoveErrorObjects() {
    if (FErrorObjects.empty()) return;
    FErrorObjects.clear();
    Rebuild();
}

void TDbTreeModel::CopyState(TDbTreeModel& from) {
    // The state moves as name paths and not as nodes, so it fits a tree with other node objects;
    // paths unknown here are skipped. Checks of the other tree are not taken over.
    from.SaveState();
    FExpItems = from.FExpItems;
    FSelNode = from.FSelNode;
    RestoreState();
}

void TDbTreeModel::SelectNode(PVirtualNode node) {
    FTree.ClearSelection();
    if (node) FTree.Select(node, true);
}

// Walks from a connection down to the database, schema and object of a context, opening levels as
// it goes, and returns the node it ended at. A step that is not found gives nullptr, with the
// levels above left open and the selection as it was.
PVirtualNode SelectContextObjects(TDbTreeModel& m, int64_t connValue, const TDbTreeContext& ctx) {
    TVirtualTree& t = m.Tree();
    PVirtualNode conn = nullptr;
    for (unsigned i = 0, n = t.ChildCount(nullptr); i < n && !conn; ++i) {
        PVirtualNode top = t.Child(nullptr, i);
        const TDbTreeNode* d = m.NodeData(top);
        if (d && d->nodeType == dbeConnection && d->conn >= 0 && size_t(d->conn) < m.Connections().size() &&
            m.Connections()[size_t(d->conn)].value == connValue)
            conn = top;
    }
    if (!conn) return nullptr;
    // Expanding opens the connection and loads its level, which the lookups below need.
    t.Expand(conn);
    PVirtualNode at = conn;
    // A kind without databases lists its schemas right below the connection.
    const bool noDb = t.ChildCount(conn) > 0 && m.NodeData(t.Child(conn, 0))->type == otSchema;
    if (!noDb) {
        at = m.FindChild(conn, ctx.dbName, true);
        if (!at) return nullptr;
        t.Expand(at);
    }
    if (ctx.schemaName.empty()) {
        m.SelectNode(at);
        return at;
    }
    PVirtualNode schema = m.FindChild(at, ctx.schemaName, true);
    if (!schema) return nullptr;
    t.Expand(schema);
    if (!ctx.objName.empty()) {
        // The object may lie in one of the schema's folders, so these are looked through; database
        // and schema were looked for as direct children.
        PVirtualNode obj = m.FindChild(schema, ctx.objName, false);
        if (obj) m.SelectNode(obj);
        return obj;
    }
    if (ctx.fldType != otNone) {
        // A context that names a kind of object checks all objects of that kind and does not
        // change the selection.
        m.CheckObjectsBelow(schema, true, ctx.fldType);
        return schema;
    }
    m.SelectNode(schema);
    return schema;
}

// Shares the free width between two boxes and keeps the result from 100 to 250. With 300, 30 and
// 55 half the rest is 100; items 180 wide raise it to 180, while a panel of 900 is cut to 250.
int ConnGroupComboWidth(int panelWidth, int menuButtonWidth, int filterLabelWidth, int itemsWidth) {
    const int w = (panelWidth - menuButtonWidth - filterLabelWidth - 15) / 2;
    const int least = itemsWidth < 100 ? 100 : itemsWidth > 250 ? 250 : itemsWidth;
    return w < least ? least : w > 250 ? 250 : w;
}

// Reads the columns of a table or view, or the parameters of another object, into rows; columns
// tells which. It returns false with no rows if the context has no object or nothing was loaded.
// The query type in ad is changed.
bool ColumnOrParamRows(TAssistManager& am, TAssistData& ad, std::vector<TColParRow>& rows, bool& columns) {
    rows.clear();
    PCacheObject obj = ad.pobj[3];
    if (!obj) return false;
    const TObjType t = obj->OType();
    columns = t == otTable || t == otView || t == otMView;
    ad.qType = columns ? qtColumns : qtArgs;
    const int id = am.CacheGetData(ad);
    if (id < 2) return false;
    auto& arr = am.cache->obj[static_cast<std::size_t>(id)];
    // A function's first entry is its return value.
    const std::size_t first = t == otFunc || t == otTblFunc ? 1 : 0;
    for (std::size_t i = first; i < arr.size(); ++i) {
        TColParRow r;
        // The row points into the cache's own array and does not own the entry, so it is good only
        // while that array stays as it is.
        r.obj = &arr[i];
        r.name = arr[i].name();
        r.type = arr[i].raw ? arr[i].raw->ColumnType() : std::wstring();
        const TObjType cls = StrToDType(r.type);
        // The picture follows the class of the type: 0 for text, 1 for numbers, 2 for anything
        // else.
        r.image = cls == odtStr ? 0 : cls == odtNum ? 1 : 2;
        rows.push_back(std::move(r));
    }
    return true;
}

} // namespace qv
