#include "aids/win/SqlRefUnit.h"

#include <algorithm>

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefPan.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/Errors.h"

namespace qv {

namespace {
const wchar_t* const kCtxCaption = L"Syntax";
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
    if (ctxPan && FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan)) DestroyPaneWindow(ctxPan);
}

TTocPan* TSqlRefManager::ShowTocPan() {
    TRules* rules = Rules();
    if (!rules) return nullptr;
    tocPan = Live(tocPan, HWND(edit.wnd), kTocCaption);
    if (!tocPan)
        tocPan = TDockablePan::CreateNew<TTocPan>(kTocCaption, L"SQL Reference Index", nullptr, HWND(edit.wnd), rpToc,
                                                  std::intptr_t(this), dcEdLeft);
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
        idxPan = TDockablePan::CreateNew<TIdxPan>(kIdxCaption, L"SQL Code Structure", nullptr, HWND(edit.wnd), rpIdx,
                                                  std::intptr_t(this), dcEdLeft);
        idxPan->Show(true);
        const bool tsql =
            refType >= 0 && size_t(refType) < SqlRefList.size() && SqlRefList[size_t(refType)].dbType == dbSqlServer;
        idxPan->Setup(edit, tsql);
    } else {
        if (!idxPan->PnlVisible()) idxPan->Show(true);
        idxPan->RootRefresh(true);
    }
    idxPan->Activate();
    return idxPan;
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

bool TSqlRefManager::IsPopVis() const {
    if (!ctxPan) return false;
    TPan* live = FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan);
    return live && live->PnlVisible();
}

TRulePan* TSqlRefManager::MakeCtxPan() {
    if (ctxPan && FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan)) return ctxPan;
    ctxPan = TDockablePan::CreateNew<TRulePan>(kCtxCaption, L"SQL Syntax", nullptr, HWND(edit.wnd), rpContext,
                                               std::intptr_t(this), dcEdBottom);
    return ctxPan;
}

bool TSqlRefManager::ShowStatement(const TRule& rule) {
    TRulePan* p = MakeCtxPan();
    if (!p) return false;
    // The caret still in the statement shown: the diagram (and the user's way through it) stays.
    const TPNWordGroup* shown = p->rootId == 0 ? p->Shown() : nullptr;
    if (!shown || shown->Data.pp.p != &rule) {
        p->RootsClear();
        p->RootAdd(rule);
        p->RootShow(0);
    }
    if (!p->PnlVisible()) p->Show(true);
    return true;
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
    if (!listed || (!inOne && !p->OverviewShown())) p->ShowOverview(*found.keyword, found.statements);
    if (!p->PnlVisible()) p->Show(true);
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

bool TSqlRefManager::ShowCtxKwRef(const std::wstring& txt) {
    TRules* rules = Rules();
    const TRNode* n = rules ? rules->list[1].FindNode(AsciiUpperStr(txt)) : nullptr;
    if (!n || n->code != rcKeyword) return false;
    TRulePan* p = MakeCtxPan();
    if (!p) return false;
    following_ = false; // the keyword asked for stays, wherever the caret goes
    p->ShowOverview(*n, {});
    if (!p->PnlVisible()) p->Show(true);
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
    if (!ctxPan || !FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan)) {
        ctxPan = nullptr;
        return;
    }
    ctxPan->RootsClear();
    ctxPan->Show(false);
}

LRESULT TSqlRefManager::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    const bool joins =
        msg == WM_CUT || msg == WM_PASTE ||
        (msg == WM_KEYUP && (wParam == VK_BACK || wParam == VK_RETURN || wParam == VK_DELETE || wParam == 186));
    if (joins && idxPan)
        if (TIdxPan* p = Live(idxPan, HWND(edit.wnd), kIdxCaption)) p->RootRefresh(false);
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
