#include "aids/win/SqlRefPan.h"

#include <algorithm>
#include <functional>

#include "aids/SqlRefList.h"
#include "aids/win/SqlRefUnit.h"
#include "edit/EditHighlight.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/win/MyShellApi.h"
#include "ui/PanMenu.h"
#include "ui/PanSplit.h"
#include "ui/win/PaneBounds.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

constexpr std::uint32_t kVsnTimer = 71, kCaretTimer = 72;

bool AtLeft(std::uint32_t c) { return c == hbBack || c == hbForward; }
bool Fills(const TPanNode* n) {
    return n->code == hbTitle || n->code == tcTitle || dynamic_cast<const TFilterPanNode*>(n);
}

std::wstring ClipboardText(HWND owner) {
    std::wstring s;
    if (!::OpenClipboard(owner)) return s;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            s = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return s;
}

} // namespace

// ---- the header row ----------------------------------------------------------------------------

TPNSimple* TPNHeader::Button(std::uint32_t c) const {
    for (int i = 0; i < KidCount(); ++i)
        if (Kid(i)->code == c) return dynamic_cast<TPNSimple*>(Kid(i));
    return nullptr;
}

void TPNHeader::AdjustRect() {
    left = top = 0;
    Width = pan->PanelWidth();
    Height = TSqlRefPan::kHeaderHeight;
    int x = 1, right = Width - 1;
    TPanNode* fill = nullptr;
    for (int i = 0; i < KidCount(); ++i) {
        TPanNode* k = Kid(i);
        if (!k->is_visible) continue;
        if (Fills(k)) {
            fill = k;
            continue;
        }
        k->AdjustRect();
        if (AtLeft(k->code)) {
            k->Move(x, 1);
            x += k->Width;
        }
    }
    for (int i = KidCount() - 1; i >= 0; --i) {
        TPanNode* k = Kid(i);
        if (!k->is_visible || Fills(k) || AtLeft(k->code)) continue;
        right -= k->Width;
        k->Move(right, 1);
    }
    if (fill) {
        fill->AdjustRect(); // a filter strip measures itself against the whole row
        fill->Move(x + 2, 1);
        fill->Width = std::max(0, right - x - 4);
        fill->Height = Height - 2;
    }
}

void TPNHeader::_Paint(TPaintData& pd) {
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = pan->pnlColor;
    cv.FillRect({0, 0, pan->PanelWidth(), Height});
    cv.penColor = clrLine;
    cv.Line(0, Height - 1, pan->PanelWidth(), Height - 1);
    TPNGroup::_Paint(pd);
}

// ---- the base pane -----------------------------------------------------------------------------

TSqlRefPan::TSqlRefPan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TDockablePan(code_, site_, data_) {
    InitRefPanBitmaps();
    // The look of the reference panes; the toolkit applied its defaults before this class existed.
    pnlColor = code_ == rpIdx ? clWhite : refPanColor;
    frmColor = code_ == rpIdx ? clWhite : frmColor;
    fontName = refFontName;
    fontSize = refFontSize;
    fontColor = 0;
    for (int i = -1; i < 2; ++i) {
        site->Canvas(i).fontName = fontName;
        site->Canvas(i).fontSize = fontSize;
        site->Canvas(i).fontColor = fontColor;
    }
    charSize = site->Canvas(0).TextExtent(L"1");
    charSize.y += 2;
    isFocus = 1;
    const bool diagram = code_ == rpContext || code_ == rpFromToc;
    AddScrollBars(0, diagram ? 1 : 0, kHeaderHeight, true);
    grUp = new TPNHeader(pnRow, scroll, {});
    scroll->AddKid(grUp);
    hintsOn = true;
}

TPNSimple* TSqlRefPan::AddButton(std::uint32_t c, const std::wstring& hint) {
    auto* b = grUp->AddKid<TPNSimple>(c, PNData(nullptr));
    b->hint = hint;
    b->canSelect = false;
    return b;
}

std::wstring TSqlRefPan::HintText() const {
    if (const auto* s = dynamic_cast<const TPNSimple*>(nOver)) return s->hint;
    return TDockablePan::HintText();
}

void TSqlRefPan::OnResize() {
    TDockablePan::OnResize();
    Refresh(false);
}

LRESULT TSqlRefPan::SendTarget(WPARAM cmd, LPARAM lPar) {
    TSqlRefManager* m = Manager();
    if (!m || !m->edit.wnd) return 0;
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(HWND(m->edit.wnd), WM_COMMAND, cmd, lPar, SMTO_ABORTIFHUNG, 2000, &r);
    return LRESULT(r);
}

float TSqlRefPan::GetScroll(TPanScrollType t) {
    // The lists have no horizontal bar (the structure shifts its expand column by itself).
    if (t == stScrollH && (code == rpToc || code == rpIdx)) return -1;
    return TDockablePan::GetScroll(t);
}

bool TSqlRefPan::isPinned() {
    const int pin = PinNumber();
    return pin != 0 && SendTarget(WPARAM(cmdPanePin) | (WPARAM(pin) << 16), 0) != 0;
}

void TSqlRefPan::PopupOnClick(int mId) {
    if (mId != pcPin || PinNumber() == 0) return;
    const WPARAM action = isPinned() ? 2 : 1;
    SendTarget(WPARAM(cmdPanePin) | (WPARAM(PinNumber()) << 16) | (action << 24), 0);
    Repaint();
}

void TSqlRefPan::OnColorChange() {
    SetScrollBarsColor(pnlColor);
    TDockablePan::OnColorChange();
}

void TSqlRefPan::MouseEnter(bool val) {
    TDockablePan::MouseEnter(val);
    if (val || isFocus != 1 || Docked() == dcFloating || !site->HasFocus()) return;
    if (TSqlRefManager* m = Manager(); m && m->edit.wnd) ::SetFocus(HWND(m->edit.wnd));
}

