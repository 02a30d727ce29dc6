#include "aids/win/SqlRefPan.h"

namespace qv {

namespace {
constexpr int kTitleHeight = 20;
}

TRulePan::TRulePan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TDockablePan(code_, site_, data_) {
    ownRoot_ = root;
    charSize.y += 2;
    isFocus = 1;
}

TRulePan::~TRulePan() {
    // The toolkit frees its own root; the diagrams go with the history.
    root = ownRoot_;
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    nPopup = nullptr;
}

void TRulePan::CreateParms(TPanParms& parms) {
    TDockablePan::CreateParms(parms);
    parms.pnlColor = refPanColor;
    parms.fontName = refFontName;
    parms.fontSize = refFontSize;
    parms.fontColor = 0;
    parms.minWdth = parms.minHght = 70;
}

void TRulePan::RootsClear() {
    root = ownRoot_;
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    roots.clear();
    rootId = rootMax = -1;
}

TPNWordGroup* TRulePan::RootAdd(const TRule& rule) {
    const size_t at = size_t(rootId + 1);
    if (Shown()) root = ownRoot_; // the shown diagram may be dropped below
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    roots.resize(at); // a new diagram replaces the forward part
    roots.emplace_back(BuildRuleDiagram(*this, rule));
    rootMax = int(at);
    if (rootId >= 0) root = roots[size_t(rootId)].get();
    return roots.back().get();
}

bool TRulePan::RootShow(int index) {
    if (index == -2) index = rootMax;
    if (index < 0 || index > rootMax || index == rootId) return false;
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    offs = {0, 0};
    rootId = index;
    root = roots[size_t(index)].get();
    AdjustRect();
    Repaint();
    return true;
}

std::wstring TRulePan::Title() const {
    const TPNWordGroup* g = Shown();
    if (!g) return {};
    auto* rule = static_cast<TRule*>(g->Data.pp.p);
    const bool function = rule && rule->IsFunctionRule(false);
    return RuleDisplayName(g->txt, !function, !function);
}

void TRulePan::Paint() {
    TDockablePan::Paint();
    if (!Shown()) return;
    BeginPaint(true);
    TPaintCanvas& cv = Canvas();
    cv.brushColor = pnlColor;
    cv.brushClear = false;
    cv.FillRect({0, 0, PanelWidth(), kTitleHeight});
    cv.penColor = clrLine;
    cv.Line(0, kTitleHeight - 1, PanelWidth(), kTitleHeight - 1);
    cv.fontColor = fontColor;
    TRect r{0, 3, PanelWidth(), kTitleHeight - 1};
    cv.DrawText(r, Title(), dtCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix);
    BeginPaint(false);
}

void TRulePan::OnResize() {
    TDockablePan::OnResize();
    Repaint();
}

void TRulePan::MouseUp(TMouseData& md) {
    TPanNode* over = mdown.flag ? nOver : nullptr;
    TDockablePan::MouseUp(md);
    if (!over || over->code != dnRefName || !Shown()) return;
    auto* ref = static_cast<TPNRefGroup*>(over->parent);
    const TRule* rule = ref->Rule();
    if (!rule || !rule->IsRule()) return;
    ref->ref_root = RootAdd(*rule);
    RootShow(-2);
}

void TRulePan::KeyDown(std::uint16_t key) {
    if (key == vkLeft && RootShow(rootId - 1)) return;
    if (key == vkRight && RootShow(rootId + 1)) return;
    TDockablePan::KeyDown(key);
}

} // namespace qv
