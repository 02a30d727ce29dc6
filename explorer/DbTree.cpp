#include "explorer/DbTree.h"

#include "assist/cache/AssistUnit.h"
#include "foundation/Kinds.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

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
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    return m == mask.size();
}

TDbTreeModel::TDbTreeModel(TVirtualTree& tree) : FTree(tree) { BindTree(); }

TDbTreeModel::~TDbTreeModel() {
    FTree.OnInitNode = nullptr;
    FTree.OnInitChildren = nullptr;
    FTree.OnGetText = nullptr;
    FTree.OnCompareNodes = nullptr;
}

void TDbTreeModel::BindTree() {
    FTree.OnInitNode = [this](TVirtualTree& t, PVirtualNode node, TNodeInit& init) {
        TDbTreeNode d;
        if (!node->Parent()) {
            d.level = 2;
            d.obj = FSchemas.at(node->Index());
            d.type = otSchema;
            d.name = d.obj->name();
            // A schema holds objects only when some object kind is listed.
            init.hasChildren = (FTypes & ~ObjBit(otSchema)) != 0;
        } else {
            auto* parent = std::any_cast<TDbTreeNode>(&node->Parent()->Data);
            d.level = 3;
            d.obj = parent->kids.at(node->Index());
            d.type = d.obj->OType();
            d.name = d.obj->name();
            d.schema = parent->name;
        }
        if (FCheckBoxes && (d.level == 3 || FTypes == ObjBit(otSchema))) init.checkType = ctCheckBox;
        node->Data = std::move(d);
        (void)t;
    };
    FTree.OnInitChildren = [this](TVirtualTree&, PVirtualNode node, unsigned& count) {
        auto* d = std::any_cast<TDbTreeNode>(&node->Data);
        count = 0;
        if (!d || d->level != 2) return;
        d->kids = ObjectsOf(d->obj);
        count = static_cast<unsigned>(d->kids.size());
    };
    FTree.OnGetText = [](TVirtualTree&, PVirtualNode node, int) -> std::wstring {
        auto* d = std::any_cast<TDbTreeNode>(&node->Data);
        return d ? d->name : std::wstring();
    };
}

void TDbTreeModel::Init(TAssistManager* am, TDbTreeKind kind) {
    FAm = am;
    FKind = kind;
    Rebuild();
}

void TDbTreeModel::SetObjectTypes(TObjSet types) {
    FTypes = types;
    Rebuild();
}

void TDbTreeModel::SetShowSystem(bool on) {
    if (FShowSystem == on) return;
    FShowSystem = on;
    Rebuild();
}

void TDbTreeModel::SetCheckBoxes(bool on) {
    if (FCheckBoxes == on) return;
    FCheckBoxes = on;
    Rebuild();
}

std::vector<PCacheObject> TDbTreeModel::Level(TAssistData& ad, TQueryType qt) {
    std::vector<PCacheObject> out;
    ad.qType = qt;
    const int id = FAm->CacheGetData(ad);
    if (id < 2) return out;
    for (auto& o : FAm->cache->obj[static_cast<std::size_t>(id)]) out.push_back(&o);
    return out;
}

bool TDbTreeModel::Rebuild() {
    FTree.Clear();
    FSchemas.clear();
    FDatabase = nullptr;
    lastError.clear();
    if (!FAm) return false;
    if (!FAm->dbm || !FAm->dbm->connected) {
        lastError = L"Not connected to a database.";
        return false;
    }
    TAssistData ad;
    if (!FAm->InitAssistData(ad)) {
        lastError = FAm->dbm->lastError.empty() ? L"The connection's context cannot be read." : FAm->dbm->lastError;
        return false;
    }
    // The connection's own database; kinds with one database level list it alone.
    const std::wstring curDb = ad.ctxSrv->database();
    auto dbs = Level(ad, qtDatabases);
    for (PCacheObject o : dbs)
        if (o->OType() == otDatabase && EqualIdentText(o->name(), curDb)) FDatabase = o;
    if (!FDatabase && !dbs.empty()) FDatabase = dbs.front();
    if (!FDatabase) {
        lastError = FAm->dbm->lastError.empty() ? L"The catalogue lists no database." : FAm->dbm->lastError;
        return false;
    }
    ad.pobj[1] = FDatabase;
    for (PCacheObject o : Level(ad, qtSchemas))
        if (o->OType() == otSchema && (FShowSystem || !IsSysSchema(o->name(), FAm->pref->dbType)))
            FSchemas.push_back(o);
    FTree.SetRootNodeCount(static_cast<unsigned>(FSchemas.size()));
    if (!FFilter.empty()) SetFilter(FFilter);
    return true;
}

std::vector<PCacheObject> TDbTreeModel::ObjectsOf(PCacheObject schema) {
    std::vector<PCacheObject> out;
    if (!FAm || !FDatabase) return out;
    TAssistData ad;
    if (!FAm->InitAssistData(ad)) return out;
    ad.pobj[1] = FDatabase;
    ad.pobj[2] = schema;
    for (PCacheObject o : Level(ad, qtObjects))
        if (FTypes & ObjBit(o->OType())) out.push_back(o);
    std::stable_sort(out.begin(), out.end(),
                     [](PCacheObject a, PCacheObject b) { return CompareIdentText(a->name(), b->name()) < 0; });
    return out;
}

TDbTreeNode* TDbTreeModel::NodeData(PVirtualNode node) const {
    if (!node) return nullptr;
    FTree.InitNode(node);
    return std::any_cast<TDbTreeNode>(&node->Data);
}

