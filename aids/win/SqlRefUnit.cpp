#include "aids/win/SqlRefUnit.h"

#include <windowsx.h>

#include <algorithm>

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefPan.h"
#include "edit/EditHighlight.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefTypes.h"
#include "ui/win/DockPan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {
const wchar_t* const kTocCaption = L"Reference";
const wchar_t* const kIdxCaption = L"Structure";

template <class P>
P* Live(P* pane, HWND editor, const wchar_t* caption) {
    return pane && FindPane(IsPaneOf<P>, editor, caption, pane) ? pane : nullptr;
}
} // namespace

TSqlRefManager::TSqlRefManager(TEditCtrl& ec, int index) : TSubclass(HWND(ec.wnd)), edit(ec), refType(index) {
    prntWnd = ::GetParent(HWND(ec.wnd));
    isSynMemo = ec.code == ecSynMemo || ec.code == ecSynMemoQV;
    const LONG_PTR style = ::GetWindowLongPtrW(HWND(ec.wnd), GWL_STYLE);
    if (!(style & WS_CLIPSIBLINGS)) ::SetWindowLongPtrW(HWND(ec.wnd), GWL_STYLE, style | WS_CLIPSIBLINGS);
}

TSqlRefManager::~TSqlRefManager() {
    SetSubclassed(false);
    if (TIdxPan* p = Live(idxPan, HWND(edit.wnd), kIdxCaption)) DestroyPaneWindow(p);
    if (TTocPan* p = Live(tocPan, HWND(edit.wnd), kTocCaption)) DestroyPaneWindow(p);
    // The context pane went already when its window did (with the editor's top-level window).
    if (ctxPan) DestroyPaneWindow(ctxPan);
}

TTocPan* TSqlRefManager::ShowTocPan() {
    TRules* rules = Rules();
    if (!rules) return nullptr;
    tocPan = Live(tocPan, HWND(edit.wnd), kTocCaption);
    if (!tocPan)
        tocPan = TDockablePan::CreateNew<TTocPan>(kTocCaption, L"SQL Reference Index", &tabSqlRefBmp, HWND(edit.wnd),
                                                  rpToc, std::intptr_t(this), dcEdLeft);
    tocPan->RootSet(rules);
    if (!tocPan->PnlVisible()) tocPan->Show(true);
    tocPan->Activate();
    return tocPan;
}

bool TSqlRefManager::TocShowing() {
    tocPan = Live(tocPan, HWND(edit.wnd), kTocCaption);
    return tocPan && tocPan->PnlVisible();
}

bool TSqlRefManager::IdxShowing() {
    idxPan = Live(idxPan, HWND(edit.wnd), kIdxCaption);
    return idxPan && idxPan->PnlVisible();
}

TIdxPan* TSqlRefManager::ShowIdxPan() {
    idxPan = Live(idxPan, HWND(edit.wnd), kIdxCaption);
    if (!idxPan) {
        idxPan = TDockablePan::CreateNew<TIdxPan>(kIdxCaption, L"SQL Code Structure", &tabIdxBmp, HWND(edit.wnd), rpIdx,
                                                  std::intptr_t(this), dcEdLeft);
        idxPan->Show(true);
        const bool tsql =
            refType >= 0 && size_t(refType) < SqlRefList.size() && SqlRefList[size_t(refType)].dbType == dbSqlServer;
        idxPan->Setup(edit, tsql);
        if (!idxToolState.empty()) idxPan->SetToolState(idxToolState);
    } else {
        if (!idxPan->PnlVisible()) idxPan->Show(true);
        idxPan->RootRefresh(true);
    }
    idxPan->Activate();
    return idxPan;
}

namespace {
UINT FreeIdxMsg() {
    static const UINT m = ::RegisterWindowMessageW(L"Quorvane.SqlRef.FreeStructure");
    return m;
}
} // namespace

void TSqlRefManager::FreeIdxPanLater() {
    if (edit.wnd) ::PostMessageW(HWND(edit.wnd), FreeIdxMsg(), 0, 0);
}

void TSqlRefManager::PutLineBreak() {
    TEditPos c;
    if (edit.GetCurSel(&c) < 0) return;
    TEditPos p = c;
    edit.GetLine(&p);
    const int end = edit.line.pos.sPos + edit.line.len;
    TEditPos at{end, edit.line.pos.sLine, end, edit.line.pos.sLine};
    edit.SetCurSel(&at);
    edit.PutText(L"\r\n");
}

TRules* TSqlRefManager::Rules() const {
    try {
        return GetSqlRefRules(refType);
    } catch (const ESqlRefError& e) {
        LogWrite(L"SQL reference: " + ExceptionText(e));
        return nullptr;
    }
}

bool TSqlRefManager::IsPopVis() const { return ctxPan && ctxPan->PnlVisible(); }

