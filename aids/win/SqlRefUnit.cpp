#include "aids/win/SqlRefUnit.h"

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefPan.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {
const wchar_t* const kCtxCaption = L"Syntax";
}

TSqlRefManager::TSqlRefManager(TEditCtrl& ec, int index) : TSubclass(HWND(ec.wnd)), edit(ec), refType(index) {
    prntWnd = ::GetParent(HWND(ec.wnd));
    const LONG_PTR style = ::GetWindowLongPtrW(HWND(ec.wnd), GWL_STYLE);
    if (!(style & WS_CLIPSIBLINGS)) ::SetWindowLongPtrW(HWND(ec.wnd), GWL_STYLE, style | WS_CLIPSIBLINGS);
}

TSqlRefManager::~TSqlRefManager() {
    SetSubclassed(false);
    if (ctxPan && FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan)) DestroyPaneWindow(ctxPan);
}

TRules* TSqlRefManager::Rules() const {
    try {
        return GetSqlRefRules(refType);
    } catch (const ESqlRefError& e) {
        LogWrite(L"SQL reference: " + DecodeUtf8(e.what()));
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
    return ShowStatement(*found.statements.front());
}

bool TSqlRefManager::ShowRule(const std::wstring& name) {
    TRules* rules = Rules();
    const TRNode* n = rules ? rules->list[0].FindNode(name) : nullptr;
    if (!n || !n->IsRule()) return false;
    return ShowStatement(*static_cast<const TRule*>(n));
}

void TSqlRefManager::Hide() {
    following_ = false;
    if (!ctxPan || !FindPane(IsPaneOf<TRulePan>, HWND(edit.wnd), kCtxCaption, ctxPan)) {
        ctxPan = nullptr;
        return;
    }
    ctxPan->RootsClear();
    ctxPan->Show(false);
}

LRESULT TSqlRefManager::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    if ((msg == WM_KEYUP || msg == WM_LBUTTONUP) && following_ && IsPopVis()) {
        if (TRules* rules = Rules()) {
            TEditRefReader rd(edit, rules);
            const TCaretRules& found = caret_.Find(rd);
            if (!found.statements.empty()) ShowStatement(*found.statements.front());
        }
    }
    return r;
}

} // namespace qv