void TSqlRefPan::MouseUp(TMouseData& md) {
    TPanNode* over = mdown.flag ? nOver : nullptr;
    TDockablePan::MouseUp(md);
    if (over && over->code == hbClose && over->is_enable) Show(false);
    if (over && over->code == hbPin) PopupOnClick(pcPin);
}

// ---- the diagram pane --------------------------------------------------------------------------

void (*TRulePan::OpenUrl)(const std::wstring& url) = ShellOpenHidden;

TRulePan::TRulePan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TSqlRefPan(code_, site_, data_) {
    ownRoot_ = root;
    minSize = {70, 70};
    AddButton(hbBack, L"Go Back");
    AddButton(hbForward, L"Go Forward");
    auto* title = grUp->AddKid<TPNSimple>(hbTitle, PNData(nullptr));
    title->canSelect = false;
    AddButton(hbShowToc, L"Show ToC");
    TSqlRefManager* m = Manager();
    const int ref = m ? m->refType : -1;
    if (ref >= 0 && size_t(ref) < SqlRefList.size() && !SqlRefList[size_t(ref)].searchUrl.empty())
        AddButton(hbWebSearch, L"Search the Internet");
    AddButton(hbFindInToc, L"Find Keyword in ToC");
    AddButton(hbClose, L"Close");
    UpdateHeader();
    if (code_ == rpContext) {
        isMove = true; // dragged by its ground
        if (m) m->ctxPan = this;
    }
}

TRulePan::~TRulePan() {
    if (tCaret) site->KillTimer(kCaretTimer);
    // The manager frees its pane before itself; a pane whose window went with its parent first.
    if (TSqlRefManager* m = Manager(); m && m->ctxPan == this) m->ctxPan = nullptr;
    if (toc && toc->rPan == this) toc->rPan = nullptr;
    if (TSqlRefCallback cb = std::move(cback)) {
        try {
            cb(TSqlRefParm::spClose, 0);
        } catch (...) {
            ReportCaught(L"TRulePan.cback(spClose)");
        }
    }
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
    menuWord_ = nullptr;
    DropFrom(0);
    rootId = rootMax = -1;
    lastBnw = nCaret = nullptr;
    UpdateHeader();
}

void TRulePan::DropFrom(size_t at) {
    lastBnw = nCaret = nullptr; // they may be words of the diagrams that go
    // From the last: a diagram's link lives in an earlier one, which is still there.
    while (roots.size() > at) {
        if (!roots.back()) {
            overview_.reset(); // the overview's place
            overviewOf_.clear();
            overviewKeyword_ = nullptr;
            tabCtx.nSel = nullptr;
            tabCtx.offs = {0, 0};
        } else if (TPNRefGroup* from = DiagramRefFrom(*roots.back())) {
            from->ref_root = nullptr;
        }
        roots.pop_back();
    }
}

void TRulePan::ShowOverview(const TRNode& keyword, const std::vector<const TRule*>& statements) {
    RootsClear();
    overview_ = std::make_unique<TPNTocGroup>(tcRoot, nullptr, PNData(nullptr));
    overview_->pan = this;
    overview_->Kid(0)->pan = this;
    overview_->Move(2, kHeaderHeight + 4);
    overview_->SetExpanded(true);
    for (const TRule* r : statements) {
        const bool function = const_cast<TRule*>(r)->IsFunctionRule(false);
        overview_->AddEntry(tcRule, RuleDisplayName(r->txt, !function, !function), r);
    }
    overview_->Order(false);
    TPNTocGroup* kw = overview_->AddEntry(tcKeyword, keyword.txt, &keyword);
    if (statements.empty()) kw->SetExpanded(true); // nothing matched: the keyword's statements
    overviewOf_ = statements;
    overviewKeyword_ = &keyword;
    roots.emplace_back(nullptr);
    rootMax = 0;
    RootShow(0);
}

bool TRulePan::OverviewOf(const TRNode* keyword, const std::vector<const TRule*>& statements) const {
    return overview_ && overviewKeyword_ == keyword && overviewOf_ == statements;
}

TRules* TRulePan::TocRules() {
    TSqlRefManager* m = Manager();
    return m ? m->Rules() : nullptr;
}

void TRulePan::RuleClicked(TPNTocGroup& e) {
    const TRNode* n = e.Node();
    if (!n || !n->IsRule()) return;
    SetNodeSelect(e.Caption());
    RootAdd(*static_cast<const TRule*>(n));
    RootShow(-2);
}

void TRulePan::KeepOverviewState() {
    if (!OverviewShown() || root != overview_.get()) return;
    tabCtx.nSel = nSelect;
    tabCtx.offs = offs;
}

TPNWordGroup* TRulePan::RootAdd(const TRule& rule) {
    TPanNode* const overviewSel = OverviewShown() ? nSelect : nullptr; // the overview stays shown
    const size_t at = size_t(rootId + 1);
    root = ownRoot_; // the shown diagram may be dropped below
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    menuWord_ = nullptr;
    DropFrom(at);                                      // a new diagram replaces the forward part
    roots.emplace_back(BuildRuleDiagram(*this, rule)); // its top (30) clears the header
    rootMax = int(at);
    if (rootId >= 0) root = RootAt(size_t(rootId));
    if (overviewSel && root == overview_.get()) nSelect = overviewSel;
    UpdateHeader();
    return roots.back().get();
}

