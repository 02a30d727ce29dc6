#include "tools/hostbarsstandin/HostBarsStandIn.h"

#include <algorithm>

namespace qv {

namespace {

std::wstring Text(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }

class TFactory : public IClassFactory {
public:
    TBarsStandIn* bars = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return bars ? bars->QueryInterface(iid, out) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TFactory gFactory;
DWORD gCookie = 0;

} // namespace

void TBarsStandIn::Clear() {
    menus.clear();
    toolbar.clear();
    calls.clear();
}

bool TBarsStandIn::Click(int menuNo, int pos) {
    const auto m = menus.find(menuNo);
    if (m == menus.end() || pos < 0 || pos >= int(m->second.size())) return false;
    const TItem& it = m->second[size_t(pos)];
    if (!it.cmd || it.state & (MFS_DISABLED | MFS_GRAYED) || !target) return false;
    return ::PostMessageW(target, WM_COMMAND, WPARAM(unsigned(it.cmd)), 0) != FALSE;
}

HMENU TBarsStandIn::MakeMenu(int menuNo) const {
    HMENU h = ::CreatePopupMenu();
    const auto m = menus.find(menuNo);
    if (m == menus.end()) return h;
    for (const TItem& it : m->second) {
        if (it.text.empty() && it.cmd == 0) {
            ::AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
        } else if (it.subNo) {
            ::AppendMenuW(h, MF_POPUP | UINT(it.state), reinterpret_cast<UINT_PTR>(MakeMenu(it.subNo)),
                          it.text.c_str());
        } else {
            ::AppendMenuW(h, MF_STRING | UINT(it.state), UINT_PTR(unsigned(it.cmd)), it.text.c_str());
        }
    }
    return h;
}

HRESULT TBarsStandIn::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQvHostBars) {
        *out = static_cast<IQvHostBars*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT TBarsStandIn::AddMenuItem(BSTR text, int menuNo, int pos, int cmd, int state, int subNo, HBITMAP bitmap) {
    calls.push_back(L"AddMenuItem");
    auto& m = menus[menuNo];
    TItem it{Text(text), cmd, state, subNo, bitmap != nullptr};
    if (pos < 0 || pos > int(m.size())) return E_INVALIDARG;
    m.insert(m.begin() + pos, it);
    return S_OK;
}

HRESULT TBarsStandIn::SetTarget(HWND wnd, BOOL focusChange) {
    calls.push_back(std::wstring(L"SetTarget") + (wnd ? L"" : L"(none)") + (focusChange ? L" focus" : L""));
    target = wnd;
    return S_OK;
}

HRESULT TBarsStandIn::Finish() {
    calls.push_back(L"Finish");
    ++finished;
    return S_OK;
}

HRESULT TBarsStandIn::ShowBars(HWND wnd, BOOL menu, BOOL ctxEntry, BOOL tb) {
    calls.push_back(L"ShowBars");
    barsWnd = wnd;
    showMenu = menu != FALSE;
    showCtx = ctxEntry != FALSE;
    showToolbar = tb != FALSE;
    return S_OK;
}

HRESULT TBarsStandIn::AddToolbarItem(BSTR text, int cmd, int state, HBITMAP bitmap) {
    calls.push_back(L"AddToolbarItem");
    toolbar.push_back({Text(text), cmd, state, 0, bitmap != nullptr});
    return S_OK;
}

bool RegisterBarsStandIn(TBarsStandIn& bars, const CLSID& cls) {
    RevokeBarsStandIn();
    gFactory.bars = &bars;
    return SUCCEEDED(::CoRegisterClassObject(cls, &gFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &gCookie));
}

void RevokeBarsStandIn() {
    if (gCookie) ::CoRevokeClassObject(gCookie);
    gCookie = 0;
    gFactory.bars = nullptr;
}

} // namespace qv
