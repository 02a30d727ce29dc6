#include "compare/win/CompareSelTreeFrame.h"

#include "assist/cache/AssistUnit.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

QV_IMPLEMENT_CLASS(TfrmCompareSelTree);
void TfrmCompareSelTree::DefineProps(TClassBuilder<TfrmCompareSelTree>&) {}

TfrmCompareSelTree::TfrmCompareSelTree(TComponent* owner) : TfrmDBTreeMC(owner) {
    TVirtualTree& m = tree->Model();
    tree->DbModel().SetCheckBoxes(false);
    // Every node gets a box, in the look the rules give it.
    auto init = m.OnInitNode;
    m.OnInitNode = [this, init](TVirtualTree& t, PVirtualNode node, TNodeInit& ni) {
        if (init) init(t, node, ni);
        ni.checkType = ctCheckBox;
        const TSelTreeLook look = sel.LookOf(node);
        ni.checkState = look == slChecked || look == slRefusedChecked ? csCheckedNormal
                        : look == slRefusedMixed                      ? csMixedNormal
                                                                      : csUncheckedNormal;
    };
    m.OnChecking = [this](TVirtualTree&, PVirtualNode node, TCheckState state, bool& allowed) {
        if (FSetting) return;
        allowed = sel.Checking(node, state == csCheckedNormal);
    };
    m.OnChecked = [this](TVirtualTree&, PVirtualNode) {
        if (FSetting) return;
        UpdateChecks();
    };
    sel.OnChange = [this] {
        if (OnChange) OnChange();
    };
    tree->DbModel().canFilter = [this](const TDbTreeNode& d) {
        return TCompareSelTree::Checkable(sel.Scope(), d.nodeType == dbeConnection,
                                          d.nodeType == dbeObject ? d.type : otNone);
    };
}

// The node's data as its initialisation left it: the looks are asked for while a node is being
// initialised, when reading it through the model would initialise it again.
const TDbTreeNode* TfrmCompareSelTree::DataOf(PVirtualNode node) const {
    if (!node) return nullptr;
    if (const auto* d = std::any_cast<TDbTreeNode>(&node->Data)) return d;
    return tree->DbModel().NodeData(node);
}

ICompareTreeNodes::TNode TfrmCompareSelTree::Parent(TNode node) const { return N(node)->Parent(); }

std::vector<ICompareTreeNodes::TNode> TfrmCompareSelTree::Children(TNode node) const {
    std::vector<TNode> out;
    TVirtualTree& m = tree->Model();
    PVirtualNode n = N(node);
    if (n && !m.ChildrenCreated(n)) return out;
    for (unsigned i = 0, c = m.ChildCount(n); i < c; ++i) {
        PVirtualNode k = m.Child(n, i);
        if (k && m.IsInitialized(k)) out.push_back(k);
    }
    return out;
}

bool TfrmCompareSelTree::Expanded(TNode node) const { return tree->Model().Expanded(N(node)); }
std::wstring TfrmCompareSelTree::Text(TNode node) const {
    const TDbTreeNode* d = DataOf(N(node));
    return d ? d->name : std::wstring();
}
bool TfrmCompareSelTree::IsConnection(TNode node) const {
    const TDbTreeNode* d = DataOf(N(node));
    return d && d->nodeType == dbeConnection;
}
TObjType TfrmCompareSelTree::Kind(TNode node) const {
    const TDbTreeNode* d = DataOf(N(node));
    return d && d->nodeType == dbeObject ? d->type : otNone;
}
TDbType TfrmCompareSelTree::ConnKind(TNode node) const {
    PVirtualNode n = N(node);
    while (n && n->Parent()) n = n->Parent();
    const TDbTreeNode* d = n ? DataOf(n) : nullptr;
    const auto& conns = tree->DbModel().Connections();
    if (!d || d->conn < 0 || std::size_t(d->conn) >= conns.size()) return dbOracle;
    const TDbTreeConn& c = conns[std::size_t(d->conn)];
    if (c.am && c.am->pref) return c.am->pref->dbType;
    return c.am && c.am->dbm ? c.am->dbm->dbType : dbOracle;
}