bool TRulePan::RootShow(int index) {
    if (index == -2) index = rootMax;
    if (index < 0 || index > rootMax || index == rootId) return false;
    KeepOverviewState();
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
    menuWord_ = nullptr;
    offs = {0, 0};
    rootId = index;
    root = RootAt(size_t(index));
    if (OverviewShown()) {
        // Back at the overview: where the user was in it.
        if (tabCtx.nSel) SetNodeSelect(tabCtx.nSel);
        offs = tabCtx.offs;
    }
    // Opened by the completion, the list leaves the keys with the editor.
    if (index == 0 && cback) {
        isFocus = 0;
        if (TSqlRefManager* m = Manager(); m && m->edit.wnd && site->HasFocus()) ::SetFocus(HWND(m->edit.wnd));
    } else {
        isFocus = 1;
    }
    UpdateHeader();
    if (TSqlRefManager* m = Manager()) EditHighlight(m->edit, nullptr, nullptr);
    HideCaret();
    site->SetCursor(pcArrow);
    AdjustRect();
    AdjustPos(true);
    // A diagram much taller than the pane opens at the middle of its first part.
    if (TPNWordGroup* g = Shown(); g && g->KidCount() > 0 && g->Height > PanelHeight() + 20) {
        const TPanNode* k = g->Kid(0);
        const int y = (k->Height - PanelHeight()) / 2 + k->top;
        if (y > 0) offs.y = std::min(y, GetScrollMax(stScrollV));
    }
    Repaint();
    return true;
}

void TRulePan::Show(bool val) {
    TSqlRefPan::Show(val);
    if (!val) {
        HideCaret();
        if (TSqlRefManager* m = Manager()) EditHighlight(m->edit, nullptr, nullptr);
        if (toc) toc->SetNodeSelect(nullptr);
        RootsClear();
        tabCtx = {};
    }
    if (cback) cback(TSqlRefParm::spShow, val ? 1 : 0);
}

void TRulePan::Move(int x, int y) {
    if (code != rpContext) {
        TSqlRefPan::Move(x, y);
        return;
    }
    const TRect b = site->Bounds();
    int w = b.right - b.left, h = b.bottom - b.top;
    if (root && root != ownRoot_) {
        w = std::max(w, root->Right() + 20);
        // Never more than half the editor high, so the lines around the caret stay in view.
        const int half = Manager() ? int(Manager()->GetClientRect().bottom) / 2 : h;
        h = std::max(h, std::min(root->Bottom() + 20, std::max(half, minSize.y)));
        if (OverviewShown()) h = std::min(root->Bottom() + 10, 150);
    }
    w = std::max(w, minSize.x);
    h = std::max(h, minSize.y);
    FitPaneBounds(x, y, w, h, Window(), nullptr);
}

void TRulePan::AdjustPos(bool reposition) {
    TPNGroup* g = root;
    if (!g || g == ownRoot_) return;
    if (Shown()) {
        const int dx = 75 - (g->left + g->Width / 2), dy = 35 - (g->top + g->Height / 2);
        if (dx > 0 || dy > 0) g->Shift(std::max(0, dx), std::max(0, dy));
    }
    maxSize = {std::max(150, g->Right() + 20), std::max(70, g->Bottom() + 20)};
    TSqlRefManager* m = Manager();
    const HWND pw = Window() ? ::GetParent(Window()) : nullptr;
    if (code != rpContext || !m || !pw) return; // docked: the dock gives the size
    RECT pc{};
    ::GetClientRect(pw, &pc);
    const TRect b = site->Bounds();
    int l = b.left, t = b.top, w = b.right - b.left, h = b.bottom - b.top;
    if (reposition) {
        const RECT e = m->GetWndRect(nullptr, pw);
        if (!PnlVisible() || b.left == e.left) {
            // At the editor's bottom left, its bottom on the editor client's.
            const RECT ec = m->GetClientRect();
            POINT bl{0, ec.bottom};
            ::MapWindowPoints(HWND(m->edit.wnd), pw, &bl, 1);
            w = std::min(maxSize.x, int(ec.right));
            h = std::min(maxSize.y, int(ec.bottom) / 2);
            l = bl.x;
            t = bl.y - h;
        } else {
            // The diagram's size, but never more than half the editor high: the lines around
            // the caret stay in view.
            w = std::min(maxSize.x, int(pc.right) - l);
            h = std::min({maxSize.y, int(pc.bottom) - t, std::max(int(m->GetClientRect().bottom) / 2, minSize.y)});
        }
    } else {
        w = std::min(w, maxSize.x);
        h = std::min(h, maxSize.y);
        l = std::max(0, std::min(l, int(pc.right) - w));
        t = std::max(0, std::min(t, int(pc.bottom) - h));
    }
    site->SetBounds(l, t, std::max(w, minSize.x), std::max(h, minSize.y));
}

std::intptr_t TRulePan::AssistCallback(TSqlRefParm spId, std::intptr_t spVal) noexcept {
    return GuardBoundary(
        std::intptr_t(0),
        [&] { return L"TRulePan.AssistCallback(" + std::to_wstring(int(spId)) + L"," + std::to_wstring(spVal) + L")"; },
        [&]() -> std::intptr_t {
            const auto key = std::uint16_t(spVal & 0xFFFF);
            const bool list = OverviewShown();
            switch (spId) {
                case TSqlRefParm::spShow:
                    if (isFocus == 0) Show(spVal != 0);
                    return 0;
                case TSqlRefParm::spClose:
                    DestroyPaneWindow(this);
                    return 0;
                case TSqlRefParm::spChar:
                    if (key == VK_RETURN) {
                        if (list) return OverviewKey(VK_RETURN) ? 1 : 0;
                    } else if (key == VK_ESCAPE || list) {
                        Show(false); // typing goes on in the editor: the list is out of the way
                    }
                    return 0;
                case TSqlRefParm::spKeyDown:
                    if (key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN)) {
                        // The list's selection moves instead of the editor's caret, as in the
                        // completion list: a caret gone to another line would refill the list.
                        if (list) return OverviewKey(key) ? 1 : 0;
                        KeyDown(key);
                    } else if (list) {
                        Show(false);
                    }
                    return 0;
                case TSqlRefParm::spKeyUp:
                    if (key == VK_ESCAPE) Show(false);
                    return 0;
                case TSqlRefParm::spWheel:
                    SetScroll(stWheel, spVal >= 0 ? -3.0f : 3.0f);
                    Repaint();
                    return 0;
                default:
                    return 0;
            }
        });
}