std::wstring TDbTreeModel::NodeName(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d) return {};
    return d->level == 2 ? d->name : d->schema + L"." + d->name;
}

bool TDbTreeModel::IsPickable(PVirtualNode node) const {
    const TDbTreeNode* d = NodeData(node);
    if (!d) return false;
    return d->level == 3 || (d->level == 2 && (FTypes & ObjBit(otSchema)));
}

bool TDbTreeModel::Matches(PVirtualNode node) const {
    if (FFilter.empty()) return true;
    const TDbTreeNode* d = NodeData(node);
    return d && PosText(d->name, FFilter) > 0;
}

void TDbTreeModel::SetFilter(const std::wstring& text) {
    FFilter = text;
    if (FFilter.empty()) {
        FTree.ClearFilter();
        return;
    }
    const bool schemasOnly = (FTypes & ~ObjBit(otSchema)) == 0;
    // The filter decides over created nodes only: every schema's objects are counted first.
    if (!schemasOnly)
        for (unsigned i = 0, n = FTree.ChildCount(nullptr); i < n; ++i) FTree.ChildCount(FTree.Child(nullptr, i));
    // A schema of an object tree stays when one of its objects does.
    FTree.ApplyFilter([this, schemasOnly](PVirtualNode node) {
        const TDbTreeNode* d = NodeData(node);
        return d && (d->level == 3 || schemasOnly) && Matches(node);
    });
}

void TDbTreeModel::MarkNode(PVirtualNode node, bool check) {
    if (check && FCheckBoxes) {
        FTree.SetCheckState(node, csCheckedNormal);
    } else {
        FTree.Select(node, true);
    }
    for (PVirtualNode p = node->Parent(); p; p = p->Parent()) FTree.Expand(p);
}

int TDbTreeModel::SelectObjects(const std::wstring& names, bool check) {
    const bool single = !(check && FCheckBoxes);
    if (single) FTree.ClearSelection();
    const bool schemasOnly = (FTypes & ~ObjBit(otSchema)) == 0;
    int marked = 0;
    std::wstring list = names + L",";
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(L',', start)) != std::wstring::npos; start = comma + 1) {
        const std::wstring entry = TrimStr(list.substr(start, comma - start));
        if (entry.empty()) continue;
        const std::size_t dot = entry.find(L'.');
        const std::wstring schMask = dot == std::wstring::npos ? (schemasOnly ? entry : L"*") : entry.substr(0, dot);
        const std::wstring objMask = dot == std::wstring::npos ? (schemasOnly ? L"*" : entry) : entry.substr(dot + 1);
        const unsigned n = FTree.ChildCount(nullptr);
        for (unsigned i = 0; i < n; ++i) {
            PVirtualNode sch = FTree.Child(nullptr, i);
            const TDbTreeNode* sd = NodeData(sch);
            if (!sd || !DbTreeNameMatches(schMask, sd->name)) continue;
            if (schemasOnly) {
                MarkNode(sch, check);
                ++marked;
                if (single) return marked;
                continue;
            }
            const unsigned k = FTree.ChildCount(sch);
            for (unsigned j = 0; j < k; ++j) {
                PVirtualNode obj = FTree.Child(sch, j);
                const TDbTreeNode* od = NodeData(obj);
                if (!od || !DbTreeNameMatches(objMask, od->name)) continue;
                MarkNode(obj, check);
                ++marked;
                if (single) return marked;
            }
        }
    }
    return marked;
}

std::vector<std::wstring> TDbTreeModel::GetSelectedObjects(bool loadSubs) {
    std::vector<PVirtualNode> nodes;
    if (FCheckBoxes) {
        for (PVirtualNode n = FTree.GetFirstChecked(); n; n = FTree.GetNextChecked(n))
            if (IsPickable(n)) nodes.push_back(n);
    } else {
        for (PVirtualNode n : FTree.SelectedNodes())
            if (IsPickable(n)) nodes.push_back(n);
    }
    std::vector<std::wstring> out;
    for (PVirtualNode n : nodes) {
        const TDbTreeNode* d = NodeData(n);
        if (loadSubs && d->level == 3 && FAm) {
            TAssistData ad;
            if (FAm->InitAssistData(ad)) {
                ad.pobj[1] = FDatabase;
                ad.pobj[2] = std::any_cast<TDbTreeNode>(&n->Parent()->Data)->obj;
                ad.pobj[3] = d->obj;
                const TObjType t = d->obj->OType();
                ad.qType = t == otTable || t == otView || t == otMView ? qtColumns : qtArgs;
                FAm->CacheGetData(ad);
            }
        }
        out.push_back(NodeName(n));
    }
    return out;
}

PVirtualNode TDbTreeModel::GetFirstSelected() const {
    for (PVirtualNode n : FTree.SelectedNodes())
        if (IsPickable(n)) return n;
    return nullptr;
}

void TDbTreeModel::SelectNode(PVirtualNode node) {
    FTree.ClearSelection();
    if (node) FTree.Select(node, true);
}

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
        r.obj = &arr[i];
        r.name = arr[i].name();
        r.type = arr[i].raw ? arr[i].raw->ColumnType() : std::wstring();
        const TObjType cls = StrToDType(r.type);
        r.image = cls == odtStr ? 0 : cls == odtNum ? 1 : 2;
        rows.push_back(std::move(r));
    }
    return true;
}

} // namespace qv