void TfrmCompareSelTree::ApplyLook(PVirtualNode node, TSelTreeLook look) {
    TVirtualTree& m = tree->Model();
    const TCheckState s = look == slChecked || look == slRefusedChecked ? csCheckedNormal
                          : look == slRefusedMixed                      ? csMixedNormal
                                                                        : csUncheckedNormal;
    if (m.CheckType(node) != ctCheckBox) m.SetCheckType(node, ctCheckBox);
    if (m.CheckState(node) != s) m.SetCheckState(node, s);
}

void TfrmCompareSelTree::UpdateChecks() {
    FSetting = true;
    sel.UpdateChecks([this](TNode n, TSelTreeLook look) { ApplyLook(N(n), look); });
    FSetting = false;
    tree->Invalidate();
}

void TfrmCompareSelTree::SetScope(TSelectionScrope scope) {
    if (scope == sel.Scope()) return;
    sel.SetScope(scope);
    UpdateChecks();
    if (!cbFilter->GetText().empty()) tree->DbModel().SetFilter(cbFilter->GetText());
}

void TfrmCompareSelTree::DeselectAll() {
    sel.DeselectAll();
    UpdateChecks();
    if (OnChange) OnChange();
}

PVirtualNode TfrmCompareSelTree::NodeOfPath(const std::wstring& path) {
    TNode n = nullptr;
    return sel.FindNodeByPath(path, n) ? N(n) : nullptr;
}

bool TfrmCompareSelTree::GetObject(int idx, TAssistManager*& am, TAssistData& ad) {
    am = nullptr;
    PVirtualNode node = NodeOfPath(sel.CheckedPath(idx));
    if (!node) return false;
    PVirtualNode top = node;
    while (top->Parent()) top = top->Parent();
    const TDbTreeNode* cd = tree->DbModel().NodeData(top);
    const auto& conns = tree->DbModel().Connections();
    if (!cd || cd->conn < 0 || std::size_t(cd->conn) >= conns.size()) return false;
    const TDbTreeConn& c = conns[std::size_t(cd->conn)];
    am = c.am ? c.am : c.open ? c.open() : nullptr;
    if (!am || !am->InitAssistData(ad)) return false;
    const TDbTreeNode* d = tree->DbModel().NodeData(node);
    if (!d) return false;
    if (d->nodeType == dbeConnection) return true;
    if (d->nodeType != dbeObject || !d->obj || !am->FindObjContext(ad, d->obj, false)) return false;
    ad.qType = ad.pobj[3] ? qtObjects : static_cast<TQueryType>(ad.qType - 1);
    return true;
}

void TfrmCompareSelTree::ShowChecked(int idx) {
    PVirtualNode node = NodeOfPath(sel.CheckedPath(idx));
    if (!node) return;
    TVirtualTree& m = tree->Model();
    m.ClearSelection();
    tree->SelectNode(node);
    tree->ScrollIntoView(node);
    tree->SetFocus();
}

void TfrmCompareSelTree::ShowNode(PVirtualNode node) {
    if (node) SetScope(sel.ScopeOfNode(node));
    TfrmDBTreeMC::ShowNode(node);
}

void TfrmCompareSelTree::BuildMenu() {
    TfrmDBTreeMC::BuildMenu();
    TMenuItem* root = mnuTree->Items();
    // The items that check a schema's objects through the tree's own boxes are not offered:
    // the boxes here are the compare's.
    for (int i = root->Count() - 1; i >= 0; --i) {
        TMenuItem* it = root->Items(i);
        const bool select =
            it->FCaption.rfind(L"Select All", 0) == 0 || it->FCaption == L"Unselect All in Current Schema";
        const bool firstSeparator =
            it->FCaption == L"-" && i + 1 < root->Count() && root->Items(i + 1)->FCaption.rfind(L"Select All", 0) == 0;
        if (select || (firstSeparator && i <= 2)) {
            root->Remove(it);
            delete it;
        } else if (it->FCaption == L"Unselect All") {
            it->OnClick = [this](TObject*) { DeselectAll(); };
        }
    }
    while (root->Count() > 0 && root->Items(0)->FCaption == L"-") {
        TMenuItem* it = root->Items(0);
        root->Remove(it);
        delete it;
    }
}

} // namespace qv
