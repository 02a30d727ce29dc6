#include "attach/win/TargetHook.h"
#include "attach/TargetCompletion.h"

#include <memory>

#include "assist/EditUnit.h"
#include "attach/KeyRules.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/SyntaxWnd.h"
#include "attach/win/TargetManager.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Subclass.h"
#include "foundation/win/WndHook.h"
#include "foundation/CommandTable.h"

namespace qv {

bool WpfHostPresent = false;

namespace {

std::unique_ptr<TWndHook> theHook;

// One read of the thread's key state (each read may be a round trip to the window server).
unsigned ModifiersNow() {
    BYTE ks[256];
    if (!::GetKeyboardState(ks)) return 0;
    unsigned m = 0;
    if (ks[VK_SHIFT] & 0x80) m |= hkShift;
    if (ks[VK_CONTROL] & 0x80) m |= hkCtrl;
    if (ks[VK_MENU] & 0x80) m |= hkAlt;
    return m;
}

void Swallow(MSG& m) { m.message = WM_NULL; }

// Applies the edit-field rule; true when it took the key.
bool EditField(MSG& m) {
    wchar_t cls[64];
    int n = ::GetClassNameW(m.hwnd, cls, 64);
    TEditFieldAction a = EditFieldRule(std::wstring(cls, n > 0 ? static_cast<size_t>(n) : 0),
                                       static_cast<unsigned>(m.wParam), ModifiersNow(), m.lParam);
    if (!a.taken) return false;
    if (a.msg) ::SendMessageW(m.hwnd, a.msg, a.wPar, a.lPar);
    return true;
}

bool IsProductForm(HWND w) {
    for (; w; w = ::GetParent(w))
        if (::GetPropW(w, FormPropName)) return true;
    return false;
}

// Routing a key to the product's own windows; true when it was taken (and is swallowed).
bool RouteToProduct(MSG& m) {
    HWND w = m.hwnd;
    if (TSubclass* pan = GetSubclass(w, PanPropName)) {
        if (!EditField(m)) pan->WndProc(m.message, m.wParam, m.lParam);
        return true;
    }
    if (TTargetManager* t = TTargetManager::Get(w); t && IsOwnFormEditor(t->code)) {
        t->WndProc(m.message, m.wParam, m.lParam);
        if (m.wParam == VK_RETURN || m.wParam == VK_TAB) t->WndProc(WM_CHAR, m.wParam, 0);
        return true;
    }
    if (WpfHostPresent && IsProductForm(w)) {
        if (!EditField(m)) ::SendMessageW(w, m.message, m.wParam, m.lParam);
        return true;
    }
    return false;
}

void HandleKeyDown(MSG& m) {
    const WPARAM k = m.wParam;
    TTargetManager* t = TTargetManager::Get(m.hwnd);
    if (t && t->edit) {
        if (t->pref && t->pref->execKey > 1 && (static_cast<uint32_t>(t->pref->execKey) & 0xFF) == k &&
            MatchesWord(static_cast<unsigned>(k), ModifiersNow(), static_cast<uint32_t>(t->pref->execKey)))
            t->AddExecItem(true);
        if (t->isKeyHook) {
            if (k == VK_BACK || k == VK_TAB || k == VK_RETURN || k == VK_DELETE) {
                t->BookmarksPreWndProc(WM_KEYDOWN, k, m.lParam);
                // These keys change the text without a character the marks' filter would see.
                LRESULT res = 0;
                if (t->features && !t->SynArr().empty()) SyntaxWndProc(*t, WM_CHAR, k, m.lParam, res);
            }
            if ((k == VK_END || k == VK_HOME) && t->SmartHomeEnd(static_cast<WORD>(k))) return Swallow(m);
            if (k == 'Z' && ModifiersNow() == hkCtrl && t->SmartUndo(WM_UNDO)) return Swallow(m);
        }
    }
    if (PopupTarget) {
        TTargetManager* p = PopupTarget;
        if (m.hwnd == p->wnd && p->isKeyHook) {
            if (k == VK_BACK || k == VK_TAB || k == VK_RETURN || k == VK_ESCAPE || k == VK_DELETE) {
                if (p->OnKeyPress(static_cast<WORD>(k), m.lParam)) Swallow(m);
            } else if (p->isPopVis && (k == VK_PRIOR || k == VK_NEXT || k == VK_END || k == VK_HOME || k == VK_LEFT ||
                                       k == VK_UP || k == VK_RIGHT || k == VK_DOWN || k == VK_F5)) {
                if (ITargetCompletion* c = p->Assist(); c && c->KeyDown(*p, unsigned(k))) Swallow(m);
            }
        }
        return;
    }
    // The modifiers only where a rule needs them: one read of the key state each time.
    switch (k) {
        case VK_BACK:
        case VK_DELETE:
            if (t) t->ResetIdle();
            if (RouteToProduct(m)) return Swallow(m);
            break;
        case VK_TAB:
        case VK_RETURN:
            if (!t || IsOwnFormEditor(t->code)) {
                if (RouteToProduct(m)) return Swallow(m);
            } else if (t->isKeyHook && !t->isMenuLoop) {
                if (t->OnKeyPress(static_cast<WORD>(k), m.lParam)) return Swallow(m);
            }
            break;
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_F3:
        case VK_F5:
            if (RouteToProduct(m)) return Swallow(m);
            break;
        case VK_INSERT:
            if ((ModifiersNow() & (hkCtrl | hkShift)) && RouteToProduct(m)) return Swallow(m);
            break;
        case 'A':
        case 'C':
        case 'F':
        case 'V':
        case 'X':
            if ((ModifiersNow() & hkCtrl) && RouteToProduct(m)) return Swallow(m);
            break;
        default:
            break;
    }
    if (ClosePanesKeyCell && *ClosePanesKeyCell > 1 && (static_cast<uint32_t>(*ClosePanesKeyCell) & 0xFF) == k &&
        MatchesWord(static_cast<unsigned>(k), ModifiersNow(), static_cast<uint32_t>(*ClosePanesKeyCell)) &&
        TargetList) {
        if (t && t->code != tmDdlView)
            t->DoCmd(cmdClosePanes, 0);
        else
            TargetList->CloseAll(0);
    }
}

} // namespace

LRESULT CALLBACK TargetGetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        auto* m = reinterpret_cast<MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN)
            GuardBoundary([] { return std::wstring(L"TargetGetMsgProc"); }, [&] { HandleKeyDown(*m); });
    }
    return ::CallNextHookEx(theHook ? theHook->hook : nullptr, code, wParam, lParam);
}

void InstallTargetHook() {
    if (theHook) return;
    theHook = std::make_unique<TWndHook>(nullptr, &TargetGetMsgProc, WH_GETMESSAGE);
    theHook->SetHook(::GetCurrentThreadId());
}

void RemoveTargetHook() { theHook.reset(); }

bool TargetHookInstalled() { return theHook && theHook->hook; }

} // namespace qv