void TRulePan::StartBlink() {
    UINT ms = ::GetCaretBlinkTime();
    if (ms == 0 || ms == INFINITE) ms = 500;
    site->SetTimer(kCaretTimer, ms);
    tCaret = true;
}

void TRulePan::ShowCaret(TPNWord& word, int x, int y) {
    if (nCaret != &word && word.is_select && word.is_txt) word.SelectAll(); // a word matched before
    nCaret = &word;
    tCaretPos = {x, y};
    caretOn_ = true;
    StartBlink();
    Repaint();
}

void TRulePan::ShowDiagramCaret(int x, int y) {
    if (nCaret) ShowCaret(*nCaret, x, y);
}

void TRulePan::HideCaret() {
    if (tCaret) site->KillTimer(kCaretTimer);
    tCaret = false;
    if (caretOn_ && nCaret) {
        caretOn_ = false;
        Repaint();
    }
    caretOn_ = false;
}

void TRulePan::OnTimerCaret() {
    if (!nCaret || !PnlVisible()) {
        HideCaret();
        return;
    }
    caretOn_ = !caretOn_;
    Repaint();
}

void TRulePan::OnTimer(std::uint32_t id) {
    if (id == kCaretTimer) {
        OnTimerCaret();
        return;
    }
    TSqlRefPan::OnTimer(id);
}

void TRulePan::DiagramChanged() {
    if (nCaret && nCaret->is_select) {
        caretOn_ = true;
        StartBlink();
    }
    Refresh(false);
}

void TRulePan::SetScroll(TPanScrollType t, float v) {
    HideCaret();
    TSqlRefPan::SetScroll(t, v);
}

std::intptr_t TRulePan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == WM_KILLFOCUS) HideCaret();
    return TSqlRefPan::OnMessage(msg, wPar, lPar, handled);
}

void TRulePan::MouseMove(TMouseData& md) {
    if (tCaret && nCaret && !mdown.flag) {
        if ((isFocus & 1) && !site->HasFocus()) site->TakeFocus();
        return;
    }
    TSqlRefPan::MouseMove(md);
}

void TRulePan::MouseDblClick(TMouseData& md) {
    if (nCaret && nCaret->is_select && nCaret->pan == this) {
        nCaret->SelectAll();
        return;
    }
    TSqlRefPan::MouseDblClick(md);
}

void TRulePan::UpdateHeader() {
    if (TPNSimple* b = grUp->Button(hbBack)) b->is_enable = rootId > 0;
    if (TPNSimple* b = grUp->Button(hbForward)) b->is_enable = rootId >= 0 && rootId < rootMax;
    if (TPNSimple* t = grUp->Button(hbTitle)) {
        t->txt = Title();
        t->hint.clear();
        if (const TPNWordGroup* g = Shown())
            if (const auto* rule = static_cast<const TRule*>(g->Data.pp.p)) rule->GetPath(t->hint);
        if (t->hint.empty()) t->hint = t->txt;
    }
    if (TPNSimple* b = grUp->Button(hbWebSearch)) b->is_enable = Shown() != nullptr;
    grUp->AdjustRect();
}

std::wstring TRulePan::Title() const {
    if (OverviewShown() && overviewKeyword_) return overviewKeyword_->txt;
    const TPNWordGroup* g = Shown();
    if (!g) return {};
    auto* rule = static_cast<TRule*>(g->Data.pp.p);
    const bool function = rule && rule->IsFunctionRule(false);
    return RuleDisplayName(g->txt, !function, !function);
}

std::wstring TRulePan::SearchInWeb() {
    TSqlRefManager* m = Manager();
    const TPNWordGroup* g = Shown();
    if (!m || !g || m->refType < 0 || size_t(m->refType) >= SqlRefList.size()) return {};
    wchar_t lang[9] = L"en";
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, lang, 9);
    const std::wstring url = SqlRefSearchUrl(SqlRefList[size_t(m->refType)].searchUrl, g->txt, lang);
    if (url.empty()) {
        LogWrite(L"SQL reference: the web-search address is not an http(s) address; nothing opened");
        return {};
    }
    HCURSOR was = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    OpenUrl(url);
    ::SetCursor(was);
    return url;
}

void TRulePan::MouseUp(TMouseData& md) {
    TPanNode* over = mdown.flag ? nOver : nullptr;
    TSqlRefPan::MouseUp(md);
    if (!over) return;
    if (over->code >= hbClose && over->code <= hbTitle) {
        if (!over->is_enable) return;
        TSqlRefManager* m = Manager();
        switch (over->code) {
            case hbBack:
                RootShow(rootId - 1);
                break;
            case hbForward:
                RootShow(rootId + 1);
                break;
            case hbShowToc:
                if (m) m->ShowTocPan();
                break;
            case hbFindInToc:
                if (m)
                    if (TTocPan* t = m->ShowTocPan()) {
                        // The word first, so that the box opens showing it.
                        const TPNWordGroup* g = Shown();
                        if (g && !g->txt.empty()) t->SearchNode()->SetFilter(g->txt.substr(0, g->txt.find(L' ')));
                        t->ShowSearchBox();
                    }
                break;
            case hbWebSearch:
                SearchInWeb();
                break;
            default:
                break;
        }
        return;
    }
    if (!Shown()) return;
    if (over->code >= dnKeyword && over->code <= dnPlainSep) WriteThrough(*static_cast<TPNWord*>(over));
}

void TRulePan::WriteThrough(TPNWord& w) {
    DiagramClick(w);
    Refresh(false);
}

TEditCtrl* TRulePan::DiagramEdit() {
    TSqlRefManager* m = Manager();
    return m ? &m->edit : nullptr;
}

bool TRulePan::IsSynMemo() {
    TSqlRefManager* m = Manager();
    return m && m->isSynMemo;
}

