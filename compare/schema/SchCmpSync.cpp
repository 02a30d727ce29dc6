// The synchronisation script: the merged tree walked in tree order, each selected node turned into
// the target rules' CREATE, DROP or ALTER statements (or its own DDL where its flags allow), the
// statements of target-only children before the rest, and the nodes that depend on what comes
// later in the tree (foreign keys, objects with "Depend" children) deferred to the end.
#include "compare/schema/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "refactor/CodeReplacer.h"

#include <map>
#include <set>

namespace qv {

namespace {

// Compares upper-case forms, so a set ordered by it holds "Orders" and "ORDERS" as one entry.
struct TNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return UpperStr(a) < UpperStr(b); }
};

constexpr int StateSet(std::initializer_list<TCmpObjState> states) {
    int m = 0;
    for (TCmpObjState s : states) m |= 1 << s;
    return m;
}

} // namespace

// Working data of one script run. It lives on GenerateSyncSQL's stack and sync_ points to it only
// for that time, so EnsureTerminator and KeepDeferredText test sync_ before using it.
struct TSchemaCompare::TSyncState {
    std::wstring script;
    // Filled twice with different content: first the names claimed by drops (MarkReferences),
    // then, after a clear, the names of the selected objects met so far (CollectDependencies).
    std::set<std::wstring, TNameLess> names;
    std::vector<TSchCmpItem*> deferred;
    std::set<TSchCmpItem*> deferredSet;
    std::map<TSchCmpItem*, std::wstring> deferredText; // what a list left out for the deferred pass
    std::wstring batchDelim;
    TDbType db = dbPostgre;
    void Add(const std::wstring& statement) { script += statement + L"\r\n"; }
};

// Trailing blanks are ignored when looking for a delimiter already there. With the delimiter "GO",
// "DROP VIEW v" gets a line with GO after it, and passing the result in again changes nothing.
// AlterStatements and GenerateItem rely on that, as both terminate the same text.
std::wstring TSchemaCompare::EnsureTerminator(const std::wstring& text) const {
    const std::wstring& delim = sync_ ? sync_->batchDelim : std::wstring();
    if (delim.empty()) return text;
    std::size_t end = text.size();
    while (end > 0 &&
           (text[end - 1] == L'\t' || text[end - 1] == L'\n' || text[end - 1] == L'\r' || text[end - 1] == L' '))
        --end;
    const std::wstring body = text.substr(0, end);
    if (body.size() < delim.size() || EndsText(body, delim)) return text;
    // Only a text that holds more than comments gets a delimiter.
    TToken t;
    t.Init(body.c_str(), sync_ ? sync_->db : dbPostgre);
    if (t.Next() == ttEof) return text;
    return text + L"\r\n" + delim + L"\r\n";
}

// An empty result means that no rule was found or that it expanded to nothing; callers take it as
// the cue for their fallback.
std::wstring TSchemaCompare::GenerateStatement(TSchCmpItem* node, const std::wstring& kind, TSourceIndex srcIdx,
                                               bool useTargetForUnselected) {
    const TSchemaCompareQueryPref* r = FindRule(node, 1, srcIdx, L"", node->objType, kind);
    return r ? ExpandTemplate(*r, node, 1, srcIdx, useTargetForUnselected, false) : std::wstring();
}

std::wstring TSchemaCompare::CreateStatement(TSchCmpItem* node) {
    std::wstring st = GenerateStatement(node, L"CREATE", 0, true);
    if (st.empty() && (node->SyncFlags() & sfFromDDL)) {
        LoadDDL(node);
        st = MapNames(node->DDL[0], true, node);
    }
    return st;
}

std::wstring TSchemaCompare::DropStatement(TSchCmpItem* node) { return GenerateStatement(node, L"DROP", 1, false); }

// Expands each applicable ALTER rule whose condition holds, in rule order, and terminates each
// text by itself. For anything but a table, an empty result makes GenerateItem try the object's
// DDL and then a drop and create.
std::wstring TSchemaCompare::AlterStatements(TSchCmpItem* node) {
    const TSchemaComparePref* rules = objInfo[1].pref;
    if (!rules) return {};
    std::wstring out;
    for (int i = 0; i < rules->Count(); ++i) {
        auto* r = dynamic_cast<const TSchemaCompareQueryPref*>(rules->Kid(i));
        if (!r || !IsRuleApplicable(*r, 1, node->objType, L"ALTER", true, false) || !EvalCondition(node, *r, 0))
            continue;
        const std::wstring text = ExpandTemplate(*r, node, 1, 0, true, false);
        if (TrimStr(text).empty()) continue;
        if (!out.empty()) out += L"\r\n";
        out += EnsureTerminator(text);
    }
    return out;
}