RECT TSqlRefManager::GetWndRect(HWND wnd, HWND parent) const {
    if (!wnd) wnd = HWND(edit.wnd);
    if (!parent) parent = prntWnd;
    RECT r{};
    if (!parent) {
        ::GetClientRect(wnd, &r);
        return r;
    }
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

RECT TSqlRefManager::GetClientRect(HWND wnd) const {
    RECT r{};
    ::GetClientRect(wnd ? wnd : HWND(edit.wnd), &r);
    return r;
}

POINT TSqlRefManager::CaretPoint() const {
    TEditPos c;
    if (edit.GetCurSel(&c) < 0) return {0, 0};
    const TPoint pt = edit.GetCoord(c.sLine, c.sPos);
    return {pt.x, pt.y};
}

TRulePan* TSqlRefManager::MakeCtxPan() {
    if (ctxPan) return ctxPan;
    // Over the editor, as a child of the nearest framed window above it, whose other children
    // clip it out (SetClipStyles): a popup window would take the activation from the host.
    const HWND ed = HWND(edit.wnd);
    HWND parent = SetClipStyles(ed);
    if (!parent) parent = ed;
    TPanSite* site = NewDockSite(parent);
    auto* p = new TRulePan(rpContext, site, std::intptr_t(this));
    AttachDockSite(site, p);
    p->FNoSave = true; // not a docked pane: nothing goes to the forms file
    p->SetEditorWnd(ed);
    ctxPan = p;
    return p;
}

void TSqlRefManager::MoveToCaret() {
    if (!ctxPan) return;
    POINT c = CaretPoint();
    c.y += 18;
    ::MapWindowPoints(HWND(edit.wnd), ::GetParent(ctxPan->Window()), &c, 1);
    ctxPan->Move(c.x, c.y);
}

bool TSqlRefManager::ShowStatement(const TRule& rule) {
    TRulePan* p = MakeCtxPan();
    if (!p) return false;
    // The caret still in the statement shown: the diagram (and the user's way through it) stays.
    const TPNWordGroup* shown = p->rootId == 0 ? p->Shown() : nullptr;
    const bool changed = !shown || shown->Data.pp.p != &rule || !p->PnlVisible();
    if (!shown || shown->Data.pp.p != &rule) {
        p->RootsClear();
        p->RootAdd(rule);
        p->RootShow(0);
    }
    if (!p->PnlVisible()) p->Show(true);
    if (changed || CaretCovered()) MoveToCaret();
    return true;
}

bool TSqlRefManager::CaretCovered() const {
    if (!ctxPan) return false;
    POINT c = CaretPoint();
    ::MapWindowPoints(HWND(edit.wnd), ::GetParent(ctxPan->Window()), &c, 1);
    const TRect b = ctxPan->site->Bounds();
    return c.x >= b.left && c.x < b.right && c.y + 16 >= b.top && c.y < b.bottom;
}

bool TSqlRefManager::ShowFound(const TCaretRules& found) {
    if (found.statements.empty()) return false;
    if (found.statements.size() == 1 || !found.keyword) return ShowStatement(*found.statements.front());
    TRulePan* p = MakeCtxPan();
    if (!p) return false;
    // The overview stays, and so does a statement the user opened from it.
    const bool listed = p->OverviewOf(found.keyword, found.statements);
    const TPNWordGroup* shown = p->Shown();
    const bool inOne =
        listed && shown &&
        std::find(found.statements.begin(), found.statements.end(), shown->Data.pp.p) != found.statements.end();
    const bool changed = !listed || !p->PnlVisible();
    if (!listed || (!inOne && !p->OverviewShown())) p->ShowOverview(*found.keyword, found.statements);
    if (!p->PnlVisible()) p->Show(true);
    if (changed || CaretCovered()) MoveToCaret();
    return true;
}

bool TSqlRefManager::ShowCtxPan(bool val) {
    if (!val) {
        Hide();
        return false;
    }
    TRules* rules = Rules();
    if (!rules) return false;
    TEditRefReader rd(edit, rules);
    const TCaretRules& found = caret_.Find(rd);
    if (found.statements.empty()) return false;
    following_ = true;
    return ShowFound(found);
}

bool TSqlRefManager::ShowCtxRulePan(bool atCaretOnly) {
    if (ShowCtxPan(true)) return true;
    return !atCaretOnly && Rules() && ShowTocPan() != nullptr;
}

bool TSqlRefManager::ShowCtxKwRef(const std::wstring& txt, TSqlRefCallback cback) {
    TRules* rules = Rules();
    const TRNode* n = rules ? rules->list[1].FindNode(AsciiUpperStr(txt)) : nullptr;
    if (!n || n->code != rcKeyword) return false;
    const bool made = ctxPan == nullptr;
    TRulePan* p = MakeCtxPan();
    if (!p) return false;
    following_ = false;                  // the keyword asked for stays, wherever the caret goes
    if (p->PnlVisible()) p->Show(false); // refilled hidden: its earlier opener hears of it
    p->cback = std::move(cback);
    p->ShowOverview(*n, {});
    if (made) MoveToCaret(); // first shown: at the caret; later it keeps its place
    p->Show(true);
    return true;
}

bool TSqlRefManager::ShowRule(const std::wstring& name) {
    TRules* rules = Rules();
    const TRNode* n = rules ? rules->list[0].FindNode(name) : nullptr;
    if (!n || !n->IsRule()) return false;
    return ShowStatement(*static_cast<const TRule*>(n));
}

void TSqlRefManager::Hide() {
    following_ = false;
    // The diagram the contents opened goes too.
    if (TTocPan* t = Live(tocPan, HWND(edit.wnd), kTocCaption); t && t->rPan) {
        t->rPan->RootsClear();
        t->rPan->Show(false);
    }
    EditHighlight(edit, nullptr, nullptr);
    if (!ctxPan) return;
    ctxPan->RootsClear();
    ctxPan->Show(false);
}

bool TSqlRefManager::ForwardToPane(UINT msg, WPARAM wParam, LPARAM lParam) {
    TRulePan* p = ctxPan;
    switch (msg) {
        case WM_KEYDOWN:
            // Enter and Esc count as typed: the editors that act on the key-down would have
            // written the line break before the character came.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                enterTaken_ = p->AssistCallback(TSqlRefParm::spChar, std::intptr_t(wParam)) != 0;
                return enterTaken_;
            }
            if (wParam == VK_PRIOR || wParam == VK_NEXT || (wParam >= VK_LEFT && wParam <= VK_DOWN))
                return p->AssistCallback(TSqlRefParm::spKeyDown, std::intptr_t(wParam)) != 0;
            return false;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == L'\n' || wParam == 27) {
                const bool taken = enterTaken_;
                enterTaken_ = false;
                return taken;
            }
            return p->AssistCallback(TSqlRefParm::spChar, std::intptr_t(wParam)) != 0;
        case WM_KEYUP:
            p->AssistCallback(TSqlRefParm::spKeyUp, std::intptr_t(wParam));
            return false;
        case WM_MOUSEWHEEL: {
            // The wheel turned over the pane scrolls it (the editor, having the focus, is sent the
            // wheel wherever the mouse is); elsewhere the editor scrolls. The message carries the
            // screen point where it was turned.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT r{};
            ::GetWindowRect(p->Window(), &r);
            if (!::PtInRect(&r, at)) return false;
            p->AssistCallback(TSqlRefParm::spWheel, std::intptr_t(GET_WHEEL_DELTA_WPARAM(wParam)));
            return true;
        }
        default:
            return false;
    }
}