TPNWordGroup* TRulePan::RootAddRef(TPNRefGroup& ref, bool append) {
    const TRule* rule = ref.Rule();
    if (!rule || !rule->IsRule()) return nullptr;
    TPNWordGroup* r;
    if (append) {
        // A match opens every link it passes: each goes to the history's end.
        roots.emplace_back(BuildRuleDiagram(*this, *rule));
        rootMax = int(roots.size()) - 1;
        r = roots.back().get();
        UpdateHeader();
    } else {
        r = RootAdd(*rule);
    }
    r->Data.pp.p2 = &ref;
    ref.ref_root = r;
    return r;
}

void TRulePan::RootMoveAfterShown(TPNWordGroup& r) {
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == &r) {
            const size_t to = size_t(rootId + 1);
            if (i == size_t(rootId)) return;
            auto keep = std::move(roots[i]);
            roots.erase(roots.begin() + std::ptrdiff_t(i));
            if (i < to && rootId > 0) --rootId;
            roots.insert(roots.begin() + std::ptrdiff_t(std::min(size_t(rootId + 1), roots.size())), std::move(keep));
            rootMax = rootId + 1;
            if (rootId >= 0) root = RootAt(size_t(rootId));
            UpdateHeader();
            return;
        }
}

// A press on a selected user-text word puts the diagram's caret at the character clicked.
void TRulePan::MouseDown(TMouseData& md) {
    TSqlRefPan::MouseDown(md);
    auto* w = dynamic_cast<TPNWord*>(nOver);
    if (nCaret && w != nCaret) HideCaret();
    if (!w || w->code != dnUserText || !w->is_select) return;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    w->SetCaret(mdown.pos.x - w->left - w->distH, shift);
    Repaint();
}

void TRulePan::KeyChar(wchar_t key) {
    if (nCaret && nCaret->is_select && key >= 32) {
        nCaret->KeyChar(key);
        Refresh(false);
    }
}

bool TRulePan::OverviewKey(std::uint16_t key) {
    if (!OverviewShown() || !overview_) return false;
    // The visible entries in their order, the keyword's expanded rules among them.
    std::vector<TPNTocGroup*> rows;
    const std::function<void(TPNTocGroup&)> walk = [&](TPNTocGroup& g) {
        for (int i = 0; i < g.ChildCount(); ++i) {
            TPNTocGroup* c = g.Child(i);
            if (!c->is_visible) continue;
            rows.push_back(c);
            if (c->is_exp) walk(*c);
        }
    };
    walk(*overview_);
    if (rows.empty()) return false;
    int at = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (nSelect == rows[i]->Caption()) at = int(i);
    const int last = int(rows.size()) - 1;
    int to = at;
    switch (key) {
        case VK_UP:
            to = at < 0 ? last : std::max(0, at - 1);
            break;
        case VK_DOWN:
            to = at < 0 ? 0 : std::min(last, at + 1);
            break;
        case VK_PRIOR:
            to = 0;
            break;
        case VK_NEXT:
            to = last;
            break;
        case VK_RETURN: {
            if (at < 0) return true;
            TPNTocGroup* row = rows[size_t(at)];
            if (row->code == tcRule) {
                RuleClicked(*row);
            } else {
                row->SetExpanded(!row->is_exp);
                Refresh(false);
            }
            return true;
        }
        default:
            return false;
    }
    SetNodeSelect(rows[size_t(to)]->Caption());
    rows[size_t(to)]->Caption()->ScrollToVisible();
    Repaint();
    return true;
}

