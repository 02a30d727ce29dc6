#include "aids/win/SqlRefPan.h"

#include "aids/win/SqlRefUnit.h"

namespace qv {

namespace {
constexpr int kTitleHeight = 20;
}

TRulePan::TRulePan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TDockablePan(code_, site_, data_) {
    ownRoot_ = root;
    // The look of the reference panes; the toolkit applied its defaults before this class existed.
    pnlColor = refPanColor;
    fontName = refFontName;
    fontSize = refFontSize;
    fontColor = 0;
    minSize = {70, 70};
    for (int i = -1; i < 2; ++i) {
        site->Canvas(i).fontName = fontName;
        site->Canvas(i).fontSize = fontSize;
        site->Canvas(i).fontColor = fontColor;
    }
    charSize = site->Canvas(0).TextExtent(L"1");
    charSize.y += 2;
    isFocus = 1;
    AddScrollBars(0, 1, kTitleHeight, true); // wide and tall diagrams scroll under the title
}

TRulePan::~TRulePan() {
    // The manager frees its pane before itself; a pane closed in the docking goes first.
    if (auto* m = reinterpret_cast<TSqlRefManager*>(Data); m && m->ctxPan == this) m->ctxPan = nullptr;
    // The toolkit frees its own root; the diagrams go with the history.
    root = ownRoot_;
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    nPopup = nullptr;
}

void TRulePan::RootsClear() {
    root = ownRoot_;
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    DropFrom(0);
    rootId = rootMax = -1;
    writer_.reset(); // the next statement is written at the caret
}

void TRulePan::DropFrom(size_t at) {
    // From the last: a diagram's link lives in an earlier one, which is still there.
    while (roots.size() > at) {
        if (TPNRefGroup* from = DiagramRefFrom(*roots.back())) from->ref_root = nullptr;
        roots.pop_back();
    }
}

TPNWordGroup* TRulePan::RootAdd(const TRule& rule) {
    const size_t at = size_t(rootId + 1);
    if (Shown()) root = ownRoot_; // the shown diagram may be dropped below
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    DropFrom(at); // a new diagram replaces the forward part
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
    if (!over || !Shown()) return;
    if (over->code != dnRefName) {
        if (over->code >= dnKeyword && over->code <= dnPlainSep) WriteThrough(*static_cast<TPNWord*>(over));
        return;
    }
    auto* ref = static_cast<TPNRefGroup*>(over->parent);
    const TRule* rule = ref->Rule();
    if (!rule || !rule->IsRule()) return;
    WriteThrough(*static_cast<TPNWord*>(over)); // the link's way is taken, then it is followed
    RootAdd(*rule);
    roots.back()->Data.pp.p2 = ref;
    ref->ref_root = roots.back().get();
    RootShow(-2);
}

void TRulePan::WriteThrough(TPNWord& w) {
    auto* srm = reinterpret_cast<TSqlRefManager*>(Data);
    if (!srm) return;
    if (w.code == dnSeparator || w.code == dnPlainSep) {
        // A click on a loop's way back: one more repetition after the shown one.
        auto* loop = dynamic_cast<TPNLoopGroup*>(w.parent);
        if (!loop || LoopAdd(*loop) < 0) return;
        DiagramChoose(*loop->kid);
    } else {
        DiagramChoose(w);
    }
    if (!writer_) writer_ = std::make_unique<TStatementWriter>(srm->edit);
    writer_->Write(DiagramText(*DiagramTop(w)));
    Refresh(false);
}

void TRulePan::KeyDown(std::uint16_t key) {
    if (key == vkLeft && RootShow(rootId - 1)) return;
    if (key == vkRight && RootShow(rootId + 1)) return;
    TDockablePan::KeyDown(key);
}

} // namespace qv