void TSqlRefManager::EditorMoved(const WINDOWPOS& wp) {
    if ((wp.flags & (SWP_NOSIZE | SWP_NOMOVE)) == (SWP_NOSIZE | SWP_NOMOVE)) return;
    if (TTocPan* t = Live(tocPan, HWND(edit.wnd), kTocCaption); t && t->rPan && t->rPan->PnlVisible())
        t->rPan->AdjustPos(false);
    if (!IsPopVis()) return;
    // The editor moved right past the pane's left edge: the pane goes along.
    if (!(wp.flags & SWP_NOMOVE)) {
        const RECT e = GetWndRect(HWND(edit.wnd), ::GetParent(ctxPan->Window()));
        const TRect b = ctxPan->site->Bounds();
        if (b.left < e.left) ctxPan->site->SetBounds(e.left, b.top, b.right - b.left, b.bottom - b.top);
    }
    ctxPan->AdjustPos(false);
}

LRESULT TSqlRefManager::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == FreeIdxMsg() && msg != 0) {
        // Shown again since it was hidden: it stays.
        if (TIdxPan* p = Live(idxPan, HWND(edit.wnd), kIdxCaption); p && !p->PnlVisible()) DestroyPaneWindow(p);
        return 0;
    }
    if (msg == WM_WINDOWPOSCHANGED && lParam) EditorMoved(*reinterpret_cast<const WINDOWPOS*>(lParam));
    if ((msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_KEYUP || msg == WM_MOUSEWHEEL) && IsPopVis() &&
        ForwardToPane(msg, wParam, lParam))
        return 0;
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    const bool joins =
        msg == WM_CUT || msg == WM_PASTE ||
        (msg == WM_KEYUP && (wParam == VK_BACK || wParam == VK_RETURN || wParam == VK_DELETE || wParam == 186));
    if (joins && idxPan)
        if (TIdxPan* p = Live(idxPan, HWND(edit.wnd), kIdxCaption)) p->RootRefresh(false);
    if (!ctxPan) enterTaken_ = false;
    if ((msg == WM_KEYUP || msg == WM_LBUTTONUP) && following_ && IsPopVis()) {
        if (TRules* rules = Rules()) {
            TEditRefReader rd(edit, rules);
            const TCaretRules& found = caret_.Find(rd);
            ShowFound(found);
        }
    }
    return r;
}

} // namespace qv