bool TRulePan::CaretKey(std::uint16_t key) {
    if (!nCaret || !nCaret->is_select || nCaret->pan != this) return false;
    // The diagram's own caret takes the editing keys of its user-text word.
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    TPNWord* w = nCaret;
    auto paste = [&] {
        std::wstring clip = ClipboardText(Window());
        std::erase_if(clip, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        if (!clip.empty()) {
            w->SetSelText(clip);
            Refresh(false);
        }
        return true;
    };
    switch (key) {
        case VK_BACK:
            w->KeyChar(8);
            Refresh(false);
            return true;
        case VK_DELETE:
            w->KeyChar(1);
            Refresh(false);
            return true;
        case VK_ESCAPE:
            HideCaret();
            nCaret = nullptr;
            Repaint();
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            w->SetCaret(key == VK_LEFT ? -37 : -39, shift);
            Repaint();
            return true;
        case VK_HOME:
        case VK_END:
            w->SetCaret(65536 + (key == VK_HOME ? 0 : int(w->txt.size())), shift);
            Repaint();
            return true;
        case VK_INSERT:
            if (shift) return paste();
            if (ctrl) CopyTextToClipboard(w->SelText());
            return ctrl;
        case 'C':
            if (ctrl) CopyTextToClipboard(w->SelText());
            return ctrl;
        case 'X':
            if (!ctrl) return false;
            if (const std::wstring sel = w->SelText(); !sel.empty()) {
                CopyTextToClipboard(sel);
                w->SetSelText(L"");
                Refresh(false);
            }
            return true;
        case 'V':
            return ctrl && paste();
        case 'A':
            if (ctrl) w->SelectAll();
            return ctrl;
        default:
            return false;
    }
}

void TRulePan::KeyDown(std::uint16_t key) {
    if (OverviewKey(key)) return;
    if (CaretKey(key)) return;
    if (key == vkLeft && RootShow(rootId - 1)) return;
    if (key == vkRight && RootShow(rootId + 1)) return;
    if (key == VK_ESCAPE) {
        Show(false);
        return;
    }
    TSqlRefPan::KeyDown(key);
}

// The menu of a user-text word: its whole text is what Cut, Copy and Delete take.
void TRulePan::PopupOnShow() {
    menuWord_ = nullptr;
    auto* w = dynamic_cast<TPNWord*>(nPopup);
    if (!w || w->code != dnUserText) {
        if (popup) popup->Clear();
        return;
    }
    menuWord_ = w;
    if (!popup) popup = std::make_unique<TPanMenu>();
    popup->Clear();
    popup->AddItem(1, L"Cut");
    popup->AddItem(2, L"Copy");
    popup->AddItem(3, L"Paste");
    popup->AddItem(4, L"Delete");
    popup->AddSeparator();
    popup->AddItem(5, L"Select All");
    const bool text = w->is_txt && !w->txt.empty();
    popup->SetItemEnabled(1, text);
    popup->SetItemEnabled(2, text);
    popup->SetItemEnabled(4, text);
    popup->SetItemEnabled(3, ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
}

void TRulePan::PopupOnClick(int mId) {
    TPNWord* w = menuWord_;
    if (!w) return;
    switch (mId) {
        case 1:
        case 2:
            CopyTextToClipboard(w->txt);
            if (mId == 2) return;
            [[fallthrough]];
        case 4:
            w->SetCaret(65536, false);
            w->SetCaret(65536 + int(w->txt.size()), true);
            w->SetSelText(L"");
            break;
        case 3: {
            std::wstring clip = ClipboardText(Window());
            clip.erase(std::remove_if(clip.begin(), clip.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                       clip.end());
            if (clip.empty()) return;
            if (!w->is_select) WriteThrough(*w);
            if (w->caretPos == w->caretPos2) {
                w->SetCaret(65536, false);
                w->SetCaret(65536 + int(w->txt.size()), true);
            }
            w->SetSelText(clip);
            break;
        }
        case 5:
            if (!w->is_select) WriteThrough(*w);
            w->SelectAll();
            break;
        default:
            return;
    }
    Refresh(false);
}

// ---- the table of contents ---------------------------------------------------------------------

TTocPan::TTocPan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TSqlRefPan(code_, site_, data_) {
    auto* title = grUp->AddKid<TPNSimple>(tcTitle, PNData(nullptr));
    title->canSelect = false;
    title->hint = L"Versions";
    AddButton(hbFindKw, L"Find Keyword");
    AddButton(hbPin, L"Pin/Unpin");
    // The search box's owner: never drawn, it carries the box's text.
    searchNode = scroll->AddKid<TFilterPanNode>(0, PNData(nullptr));
    searchNode->is_visible = false;
    searchNode->OnChange = [this](TFilterPanNode* f) {
        if (!f->Filter().empty()) tree.FindKeyword(*this, f->Filter());
    };
    searchNode->restoreOnEscape = false; // Escape leaves what the text found
    searchNode->OnEnter = [this](TFilterPanNode*) { return SearchBoxEnter(); };
    searchNode->OnExit = [this](TFilterPanNode*) {
        isFocus = 1;
        tree.keys.clear();
    };
}

// Enter in the search box: the keyword found is expanded; its only rule, if so, is opened.
// True keeps the text in the box's history.
bool TTocPan::SearchBoxEnter() {
    TPNTocGroup* sel = tree.Selected(*this);
    if (sel && sel->code == tcKeyword) {
        sel->SetExpanded(true);
        AdjustRect();
        if (sel->ChildCount() == 1 && sel->Child(0)->code == tcRule) RuleClicked(*sel->Child(0));
    }
    Refresh(false);
    return sel != nullptr;
}

void TTocPan::ShowSearchBox() {
    isFocus = 0; // the box keeps the keys
    site->ShowFilterBox(searchNode, {0, kHeaderHeight, std::max(40, PanelWidth() - 32), kHeaderHeight + 18});
}

TTocPan::~TTocPan() {
    site->KillTimer(kVsnTimer);
    if (TSqlRefManager* m = Manager(); m && m->tocPan == this) m->tocPan = nullptr;
    if (rPan) {
        rPan->toc = nullptr;
        TRulePan* p = rPan;
        rPan = nullptr;
        DestroyPaneWindow(p);
    }
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
}

bool TTocPan::RootSet(TRules* rules) {
    if (!tree.RootSet(*this, rules)) return false;
    tree.root->Move(2, kHeaderHeight + 4);
    if (TPNSimple* t = grUp->Button(tcTitle)) t->txt = rules->title;
    Refresh(false);
    return true;
}

void TTocPan::RootSetVsn(int index) {
    TSqlRefManager* m = Manager();
    if (!m) return;
    if (rPan) rPan->Show(false);
    m->SetRefType(index);
    if (TRules* r = m->Rules()) RootSet(r);
    Repaint();
}

void TTocPan::RuleClicked(TPNTocGroup& e) {
    TSqlRefManager* m = Manager();
    const TRNode* n = e.Node();
    if (!m || !n || !n->IsRule()) return;
    const auto& rule = *static_cast<const TRule*>(n);
    if (m->ctxPan && m->ctxPan != rPan) m->Hide();
    if (!rPan) {
        rPan = TDockablePan::CreateNew<TRulePan>(L"Rule", L"SQL Syntax", nullptr, HWND(m->edit.wnd), rpFromToc,
                                                 std::intptr_t(m), dcEdBottom);
        rPan->toc = this;
    }
    SetNodeSelect(e.Caption());
    if (const TPNWordGroup* shown = rPan->Shown(); shown && shown->Data.pp.p == &rule) return;
    if (rPan->Writing()) {
        // The statement written stays; the next rule's starts on a line of its own.
        m->PutLineBreak();
    } else if (rPan->rootId >= 0) {
        rPan->rootId -= 1; // the new rule replaces the diagram shown
    }
    rPan->RootAdd(rule);
    rPan->RootShow(-2);
    rPan->Show(true);
    rPan->Activate();
}

void TTocPan::KeyDown(std::uint16_t key) {
    TSqlRefPan::KeyDown(key);
    if (key == VK_BACK) {
        tree.TypeAhead(*this, 8);
        return;
    }
    const UINT ch = ::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF;
    if (ch) tree.TypeAhead(*this, wchar_t(ch));
}

void TTocPan::MouseUp(TMouseData& md) {
    TPanNode* over = mdown.flag ? nOver : nullptr;
    tree.keys.clear();
    TSqlRefPan::MouseUp(md);
    if (!over) return;
    if (over->code == hbFindKw) {
        ShowSearchBox();
    } else if (over->code == tcTitle) {
        ShowVersions();
    } else if (over->code == tcVersion) {
        site->KillTimer(kVsnTimer);
        vsnMode = 0;
        vsnGr->is_visible = false;
        const auto* v = static_cast<TPNSimple*>(over);
        for (size_t i = 0; i < SqlRefList.size(); ++i)
            if (SqlRefList[i].name == v->txt) {
                TSqlRefManager* m = Manager();
                if (m && int(i) != m->refType && m->edit.wnd)
                    ::PostMessageW(HWND(m->edit.wnd), WM_COMMAND, cmdShowSqlReference, LPARAM(i + 1));
                RootSetVsn(int(i));
                break;
            }
        Repaint();
    }
}

void TTocPan::MouseMove(TMouseData& md) {
    TSqlRefPan::MouseMove(md);
    if (nOver && nOver->code == tcTitle && !VersionsShown()) ShowVersions();
}

bool TTocPan::VersionsShown() const { return vsnGr && vsnGr->is_visible; }

void TTocPan::ShowVersions() {
    TSqlRefManager* m = Manager();
    if (!m || m->refType < 0 || size_t(m->refType) >= SqlRefList.size()) return;
    if (!vsnGr) {
        vsnGr = new TPNGroup(pnColumn, scroll, {});
        scroll->AddKid(vsnGr);
        const int kind = SqlRefList[size_t(m->refType)].dbType;
        for (const TSqlRefEntry& e : SqlRefList)
            if (e.dbType == kind) {
                TPNData d;
                d.pch = e.name.c_str();
                vsnGr->AddKid<TPNSimple>(tcVersion, d);
            }
        if (vsnGr->KidCount() > 0) vsnGr->Kid(0)->distV = 4;
    }
    if (vsnGr->KidCount() < 2) {
        vsnGr->is_visible = false;
        return;
    }
    vsnGr->is_visible = true;
    vsnGr->Move(3, kHeaderHeight);
    vsnGr->AdjustRect();
    vsnGr->Shift(0, -vsnGr->Height); // behind the header, then slid down
    vsnMode = 1;
    site->SetTimer(kVsnTimer, 5);
}

void TTocPan::OnTimer(std::uint32_t id) {
    if (id != kVsnTimer) {
        TSqlRefPan::OnTimer(id);
        return;
    }
    if (!vsnGr || !vsnGr->is_visible) {
        site->KillTimer(kVsnTimer);
        return;
    }
    if (vsnMode == 1) {
        vsnGr->Shift(0, std::min(kHeaderHeight - vsnGr->top + 1, 4));
        if (vsnGr->top >= kHeaderHeight + 1) {
            vsnMode = 2;
            site->SetTimer(kVsnTimer, 500);
        }
    } else if (vsnMode == 2) {
        TPanNode* over = GetNodeOver();
        if (over && (over->code == tcTitle || over->parent == vsnGr)) return;
        vsnMode = 3;
        site->SetTimer(kVsnTimer, 5);
    } else {
        vsnGr->Shift(0, -1);
        if (vsnGr->Bottom() <= kHeaderHeight) {
            site->KillTimer(kVsnTimer);
            vsnMode = 0;
            vsnGr->is_visible = false;
        }
    }
    Repaint();
}

// ---- the code structure ------------------------------------------------------------------------

TIdxPan::TIdxPan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data_) : TSqlRefPan(code_, site_, data_) {
    fltNode = grUp->AddKid<TFilterPanNode>(0, PNData(nullptr));
    fltNode->canScroll = false;
    fltNode->OnChange = [this](TFilterPanNode*) { OnFilterChange(); };
    AddButton(hbRefresh, L"Refresh (F5)");
    AddButton(hbPin, L"Pin/Unpin");
    isFocus = 2;
}

TIdxPan::~TIdxPan() {
    if (TSqlRefManager* m = Manager(); m && m->idxPan == this) {
        if (tree) m->idxToolState = ToolState();
        m->idxPan = nullptr;
    }
    nOver = nSelect = nullptr;
    mdown.node = nullptr;
}

void TIdxPan::Show(bool val) {
    TSqlRefPan::Show(val);
    if (val) return;
    if (TSqlRefManager* m = Manager()) {
        if (tree) m->idxToolState = ToolState();
        m->FreeIdxPanLater();
    }
}

void TIdxPan::Setup(TEditCtrl& ec, bool tsqlRef) {
    if (tree) return;
    tree = std::make_unique<TIdxTree>(ec, tsqlRef);
    tree->Attach(*this);
    tree->root->Move(0, kHeaderHeight + 2);
    RootRefresh(true);
}

bool TIdxPan::RootRefresh(bool force) {
    if (!tree || !PnlVisible()) return false;
    return tree->RootRefresh(*this, force);
}

void TIdxPan::OnFilterChange() {
    if (tree) tree->SetFilter(*this, fltNode->Filter());
}

void TIdxPan::SetToolState(const std::wstring& value) {
    if (!tree) return;
    tree->SetToolState(*this, value);
    fltNode->SetFilter(tree->filter);
}

void TIdxPan::FillIdx(TPNIdxGroup& row) {
    if (tree) tree->Fill(row);
}

void TIdxPan::HighlightRow(TPNIdxGroup& row, bool on, bool scroll) {
    if (!tree) return;
    TEditCtrl& ec = tree->ec;
    // Hovering marks the statement's first line, a click marks it and brings it into view;
    // leaving the row takes the mark away. The caret stays where the user left it.
    if (!on || row.entry.pos.sPos < 0) {
        EditHighlightLine(ec, 0, 0, nullptr, false, false);
        return;
    }
    TEditPos p = row.entry.pos;
    if (!ec.GetLine(&p)) return;
    EditHighlightLine(ec, ec.line.pos.sLine, 0, HiliBitmap(0, uint32_t(clrWordHot) ^ 0xFFFFFFu), true, scroll);
}

void TIdxPan::KeyDown(std::uint16_t key) {
    if (key == VK_F5) {
        RootRefresh(true);
        return;
    }
    TSqlRefPan::KeyDown(key);
}

void TIdxPan::MouseUp(TMouseData& md) {
    TPanNode* over = mdown.flag ? nOver : nullptr;
    TSqlRefPan::MouseUp(md);
    if (over && over->code == hbRefresh) RootRefresh(true);
}

namespace {
struct TKindItem {
    TSqlKwType kind;
    const wchar_t* caption;
};
const TKindItem kKindGroups[3][11] = {
    {{TSqlKwType::kwCreate, L"CREATE"},
     {TSqlKwType::kwAlter, L"ALTER"},
     {TSqlKwType::kwDrop, L"DROP"},
     {TSqlKwType::kwGrant, L"GRANT"},
     {TSqlKwType::kwDeny, L"DENY"},
     {TSqlKwType::kwRevoke, L"REVOKE"}},
    {{TSqlKwType::kwSelect, L"SELECT"},
     {TSqlKwType::kwInsert, L"INSERT"},
     {TSqlKwType::kwUpdate, L"UPDATE"},
     {TSqlKwType::kwDelete, L"DELETE"},
     {TSqlKwType::kwTruncate, L"TRUNCATE"},
     {TSqlKwType::kwExec, L"EXECUTE"},
     {TSqlKwType::kwCall, L"CALL"},
     {TSqlKwType::kwWith, L"WITH"},
     {TSqlKwType::kwUse, L"USE"},
     {TSqlKwType::kwSet, L"SET"},
     {TSqlKwType::kwAnalyze, L"ANALYZE"}},
    {{TSqlKwType::kwIf, L"IF"},
     {TSqlKwType::kwLoop, L"LOOP"},
     {TSqlKwType::kwFor, L"FOR"},
     {TSqlKwType::kwRepeat, L"REPEAT"},
     {TSqlKwType::kwWhile, L"WHILE"},
     {TSqlKwType::kwDo, L"DO"}},
};
constexpr int kFilterMenu = 65281, kShowAll = 6, kInvert = 7, kExpandAll = 255, kCollapseAll = 1;
} // namespace

void TIdxPan::PopupOnShow() {
    if (!popup) {
        popup = std::make_unique<TPanMenu>();
        popup->AddItem(pcRefresh, L"Refresh\tF5");
        popup->AddItem(pcFind, L"Select");
        TPanMenuItem* f = popup->AddItem(kFilterMenu, L"Filter");
        f->AddItem(kShowAll, L"Show All");
        f->AddItem(kInvert, L"Invert");
        for (const auto& group : kKindGroups) {
            f->AddSeparator();
            for (const TKindItem& k : group)
                if (k.caption) f->AddItem(std::uint32_t(k.kind), k.caption);
        }
        popup->AddSeparator();
        popup->AddItem(kExpandAll, L"Expand All");
        popup->AddItem(kCollapseAll, L"Collapse All");
        popup->AddSeparator();
        popup->AddItem(2, L"Expand 1 Level");
        popup->AddItem(3, L"Expand 2 Levels");
        popup->AddItem(4, L"Expand 3 Levels");
        popup->AddItem(5, L"Expand 4 Levels");
        popup->AddItem(pcPin, L"Pin/Unpin");
    }
    const std::wstring hidden = tree ? tree->hideKw : std::wstring();
    TPanMenuItem* f = popup->FindItem(kFilterMenu);
    for (const auto& group : kKindGroups)
        for (const TKindItem& k : group)
            if (k.caption)
                if (TPanMenuItem* it = popup->FindItem(std::uint32_t(k.kind), f)) it->checked = !IsKwHidden(k.kind);
    if (TPanMenuItem* it = popup->FindItem(kShowAll, f)) it->enabled = !hidden.empty();
    const auto* row = nSelect ? dynamic_cast<TPNIdxGroup*>(nSelect->parent) : nullptr;
    popup->SetItemEnabled(pcFind, row && row->code == icStatement && row->entry.endPos >= 0);
}

void TIdxPan::PopupOnClick(int mId) {
    if (mId == pcPin) {
        TSqlRefPan::PopupOnClick(mId);
        return;
    }
    if (!tree) return;
    if (mId == pcRefresh) {
        RootRefresh(true);
        return;
    }
    if (mId == pcFind) {
        const auto* row = nSelect ? dynamic_cast<TPNIdxGroup*>(nSelect->parent) : nullptr;
        if (!row || row->code != icStatement || row->entry.endPos < 0) return;
        TEditPos sel{row->entry.pos.sPos, row->entry.pos.sLine, row->entry.endPos, row->entry.endLine};
        tree->ec.SetCurSel(&sel);
        return;
    }
    if (mId == kShowAll) {
        tree->hideKw.clear();
        tree->ApplyFilter(*this, nullptr, true);
        return;
    }
    if (mId == kInvert) {
        std::wstring inverted;
        for (const auto& group : kKindGroups)
            for (const TKindItem& k : group)
                if (k.caption && !IdxKwHidden(tree->hideKw, k.kind)) inverted += wchar_t(k.kind);
        tree->hideKw = inverted;
        tree->ApplyFilter(*this, nullptr, true);
        return;
    }
    if (mId == kExpandAll || (mId >= kCollapseAll && mId <= 5)) {
        SetNodeSelect(nullptr);
        SetNodeOver(nullptr);
        offs = {0, 0};
        if (mId == kCollapseAll) {
            tree->root->ExpandLevel(1);
            tree->root->SetExpanded(true);
        } else {
            tree->root->ExpandLevel(mId == kExpandAll ? 255 : mId);
        }
        Refresh(false);
        return;
    }
    for (const auto& group : kKindGroups)
        for (const TKindItem& k : group)
            if (k.caption && int(k.kind) == mId) {
                tree->ToggleKind(*this, k.kind);
                return;
            }
}

} // namespace qv