// Looks at the node's own difference, then at its nearest non-folder children and no deeper.
// Children flagged sfPart do not count, since GenerateChildren gives them their own statements
// even when the parent's statement covers the rest.
bool TSchemaCompare::NeedsAlter(TSchCmpItem* node) {
    if (node->state == coDifferent && (node->DDLLoaded == 1 || !EqualText(node->value[0], node->value[1]))) return true;
    std::function<bool(TSchCmpItem*, bool)> any = [&](TSchCmpItem* n, bool inFolder) {
        for (auto& c : n->items) {
            if (c->IsFolder()) {
                if (any(c.get(), true)) return true;
                continue;
            }
            (void)inFolder;
            if (c->state != coUnknown && c->state != coEqual && c->trgAction > 0 && !c->noCompare() &&
                !(c->SyncFlags() & sfPart))
                return true;
        }
        return false;
    };
    return any(node, false);
}

namespace {

bool HasChangedAttribute(const TSchCmpItem& column) {
    for (const auto& a : column.items)
        if (a->IsAttribute() && a->state == coDifferent && a->trgAction > 0 && !a->noCompare()) return true;
    return false;
}

} // namespace

// Tells whether the table must go through its ALTER rules as a whole; on false GenerateItem leaves
// the columns to their own statements. Position matters for a new column: if the merged list is a,
// b, c and only b is new, the walk meets b, then the equal c, and returns true. With b at the end
// it returns false.
bool TSchemaCompare::TableNeedsAlter(TSchCmpItem* table) {
    TSchCmpItem* cols = nullptr;
    for (auto& c : table->items)
        if (c->IsFolder() && EqualText(c->objName, L"Columns")) cols = c.get();
    if (!cols) return false;
    bool seenNew = false;
    for (auto& c : cols->items) {
        const bool sel = c->trgAction > 0;
        switch (c->state) {
            case coNewInSource:
                if (sel) seenNew = true;
                break;
            case coEqual:
                if (seenNew) return true;
                break;
            case coNewInTarget:
                if (sel && !FindRule(c.get(), 1, 1, L"", L"Column", L"DROP")) return true;
                // An unselected target-only column stays in the table, so like an equal one it
                // puts an earlier new column in the middle.
                if (!sel && seenNew) return true;
                break;
            case coDifferent:
                if (sel && HasChangedAttribute(*c)) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Uses names as the list of what the drops already account for. The first dropped object or
// reference to claim a name enters it; a later one with that name gets trgAuto, which makes
// GenerateItem pass over it. A reference under a surviving parent claims nothing and is only
// marked when its name is already there.
void TSchemaCompare::MarkReferences(TSchCmpItem* node, bool dropped) {
    if (node->IsAttribute()) return;
    if (EqualText(node->objType, L"Reference") || EqualText(node->objType, L"Dependent")) {
        const std::wstring ref = node->AttrValue(L"Reference", 1);
        if (!ref.empty()) {
            if (sync_->names.count(ref))
                node->trgAuto = true;
            else if (dropped)
                sync_->names.insert(ref);
        }
    } else if (dropped && !node->IsFolder()) {
        const std::wstring full = node->GetFullName(1, false);
        if (sync_->names.count(full))
            node->trgAuto = true;
        else
            sync_->names.insert(full);
    }
    std::vector<TSchCmpItem*> kids;
    std::function<void(TSchCmpItem*)> gather = [&](TSchCmpItem* n) {
        for (auto& c : n->items) {
            if (c->IsFolder())
                gather(c.get());
            else
                kids.push_back(c.get());
        }
    };
    gather(node);
    auto isDropped = [&](const TSchCmpItem* c) { return dropped || (c->state == coNewInTarget && c->trgAction > 0); };
    // Dropped children go first, so that names is filled before the surviving ones are checked
    // against it. Otherwise a reference standing ahead of its dropped object would stay unmarked.
    for (TSchCmpItem* c : kids)
        if (isDropped(c)) MarkReferences(c, true);
    for (TSchCmpItem* c : kids)
        if (!isDropped(c)) MarkReferences(c, false);
}

namespace {
// A node's name as the dependency list holds it: schema (source side) and name, quoted.
std::wstring QualifiedForList(TSchemaCompare& cmp, const TSchCmpItem* node, TDbType db) {
    const std::wstring schema = cmp.LevelName(node, 0, false, 2);
    const std::wstring name = node->DisplayName(0);
    return (schema.empty() ? std::wstring() : DelimName(schema, db) + L".") + DelimName(name, db);
}

TSchCmpItem* OwnerOf(TSchCmpItem* node) {
    TSchCmpItem* p = node->parent;
    return p && p->IsFolder() ? p->parent : p;
}
} // namespace

// Walks in tree order while names grows. With table A before table B, both selected, a key in A
// that refers to B does not find it yet and is deferred, while a key in B that refers to A stays
// in place. Setting trgAuto keeps a deferred node out of the main walk, so this has to run before
// GenerateItem.
void TSchemaCompare::CollectDependencies(TSchCmpItem* node) {
    auto defer = [&](TSchCmpItem* n) {
        // The insert fails for a node already queued, so an object with several unmet "Depend"
        // children is deferred once.
        if (!n || !sync_->deferredSet.insert(n).second) return;
        sync_->deferred.push_back(n);
        n->trgAuto = true;
    };
    if (EqualText(node->objType, L"Foreign Key")) {
        // Only a key the source has waits for its table; a dropped one goes with the drops.
        if (node->trgAction > 0 && node->HasSrc(0) && !sync_->names.count(node->AttrValue(L"Refer table", 0)))
            defer(node);
        return;
    }
    if (EqualText(node->objType, L"Depend")) {
        if (!sync_->names.count(node->DisplayName(0))) defer(OwnerOf(node));
        return;
    }
    static const wchar_t* const kNamed[] = {L"Table", L"View", L"Procedure", L"Function"};
    // The name goes in before the children are walked, so an object that refers to itself is not
    // deferred for that.
    if (node->trgAction > 0 && IndexOfText(node->objType, std::span<const wchar_t* const>(kNamed)) >= 0)
        sync_->names.insert(QualifiedForList(*this, node, sync_->db));
    for (auto& c : node->items) CollectDependencies(c.get());
}

// Returns true when the text is held for the deferred pass, where GenerateSyncSQL writes it
// instead of calling GenerateItem. The first non-blank text wins; a later one also gets true but
// is not kept.
bool TSchemaCompare::KeepDeferredText(TSchCmpItem* node, const std::wstring& text) {
    if (!sync_ || !sync_->deferredSet.count(node) || TrimStr(text).empty()) return false;
    std::wstring& kept = sync_->deferredText[node];
    if (kept.empty()) kept = text;
    return true;
}

// The states mask has one bit per state and is applied to objects, not to the folders around them.
// When covered is set, the parent's statement already includes the children, so they are only
// walked through in search of sfPart descendants.
void TSchemaCompare::GenerateChildren(TSchCmpItem* node, int states, bool covered) {
    // Drops go in the reverse of the tree's order, so that what depends on an object (a view on
    // a table, a table on a sequence or a function) goes before it.
    const bool drops = states == (1 << coNewInTarget);
    const int n = static_cast<int>(node->items.size());
    for (int k = 0; k < n; ++k) {
        TSchCmpItem* c = node->items[static_cast<std::size_t>(drops ? n - 1 - k : k)].get();
        if (c->IsFolder()) {
            GenerateChildren(c, states, covered);
            continue;
        }
        if (c->IsAttribute() || !(states & (1 << c->state)) || c->trgAuto) continue;
        if (covered && !(c->SyncFlags() & sfPart))
            GenerateChildren(c, states, covered);
        else
            GenerateItem(c);
    }
}

// Adds the node's own statement, if there is one, and then visits its children. An unselected or
// trgAuto node ends the walk for its whole subtree, while sfNever only suppresses the node's own
// statement.
void TSchemaCompare::GenerateItem(TSchCmpItem* node) {
    if (node->trgAction <= 0 || node->trgAuto) return;
    int32_t flags = node->SyncFlags();
    bool covered = false, walk = true;
    std::wstring st;
    const TDbType db = sync_->db;
    if (!(flags & sfNever)) {
        switch (node->state) {
            case coNewInSource:
                st = CreateStatement(node);
                covered = !st.empty() && !(flags & sfChildrenApart);
                break;
            case coNewInTarget:
                st = DropStatement(node);
                // These drops reach the script at once, while the node's own DROP waits in st
                // until after the switch, so the children go first. Clearing walk then prevents a
                // second visit.
                if ((flags & sfDropChildrenApart) || st.empty())
                    GenerateChildren(node, StateSet({coNewInTarget}), false);
                walk = false;
                break;
            case coDifferent: {
                // A constraint or index matched by its definition whose name alone differs is
                // renamed when the rules say how.
                if (node->linkByVal == 2 && !EqualText(node->value[0], node->value[1]) &&
                    !(ignoreFlags & kIgnoreRename)) {
                    bool other = false;
                    for (auto& c : node->items)
                        if (c->state != coEqual && c->state != coUnknown && !c->noCompare()) other = true;
                    if (!other) st = GenerateStatement(node, L"RENAME", 0, true);
                    if (!st.empty()) break;
                }
                if (!NeedsAlter(node)) break;
                if (!EqualText(node->objType, L"Table")) {
                    st = AlterStatements(node);
                    if (st.empty() && (flags & sfFromDDL) && db != dbMySql && db != dbSybASE) {
                        LoadDDL(node);
                        const bool twice = db == dbOracle &&
                                           (EqualText(node->objType, L"Package") || EqualText(node->objType, L"Type"));
                        const std::wstring ddl = MapNames(node->DDL[0], true, node);
                        if (!TrimStr(ddl).empty()) st = MakeAlterCode(ddl, db, twice);
                    }
                    if (st.empty() && !(flags & sfNoRecreate)) {
                        const std::wstring drop = DropStatement(node);
                        if (!drop.empty()) {
                            st = EnsureTerminator(drop) + L"\r\n" + CreateStatement(node);
                            // Set in the local copy only: it makes the children count as covered
                            // by the new CREATE and leaves the node itself unchanged.
                            flags |= sfRecreated;
                        }
                    }
                    // An ALTER alone does not cover the children of such an object; unless
                    // sfRecreated is set they still get their own statements.
                    covered = !st.empty() && (flags & sfRecreated);
                } else if (TableNeedsAlter(node)) {
                    st = AlterStatements(node);
                    covered = !st.empty();
                }
                break;
            }
            default:
                break;
        }
    }
    if (!st.empty()) sync_->Add(EnsureTerminator(st));
    if (!walk) return;
    if (node->state == coDifferent || node->state == coDifferentChildren) {
        GenerateChildren(node, StateSet({coNewInTarget}), covered);
        GenerateChildren(node, StateSet({coNewInSource, coDifferent, coDifferentChildren}), covered);
    } else {
        GenerateChildren(node, 1 << node->state, covered);
    }
}

std::wstring TSchemaCompare::GenerateSyncSQL() {
    genErrors.clear();
    TSchCmpItem* root = CmpRoot();
    if (!root || !hasTarget) return {};
    TSyncState state;
    const TSchCmpSide& t = objInfo[1];
    state.db = SideKind(1);
    state.batchDelim = t.am && t.am->pref ? t.am->pref->batchDelim : std::wstring();
    sync_ = &state;
    // Resets sync_ on every way out, exceptions included, because state dies with this call.
    struct TDone {
        TSchemaCompare& c;
        ~TDone() { c.sync_ = nullptr; }
    } done{*this};
    if (const TSchemaCompareQueryPref* h = FindRule(root, 1, 0, L"(header)", L"", L"")) {
        if (h->Caption() == L"(header)") state.script += ExpandTemplate(*h, root, 1, 0, true, false);
    }
    if ((state.db == dbSqlServer || state.db == dbSybASE || state.db == dbSybASA) && rootLevel > 1) {
        const std::wstring dbName = LevelName(root, 1, true, 1);
        if (!dbName.empty()) state.Add(L"USE " + DelimName(dbName, state.db) + L"\r\nGO\r\n");
    }
    MarkReferences(root, false);
    // A dropped name left in the set would pass for an object already met, and a key referring to
    // it would not be deferred.
    state.names.clear();
    CollectDependencies(root);
    GenerateItem(root);
    // The deferred nodes, each after those it depends on when they are deferred too.
    std::vector<TSchCmpItem*> pending = state.deferred;
    std::set<std::wstring, TNameLess> waiting;
    for (TSchCmpItem* n : pending)
        if (!EqualText(n->objType, L"Foreign Key")) waiting.insert(QualifiedForList(*this, n, state.db));
    while (!pending.empty()) {
        // Stays 0 when every pending node is blocked, as with two views that depend on each other,
        // so the loop still removes one node per round and ends. Without a cycle, V1 depending on
        // V2 is blocked, V2 is picked, its name leaves waiting, and V1 follows.
        std::size_t pick = 0;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            bool blocked = false;
            for (auto& c : pending[i]->items)
                if (EqualText(c->objType, L"Depend") && waiting.count(c->DisplayName(0)) &&
                    !EqualText(c->DisplayName(0), QualifiedForList(*this, pending[i], state.db)))
                    blocked = true;
            if (!blocked) {
                pick = i;
                break;
            }
        }
        TSchCmpItem* n = pending[pick];
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(pick));
        if (!EqualText(n->objType, L"Foreign Key")) waiting.erase(QualifiedForList(*this, n, state.db));
        // GenerateItem returns at once for a node that still has the mark set by
        // CollectDependencies.
        n->trgAuto = false;
        if (auto kept = state.deferredText.find(n); kept != state.deferredText.end())
            state.Add(EnsureTerminator(kept->second));
        else
            GenerateItem(n);
    }
    if (!genErrors.empty()) Trace(L"Unresolved attributes: " + genErrors, 1);
    return state.script;
}

} // namespace qv
